#include "nyrolink/numbertext.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>

namespace nyro {

namespace {

// "00" to "99": two digits per division halves the dependent multiplies.
constexpr std::array<char, 200> kPairs = [] {
    std::array<char, 200> a{};
    for (int i = 0; i < 100; ++i) {
        a[size_t(2 * i)] = char('0' + i / 10);
        a[size_t(2 * i + 1)] = char('0' + i % 10);
    }
    return a;
}();

constexpr std::array<uint64_t, 20> kPow10 = [] {
    std::array<uint64_t, 20> a{};
    uint64_t v = 1;
    for (auto& x : a) {
        x = v;
        v *= 10;
    }
    return a;
}();

int digitCount(uint64_t v)
{
    // 1233 / 4096 is just above log10(2): a guess from the bit width that is
    // at most one too high. With v | 1, zero has its one digit.
    const int t = (std::bit_width(v | 1) * 1233) >> 12;
    return t + 1 - int((v | 1) < kPow10[size_t(t)]);
}

// The digits of v ending at end, written backwards; the caller has counted them.
template <typename U>
void digitsBackwards(char* end, U v)
{
    while (v >= 100) {
        const U q = v / 100;
        end -= 2;
        std::memcpy(end, &kPairs[size_t(v - q * 100) * 2], 2);
        v = q;
    }
    if (v >= 10) {
        std::memcpy(end - 2, &kPairs[size_t(v) * 2], 2);
    } else {
        end[-1] = char('0' + v);
    }
}

void digitsBackwards64(char* end, uint64_t v)
{
    // Most numbers fit 32 bits, where the divisions are cheaper.
    if (v <= UINT32_MAX)
        digitsBackwards(end, uint32_t(v));
    else
        digitsBackwards(end, v);
}

// u / 10^D, a point and the D digits of u % 10^D: constant divisors compile
// to multiplications.
template <int D>
char* writeScaled(char* p, uint64_t u)
{
    const uint64_t whole = u / kPow10[D];
    char* end = p + digitCount(whole);
    if constexpr (D > 0) {
        auto f = uint32_t(u - whole * kPow10[D]); // D <= 9
        char* q = end + 1 + D;
        for (int i = 0; i < D / 2; ++i) {
            q -= 2;
            std::memcpy(q, &kPairs[(f % 100) * 2], 2);
            f /= 100;
        }
        if constexpr (D % 2)
            q[-1] = char('0' + f);
        *end = '.';
        digitsBackwards64(end, whole);
        return end + 1 + D;
    } else {
        digitsBackwards64(end, whole);
        return end;
    }
}

// Powers of ten as pow gives them (all exact), so the scaling is the one of
// the general form.
constexpr double kScales[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
constexpr int kFastDecimals = int(std::size(kScales));

} // namespace

char* NumberText::writeUnsigned(char* p, uint64_t v)
{
    char* end = p + digitCount(v);
    digitsBackwards64(end, v);
    return end;
}

char* NumberText::writeInt(char* p, int64_t v)
{
    *p = '-';
    p += v < 0;
    // Through unsigned, so the most negative value negates too.
    return writeUnsigned(p, v < 0 ? 0 - uint64_t(v) : uint64_t(v));
}

char* NumberText::writeTwo(char* p, unsigned v)
{
    std::memcpy(p, &kPairs[size_t(v % 100) * 2], 2);
    return p + 2;
}

char* NumberText::writePrice(char* p, double value, int decimals)
{
    // Below 1e15 units the double nearest a d-place decimal is exactly the
    // rounded integer, so its digits are the text the float printer gives.
    if (decimals < 0 || decimals >= kFastDecimals)
        return nullptr;
    const double x = value * kScales[decimals];
    if (!(std::fabs(x) < 1e15))
        return nullptr;
    // Half away from zero; the fraction of a double below 2^52 is exact.
    // Without branches: the halves and the signs are a coin toss per field.
    int64_t n = int64_t(x);
    const double frac = x - double(n);
    n += int64_t(frac >= 0.5) - int64_t(frac <= -0.5);
    *p = '-'; // never "-0.00": n is 0 then
    p += n < 0;
    const uint64_t u = uint64_t(n < 0 ? -n : n);
    switch (decimals) {
    case 0: return writeScaled<0>(p, u);
    case 1: return writeScaled<1>(p, u);
    case 2: return writeScaled<2>(p, u);
    case 3: return writeScaled<3>(p, u);
    case 4: return writeScaled<4>(p, u);
    case 5: return writeScaled<5>(p, u);
    case 6: return writeScaled<6>(p, u);
    case 7: return writeScaled<7>(p, u);
    case 8: return writeScaled<8>(p, u);
    default: return writeScaled<9>(p, u);
    }
}

} // namespace nyro
