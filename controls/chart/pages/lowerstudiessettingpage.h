#pragma once

// "Lower Studies": which studies the chart shows under the price pane and in
// which order, and one property panel for the selected study, rebuilt per
// study. The logic is LowerStudiesPageModel's.

#include "common/propertypage.h"
#include "controls/chart/pages/lowerstudiespagemodel.h"

#include <array>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace halv::chart {

class CButtonForColor;

class CLowerStudiesSettingPage : public halv::PropertyPage {
    Q_OBJECT
public:
    explicit CLowerStudiesSettingPage(QWidget* parent = nullptr);

    LowerStudiesValues& values() { return m_model.values; }
    const LowerStudiesPageModel& model() const { return m_model; }

    void OnInitPage() override;
    bool OnApply() override;

private:
    void Pull();
    void Push();
    template <typename Step> void Run(Step step);

    LowerStudiesPageModel m_model;
    bool m_pushing = false;
    // The panel's rows that a study may not use.
    QWidget* m_showAverageRow = nullptr;
    QWidget* m_periodRow = nullptr;
    std::array<QWidget*, 3> m_presetRows{};
    QWidget* m_customRow = nullptr;
    std::array<QWidget*, 3> m_macdRows{}; // short, long, signal
    QWidget* m_speedRow = nullptr;
    std::array<QWidget*, 4> m_colorRows{};
    QListWidget* m_available;
    QListWidget* m_displayed;
    QPushButton* m_add;
    QPushButton* m_remove;
    QPushButton* m_up;
    QPushButton* m_down;
    QGroupBox* m_panel;
    QCheckBox* m_show;
    QLabel* m_periodLabel;
    QButtonGroup* m_choices;
    std::array<QRadioButton*, 3> m_presets{};
    QRadioButton* m_custom;
    QLabel* m_signalLabel;
    QSpinBox* m_customPeriod;
    QLabel* m_shortLabel;
    QSpinBox* m_short;
    QLabel* m_longLabel;
    QSpinBox* m_long;
    QRadioButton* m_slow;
    QRadioButton* m_fast;
    QCheckBox* m_showAverage;
    std::array<QLabel*, 4> m_colorLabels{};
    std::array<CButtonForColor*, 4> m_colors{};
    QSpinBox* m_upper;
    QSpinBox* m_lower;
};

} // namespace halv::chart
