// Fuzz target of the price text: any text is either refused with no value,
// or valued, and a valued text's display forms read back to a value.
#include "controls/pricetext/pricetext.h"
#include "fuzzcheck.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

using namespace halv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(bytes), qsizetype(size));
    CPriceText price;
    const int kind = price.Classify(text);
    price.Parse(text);
    if (kind == CPriceText::kInvalid) {
        Check(!price.HasValue());
        return 0;
    }
    Check(kind == CPriceText::kFraction || kind == CPriceText::kDecimal || kind == CPriceText::kWholeNumber);
    Check(price.HasValue() && !std::isnan(price.Value()));
    const QString decimal = price.FormatDecimal();
    const QString fraction = price.FormatFraction();
    Check(!decimal.isEmpty() && !fraction.isEmpty());
    Check(!CPriceText::IsDecimalForm(text) || decimal == text);
    // Sane sizes can be read back; the decimal form to within its rounding,
    // and the read back to within the doubles' own spacing at that size
    // (some 6e-8 near 4e8).
    if (std::fabs(price.Value()) < 1e9) {
        CPriceText back(decimal);
        const double spacing = 2 * std::fabs(price.Value()) * DBL_EPSILON;
        Check(back.HasValue() && std::fabs(back.Value() - price.Value()) <= 0.00005 + spacing + 1e-12);
    }
    return 0;
}
