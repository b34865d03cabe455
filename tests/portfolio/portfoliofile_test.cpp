// The ".prt" file: a round trip keeps values and key order, earlier
// sections stay unread, values are cut as a read buffer cuts them, damaged
// files read as defaults within bounds, and saving reports failures.
#include "controls/portfolio/engine/amounttext.h"
#include "controls/portfolio/engine/portfolio.h"
#include "controls/portfolio/engine/portfolioconstants.h"
#include "controls/portfolio/engine/portfoliofile.h"
#include "controls/portfolio/engine/portfoliolookup.h"
#include "platform/dialogscript.h"
#include "platform/profilefile.h"
#include "prtfixture.h"
#include "support/testenv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace halv;
using namespace halv::portfolio;

namespace {

// Each test gets its own fixture object and so its own temporary folder, which is deleted with it;
// equal file names in two tests can't meet.
class PrtFile : public testing::Test {
protected:
    QString Path(const QString& name) const { return dir.filePath(name); }
    // Returns the path so that a call can be handed straight to the reader. The file is closed,
    // and so flushed, by the time the caller has the path.
    QString Write(const QString& name, const QByteArray& text) const
    {
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return Path(name);
    }
    // Reads the raw sections and keys without the portfolio reader, so a test can see what is
    // really on disk.
    static ProfileFile Load(const QString& path)
    {
        ProfileFile f;
        EXPECT_TRUE(f.load(path));
        return f;
    }
    // Lists each key as section/key in file order, so one comparison covers the order of the
    // sections and of the keys within them.
    static QStringList KeyOrder(const ProfileFile& f)
    {
        QStringList out;
        for (const QString& section : f.sectionNames())
            for (const QString& key : f.keys(section))
                out << section + QLatin1Char('/') + key;
        return out;
    }
    QTemporaryDir dir;
};

} // namespace

// Goes from fixture to portfolio to out.prt to a second portfolio to again.prt, checking the
// values at each stage.
TEST_F(PrtFile, RoundTripKeepsValuesAndKeyOrder)
{
    const QString in = Write(QStringLiteral("in.prt"), halvtest::kWorkedExamplePrt);
    auto p = PortfolioFile::Read(in);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->m_name, QStringLiteral("Retirement"));
    ASSERT_EQ(p->m_investments.size(), 1u);
    const CInvestment& ibm = *p->m_investments[0];
    EXPECT_EQ(ibm.m_name, QStringLiteral("International Machines"));
    EXPECT_EQ(ibm.m_realizedPLText, QStringLiteral("115.00"));
    EXPECT_EQ(ibm.m_avgBuyText, QStringLiteral("10.3333"));
    EXPECT_EQ(ibm.m_transactions.front()->AnnotationText(), QStringLiteral("first lot"));
    // 1000 - 1005 + 475 - 555 + 500
    EXPECT_EQ(p->m_currentBalanceText, QStringLiteral("415.00"));
    EXPECT_EQ(p->m_treeColor, 255u);
    EXPECT_FALSE(p->m_detailAscending);
    EXPECT_FALSE(p->m_showCash);

    const QString out = Path(QStringLiteral("out.prt"));
    ASSERT_TRUE(p->WriteFile(out));
    // A new file takes the reader's key order, which is the fixture's.
    EXPECT_EQ(KeyOrder(Load(out)), KeyOrder(Load(in)));
    const ProfileFile written = Load(out);
    EXPECT_EQ(written.value(kInfoSection, kKeyRealPL, QString()), QStringLiteral("115.00"));
    EXPECT_EQ(written.value(kInfoSection, kKeyCurrentBalance, QString()), QStringLiteral("415.00"));
    EXPECT_EQ(written.value(kInvestmentInfoSection.arg(1), kKeyLongPosition, QString()), QStringLiteral("150"));
    EXPECT_EQ(written.value(kInvestmentInfoSection.arg(1), kKeyLongCostBasis, QString()), QStringLiteral("10.3333"));
    // Writing an unchanged portfolio must not move its changed time, so this is a fixed text and
    // not the time of the test run.
    EXPECT_EQ(written.value(kNameSection, kKeyChanged, QString()),
              QStringLiteral("Monday, March 02, 2026 09:19:00 AM"));

    auto again = PortfolioFile::Read(out);
    ASSERT_EQ(again->m_investments.size(), 1u);
    EXPECT_EQ(again->m_investments[0]->m_realizedPLText, QStringLiteral("115.00"));
    EXPECT_EQ(again->m_currentBalanceText, QStringLiteral("415.00"));
    ASSERT_TRUE(again->WriteFile(Path(QStringLiteral("again.prt"))));
    QFile a(out), b(Path(QStringLiteral("again.prt")));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    // The second output is compared with the first, not with the fixture: once written by this
    // code, a file must come back byte for byte when it is read and written again.
    EXPECT_EQ(a.readAll(), b.readAll());
}

