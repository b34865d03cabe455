// Symbol rows: the hash map with its row index, the walks and "Symbols=".
#include "quoteboard/core/symbolmap.h"
#include "quoteboard/core/symbolupdatemap.h"

#include <QStringList>

#include "support/qtprint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

using namespace halv;

namespace {

// Puts the row index into one string, such as "2=IBM 5=IBM 7=A", for comparison with the expected
// texts. An empty map gives an empty string.
QString Rows(const CSymbolMap& map)
{
    QString out;
    for (const auto& [row, symbol] : map.RowIndex())
        out += QStringLiteral("%1=%2 ").arg(row).arg(symbol);
    return out.trimmed();
}

// Two different symbols with one hash: h = h * 33 + c over the text from its
// end, so "Ab" and "BA" collide (33 * 'A' + 'b' == 33 * 'B' + 'A').
const QString kCollideA = QStringLiteral("bA");
// From the end, "bA" gives 33 * 65 + 98 = 2243 and "AB" gives 33 * 66 + 65 = 2243. Both have two
// characters, so a start value of h would add the same to each.
const QString kCollideB = QStringLiteral("AB");

} // namespace

TEST(SymbolMap, AddTrimsAndIndexes)
{
    CSymbolMap map;
    map.AddSymbol(QStringLiteral("  IBM "), 3, true);
    // Nothing is left of this text after trimming, so neither a symbol nor row 4 is added.
    map.AddSymbol(QStringLiteral("   "), 4, true);
    EXPECT_EQ(map.GetSymbolAt(3), QStringLiteral("IBM"));
    EXPECT_EQ(map.GetSymbolCount(), 1);
    EXPECT_TRUE(map.HasSymbol(QStringLiteral("IBM")));
    // Look-ups are case-sensitive; the map itself does not raise the text to capitals.
    EXPECT_FALSE(map.HasSymbol(QStringLiteral("ibm")));
    EXPECT_EQ(map.GetFirstRow(QStringLiteral("IBM")), 3);
    EXPECT_FALSE(map.IsSymbolRow(4));
}

TEST(SymbolMap, ShiftsAndMoves)
{
    // Each change starts from 2=IBM, 5=IBM, 7=A. Moving 5 to 2 pushes the old row 2 to 3 and
    // leaves 7 alone; moving 2 to 7 pulls 5 and 7 up to 4 and 6. RenumberRows takes the old rows
    // in their new order, so {7, 5, 2} makes old row 7 the new row 1.
    const struct {
        const char* name;
        void (*change)(CSymbolMap&);
        const char* rows;
    } cases[] = {
        {"delete row 3", [](CSymbolMap& m) { m.ShiftRows(3, false, 1); }, "2=IBM 4=IBM 6=A"},
        {"delete row 2", [](CSymbolMap& m) { m.ShiftRows(2, false, 1); }, "4=IBM 6=A"},
        {"delete rows 2 and 3", [](CSymbolMap& m) { m.ShiftRows(2, false, 2); }, "3=IBM 5=A"},
        {"insert 2 at row 1", [](CSymbolMap& m) { m.ShiftRows(1, true, 2); }, "4=IBM 7=IBM 9=A"},
        {"delete the only row of A", [](CSymbolMap& m) { m.ShiftRows(7, false, 1); }, "2=IBM 5=IBM"},
        {"move 5 to 2", [](CSymbolMap& m) { m.MoveRow(5, 2); }, "2=IBM 3=IBM 7=A"},
        {"move 7 to 2", [](CSymbolMap& m) { m.MoveRow(7, 2); }, "2=A 3=IBM 6=IBM"},
        {"move 2 to 7", [](CSymbolMap& m) { m.MoveRow(2, 7); }, "4=IBM 6=A 7=IBM"},
        {"renumber", [](CSymbolMap& m) { m.RenumberRows({7, 5, 2}); }, "1=A 2=IBM 3=IBM"},
    };
    for (const auto& c : cases) {
        // A fresh map for each case keeps one change from building on another.
        CSymbolMap map;
        map.AddSymbol(QStringLiteral("IBM"), 2, false);
        map.AddSymbol(QStringLiteral("IBM"), 5, false);
        map.AddSymbol(QStringLiteral("A"), 7, true);
        c.change(map);
        EXPECT_EQ(Rows(map), QString::fromLatin1(c.rows)) << c.name;
    }
    CSymbolMap map;
    map.AddSymbol(QStringLiteral("A"), 2, true);
    map.AddSymbol(QStringLiteral("B"), 5, true);
    map.MoveRow(5, 2);
    EXPECT_EQ(Rows(map), QStringLiteral("2=B 3=A"));
    // Row 3 is the only row of A after the move, so deleting it removes the symbol as well and the
    // count falls to 1.
    map.ShiftRows(3, false, 1);
    EXPECT_EQ(map.GetSymbolCount(), 1);
}

