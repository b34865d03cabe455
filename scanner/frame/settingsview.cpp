#include "scanner/frame/settingsview.h"

#include "scanner/doc/marketscandoc.h"
#include "scanner/engine/scanconstants.h"
#include "scanner/frame/customdlg.h"
#include "scanner/frame/scoutboarddlg.h"

#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace halv::scan {

CSettingsView::CSettingsView(CMarketScanDoc* doc, CGridView* grid, QWidget* parent)
    : QWidget(parent), m_pDoc(doc), m_tabs(new QTabWidget(this))
{
    setObjectName(QStringLiteral("settingsView"));
    m_tabs->setObjectName(QStringLiteral("1019"));
    m_tabs->tabBar()->setExpanding(true);
    m_scoutboard = new CScoutboardDlg(doc);
    m_custom = new CCustomDlg(doc);
    m_scoutboard->SetGridView(grid);
    m_custom->SetGridView(grid);
    m_tabs->addTab(m_scoutboard, QStringLiteral("Scout Board"));
    m_tabs->addTab(m_custom, QStringLiteral("Custom"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tabs);
    connect(m_tabs, &QTabWidget::currentChanged, this, &CSettingsView::OnTabChanged);
}

CSettingsView::~CSettingsView()
{
    // Written only by a program that reached the feed, as the frame's settings.
    if (m_pDoc && m_pDoc->IsLevel1Ready() && m_tabs->currentIndex() >= 0)
        m_reg.SetSettingsTabSelected(m_tabs->currentIndex());
    // The pages save their settings as they go, while the document still lives.
    delete m_tabs;
    m_tabs = nullptr;
}

void CSettingsView::OnInitialUpdate()
{
    m_scoutboard->LoadSettings();
    m_custom->LoadSettings();
}

void CSettingsView::OnLoggedIn()
{
    // A tab the user chose while the program was still logging in stays.
    if (!m_bTabChosen)
        ShowPage(m_reg.GetSettingsTabSelected());
    if (SelectedTab() == kScoutboardTab)
        m_scoutboard->ApplySettings();
}

int CSettingsView::SelectedTab() const
{
    return m_tabs->currentIndex();
}

void CSettingsView::ShowPage(int index)
{
    if (index != kScoutboardTab && index != kCustomTab)
        return;
    const QSignalBlocker quiet(m_tabs);
    m_tabs->setCurrentIndex(index);
}

void CSettingsView::OnTabChanged(int index)
{
    if (!m_pDoc)
        return;
    // Before the first login there is no scan server to go back to: a restart
    // would end the program. The login sends the chosen tab's scan.
    const bool linked = m_pDoc->KnowsScanServer();
    if (linked)
        m_pDoc->RestartScanServer();
    else
        m_bTabChosen = true;
    if (index == kScoutboardTab) {
        m_custom->RemoveAddedColumns();
        if (linked)
            m_scoutboard->ApplySettings();
        // Every scan but "Most Actives" (volume) shows the percent change.
        if (m_pDoc->ScanFieldCode() != kDefaultFieldCode)
            m_scoutboard->ShowPercentChangeColumn();
    } else if (index == kCustomTab) {
        m_scoutboard->HidePercentChangeColumn();
        if (m_custom->IsRunning()) {
            m_custom->OnRunQuery();
        } else {
            m_custom->RemoveAddedColumns();
            emit m_pDoc->allChanged();
        }
    }
}

} // namespace halv::scan
