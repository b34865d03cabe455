#pragma once

// "Upper Studies": the moving averages or the Bollinger bands drawn on the
// price pane, and each trendline kind's colour, width and extension, with
// a sample of the selected kind's line. The logic is UpperStudiesPageModel's.

#include "common/propertypage.h"
#include "controls/chart/pages/upperstudiespagemodel.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

namespace halv::chart {

class CButtonForColor;
class CLinePictureCtrl;

class CUpperStudiesSettingPage : public halv::PropertyPage {
    Q_OBJECT
public:
    explicit CUpperStudiesSettingPage(QWidget* parent = nullptr);

    UpperStudiesValues& values() { return m_model.values; }

    void OnInitPage() override;
    bool OnApply() override;

private:
    void Pull();
    void Push();
    void OnWidthEdited();
    void OnDeviationsEdited();

    UpperStudiesPageModel m_model;
    bool m_pushing = false;
    QCheckBox* m_averagesShown;
    QCheckBox* m_exponential;
    std::array<QCheckBox*, 3> m_averageSelected{};
    std::array<QSpinBox*, 3> m_averagePoints{};
    std::array<CButtonForColor*, 3> m_averageColor{};
    QCheckBox* m_bandsShown;
    QSpinBox* m_bandsPeriod;
    QLineEdit* m_deviations;
    CButtonForColor* m_bandsColor;
    QComboBox* m_kind;
    CButtonForColor* m_kindColor;
    QSpinBox* m_width;
    QCheckBox* m_extendable;
    CLinePictureCtrl* m_sample;
};

} // namespace halv::chart
