#pragma once

// What the "Upper Studies" page holds and does, without its widgets: the
// averages or the bands (one group shown at a time), the seven trendline
// kinds' styles with the selected kind's edits, the deviations text filter
// and the OK tests.

#include "controls/chart/pages/chartpagetexts.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace halv::chart {

struct TrendlineStyle {
    std::uint32_t color = 0;
    int width = 1;
    bool extendable = true;
};

struct UpperStudiesValues {
    bool averagesShown = false;
    bool exponential = false;
    std::array<bool, 3> averageSelected{};
    std::array<int, 3> averagePoints{};
    std::array<std::uint32_t, 3> averageColor{};
    bool bandsShown = false;
    int bandsPeriod = 20;
    double bandsDeviations = 2.0;
    std::uint32_t bandsColor = 0;
    std::array<TrendlineStyle, kTrendlineKinds> kinds{};
    int selectedKind = 0;
    std::uint32_t sampleBackground = 0xFFFFFF;
};

// The selected kind's controls: colour button 337, width edit 320, check 338.
struct KindControls {
    std::uint32_t color = 0;
    int width = 1;
    bool extendable = true;
    bool extendableEnabled = true;
};

class UpperStudiesPageModel {
public:
    UpperStudiesValues values;
    KindControls kind;

    // Kinds 0 to 2 may stop at their last point; the others always run on.
    static bool IsExtendableKind(int k) { return k >= 0 && k <= 2; }

    void Open();
    // The two "Show" checks: showing one group hides the other.
    void ShowAverages(bool on);
    void ShowBands(bool on);
    // The kind combo: the edited kind is saved first.
    void SelectKind(int k);
    void SaveSelectedItem();
    // The width as typed: above the maximum it comes back as the maximum.
    static int ClampWidth(int width);
    // Digits and at most one point: the text is cut at the first other
    // character; the cut position is the caret's.
    static QString FilterDeviations(const QString& text, int* cut = nullptr);

    // OK with the bands period and deviations texts: the message that keeps
    // the sheet open, or none (the values then take the two numbers).
    std::optional<QString> Accept(const QString& periodText, const QString& deviationsText);
};

} // namespace halv::chart
