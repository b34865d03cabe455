/*
 * Lays out the chart's Data page around the type box, load box and save row of its base class, and
 * adds a Display group of its own. The base class receives the chart's rules through the
 * constructor. Interval choices flow from the list into m_model, while PushMore takes a control
 * state and applies it to the streaming note.
 */
#include "controls/chart/pages/datasettingpage.h"

#include "controls/chart/pages/chartpagetexts.h"
#include "controls/chart/pages/pagecontrols.h"
#include "controls/history/pages/requestoptionsbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>


namespace halv::chart {

using namespace history;

CDataSettingPage::CDataSettingPage(QWidget* parent)
    : CRequestSettingsPage(QString::fromLatin1(kDataPageCaption), GeneralPageRules{kChartDatapointsRange, true}, parent)
{
    setObjectName(QStringLiteral("242"));

    QGroupBox* typeBox = MakeTypeBox();

    auto* displayBox = new QGroupBox(QStringLiteral("Display"), this);
    m_extended = Named(new QCheckBox(QStringLiteral("Enable Extended Trades"), displayBox), 226);
    m_streamingNote = Named(new QLabel(QString::fromLatin1(kStreamingNote), displayBox), 345);
    m_exchangeFormat = Named(new QCheckBox(QStringLiteral("Use Exchange Formatting"), displayBox), 227);
    auto* displayLayout = new QVBoxLayout(displayBox);
    displayLayout->addWidget(m_extended);
    displayLayout->addWidget(m_streamingNote);
    displayLayout->addWidget(m_exchangeFormat);

    MakeLoadBox(QStringLiteral("calendar days"));
    QHBoxLayout* bottom = MakeSaveRow();

    auto* top = new QHBoxLayout;
    top->addWidget(typeBox, 1);
    top->addWidget(displayBox, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_load);
    layout->addLayout(bottom);
    // Takes up spare height, so the boxes stay at the top of a taller sheet.
    layout->addStretch(1);

    connect(m_interval, &QComboBox::currentIndexChanged, this, [this](int index) {
        // An index change made while m_pushing is set is not stored, so the model keeps its
        // interval.
        if (!m_pushing)
            m_model.values.intervalIndex = index;
    });
}

void CDataSettingPage::PushMore(const GeneralPageControls& c)
{
    // The note is hidden for tick data and shown for the other data types.
    m_streamingNote->setVisible(c.dataTypeSel != kTick);
}

} // namespace halv::chart
