/*
 * Derives a strip layout from its number. Layouts 5 to 8 repeat the line counts of 1 to 4 in large
 * fonts: 7 gives index 6 % 4 = 2, so 2 lines. WithFonts leaves lines at its default, which
 * ForAppState then sets.
 */
#include "controls/ticker/engine/tickerlayout.h"

namespace halv::ticker {

TickerLayout TickerLayout::ForAppState(int appState)
{
    if (appState < 1 || appState > 8)
        appState = 1;
    constexpr int kLines[] = {4, 3, 2, 2};
    TickerLayout layout = WithFonts(appState, appState > 4);
    layout.lines = kLines[(appState - 1) % 4];
    return layout;
}

TickerLayout TickerLayout::WithFonts(int appState, bool largeFonts)
{
    TickerLayout layout;
    layout.appState = appState;
    layout.largeFonts = largeFonts;
    if (largeFonts) {
        layout.cellChars = appState == 8 ? 23 : 14;
        layout.lineGap = 1;
        layout.fractionOffset = 5;
    } else {
        layout.cellChars = appState == 4 ? 27 : 17;
        layout.lineGap = 2;
        layout.fractionOffset = 0;
    }
    return layout;
}

} // namespace halv::ticker
