// Hostile ".prt" files, generated from a good one: each is refused with a
// message and left as it was, or read with a message naming what was left
// out; after read, save and read, what the reader understood is unchanged
// and what it did not is still in the file byte for byte.
#include "controls/portfolio/engine/portfolio.h"
#include "controls/portfolio/engine/portfolioconstants.h"
#include "controls/portfolio/engine/portfoliofile.h"
#include "platform/dialogscript.h"
#include "prtcontent.h"
#include "prtfixture.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace halv;
using namespace halv::portfolio;

namespace {

QByteArray Replaced(QByteArray text, const QByteArray& from, const QByteArray& to)
{
    EXPECT_TRUE(text.contains(from)) << from.constData();
    return text.replace(from, to);
}

// A second investment and a second deposit after the fixture's.
QByteArray TwoInvestments()
{
    QByteArray text = Replaced(halvtest::kWorkedExamplePrt, "NumOfInvs=1", "NumOfInvs=2");
    text = Replaced(text, "NumOfCashTrans=1", "NumOfCashTrans=2");
    text = Replaced(text, "[CashTransaction #1]",
                    "[Investment #2]\r\nInvestment Symbol=MSFT\r\n[Investment #2 Info]\r\nInvestment Name=Soft\r\n"
                    "NumOfTrans=1\r\n[MSFT: Transaction #1]\r\nTransName=MSFT\r\nAnnotation=\r\n"
                    "TransDate=02/02/2026\r\nTransType=Buy\r\nNumShares=10.0000\r\nPrice=20.125\r\n"
                    "TotalTransValue=-201.25\r\nCommission=0.00\r\n[CashTransaction #1]");
    return text + "[CashTransaction #2]\r\nAnnotation=\r\nTransDate=03/01/2026\r\nTransType=Deposit\r\n"
                  "TotalTransValue=50.00\r\n";
}

QByteArray Utf16(const QByteArray& text)
{
    const QString s = QString::fromUtf8(text);
    return QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
}

class PrtHostile : public testing::Test {
protected:
    QString Write(const QByteArray& text) const
    {
        QFile file(dir.filePath(QStringLiteral("hostile.prt")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        return file.fileName();
    }
    static QByteArray Bytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(PrtHostile, FilesWithoutAPortfolioAreRefusedAndNeverWritten)
{
    QByteArray random(4096, '\0');
    QRandomGenerator generator(59);
    for (char& c : random)
        c = char(generator.bounded(256));
    const QByteArray good = halvtest::kWorkedExamplePrt;
    const struct {
        const char* what;
        QByteArray text;
    } cases[] = {
        {"random bytes", random},
        {"empty file", QByteArray()},
        {"UTF-16 copy", Utf16(good)},
        {"truncated before the counts", good.left(good.indexOf("[Portfolio Info]") + 5)},
        {"damaged header", Replaced(good, "[Portfolio Info]", "Portfolio Info]")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = Write(c.text);
        PortfolioFile::Notes notes;
        EXPECT_EQ(PortfolioFile::Read(path, &notes), nullptr);
        EXPECT_FALSE(notes.refusal.isEmpty());
        DialogScript script;
        EXPECT_EQ(ReadPortfolioFile(path, {}, nullptr), nullptr);
        ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
        EXPECT_TRUE(script.last()->text.contains(path));
        EXPECT_EQ(Bytes(path), c.text);
    }
    PortfolioFile::Notes notes;
    EXPECT_EQ(PortfolioFile::Read(dir.filePath(QStringLiteral("none.prt")), &notes), nullptr);
    EXPECT_FALSE(notes.refusal.isEmpty());
}

TEST_F(PrtHostile, PartsLeftOutAreNamedAndSurviveEverySave)
{
    const QByteArray two = TwoInvestments();
    const QByteArray longSymbol(10000, 'Q');
    const QByteArray longName = QByteArray(10000, 'n') + "end";
    const QByteArray longDate = "01/05/2026" + QByteArray(300, ' ') + "x";
    const struct {
        const char* what;
        QByteArray text;
        QString note;            // a text the notes hold; empty: none expected
        int investments, cash;   // read
        QList<QByteArray> kept;  // bytes the file still holds after saves
    } cases[] = {
        {"a damaged count", Replaced(two, "NumOfTrans=3", "NumOfTrans=999999999"), "3 of 999999999", 2, 2, {}},
        {"a symbol with a comma", Replaced(two, "Investment Symbol=IBM", "Investment Symbol=I,BM"),
         "\"I,BM\"", 1, 2, {"Investment Symbol=I,BM", "[IBM: Transaction #3]\r\nTransName=IBM"}},
        {"a symbol with a control character", Replaced(two, "Investment Symbol=MSFT", "Investment Symbol=MS\x01FT"),
         "#2", 1, 2, {"Investment Symbol=MS\x01FT"}},
        {"a symbol of 10,000 characters", Replaced(two, "Investment Symbol=MSFT", "Investment Symbol=" + longSymbol),
         "#2", 1, 2, {"Investment Symbol=" + longSymbol}},
        {"a cash type in other case",
         Replaced(two, "TransType=Deposit\r\nTotalTransValue=500.00", "TransType=deposit\r\nTotalTransValue=500.00"),
         "\"deposit\"", 2, 1,
         {"TransType=deposit\r\nTotalTransValue=500.00"}},
        {"one symbol twice in other case", Replaced(two, "Investment Symbol=MSFT", "Investment Symbol=ibm"),
         "\"ibm\"", 1, 2, {"Investment Symbol=ibm\r\n[Investment #"}},
        {"a truncated file", two.left(two.indexOf("[IBM: Transaction #3]") + 8), "2 of 3", 1, 0, {}},
        {"negative counts", Replaced(two, "NumOfTrans=3", "NumOfTrans=-4"), QString(), 2, 2, {}},
        {"huge, nan and inf amounts",
         Replaced(Replaced(Replaced(two, "Price=10\r", "Price=1e308\r"), "TotalTransValue=-555.00", "TotalTransValue=nan"),
                  "NumShares=40.0000", "NumShares=inf"),
         QString(), 2, 2, {"Price=1e308\r\n", "TotalTransValue=nan\r\n"}},
        {"names and texts longer than a read buffer",
         Replaced(Replaced(Replaced(two, "Portfolio Name=Retirement", "Portfolio Name=" + longName),
                           "Investment Name=Soft", "Investment Name=" + longName),
                  "TransDate=02/02/2026", "TransDate=" + longDate),
         QString(), 2, 2,
         {"Portfolio Name=" + longName + "\r\n", "Investment Name=" + longName + "\r\n",
          "TransDate=" + longDate + "\r\n"}},
        {"a share count and a commission that are no numbers",
         Replaced(Replaced(two, "NumShares=40.0000", "NumShares=forty"), "Commission=5.00", "Commission=five"),
         "no number", 1, 2, {"NumShares=forty\r\n", "Commission=five\r\n"}},
        {"a cp1252 euro sign", Replaced(two, "Annotation=first lot", "Annotation=first \x80 lot \xE9"), QString(), 2, 2,
         {"Annotation=first \x80 lot \xE9\r\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = Write(c.text);
        PortfolioFile::Notes notes;
        auto first = PortfolioFile::Read(path, &notes);
        ASSERT_TRUE(first);
        if (c.note.isEmpty())
            EXPECT_TRUE(notes.leftOut.isEmpty()) << notes.leftOut.join('\n').toStdString();
        else
            EXPECT_TRUE(notes.leftOut.join('\n').contains(c.note)) << notes.leftOut.join('\n').toStdString();
        EXPECT_EQ(int(first->m_investments.size()), c.investments);
        int cash = 0;
        for (const CTrans* t : first->m_allTransactions)
            cash += t->m_investment ? 0 : 1;
        EXPECT_EQ(cash, c.cash);

        ASSERT_TRUE(first->WriteFile(path));
        const QByteArray once = Bytes(path);
        PortfolioFile::Notes again;
        auto second = PortfolioFile::Read(path, &again);
        ASSERT_TRUE(second);
        EXPECT_EQ(halvtest::PrtUnderstood(*second), halvtest::PrtUnderstood(*first));
        EXPECT_TRUE(halvtest::PrtSameKept(second->m_kept, first->m_kept));
        EXPECT_EQ(second->m_currentBalanceText, first->m_currentBalanceText);
        ASSERT_TRUE(second->WriteFile(path));
        // Saves settle: a second save of what was read writes the same bytes.
        EXPECT_EQ(Bytes(path), once);
        for (const QByteArray& bytes : c.kept)
            EXPECT_TRUE(once.contains(bytes)) << bytes.left(60).constData();
    }
}

TEST_F(PrtHostile, ALowPriceKeepsItsValueAcrossASave)
{
    // 100,000 shares at 0.0035, quoted at 0.0040.
    QByteArray text = Replaced(halvtest::kWorkedExamplePrt, "NumOfTrans=3", "NumOfTrans=1");
    text = Replaced(text, "NumShares=100.0000\r\nPrice=10\r\nTotalTransValue=-1005.00\r\nCommission=5.00",
                    "NumShares=100000.0000\r\nPrice=0.0035\r\nTotalTransValue=-350.00\r\nCommission=0.00");
    const QString path = Write(text);
    auto before = PortfolioFile::Read(path);
    ASSERT_TRUE(before);
    const auto value = [](CPortfolio& p) {
        CInvestment& ibm = *p.m_investments[0];
        ibm.m_currentPriceText = QStringLiteral("0.0040");
        ibm.UpdateMarketValue();
        return std::pair(ibm.m_unrealizedPL, ibm.m_avgBuy);
    };
    const auto [plBefore, basisBefore] = value(*before);
    EXPECT_NEAR(plBefore, 50.0, 1e-6);
    EXPECT_NEAR(basisBefore, 0.0035, 1e-12);
    ASSERT_TRUE(before->WriteFile(path));
    auto after = PortfolioFile::Read(path);
    ASSERT_TRUE(after);
    const auto [plAfter, basisAfter] = value(*after);
    EXPECT_DOUBLE_EQ(plAfter, plBefore);
    EXPECT_DOUBLE_EQ(basisAfter, basisBefore);
    EXPECT_EQ(after->m_investments[0]->m_transactions.front()->m_priceText, QStringLiteral("0.0035"));
}

TEST_F(PrtHostile, ASaveOverAFileChangedSinceItWasReadIsNoticed)
{
    const QString path = Write(halvtest::kWorkedExamplePrt);
    auto one = PortfolioFile::Read(path);
    auto two = PortfolioFile::Read(path);
    ASSERT_TRUE(one && two);
    EXPECT_FALSE(PortfolioFile::ChangedSinceRead(*one, path));
    one->m_name = QStringLiteral("First");
    ASSERT_TRUE(one->Save(path));
    EXPECT_FALSE(PortfolioFile::ChangedSinceRead(*one, path));
    EXPECT_TRUE(PortfolioFile::ChangedSinceRead(*two, path));
    // Another file is no concern of the stamp: the save dialog asks there.
    EXPECT_FALSE(PortfolioFile::ChangedSinceRead(*two, dir.filePath(QStringLiteral("other.prt"))));
}

TEST_F(PrtHostile, AHundredThousandInvestmentsReadAndSaveWhole)
{
    constexpr int kCount = 100000;
    QByteArray text = "[Portfolio Name]\nPortfolio Name=Big\n[Portfolio Info]\nNumOfInvs=" + QByteArray::number(kCount)
                      + "\nNumOfCashTrans=0\n";
    for (int n = 1; n <= kCount; ++n) {
        // Every thousandth symbol cannot be used.
        const QByteArray symbol = n % 1000 == 0 ? "BAD," + QByteArray::number(n) : "S" + QByteArray::number(n);
        text += "[Investment #" + QByteArray::number(n) + "]\nInvestment Symbol=" + symbol + "\n[Investment #"
                + QByteArray::number(n) + " Info]\nNumOfTrans=0\n";
    }
    const QString path = Write(text);
    PortfolioFile::Notes notes;
    auto first = PortfolioFile::Read(path, &notes);
    ASSERT_TRUE(first);
    EXPECT_EQ(int(first->m_investments.size()), kCount - kCount / 1000);
    EXPECT_EQ(notes.leftOut.size(), kCount / 1000);
    EXPECT_TRUE(PortfolioFile::NotesText(path, notes).contains(kLeftOutMoreText.arg(kCount / 1000 - kLeftOutShown)));
    ASSERT_TRUE(first->WriteFile(path));
    auto second = PortfolioFile::Read(path);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->m_investments.size(), first->m_investments.size());
    EXPECT_EQ(second->m_kept.m_investments.size(), std::size_t(kCount / 1000));
    EXPECT_TRUE(Bytes(path).contains("Investment Symbol=BAD,100000\n"));
}
