/*
 * Turns the feed's comma-separated lines for one symbol into grid cell changes, plus a trend
 * picture and a status text for the caller to apply. A list of field names must first map line
 * positions to table rows; until then no quote cell is written. P, Q and F lines are split,
 * checked value by value, formatted and passed to SetCell, which compares the result with a cache
 * of each cell and emits only the differences. Quote and fundamental lines share that cache, the
 * fraction code and the decimal precision.
 */
#include "controls/snapquote/snapquoteformatter.h"

#include "common/splitcommalist.h"
#include "controls/snapquote/snapquotefundamentals.h"
#include "controls/snapquote/snapquotelog.h"
#include "feedwire/feedvalue.h"
#include "platform/leadingnumber.h"
#include "platform/oledatetime.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace halv::snapquote {

namespace {

// atof without the locale: no number reads as 0.
double toNumber(const QString& text)
{
    return Atof(text);
}

int toInt(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    const long long value = Strtoll(std::string_view(bytes.constData(), size_t(bytes.size())));
    // Clamped before narrowing, since a plain cast would wrap: 4294967297 would become 1 and name
    // January in MonthName, whereas INT_MAX names no month.
    return int(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

unsigned toUnsigned(const QString& text)
{
    return unsigned(Atoul(text));
}

// Volumes and sizes whole, past 2^32 too.
long long toCount(const QString& text, size_t* used = nullptr)
{
    const QByteArray bytes = text.toLatin1();
    return Strtoll(std::string_view(bytes.constData(), size_t(bytes.size())), used);
}

// A date cell: m/d/y with a year of two or four digits, from 1900 on; with
// monthDay, m/d alone too (the ex-dividend date's form), a day of a leap
// year, as the level-1 records read it.
bool isFeedDate(const QString& text, bool monthDay = false)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('/'));
    if (parts.size() != 3 && !(monthDay && parts.size() == 2))
        return false;
    int mdy[3] = {0, 0, 0};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        bool ok = false;
        mdy[i] = parts[i].toInt(&ok);
        if (!ok)
            return false;
    }
    if (parts.size() == 2)
        return OleDateTime(kMonthDayYear, mdy[0], mdy[1], 0, 0, 0).IsValid();
    // A two-digit year below 50 falls in the 2000s, the rest in the 1900s: 49 reads as 2049 and 50
    // as 1950.
    const int year = parts[2].size() <= 2 ? (mdy[2] < 50 ? 2000 : 1900) + mdy[2] : mdy[2];
    return IsFeedYear(year) && OleDateTime(year, mdy[0], mdy[1], 0, 0, 0).IsValid();
}

// What the feed writes in a field, whatever kind of cell shows it.
enum class ValueForm { Text, Price, Count, Integer, Time, Date, MonthDay };

ValueForm formOfKind(int kind)
{
    switch (kind) {
    case FieldKindCount:
    case FieldKindUnsigned: return ValueForm::Count;
    case FieldKindPercent:
    case FieldKindPrice:
    case FieldKindChange: return ValueForm::Price;
    default: return ValueForm::Text;
    }
}

// The quote fields whose cells show text of another form than their kind.
ValueForm formOfQuoteField(const SNAPQUOTE_FIELD& f)
{
    const std::string_view name = f.feedName;
    if (name == "Extended Trade Date" || name == "Settlement Date")
        return ValueForm::Date;
    if (name == "Extended Trade Time" || name == "Bid Time" || name == "Ask Time")
        return ValueForm::Time;
    if (name == "Delay" || name == "Tick" || name == "Extended Trade Market Center")
        return ValueForm::Integer;
    // Volatility is a Text cell but is later multiplied as a number; checked by its kind alone, a
    // word would pass and show as 0.00%.
    if (name == "Volatility" || name == "Last" || name == "Change" || name == "Percent Change"
        || name == "Percent Off Average Volume" || name == "Change From Open")
        return ValueForm::Price;
    return formOfKind(f.kind);
}

