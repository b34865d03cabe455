#include "controls/chart/pages/datasettingpage.h"

#include "controls/chart/pages/chartpagetexts.h"
#include "controls/chart/pages/pagecontrols.h"
#include "platform/dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>


namespace halv::chart {

using namespace timesales;

CDataSettingPage::CDataSettingPage(QWidget* parent)
    : PropertyPage(QString::fromLatin1(kDataPageCaption), parent),
      m_model([this](const QString& text, const QString& caption) { Dialogs::messageBox(this, text, caption); },
              GeneralPageRules{kChartDatapointsRange, true})
{
    setObjectName(QStringLiteral("242"));

    auto* typeBox = new QGroupBox(QStringLiteral("Data Type"), this);
    m_dataType = Named(new QComboBox(typeBox), 229);
    for (int d = 0; d < kPageDataTypes; ++d)
        m_dataType->addItem(QString::fromLatin1(GeneralPageModel::DataTypeName(d)));
    m_interval = Named(new QComboBox(typeBox), 243);
    m_interval->addItems({"1", "2", "3", "4", "5", "10", "15", "30", "45", "60", "120"});
    auto* typeLayout = new QFormLayout(typeBox);
    typeLayout->addRow(QStringLiteral("Data Type:"), m_dataType);
    typeLayout->addRow(QStringLiteral("Minute Interval:"), m_interval);

    auto* displayBox = new QGroupBox(QStringLiteral("Display"), this);
    m_extended = Named(new QCheckBox(QStringLiteral("Enable Extended Trades"), displayBox), 226);
    m_streamingNote = Named(new QLabel(QString::fromLatin1(kStreamingNote), displayBox), 345);
    m_exchangeFormat = Named(new QCheckBox(QStringLiteral("Use Exchange Formatting"), displayBox), 227);
    auto* displayLayout = new QVBoxLayout(displayBox);
    displayLayout->addWidget(m_extended);
    displayLayout->addWidget(m_streamingNote);
    displayLayout->addWidget(m_exchangeFormat);

    m_load = new CRequestOptionsBox(QStringLiteral("calendar days"), this);

    m_saveAsDefault = Named(new QCheckBox(QStringLiteral("Save settings as default"), this), 223);
    auto* clearButton = Named(new QPushButton(QStringLiteral("Clear Saved Settings"), this), 248);

    auto* top = new QHBoxLayout;
    top->addWidget(typeBox, 1);
    top->addWidget(displayBox, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_saveAsDefault);
    bottom->addStretch(1);
    bottom->addWidget(clearButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_load);
    layout->addLayout(bottom);
    layout->addStretch(1);

    connect(clearButton, &QPushButton::clicked, this, &CDataSettingPage::OnClear);
    connect(m_load, &CRequestOptionsBox::modeClicked, this, [this](int mode) { Run([&] { m_model.SetMode(mode); }); });
    connect(m_load, &CRequestOptionsBox::filterClicked, this, [this] { Run([&] { m_model.FilterSwitch(); }); });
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
    m_load->Pull(c);
    c.exchangeFormat = m_exchangeFormat->isChecked();
    c.saveAsDefault = m_saveAsDefault->isChecked();
    c.extendedTrades = m_extended->isChecked();
}

void CDataSettingPage::Push()
{
    const GeneralPageControls& c = m_model.controls;
    m_pushing = true;
    m_dataType->setCurrentIndex(c.dataTypeSel);
    m_interval->setCurrentIndex(c.intervalSel);
    m_load->Push(c);
    m_exchangeFormat->setChecked(c.exchangeFormat);
    m_saveAsDefault->setChecked(c.saveAsDefault);
    m_extended->setChecked(c.extendedTrades);
    m_streamingNote->setVisible(c.dataTypeSel != kTick);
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
