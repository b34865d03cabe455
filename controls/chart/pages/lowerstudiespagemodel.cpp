/*
 * Keeps the two study lists, the selected list and row, and a panel of raw control contents for
 * the current study. On a change of study, StorePanel writes the panel into values for the study
 * being left, then MakeCurrent moves the selection and Rebuild fills the panel for the new one.
 * That order matters, because StorePanel goes by values.currentStudy. Open has to run first, since
 * it splits the studies between the lists and sets the selected row. Accept stores the panel once
 * more before it tests the MACD periods.
 */
#include "controls/chart/pages/lowerstudiespagemodel.h"

#include "controls/chart/pages/chartpagetexts.h"
#include "platform/leadingnumber.h"

#include <algorithm>

namespace halv::chart {

namespace {

// Indexed by study number, so the rows must stay in that order. A period of 0 belongs to a null
// preset and is not used, because Choose and StorePanel test the preset's text first. The MACD row
// holds only the third number of each caption, 9; the first two are in the tables below.
constexpr StudyPanel kPanels[kStudyTypes] = {
    {"RSI Properties...", "Lookback period:", {"14", "9", "25"}, {14, 9, 25}, "Custom", kPeriodMax, true, false,
     false, false, {"Upper level:", "Lower level:", nullptr, nullptr}},
    {"Momentum Properties...", "Lookback period:", {"10", "30", nullptr}, {10, 30, 0}, "Custom", kPeriodMax, false,
     false, false, false, {"Zero level color:", nullptr, nullptr, nullptr}},
    {"ROC Properties...", "Lookback period:", {"10", "30", nullptr}, {10, 30, 0}, "Custom", kPeriodMax, false, false,
     false, false, {"Color of 100% :", nullptr, nullptr, nullptr}},
    {"OBV Properties...", "Smoothing period:", {"9", nullptr, nullptr}, {9, 0, 0}, "Custom", kPeriodMax, false,
     false, false, false, {"Zero level color:", nullptr, nullptr, nullptr}},
    {"MACD Properties...", "Periods:", {"buy (8, 17, 9)", "sell (12, 25, 9)", nullptr}, {9, 9, 0}, "custom",
     kPeriodMax, false, false, false, true, {"Signal line color:", "Histogram color:", nullptr, nullptr}},
    {"STO Properties...", "Lookback period:", {"5", "10", "25"}, {5, 10, 25}, "Custom", kPeriodMax, true, true,
     false, false, {"Upper level:", "Lower level:", "Color of %D line:", "Color of %K line:"}},
    {"Volume Properties...", nullptr, {"For all data", nullptr, nullptr}, {1, 0, 0}, "Custom", kVolumePeriodMax,
     false, false, true, false, {"Average color:", nullptr, nullptr, nullptr}},
    {"Money Flow Properties...", "Lookback period:", {"14", nullptr, nullptr}, {14, 0, 0}, "Custom", kPeriodMax,
     false, false, false, false, {"Positive Flow color:", "Negative Flow color:", nullptr, nullptr}},
    {"MFI Properties...", "Lookback period:", {"14", nullptr, nullptr}, {14, 0, 0}, "Custom", kPeriodMax, true,
     false, false, false, {"Upper level:", "Lower level:", nullptr, nullptr}},
    {"ADX Properties...", "Smoothing period:", {"14", nullptr, nullptr}, {14, 0, 0}, "Custom", kPeriodMax, false,
     false, false, false, {"+ DI color:", "-  DI color:", nullptr, nullptr}},
};

// Indexed by choice - 1: MACD preset 2 gives 12 and 25. A third MACD preset would need a third
// entry in both tables.
constexpr int kMacdPresetShort[] = {8, 12};
constexpr int kMacdPresetLong[] = {17, 25};

bool ValidStudy(int s)
{
    return s >= 0 && s < kStudyTypes;
}

// Non-numbers read as 0; every typed number is held within its spin.
int Typed(const QString& text, int min, int max)
{
    // With limits 2 and 99, "abc" reads as 0 and becomes 2, and "150" becomes 99.
    return std::clamp(Atoi(QStringView(text)), min, max);
}

} // namespace

const StudyPanel& LowerStudiesPageModel::Panel(int study)
{
    // An invalid study number gets the first row, so the reference can be used for any argument.
    return kPanels[ValidStudy(study) ? study : 0];
}

// The slots follow the order of colorLabels in kPanels: for Stochastics, button 2 is the %D line
// and button 3 the %K line. The pointers lead into values, so writing through one changes the
// stored colour at once.
std::uint32_t* LowerStudiesPageModel::ColorSlot(int study, int button)
{
    LowerStudiesValues& v = values;
    std::array<std::uint32_t*, 4> found{};
    switch (study) {
    case kRsiStudy: found = {&v.rsiUpperColor, &v.rsiLowerColor, nullptr, nullptr}; break;
    case kMomentumStudy: found = {&v.momentumZeroColor, nullptr, nullptr, nullptr}; break;
    case kRocStudy: found = {&v.rocColor, nullptr, nullptr, nullptr}; break;
    case kObvStudy: found = {&v.obvZeroColor, nullptr, nullptr, nullptr}; break;
    case kMacdStudy: found = {&v.macdSignalColor, &v.macdHistogramColor, nullptr, nullptr}; break;
    case kStochasticsStudy: found = {&v.stoUpperColor, &v.stoLowerColor, &v.stoDColor, &v.stoKColor}; break;
    case kVolumeStudy: found = {&v.volumeAverageColor, nullptr, nullptr, nullptr}; break;
    case kMoneyFlowStudy: found = {&v.positiveFlowColor, &v.negativeFlowColor, nullptr, nullptr}; break;
    case kMfiStudy: found = {&v.mfiUpperColor, &v.mfiLowerColor, nullptr, nullptr}; break;
    case kAdxStudy: found = {&v.plusDIColor, &v.minusDIColor, nullptr, nullptr}; break;
    default: break;
    }
    return button >= 0 && button < 4 ? found[size_t(button)] : nullptr;
}

void LowerStudiesPageModel::Open()
{
    std::vector<int> shown;
    // Drops invalid numbers and repeats but keeps the order: 3, -1, 3, 0 becomes 3, 0.
    for (int s : values.displayed)
        if (ValidStudy(s) && std::find(shown.begin(), shown.end(), s) == shown.end())
            shown.push_back(s);
    values.displayed = shown;
    m_available.clear();
    // Whatever is not displayed is available, so each study is in exactly one list; Add and Remove
    // keep this by moving entries.
    for (int s = 0; s < kStudyTypes; ++s)
        if (std::find(shown.begin(), shown.end(), s) == shown.end())
            m_available.push_back(s);
    // Falls back to the top displayed study, or to the first available one. If nothing is
    // displayed, every study is available, so front() has an element.
    if (!ValidStudy(values.currentStudy))
        values.currentStudy = shown.empty() ? m_available.front() : shown.front();
    // The current study is valid by now, so if this search fails, the one in the available list
    // finds it.
    const auto at = std::find(shown.begin(), shown.end(), values.currentStudy);
    if (at != shown.end())
        MakeCurrent(kDisplayed, int(at - shown.begin()));
    else
        MakeCurrent(kAvailable, int(std::find(m_available.begin(), m_available.end(), values.currentStudy) -
                                    m_available.begin()));
}

// The row must exist, as it is used without a test. The panel is overwritten by Rebuild, so edits
// to the study being left have to be stored before this call.
void LowerStudiesPageModel::MakeCurrent(List list, int row)
{
    m_list = list;
    m_row = row;
    values.currentStudy = ListOf(list)[size_t(row)];
    Rebuild();
}

void LowerStudiesPageModel::Select(List list, int row)
{
    if (row < 0 || row >= int(ListOf(list).size()))
        return;
    StorePanel();
    MakeCurrent(list, row);
}

void LowerStudiesPageModel::Add()
{
    if (m_list != kAvailable || m_row < 0 || m_available.empty())
        return;
    StorePanel();
    values.displayed.push_back(m_available[size_t(m_row)]);
    m_available.erase(m_available.begin() + m_row);
    // The selection keeps its row number, which now holds the next study, or steps back from the
    // end: moving row 2 of three leaves two and selects row 1. With nothing left to add, the top
    // displayed study becomes current.
    if (m_available.empty())
        MakeCurrent(kDisplayed, 0);
    else
        MakeCurrent(kAvailable, std::min(m_row, int(m_available.size()) - 1));
}

void LowerStudiesPageModel::Remove()
{
    if (m_list != kDisplayed || m_row < 0 || values.displayed.empty())
        return;
    StorePanel();
    // Goes to the end of the available list, not to its place by number; that order returns with
    // the next Open.
    m_available.push_back(values.displayed[size_t(m_row)]);
    values.displayed.erase(values.displayed.begin() + m_row);
    // The available list holds at least the study just removed, so row 0 exists.
    if (values.displayed.empty())
        MakeCurrent(kAvailable, 0);
    else
        MakeCurrent(kDisplayed, std::min(m_row, int(values.displayed.size()) - 1));
}

void LowerStudiesPageModel::Up()
{
    auto& list = values.displayed;
    if (m_list != kDisplayed || list.size() < 2)
        return;
    const int n = int(list.size());
    // The top study wraps round to the bottom: 4, 7, 2 becomes 7, 2, 4. In both branches m_row
    // follows the moved study, so currentStudy and the panel stay right without a rebuild.
    if (m_row == 0) {
        std::rotate(list.begin(), list.begin() + 1, list.end());
        m_row = n - 1;
    } else {
        std::swap(list[size_t(m_row)], list[size_t(m_row - 1)]);
        --m_row;
    }
}

void LowerStudiesPageModel::Down()
{
    auto& list = values.displayed;
    if (m_list != kDisplayed || list.size() < 2)
        return;
    const int n = int(list.size());
    // The bottom study wraps round to the top: 4, 7, 2 becomes 2, 4, 7.
    if (m_row == n - 1) {
        std::rotate(list.rbegin(), list.rbegin() + 1, list.rend());
        m_row = 0;
    } else {
        std::swap(list[size_t(m_row)], list[size_t(m_row + 1)]);
        ++m_row;
    }
}

void LowerStudiesPageModel::ToggleShow()
{
    if (m_list == kAvailable)
        Add();
    else
        Remove();
}

void LowerStudiesPageModel::Choose(int choice)
{
    const int s = values.currentStudy;
    const StudyPanel& p = Panel(s);
    // Refusing presets the study does not offer also keeps the two-entry MACD tables in range,
    // since MACD has no third preset.
    if (choice < 0 || choice > 3 || (choice > 0 && !p.presets[size_t(choice - 1)]))
        return;
    panel.choice = choice;
    values.preset[size_t(s)] = choice;
    // The custom period is not touched yet; StorePanel reads it from the typed text.
    if (choice == 0)
        return;
    values.period[size_t(s)] = p.presetPeriods[size_t(choice - 1)];
    if (s == kMacdStudy) {
        values.macdShort = kMacdPresetShort[choice - 1];
        values.macdLong = kMacdPresetLong[choice - 1];
    }
}

void LowerStudiesPageModel::StorePanel()
{
    const int s = values.currentStudy;
    if (!ValidStudy(s))
        return;
    const StudyPanel& p = Panel(s);
    const size_t i = size_t(s);
    values.preset[i] = panel.choice;
    // customPeriod is written only for the custom choice, so a preset leaves the last custom
    // number in place for later.
    if (panel.choice == 0) {
        values.customPeriod[i] = values.period[i] = Typed(panel.customText, kPeriodMin, p.customMax);
    } else if (p.presets[size_t(panel.choice - 1)]) {
        values.period[i] = p.presetPeriods[size_t(panel.choice - 1)];
    }
    switch (s) {
    case kRsiStudy:
        values.rsiUpper = Typed(panel.upperText, kLevelMin, kLevelMax);
        values.rsiLower = Typed(panel.lowerText, kLevelMin, kLevelMax);
        break;
    case kMacdStudy:
        // Custom periods are remembered apart from those in force, so a preset replaces only
        // macdShort and macdLong. The test against 2 keeps the index within the tables.
        if (panel.choice == 0) {
            values.macdCustomShort = values.macdShort = Typed(panel.shortText, kLevelMin, kLevelMax);
            values.macdCustomLong = values.macdLong = Typed(panel.longText, kLevelMin, kLevelMax);
        } else if (panel.choice <= 2) {
            values.macdShort = kMacdPresetShort[panel.choice - 1];
            values.macdLong = kMacdPresetLong[panel.choice - 1];
        }
        break;
    case kStochasticsStudy:
        values.stoFast = panel.fast;
        values.stoUpper = Typed(panel.upperText, kLevelMin, kLevelMax);
        values.stoLower = Typed(panel.lowerText, kLevelMin, kLevelMax);
        break;
    case kVolumeStudy:
        values.showVolumeAverage = panel.showAverage;
        break;
    case kMfiStudy:
        values.mfiUpper = Typed(panel.upperText, kLevelMin, kLevelMax);
        values.mfiLower = Typed(panel.lowerText, kLevelMin, kLevelMax);
        break;
    // The other studies have only the preset and period stored above. Colours are not in the
    // panel, as ColorSlot gives direct access to them.
    default:
        break;
    }
}

void LowerStudiesPageModel::Rebuild()
{
    const int s = values.currentStudy;
    const size_t i = size_t(s);
    const StudyPanel& p = Panel(s);
    panel.choice = values.preset[i];
    // A stored choice the study does not offer becomes preset 1, which every row of kPanels has:
    // OBV with a stored 2 opens on "9".
    if (panel.choice < 0 || panel.choice > 3 || (panel.choice > 0 && !p.presets[size_t(panel.choice - 1)]))
        panel.choice = 1;
    panel.customText = QString::number(values.customPeriod[i]);
    // Cleared first, so a study without levels does not show those of the study before.
    panel.upperText.clear();
    panel.lowerText.clear();
    if (s == kRsiStudy) {
        panel.upperText = QString::number(values.rsiUpper);
        panel.lowerText = QString::number(values.rsiLower);
    } else if (s == kStochasticsStudy) {
        panel.upperText = QString::number(values.stoUpper);
        panel.lowerText = QString::number(values.stoLower);
    } else if (s == kMfiStudy) {
        panel.upperText = QString::number(values.mfiUpper);
        panel.lowerText = QString::number(values.mfiLower);
    }
    // Shows the custom pair even while a preset is in force, so turning to custom brings back the
    // user's own numbers.
    panel.shortText = QString::number(values.macdCustomShort);
    panel.longText = QString::number(values.macdCustomLong);
    panel.fast = values.stoFast;
    panel.showAverage = values.showVolumeAverage;
}

bool LowerStudiesPageModel::PresetsEnabled() const
{
    if (!ShowChecked())
        return false;
    // For Volume the presets also depend on the average switch, read from the panel so that a
    // change counts before it is stored.
    return values.currentStudy != kVolumeStudy || panel.showAverage;
}

std::optional<QString> LowerStudiesPageModel::Accept()
{
    StorePanel();
    // Tested whether or not MACD is displayed, and equal periods are refused too: 12 and 12 gives
    // the message. The values stay written even then.
    if (values.macdShort >= values.macdLong)
        return QString::fromLatin1(kMacdOrder);
    return std::nullopt;
}

} // namespace halv::chart