// Saves five investments and then three to the same path. The second save doesn't clear the file,
// so what keeps the old sections out is the investment count the reader goes by.
TEST_F(PrtFile, AnEarlierLargerSaveStaysUnreadAndInactiveInvestmentsTakeNoNumber)
{
    const QString path = Path(QStringLiteral("shrink.prt"));
    CPortfolio p;
    for (const char* symbol : {"A", "B", "C", "D", "E"}) {
        auto i = std::make_unique<CInvestment>();
        i->m_symbol = QString::fromLatin1(symbol);
        p.AddInvestment(std::move(i));
    }
    ASSERT_TRUE(p.WriteFile(path));
    p.ClearInvestment(p.m_investments[1].get()); // B
    // Clearing B leaves its slot in the list, so index 4 is still E.
    p.ClearInvestment(p.m_investments[4].get()); // E
    ASSERT_TRUE(p.WriteFile(path));
    const ProfileFile file = Load(path);
    // Left over from the first save, and shows that an ordinary write adds to the file instead of
    // replacing it.
    EXPECT_TRUE(file.containsSection(kInvestmentSection.arg(5)));
    // Numbers are given to active investments only: A, C and D become 1, 2 and 3, so C takes over
    // the section that held B.
    EXPECT_EQ(file.value(kInvestmentSection.arg(2), kKeySymbol, QString()), QStringLiteral("C"));
    auto read = PortfolioFile::Read(path);
    QStringList symbols;
    for (const auto& i : read->m_investments)
        symbols << i->m_symbol;
    EXPECT_EQ(symbols, (QStringList{"A", "C", "D"}));
}

TEST_F(PrtFile, LongTextsReadWholeAndANewFileWasChangedWhenCreated)
{
    CPortfolio p;
    p.m_name = QStringLiteral("Fresh");
    auto i = std::make_unique<CInvestment>();
    i->m_symbol = QStringLiteral("IBM");
    i->m_name = QString(300, QLatin1Char('m'));
    CInvestment* ibm = p.AddInvestment(std::move(i));
    auto t = std::make_unique<CTrans>();
    t->m_typeText = kTransTypeTexts[kBuy];
    t->m_dateText = QStringLiteral("01/05/2026");
    t->m_sharesText = QStringLiteral("1");
    t->SetAnnotation(QString(300, QLatin1Char('n')));
    // Has to follow the texts, since it derives the transaction's values from them.
    t->ParseFields();
    CTrans* raw = t.get();
    p.InsertInvestmentTransaction(ibm, std::move(t));
    p.InsertInAllTransactions(raw);
    const QString path = Path(QStringLiteral("fresh.prt"));
    ASSERT_TRUE(p.WriteFile(path));
    const ProfileFile file = Load(path);
    // The portfolio has never been saved, so both times are set by this first write and must be
    // the same text. The next check makes sure they aren't equal merely by both being empty.
    EXPECT_EQ(file.value(kNameSection, kKeyChanged, QString()), file.value(kNameSection, kKeyCreated, QString()));
    EXPECT_FALSE(file.value(kNameSection, kKeyCreated, QString()).isEmpty());
    auto read = PortfolioFile::Read(path);
    ASSERT_EQ(read->m_investments.size(), 1u);
    // Names and annotations are the user's own texts: never cut.
    EXPECT_EQ(read->m_investments[0]->m_name, QString(300, QLatin1Char('m')));
    EXPECT_EQ(read->m_investments[0]->m_transactions.front()->AnnotationText(), QString(300, QLatin1Char('n')));
}

