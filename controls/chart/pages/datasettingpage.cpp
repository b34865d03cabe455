#include "controls/chart/pages/datasettingpage.h"

#include "controls/chart/pages/chartpagetexts.h"
#include "platform/dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <climits>

namespace halv::chart {

using namespace timesales;

namespace {

template <typename W> W* named(W* widget, int id)
{
    widget->setObjectName(QString::number(id));
    return widget;
}

QDateTimeEdit* picker(QWidget* parent, int id, bool date)
{
    auto* edit = named(new QDateTimeEdit(parent), id);
    edit->setDisplayFormat(date ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("HH:mm:ss"));
    edit->setCalendarPopup(date);
    return edit;
}

} // namespace

CDataSettingPage::CDataSettingPage(QWidget* parent)
    : PropertyPage(QString::fromLatin1(kDataPageCaption), parent),
      m_model([this](const QString& text, const QString& caption) { Dialogs::messageBox(this, text, caption); },
              GeneralPageRules{kChartDatapointsRange, true})
{
    setObjectName(QStringLiteral("242"));

    auto* typeBox = new QGroupBox(QStringLiteral("Data Type"), this);
    m_dataType = named(new QComboBox(typeBox), 229);
    for (int d = 0; d < kPageDataTypes; ++d)
        m_dataType->addItem(QString::fromLatin1(GeneralPageModel::DataTypeName(d)));
    m_interval = named(new QComboBox(typeBox), 243);
    m_interval->addItems({"1", "2", "3", "4", "5", "10", "15", "30", "45", "60", "120"});
    auto* typeLayout = new QFormLayout(typeBox);
    typeLayout->addRow(QStringLiteral("Data Type:"), m_dataType);
    typeLayout->addRow(QStringLiteral("Minute Interval:"), m_interval);

    auto* displayBox = new QGroupBox(QStringLiteral("Display"), this);
    m_extended = named(new QCheckBox(QStringLiteral("Enable Extended Trades"), displayBox), 226);
    m_streamingNote = named(new QLabel(QString::fromLatin1(kStreamingNote), displayBox), 345);
    m_exchangeFormat = named(new QCheckBox(QStringLiteral("Use Exchange Formatting"), displayBox), 227);
    auto* displayLayout = new QVBoxLayout(displayBox);
    displayLayout->addWidget(m_extended);
    displayLayout->addWidget(m_streamingNote);
    displayLayout->addWidget(m_exchangeFormat);

    auto* loadBox = new QGroupBox(QStringLiteral("Load Data Options"), this);
    m_modes = new QButtonGroup(this);
    m_datapointsRadio = named(new QRadioButton(loadBox), 316);
    m_daysRadio = named(new QRadioButton(loadBox), 315);
    m_rangeRadio = named(new QRadioButton(QStringLiteral(" Data Between:"), loadBox), 231);
    m_modes->addButton(m_datapointsRadio, kDatapointsMode);
    m_modes->addButton(m_daysRadio, kDaysMode);
    m_modes->addButton(m_rangeRadio, kDateRangeMode);
    m_datapoints = named(new QLineEdit(loadBox), 317);
    m_datapoints->setValidator(new QIntValidator(0, INT_MAX, m_datapoints));
    m_datapoints->setMaximumWidth(90);
    m_unit = named(new QLabel(QStringLiteral("Ticks"), loadBox), 254);
    m_days = named(new QSpinBox(loadBox), 240);
    m_days->setRange(1, INT_MAX);
    m_days->setGroupSeparatorShown(false);
    m_days->setMaximumWidth(90);
    m_startDate = picker(loadBox, 233, true);
    m_startTime = picker(loadBox, 258, false);
    m_stopDate = picker(loadBox, 234, true);
    m_stopTime = picker(loadBox, 259, false);
    m_filter = named(new QCheckBox(QStringLiteral("Filter to only show data between the following times each day (EST)"),
                                   loadBox), 235);
    m_filterStart = picker(loadBox, 236, false);
    m_filterStop = picker(loadBox, 237, false);

    auto* load = new QGridLayout(loadBox);
    load->addWidget(m_datapointsRadio, 0, 0);
    load->addWidget(m_datapoints, 0, 1);
    load->addWidget(m_unit, 0, 2);
    load->addWidget(new QLabel(QStringLiteral("(Enter \"0\" for all available data)"), loadBox), 0, 3, 1, 2);
    load->addWidget(m_daysRadio, 1, 0);
    load->addWidget(m_days, 1, 1);
    load->addWidget(new QLabel(QStringLiteral("calendar days"), loadBox), 1, 2);
    load->addWidget(new QLabel(QStringLiteral("(Enter \"1\" for Current Day)"), loadBox), 1, 3, 1, 2);
    load->addWidget(m_rangeRadio, 2, 0, 1, 2);
    load->addWidget(new QLabel(QStringLiteral("Start Date"), loadBox), 3, 1);
    load->addWidget(m_startDate, 3, 2);
    load->addWidget(new QLabel(QStringLiteral("Start Time"), loadBox), 3, 3);
    load->addWidget(m_startTime, 3, 4);
    load->addWidget(new QLabel(QStringLiteral("Stop Date"), loadBox), 4, 1);
    load->addWidget(m_stopDate, 4, 2);
    load->addWidget(new QLabel(QStringLiteral("Stop Time"), loadBox), 4, 3);
    load->addWidget(m_stopTime, 4, 4);
    load->addWidget(m_filter, 5, 0, 1, 5);
    load->addWidget(new QLabel(QStringLiteral("Start Time"), loadBox), 6, 1);
    load->addWidget(m_filterStart, 6, 2);
    load->addWidget(new QLabel(QStringLiteral("Stop Time"), loadBox), 6, 3);
    load->addWidget(m_filterStop, 6, 4);
    load->setColumnStretch(5, 1);

    m_saveAsDefault = named(new QCheckBox(QStringLiteral("Save settings as default"), this), 223);
    auto* clearButton = named(new QPushButton(QStringLiteral("Clear Saved Settings"), this), 248);

    auto* top = new QHBoxLayout;
    top->addWidget(typeBox, 1);
    top->addWidget(displayBox, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_saveAsDefault);
    bottom->addStretch(1);
    bottom->addWidget(clearButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(loadBox);
    layout->addLayout(bottom);
    layout->addStretch(1);

    connect(clearButton, &QPushButton::clicked, this, &CDataSettingPage::OnClear);
    connect(m_modes, &QButtonGroup::idClicked, this, [this](int mode) { Run([&] { m_model.SetMode(mode); }); });
    connect(m_filter, &QCheckBox::clicked, this, [this] { Run([&] { m_model.FilterSwitch(); }); });
    connect(m_dataType, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_pushing)
            Run([&] { m_model.DataTypeChange(); });
    });
    connect(m_interval, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_pushing)
            m_model.values.intervalIndex = index;
    });
}

