// The feed's one line cutter: line ends, empty lines, over-long lines and
// stopping, whatever the receive sizes.
#include "feedwire/linecutter.h"

#include "support/casename.h"

#include <gtest/gtest.h>

#include <cstring>

#include <string>
#include <vector>

using halv::LineCutter;

namespace {

// Drives LineCutter over whole streams and compares the lines it hands out, its over-long count
// and the bytes it still keeps with expected values. cutAll is the common path: it feeds a fresh
// cutter one piece after another and gathers the results, so a cut that depends on where a receive
// ends differs between piece sizes. Tables cover cutting at CR or LF and at LF alone, and
// generated streams carry long runs and many line lengths over the scanner's block borders. One
// test fills the cutter's buffer itself, to stop a cut half way.
struct Cut {
    std::vector<std::string> lines;
    std::uint64_t overlong;
    int kept;
};

// The callback copies each line at once and returns true, so the cut runs to the end of the
// stream. The over-long count and the kept bytes are read after the last piece, when they describe
// the stream as a whole.
Cut cutAll(const std::string& stream, size_t piece, int capacity, LineCutter::EmptyLines empties,
           LineCutter::LineEnds ends = LineCutter::LineEnds::CrOrLf)
{
    LineCutter cutter(capacity, empties, ends);
    Cut out;
    for (size_t at = 0; at < stream.size(); at += piece)
        cutter.Feed(stream.data() + at, std::min(piece, stream.size() - at), [&](const char* line, size_t n) {
            // The line is built from pointer and length, not up to a NUL, so that "a\0b" arrives
            // as three bytes.
            out.lines.emplace_back(line, n);
            return true;
        });
    out.overlong = cutter.OverlongLines();
    out.kept = cutter.Kept();
    return out;
}

} // namespace

namespace {

using Lines = std::vector<std::string>;
// Longer than the capacity of 64 in the rows that use it, so it is over-long there in any piece
// size.
const std::string kLongLine(100, 'x');

// keep and drop are the lines expected with and without empty lines. overlong and kept have one
// value each, because the treatment of empty lines must not change them.
struct CutCase {
    const char* name;
    std::string stream;
    int capacity;
    Lines keep, drop;
    std::uint64_t overlong;
    int kept;
};

struct LineCutterStreams : ::testing::TestWithParam<CutCase> {};

} // namespace

TEST_P(LineCutterStreams, CutsAtEveryCrAndLfInAnyReceiveSize)
{
    const CutCase& c = GetParam();
    // Size 1 puts a receive border between each CR and its LF. 4096 is longer than any stream in
    // the table, so Feed gets the whole stream in one call, up to 202 bytes for a buffer of 64.
    for (const size_t piece : {size_t(1), size_t(3), size_t(64), size_t(4096)}) {
        for (const bool keep : {true, false}) {
            const Cut got = cutAll(c.stream, piece, c.capacity,
                                   keep ? LineCutter::EmptyLines::Keep : LineCutter::EmptyLines::Drop);
            const std::string label = "piece " + std::to_string(piece) + (keep ? " keep" : " drop");
            EXPECT_EQ(got.lines, keep ? c.keep : c.drop) << label;
            EXPECT_EQ(got.overlong, c.overlong) << label;
            EXPECT_EQ(got.kept, c.kept) << label;
        }
    }
}

