// Hostile ".prt" files, generated from a good one: each is refused with a
// message and left as it was, or read with a message naming what was left
// out; after read, save and read (an edit that renumbers between them too),
// what the reader understood is unchanged and what it did not is still in
// the file byte for byte, in the file's encoding and line ends, under C and
// under a comma locale alike.
#include "controls/portfolio/engine/amounttext.h"
#include "controls/portfolio/engine/portfolio.h"
#include "controls/portfolio/engine/portfolioconstants.h"
#include "controls/portfolio/engine/portfoliofile.h"
#include "platform/dialogscript.h"
#include "platform/profilefile.h"
#include "prtcontent.h"
#include "prtfixture.h"
#include "prtfolder.h"
#include "support/commalocale.h"
#include "support/smalldisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace halv;
using namespace halv::portfolio;
using halvtest::InEachLocale;

namespace {

// QByteArray::replace changes all occurrences, so a caller that means a single place passes text
// long enough to be unique. The check on from makes a test fail if the fixture's wording changes;
// otherwise the text would come back as it was and the case would test a good file. It is an
// EXPECT, so the unchanged text is still returned.
QByteArray Replaced(QByteArray text, const QByteArray& from, const QByteArray& to)
{
    EXPECT_TRUE(text.contains(from)) << from.constData();
    return text.replace(from, to);
}

// A second investment and a second deposit after the fixture's.
QByteArray TwoInvestments()
{
    // The counts have to rise together with the sections added below, since a section beyond its
    // count, or a count beyond its sections, would itself be damage and blur what a case tests.
    QByteArray text = Replaced(halvtest::kWorkedExamplePrt, "NumOfInvs=1", "NumOfInvs=2");
    text = Replaced(text, "NumOfCashTrans=1", "NumOfCashTrans=2");
    // The new investment goes in front of the first cash transaction by replacing that header with
    // a block that ends in the same header. Its numbers agree with each other: 10 shares at 20.125
    // make 201.25, negative because a purchase takes cash.
    text = Replaced(text, "[CashTransaction #1]",
                    "[Investment #2]\r\nInvestment Symbol=MSFT\r\n[Investment #2 Info]\r\nInvestment Name=Soft\r\n"
                    "NumOfTrans=1\r\n[MSFT: Transaction #1]\r\nTransName=MSFT\r\nAnnotation=\r\n"
                    "TransDate=02/02/2026\r\nTransType=Buy\r\nNumShares=10.0000\r\nPrice=20.125\r\n"
                    "TotalTransValue=-201.25\r\nCommission=0.00\r\n[CashTransaction #1]");
    return text + "[CashTransaction #2]\r\nAnnotation=\r\nTransDate=03/01/2026\r\nTransType=Deposit\r\n"
                  "TotalTransValue=50.00\r\n";
}

// Puts the little-endian byte order mark FF FE before the text's UTF-16 code units. The units are
// copied in the machine's own byte order, two bytes for each, so the byte length is twice
// s.size().
QByteArray Utf16(const QByteArray& text)
{
    const QString s = QString::fromUtf8(text);
    return QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
}

// The cases of a test write to one file name, so a case replaces the file of the case before it,
// and a failed save cannot be hidden by a path that was never used.
class PrtHostile : public halvtest::PrtFolder {
protected:
    using PrtFolder::Write;
    // Declaring this overload would hide the two-argument Write of the base class, which the body
    // calls; the using declaration above keeps both visible.
    QString Write(const QByteArray& text) const { return Write(QStringLiteral("hostile.prt"), text); }
};

} // namespace

