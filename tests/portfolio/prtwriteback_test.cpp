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
#include "portfoliobuilder.h"
#include "prtfixture.h"
#include "prtfolder.h"

#include <QComboBox>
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
        // From now on that file is its own: a save over what another writer
        // added since (the window asks first) is the portfolio's text again.
        ProfileFile file;
        ASSERT_TRUE(file.load(target));
        file.setValue(QStringLiteral("Added Later"), QStringLiteral("Kept"), QStringLiteral("yes"));
        ASSERT_TRUE(file.save(target));
        ASSERT_TRUE(a->Save(target));
        EXPECT_EQ(Unstamped(target), expected);
    }
}

// Another program changed the file after it was read, and the user chose to
// overwrite it: the save is the portfolio's own text, with nothing of what
// the other writer put there, now or in a later save.
TEST_F(PrtWriteBack, AConfirmedOverwriteHoldsNothingOfTheOtherWriter)
{
    const QString path = Write(QStringLiteral("mine.prt"), halvtest::kWorkedExamplePrt);
    auto p = PortfolioFile::Read(path);
    ASSERT_TRUE(p);
    QByteArray theirs = Replaced(halvtest::kWorkedExamplePrt, "NumOfInvs=1", "NumOfInvs=4");
    for (int n = 2; n <= 4; ++n)
        theirs += QStringLiteral("[Investment #%1]\r\nInvestment Symbol=MSFT\r\nExtraKey=theirs\r\n"
                                 "[Investment #%1 Info]\r\nNumOfTrans=1\r\nExtraKey=theirs\r\n")
                      .arg(n)
                      .toLatin1();
    theirs += "[MSFT: Transaction #1]\r\nTransType=Buy\r\nNumShares=5\r\nExtraKey=theirs\r\n";
    Write(QStringLiteral("mine.prt"), theirs);
    ASSERT_TRUE(PortfolioFile::ChangedSinceRead(*p, path));

    p->m_name = QStringLiteral("Mine");
    p->m_fileInfo->MarkChanged();
    ASSERT_TRUE(p->Save(path));
    QByteArray saved = Bytes(path);
    EXPECT_FALSE(saved.contains("theirs")) << saved.constData();
    EXPECT_FALSE(saved.contains("MSFT"));
    EXPECT_TRUE(saved.contains("NumOfInvs=1\r\n"));

    // An MSFT made here later takes none of their sections or keys.
    halvtest::Holding(*p, "MSFT", {{kBuy, "01/08/2026", 10, 20, 1}});
    p->m_fileInfo->MarkChanged();
    ASSERT_TRUE(p->Save(path));
    saved = Bytes(path);
    EXPECT_FALSE(saved.contains("theirs")) << saved.constData();
    auto again = PortfolioFile::Read(path);
    ASSERT_TRUE(again);
    ASSERT_EQ(again->m_investments.size(), 2u);
    EXPECT_EQ(again->m_investments[1]->m_transactions.size(), 1u);
}

// One line in Latin-1 (an annotation another program wrote) leaves every
// UTF-8 line as it is: read as written, and after an edit that needs UTF-8
// every line the edit did not touch is saved as its bytes.
TEST_F(PrtWriteBack, ALatin1LineLeavesTheUtf8LinesAsTheyAre)
{
    const QByteArray name("Portfolio Name=CAF\xC3\x89\r\n");
    const QByteArray company("Investment Name=Soci\xC3\xA9t\xC3\xA9 G\xC3\xA9n\xC3\xA9rale\r\n");
    const QByteArray note("Annotation=caf\xE9 cr\xE8me\r\n");
    QByteArray text = Replaced(halvtest::kWorkedExamplePrt, "Portfolio Name=Retirement\r\n", name);
    text = Replaced(text, "Investment Name=International Machines\r\n", company);
    text = Replaced(text, "Annotation=first lot\r\n", note);
    for (const bool cutAtTheEnd : {false, true}) {
        SCOPED_TRACE(cutAtTheEnd ? "and a last line cut inside a character" : "one Latin-1 line");
        // A line of the user's, cut after the first two bytes of a euro sign.
        const QByteArray file = cutAtTheEnd ? text + "; Notiz \xE2\x82" : text;
        const QString path = Write(QStringLiteral("mixed.prt"), file);
        auto p = PortfolioFile::Read(path);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->m_name, QStringLiteral("CAFÉ"));
        EXPECT_EQ(p->m_investments[0]->m_name, QStringLiteral("Société Générale"));
        EXPECT_EQ(p->m_investments[0]->m_transactions.front()->AnnotationText(), QStringLiteral("café crème"));

        // The cash transaction's note gets a euro sign.
        for (CTrans* t : p->m_allTransactions)
            if (t->IsCash())
                t->SetAnnotation(QStringLiteral("10 € payday"));
        p->m_fileInfo->MarkChanged();
        ASSERT_TRUE(p->Save(path));
        const QByteArray saved = Bytes(path);
        for (const QByteArray& line : {name, company, note, QByteArray("Annotation=10 \xE2\x82\xAC payday\r\n")})
            EXPECT_TRUE(saved.contains(line)) << line.constData();
        // Still the last line, it stays as it was: without a line end.
        if (cutAtTheEnd)
            EXPECT_TRUE(saved.endsWith("\r\n; Notiz \xE2\x82"));
        auto again = PortfolioFile::Read(path);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->m_name, QStringLiteral("CAFÉ"));
        EXPECT_EQ(again->m_investments[0]->m_name, QStringLiteral("Société Générale"));
        EXPECT_EQ(again->m_investments[0]->m_transactions.front()->AnnotationText(), QStringLiteral("café crème"));
    }
}

