/*
 * Builds two drop-down lists, filled from constant tables, and tells the chart window when the
 * user picks from either. The messages carry no value, so the new choice is read from the boxes.
 */
#include "controls/chart/window/settingdlgbar.h"

#include "controls/chart/window/chartwindowconstants.h"
#include "platform/windowhandle.h"

#include <QComboBox>
#include <QHBoxLayout>

namespace halv::chart {

CSettingDlgBar::CSettingDlgBar(QWidget* parent, Hwnd chartWindow) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_dataType = new QComboBox(this);
    m_dataType->setObjectName(QString::fromLatin1(kDataTypeBoxName));
    // Items are added in table order, so an item's index is its position in kDataKinds; reordering
    // the table changes what an index means.
    for (const char* kind : kDataKinds)
        m_dataType->addItem(QString::fromLatin1(kind));
    m_interval = new QComboBox(this);
    m_interval->setObjectName(QString::fromLatin1(kIntervalBoxName));
    for (const char* interval : kIntervalTexts)
        m_interval->addItem(QString::fromLatin1(interval));
    layout->addWidget(m_dataType);
    layout->addWidget(m_interval);
    // Only the user's choices are reported; the window's own selections are not.
    connect(m_dataType, &QComboBox::activated, this,
            [chartWindow](int) { sendMessage(chartWindow, WM_CHART_DATA_TYPE_CHANGED); });
    // Qt emits activated even when the current item is picked again, so a message does not prove
    // that the interval differs.
    connect(m_interval, &QComboBox::activated, this,
            [chartWindow](int) { sendMessage(chartWindow, WM_CHART_INTERVAL_CHANGED); });
}

} // namespace halv::chart
