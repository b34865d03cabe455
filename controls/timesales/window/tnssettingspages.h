#pragma once

// What the Settings command hands to the "General" and "Colors" pages
// before the sheet runs, and what it takes back after OK.

namespace halv::timesales {

class CColorsPage;
class CGeneralPage;
class CTNSSettings;

class CTNSSettingsPages {
public:
    // intervalIndex: the settings bar's interval selection.
    static void Fill(const CTNSSettings& settings, int intervalIndex, CGeneralPage& general,
                     CColorsPage& colors);
    // Returns the interval index the page chose, for the settings bar.
    static int TakeBack(CGeneralPage& general, const CColorsPage& colors,
                        CTNSSettings& settings);
};

} // namespace halv::timesales