// A deletion renumbers the transactions behind it: each of their lines goes
// to its new number as the file held it, in its encoding (a Latin-1 note in
// a file with UTF-8 lines) and with its own line end (LF alone in a file
// whose first line ends CR LF). A line the save changes takes the end of the
// file's first line.
TEST_F(PrtWriteBack, ARenumberedTransactionKeepsItsLinesAsRead)
{
    QByteArray text = Replaced(halvtest::kWorkedExamplePrt, "Portfolio Name=Retirement\r\n", "Portfolio Name=CAF\xC3\x89\r\n");
    text = Replaced(text, "Show Cash=FALSE\r\n", "Show Cash=FALSE\n");
    text = Replaced(text, "NumOfTrans=3\r\n", "NumOfTrans=3\n");
    text = Replaced(text, "Annotation=\r\nTransDate=01/06/2026\r\n",
                    "Annotation=caf\xE9 cr\xE8me\r\nTransDate=01/06/2026\n; by hand\n");
    text = Replaced(text, "Price=11\r\n", "Price=11\n");
    const QString path = Write(QStringLiteral("renumbered.prt"), text);
    auto p = PortfolioFile::Read(path);
    ASSERT_TRUE(p);
    CInvestment& ibm = *p->m_investments[0];
    p->RemoveTransaction(ibm.m_transactions.front().get());
    ibm.Recalculate();
    p->RecalcTotals();
    p->m_fileInfo->m_rewrite = true;
    QString error;
    ASSERT_TRUE(p->Save(path, &error)) << error.toStdString();

    // The second and third lots, now the first and second, byte for byte.
    const qsizetype from = text.indexOf("[IBM: Transaction #2]");
    QByteArray lots = text.mid(from, text.indexOf("[CashTransaction #1]") - from);
    lots = Replaced(Replaced(lots, "Transaction #2]", "Transaction #1]"), "Transaction #3]", "Transaction #2]");
    const QByteArray saved = Bytes(path);
    EXPECT_EQ(saved.mid(saved.indexOf("[IBM: Transaction #1]"), lots.size() + 1), lots + '[');
    EXPECT_FALSE(saved.contains("Transaction #3]"));
    // A line left alone keeps its LF; a changed one takes the first line's CR LF.
    EXPECT_TRUE(saved.contains("\r\nShow Cash=FALSE\nCreated=")) << saved.constData();
    EXPECT_TRUE(saved.contains("\r\nNumOfTrans=2\r\nRealizedPL=")) << saved.constData();
    EXPECT_TRUE(saved.startsWith("[Portfolio Name]\r\nPortfolio Name=CAF\xC3\x89\r\n"));

    auto again = PortfolioFile::Read(path);
    ASSERT_TRUE(again);
    ASSERT_EQ(again->m_investments[0]->m_transactions.size(), 2u);
    EXPECT_EQ(again->m_investments[0]->m_transactions.front()->AnnotationText(), QStringLiteral("café crème"));
    EXPECT_EQ(again->m_name, QStringLiteral("CAFÉ"));
}