// Two ways in are tested on the same file: PortfolioFile::Read, which hands the refusal back in
// the notes, and ReadPortfolioFile, which shows it in a message box. The file's bytes are compared
// after both have run.
TEST_F(PrtHostile, FilesWithoutAPortfolioAreRefusedAndNeverWritten)
{
    QByteArray random(4096, '\0');
    // A fixed seed gives the same 4096 bytes on each run, so a failure can be repeated.
    QRandomGenerator generator(59);
    for (char& c : random)
        c = char(generator.bounded(256));
    const QByteArray good = halvtest::kWorkedExamplePrt;
    // The damaged files differ in how much of a portfolio is left. The truncated one ends five
    // bytes into the header, at "[Port", so no count can be read; the damaged header lacks only
    // its opening bracket, which leaves the counts in the text but under no section of that name.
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
    // A failed ASSERT returns from this lambda and not from the test: the remaining cases of that
    // locale are skipped, while the code after the call still runs.
    InEachLocale([&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            const QString path = Write(c.text);
            PortfolioFile::Notes notes;
            EXPECT_EQ(PortfolioFile::Read(path, &notes), nullptr);
            EXPECT_FALSE(notes.refusal.isEmpty());
            // The script has to exist before ReadPortfolioFile is called, as it stands in for the
            // user at the message box. One script for each case keeps the count of 1 about this
            // call alone.
            DialogScript script;
            EXPECT_EQ(ReadPortfolioFile(path, {}, nullptr), nullptr);
            ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
            EXPECT_TRUE(script.last()->text.contains(path));
            EXPECT_EQ(Bytes(path), c.text);
        }
    });
    // A path with no file behind it takes the same way out as a damaged file: a null portfolio and
    // a refusal text.
    PortfolioFile::Notes notes;
    EXPECT_EQ(PortfolioFile::Read(dir.filePath(QStringLiteral("none.prt")), &notes), nullptr);
    EXPECT_FALSE(notes.refusal.isEmpty());
}

// A case is read, written, read again and written again. The first reading is checked against the
// table, the second against the first, and the second file against the first file, so a part that
// is left out may neither vanish nor grow with repeated saves.
TEST_F(PrtHostile, PartsLeftOutAreNamedAndSurviveEverySave)
{
    const QByteArray two = TwoInvestments();
    const QByteArray longSymbol(10000, 'Q');
    // The different ending shows a name that was cut: with 10,003 equal letters a shortened copy
    // would be harder to tell from the whole.
    const QByteArray longName = QByteArray(10000, 'n') + "end";
    // The date itself is valid and 300 blanks and a letter follow it. The case expects no note,
    // both investments read and the whole line still in the file, so the tail must not be lost
    // when the date is understood.
    const QByteArray longDate = "01/05/2026" + QByteArray(300, ' ') + "x";
    // Damage costs the smallest part that cannot be understood. A count of 999999999 still gives
    // the three transactions that are there, with the note "3 of 999999999"; a bad symbol or
    // number costs its investment, so one of two remains; a bad cash type costs one deposit. The
    // truncated file stops at "[IBM: Tr", which leaves two of three transactions, no second
    // investment and no cash.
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
        {"a huge amount", Replaced(two, "Price=10\r", "Price=1e308\r"), QString(), 2, 2, {"Price=1e308\r\n"}},
        {"nan and inf amounts",
         Replaced(Replaced(two, "TotalTransValue=-555.00", "TotalTransValue=nan"), "NumShares=40.0000", "NumShares=inf"),
         "no number", 1, 2, {"TotalTransValue=nan\r\n", "NumShares=inf\r\n"}},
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
    InEachLocale([&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            const QString path = Write(c.text);
            PortfolioFile::Notes notes;
            auto first = PortfolioFile::Read(path, &notes);
            ASSERT_TRUE(first);
            // A case without an expected text demands that nothing at all was left out. Checking
            // only for texts that are present would let a needless note through.
            if (c.note.isEmpty())
                EXPECT_TRUE(notes.leftOut.isEmpty()) << notes.leftOut.join('\n').toStdString();
            else
                EXPECT_TRUE(notes.leftOut.join('\n').contains(c.note)) << notes.leftOut.join('\n').toStdString();
            EXPECT_EQ(int(first->m_investments.size()), c.investments);
            // Cash transactions are the ones with a null m_investment. Counting them in
            // m_allTransactions also shows that they reached the list shared with the investments'
            // transactions.
            int cash = 0;
            for (const CTrans* t : first->m_allTransactions)
                cash += t->m_investment ? 0 : 1;
            EXPECT_EQ(cash, c.cash);

            // WriteFile goes over the very file that was read, so what the reader left out has to
            // come from what the portfolio keeps in memory.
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
            // Looking in the first save is enough for both, because the second one was just found
            // to be equal to it byte for byte.
            for (const QByteArray& bytes : c.kept)
                EXPECT_TRUE(once.contains(bytes)) << bytes.left(60).constData();
        }
    });
}

