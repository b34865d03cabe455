#pragma once

#include "scanner/engine/marketscanreg.h"

#include <QWidget>

class QTabWidget;

namespace halv::scan {

class CCustomDlg;
class CGridView;
class CMarketScanDoc;
class CScoutboardDlg;

// The upper pane of the scanner's window: the "Scout Board" and "Custom"
// pages on tabs. Changing the tab restarts the scan server link.
class CSettingsView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kScoutboardTab = 0;
    static constexpr int kCustomTab = 1;

    CSettingsView(CMarketScanDoc* doc, CGridView* grid, QWidget* parent = nullptr);
    ~CSettingsView() override;

    // Loads both pages' settings, the Scout Board page's first.
    void OnInitialUpdate();
    // Logged in on the scan server: the saved tab shows, and the Scout Board
    // tab sends its scan at once; the Custom tab waits for a query.
    void OnLoggedIn();
    // Shows the page of tab 0 or 1; other indexes change nothing.
    void ShowPage(int index);
    int SelectedTab() const;

    CScoutboardDlg* Scoutboard() const { return m_scoutboard; }
    CCustomDlg* Custom() const { return m_custom; }

private:
    void OnTabChanged(int index);

    CMarketScanDoc* m_pDoc;
    QTabWidget* m_tabs;
    CScoutboardDlg* m_scoutboard;
    CCustomDlg* m_custom;
    CMarketScanReg m_reg;
    bool m_bTabChosen = false;
};

} // namespace halv::scan
