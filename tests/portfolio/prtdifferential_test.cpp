// A differential of read, edit and save over a few hundred seeded random
// ".prt" files: mixed line ends, a BOM or Latin-1, section names in other
// case or with blanks, duplicate keys and sections, and sections, keys,
// comments and lines of other programs. After one edit a user can make in
// the window and a save, every line the portfolio does not own is in the
// saved file as it was, with what it belongs to; what the reader left out
// is there section for section; and the portfolio reads back as it was
// edited, value for value.
#include "controls/portfolio/engine/portfolio.h"
#include "controls/portfolio/engine/portfolioconstants.h"
#include "controls/portfolio/engine/portfoliofile.h"
#include "controls/portfolio/engine/portfoliolookup.h"
#include "controls/portfolio/engine/symboltable.h"
#include "controls/portfolio/window/addtransname.h"
#include "controls/portfolio/window/editopenbal.h"
#include "platform/dialogscript.h"
#include "platform/profilefile.h"
#include "portfoliobuilder.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace halv;
using namespace halv::portfolio;

namespace {

constexpr int kFiles = 300;

// Who a line of another program's belongs with; it goes only with its owner.
struct Owner {
    enum Kind { Free, Name, Info, Investment, Transaction, Cash } kind = Free;
    int investment = -1; // the generated investment
    QString annotation;  // the generated transaction's, which tells it apart
};

struct ForeignLine {
    QByteArray content; // the line as a reader of the file's line ends sees it
    Owner owner;
};

struct GenInvestment {
    enum Fate { Read, Unusable, NoNumber } fate = Read;
    QByteArray symbol;
    int number = 0; // its "Investment #n" in the file
    QStringList transactionSections;
};

// One random file, and what the generator knows of it.
class RandomPrt {
public:
    explicit RandomPrt(quint32 seed) : m_rng(seed) { Generate(); }

    QByteArray bytes;
    bool crlf = true, bom = false;
    std::vector<ForeignLine> foreign;
    std::vector<GenInvestment> investments;
    std::vector<int> keptCash; // "CashTransaction #k" numbers left out

private:
    int Pick(int n) { return int(m_rng.bounded(n)); }
    bool Chance(int percent) { return Pick(100) < percent; }
    template <class T, std::size_t N>
    const T& Any(const T (&items)[N])
    {
        return items[Pick(int(N))];
    }
    QByteArray Marker() { return "~F" + QByteArray::number(++m_markers) + "~"; }

    void Line(const QByteArray& content)
    {
        // Mixed files: some lines end the other way. A reader of an LF file
        // sees the CR as the line's own last character.
        const bool other = m_mixed && m_lines > 0 && Chance(20);
        const bool lineCrlf = other ? !crlf : crlf;
        bytes += content + (lineCrlf ? "\r\n" : "\n");
        m_last = content + (lineCrlf && !crlf ? "\r" : "");
        ++m_lines;
    }
    void Foreign(const QByteArray& content, const Owner& owner)
    {
        Line(content);
        foreign.push_back({m_last, owner});
    }
    // A section header as written: the name in other case or with blanks.
    void Header(const QByteArray& name)
    {
        const QByteArray forms[] = {name, name.toLower(), name.toUpper(), " " + name + " ", "[ " + name};
        const QByteArray form = Any(forms);
        Line(form.startsWith("[ ") ? form + "]" : "[" + form + "]");
    }
    // Lines of another program among a section's own, at random: comments,
    // keys of its own, a line that is no entry, a second copy of a key the
    // section has (the first is the one read).
    void Among(const Owner& owner, const QByteArray& lastKey)
    {
        if (!Chance(45))
            return;
        const QByteArray m = Marker();
        switch (Pick(4)) {
        case 0: Foreign("; note " + m + (m_utf8 ? " caf\xC3\xA9" : " caf\xE9"), owner); break;
        case 1: Foreign("Other" + m + "=value " + m, owner); break;
        case 2: Foreign("no entry here " + m, owner); break;
        default: Foreign(lastKey + "=second " + m, owner); break;
        }
    }
    void Entries(const std::vector<std::pair<QByteArray, QByteArray>>& entries, const Owner& owner)
    {
        for (const auto& [key, value] : entries) {
            Line(key + "=" + value);
            Among(owner, key);
        }
    }
    // A section of another program between the portfolio's, now and then
    // a second one of the same name in other case.
    void MaybeForeignSection()
    {
        if (!Chance(25))
            return;
        const QByteArray name = "Notes " + Marker();
        Foreign("[" + name + "]", {});
        Foreign("Colour=blue " + Marker(), {});
        if (Chance(30)) {
            Foreign("[ " + name.toUpper() + " ]", {});
            Foreign("; second " + Marker(), {});
        }
    }