// Counts in the file are claims, not facts: the reader must be bounded by the sections that exist,
// and unreadable values must fall back to defaults instead of failing the read.
TEST_F(PrtFile, DamagedFilesReadAsDefaultsWithinBounds)
{
    struct Case {
        const char* what;
        QByteArray text;
        // Upper bounds, because a reader may also drop an entry that has nothing usable in it.
        int investments;  // at most
        int transactions; // at most: never more than the file has sections
    } cases[] = {
        {"huge counts", "[Portfolio Info]\nNumOfInvs=2147483647\nNumOfCashTrans=99999999\n"
                        "[Investment #1]\nInvestment Symbol=IBM\n[Investment #1 Info]\nNumOfTrans=2000000000\n",
         1, 2},
        {"negative and junk counts", "[Portfolio Info]\nNumOfInvs=-5\nNumOfCashTrans=abc\n", 0, 0},
        {"junk numbers and dates",
         "[Portfolio Info]\nNumOfInvs=1\n[Investment #1]\nInvestment Symbol=X\n[Investment #1 Info]\nNumOfTrans=1\n"
         "[X: Transaction #1]\nTransType=Bogus\nTransDate=13/45/99999\nNumShares=nan\nPrice=inf\nCommission=1e400\n",
         1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = Write(QStringLiteral("bad.prt"), c.text);
        QElapsedTimer timer;
        timer.start();
        auto p = PortfolioFile::Read(path);
        // Catches a loop that runs to the stated count: 2147483647 investments would take far
        // longer than this, while a file of a few lines takes almost no time.
        EXPECT_LT(timer.elapsed(), 5000);
        ASSERT_TRUE(p);
        EXPECT_LE(int(p->m_investments.size()), c.investments);
        EXPECT_LE(int(p->m_allTransactions.size()), c.transactions);
        // None of the files has a name entry, so the name falls back too.
        EXPECT_EQ(p->m_name, QStringLiteral("Default"));
        // An unknown type such as Bogus reads as a buy, 13/45/99999 gives an invalid date, and nan
        // gives zero shares. The same must hold for a transaction made from a section that isn't
        // there.
        for (const CTrans* t : p->m_allTransactions) {
            EXPECT_EQ(t->m_type, kBuy);
            EXPECT_FALSE(t->m_date.IsValid());
            EXPECT_EQ(t->m_shares, 0.0);
        }
    }
}

// A comma or a closing bracket in a symbol leaves that investment out, but the rest of the file
// still opens.
TEST_F(PrtFile, SymbolsThatCannotReachTheFeedAreLeftOutWithAMessage)
{
    const QString path = Write(QStringLiteral("symbols.prt"),
                               "[Portfolio Info]\nNumOfInvs=3\n"
                               "[Investment #1]\nInvestment Symbol=IBM\n"
                               "[Investment #2]\nInvestment Symbol=A,B\n"
                               "[Investment #3]\nInvestment Symbol=X]Y\n");
    // Must exist before the read, because it records the message box the read brings up.
    DialogScript script;
    QString name;
    auto p = ReadPortfolioFile(path, {}, &name);
    ASSERT_TRUE(p);
    ASSERT_EQ(p->m_investments.size(), 1u);
    EXPECT_EQ(p->m_investments[0]->m_symbol, QStringLiteral("IBM"));
    // One box names both.
    ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
    EXPECT_TRUE(script.shown()[0].text.contains(QStringLiteral("\"A,B\"")));
    EXPECT_TRUE(script.shown()[0].text.contains(QStringLiteral("\"X]Y\"")));
    // A line break inside a symbol is refused as well, while the dot in a name like BRK.A is
    // allowed.
    EXPECT_FALSE(IsUsableSymbol(QStringLiteral("IBM\nw")));
    EXPECT_TRUE(IsUsableSymbol(QStringLiteral("BRK.A")));
}

TEST_F(PrtFile, OneFileOpensOnceThroughAnyPath)
{
    const QString path = Write(QStringLiteral("once.prt"), halvtest::kWorkedExamplePrt);
    // The link points back at the folder that holds it, so link/./once.prt is the same file under
    // a different spelling. Comparing path texts alone would miss it.
    ASSERT_TRUE(QFile::link(dir.path(), Path(QStringLiteral("link"))));
    auto open = PortfolioFile::Read(path);
    // The list holds plain pointers, so the portfolio must outlive it.
    std::vector<CPortfolio*> portfolios{open.get()};
    DialogScript script;
    const QString viaLink = dir.path() + QStringLiteral("/link/./once.prt");
    EXPECT_EQ(ReadPortfolioFile(viaLink, portfolios, nullptr), nullptr);
    ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
    EXPECT_EQ(script.last()->caption, QStringLiteral("File In Use"));
    // The message shows the path as the caller gave it, not the resolved one.
    EXPECT_EQ(script.last()->text, kOpenInUseText.arg(viaLink));
    // Relative to the working folder, too.
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.path());
    // The working folder belongs to the whole process, so it is put back below. The checks in
    // between don't stop the test when they fail, which means the restoring line is still reached.
    EXPECT_TRUE(IsPortfolioFileOpen(portfolios, QStringLiteral("once.prt"), nullptr));
    // The portfolio passed last is left out of the search, so a portfolio doesn't count as a
    // conflict with its own file.
    EXPECT_FALSE(IsPortfolioFileOpen(portfolios, QStringLiteral("once.prt"), open.get()));
    QDir::setCurrent(before);
}