// A price this low would change if it were stored with two decimals: 0.0035 would become 0.00 and
// the gain would be wrong after reading. The test compares gain and cost basis before and after a
// save, then the texts that carry them.
TEST_F(PrtHostile, ALowPriceKeepsItsValueAcrossASave)
{
    // 100,000 shares at 0.0035, quoted at 0.0040.
    QByteArray text = Replaced(halvtest::kWorkedExamplePrt, "NumOfTrans=3", "NumOfTrans=1");
    // The text to replace spans four lines so that only the first purchase matches. The new total
    // agrees with the new numbers: 100,000 times 0.0035 is 350.00, with no commission.
    text = Replaced(text, "NumShares=100.0000\r\nPrice=10\r\nTotalTransValue=-1005.00\r\nCommission=5.00",
                    "NumShares=100000.0000\r\nPrice=0.0035\r\nTotalTransValue=-350.00\r\nCommission=0.00");
    const QString path = Write(text);
    auto before = PortfolioFile::Read(path);
    ASSERT_TRUE(before);
    // Both portfolios get the same quote before the market value is worked out, so a difference in
    // the results can come only from what the file carried.
    const auto value = [](CPortfolio& p) {
        CInvestment& ibm = *p.m_investments[0];
        ibm.m_currentPriceText = QStringLiteral("0.0040");
        ibm.UpdateMarketValue();
        return std::pair(ibm.m_unrealizedPL, ibm.m_avgBuy);
    };
    const auto [plBefore, basisBefore] = value(*before);
    // The gain is 100,000 times the difference of 0.0040 and 0.0035, which is 50. A tolerance is
    // used because these decimals have no exact binary form; the comparison across the save below
    // is much tighter.
    EXPECT_NEAR(plBefore, 50.0, 1e-6);
    EXPECT_NEAR(basisBefore, 0.0035, 1e-12);
    ASSERT_TRUE(before->WriteFile(path));
    auto after = PortfolioFile::Read(path);
    ASSERT_TRUE(after);
    const auto [plAfter, basisAfter] = value(*after);
    EXPECT_DOUBLE_EQ(plAfter, plBefore);
    EXPECT_DOUBLE_EQ(basisAfter, basisBefore);
    EXPECT_EQ(after->m_investments[0]->m_transactions.front()->m_priceText, QStringLiteral("0.0035"));
    // The cost basis shows and is stored with the decimals its price needs.
    EXPECT_EQ(after->m_investments[0]->m_avgBuyText, QStringLiteral("0.0035"));
    ProfileFile file;
    // The file is opened as plain sections and keys here, which shows the stored text itself and
    // not a value the portfolio reader may have worked out again.
    ASSERT_TRUE(file.load(path));
    EXPECT_EQ(file.value(kInvestmentInfoSection.arg(1), kKeyLongCostBasis, QString()), QStringLiteral("0.0035"));
}

// Four decimals are the least, so 0.05 shows as 0.0500, and a long fraction such as 10.333333 is
// rounded to them. Small values get more: 0.00355 needs five, since four would round it, and
// 0.0000001 needs seven, since four would show it as zero. The sign makes no difference to the
// decimals.
TEST(PortfolioCostBasis, ShowsTheDecimalsItsPriceNeeds)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {{0.0, "0.0000"},         {10.333333, "10.3333"}, {0.3333333, "0.3333"}, {0.0035, "0.0035"},
                 {0.00355, "0.00355"},   {0.05, "0.0500"},       {-0.0035, "-0.0035"},  {0.0000001, "0.0000001"},
                 {0.00003906, "0.00003906"}};
    for (const auto& c : cases)
        EXPECT_EQ(FormatCostBasis(c.value), QString::fromLatin1(c.text)) << c.value;
}