// What a value cell may show. A feed value no market gives (text that is
// not wholly a number or a time, NaN, an infinity, a price past the bound,
// a count below zero, a day of zeros) is no value: the cell keeps the last
// good one.
bool showable(ValueForm form, const QString& text)
{
    // Empty passes, so a blank field can clear its cell. The callers skip an empty tick and an
    // empty dividend yield themselves.
    if (text.isEmpty())
        return true;
    switch (form) {
    case ValueForm::Date: return isFeedDate(text);
    case ValueForm::MonthDay: return isFeedDate(text, true);
    case ValueForm::Time: return ReadsAsFeedTime(text);
    case ValueForm::Integer: return ReadsAsFeedInteger(text);
    case ValueForm::Count: return ReadsAsFeedCount(text, kMaxFeedCount);
    case ValueForm::Price: return ReadsAsFeedPrice(text);
    case ValueForm::Text: break;
    }
    return true;
}

// A code field (fraction display code, decimal precision): empty or no
// whole number leaves the code as it was.
void setCode(int& code, const QString& text)
{
    int32_t value = 0;
    if (ReadsAsFeedInteger(text, &value))
        code = value;
}

// The symbol of a line: from position 2 up to the next ',', empty without one.
QString lineSymbol(const QString& line)
{
    if (line.size() < 2)
        return {};
    const qsizetype comma = line.indexOf(QLatin1Char(','), 2);
    return comma < 0 ? QString() : line.mid(2, comma - 2);
}

// Lets SetCell compare numbers with shown text: a cached +1.25% reads as 1.25. A minus sign stays,
// being part of the number.
QString stripSigns(QString text)
{
    qsizetype start = 0;
    while (start < text.size() && text[start] == QLatin1Char('+'))
        ++start;
    qsizetype end = text.size();
    while (end > start && text[end - 1] == QLatin1Char('%'))
        --end;
    return text.mid(start, end - start);
}

constexpr std::string_view kTickName = "Tick";

} // namespace

CSnapQuoteFormatter::CSnapQuoteFormatter(PriceFormatter formatPrice, MarketNamer marketName)
    : m_formatPrice(std::move(formatPrice)), m_marketName(std::move(marketName))
{
    m_positions.fill(-1);
}

// Clears what belongs to one symbol's run of lines. The field positions, both codes and the cell
// cache stay; the cache goes on describing what the cells were last given, so the next lines still
// produce only differences.
void CSnapQuoteFormatter::Reset()
{
    m_lastChangeDirection = 0;
    m_update = false;
    m_tickHistory.clear();
    m_quoteValues.clear();
    m_fundamentalValues.clear();
}

// The names come in the order of the values in a quote line. With Bid as the sixth name, position
// 5 maps to table row 10, and the sixth value of a line then goes to row 4, column 1. A name the
// table lacks leaves its position at -1, and names past kFieldCount are ignored. The result holds
// the cell of the Tick field, or nothing if it is not named.
std::vector<std::pair<int, int>> CSnapQuoteFormatter::RemapFieldPositions(const QString& names)
{
    m_positions.fill(-1);
    std::vector<std::pair<int, int>> symbolFaceCells;
    QStringList pieces;
    SplitCommaList(names, pieces);
    for (int k = 0; k < std::min<int>(int(pieces.size()), kFieldCount); ++k) {
        const QByteArray piece = pieces[k].toLatin1();
        const std::string_view name(piece.constData(), size_t(piece.size()));
        for (int r = 0; r < kFieldCount; ++r) {
            if (SnapQuoteFieldTable[size_t(r)].feedName != name)
                continue;
            m_positions[size_t(k)] = r;
            if (name == kTickName)
                symbolFaceCells.emplace_back(SnapQuoteFieldTable[size_t(r)].row,
                                             SnapQuoteFieldTable[size_t(r)].column);
            break;
        }
    }
    return symbolFaceCells;
}

// Gives -1 for an unmapped position and for one out of range, so a line with extra values cannot
// read past the array.
int CSnapQuoteFormatter::PositionRow(int position) const
{
    return position >= 0 && position < kFieldCount ? m_positions[size_t(position)] : -1;
}

