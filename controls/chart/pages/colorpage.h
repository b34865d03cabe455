#pragma once

// "Colors": the chart's background and grid, the price pane's colours, and
// a data and a label colour per lower study, shown for the study chosen in
// the "Indicator:" list.

#include "common/propertypage.h"
#include "controls/chart/pages/colorpagevalues.h"

#include <array>

class QComboBox;

namespace halv::chart {

class CButtonForColor;

class CColorPage : public halv::PropertyPage {
    Q_OBJECT
public:
    explicit CColorPage(QWidget* parent = nullptr);

    ColorPageValues& values() { return m_values; }

    void OnInitPage() override;

private:
    std::uint32_t* Field(int button);
    void OnStudyChanged(int study);
    void ShowStudyColors();

    ColorPageValues m_values;
    QComboBox* m_study;
    std::array<CButtonForColor*, 9> m_buttons{};
};

} // namespace halv::chart
