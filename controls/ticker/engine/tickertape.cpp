/*
 * Turns feed quote lines into ticks and moves them through three stores. UpdateQuote writes a
 * trade into its symbol's record and, if the filter lets it through, copies it to the queue;
 * ScrollStep takes the queue's head to the front of the display and counts the steps that move it
 * in. SetSymbols has to fill the records first, since a line for a symbol without a record is
 * turned away. The time of the last accepted trade is shared by the whole list, so one symbol's
 * trade can shut out another's in the same second.
 */
#include "controls/ticker/engine/tickertape.h"

#include "controls/ticker/engine/tickerconstants.h"
#include "controls/ticker/engine/tickerfilter.h"
#include "controls/ticker/engine/tickerlog.h"
#include "controls/ticker/engine/tickernumbers.h"
#include "feedwire/feedsymbol.h"
#include "outside/corewell/corewell.h"
#include "platform/leadingnumber.h"

#include <algorithm>
#include <array>

namespace halv::ticker {

namespace {

constexpr int kMinFields = 49;
constexpr int kSymbolField = 1;
constexpr int kPriceField = 3;
constexpr int kChangeField = 4;
constexpr int kSizeField = 7;
constexpr int kTimeField = 17;
constexpr int kDisplayCodeField = 46;
constexpr int kDecimalsField = 47;
constexpr int kTimeChars = 8;

using QuoteFields = std::array<std::string_view, kMinFields>;

// The first kMinFields fields of a line cut at its commas, as SplitString
// cuts (an empty text after the last comma is no field); false when the line
// has fewer.
bool CutQuoteFields(std::string_view line, QuoteFields& fields)
{
    // The views point into line and hold only as long as its bytes do. A line with 48 commas
    // passes only if text follows the last one; ending in the comma it gives 48 fields and is
    // refused. From 49 commas on the loop returns early and the rest is not read.
    std::size_t start = 0;
    int count = 0;
    for (std::size_t comma = line.find(','); comma != std::string_view::npos; comma = line.find(',', start)) {
        fields[std::size_t(count)] = line.substr(start, comma - start);
        start = comma + 1;
        if (++count == kMinFields)
            return true;
    }
    if (start < line.size())
        fields[std::size_t(count++)] = line.substr(start);
    return count >= kMinFields;
}

QString Latin1(std::string_view text)
{
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

} // namespace

void CTickerTape::SetSymbols(const QStringList& fileOrder)
{
    m_display.clear();
    m_records.clear();
    for (const QString& symbol : fileOrder) {
        if (!IsSafeFeedSymbol(symbol.toStdString())) {
            qCInfo(lcTicker) << "a list symbol no feed command can carry was skipped:" << symbol;
            continue;
        }
        USTick record;
        record.symbol = symbol;
        // Pushing to the front turns a file order of A, B, C into the records C, B, A.
        m_records.push_front(record);
    }
    m_firstRecord.clear();
    // Keeps the lowest index of a repeated symbol: a file with A, B, A gives index 0 for A, and
    // UpdateQuote then changes that record only.
    for (size_t i = 0; i < m_records.size(); ++i)
        if (!m_firstRecord.contains(m_records[i].symbol))
            m_firstRecord.insert(m_records[i].symbol, int(i));
}

QStringList CTickerTape::RecordSymbols() const
{
    QStringList symbols;
    for (const USTick& r : m_records)
        symbols << r.symbol;
    return symbols;
}

int CTickerTape::FindListSymbol(const QString& symbol) const
{
    return m_firstRecord.value(symbol, -1);
}

QString CTickerTape::WatchRequest(bool watch) const
{
    QString request;
    for (const USTick& r : m_records)
        request += (watch ? QLatin1Char('w') : QLatin1Char('r')) + r.symbol + QLatin1Char('\n');
    return request;
}

CTickerTape::Outcome CTickerTape::UpdateQuote(const QString& line, bool displayDecimal, const CTickerFilter& filter)
{
    // The named array keeps the bytes alive while the other overload works on a view of them.
    const QByteArray bytes = line.toLatin1();
    return UpdateQuote(std::string_view(bytes.constData(), std::size_t(bytes.size())), displayDecimal, filter);
}

CTickerTape::Outcome CTickerTape::UpdateQuote(std::string_view line, bool displayDecimal, const CTickerFilter& filter)
{
    Outcome outcome;
    QuoteFields fields;
    if (!CutQuoteFields(line, fields))
        return outcome;
    const std::string_view time = fields[kTimeField];
    if (time.find_first_of("Tt") == std::string_view::npos)
        return outcome;
    const std::string_view symbol = fields[kSymbolField];
    if (symbol.empty())
        return outcome;
    // One trade a second for the whole list: the strip takes about a second
    // to move a tick in, so more would only pile up behind it.
    const std::string_view second = time.substr(0, kTimeChars);
    // Compared before the symbol is looked up and without building a QString. The stored time
    // changes only when a trade is accepted, so a trade of an unlisted symbol does not use up its
    // second.
    if (QLatin1StringView(second.data(), qsizetype(second.size())) == m_lastTradeTime)
        return outcome;
    const int index = FindListSymbol(Latin1(symbol));
    if (index < 0)
        return outcome;
    USTick tick = m_records[size_t(index)];

    // With 2 decimals and no display code sent, the code is 12. Forced decimals override a sent
    // code: 12 for 2 decimals, 0 for none.
    const int decimals = fields[kDecimalsField].empty() ? 0 : Atoi(fields[kDecimalsField]);
    int code = fields[kDisplayCodeField].empty() ? 10 + decimals : Atoi(fields[kDisplayCodeField]);
    if (displayDecimal)
        code = decimals != 0 ? 10 + decimals : 0;

    tick.time = Latin1(second);
    outcome.accepted = true;
    m_lastTradeTime = tick.time;

    // An empty field keeps the record's former value and direction. The comparison has to come
    // before the assignment, as it needs the former price.
    if (const std::string_view field = fields[kPriceField]; !field.empty()) {
        const QString text = Corewell::FormatPrice(Atof(field), code);
        tick.priceDirection = TickerNumbers::DirectionText(TickerNumbers::CompareNumberTexts(text, tick.price));
        tick.price = text;
    }
    if (const std::string_view field = fields[kSizeField]; !field.empty()) {
        const QString text = TickerNumbers::GroupThousands(Latin1(field));
        // Both sides are cut to their digits, so the thousands marks do not enter the comparison.
        tick.sizeDirection = TickerNumbers::DirectionText(TickerNumbers::CompareNumberTexts(
            TickerNumbers::KeepDigits(text), TickerNumbers::KeepDigits(tick.size)));
        tick.size = text;
    }
    if (const std::string_view field = fields[kChangeField]; !field.empty()) {
        QString text = Latin1(field);
        if (!text.contains(QLatin1String("UNC")))
            text = Corewell::FormatPrice(Atof(field), code);
        // The unchanged text counts as zero in the comparison, while the record keeps the text
        // itself.
        const QString& now = text == ticker::kUnchanged ? QStringLiteral("0.0") : text;
        tick.changeDirection = TickerNumbers::DirectionText(TickerNumbers::CompareNumberTexts(now, tick.change));
        tick.change = text;
    }

    // The record is updated even when the filter holds the trade back, so the next directions are
    // measured from the latest trade, shown or not.
    m_records[size_t(index)] = tick;
    outcome.tradeText = QStringLiteral("%1 %2 @ %3    (%4)").arg(tick.symbol, tick.size, tick.price, tick.change);
    if (!filter.IsOn() || filter.PassesFilter(tick.symbol, tick.price, tick.size, tick.change)) {
        m_queue.push_back(tick);
        m_queue.back().queuedAt = m_clock ? m_clock() : 0;
        outcome.queued = true;
        DropStale();
    }
    // The back is the oldest tick. ScrollStep adds to the display without trimming it; at most one
    // tick goes here for each accepted trade.
    if (int(m_display.size()) > ticker::kMaxDisplayTicks)
        m_display.pop_back();
    return outcome;
}

void CTickerTape::ClearTicks()
{
    m_display.clear();
    ClearQueue();
}

void CTickerTape::DropStale()
{
    // The age rule spares the last tick, so a quiet list still shows its latest trade, however
    // old. The drop count is never reset, so only the first drop is logged.
    const qint64 now = m_clock ? m_clock() : 0;
    while (int(m_queue.size()) > ticker::kMaxQueuedTicks ||
           (m_queue.size() > 1 && now - m_queue.front().queuedAt > ticker::kMaxQueuedMs)) {
        m_queue.pop_front();
        if (m_dropped++ == 0)
            qCInfo(lcTicker) << "trades come faster than the strip scrolls: the oldest queued ones are dropped";
    }
}

bool CTickerTape::ScrollStep(int cellPixels, int shift, int direction)
{
    shift = std::max(1, shift);
    bool draw = false;
    m_started = false;
    if (m_steps > 0) {
        m_offset += direction == 1 ? -shift : shift;
        draw = true;
    } else if (!m_queue.empty()) {
        DropStale();
        m_display.push_front(m_queue.front());
        m_queue.pop_front();
        m_currentTickTime = m_display.front().time;
        // With cells of 100 pixels and a shift of 4 this is 25, cut to 24 at the end of this same
        // step. The 24 moves that follow take the offset from 100 down to 4 in direction 1, or
        // from 0 up to 96 otherwise; the step after them starts the next tick.
        m_steps = cellPixels / shift;
        m_offset = direction == 1 ? cellPixels : 0;
        m_started = true;
    }
    m_steps = std::max(0, m_steps - 1);
    return draw;
}

} // namespace halv::ticker
