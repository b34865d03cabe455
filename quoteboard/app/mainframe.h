#pragma once

// The watch list's top-level window: three toolbars, the status bar with the
// symbol count, "Always On Top", and the window the rest of the suite knocks
// at: the main program's close request, the level-1 store's change and link
// notices, and the list's own private messages.

#include "platform/windowhandle.h"

#include <QMainWindow>
#include <QStringList>

#include <optional>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QToolBar;

namespace halv {

class CAlertsNotice;
class CQuoteboardDoc;
class CQuoteboardView;
class CScrollingNewsSocket;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(CQuoteboardDoc& document);
    ~CMainFrame() override;

    Hwnd GetSafeHwnd() const { return m_window.hwnd(); }
    CQuoteboardView& View() { return *m_view; }

    void SetStatusText(const QString& text, int pane);
    QString StatusText(int pane) const;
    void ShowToolBars(bool show);
    bool ToolBarsVisible() const;
    void ShowStatusBar(bool show);

    // The caption: the title and " - Watch List", inside "Workspace - %s"
    // for a list from the command line.
    void UpdateCaption();
    void SetWorkspaceCaption(bool on);
    static QString CaptionFor(const QString& title);

    // The window's restored position and size.
    QRect NormalRect() const;
    void StorePlacement(CQuoteboardDoc& document) const;
    // Position, size and topmost order from the document.
    void ApplyDocumentPlacement();
    // Places the window on the screen and remembers its size: the window system reports
    // such sizes later, sometimes after a list was opened, and they are no
    // change the user made.
    void PlaceAt(const std::optional<QRect>& stored, const QSize& size);
    bool WasPlacedAt(const QSize& size) const;
    void SetAlwaysOnTop(bool on);
    QAction* AlwaysOnTopAction() const { return m_onTop; }
    void AddRecentFile(const QString& path);
    void SaveAs();
    // The toolbar's checked toggles as the document has them.
    void UpdateToggles();
    // The view's context menu.
    QMenu* ContextMenu() const { return m_contextMenu; }
    QStringList RecentFiles() const;

    // Close requests: the main program's and a lost link of our own store.
    void OnCloseAllQuoteboards();
    bool IsClosing() const { return m_closing; }
    // The list's close has kept what it had (saved or a recovery copy).
    bool IsCloseFinished() const { return m_closeFinished; }

    // The frame's registered and private messages, by their texts.
    void OnScrollNews(const QString& line);
    void OnSymbolCountNews(const QString& reply);
    CAlertsNotice* OnAlertFired(const QString& text);
    void OnAlertReset(const QString& text);
    CScrollingNewsSocket& NewsSocket() { return *m_newsSocket; }

signals:
    void switchRequested();
    // The frame has closed for good, after every window the list opened.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    LResult WindowProc(MsgId msg, WParam wParam, LParam lParam);
    void OnNyroDocsPaint(LParam hash);
    void OnNyroDocsConnectStatus(WParam status, LParam token);
    void OnLaunchNews(const QString& symbol);
    void OnSysCommand(unsigned id);
    void FinishClose();
    void BuildMenus();
    void BuildToolBars();
    void BuildStatusBar();
    void BuildContextMenu();
    void RebuildRecentMenu();

    CQuoteboardDoc& m_document;
    CQuoteboardView* m_view;
    WindowHandle m_window;
    QToolBar* m_toolBars[3] = {};
    QLabel* m_panes[2] = {};
    QAction* m_onTop = nullptr;
    QAction* m_toggles[3] = {}; // Movement On Return, Show Ellipsis, Show Gridlines
    QAction* m_viewToolBar = nullptr;
    QAction* m_viewStatusBar = nullptr;
    QMenu* m_recentMenu = nullptr;
    QMenu* m_viewMenu = nullptr;
    QMenu* m_contextMenu = nullptr;
    bool m_closing = false;
    bool m_closeFinished = false;
    bool m_workspace = false;
    std::vector<QSize> m_placedSizes;
    CScrollingNewsSocket* m_newsSocket = nullptr;
};

} // namespace halv