// Two portfolios are read from one file and one of them saves. Its own save renews its stamp, so
// it sees no change afterwards; the other still holds the stamp of the earlier file and has to
// notice.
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

// The size shows that reading, keeping and saving work on long lists, with usable and unusable
// investments mixed. Of 100,000 symbols every thousandth holds a comma, so 99,900 are read and 100
// are left out, and both numbers must hold after a save.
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
    // The message names only the first kLeftOutShown parts and gives the rest as a number, so its
    // length does not grow with the damage.
    EXPECT_TRUE(PortfolioFile::NotesText(path, notes).contains(kLeftOutMoreText.arg(kCount / 1000 - kLeftOutShown)));
    ASSERT_TRUE(first->WriteFile(path));
    auto second = PortfolioFile::Read(path);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->m_investments.size(), first->m_investments.size());
    EXPECT_EQ(second->m_kept.m_investments.size(), std::size_t(kCount / 1000));
    // The line feed right after the number also proves the line ends: had the save turned them
    // into CRLF, a carriage return would stand between the two.
    EXPECT_TRUE(Bytes(path).contains("Investment Symbol=BAD,100000\n"));
}

namespace {

// The two investments with something the reader does not use in every kind
// of section: comments, keys of another program, sections of its own.
QByteArray WithForeignParts()
{
    // The comment stands before the first section, where no section can hold it. Its byte E9 is an
    // accented e in Latin-1 and is the character whose encoding the tests follow.
    QByteArray text = "; kept comment caf\xE9\r\n" + TwoInvestments();
    text = Replaced(text, "NumOfCashTrans=2\r\n", "NumOfCashTrans=2\r\nBroker=Acme\r\n");
    text = Replaced(text, "[Investment #1 Info]\r\n", "[Investment #1 Info]\r\nIbmNote=keep ibm\r\n");
    // The header of the next transaction is part of the text to find, so that the extra key lands
    // in the first IBM transaction alone. Tests can then follow Lot=A to see where that
    // transaction went.
    text = Replaced(text, "Commission=5.00\r\n[IBM: Transaction #2]", "Commission=5.00\r\nLot=A\r\n[IBM: Transaction #2]");
    // The foreign section splits the investment's own section from its Info section, so a writer
    // that expects the two side by side would lose it or move it.
    text = Replaced(text, "Investment Symbol=MSFT\r\n",
                    "Investment Symbol=MSFT\r\nExchange=NASDAQ\r\n[Other Program]\r\nColour=blue\r\n");
    text = Replaced(text, "Investment Name=Soft\r\n", "Investment Name=Soft\r\nMsftNote=keep msft\r\n");
    text = Replaced(text, "Annotation=payday\r\n", "; payday note\r\nAnnotation=payday\r\n");
    return text + "[Trailer]\r\nEnd=yes\r\n";
}

// The file's forms: its line ends and its encoding.
struct FileForm {
    const char* what;
    bool crlf, bom;
};
constexpr FileForm kForms[] = {{"CRLF, Latin-1", true, false}, {"LF, Latin-1", false, false}, {"LF, UTF-8 with BOM", false, true}};

// The parameter is a copy, so the replacements leave the caller's text alone. For UTF-8 the
// accented e changes from the one byte E9 to the two bytes C3 A9, in keeping with the mark put in
// front.
QByteArray InForm(QByteArray text, const FileForm& form)
{
    if (!form.crlf)
        text.replace("\r\n", "\n");
    if (form.bom)
        text = "\xEF\xBB\xBF" + text.replace("caf\xE9", "caf\xC3\xA9");
    return text;
}

// The one transaction of the investment whose annotation is annotation.
CTrans* Annotated(CInvestment& investment, const QString& annotation)
{
    // The pointer stays owned by the investment and is good only until the transaction is removed.
    // Null means that no annotation matches; of several matches the first is returned.
    for (const auto& t : investment.m_transactions)
        if (t->AnnotationText() == annotation)
            return t.get();
    return nullptr;
}

} // namespace

