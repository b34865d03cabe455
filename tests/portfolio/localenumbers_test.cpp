// The portfolio's number texts under a desktop whose decimal point is a
// comma: every reader and writer gives what it gives under C, and a ".prt"
// file reads the same.
#include "controls/portfolio/engine/amounttext.h"
#include "controls/portfolio/engine/portfolio.h"
#include "controls/portfolio/engine/portfoliofile.h"
#include "controls/pricetext/pricetext.h"
#include "platform/profilefile.h"
#include "prtfixture.h"
#include "support/commalocale.h"

#include <gtest/gtest.h>

using namespace halv;
using namespace halv::portfolio;

namespace {

// Puts each result into one list of texts, so that two runs under different locales compare whole
// and a mismatch prints the row that differs.
QStringList Texts()
{
    QStringList out;
    for (const char* text : {"12.375", "0.0035", "-1234.5", "12 3/8", "12+6", "3/8", "12.1250", "1.5e3", "0.004"}) {
        const QString t = QString::fromLatin1(text);
        const CPriceText price(t);
        out << QStringLiteral("%1|%2|%3|%4|%5")
                   .arg(t, FormatAmount(ReadAmount(t), 4), price.FormatDecimal(), price.FormatFraction(),
                        StoredPriceText(t, price.HasValue() ? price.Value() : ReadAmount(t)));
        // NormalizeAmountText rewrites the string it is given, so it gets a copy and t stays as it
        // was. Seventeen significant digits tell any two doubles apart, so even a last-bit
        // difference would show.
        QString normalised = t;
        out << QString::number(NormalizeAmountText(normalised), 'g', 17) + QLatin1Char('|') + normalised;
    }
    out << QString::number(CPriceText::IsOddNumber(QStringLiteral("-7"))) << FormatShares(1e20) << FormatAmount(0.5, 2);
    const auto p = PortfolioFile::Read(ProfileFile::fromText(halvtest::kWorkedExamplePrt), QStringLiteral("x.prt"));
    out << p->m_currentBalanceText << p->m_investments[0]->m_avgBuyText << p->m_investments[0]->m_realizedPLText;
    return out;
}

} // namespace

TEST(PortfolioLocale, NumberTextsReadAndWriteTheSameUnderACommaLocale)
{
    // Must be gathered before the CommaLocale object exists; the second call runs while it is
    // alive.
    const QStringList inC = Texts();
    // Pins two rows to fixed texts, since two lists that are wrong in the same way would still
    // compare equal.
    EXPECT_TRUE(inC.contains(QStringLiteral("12.375|12.3750|12.3750|12 3/8|12.375")));
    EXPECT_TRUE(inC.contains(QStringLiteral("415.00")));
    halvtest::CommaLocale comma;
    if (!comma.Active())
        GTEST_SKIP() << comma.Why();
    EXPECT_EQ(Texts(), inC);
}