// P and Q both carry quote values, but only Q counts as an update, which lets SetCell colour a
// value by its movement; F carries fundamentals. Another letter, or a line for another symbol,
// adds no writes.
SnapQuoteLineEffects CSnapQuoteFormatter::OnFeedLine(const QString& line,
                                                    std::vector<SnapQuoteCellWrite>& out)
{
    SnapQuoteLineEffects fx;
    if (line.isEmpty() || lineSymbol(line) != m_symbol)
        return fx;
    QStringList fields;
    SplitCommaList(line, fields);
    int quoteMode = 0;
    bool fundamentals = false;
    const QChar kind = line.front();
    if (kind == QLatin1Char('P') || kind == QLatin1Char('Q')) {
        // Dropping the type letter lines the values up with the name list, the symbol at 0.
        // Fundamental lines keep the letter, so their symbol is at 1.
        fields.removeFirst();
        m_quoteValues = fields;
        quoteMode = kind == QLatin1Char('P') ? 1 : 2;
    } else if (kind == QLatin1Char('F')) {
        m_fundamentalValues = fields;
        fundamentals = true;
    } else {
        return fx;
    }
    if (quoteMode)
        FormatQuote(quoteMode, out, fx);
    if (fundamentals)
        FormatFundamentals(out, fx);
    return fx;
}

int CSnapQuoteFormatter::Precision() const
{
    // The feed's code can be any integer, and printf treats a negative precision as absent, which
    // would give six decimals.
    return std::clamp(m_decimalPrecision, 0, kMaxDecimals);
}

QString CSnapQuoteFormatter::SignedDecimal(double value) const
{
    // The sign is forced on zero and gains too: with precision 2, 1.5 becomes +1.50 and 0 becomes
    // +0.00.
    return QString::asprintf("%+0.*lf", Precision(), value);
}

void CSnapQuoteFormatter::FormatQuote(int mode, std::vector<SnapQuoteCellWrite>& out,
                                      SnapQuoteLineEffects& fx)
{
    // Cleared before the checks, so a rejected line does not leave the previous line's mode in
    // force.
    m_update = false;
    const QStringList& v = m_quoteValues;
    // The size is tested first because v[0] to v[3] are read with no further check;
    // kMinQuoteValues must not go below 4.
    if (v.size() > kMaxQuoteValues || v.size() < kMinQuoteValues || v[0] != m_symbol)
        return;
    m_update = mode == 2;
    // Both codes are set before the loop, since this same line's prices and signed values are
    // formatted with them.
    setCode(m_fractionCode, v[1]);
    setCode(m_decimalPrecision, v[2]);
    // In an update, Last is rewritten only if this field holds C, E or O; a P line writes it
    // regardless.
    const bool trade = v[3].contains(QLatin1Char('C')) || v[3].contains(QLatin1Char('E'))
        || v[3].contains(QLatin1Char('O'));

    for (int i = 4; i < int(v.size()); ++i) {
        const int r = PositionRow(i);
        if (r < 0)
            continue;
        const SNAPQUOTE_FIELD& f = SnapQuoteFieldTable[size_t(r)];
        QString value = v[i];
        // Checked on the raw text, because toNumber would turn unreadable text into a plausible 0.
        if (!showable(formOfQuoteField(f), value)) {
            Refuse(f.feedName);
            continue;
        }
        if (!f.special) {
            SetCell(f.row, f.column, f.kind, value, 0, out);
            continue;
        }
        const std::string_view name = f.feedName;
        if (name == kTickName) {
            if (value.isEmpty())
                continue;
            int direction = 0;
            if (value == QLatin1String("183"))
                value = QString(QChar(0xB7));
            else if (value == QLatin1String("173"))
                value = QString(QChar(0xAD)), direction = 1;
            else if (value == QLatin1String("175"))
                value = QString(QChar(0xAF)), direction = 2;
            // The newest tick goes in front and the cut drops the oldest characters at the end.
            // The whole cell takes the newest tick's colour.
            m_tickHistory = (value + m_tickHistory).left(kMaxTicks);
            SetCell(f.row, f.column, f.kind, m_tickHistory, direction, out);
            continue;
        }
        if (name == "Last") {
            if (!trade && mode != 1)
                continue;
        } else if (name == "Change") {
            if (!value.isEmpty()) {
                const double d = toNumber(value);
                const int direction = d > 0 ? 1 : d < 0 ? -1 : 0;
                // The picture is set only when the direction turns: changes of 0.10 and then 0.25
                // set it once. Reset puts the remembered direction at 0, so a first change of 0
                // sets nothing.
                if (direction != m_lastChangeDirection) {
                    m_lastChangeDirection = direction;
                    fx.trendBitmap = direction > 0 ? kTrendUp : direction < 0 ? kTrendDown : kTrendUnchanged;
                }
                value = SignedDecimal(d);
            }
        } else if (name == "Percent Change") {
            // The feed value is a fraction: 0.0125 becomes +1.25%.
            if (!value.isEmpty())
                value = QString::asprintf("%+0.02lf%%", toNumber(value) * 100.0);
        } else if (name == "Percent Off Average Volume") {
            if (!value.isEmpty())
                value = QString::asprintf("%+0.03lf%%", toNumber(value) * 100.0);
        } else if (name == "Change From Open") {
            value = SignedDecimal(toNumber(value));
        } else if (name == "Volatility") {
            if (!value.isEmpty())
                value = QString::asprintf("%0.02lf%%", toNumber(value) * 100.0);
        } else if (name == "Extended Trade Market Center") {
            const unsigned id = toUnsigned(value);
            value = m_marketName && id <= 255 ? m_marketName(id) : QString();
        }
        SetCell(f.row, f.column, f.kind, value, 0, out);
    }
}