// A colour the file holds as no plain colour number (-1 for the tree's own
// colour, one past the range) and a value typed with quotes around it come
// through a save as they were.
TEST_F(PrtWriteBack, ColoursAndQuotedValuesComeThroughASaveAsRead)
{
    QByteArray text = Replaced(halvtest::kWorkedExamplePrt, "Tree Text=255\r\n", "Tree Text=-1\r\n");
    text = Replaced(text, "Top Text=0\r\n", "Top Text=4294967296\r\n");
    const QString path = Write(QStringLiteral("colours.prt"), text);
    auto p = PortfolioFile::Read(path);
    ASSERT_TRUE(p);
    // -1 is the tree's own colour.
    EXPECT_EQ(p->m_treeColor, 0xFFFFFFFFu);
    p->m_name = QStringLiteral("\"keep my quotes\"");
    p->m_investments[0]->m_name = QStringLiteral("'Smith'");
    p->m_investments[0]->m_transactions.front()->SetAnnotation(QStringLiteral("\"as said\""));
    p->m_fileInfo->MarkChanged();
    ASSERT_TRUE(p->Save(path));
    const QByteArray saved = Bytes(path);
    EXPECT_TRUE(saved.contains("Tree Text=-1\r\n")) << saved.constData();
    EXPECT_TRUE(saved.contains("Top Text=4294967296\r\n"));
    EXPECT_TRUE(saved.contains("Btm Text=65280\r\n"));
    auto again = PortfolioFile::Read(path);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->m_name, QStringLiteral("\"keep my quotes\""));
    EXPECT_EQ(again->m_investments[0]->m_name, QStringLiteral("'Smith'"));
    EXPECT_EQ(again->m_investments[0]->m_transactions.front()->AnnotationText(), QStringLiteral("\"as said\""));

    // A colour the user changed is written as its number.
    again->m_treeColor = 0x0000FF;
    ASSERT_TRUE(again->Save(path));
    EXPECT_TRUE(Bytes(path).contains("Tree Text=255\r\n"));
}

// Shares and commission typed with more decimals than the lists show are
// saved whole: a save and a reopen change no figure, and a fractional
// position is no whole number in the file.
TEST_F(PrtWriteBack, TypedSharesAndCommissionSurviveASaveAndReopen)
{
    const QString path = Write(QStringLiteral("typed.prt"), halvtest::kWorkedExamplePrt);
    auto p = PortfolioFile::Read(path);
    ASSERT_TRUE(p);
    CInvestment* ibm = p->m_investments[0].get();
    DialogScript script;
    const struct {
        int type;
        const char *shares, *price, *commission;
    } typed[] = {
        {kBuy, "0.61728", "10.5", "2.125"},
        {kSell, "1.23456", "12.25", "0.015"},
    };
    for (const auto& t : typed) {
        CRecordTransDlg dialog(p.get(), QStringLiteral("IBM"), QString());
        dialog.TypeBox()->setCurrentIndex(t.type);
        dialog.SharesBox()->setText(QString::fromLatin1(t.shares));
        dialog.PriceBox()->setText(QString::fromLatin1(t.price));
        dialog.CommissionBox()->setText(QString::fromLatin1(t.commission));
        dialog.accept();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
    }
    p->RecalculateInvestments();
    p->RecalcTotals();
    const auto figures = [](const CPortfolio& portfolio) {
        const CInvestment& i = *portfolio.m_investments[0];
        QStringList out;
        for (const auto& t : i.m_transactions)
            out << QString::number(t->m_shares, 'g', 17) << QString::number(t->m_commission, 'g', 17)
                << QString::number(t->m_total, 'g', 12);
        for (double v : {i.m_netPosition, i.m_sharesBought, i.m_sharesSold, i.m_avgBuy, i.m_realizedPL,
                         portfolio.m_currentBalance})
            out << QString::number(v, 'g', 12);
        out << FormatAmount(i.m_realizedPL, 2) << FormatAmount(portfolio.m_realizedTotal, 2);
        return out;
    };
    const QStringList before = figures(*p);
    EXPECT_EQ(ibm->m_transactions.size(), 5u);
    p->m_fileInfo->MarkChanged();
    ASSERT_TRUE(p->Save(path));
    const QByteArray saved = Bytes(path);
    for (const char* line : {"NumShares=0.61728\r\n", "Commission=2.125\r\n", "NumShares=1.23456\r\n",
                             "Commission=0.015\r\n"})
        EXPECT_TRUE(saved.contains(line)) << line;
    const ProfileFile file = ProfileFile::fromText(saved);
    EXPECT_NEAR(ReadAmount(file.value(QStringLiteral("Investment #1 Info"), kKeyNetPosition, QString())),
                ibm->m_netPosition, 1e-9);
    auto again = PortfolioFile::Read(path);
    ASSERT_TRUE(again);
    EXPECT_EQ(figures(*again), before);
}
