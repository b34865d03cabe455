/*
 * Builds the widgets that choose how much history to load and copies their contents to and from a
 * GeneralPageControls. The constructor creates and lays out the widgets and passes mode and filter
 * clicks on as signals, without acting on them. Pull reads what the user can edit; Push writes the
 * same fields back, plus the unit label and the enabled states, which only travel towards the
 * widgets. The rules for what is enabled are not applied here: Push shows whatever flags it is
 * given.
 */
#include "controls/history/pages/requestoptionsbox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include <climits>

namespace halv::history {

namespace {

// The object name is the id in decimal, so 316 becomes "316" and the widget can be found by that
// name. Returning the same pointer lets creation and naming sit in one assignment.
template <typename W> W* named(W* widget, int id)
{
    widget->setObjectName(QString::number(id));
    return widget;
}

// One widget class serves dates and times: the display format decides which sections can be seen
// and edited, and only dates get the calendar popup.
QDateTimeEdit* picker(QWidget* parent, int id, bool date)
{
    auto* edit = named(new QDateTimeEdit(parent), id);
    edit->setDisplayFormat(date ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("HH:mm:ss"));
    edit->setCalendarPopup(date);
    return edit;
}

} // namespace

CRequestOptionsBox::CRequestOptionsBox(const QString& daysText, QWidget* parent)
    : QGroupBox(QStringLiteral("Load Data Options"), parent)
{
    m_modes = new QButtonGroup(this);
    m_datapointsRadio = named(new QRadioButton(this), 316);
    m_daysRadio = named(new QRadioButton(this), 315);
    m_rangeRadio = named(new QRadioButton(QStringLiteral(" Data Between:"), this), 231);
    // The button ids are the RequestMode values, so the group's checked id can be stored as the
    // mode without a lookup.
    m_modes->addButton(m_datapointsRadio, kDatapointsMode);
    m_modes->addButton(m_daysRadio, kDaysMode);
    m_modes->addButton(m_rangeRadio, kDateRangeMode);
    m_datapoints = named(new QLineEdit(this), 317);
    // Restrains typing only: an empty edit can still be read, and setText is not held to the
    // validator. Pull therefore hands over the raw text.
    m_datapoints->setValidator(new QIntValidator(0, INT_MAX, m_datapoints));
    m_datapoints->setMaximumWidth(90);
    m_unit = named(new QLabel(QStringLiteral("ticks"), this), 254);
    m_days = named(new QSpinBox(this), 240);
    // The spin box clamps to its range, so pushing 0 days shows 1, and the next Pull returns 1.
    m_days->setRange(1, INT_MAX);
    m_days->setGroupSeparatorShown(false);
    m_days->setMaximumWidth(90);
    m_startDate = picker(this, 233, true);
    m_startTime = picker(this, 258, false);
    m_stopDate = picker(this, 234, true);
    m_stopTime = picker(this, 259, false);
    m_filter = named(
        new QCheckBox(QStringLiteral("Filter to only show data between the following times each day (EST)"), this),
        235);
    m_filterStart = picker(this, 236, false);
    m_filterStop = picker(this, 237, false);

    auto* load = new QGridLayout(this);
    load->addWidget(m_datapointsRadio, 0, 0);
    load->addWidget(m_datapoints, 0, 1);
    load->addWidget(m_unit, 0, 2);
    load->addWidget(new QLabel(QStringLiteral("(Enter \"0\" for all available data)"), this), 0, 3, 1, 2);
    load->addWidget(m_daysRadio, 1, 0);
    load->addWidget(m_days, 1, 1);
    load->addWidget(new QLabel(daysText, this), 1, 2);
    load->addWidget(new QLabel(QStringLiteral("(Enter \"1\" for Current Day)"), this), 1, 3, 1, 2);
    load->addWidget(m_rangeRadio, 2, 0, 1, 2);
    load->addWidget(new QLabel(QStringLiteral("Start Date"), this), 3, 1);
    load->addWidget(m_startDate, 3, 2);
    load->addWidget(new QLabel(QStringLiteral("Start Time"), this), 3, 3);
    load->addWidget(m_startTime, 3, 4);
    load->addWidget(new QLabel(QStringLiteral("Stop Date"), this), 4, 1);
    load->addWidget(m_stopDate, 4, 2);
    load->addWidget(new QLabel(QStringLiteral("Stop Time"), this), 4, 3);
    load->addWidget(m_stopTime, 4, 4);
    load->addWidget(m_filter, 5, 0, 1, 5);
    load->addWidget(new QLabel(QStringLiteral("Start Time"), this), 6, 1);
    load->addWidget(m_filterStart, 6, 2);
    load->addWidget(new QLabel(QStringLiteral("Stop Time"), this), 6, 3);
    load->addWidget(m_filterStop, 6, 4);
    load->setColumnStretch(5, 1);

    // Both signals come from clicks and not from setChecked, so Push can set the radios and the
    // filter box without starting another step.
    connect(m_modes, &QButtonGroup::idClicked, this, &CRequestOptionsBox::modeClicked);
    connect(m_filter, &QCheckBox::clicked, this, &CRequestOptionsBox::filterClicked);
}

void CRequestOptionsBox::Pull(GeneralPageControls& c) const
{
    c.datapointsText = m_datapoints->text();
    c.days = m_days->value();
    c.startDate = m_startDate->date();
    c.stopDate = m_stopDate->date();
    c.startTime = m_startTime->time();
    c.stopTime = m_stopTime->time();
    c.filterStart = m_filterStart->time();
    c.filterStop = m_filterStop->time();
    c.filterChecked = m_filter->isChecked();
    // With no radio checked, checkedId gives -1, which equals kNoMode.
    c.radio = m_modes->checkedId();
}

void CRequestOptionsBox::Push(const GeneralPageControls& c)
{
    m_datapoints->setText(c.datapointsText);
    m_days->setValue(c.days);
    // QDateTimeEdit ignores an invalid date or time, so such a value leaves the picker as it was,
    // and the next Pull reads the earlier value back.
    m_startDate->setDate(c.startDate);
    m_stopDate->setDate(c.stopDate);
    m_startTime->setTime(c.startTime);
    m_stopTime->setTime(c.stopTime);
    m_filterStart->setTime(c.filterStart);
    m_filterStop->setTime(c.filterStop);
    m_filter->setChecked(c.filterChecked);
    // An exclusive group does not let its checked button be cleared, so kNoMode could not be
    // shown. With exclusivity lifted, a mode of -1 matches none of the ids 0 to 2 and clears all
    // three; a mode of 1 leaves just the days radio checked.
    m_modes->setExclusive(false);
    for (QAbstractButton* radio : m_modes->buttons())
        radio->setChecked(m_modes->id(radio) == c.radio);
    m_modes->setExclusive(true);
    m_unit->setText(c.unitLabel);

    m_datapoints->setEnabled(c.datapointsEnabled);
    m_days->setEnabled(c.daysEnabled);
    m_startDate->setEnabled(c.startDateEnabled);
    m_stopDate->setEnabled(c.stopDateEnabled);
    m_startTime->setEnabled(c.startTimeEnabled);
    m_stopTime->setEnabled(c.stopTimeEnabled);
    m_filter->setEnabled(c.filterBoxEnabled);
    m_filterStart->setEnabled(c.filterTimesEnabled);
    m_filterStop->setEnabled(c.filterTimesEnabled);
    m_datapointsRadio->setEnabled(c.datapointsRadioEnabled);
    m_daysRadio->setEnabled(c.daysRadioEnabled);
    m_rangeRadio->setEnabled(c.rangeRadioEnabled);
}

} // namespace halv::history