void CSnapQuoteFormatter::FormatFundamentals(std::vector<SnapQuoteCellWrite>& out,
                                             SnapQuoteLineEffects& fx)
{
    // Not an update, so unsigned kinds from these lines get the plain foreground colour.
    m_update = false;
    const QStringList& v = m_fundamentalValues;
    // The two code fields are read below without a check, so their indexes must stay under
    // kFundamentalsMinFields; the market field has its own size test.
    if (v.size() < kFundamentalsMinFields || v[1] != m_symbol)
        return;
    setCode(m_fractionCode, v[kFractionCodeField]);
    setCode(m_decimalPrecision, v[kDecimalPrecisionField]);
    if (v.size() > kMarketField) {
        const unsigned id = toUnsigned(v[kMarketField]);
        fx.status = m_marketName && id <= 255 ? m_marketName(id) : QString();
    }
    for (const SnapQuoteFundamental& cell : SnapQuoteFundamentalCells) {
        if (cell.field >= v.size())
            continue;
        QString value = v[cell.field];
        // A label containing Date decides how the value is checked, so rewording a label can
        // change which values are refused.
        const bool date = std::string_view(cell.label).find("Date") != std::string_view::npos;
        const ValueForm form = cell.field == kExDivDateField ? ValueForm::MonthDay
            : date                                        ? ValueForm::Date
            : cell.conversion == ConvertDividendYield ? ValueForm::Price
                                                      : formOfKind(cell.kind);
        if (!showable(form, value)) {
            Refuse(cell.label);
            continue;
        }
        if (cell.conversion == ConvertDividendYield) {
            if (value.isEmpty())
                continue;
            // No factor of 100 here, unlike the quote percentages: 1.25 becomes 1.2500%.
            value = QString::asprintf("%0.04lf%%", toNumber(value));
        } else if (cell.conversion == ConvertMonthName) {
            value = MonthName(value);
        }
        SetCell(cell.row, cell.column, cell.kind, value, 0, out);
    }
}