TEST(SymbolMap, SharedHashBucketAndWalks)
{
    // Without a real collision the bucket checks below would prove nothing, so the test stops here
    // if the hashes differ.
    ASSERT_EQ(CSymbolMap::Hash(kCollideA), CSymbolMap::Hash(kCollideB));
    CSymbolMap map;
    map.AddSymbol(kCollideA, 1, true);
    map.AddSymbol(kCollideB, 2, true);
    map.AddSymbol(QStringLiteral("IBM"), 3, true);
    const uint32_t hash = CSymbolMap::Hash(kCollideA);

    QStringList bucket;
    // s is both input and output: empty it asks for the bucket's first symbol, afterwards for the
    // one that follows s. The loop ends when the call returns false.
    for (QString s; map.GetNextInBucket(hash, s);)
        bucket << s;
    EXPECT_EQ(bucket, QStringList({kCollideA, kCollideB}));

    QStringList all;
    uint32_t h = 0;
    // The full walk needs this order: first a hash, then the first symbol of its bucket, then
    // GetNextSymbol, which goes on into the next bucket by itself.
    ASSERT_TRUE(map.GetFirstHash(h));
    QString s;
    ASSERT_TRUE(map.GetNextInBucket(h, s));
    all << s;
    while (map.GetNextSymbol(h, s))
        all << s;
    EXPECT_EQ(all.size(), 3);

    QStringList firsts;
    // This walk moves pos from bucket to bucket, so one of the two colliding symbols is passed
    // over.
    for (auto pos = map.GetStartPosition(); !map.IsEnd(pos);) {
        QString first;
        map.GetNextSymbolAt(pos, first);
        firsts << first;
    }
    EXPECT_EQ(firsts.size(), 2); // one per bucket

    std::vector<int> rows;
    // The hash alone would not do here: the symbol is compared too, so row 1 of the other symbol
    // in the bucket is not returned.
    EXPECT_TRUE(map.GetRows(hash, kCollideB, rows));
    EXPECT_EQ(rows, std::vector<int>{2});
    EXPECT_TRUE(map.RemoveSymbolRow(kCollideA, 1));
    EXPECT_TRUE(map.HasSymbol(kCollideB));
    // A second removal finds nothing and returns false, and the row then reads as an empty string.
    EXPECT_FALSE(map.RemoveSymbolRow(kCollideA, 1));
    EXPECT_EQ(map.GetSymbolAt(1), QString());
}

TEST(SymbolMap, SymbolsValue)
{
    CSymbolMap map;
    // Row 0 is not a symbol row. It was the only row of X, so X does not get into the map at all.
    map.ParseSymbols(u"IBM:1,4,;MSFT:2,;X:0,;");
    EXPECT_EQ(Rows(map), QStringLiteral("1=IBM 2=MSFT 4=IBM"));
    EXPECT_FALSE(map.HasSymbol(QStringLiteral("X")));
    const QString text = map.FormatSymbols();
    // Items are written in the order of their hashes, which this test does not work out, so it
    // accepts both orders.
    EXPECT_TRUE(text == QStringLiteral("IBM:1,4,;MSFT:2,;") || text == QStringLiteral("MSFT:2,;IBM:1,4,;")) << text.toStdString();
    CSymbolMap again;
    again.ParseSymbols(text);
    EXPECT_EQ(again.FormatSymbols(), text);
    EXPECT_EQ(CSymbolMap().FormatSymbols(), QString());
}

