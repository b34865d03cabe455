// The batch cut against the line-by-line cut: the same lines, kept bytes and
// over-long counts, for random streams in random receive sizes.
#include "feedwire/linecutter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

using halv::LineCutter;

namespace {

// Cuts the same random stream twice, once with Cut and once with CutBatch, and demands equal
// lines, over-long counts and kept bytes. cutInPieces does the receiving for both, with the same
// piece sizes, capacity and line ends, and leaves the cut itself to a callable; the line-by-line
// result is the reference. A separate test stops a batch cut from its callback and checks that
// nothing is handed out or kept afterwards.
struct Outcome {
    std::vector<std::string> lines;
    std::uint64_t overlong = 0;
    int kept = 0;
    bool operator==(const Outcome&) const = default;
};

// Streams rich in what the cut must get right: runs of CR and LF, lines
// about as long as a block, NULs, and lines too long for the buffer.
std::string randomStream(std::mt19937& random, size_t size)
{
    // The order matters: the first two bytes are the line ends and the last four are content, and
    // randomStream picks from each group by index.
    static constexpr char kBytes[] = {'\r', '\n', 'a', 'b', ',', '\0'};
    std::string s;
    while (s.size() < size) {
        // Of 100 picks, 20 give a single line end, 3 a mixed run of ends, 2 up to 699 bytes of x
        // and 75 up to 89 copies of one content byte.
        const unsigned pick = random() % 100;
        if (pick < 20)
            s += kBytes[random() % 2];
        else if (pick < 23)
            s += "\r\n\r\n\n\r";
        else if (pick < 25)
            s.append(random() % 700, 'x');
        else
            s.append(random() % 90, kBytes[2 + random() % 4]);
    }
    return s;
}

template <class CutOne>
Outcome cutInPieces(const std::string& stream, const std::vector<int>& pieces, int capacity, LineCutter::LineEnds ends,
                    CutOne&& cutOne)
{
    LineCutter cutter(capacity, LineCutter::EmptyLines::Drop, ends);
    Outcome out;
    size_t at = 0;
    for (size_t p = 0; at < stream.size(); ++p) {
        // A piece is held to the room left in the buffer and to the rest of the stream. The loop
        // relies on each cut leaving some room, since with none n would be 0 and the stream would
        // not move on.
        const int n = std::min({pieces[p % pieces.size()], cutter.Room(), static_cast<int>(stream.size() - at)});
        std::memcpy(cutter.ReceiveAt(), stream.data() + at, static_cast<size_t>(n));
        at += static_cast<size_t>(n);
        cutOne(cutter, n, out.lines);
    }
    out.overlong = cutter.OverlongLines();
    out.kept = cutter.Kept();
    return out;
}

TEST(LineCutterBatch, GivesWhatTheLineByLineCutGives)
{
    // The fixed seed gives the same streams on each run, so a failing round can be repeated by its
    // number.
    std::mt19937 random(54);
    for (int round = 0; round < 300; ++round) {
        // Every third round has a buffer of 64 to 263 bytes, which the long runs of x can
        // overflow; the others have 4096. As the line ends alternate by round, six rounds meet
        // each pairing.
        const int capacity = round % 3 == 0 ? 64 + static_cast<int>(random() % 200) : 4096;
        const auto ends = round % 2 ? LineCutter::LineEnds::LfOnly : LineCutter::LineEnds::CrOrLf;
        const std::string stream = randomStream(random, 2000 + random() % 20000);
        std::vector<int> pieces;
        // Large and small receives alternate, up to 5000 and up to 70 bytes, and the seven sizes
        // are used in turn until the stream ends.
        for (int i = 0; i < 7; ++i)
            pieces.push_back(1 + static_cast<int>(random() % (i % 2 ? 70 : 5000)));
        const int batchSize = 1 + static_cast<int>(random() % 40);

        const Outcome byLine = cutInPieces(stream, pieces, capacity, ends, [](LineCutter& c, int n, auto& lines) {
            c.Cut(n, [&](const char* line, size_t length) {
                lines.emplace_back(line, length);
                return true;
            });
        });
        // The test owns the array of views and lends it to each CutBatch call. A size of 1 is
        // possible, where each line is a batch of its own.
        std::vector<std::string_view> batch(static_cast<size_t>(batchSize));
        const Outcome batched = cutInPieces(stream, pieces, capacity, ends, [&](LineCutter& c, int n, auto& lines) {
            c.CutBatch(n, batch.data(), batchSize, [&](const std::string_view* got, int count) {
                EXPECT_LE(count, batchSize);
                for (int i = 0; i < count; ++i) {
                    // Reads one byte past the view on purpose: the cutter promises a NUL there,
                    // beyond the length it reports.
                    EXPECT_EQ(got[i].data()[got[i].size()], '\0');
                    lines.emplace_back(got[i]);
                }
                return true;
            });
        });
        ASSERT_EQ(batched, byLine) << "round " << round;
    }
}

TEST(LineCutterBatch, AStopLeavesTheCutterAsTheCallbackLeftIt)
{
    LineCutter cutter(256, LineCutter::EmptyLines::Drop);
    const std::string first = "one\r\ntwo\r\nthree\r\nfour";
    std::memcpy(cutter.ReceiveAt(), first.data(), first.size());
    std::vector<std::string_view> batch(2);
    std::vector<std::string> seen;
    EXPECT_FALSE(cutter.CutBatch(static_cast<int>(first.size()), batch.data(), 2,
                                 [&](const std::string_view* lines, int n) {
                                     for (int i = 0; i < n; ++i)
                                         seen.emplace_back(lines[i]);
                                     cutter.Reset();
                                     return false;
                                 }));
    // The batch of two is full after "two", since the empty lines between CR and LF take no place
    // in it. "three" is already whole in the buffer but must not follow once the callback has
    // returned false.
    EXPECT_EQ(seen, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(cutter.Kept(), 0);
}

} // namespace