// Formats one value by its kind, picks the colour and adds a write holding only the parts that
// differ from the cache. The cache is updated in the same step, so the caller must apply each
// write: a dropped one is not sent again while the value stays the same.
void CSnapQuoteFormatter::SetCell(int row, int column, int kind, const QString& rawValue,
                                  int direction, std::vector<SnapQuoteCellWrite>& out)
{
    // Table rows without a cell carry -1 and stop here, before the cache index is computed.
    if (row < 0 || row >= kGridRows || column < 0 || column >= kGridColumns)
        return;
    CacheEntry& cache = m_cache[size_t(column + kGridColumns * row)];
    const QString previous = stripSigns(cache.text);
    std::uint32_t colour = m_colors.foreground;
    QString value = rawValue;
    bool plus = false;
    bool percent = false;
    // The signs come off so that the bare number can be read and formatted, and go back on
    // afterwards: +1.50 is formatted as 1.50 and then gets its plus again.
    if (value.startsWith(QLatin1Char('+'))) {
        while (value.startsWith(QLatin1Char('+')))
            value.remove(0, 1);
        plus = true;
    }
    if (value.endsWith(QLatin1Char('%'))) {
        while (value.endsWith(QLatin1Char('%')))
            value.chop(1);
        percent = true;
    }

    switch (kind) {
    case FieldKindText:
        break;
    case FieldKindTickTrend:
        if (direction == 1)
            colour = m_colors.upward;
        else if (direction == 2)
            colour = m_colors.downward;
        break;
    case FieldKindPercent:
    case FieldKindCount:
    case FieldKindPrice:
    case FieldKindChange:
    case FieldKindUnsigned: {
        // Passed on as text, an empty value blanks the cell instead of showing 0.
        if (value.isEmpty()) {
            SetCell(row, column, FieldKindText, value, direction, out);
            return;
        }
        const double number = toNumber(value);
        const bool signedKind = kind == FieldKindPercent || kind == FieldKindChange;
        // Signed kinds are coloured against zero on any line. The others are coloured only in an
        // update, against the cached text: a bid size going from 300 to 500 is upward, and 500
        // again is foreground. A cell that was empty has no reference and stays foreground.
        if (m_update || signedKind) {
            std::optional<double> reference;
            if (signedKind)
                reference = 0.0;
            else if (!previous.isEmpty())
                reference = toNumber(previous);
            if (reference)
                colour = number > *reference ? m_colors.upward
                    : number < *reference    ? m_colors.downward
                                             : m_colors.foreground;
        }
        // Converted from the text, not from the double, which holds every whole number exactly
        // only up to 2^53.
        if (kind == FieldKindCount || kind == FieldKindUnsigned)
            value = QString::number(toCount(value));
        else if ((kind == FieldKindPrice || kind == FieldKindChange) && !m_rawPrices && m_formatPrice)
            value = m_formatPrice(number, m_fractionCode);
        break;
    }
    default:
        break;
    }
    if (plus)
        value.prepend(QLatin1Char('+'));
    if (percent)
        value.append(QLatin1Char('%'));

    SnapQuoteCellWrite write;
    write.row = row;
    write.column = column;
    // Unchanged parts stay unset. A price repeated in an update can still yield a write with the
    // foreground alone, as its colour falls back from upward.
    if (cache.background != m_colors.background)
        write.background = cache.background = m_colors.background;
    if (cache.foreground != colour)
        write.foreground = cache.foreground = colour;
    if (cache.text != value)
        write.text = cache.text = value;
    if (write.background || write.foreground || write.text)
        out.push_back(std::move(write));
}

// The count runs across fields and symbols and Reset leaves it alone, so refusals 1, 4097 and 8193
// are the ones logged.
void CSnapQuoteFormatter::Refuse(std::string_view what)
{
    // The first and then one in 4,096: a feed of nothing else cannot flood
    // the log.
    if (m_refused++ % 4096 == 0)
        qCWarning(lcSnapQuote, "refused %.*s of %s: no market gives that value; the last good one stays "
                               "(%llu refused so far)",
                  int(what.size()), what.data(), qPrintable(m_symbol), static_cast<unsigned long long>(m_refused));
}

const QString& CSnapQuoteFormatter::CachedText(int row, int column) const
{
    // Static because the function returns a reference, which must outlive the call for a cell
    // outside the grid too.
    static const QString empty;
    if (row < 0 || row >= kGridRows || column < 0 || column >= kGridColumns)
        return empty;
    return m_cache[size_t(column + kGridColumns * row)].text;
}

QString CSnapQuoteFormatter::MonthName(const QString& number)
{
    static const char* const kMonths[] = {"January", "February", "March",     "April",
                                          "May",     "June",     "July",      "August",
                                          "September", "October", "November", "December"};
    if (number.isEmpty())
        return {};
    const int month = toInt(number);
    // A number outside 1 to 12 gives an empty name: 3 is March, 13 is blank.
    return month >= 1 && month <= 12 ? QString::fromLatin1(kMonths[month - 1]) : QString();
}

} // namespace halv::snapquote