    void Generate()
    {
        crlf = Chance(50);
        m_mixed = Chance(30);
        bom = Chance(25);
        m_utf8 = bom || Chance(20);
        if (bom)
            bytes = "\xEF\xBB\xBF";
        if (Chance(30))
            Foreign("; written by another program " + Marker(), {});

        static const QByteArray kSymbols[] = {"IBM", "MSFT", "AAPL", "T", "GE", "BRK.A"};
        QList<QByteArray> symbols(std::begin(kSymbols), std::end(kSymbols));
        const int count = Pick(5);
        int cash = Pick(3);
        const Owner name{Owner::Name, -1, {}};
        Header("Portfolio Name");
        Entries({{"Portfolio Name", "P" + QByteArray::number(m_rng.generate() % 1000)},
                 {"Sort Key Top", "Symbol"},
                 {"Created", "Monday, March 02, 2026 09:15:00 AM"},
                 {"Show Totals", "TRUE"}},
                name);
        MaybeForeignSection();
        const Owner info{Owner::Info, -1, {}};
        static const QByteArray kBalances[] = {"1000.00", "2.125", "0.004", "-50.5"};
        Header("Portfolio Info");
        Entries({{"CurrentBalance", "0.00"},
                 {"PortfolioType", "Regular"},
                 {"TracksBalance", "YES"},
                 {"OpeningBalance", Any(kBalances)},
                 {"NumOfInvs", QByteArray::number(count)},
                 {"NumOfCashTrans", QByteArray::number(cash)}},
                info);
        if (Chance(20)) {
            // A second section of the name, which no reader reaches.
            Foreign("[ portfolio INFO ]", {});
            Foreign("NumOfInvs=9 " + Marker(), {});
        }
        MaybeForeignSection();

        static const QByteArray kShares[] = {"100.0000", "1.23456", "0.00000001", "0.00005", "7", "25"};
        static const QByteArray kPrices[] = {"10", "0.0035", "12.5", "300"};
        static const QByteArray kCommissions[] = {"5.00", "2.125", "0.0035", "0.00"};
        static const QByteArray kTotals[] = {"-1005.00", "475.00", "-0.04", "12.125"};
        static const QByteArray kTypes[] = {"Buy", "Sell", "Short Buy", "Short Sell"};
        for (int n = 1; n <= count; ++n) {
            GenInvestment gen;
            gen.number = n;
            const int transactions = Pick(4);
            if (Chance(10)) {
                gen.fate = GenInvestment::Unusable;
                gen.symbol = n % 2 ? "A,B" : "C,D";
            } else {
                gen.fate = transactions > 0 && Chance(20) ? GenInvestment::NoNumber : GenInvestment::Read;
                gen.symbol = symbols.takeAt(Pick(int(symbols.size())));
            }
            const int bad = gen.fate == GenInvestment::NoNumber ? Pick(transactions) : -1;
            const Owner owner{Owner::Investment, int(investments.size()), {}};
            const QByteArray number = QByteArray::number(n);
            Header("Investment #" + number);
            Entries({{"Investment Symbol", gen.symbol}}, owner);
            // The count in the forms a reader may meet; each reads as the count.
            const QByteArray counts[] = {QByteArray::number(transactions), "0x" + QByteArray::number(transactions),
                                         QByteArray::number(transactions) + "e0",
                                         QByteArray::number(transactions) + ".5"};
            Header("Investment #" + number + " Info");
            Entries({{"Investment Name", "Name of " + gen.symbol},
                     {"LongPosition", "0"},
                     {"NumOfTrans", Any(counts)},
                     {"RealizedPL", "0.00"}},
                    owner);
            MaybeForeignSection();
            for (int m = 0; m < transactions; ++m) {
                const QByteArray annotation = "a" + Marker();
                const QByteArray section = gen.symbol + ": Transaction #" + QByteArray::number(m + 1);
                gen.transactionSections << QString::fromLatin1(section);
                Header(section);
                const QByteArray shares = m == bad ? "4,5" : Any(kShares);
                Entries({{"TransName", gen.symbol},
                         {"Annotation", annotation},
                         {"TransDate", QString::asprintf("%02d/%02d/2026", 1 + Pick(12), 1 + Pick(28)).toLatin1()},
                         {"TransType", Any(kTypes)},
                         {"NumShares", shares},
                         {"Price", Any(kPrices)},
                         {"TotalTransValue", Any(kTotals)},
                         {"Commission", Any(kCommissions)}},
                        {Owner::Transaction, int(investments.size()), QString::fromLatin1(annotation)});
            }
            investments.push_back(gen);
            MaybeForeignSection();
        }
        for (int k = 1; k <= cash; ++k) {
            const QByteArray annotation = "c" + Marker();
            // A type in other case is left out and kept.
            const bool kept = Chance(15);
            if (kept)
                keptCash.push_back(k);
            Header("CashTransaction #" + QByteArray::number(k));
            Entries({{"Annotation", annotation},
                     {"TransDate", QString::asprintf("%02d/%02d/2026", 1 + Pick(12), 1 + Pick(28)).toLatin1()},
                     {"TransType", kept ? "deposit" : Chance(50) ? "Deposit" : "Withdrawal"},
                     {"TotalTransValue", Any(kTotals)}},
                    {Owner::Cash, -1, QString::fromLatin1(annotation)});
            MaybeForeignSection();
        }
    }

