#pragma once

// The chart's data-settings bar: the data kind and the minute interval.
// Choices are reported to the chart window by message.

#include "platform/windowmessages.h"

#include <QWidget>

class QComboBox;

namespace halv::chart {

class CSettingDlgBar : public QWidget {
    Q_OBJECT
public:
    CSettingDlgBar(QWidget* parent, Hwnd chartWindow);

    QComboBox* DataTypeBox() const { return m_dataType; }
    QComboBox* IntervalBox() const { return m_interval; }

private:
    QComboBox* m_dataType = nullptr;
    QComboBox* m_interval = nullptr;
};

} // namespace halv::chart