// Sections are numbered, so an edit can move a part to another number. The lines the reader did
// not use have to move with their part, stay in the file if the part stays, and go if the part is
// deleted. Three forms of the file and both locales are run with each edit.
TEST_F(PrtHostile, EditsThatRenumberKeepWhatTheReaderDidNotUse)
{
    // The first entry stops before the accented letter, since that letter's bytes depend on the
    // form; it is looked for separately with the bytes of the form.
    const QByteArray always[] = {"; kept comment caf", "Broker=Acme", "Exchange=NASDAQ", "[Other Program]",
                                 "Colour=blue", "MsftNote=keep msft", "; payday note", "[Trailer]", "End=yes"};
    // The lambdas capture nothing, so they convert to plain function pointers. The list called
    // where is stricter than kept: bytes can be in the file but under the wrong number. After the
    // unusable first investment is left out, for example, MSFT has to be #1 and "I,BM" #2, each
    // with its own note beside it.
    const struct {
        const char* what;
        QByteArray (*file)();
        void (*edit)(CPortfolio&);
        QList<QByteArray> kept;   // beside always
        QList<QByteArray> gone;   // stale sections of the edited parts
        // section -> key=value the saved file holds there
        QList<std::pair<QString, QString>> where;
    } cases[] = {
        {"a transaction moved by its date", WithForeignParts,
         [](CPortfolio& p) {
             CInvestment& ibm = *p.m_investments[0];
             CTrans* old = Annotated(ibm, QStringLiteral("first lot"));
             // As the transaction dialog records an edit: a new one in its place.
             auto t = std::make_unique<CTrans>();
             t->SetAnnotation(old->AnnotationText());
             // These lines carry what the reader did not use, here Lot=A. Without this copy the
             // new transaction would be saved without them, and the case expects them under its
             // new number.
             t->m_fileLines = old->m_fileLines;
             t->m_typeText = old->m_typeText;
             t->m_sharesText = old->m_sharesText;
             t->m_priceText = old->m_priceText;
             t->m_totalText = old->m_totalText;
             t->m_commissionText = old->m_commissionText;
             t->m_transName = old->m_transName;
             t->m_dateText = QStringLiteral("01/08/2026");
             // The numbers and the date are worked out from the texts, so this comes after the
             // last text is set and before the insertion, which places the transaction by date.
             // 01/08/2026 makes it the third of IBM's transactions.
             t->ParseFields();
             // Everything needed from the old transaction has been copied by now; the pointer is
             // not used again after this call.
             p.RemoveTransaction(old);
             // The plain pointer is taken before the move empties t. The investment becomes the
             // owner, and the list of all transactions refers to the same object without owning
             // it.
             CTrans* raw = t.get();
             p.InsertInvestmentTransaction(&ibm, std::move(t));
             p.InsertInAllTransactions(raw);
         },
         {"IbmNote=keep ibm", "Lot=A"}, {}, {{"IBM: Transaction #3", "Lot=A"}, {"IBM: Transaction #3", "Annotation=first lot"}}},
        {"a transaction deleted", WithForeignParts,
         [](CPortfolio& p) { p.RemoveTransaction(p.m_investments[0]->m_transactions.back().get()); },
         {"IbmNote=keep ibm", "Lot=A"}, {"[IBM: Transaction #3]"}, {{"IBM: Transaction #1", "Lot=A"}}},
        {"an investment deleted", WithForeignParts, [](CPortfolio& p) { p.ClearInvestment(p.m_investments[0].get()); },
         {}, {"[Investment #2]", "[Investment #2 Info]", "[IBM: Transaction #1]", "IbmNote", "Lot=A"},
         {{"Investment #1", "Exchange=NASDAQ"}, {"Investment #1 Info", "MsftNote=keep msft"}}},
        {"an investment renamed", WithForeignParts,
         [](CPortfolio& p) {
             // The symbol and the transactions' name are held apart, so a rename sets both. The
             // old headings must then be gone from the file, and Lot=A has to be found under
             // "IBMX: Transaction #1".
             p.m_investments[0]->m_symbol = QStringLiteral("IBMX");
             p.m_investments[0]->SetTransName(QStringLiteral("IBMX"));
         },
         {"IbmNote=keep ibm", "Lot=A"}, {"[IBM: Transaction #1]", "[IBM: Transaction #3]"},
         {{"IBMX: Transaction #1", "Lot=A"}}},
        {"the portfolio renamed", WithForeignParts, [](CPortfolio& p) { p.m_name = QStringLiteral("Renamed"); },
         {"IbmNote=keep ibm", "Lot=A", "Portfolio Name=Renamed"}, {}, {}},
        {"a left-out first investment renumbered",
         [] { return Replaced(WithForeignParts(), "Investment Symbol=IBM", "Investment Symbol=I,BM"); },
         [](CPortfolio& p) { p.m_name = QStringLiteral("Renamed"); },
         {"IbmNote=keep ibm", "Lot=A", "Investment Symbol=I,BM"}, {},
         {{"Investment #1", "Investment Symbol=MSFT"}, {"Investment #1 Info", "MsftNote=keep msft"},
          {"Investment #2", "Investment Symbol=I,BM"}, {"Investment #2 Info", "IbmNote=keep ibm"}}},
    };
    InEachLocale([&] {
        for (const FileForm& form : kForms)
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(c.what) + ", " + form.what);
                const QByteArray text = InForm(c.file(), form);
                const QString path = Write(text);
                auto p = PortfolioFile::Read(path);
                ASSERT_TRUE(p);
                c.edit(*p);
                // An edit leaves derived values behind, so the investments are worked out first
                // and the portfolio's totals after them. The comparison with the file read back
                // relies on both.
                p->RecalculateInvestments();
                p->RecalcTotals();
                // As the window marks an edit that renumbers.
                p->m_fileInfo->MarkChanged();
                p->m_fileInfo->m_rewrite = true;
                QString error;
                ASSERT_TRUE(p->Save(path, &error)) << error.toStdString();
                const QByteArray saved = Bytes(path);
                const QByteArray eol = form.crlf ? "\r\n" : "\n";
                // The expected bytes are written with CRLF in the table and turned into the form's
                // line ends here. The loop takes a copy because replace changes the array in
                // place.
                for (QByteArray bytes : QList<QByteArray>(std::begin(always), std::end(always)) + c.kept)
                    EXPECT_TRUE(saved.contains(bytes.replace("\r\n", eol))) << bytes.constData();
                EXPECT_TRUE(saved.contains(form.bom ? "caf\xC3\xA9" : "caf\xE9"));
                EXPECT_TRUE(saved.contains("[Other Program]" + eol + "Colour=blue" + eol));
                for (const QByteArray& bytes : c.gone)
                    EXPECT_FALSE(saved.contains(bytes)) << bytes.constData();
                EXPECT_EQ(saved.startsWith("\xEF\xBB\xBF"), form.bom);
                // In the CRLF form the two counts agree only if no line feed stands alone; in the
                // other form not one CRLF may appear. Mixed line ends fail either way.
                EXPECT_EQ(saved.count("\r\n"), form.crlf ? saved.count('\n') : 0);
                ProfileFile file;
                ASSERT_TRUE(file.load(path));
                for (const auto& [section, entry] : c.where)
                    EXPECT_TRUE(file.sectionLines(section).contains(entry))
                        << section.toStdString() << ": " << entry.toStdString();

                // What was read back is the edited portfolio, and saves settle.
                PortfolioFile::Notes notes;
                auto again = PortfolioFile::Read(path, &notes);
                ASSERT_TRUE(again);
                QStringList edited, reread;
                // An investment cleared by the edit is passed over through m_active, because the
                // saved file has no section for it and reading cannot bring it back.
                for (const auto& i : p->m_investments)
                    if (i->m_active)
                        edited << i->m_symbol << i->m_realizedPLText << QString::number(i->m_transactions.size());
                for (const auto& i : again->m_investments)
                    reread << i->m_symbol << i->m_realizedPLText << QString::number(i->m_transactions.size());
                EXPECT_EQ(reread, edited);
                EXPECT_EQ(again->m_currentBalanceText, p->m_currentBalanceText);
                ASSERT_TRUE(again->WriteFile(path));
                EXPECT_EQ(Bytes(path), saved);
            }
    });
}

