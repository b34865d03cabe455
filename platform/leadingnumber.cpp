/*
 * The slower half of number reading: the full floating-point parser that Strtod falls back on when
 * the inline fast path declines, the overloads for Qt texts, and printf-style formatting. The Qt
 * overloads narrow their text to Latin-1 and hand it to the inline parsers. Calls into the C
 * library run under one shared "C" locale object, so the user's decimal comma has no effect.
 */
#include "platform/leadingnumber.h"

#include <cstdarg>
#include <charconv>
#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace halv {

namespace {

locale_t CLocale()
{
    // Made on first use and never freed, so the handle stays valid for any thread that holds it.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return cLocale;
}

double CLocaleStrtod(std::string_view text, size_t* used)
{
    // strtod_l needs a terminating NUL, which a view does not promise.
    const std::string copy(text);
    char* end = nullptr;
    const double v = strtod_l(copy.c_str(), &end, CLocale());
    if (used)
        *used = static_cast<size_t>(end - copy.c_str());
    return v;
}

} // namespace

double detail::FullStrtod(std::string_view text, size_t* used)
{
    size_t i = 0;
    while (i < text.size() && IsCSpace(text[i]))
        ++i;
    // start stays on a '-' for from_chars to read, while i moves past the sign to look for "0x".
    size_t start = i;
    // from_chars takes a '-' but no '+'.
    if (i < text.size() && text[i] == '+') {
        // With the '+' skipped, "+-5" would read as -5; strtod finds no number there.
        if (i + 1 < text.size() && text[i + 1] == '-') {
            if (used)
                *used = 0;
            return 0.0;
        }
        start = ++i;
    } else if (i < text.size() && text[i] == '-') {
        ++i;
    }
    // Hexadecimal floats are rare enough to leave to the C library.
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X'))
        return CLocaleStrtod(text, used);
    double v = 0.0;
    const char* b = text.data() + start;
    // On a range error from_chars leaves v unwritten but still sets ptr past the number, so that
    // same stretch can be read again.
    const auto r = std::from_chars(b, text.data() + text.size(), v);
    if (r.ec == std::errc::invalid_argument) {
        if (used)
            *used = 0;
        return 0.0;
    }
    // Out of range: strtod's infinity or (denormal) zero.
    if (r.ec == std::errc::result_out_of_range)
        v = CLocaleStrtod(std::string_view(b, static_cast<size_t>(r.ptr - b)), nullptr);
    // Counted from the start of text, white space and sign included: " +1.5x" gives 5.
    if (used)
        *used = static_cast<size_t>(r.ptr - text.data());
    return v;
}

std::string CFormat(const char* format, ...)
{
    // Switches the calling thread only, and must be undone before returning.
    const locale_t previous = uselocale(CLocale());
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf uses up args; a second pass needs its own copy.
    va_copy(again, args);
    char small[128];
    const int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string out;
    // n leaves out the NUL, so 127 characters still fit and 128 take the second pass.
    if (n >= 0 && size_t(n) < sizeof small) {
        out.assign(small, size_t(n));
    } else if (n > 0) {
        out.resize(size_t(n));
        std::vsnprintf(out.data(), size_t(n) + 1, format, again);
    }
    va_end(again);
    uselocale(previous);
    return out;
}

int Atoi(QStringView text, bool* digits)
{
    const QByteArray bytes = text.toLatin1();
    size_t used = 0;
    const int v = Strtol(std::string_view(bytes.constData(), size_t(bytes.size())), 10, &used);
    if (digits)
        *digits = used > 0;
    return v;
}

uint32_t Atoul(QStringView text)
{
    const QByteArray bytes = text.toLatin1();
    return Strtoul(std::string_view(bytes.constData(), size_t(bytes.size())));
}

double Atof(QStringView text)
{
    // A number of a file's, short as nearly all are, goes through a buffer
    // on the stack: a reader of a large file takes hundreds of thousands.
    char small[64];
    if (text.size() <= qsizetype(sizeof small)) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            small[i] = c > 0xff ? '?' : char(c); // as toLatin1 gives it
        }
        return Strtod(std::string_view(small, size_t(text.size())));
    }
    const QByteArray bytes = text.toLatin1();
    return Strtod(std::string_view(bytes.constData(), size_t(bytes.size())));
}

} // namespace halv
