// The portfolio's reading of quote lines: the last price a line gives is
// taken only when it is one a market quotes for a holding, under any locale.
#include "controls/portfolio/engine/quotelines.h"
#include "support/commalocale.h"

#include <gtest/gtest.h>

using namespace halv::portfolio;

TEST(PortfolioQuoteLines, ValuesThatAreNoPriceAreRefused)
{
    const struct {
        const char* line;
        const char* price; // as read; nullptr: not a quote line
        bool taken;
    } cases[] = {
        {"Q,IBM,1,131.5,", "131.5000", true},
        {"P,IBM,1,12,", "12.0000", true},
        {"Q,IBM,1,0.0035,", "0.0035", true},
        {"Q,IBM,1,0,", "0.0000", true},
        {"Q,IBM,1,NaN,", "NaN.0000", false},
        {"Q,IBM,1,nan,", "nan.0000", false},
        {"Q,IBM,1,inf,", "inf.0000", false},
        {"Q,IBM,1,-inf,", "-inf.0000", false},
        {"Q,IBM,1,1e308,", "1e308.0000", false},
        {"Q,IBM,1,1000000000,", "1000000000.0000", false},
        // A spread's last price may be zero or below.
        {"Q,IBM,1,-5,", "-5.0000", true},
        {"Q,CL-Z26,1,-1.25,", "-1.2500", true},
        {"Q,CL-Z26,1,-0,", "-0.0000", true},
        {"Q,IBM,1,-1000000000,", "-1000000000.0000", false},
        // The fraction form is a price as it stands.
        {"Q,IBM,1,12 1/2,", "12 1/2", true},
        {"Q,IBM,1,-12 3/8,", "-12 3/8", true},
        {"Q,IBM,1,12 2/8,", "12 2/8", false},
        {"Q,IBM,1,00/00/0000,", "00/00/0000", false},
        {"Q,IBM,1,0000-00-00,", "0000-00-00.0000", false},
        {"Q,IBM,1,,", "", false},
        {"Q,IBM,1", nullptr, false},
        {"Z,IBM,1,50,", nullptr, false},
    };
    const auto run = [&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.line);
            QString symbol, price;
            const bool quote = ParseQuoteLine(c.line, symbol, price);
            EXPECT_EQ(quote, c.price != nullptr);
            if (!quote)
                continue;
            EXPECT_FALSE(symbol.isEmpty());
            EXPECT_EQ(price, QString::fromLatin1(c.price));
            EXPECT_EQ(IsMarketPrice(price), c.taken);
        }
    };
    run();
    halvtest::CommaLocale comma;
    if (!comma.Active())
        GTEST_SKIP() << comma.Why();
    run();
}
