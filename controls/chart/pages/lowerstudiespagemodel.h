#pragma once

// What the "Lower Studies" page holds and does, without its widgets: the
// displayed and available study lists with Add, Remove, Up and Down, the one
// property panel of the current study (what it shows per study, its presets
// and custom periods, levels and switches), storing the panel when a study
// is left, and the MACD test at OK.

#include "controls/chart/studies/studyconstants.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace halv::chart {

struct LowerStudiesValues {
    std::vector<int> displayed; // study types, top to bottom
    int currentStudy = 0;
    std::array<int, kStudyTypes> period{};
    std::array<int, kStudyTypes> customPeriod{};
    std::array<int, kStudyTypes> preset{}; // 0 custom, 1 to 3 the study's presets
    int rsiUpper = 70, rsiLower = 30;
    std::uint32_t rsiUpperColor = 0, rsiLowerColor = 0;
    std::uint32_t momentumZeroColor = 0, rocColor = 0, obvZeroColor = 0;
    int macdShort = 8, macdLong = 17, macdCustomShort = 38, macdCustomLong = 78;
    std::uint32_t macdSignalColor = 0, macdHistogramColor = 0;
    bool stoFast = false;
    int stoUpper = 80, stoLower = 20;
    std::uint32_t stoUpperColor = 0, stoLowerColor = 0, stoDColor = 0, stoKColor = 0;
    std::uint32_t volumeAverageColor = 0;
    bool showVolumeAverage = true;
    std::uint32_t positiveFlowColor = 0, negativeFlowColor = 0;
    int mfiUpper = 80, mfiLower = 20;
    std::uint32_t mfiUpperColor = 0, mfiLowerColor = 0;
    std::uint32_t plusDIColor = 0, minusDIColor = 0;
};

// How the panel looks for one study.
struct StudyPanel {
    const char* title;
    const char* periodLabel; // null: none
    std::array<const char*, 3> presets; // null: not offered
    std::array<int, 3> presetPeriods;
    const char* customText;
    int customMax;
    bool levels;     // "Upper level:" and "Lower level:" rows, with colours 0 and 1
    bool slowFast;
    bool showAverage;
    bool macdPeriods; // "short:", "long:" and "signal:"
    std::array<const char*, 4> colorLabels; // null: button unused
};

// What the panel's controls hold.
struct LowerPanelControls {
    int choice = 1;
    QString customText, upperText, lowerText, shortText, longText;
    bool fast = false;
    bool showAverage = true;
};

class LowerStudiesPageModel {
public:
    enum List { kAvailable, kDisplayed };

    LowerStudiesValues values;
    LowerPanelControls panel;

    static const StudyPanel& Panel(int study);
    // The colour a panel button shows for the study; null when unused.
    std::uint32_t* ColorSlot(int study, int button);

    // Fills the lists and selects the current study.
    void Open();
    const std::vector<int>& Available() const { return m_available; }
    const std::vector<int>& Displayed() const { return values.displayed; }
    List SelectedList() const { return m_list; }
    int SelectedRow() const { return m_row; }

    void Select(List list, int row);
    void Add();
    void Remove();
    void Up();
    void Down();
    // "Show": adds the current study when hidden, removes it when shown.
    void ToggleShow();
    // A preset radio (1 to 3) or the custom one (0).
    void Choose(int choice);
    // The panel into the current study's values; typed periods and levels
    // are kept within their spins' ranges.
    void StorePanel();

    bool ShowChecked() const { return m_list == kDisplayed; }
    bool AddEnabled() const { return m_list == kAvailable && !m_available.empty(); }
    bool RemoveEnabled() const { return m_list == kDisplayed; }
    bool UpDownEnabled() const { return m_list == kDisplayed && values.displayed.size() > 1; }
    bool PresetsEnabled() const;
    bool CustomEnabled() const { return PresetsEnabled(); }
    bool LevelsEnabled() const { return ShowChecked(); }

    // OK: the message that keeps the sheet open, or none.
    std::optional<QString> Accept();

private:
    void Rebuild();
    void MakeCurrent(List list, int row);
    std::vector<int>& ListOf(List list) { return list == kAvailable ? m_available : values.displayed; }

    std::vector<int> m_available;
    List m_list = kAvailable;
    int m_row = -1;
};

} // namespace halv::chart
