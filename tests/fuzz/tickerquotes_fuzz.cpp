// Fuzz target of the ticker's quote lines: each input line goes to a tape of
// a few listed symbols, with the filter off and on. Checks that an accepted
// trade names a listed symbol and that the queue stays within its bound.
#include "fuzzcheck.h"

#include "controls/ticker/engine/tickerconstants.h"
#include "controls/ticker/engine/tickerfilter.h"
#include "controls/ticker/engine/tickertape.h"

#include <QStringList>
#include <cstdint>
#include <string_view>

using namespace halv;
using namespace halv::ticker;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static const QStringList kSymbols = {QStringLiteral("IBM"), QStringLiteral("MSFT"), QStringLiteral("INTC")};
    CTickerTape tape;
    tape.SetSymbols(kSymbols);
    CTickerFilter filter;
    filter.columns = {QStringLiteral("Price"), QStringLiteral("Symbol")};
    filter.operators = {QStringLiteral(">"), QStringLiteral("!=")};
    filter.values = {QStringLiteral("1 1/2"), QStringLiteral("INTC")};
    std::string_view data(reinterpret_cast<const char*>(bytes), size);
    bool decimal = false;
    while (!data.empty()) {
        const size_t lf = data.find('\n');
        const std::string_view line = data.substr(0, lf);
        data.remove_prefix(lf == std::string_view::npos ? data.size() : lf + 1);
        decimal = !decimal;
        filter.mode = decimal ? 0 : 1;
        const auto outcome = tape.UpdateQuote(QString::fromLatin1(line.data(), qsizetype(line.size())), decimal, filter);
        if (outcome.accepted)
            Check(kSymbols.contains(outcome.tradeText.section(u' ', 0, 0)));
        Check(tape.Queued() >= 0 && tape.Queued() <= ticker::kMaxQueuedTicks);
        tape.ScrollStep(10, 3, 2);
    }
    return 0;
}