    QRandomGenerator m_rng;
    bool m_mixed = false, m_utf8 = false;
    int m_markers = 0, m_lines = 0;
    QByteArray m_last;
};

// The lines of a file as its reader splits them: the file's own line end
// taken off (the first line's), a BOM left out.
QList<QByteArray> FileLines(QByteArray text)
{
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    const qsizetype lf = text.indexOf('\n');
    const bool crlf = lf > 0 && text[lf - 1] == '\r';
    QList<QByteArray> lines = text.split('\n');
    if (lines.size() > 1 && lines.back().isEmpty())
        lines.removeLast();
    if (crlf)
        for (QByteArray& line : lines)
            if (line.endsWith('\r'))
                line.chop(1);
    return lines;
}

// The name of the section each line stands in, as written (blanks left out).
QList<QString> SectionOfEachLine(const QList<QByteArray>& lines)
{
    QList<QString> out;
    QString section;
    for (const QByteArray& line : lines) {
        const QString trimmed = QString::fromLatin1(line).trimmed();
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.indexOf(QLatin1Char(']')) > 1)
            section = trimmed.mid(1, trimmed.indexOf(QLatin1Char(']')) - 1).trimmed();
        out << section;
    }
    return out;
}

bool SameName(const QString& a, const QString& b)
{
    return a.trimmed().toCaseFolded() == b.trimmed().toCaseFolded();
}

// What the portfolio is, value for value: two reads agree on it when the
// save between them lost and changed nothing.
QStringList Understood(const CPortfolio& p)
{
    const auto exact = [](double v) { return QString::number(v, 'g', 17); };
    QStringList out{p.m_name, exact(p.m_openingBalance)};
    for (const auto& i : p.m_investments) {
        if (!i->m_active)
            continue;
        out << i->m_symbol << i->m_name;
        for (const auto& t : i->m_transactions)
            out << t->AnnotationText() << t->m_dateText << t->m_typeText << exact(t->m_shares) << t->m_priceText
                << exact(t->m_commission) << exact(t->m_total);
    }
    for (const CTrans* t : p.m_allTransactions)
        if (!t->m_investment)
            out << t->AnnotationText() << t->m_dateText << t->m_typeText << exact(t->m_total);
    out << QString::number(p.m_kept.m_investments.size()) << QString::number(p.m_kept.m_cash.size());
    return out;
}

CTrans* WithAnnotation(const CPortfolio& p, const QString& annotation)
{
    for (CTrans* t : p.m_allTransactions)
        if (t->AnnotationText() == annotation)
            return t;
    return nullptr;
}

std::vector<CInvestment*> Active(const CPortfolio& p)
{
    std::vector<CInvestment*> out;
    for (const auto& i : p.m_investments)
        if (i->m_active)
            out.push_back(i.get());
    return out;
}

// As the window marks an edit: changed, and rewritten after a removal or a
// new symbol.
void Changed(CPortfolio& p, bool rewrite)
{
    p.RecalculateInvestments();
    p.RecalcTotals();
    p.m_fileInfo->MarkChanged();
    if (rewrite)
        p.m_fileInfo->m_rewrite = true;
}

} // namespace