// With a capacity of 64 a line of 62 bytes fits and one of 63 is over-long, so the limit is the
// capacity less two. An over-long line counts as soon as it outgrows the buffer, even without an
// end, and leaves nothing kept. When it ends in CRLF, the CR ends the skipped line and the LF ends
// an empty one, hence the "" between "ok" and "next".
INSTANTIATE_TEST_SUITE_P(
    LineCutter, LineCutterStreams,
    ::testing::Values(
        CutCase{"LF", "a\nbc\n", 64, Lines{"a", "bc"}, Lines{"a", "bc"}, 0, 0},
        CutCase{"CRLFEndsAnEmptyLineToo", "a\r\nb\r\n", 64, Lines{"a", "", "b", ""}, Lines{"a", "b"}, 0, 0},
        CutCase{"LoneCR", "a\rb\r", 64, Lines{"a", "b"}, Lines{"a", "b"}, 0, 0},
        CutCase{"UnfinishedLineKept", "a\nbcd", 64, Lines{"a"}, Lines{"a"}, 0, 3},
        CutCase{"NULStaysInsideALine", std::string("a\0b\n", 4), 64, Lines{std::string("a\0b", 3)},
                Lines{std::string("a\0b", 3)}, 0, 0},
        CutCase{"OverlongLineSkippedToItsEnd", "ok\n" + kLongLine + "\r\nnext\n", 64, Lines{"ok", "", "next"},
                Lines{"ok", "next"}, 1, 0},
        CutCase{"OverlongUnfinishedLine", "ok\n" + kLongLine, 64, Lines{"ok"}, Lines{"ok"}, 1, 0},
        CutCase{"LongestLineThatFits", std::string(62, 'y') + "\n", 64, Lines{std::string(62, 'y')},
                Lines{std::string(62, 'y')}, 0, 0},
        CutCase{"OneByteTooLong", std::string(63, 'y') + "\nz\n", 64, Lines{"z"}, Lines{"z"}, 1, 0},
        CutCase{"TwoOverlongLines", kLongLine + "\n" + kLongLine + "\n", 64, Lines{}, Lines{}, 2, 0}),
    halvtest::CaseName());

TEST(LineCutter, LongStreamsCrossTheScannersBlocksAndChunks)
{
    // Lines of every length around the 64-byte blocks, in a buffer larger
    // than one scan chunk.
    std::string stream;
    std::vector<std::string> want;
    for (int n = 0; n < 300; ++n) {
        // The letter changes with each length, so a byte that slips into a neighbouring line shows
        // in the comparison.
        want.push_back(std::string(size_t(n), char('a' + n % 26)));
        // Every third line ends in CRLF. Its LF then ends an empty line, which Drop leaves out, so
        // both kinds of end give the same list.
        stream += want.back() + (n % 3 == 0 ? "\r\n" : "\n");
    }
    // The stream is 45250 bytes: 44850 of text, 300 LFs and 100 CRs. 70000 therefore feeds it in
    // one call, well past the capacity of 8192.
    for (const size_t piece : {size_t(7), size_t(4095), size_t(70000)}) {
        const Cut got = cutAll(stream, piece, 8192, LineCutter::EmptyLines::Drop);
        std::vector<std::string> nonEmpty;
        for (const auto& w : want)
            if (!w.empty())
                nonEmpty.push_back(w);
        EXPECT_EQ(got.lines, nonEmpty) << piece;
        EXPECT_EQ(got.overlong, 0u);
    }
}

TEST(LineCutter, RunsOfLineEndsFillWholeBlocks)
{
    // Without empty lines a run of ends is one line end, however many blocks
    // it fills; with them each further end is an empty line.
    std::string stream;
    std::vector<std::string> keep, drop;
    for (const int run : {1, 2, 63, 64, 65, 127, 128, 129, 300, 4097}) {
        const std::string line = "L" + std::to_string(run);
        stream += line;
        // The run starts with CR and alternates: a run of 1 is a lone CR, a run of 2 is a CRLF.
        for (int i = 0; i < run; ++i)
            stream += i % 2 ? '\n' : '\r';
        drop.push_back(line);
        keep.push_back(line);
        // The first end closes the line itself and each later one closes an empty line, so a run
        // of 64 adds 63 empty lines.
        keep.insert(keep.end(), size_t(run - 1), std::string());
    }
    for (const size_t piece : {size_t(1), size_t(64), size_t(4095), size_t(70000)}) {
        EXPECT_EQ(cutAll(stream, piece, 8192, LineCutter::EmptyLines::Drop).lines, drop) << piece;
        EXPECT_EQ(cutAll(stream, piece, 8192, LineCutter::EmptyLines::Keep).lines, keep) << piece;
    }
}