TEST(SymbolMap, BadSymbolsItems)
{
    // Rows run from 1 to 65535, so of -2, 65535, 65536 and 99999999999 just the second is kept. A
    // bad row or item is skipped by itself, and reading goes on with the next.
    const struct {
        const char* text;
        const char* rows;
    } cases[] = {
        {"IBM:1,4", "1=IBM 4=IBM"},          // unclosed row and item
        {"IBM;MSFT:2,;", "2=MSFT"},           // item without ":"
        {"IBM:x,3,;", "3=IBM"},               // a row that is not a number
        {"IBM:-2,65535,65536,99999999999,;", "65535=IBM"},
        {":4,;;;", ""},
        {"A:1,;B:1,;", "1=B"},                // the row shows the symbol of the higher hash,
        {"B:1,;A:1,;", "1=B"},                // wherever it stands,
        {"bA:1,;AB:1,;", "1=AB"},             // and of one hash, the one met last
        {"AB:1,;bA:1,;", "1=bA"},
    };
    for (const auto& c : cases) {
        CSymbolMap map;
        map.ParseSymbols(QString::fromLatin1(c.text));
        EXPECT_EQ(Rows(map), QString::fromLatin1(c.rows)) << c.text;
    }
}

TEST(SymbolMap, ManySymbolsKeepTheHashOrderAndTheLastRow)
{
    CSymbolMap map;
    QString text;
    for (int row = 1; row <= 500; ++row)
        text += QStringLiteral("S%1:%1,;").arg(row);
    map.ParseSymbols(text);
    // Written in the order of the hashes, whatever order the table keeps.
    std::vector<uint32_t> hashes;
    // The text ends in ";", so the empty part after it is skipped. What stands before the ":" is
    // the symbol, whose hash is worked out afresh.
    for (const QString& item : map.FormatSymbols().split(QLatin1Char(';'), Qt::SkipEmptyParts))
        hashes.push_back(CSymbolMap::Hash(item.section(QLatin1Char(':'), 0, 0)));
    ASSERT_EQ(hashes.size(), size_t(500));
    EXPECT_TRUE(std::is_sorted(hashes.begin(), hashes.end()));
    EXPECT_EQ(map.SymbolsByHash().size(), 500);
    EXPECT_EQ(CSymbolMap::Hash(map.SymbolsByHash().front()), hashes.front());

    // The last symbol row follows removals down past rows without one.
    EXPECT_EQ(map.LastSymbolRow(), 500);
    // Row 499 goes first, while 500 still holds the end. When 500 goes too, the last row has to
    // step over the empty 499 to 498.
    EXPECT_TRUE(map.RemoveSymbolRow(QStringLiteral("S499"), 499));
    EXPECT_EQ(map.LastSymbolRow(), 500);
    EXPECT_TRUE(map.RemoveSymbolRow(QStringLiteral("S500"), 500));
    EXPECT_EQ(map.LastSymbolRow(), 498);
    EXPECT_FALSE(map.IsSymbolRow(499));
    EXPECT_FALSE(map.IsSymbolRow(-1));
    EXPECT_EQ(map.GetSymbolAt(498), QStringLiteral("S498"));
    map.RemoveAll();
    // Rows start at 1, so 0 stands for a map without symbol rows.
    EXPECT_EQ(map.LastSymbolRow(), 0);
    EXPECT_TRUE(map.RowIndex().empty());
}

TEST(SymbolUpdateMap, QueueUnderARecursiveLock)
{
    CSymbolUpdateMap queue;
    // The queue itself is the lockable object. Its lock must be recursive, since the same thread
    // takes it again below while this guard still holds it.
    std::lock_guard outer(queue);
    EXPECT_TRUE(queue.SetAt(7));
    // SetAt returns true only if the key was not queued yet, so a repeat changes nothing.
    EXPECT_FALSE(queue.SetAt(7));
    EXPECT_TRUE(queue.SetAt(-3));
    {
        std::lock_guard inner(queue); // the document takes it again
        // Keys come back in ascending order, not in the order they were queued: -3 was added after
        // 7.
        EXPECT_EQ(queue.Keys(), (std::vector<long>{-3, 7}));
    }
    EXPECT_TRUE(queue.RemoveKey(7));
    EXPECT_FALSE(queue.Lookup(7));
    EXPECT_TRUE(queue.RemoveKey(-3));
    EXPECT_TRUE(queue.IsEmpty());
}