// When the save runs, no file is left at the path that was read. The foreign lines, the encoding
// and the line ends must therefore come from the portfolio in memory, and the file under its new
// name must stay as it was.
TEST_F(PrtHostile, AFileRenamedWhileOpenIsSavedWithWhatTheReaderDidNotUse)
{
    InEachLocale([&] {
        for (const FileForm& form : kForms) {
            SCOPED_TRACE(form.what);
            const QByteArray text = InForm(WithForeignParts(), form);
            const QString path = Write(text);
            auto p = PortfolioFile::Read(path);
            ASSERT_TRUE(p);
            const QString moved = dir.filePath(QStringLiteral("moved.prt"));
            // QFile::rename does not replace an existing file, and the round before left one under
            // this name.
            QFile::remove(moved);
            ASSERT_TRUE(QFile::rename(path, moved));
            // The window asks before it writes over a file that is not as read.
            EXPECT_TRUE(PortfolioFile::ChangedSinceRead(*p, path));
            p->RemoveTransaction(p->m_investments[0]->m_transactions.back().get());
            p->RecalculateInvestments();
            p->RecalcTotals();
            p->m_fileInfo->m_rewrite = true;
            ASSERT_TRUE(p->Save(path));
            EXPECT_EQ(Bytes(moved), text);
            const QByteArray saved = Bytes(path);
            for (const char* bytes : {"Broker=Acme", "Colour=blue", "MsftNote=keep msft", "Lot=A", "End=yes"})
                EXPECT_TRUE(saved.contains(bytes)) << bytes;
            EXPECT_FALSE(saved.contains("[IBM: Transaction #3]"));
            EXPECT_EQ(saved.startsWith("\xEF\xBB\xBF"), form.bom);
            EXPECT_EQ(saved.contains("\r\n"), form.crlf);
        }
    });
}

