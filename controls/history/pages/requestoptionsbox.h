#pragma once

// "Load Data Options": how much history a data type loads (datapoints, days
// or a date-time range) and the daily time filter, as shared by the pages
// built on GeneralPageModel. The box copies its widgets to and from the
// model's controls; the page runs the model's steps.

#include "controls/history/pages/generalpagemodel.h"

#include <QGroupBox>

class QButtonGroup;
class QCheckBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace halv::history {

class CRequestOptionsBox : public QGroupBox {
    Q_OBJECT
public:
    // daysText: the unit beside the days spin.
    explicit CRequestOptionsBox(const QString& daysText, QWidget* parent = nullptr);

    void Pull(GeneralPageControls& c) const;
    void Push(const GeneralPageControls& c);

signals:
    void modeClicked(int mode);
    void filterClicked();

private:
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
};

} // namespace halv::history
