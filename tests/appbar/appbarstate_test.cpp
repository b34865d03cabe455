// The stored docking record: its exact bytes, round trips, and how a saved
// "Toolbar" value of any length is read.
#include "appbar/appbar.h"
#include "appbar/appbarstate.h"
#include "platform/registrystore.h"

#include <gtest/gtest.h>

using namespace halv;

namespace {

// Gives each thickness its own value, and the bottom one four different bytes, so that a swapped
// field or a wrong byte order shows in the byte comparison. The negative left edge does the same
// for the sign.
AppBarState sample()
{
    AppBarState s;
    s.edge = ABE_FLOAT;
    s.autoHide = 1;
    s.alwaysOnTop = 1;
    s.thicknessLeft = 36;
    s.thicknessTop = 37;
    s.thicknessRight = 38;
    s.thicknessBottom = 0x01020304;
    // Kept as four edges, not as a size: right is -300 + 262 = -38 and bottom is 120 + 259 = 379,
    // one past the last pixel.
    s.setFloatRect(QRect(-300, 120, 262, 259));
    return s;
}

// Stores the bytes as given, with no check of length or content, so that tests can plant records
// the loader has to refuse. A failed ASSERT leaves only this helper; the calling test runs on.
void storeToolbar(const QByteArray& bytes)
{
    RegValue value;
    value.name = QStringLiteral("Toolbar");
    value.type = REG_BINARY_T;
    value.data = bytes;
    ASSERT_EQ(RegistryStore::writeValue(RegRoot::CurrentUser, CAppBar::InterfaceKey(), value),
              kRegSuccess);
}

AppBarState defaults()
{
    AppBarState s;
    s.edge = ABE_FLOAT;
    s.setFloatRect(QRect(0, 0, 262, 259));
    return s;
}

} // namespace

TEST(AppBarState, ExactBytes)
{
    const QByteArray expected = QByteArray::fromHex("30000000"  // size 48
                                                    "feffffff"  // edge -2
                                                    "01000000"  // auto-hide
                                                    "01000000"  // always on top
                                                    "24000000"  // thickness left 36
                                                    "25000000"  // top 37
                                                    "26000000"  // right 38
                                                    "04030201"  // bottom
                                                    "d4feffff"  // float left -300
                                                    "78000000"  // top 120
                                                    "daffffff"  // right -38
                                                    "7b010000"); // bottom 379
    EXPECT_EQ(sample().toBytes(), expected);
    EXPECT_EQ(sample().floatRight, -38);
    EXPECT_EQ(AppBarState().toBytes().size(), 48);
}

TEST(AppBarState, RoundTripAndPartialOverlay)
{
    AppBarState read;
    read.overlay(sample().toBytes());
    EXPECT_EQ(read, sample());
    EXPECT_EQ(read.floatRect(), QRect(-300, 120, 262, 259));

    // A short value replaces only the leading fields it holds.
    AppBarState partial = defaults();
    // Twelve bytes hold the size, the edge and the auto-hide flag. The always-on-top flag starts
    // at byte 12, so it keeps its 0.
    partial.overlay(sample().toBytes().left(12));
    EXPECT_EQ(partial.edge, ABE_FLOAT);
    EXPECT_EQ(partial.autoHide, 1);
    EXPECT_EQ(partial.alwaysOnTop, 0);
    EXPECT_EQ(partial.floatRect(), QRect(0, 0, 262, 259));

    // Bytes past 48 are not part of the record.
    AppBarState longer;
    longer.overlay(sample().toBytes() + QByteArray(8, '\x7f'));
    EXPECT_EQ(longer, sample());
}

TEST(AppBarState, ThicknessByEdge)
{
    AppBarState s = sample();
    EXPECT_EQ(s.thickness(0), 36);
    EXPECT_EQ(s.thickness(1), 37);
    EXPECT_EQ(s.thickness(2), 38);
    EXPECT_EQ(s.thickness(3), 0x01020304);
    EXPECT_EQ(s.thickness(ABE_FLOAT), 0);
    s.setThickness(2, 99);
    // A floating bar has no thickness, so this call must change nothing. The byte comparison below
    // covers the whole record, not just the right thickness.
    s.setThickness(ABE_FLOAT, 5);
    EXPECT_EQ(s.thicknessRight, 99);
    EXPECT_EQ(s.toBytes(), [] { AppBarState t = sample(); t.thicknessRight = 99; return t.toBytes(); }());
}

TEST(AppBarState, LoadToolbarStateReadsOnlyAWholeRecord)
{
    AppBarState state = defaults();
    // Relies on no "Toolbar" value being stored yet; the state passed in then comes back as it
    // was.
    EXPECT_FALSE(CAppBar::LoadToolbarState(state));
    EXPECT_EQ(state, defaults());

    AppBarState docked = sample();
    docked.edge = 0;
    storeToolbar(docked.toBytes());
    EXPECT_TRUE(CAppBar::LoadToolbarState(state));
    EXPECT_EQ(state, docked);
}

TEST(AppBarState, AShortValueOverwritesItsLeadingFieldsAndCountsAsNotRead)
{
    AppBarState docked = sample();
    docked.edge = 1;
    // Sixteen bytes end just before the left thickness. The size field inside them still says 48,
    // so it is the length of the value that marks it as short.
    storeToolbar(docked.toBytes().left(16));
    AppBarState state = defaults();
    // False does not mean the state is untouched: edge and flags have already been replaced. A
    // caller that wants clean defaults after a failure must set them again.
    EXPECT_FALSE(CAppBar::LoadToolbarState(state));
    EXPECT_EQ(state.edge, 1);
    EXPECT_EQ(state.alwaysOnTop, 1);
    EXPECT_EQ(state.thicknessLeft, 0);
    EXPECT_EQ(state.floatRect(), QRect(0, 0, 262, 259));
}

TEST(AppBarState, ALongerValueOrAnUnknownEdgeIsNotUsed)
{
    // At 52 bytes nothing is copied, unlike the short value, which is copied as far as it goes.
    storeToolbar(sample().toBytes() + QByteArray(4, '\0'));
    AppBarState state = defaults();
    EXPECT_FALSE(CAppBar::LoadToolbarState(state));
    EXPECT_EQ(state, defaults());

    // The same state goes through all three rounds, so each refusal must leave it whole. The value
    // -1 lies between floating (-2) and the first docked edge (0).
    for (int edge : {-1, 4, 77}) {
        AppBarState bad = sample();
        bad.edge = edge;
        storeToolbar(bad.toBytes());
        EXPECT_FALSE(CAppBar::LoadToolbarState(state)) << edge;
        EXPECT_EQ(state, defaults()) << edge;
    }
}
