#pragma once

// "Data", the chart's request settings for each of the five data types:
// the same steps as time and sales' page (GeneralPageModel), with the
// chart's own range message and its daily filter open to every request form.

#include "common/propertypage.h"
#include "controls/timesales/pages/generalpagemodel.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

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
    QButtonGroup* m_modes;
    QRadioButton* m_datapointsRadio;
    QRadioButton* m_daysRadio;
    QRadioButton* m_rangeRadio;
    QLineEdit* m_datapoints;
    QLabel* m_unit;
    QSpinBox* m_days;
    QDateTimeEdit* m_startDate;
    QDateTimeEdit* m_startTime;
    QDateTimeEdit* m_stopDate;
    QDateTimeEdit* m_stopTime;
    QCheckBox* m_filter;
    QDateTimeEdit* m_filterStart;
    QDateTimeEdit* m_filterStop;
    QCheckBox* m_extended;
    QLabel* m_streamingNote;
    QCheckBox* m_exchangeFormat;
    QCheckBox* m_saveAsDefault;
};

} // namespace halv::chart
