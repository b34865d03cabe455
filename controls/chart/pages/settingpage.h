#pragma once

// "General", the first page of the chart's settings sheet: chart type,
// displayed points, grid, value-axis side, scale and scrolling. The logic is
// SettingPageModel's.

#include "common/propertypage.h"
#include "controls/chart/pages/settingpagemodel.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QSpinBox;

namespace halv::chart {

class CSettingPage : public halv::PropertyPage {
    Q_OBJECT
public:
    explicit CSettingPage(QWidget* parent = nullptr);

    SettingPageValues& values() { return m_model.values; }

    void OnInitPage() override;
    bool OnApply() override;

private:
    void Pull();
    void Push();

    SettingPageModel m_model;
    QComboBox* m_chartType;
    QComboBox* m_dataPoints;
    QCheckBox* m_showGrid;
    QComboBox* m_gridStyle;
    QComboBox* m_axisSide;
    QButtonGroup* m_scale;
    QCheckBox* m_resetNow;
    QButtonGroup* m_scrollMode;
    QSpinBox* m_percent;
    QSpinBox* m_increments;
};

} // namespace halv::chart