// A parser that stops at the first unfit character would take "4,5" for 4, "1,000.50" for 1 and
// "500.00 EUR" for 500, and the totals would be wrong without a word. The whole text has to be a
// finite decimal number; otherwise the investment or the deposit it belongs to is left out, named
// and kept.
TEST_F(PrtHostile, NumbersFollowedByOtherTextLeaveTheirPartOutAndKeepIt)
{
    const QByteArray two = TwoInvestments();
    const struct {
        const char* what;
        QByteArray text;
        QString note;
        int investments, cash;
        QByteArray kept;
    } cases[] = {
        {"a decimal comma in a count", Replaced(two, "NumShares=40.0000", "NumShares=4,5"), "\"4,5\"", 1, 2,
         "NumShares=4,5\r\n"},
        {"a thousands separator in a price", Replaced(two, "Price=11\r", "Price=1,000.50\r"), "\"1,000.50\"", 1, 2,
         "Price=1,000.50\r\n"},
        {"a count that is NaN", Replaced(two, "NumShares=40.0000", "NumShares=NaN"), "\"NaN\"", 1, 2,
         "NumShares=NaN\r\n"},
        {"a total that is infinite", Replaced(two, "TotalTransValue=-201.25", "TotalTransValue=inf"), "\"inf\"", 1, 2,
         "TotalTransValue=inf\r\n"},
        {"a commission in hexadecimal", Replaced(two, "Commission=0.00", "Commission=0x10"), "\"0x10\"", 1, 2,
         "Commission=0x10\r\n"},
        {"a cash amount with a currency", Replaced(two, "TotalTransValue=500.00", "TotalTransValue=500.00 EUR"),
         "\"500.00 EUR\"", 2, 1, "TotalTransValue=500.00 EUR\r\n"},
    };
    InEachLocale([&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            const QString path = Write(c.text);
            PortfolioFile::Notes notes;
            auto p = PortfolioFile::Read(path, &notes);
            ASSERT_TRUE(p);
            EXPECT_TRUE(notes.leftOut.join('\n').contains(c.note)) << notes.leftOut.join('\n').toStdString();
            EXPECT_TRUE(notes.leftOut.join('\n').contains(QStringLiteral("no number")));
            EXPECT_EQ(int(p->m_investments.size()), c.investments);
            EXPECT_EQ(int(p->m_cashTransactions.size()), c.cash);
            ASSERT_TRUE(p->Save(path));
            EXPECT_TRUE(Bytes(path).contains(c.kept));
            PortfolioFile::Notes again;
            ASSERT_TRUE(PortfolioFile::Read(path, &again));
            // The same number of notes after the save shows that the part left out was written
            // back as it was, neither dropped nor taken for a number the second time.
            EXPECT_EQ(again.leftOut.size(), notes.leftOut.size());
        }
        // An opening balance that is no number refuses the file, which stays as it was.
        const QByteArray text = Replaced(two, "OpeningBalance=1000.00", "OpeningBalance=1,000.00");
        const QString path = Write(text);
        PortfolioFile::Notes notes;
        // A bad number in a transaction costs only that part, but the opening balance belongs to
        // the portfolio as a whole, so there is no smaller part to leave out.
        EXPECT_EQ(PortfolioFile::Read(path, &notes), nullptr);
        EXPECT_TRUE(notes.refusal.contains(QStringLiteral("\"1,000.00\""))) << notes.refusal.toStdString();
        EXPECT_EQ(Bytes(path), text);
    });
}

