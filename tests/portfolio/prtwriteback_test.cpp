// What a save writes back: values the user did not change as the file held
// them, counts read one way for the checks and the reader, and a save to
// another file from the portfolio's own text only.
#include "controls/portfolio/engine/amounttext.h"
#include "controls/portfolio/engine/portfolio.h"
#include "controls/portfolio/engine/portfolioconstants.h"
#include "controls/portfolio/engine/portfoliofile.h"
#include "controls/portfolio/window/recordtransdlg.h"
#include "platform/dialogscript.h"
#include "platform/profilefile.h"
#include "prtfixture.h"
#include "prtfolder.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace halv;
using namespace halv::portfolio;

namespace {

class PrtWriteBack : public halvtest::PrtFolder {
protected:
    // The file's text without its "Saved" stamp, which every save sets.
    static QByteArray Unstamped(const QString& path)
    {
        QByteArray out;
        for (const QByteArray& line : Bytes(path).split('\n'))
            if (!line.startsWith(kKeySaved.toLatin1() + '='))
                out += line + '\n';
        return out;
    }
};

QByteArray Replaced(QByteArray text, const QByteArray& from, const QByteArray& to)
{
    EXPECT_TRUE(text.contains(from)) << from.constData();
    return text.replace(from, to);
}

} // namespace

TEST_F(PrtWriteBack, ValuesTheUserDidNotChangeAreWrittenAsRead)
{
    const QString ibm1 = QStringLiteral("IBM: Transaction #1");
    const struct {
        QString section, key;
        const char* value;
        const char* shown; // the list's text of it, which may round; null: not checked
    } cases[] = {
        {ibm1, kKeyNumShares, "1.23456", "1.2346"},
        {ibm1, kKeyNumShares, "0.00000001", "0.0000"},
        {ibm1, kKeyNumShares, "0.00005", nullptr},
        {ibm1, kKeyCommission, "2.125", nullptr},
        {ibm1, kKeyCommission, "0.0035", "0.00"},
        {kInfoSection, kKeyOpeningBalance, "2.125", nullptr},
        {kInfoSection, kKeyOpeningBalance, "0.004", nullptr},
    };
    for (const auto& c : cases) {
        const QString value = QString::fromLatin1(c.value);
        SCOPED_TRACE((c.key + QLatin1Char('=') + value).toStdString());
        ProfileFile text = ProfileFile::fromText(halvtest::kWorkedExamplePrt);
        text.setValue(c.section, c.key, value);
        const QString path = Write(QStringLiteral("values.prt"), text.toText());
        auto p = PortfolioFile::Read(path);
        ASSERT_TRUE(p);
        const CTrans& first = *p->m_investments[0]->m_transactions.front();
        if (c.key == kKeyNumShares) {
            // The lot keeps its size, whatever the list shows.
            EXPECT_EQ(first.m_shares, value.toDouble());
            if (c.shown) {
                EXPECT_EQ(first.m_sharesText, QString::fromLatin1(c.shown));
            }
        }
        if (c.key == kKeyCommission && c.shown) {
            EXPECT_EQ(first.m_commissionText, QString::fromLatin1(c.shown));
        }
        // An edit elsewhere: the portfolio's name.
        p->m_name = QStringLiteral("Renamed");
        p->m_fileInfo->MarkChanged();
        ASSERT_TRUE(p->Save(path));
        ProfileFile file;
        ASSERT_TRUE(file.load(path));
        EXPECT_EQ(file.value(c.section, c.key, QString()), value);
        // Read and saved again, to another file this time.
        auto again = PortfolioFile::Read(path);
        ASSERT_TRUE(again);
        const QString other = dir.filePath(QStringLiteral("other.prt"));
        ASSERT_TRUE(again->Save(other));
        ASSERT_TRUE(file.load(other));
        EXPECT_EQ(file.value(c.section, c.key, QString()), value);
    }

    // A value the user changed is written in the portfolio's own form.
    ProfileFile text = ProfileFile::fromText(halvtest::kWorkedExamplePrt);
    text.setValue(kInfoSection, kKeyOpeningBalance, QStringLiteral("2.125"));
    const QString path = Write(QStringLiteral("changed.prt"), text.toText());
    auto p = PortfolioFile::Read(path);
    ASSERT_TRUE(p);
    p->m_openingBalance = 7.5;
    ASSERT_TRUE(p->Save(path));
    ProfileFile file;
    ASSERT_TRUE(file.load(path));
    EXPECT_EQ(file.value(kInfoSection, kKeyOpeningBalance, QString()), QStringLiteral("7.50"));
}

