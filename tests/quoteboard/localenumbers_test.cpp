// The watch list's number texts under a desktop whose decimal point is a
// comma read as under C: alert values, fired alerts and the sort order.
#include "quoteboard/core/alertvaluetext.h"
#include "quoteboard/core/firedalert.h"
#include "quoteboard/core/sortorder.h"
#include "support/commalocale.h"

#include <gtest/gtest.h>

using namespace halv;

namespace {

QStringList Values()
{
    QStringList out;
    for (const char* text : {"12.375", "-0.5", "3/8", "1.5/0.5", "1e3", "x"}) {
        const auto value = AlertValueText(QString::fromLatin1(text));
        out << (value ? QString::number(*value, 'g', 17) : QStringLiteral("none"))
            << QString::number(CSortOrder::Number(QString::fromLatin1(text)), 'g', 17);
    }
    const FiredAlert fired = FiredAlert::Parse(QStringLiteral(">,IBM,12.375,12.5,12.25,12.75,12.1,Last,0,0,0,0,,,1,1.5-2.25-"));
    out << QString::number(fired.value, 'g', 17) << QString::number(fired.last, 'g', 17)
        << QString::number(fired.threshold, 'g', 17);
    for (double v : fired.OtherThresholds())
        out << QString::number(v, 'g', 17);
    return out;
}

} // namespace

TEST(QuoteboardLocale, NumberTextsReadTheSameUnderACommaLocale)
{
    const QStringList inC = Values();
    EXPECT_TRUE(inC.contains(QStringLiteral("12.375")));
    EXPECT_TRUE(inC.contains(QStringLiteral("2.25")));
    halvtest::CommaLocale comma;
    if (!comma.Active())
        GTEST_SKIP() << comma.Why();
    EXPECT_EQ(Values(), inC);
}
