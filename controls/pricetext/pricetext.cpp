/*
 * Checks price text, turns it into a double and prints a double back as a decimal or a fraction.
 * Parse and Classify both run Examine, which trims blanks, tries the plain number layout first and
 * then picks the fraction, whole or decimal check by whether a slash or a point is present. Those
 * checks cut the text into tokens for the numbers and walk it again by position for the layout,
 * because tokens alone don't show which separators stood between them. The outcome travels as a
 * kind and a value together. The formatters work from the stored value, not from the text it came
 * from.
 */
#include "controls/pricetext/pricetext.h"

#include "platform/leadingnumber.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace halv {

namespace {

// Longest texts examined: the whole text, a fraction, and a fraction's whole
// number or numerator.
constexpr std::size_t kMaxText = 63;
constexpr std::size_t kMaxFraction = 19;
constexpr std::size_t kMaxPart = 9;

constexpr std::string_view kAllowed = "0123456789/-+. ";
constexpr std::string_view kSeparators = " ./+-";

// Not one of the texts the checks give: refused for its length or for a
// layout whose value would be guessed (a sign inside a number, "12/3-8").
constexpr const char* kMalformed = "Invalid price";

constexpr std::array<const char*, 16> kSixteenths = {
    "",     "1/16", "1/8",   "3/16", "1/4",   "5/16", "3/8",   "7/16",
    "1/2",  "9/16", "5/8",   "11/16", "3/4",  "13/16", "7/8",  "15/16"};

struct FractionEntry {
    std::string text;
    double value;
};

// n/d for d = 2 .. 256 and odd n < d, by d then n; each value rounded to
// four decimals with halves up, read back as its text reads.
const std::vector<FractionEntry>& fractionTable()
{
    // Built on the first call and reused afterwards. The values are distinct multiples of 1/256,
    // about 0.0039 apart or more, so no two entries share the same four decimals.
    static const std::vector<FractionEntry> table = [] {
        std::vector<FractionEntry> t;
        for (int d = 2; d <= 256; d *= 2)
            for (int n = 1; n < d; n += 2) {
                // Integer arithmetic gives the halves-up rounding: for 1/32, 20000 / 32 is 625,
                // and (625 + 1) / 2 is 313, printed as 0.0313.
                const long long tenThousandths = (static_cast<long long>(n) * 20000 / d + 1) / 2;
                char buf[32];
                std::snprintf(buf, sizeof buf, "%lld.%04lld", tenThousandths / 10000, tenThousandths % 10000);
                // The value is read from four-decimal text, as FormatFraction reads its own
                // fraction, so the two can be compared with ==.
                t.push_back({std::to_string(n) + "/" + std::to_string(d), Atof(std::string_view(buf))});
            }
        return t;
    }();
    return table;
}

std::string_view trimBlanks(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// Splits at blanks, points, slashes and signs and drops empty pieces: "-12 3/8" gives 12, 3 and 8.
// The sign is lost here, so callers look at the text's first character for it. The pieces are
// views into s and must not outlive its buffer.
std::vector<std::string_view> tokens(std::string_view s)
{
    std::vector<std::string_view> out;
    std::size_t at = 0;
    while (at < s.size()) {
        const std::size_t end = s.find_first_of(kSeparators, at);
        const std::size_t stop = end == std::string_view::npos ? s.size() : end;
        if (stop > at)
            out.push_back(s.substr(at, stop - at));
        at = stop + 1;
    }
    return out;
}

std::size_t count(std::string_view s, char c)
{
    std::size_t n = 0;
    for (char x : s)
        n += x == c;
    return n;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A run of digits at pos; moves pos past it. False when there is none.
bool digits(std::string_view s, std::size_t& pos)
{
    const std::size_t from = pos;
    while (pos < s.size() && isDigit(s[pos]))
        ++pos;
    return pos > from;
}

void optionalSign(std::string_view s, std::size_t& pos)
{
    if (pos < s.size() && (s[pos] == '-' || s[pos] == '+'))
        ++pos;
}

// Between a whole number and the next part: blanks, or one '+' or '-'.
bool separator(std::string_view s, std::size_t& pos)
{
    if (pos < s.size() && (s[pos] == '-' || s[pos] == '+')) {
        ++pos;
        return true;
    }
    const std::size_t from = pos;
    while (pos < s.size() && s[pos] == ' ')
        ++pos;
    return pos > from;
}

// A token of digits as a number, saturating well above anything checked.
long long number(std::string_view digitsText)
{
    long long n = 0;
    for (char c : digitsText) {
        n = n * 10 + (c - '0');
        // Capping inside the loop keeps a long run of digits from overflowing. A capped
        // denominator still fails the power-of-two check.
        if (n > 1000000000LL)
            return 1000000000LL;
    }
    return n;
}

double readNumber(std::string_view s)
{
    return Atof(s);
}

std::string printed(const char* format, double value)
{
    // Qt prints with a point whatever the desktop's locale.
    return QString::asprintf(format, value).toStdString();
}

// A text with exactly four decimals ending in "00" loses those two.
void dropTrailingHundredths(std::string& text)
{
    // "12.5000" becomes "12.50" while "12.3450" stays as it is. Text without a point, such as "12
    // 3/8", passes through untouched.
    const std::size_t dot = text.find('.');
    if (dot != std::string::npos && text.size() - dot - 1 == 4 && text.compare(text.size() - 2, 2, "00") == 0)
        text.resize(text.size() - 2);
}

} // namespace

// The returned default carries kInvalid and kNoValue, so a caller can hand a refusal straight back
// as its own result. A later accepted text does not clear the message.
CPriceText::Examined CPriceText::Refuse(const char* message)
{
    if (message)
        m_message = QString::fromLatin1(message);
    return {};
}

// Leaves m_value alone, but a refusal still replaces the message.
int CPriceText::Classify(QStringView text)
{
    return Examine(text).kind;
}

// A refused text overwrites an earlier value with kNoValue, after which HasValue() is false.
void CPriceText::Parse(QStringView text)
{
    m_value = Examine(text).value;
}

bool CPriceText::IsDecimalForm(QStringView text)
{
    // [-] whole "." two decimals, or four not ending in "00"; the whole
    // without a leading zero and short enough that the value prints back
    // digit for digit; not below zero by its sign alone.
    qsizetype at = !text.isEmpty() && text.front() == u'-' ? 1 : 0;
    const qsizetype wholeFrom = at;
    while (at < text.size() && text[at] >= u'0' && text[at] <= u'9')
        ++at;
    const qsizetype whole = at - wholeFrom;
    // A lone zero is a valid whole part, so "0.25" passes while "00.25" and "012.25" fail.
    if (whole == 0 || whole > 9 || (whole > 1 && text[wholeFrom] == u'0') || at >= text.size() || text[at] != u'.')
        return false;
    const qsizetype decimalsFrom = ++at;
    while (at < text.size() && text[at] >= u'0' && text[at] <= u'9')
        ++at;
    if (at != text.size())
        return false;
    const qsizetype decimals = at - decimalsFrom;
    // "0.1200" is turned down because FormatDecimal would print it as "0.12".
    if (decimals != 2 && !(decimals == 4 && !(text[at - 2] == u'0' && text[at - 1] == u'0')))
        return false;
    // A negative zero prints without its sign.
    if (wholeFrom == 1)
        for (qsizetype i = 1;; ++i) {
            // Reaching the end means nothing but zeros and the point followed the sign, as in
            // "-0.00".
            if (i == text.size())
                return false;
            if (text[i] != u'0' && text[i] != u'.')
                break;
        }
    return true;
}

CPriceText::Examined CPriceText::Examine(QStringView text)
{
    // Prices are short: read on the stack, as toLatin1 would give them.
    constexpr qsizetype kRoom = 2 * kMaxText;
    // The buffer has twice the room of the longest accepted text because surrounding blanks are
    // still present at this stage. Longer input takes the heap route and gets the same checks.
    if (text.size() > kRoom) {
        const QByteArray latin = text.toLatin1();
        return Examine(std::string_view(latin.constData(), static_cast<std::size_t>(latin.size())));
    }
    char latin[kRoom];
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        latin[i] = c > 0xff ? '?' : static_cast<char>(c);
    }
    return Examine(std::string_view(latin, static_cast<std::size_t>(text.size())));
}

CPriceText::Examined CPriceText::Examine(std::string_view text)
{
    // Non-Latin-1 characters came through as '?', which is refused below.
    text = trimBlanks(text);
    // A miss here is not yet a refusal and sets no message; the checks below decide and give the
    // reason.
    if (const Examined plain = ExaminePlain(text); plain.kind != kInvalid)
        return plain;
    for (char c : text)
        if (kAllowed.find(c) == std::string_view::npos)
            return Refuse("Invalid characters in price");
    if (text.empty())
        return Refuse("Blank price");
    // Measured after trimming, so outer blanks don't count towards the limit.
    if (text.size() > kMaxText)
        return Refuse(kMalformed);
    const bool slash = text.find('/') != std::string_view::npos;
    const bool dot = text.find('.') != std::string_view::npos;
    if (slash) {
        if (dot)
            return Refuse("Decimal Point and Slash both present");
        if (count(text, '/') >= 2)
            return Refuse("More than one '/' present");
        return ExamineFraction(text);
    }
    if (!dot) {
        const bool minus = text.find('-') != std::string_view::npos;
        const bool plus = text.find('+') != std::string_view::npos;
        if (minus) {
            if (plus)
                return Refuse("Both '+' and '-' present");
            if (count(text, '-') >= 2)
                return Refuse("More than one '-' present");
        } else if (plus && count(text, '+') >= 2) {
            return Refuse("More than one '+' present");
        }
        return ExamineWhole(text);
    }
    if (count(text, '.') >= 2)
        return Refuse("More than one decimal point present");
    return ExamineDecimal(text);
}

CPriceText::Examined CPriceText::ExaminePlain(std::string_view text)
{
    // What the feed sends, [sign] digits [. up to six digits], valued at
    // once: the checks below come to the same for it.
    if (text.empty() || text.size() > kMaxText)
        return {};
    std::size_t pos = 0;
    optionalSign(text, pos);
    if (!digits(text, pos))
        return {};
    if (pos == text.size())
        return {kWholeNumber, readNumber(text)};
    if (text[pos] != '.')
        return {};
    const std::size_t decimalsFrom = ++pos;
    // At least one decimal is needed here, so "12." falls through to ExamineDecimal, which accepts
    // it, as it does ".5".
    if (!digits(text, pos) || pos != text.size() || pos - decimalsFrom > 6)
        return {};
    return {kDecimal, readNumber(text)};
}

CPriceText::Examined CPriceText::ExamineFraction(std::string_view text)
{
    if (text.size() > kMaxFraction)
        return Refuse(kMalformed);
    const std::vector<std::string_view> parts = tokens(text);
    if (parts.size() != 2 && parts.size() != 3)
        return {};
    // [sign] [whole separator] numerator "/" denominator, nothing else.
    std::size_t pos = 0;
    optionalSign(text, pos);
    if (parts.size() == 3 && !(digits(text, pos) && separator(text, pos)))
        return Refuse(kMalformed);
    if (!digits(text, pos) || pos >= text.size() || text[pos] != '/')
        return Refuse(kMalformed);
    ++pos;
    if (!digits(text, pos) || pos != text.size())
        return Refuse(kMalformed);
    // With two tokens there is no whole number; the empty view reads as 0 further down, so "3/8"
    // is 0 + 0.375.
    const std::string_view wholeText = parts.size() == 3 ? parts[0] : std::string_view();
    const std::string_view numeratorText = parts[parts.size() - 2];
    if (wholeText.size() > kMaxPart || numeratorText.size() > kMaxPart)
        return Refuse(kMalformed);
    const long long numerator = number(numeratorText);
    const long long denominator = number(parts.back());
    if (numerator > 256)
        return Refuse("Numerator greater than 256");
    // This comes before the denominator check, so "5/4" is refused for its numerator. A zero
    // denominator is stopped here too, well before the division.
    if (numerator >= denominator)
        return Refuse("Numerator greater than or equal to denominator");
    if (!CheckDenominatorNumber(denominator))
        return {};
    // An odd numerator over a power of two is already in lowest terms: "6/8" is refused and has to
    // be typed as "3/4". This also turns down a zero numerator.
    if (numerator % 2 == 0)
        return Refuse("Numerator can only be an odd number");
    const double magnitude = static_cast<double>(number(wholeText))
                             + static_cast<double>(numerator) / static_cast<double>(denominator);
    // The sign covers the whole sum: "-12 3/8" is -(12 + 0.375), or -12.375.
    return {kFraction, text.front() == '-' ? -magnitude : magnitude};
}

CPriceText::Examined CPriceText::ExamineWhole(std::string_view text)
{
    const std::vector<std::string_view> parts = tokens(text);
    std::size_t pos = 0;
    optionalSign(text, pos);
    if (parts.size() == 1) {
        if (!digits(text, pos) || pos != text.size())
            return Refuse(kMalformed);
        return {kWholeNumber, readNumber(text)};
    }
    if (parts.size() != 2)
        return Refuse("Integer has embedded blanks");
    // Sixteenths: whole, a blank or a sign, the count.
    if (!(digits(text, pos) && separator(text, pos) && digits(text, pos) && pos == text.size()))
        return Refuse(kMalformed);
    if (parts[0].size() > kMaxPart)
        return Refuse(kMalformed);
    const long long sixteenths = number(parts[1]);
    if (sixteenths < 1 || sixteenths > 15)
        return Refuse("Teenie Specifier greater than 15 or less than 1");
    // A sign between the two numbers is a separator, not arithmetic: "12+6", "12-6" and "12 6" all
    // give 12 + 6/16, or 12.375. Only a leading minus makes the price negative.
    const double magnitude = static_cast<double>(number(parts[0])) + static_cast<double>(sixteenths) / 16.0;
    return {kFraction, text.front() == '-' ? -magnitude : magnitude};
}

CPriceText::Examined CPriceText::ExamineDecimal(std::string_view text)
{
    const std::vector<std::string_view> parts = tokens(text);
    if (parts.size() != 1 && parts.size() != 2)
        return {};
    // [sign] digits "." digits, with digits on at least one side.
    std::size_t pos = 0;
    optionalSign(text, pos);
    // The result is ignored because either side of the point may be empty. A point with no digits
    // at all yields no tokens and has already been turned away above.
    digits(text, pos);
    if (pos >= text.size() || text[pos] != '.')
        return Refuse(kMalformed);
    ++pos;
    digits(text, pos);
    if (pos != text.size())
        return Refuse(kMalformed);
    if (parts.back().size() > 6)
        return Refuse("More than 6 decimal digits");
    return {kDecimal, readNumber(text)};
}

bool CPriceText::CheckDenominatorNumber(long long denominator)
{
    for (int d = 2; d <= m_largestDenominator && d <= 256; d *= 2)
        if (denominator == d)
            return true;
    QString message = QStringLiteral("Denominator not one of: ");
    // Runs over the same range as the test above, so the message lists exactly the accepted
    // denominators: 2,4,8,16,32,64,128,256 when the largest is 256.
    for (int d = 2; d <= m_largestDenominator && d <= 256; d *= 2) {
        if (d > 2)
            message += QLatin1Char(',');
        message += QString::number(d);
    }
    m_message = message;
    return false;
}

bool CPriceText::CheckDenominator(const QString& text)
{
    bool ok = false;
    const long long n = text.trimmed().toLongLong(&ok);
    // Text that doesn't convert is checked as 0, which is not in the list, so it fails with the
    // same message as a wrong number.
    return CheckDenominatorNumber(ok ? n : 0);
}

bool CPriceText::IsOddNumber(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    // Compared with 0 rather than 1 because the remainder of a negative odd number is -1 in C++.
    return Strtoll(std::string_view(bytes.constData(), std::size_t(bytes.size()))) % 2 != 0;
}

int CPriceText::CountChar(const QString& text, QChar c)
{
    return static_cast<int>(text.count(c));
}

QString CPriceText::FormatDecimal() const
{
    if (!HasValue())
        return {};
    // 12.5 prints as "12.5000" and ends up as "12.50"; 12.345 keeps its four decimals as
    // "12.3450".
    std::string out = printed("%.4f", m_value);
    dropTrailingHundredths(out);
    return QString::fromStdString(out);
}

QString CPriceText::FormatFraction() const
{
    if (!HasValue())
        return {};
    // trunc cuts towards zero, so -12.375 splits into -12 and 0.375, and the sign is put back at
    // the end.
    double whole = std::trunc(m_value);
    double fraction = Atof(printed("%.4f", std::fabs(m_value - whole)));
    // For 12.99996 the fraction prints as "1.0000"; without the carry the whole number would stay
    // at 12.
    if (fraction >= 1.0) { // rounded up to the next whole number
        whole += m_value < 0 ? -1.0 : 1.0;
        fraction = 0.0;
    }
    std::string work;
    if (fraction != 0.0) {
        // Stays in decimal form when the table has no match: 12.3 gives "0.3000", which loses its
        // leading 0, joins the whole number as "12.3000" and ends as "12.30". 12.375 matches
        // 0.3750 and becomes "12 3/8".
        work = printed("%.4f", fraction);
        for (const FractionEntry& entry : fractionTable())
            if (entry.value == fraction) {
                work = entry.text;
                break;
            }
    }
    const std::string wholeText = printed("%.0f", std::fabs(whole));
    std::string out;
    if (work.find('/') != std::string::npos)
        out = whole == 0.0 ? work : wholeText + " " + work;
    else
        out = work.empty() ? wholeText : wholeText + work.substr(work.front() == '0' ? 1 : 0);
    // A small negative value that rounds to nothing, such as -0.00001, prints as "0" without a
    // sign.
    if (m_value < 0 && out != "0")
        out.insert(out.begin(), '-');
    dropTrailingHundredths(out);
    return QString::fromStdString(out);
}

} // namespace halv
