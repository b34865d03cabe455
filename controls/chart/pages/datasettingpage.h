#pragma once

// "Data", the chart's request settings for each of the five data types:
// the same steps as time and sales' page (GeneralPageModel), with the
// chart's own range message and its daily filter open to every request form.

#include "common/propertypage.h"
#include "controls/timesales/pages/generalpagemodel.h"
#include "controls/timesales/pages/requestoptionsbox.h"

class QCheckBox;
class QComboBox;
class QLabel;

namespace halv::chart {

class CDataSettingPage : public halv::PropertyPage {
    Q_OBJECT
public:
    explicit CDataSettingPage(QWidget* parent = nullptr);

    timesales::GeneralPageValues& values() { return m_model.values; }

    void OnInitPage() override;
    bool OnApply() override;
    void OnClear();

private:
    void Pull();
    void Push();
    template <typename Step> void Run(Step step);

    timesales::GeneralPageModel m_model;
    bool m_pushing = false;

    QComboBox* m_dataType;
    QComboBox* m_interval;
    timesales::CRequestOptionsBox* m_load;
    QCheckBox* m_extended;
    QLabel* m_streamingNote;
    QCheckBox* m_exchangeFormat;
    QCheckBox* m_saveAsDefault;
};

} // namespace halv::chart