TEST(PrtDifferential, ASaveKeepsEverythingThePortfolioDoesNotOwn)
{
    QTemporaryDir dir;
    DialogScript script; // refusals are acknowledged
    static const QString kPool[] = {QStringLiteral("IBM"), QStringLiteral("msft"), QStringLiteral("AAPL"),
                                    QStringLiteral("T"),   QStringLiteral("GE"),   QStringLiteral("NEW"),
                                    QStringLiteral("brk.a")};
    int edits[9] = {};
    for (quint32 seed = 1; seed <= kFiles; ++seed) {
        SCOPED_TRACE(seed);
        const RandomPrt gen(seed);
        const QString path = dir.filePath(QStringLiteral("random.prt"));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(gen.bytes);
        }
        auto p = PortfolioFile::Read(path);
        ASSERT_TRUE(p);
        // The generated investments the reader took, in order.
        std::vector<CInvestment*> readOf(gen.investments.size(), nullptr);
        std::size_t next = 0;
        for (std::size_t g = 0; g < gen.investments.size(); ++g)
            if (gen.investments[g].fate == GenInvestment::Read) {
                ASSERT_LT(next, p->m_investments.size());
                readOf[g] = p->m_investments[next++].get();
                ASSERT_EQ(readOf[g]->m_symbol.toLatin1(), gen.investments[g].symbol);
            }
        ASSERT_EQ(next, p->m_investments.size());

        // One edit, as the window's commands make it.
        QRandomGenerator rng(seed * 7919u);
        const int edit = int(rng.bounded(9));
        ++edits[edit];
        const std::vector<CInvestment*> active = Active(*p);
        CInvestment* some = active.empty() ? nullptr : active[rng.bounded(int(active.size()))];
        const QString symbol = kPool[rng.bounded(int(std::size(kPool)))].toUpper();
        QString target = path;
        switch (edit) {
        case 1:
            p->m_name = QStringLiteral("Renamed");
            Changed(*p, true);
            break;
        case 2:
            CEditOpenBal::ApplyOpeningBalance(*p, 123.45);
            Changed(*p, false);
            break;
        case 3:
            if (!p->m_allTransactions.empty()) {
                auto at = p->m_allTransactions.begin();
                std::advance(at, rng.bounded(int(p->m_allTransactions.size())));
                CTrans* gone = *at;
                CInvestment* of = gone->m_investment;
                p->RemoveTransaction(gone);
                if (of)
                    of->Recalculate();
                Changed(*p, true);
            }
            break;
        case 4:
            if (some) {
                p->ClearInvestment(some);
                Changed(*p, true);
            }
            break;
        case 5:
            // A new symbol for an investment, unless another holds it.
            if (some && SymbolHolderOf(*p, symbol, some) == SymbolHolder::None) {
                some->m_symbol = symbol;
                some->SetTransName(symbol);
                Changed(*p, true);
            }
            break;
        case 6: {
            // Record New Investment: the dialog adds it, then a Buy for it.
            CSymbolTable table;
            AddTransName names(p.get(), table);
            if (names.AddSymbol(symbol)) {
                CInvestment* added = p->m_investments.back().get();
                auto t = halvtest::Trans({kBuy, "02/03/2026", 7, 3.25});
                t->m_transName = added->m_symbol;
                CTrans* raw = t.get();
                p->InsertInvestmentTransaction(added, std::move(t));
                p->InsertInAllTransactions(raw);
            }
            Changed(*p, false);
            break;
        }
        case 7:
            if (some) {
                auto t = halvtest::Trans({kSell, "01/01/2026", 1.5, 20, 1});
                t->m_transName = some->m_symbol;
                CTrans* raw = t.get();
                p->InsertInvestmentTransaction(some, std::move(t));
                p->InsertInAllTransactions(raw);
                Changed(*p, false);
            }
            break;
        case 8: {
            // Save As over another program's file.
            target = dir.filePath(QStringLiteral("stranger.prt"));
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("[Portfolio Info]\nNumOfInvs=0\n[Stranger]\nSecret=~S~\n; stranger ~S~\n");
            break;
        }
        default:
            break;
        }
        const QString edited = Understood(*p).join(QLatin1Char('|'));
        QString error;
        ASSERT_TRUE(p->Save(target, &error)) << error.toStdString();
        QFile savedFile(target);
        ASSERT_TRUE(savedFile.open(QIODevice::ReadOnly));
        const QByteArray saved = savedFile.readAll();
        EXPECT_FALSE(saved.contains("~S~"));

        // The file's form.
        EXPECT_EQ(saved.startsWith("\xEF\xBB\xBF"), gen.bom);
        const qsizetype lf = saved.indexOf('\n');
        EXPECT_EQ(lf > 0 && saved[lf - 1] == '\r', gen.crlf);

        // Each line of another program's, once, in the order it had, with
        // what it belongs to.
        const QList<QByteArray> lines = FileLines(saved);
        const QList<QString> sections = SectionOfEachLine(lines);
        const ProfileFile file = ProfileFile::fromText(saved);
        // The investment's number in the saved file, by its symbol.
        const auto numberOf = [&](const QString& symbol) {
            for (int n = 1; file.containsSection(kInvestmentSection.arg(n)); ++n)
                if (file.value(kInvestmentSection.arg(n), kKeySymbol, QString()) == symbol)
                    return n;
            return 0;
        };
        qsizetype freeAt = 0;
        for (const ForeignLine& line : gen.foreign) {
            const qsizetype at = lines.indexOf(line.content);
            if (line.owner.kind == Owner::Free) {
                const qsizetype in = lines.indexOf(line.content, freeAt);
                EXPECT_GE(in, 0) << line.content.constData();
                freeAt = in < 0 ? freeAt : in + 1;
                continue;
            }
            // A line of a part the edit removed may go with it.
            QString belongs;
            if (line.owner.kind == Owner::Name) {
                belongs = kNameSection;
            } else if (line.owner.kind == Owner::Info) {
                belongs = kInfoSection;
            } else if (line.owner.kind == Owner::Cash) {
                if (!WithAnnotation(*p, line.owner.annotation))
                    continue;
                belongs = QStringLiteral("CashTransaction #");
            } else if (line.owner.kind == Owner::Investment) {
                const GenInvestment& g = gen.investments[std::size_t(line.owner.investment)];
                const CInvestment* read = readOf[std::size_t(line.owner.investment)];
                if (g.fate != GenInvestment::Read || !read->m_active)
                    continue; // left out: its sections are compared whole below
                belongs = kInvestmentSection.arg(numberOf(read->m_symbol));
            } else {
                const GenInvestment& g = gen.investments[std::size_t(line.owner.investment)];
                if (g.fate != GenInvestment::Read)
                    continue;
                const CTrans* t = WithAnnotation(*p, line.owner.annotation);
                if (!t)
                    continue;
                belongs = t->m_investment->m_symbol + QStringLiteral(": Transaction #");
            }
            ASSERT_GE(at, 0) << line.content.constData();
            EXPECT_EQ(lines.indexOf(line.content, at + 1), -1) << line.content.constData();
            const QString in = sections[at];
            const bool numbered = belongs.endsWith(QLatin1Char('#'));
            const bool placed = numbered ? in.startsWith(belongs, Qt::CaseInsensitive)
                                         : SameName(in, belongs) || SameName(in, belongs + QStringLiteral(" Info"));
            EXPECT_TRUE(placed) << line.content.constData() << " in [" << in.toStdString() << "], not "
                                << belongs.toStdString();
        }

        // What the reader left out, section for section.
        const ProfileFile original = ProfileFile::fromText(gen.bytes);
        for (const GenInvestment& g : gen.investments) {
            if (g.fate == GenInvestment::Read)
                continue;
            const QStringList symbolLines = original.sectionLines(kInvestmentSection.arg(g.number));
            int n = 1;
            while (file.containsSection(kInvestmentSection.arg(n)) && file.sectionLines(kInvestmentSection.arg(n)) != symbolLines)
                ++n;
            ASSERT_TRUE(file.containsSection(kInvestmentSection.arg(n))) << g.symbol.constData();
            EXPECT_EQ(file.sectionLines(kInvestmentInfoSection.arg(n)),
                      original.sectionLines(kInvestmentInfoSection.arg(g.number)));
            for (const QString& section : g.transactionSections)
                EXPECT_EQ(file.sectionLines(section), original.sectionLines(section)) << section.toStdString();
        }
        for (int k : gen.keptCash) {
            const QStringList keptLines = original.sectionLines(kCashSection.arg(k));
            bool found = false;
            for (int n = 1; file.containsSection(kCashSection.arg(n)) && !found; ++n)
                found = file.sectionLines(kCashSection.arg(n)) == keptLines;
            EXPECT_TRUE(found) << k;
        }

        // Read back, it is the portfolio as edited.
        auto again = PortfolioFile::Read(target);
        ASSERT_TRUE(again);
        EXPECT_EQ(Understood(*again).join(QLatin1Char('|')).toStdString(), edited.toStdString());
    }
    // Every kind of edit ran.
    for (int n : edits)
        EXPECT_GT(n, 0);
}