TEST(LineCutter, AStoppingCallbackEndsTheCutAndAResetForgetsTheRest)
{
    LineCutter cutter(64, LineCutter::EmptyLines::Drop);
    std::vector<std::string> lines;
    const std::string first = "a\nstop\nlost\npart";
    // The 16 bytes go straight into the cutter's own buffer, which holds 64; Cut is then told only
    // how many arrived.
    std::memcpy(cutter.ReceiveAt(), first.data(), first.size());
    const bool whole = cutter.Cut(int(first.size()), [&](const char* line, size_t n) {
        lines.emplace_back(line, n);
        if (lines.back() == "stop") {
            cutter.Reset(); // as a link closed by the consumer does
            return false;
        }
        return true;
    });
    EXPECT_FALSE(whole);
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "stop"}));
    // Without the Reset inside the callback the unfinished "part" could remain; the cut must not
    // put it back after the callback has returned false.
    EXPECT_EQ(cutter.Kept(), 0);
    // A leftover would show here as "partnew" in place of "new".
    cutter.Feed("new\n", 4, [&](const char* line, size_t n) {
        lines.emplace_back(line, n);
        return true;
    });
    EXPECT_EQ(lines.back(), "new");
}

namespace {

struct LfOnlyCase {
    const char* name;
    std::string stream;
    Lines keep, drop;
};

struct LineCutterLfOnly : ::testing::TestWithParam<LfOnlyCase> {};

} // namespace

// The last piece size is the whole stream. A CR is an ordinary byte in this mode, so "\r\n" gives
// a line of one CR, which is not empty and stays under Drop as well.
TEST_P(LineCutterLfOnly, KeepsTheCrInItsLine)
{
    const LfOnlyCase& c = GetParam();
    for (size_t piece : {size_t{1}, size_t{2}, size_t{3}, c.stream.size()}) {
        EXPECT_EQ(cutAll(c.stream, piece, 64, LineCutter::EmptyLines::Keep, LineCutter::LineEnds::LfOnly).lines,
                  c.keep) << "piece " << piece;
        EXPECT_EQ(cutAll(c.stream, piece, 64, LineCutter::EmptyLines::Drop, LineCutter::LineEnds::LfOnly).lines,
                  c.drop) << "piece " << piece;
    }
}

INSTANTIATE_TEST_SUITE_P(LineCutter, LineCutterLfOnly,
                         ::testing::Values(LfOnlyCase{"CRLF", "a\r\nb\r\n", Lines{"a\r", "b\r"}, Lines{"a\r", "b\r"}},
                                           LfOnlyCase{"LoneCRInsideALine", "a\rb\n", Lines{"a\rb"}, Lines{"a\rb"}},
                                           LfOnlyCase{"EmptyLines", "a\n\n\nb\n", Lines{"a", "", "", "b"}, Lines{"a", "b"}},
                                           LfOnlyCase{"ACRAloneIsALine", "\r\n", Lines{"\r"}, Lines{"\r"}}),
                         halvtest::CaseName());

TEST(LineCutter, LfOnlyCountsOnlyLfsAcrossTheScannersBlocks)
{
    using V = std::vector<std::string>;
    // Across the scanner's blocks: only LFs count, wherever they fall.
    std::string stream;
    V want;
    for (int i = 0; i < 3000; ++i) {
        // The CR is part of the expected line, and the filler of 0 to 96 bytes moves the LF
        // through the 64-byte blocks.
        std::string line = "Q,SYM" + std::to_string(i) + std::string(size_t(i % 97), 'x') + "\r";
        stream += line + "\n";
        want.push_back(line);
    }
    // 4093 is three less than 64 times 64, so each receive border falls three bytes earlier in its
    // block than the one before.
    EXPECT_EQ(cutAll(stream, 4093, 16384, LineCutter::EmptyLines::Drop, LineCutter::LineEnds::LfOnly).lines, want);
}