TEST_F(PrtFile, SavingMarksSavedOnlyOnceTheFileIsWritten)
{
    // A section the reader never reaches, beyond the investments counted.
    const QString path = Write(QStringLiteral("keep.prt"),
                               halvtest::kWorkedExamplePrt + "[Investment #7]\r\nInvestment Symbol=OLD\r\n");
    auto p = PortfolioFile::Read(path);
    // Sets the modified flag first, so that a failed save has something to keep and a good one
    // something to clear.
    p->m_fileInfo->MarkChanged();
    const QString savedBefore = p->m_saved;
    // A folder where the file should be: the write fails, nothing is marked.
    const QString blocked = Path(QStringLiteral("blocked.prt"));
    ASSERT_TRUE(QDir().mkpath(blocked));
    QString error;
    // After a failure the error text is filled, and the modified flag, the saved time and the file
    // path all stay as they were. Otherwise the user could close the portfolio believing that it
    // was stored.
    EXPECT_FALSE(p->Save(blocked, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(p->m_fileInfo->IsModified());
    EXPECT_EQ(p->m_saved, savedBefore);
    EXPECT_EQ(p->m_filePath, path);

    // A rewrite drops the portfolio's own sections it no longer writes (the
    // third transaction, deleted) and keeps a section it never read.
    CInvestment& ibm = *p->m_investments[0];
    // Removing a transaction is followed by recalculating first its investment and then the
    // portfolio's totals, so that the figures saved no longer include it.
    p->RemoveTransaction(ibm.m_transactions.back().get());
    ibm.Recalculate();
    p->RecalcTotals();
    // Asks for the next save to drop stale sections, unlike the plain write in the shrinking test
    // above. A successful save resets it, so the request holds for one save.
    p->m_fileInfo->m_rewrite = true;
    ASSERT_TRUE(p->Save(path, &error)) << error.toStdString();
    EXPECT_FALSE(p->m_fileInfo->IsModified());
    EXPECT_FALSE(p->m_fileInfo->m_rewrite);
    const ProfileFile rewritten = Load(path);
    EXPECT_EQ(rewritten.value(QStringLiteral("Investment #7"), kKeySymbol, QString()), QStringLiteral("OLD"));
    EXPECT_TRUE(rewritten.containsSection(QStringLiteral("IBM: Transaction #2")));
    EXPECT_FALSE(rewritten.containsSection(QStringLiteral("IBM: Transaction #3")));
    // The saved time in memory must be the text that went into the file, and the next check shows
    // that it moved on from the one read at the start.
    EXPECT_EQ(rewritten.value(kNameSection, kKeySaved, QString()), p->m_saved);
    EXPECT_NE(p->m_saved, savedBefore);
}