// The portfolio is saved twice over a good file, with no room and then with 4096 bytes. Both times
// the save has to fail with the system's reason, leave the old bytes in place and keep the
// portfolio marked as modified.
TEST_F(PrtHostile, ASaveToAFullDiskIsRefusedAndTheOldFileStaysWhole)
{
    const QString mountPoint = dir.filePath(QStringLiteral("small"));
    // Longer than the room a disk that fills during the write leaves.
    const QByteArray text = WithForeignParts() + "Pad=" + QByteArray(9000, 'p') + "\r\n";
    // The lambda returns a number, which rules out ASSERT, as that needs a function returning
    // nothing. Each step that can fail has its own code and 0 means that all passed, so the code
    // in the failure message tells the step.
    const int status = halvtest::OnSmallDisk(mountPoint, "64k", [&] {
        const QString path = mountPoint + QStringLiteral("/full.prt");
        if (!halvtest::WriteWholeFile(path, text))
            return 10;
        auto p = PortfolioFile::Read(path);
        if (!p)
            return 11;
        // No room at all, and room for a part of the file.
        for (const qint64 room : {0, 4096}) {
            // The filler of the round before has to go first, so that the new one can leave more
            // room than the old. In the first round there is none and the call does nothing.
            QFile::remove(mountPoint + QStringLiteral("/filler"));
            if (!halvtest::FillDiskLeaving(mountPoint, room))
                return 12;
            p->m_name = QStringLiteral("A longer name than the file had, so the save needs more room");
            // The mark is set before the save so that the check of IsModified below means
            // something: a save that failed must not clear it, or the edit could be lost on
            // closing.
            p->m_fileInfo->MarkChanged();
            QString error;
            if (p->Save(path, &error))
                return 13;
            // The two codes tell the rounds apart: 17 for the disk without room, 23 for the one
            // that fills during the write.
            if (!error.contains(QStringLiteral("No space left on device")))
                return room ? 23 : 17;
            if (!p->m_fileInfo->IsModified())
                return 14;
            QFile after(path);
            if (!after.open(QIODevice::ReadOnly) || after.readAll() != text)
                return 15;
            // No half-written temporary stays beside it.
            if (QDir(mountPoint).entryList(QDir::Files).size() != 2)
                return 16;
        }
        return 0;
    });
    // Mounting can be impossible where the tests run, which says nothing about saving, so the test
    // is skipped and not failed.
    if (status == halvtest::kNoSmallDisk)
        GTEST_SKIP() << "no small file system could be mounted here";
    EXPECT_EQ(status, 0) << "step that failed: " << status;
}