template <typename Step> void CDataSettingPage::Run(Step step)
{
    Pull();
    step();
    Push();
}

void CDataSettingPage::Pull()
{
    GeneralPageControls& c = m_model.controls;
    c.dataTypeSel = m_dataType->currentIndex();
    c.intervalSel = m_interval->currentIndex();
    c.datapointsText = m_datapoints->text();
    c.days = m_days->value();
    c.startDate = m_startDate->date();
    c.stopDate = m_stopDate->date();
    c.startTime = m_startTime->time();
    c.stopTime = m_stopTime->time();
    c.filterStart = m_filterStart->time();
    c.filterStop = m_filterStop->time();
    c.filterChecked = m_filter->isChecked();
    c.exchangeFormat = m_exchangeFormat->isChecked();
    c.saveAsDefault = m_saveAsDefault->isChecked();
    c.extendedTrades = m_extended->isChecked();
    c.radio = m_modes->checkedId();
}

void CDataSettingPage::Push()
{
    const GeneralPageControls& c = m_model.controls;
    m_pushing = true;
    m_dataType->setCurrentIndex(c.dataTypeSel);
    m_interval->setCurrentIndex(c.intervalSel);
    m_datapoints->setText(c.datapointsText);
    m_days->setValue(c.days);
    m_startDate->setDate(c.startDate);
    m_stopDate->setDate(c.stopDate);
    m_startTime->setTime(c.startTime);
    m_stopTime->setTime(c.stopTime);
    m_filterStart->setTime(c.filterStart);
    m_filterStop->setTime(c.filterStop);
    m_filter->setChecked(c.filterChecked);
    m_exchangeFormat->setChecked(c.exchangeFormat);
    m_saveAsDefault->setChecked(c.saveAsDefault);
    m_extended->setChecked(c.extendedTrades);
    m_modes->setExclusive(false);
    for (QAbstractButton* radio : m_modes->buttons())
        radio->setChecked(m_modes->id(radio) == c.radio);
    m_modes->setExclusive(true);
    m_unit->setText(c.unitLabel);
    m_streamingNote->setVisible(c.dataTypeSel != kTick);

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
    m_interval->setEnabled(c.intervalEnabled);
    m_extended->setEnabled(c.extendedEnabled);
    m_pushing = false;
}

void CDataSettingPage::OnInitPage()
{
    m_model.Open(QDateTime::currentDateTime());
    Push();
}

bool CDataSettingPage::OnApply()
{
    Pull();
    return m_model.Apply();
}

void CDataSettingPage::OnClear()
{
    Run([&] { m_model.Clear(QDate::currentDate()); });
}

} // namespace halv::chart