TEST_F(PrtWriteBack, AnEditOfAnotherFieldKeepsTheAmountsAsStored)
{
    ProfileFile text = ProfileFile::fromText(halvtest::kWorkedExamplePrt);
    const QString section = QStringLiteral("IBM: Transaction #1");
    text.setValue(section, kKeyNumShares, QStringLiteral("1.23456"));
    text.setValue(section, kKeyCommission, QStringLiteral("0.0035"));
    const QString path = Write(QStringLiteral("edit.prt"), text.toText());
    auto p = PortfolioFile::Read(path);
    ASSERT_TRUE(p);
    DialogScript script;
    CRecordTransDlg edit(p->m_investments[0]->m_transactions.front().get());
    edit.PriceBox()->setText(QStringLiteral("11"));
    edit.accept();
    ASSERT_TRUE(p->Save(path));
    ProfileFile file;
    ASSERT_TRUE(file.load(path));
    EXPECT_EQ(file.value(section, kKeyNumShares, QString()), QStringLiteral("1.23456"));
    EXPECT_EQ(file.value(section, kKeyCommission, QString()), QStringLiteral("0.0035"));
    EXPECT_EQ(file.value(section, kKeyPrice, QString()), QStringLiteral("11"));
}

TEST_F(PrtWriteBack, ACountReadsOneWayForTheChecksAndTheReader)
{
    // The share count that is no number stands in a transaction that one
    // reading of the count reaches and another would not.
    const struct {
        const char* count;
        QByteArray from; // the "NumShares" line made "4,5"
    } cases[] = {
        {"0x1", "NumShares=100.0000"},
        {"1e1", "NumShares=40.0000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        QByteArray text = Replaced(halvtest::kWorkedExamplePrt, "NumOfTrans=3", QByteArray("NumOfTrans=") + c.count);
        text = Replaced(text, c.from, "NumShares=4,5");
        const QString path = Write(QStringLiteral("count.prt"), text);
        PortfolioFile::Notes notes;
        auto p = PortfolioFile::Read(path, &notes);
        ASSERT_TRUE(p);
        EXPECT_TRUE(p->m_investments.empty());
        EXPECT_TRUE(notes.leftOut.join('\n').contains(QStringLiteral("\"4,5\""))) << notes.leftOut.join('\n').toStdString();
        ASSERT_TRUE(p->Save(path));
        const QByteArray saved = Bytes(path);
        EXPECT_TRUE(saved.contains(QByteArray("NumOfTrans=") + c.count + "\r\n"));
        EXPECT_TRUE(saved.contains("NumShares=4,5\r\n"));
        PortfolioFile::Notes again;
        ASSERT_TRUE(PortfolioFile::Read(path, &again));
        EXPECT_EQ(again.leftOut, notes.leftOut);
    }
    EXPECT_EQ(ReadCount(QStringLiteral("0x1")), 1);
    EXPECT_EQ(ReadCount(QStringLiteral("1e1")), 10);
    EXPECT_EQ(ReadCount(QStringLiteral("-3")), 0);
    EXPECT_EQ(ReadCount(QStringLiteral("9e99")), 2147483647);
}

TEST_F(PrtWriteBack, ASaveToAnotherFileIsThePortfolioAloneInItsOwnForm)
{
    // Its own file: LF line ends and a section of the user's.
    QByteArray own = halvtest::kWorkedExamplePrt + "[My Notes]\r\nKeep=mine\r\n";
    own.replace("\r\n", "\n");
    const QString path = Write(QStringLiteral("a.prt"), own);
    auto p = PortfolioFile::Read(path);
    ASSERT_TRUE(p);
    const QString fresh = dir.filePath(QStringLiteral("fresh.prt"));
    ASSERT_TRUE(p->Save(fresh));
    const QByteArray expected = Unstamped(fresh);
    EXPECT_TRUE(expected.contains("[My Notes]\nKeep=mine\n"));

    QByteArray other = Replaced(halvtest::kWorkedExamplePrt, "IBM", "MSFT");
    other = Replaced(other, "NumOfInvs=1", "NumOfInvs=2") + "[Investment #2]\r\nInvestment Symbol=AAPL\r\n"
            + "[Private Notes]\r\nPIN=1234\r\n";
    const struct {
        const char* what;
        QByteArray text;
    } targets[] = {
        {"another portfolio", other},
        {"a letter", "Dear bank, my PIN is 1234.\r\n"},
    };
    for (const auto& t : targets) {
        SCOPED_TRACE(t.what);
        const QString target = Write(QStringLiteral("b.prt"), t.text);
        auto a = PortfolioFile::Read(path);
        ASSERT_TRUE(a);
        ASSERT_TRUE(a->Save(target));
        EXPECT_EQ(Unstamped(target), expected);
        // From now on that file is its own: saved in place as it stands.
        ProfileFile file;
        ASSERT_TRUE(file.load(target));
        file.setValue(QStringLiteral("Added Later"), QStringLiteral("Kept"), QStringLiteral("yes"));
        ASSERT_TRUE(file.save(target));
        ASSERT_TRUE(a->Save(target));
        EXPECT_TRUE(Bytes(target).contains("[Added Later]\nKept=yes\n"));
    }
}
