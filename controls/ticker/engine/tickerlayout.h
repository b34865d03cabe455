#pragma once

// The eight layouts of the strip: how many lines a cell has, which font set
// it uses and how wide a cell is, all following from the layout number.

namespace halv::ticker {

struct TickerLayout {
    int appState = 1;       // 1 to 8
    int lines = 4;          // 2, 3 or 4
    bool largeFonts = false;
    int cellChars = 17;     // cell width in average characters
    int lineGap = 2;
    int fractionOffset = 0; // pixels the fraction part sits lower

    // A layout outside 1 to 8 is layout 1.
    static TickerLayout ForAppState(int appState);
    // The font set alone picks the cell width, gap and offset.
    static TickerLayout WithFonts(int appState, bool largeFonts);
    // Layouts that draw the size on a line of its own, the change, "size @ price".
    bool DrawsSizeLine() const { return appState == 1 || appState == 2 || appState == 5 || appState == 6; }
    bool DrawsChange() const { return appState == 1 || appState == 5; }
    bool SizeAtPrice() const { return appState == 4 || appState == 8; }
    static int Next(int appState) { return appState >= 8 || appState < 1 ? 1 : appState + 1; }
};

} // namespace halv::ticker
