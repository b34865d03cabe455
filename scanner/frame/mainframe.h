#pragma once

#include "scanner/engine/marketscanreg.h"

#include <QMainWindow>

class QAction;
class QLabel;
class QSplitter;
class QToolBar;

namespace halv::scan {

class CMarketScanDoc;
class CGridView;
class CSettingsView;

// The scanner's window: tool bar, status bar and a locked splitter with the
// settings pane above the result grid.
class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(CMarketScanDoc* doc, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // The settings pane's height: 0.316 of the window's, at least 230 pixels.
    static int SettingsPaneHeight(int frameHeight);
    // flag: 8 shows the pane, 0 hides it.
    void ShowSettingsPane(int flag);
    int SettingsFlag() const { return m_settingsFlag; }
    QWidget* SettingsPane() const { return m_settingsPane; }
    QWidget* GridPane() const { return m_gridPane; }
    CGridView* GridView() const { return m_gridView; }
    CSettingsView* SettingsView() const { return m_settingsView; }

    void OnLevel1ConnectStatus();
    void OnScansLoginConnectStatus();

private:
    void OnLoggedIn();
    // The pane and document the steps need; false (the program ends) without them.
    bool PanesReady();
    void ShowLinkState();
    void SaveFrameSettings();
    void ApplyBar(QWidget* bar, QAction* item, int flag, int& store);

    CMarketScanReg m_reg;
    CMarketScanDoc* m_pDoc;
    QSplitter* m_splitter;
    QWidget* m_settingsPane;
    QWidget* m_gridPane;
    CGridView* m_gridView;
    CSettingsView* m_settingsView;
    QToolBar* m_toolBar;
    QLabel* m_linkText;
    QAction* m_viewToolBar = nullptr;
    QAction* m_viewStatusBar = nullptr;
    QAction* m_viewSettings = nullptr;
    int m_settingsPaneHeight = 0;
    int m_toolBarFlag = kShown;
    int m_statusBarFlag = kShown;
    int m_settingsFlag = kShown;
    bool m_saved = false;

    static constexpr int kShown = 8;
};

} // namespace halv::scan
