#pragma once

// The depth window inside the control: its settings and two documents, the
// symbol bar and four command bars, and the panes in nested splitters (the
// level-1 pane, the trades pane, the book as bid and ask views or as one
// market-maker view). It starts the level-2 watch once a symbol's first
// level-1 data is in, runs every command, opens the linked snap quote, chart
// and time and sales windows, and keeps the host's place per symbol.

#include "common/popupdialog.h"
#include "controls/depth/engine/depthconstants.h"
#include "controls/depth/window/l1doc.h"
#include "controls/depth/window/l2doc.h"
#include "controls/depth/engine/l2settings.h"
#include "platform/livepace.h"
#include "platform/windowhandle.h"

#include "feedwire/suitecontrols.h"

#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <array>
#include <vector>

class QAction;
class QMenu;
class QSplitter;

namespace halv::depth {

class CBaseView;
class CDepthStores;
class CGenericToolbar;
class CL2Toolbar;

class CL2Frame : public QMainWindow {
    Q_OBJECT
public:
    // Slots of the linked windows.
    enum LinkSlot { kLinkTimeSales = 0, kLinkSnapQuote = 1, kLinkChart = 2, kLinkSlots = 7 };

    explicit CL2Frame(QWidget* parent = nullptr, CDepthStores* stores = nullptr);
    ~CL2Frame() override;

    Hwnd hwnd() const { return m_window.hwnd(); }
    CL2Settings& Settings() { return m_settings; }
    CL1Doc& Level1Doc() { return m_l1Doc; }
    CL2Doc& Level2Doc() { return m_l2Doc; }
    CL2Toolbar* SymbolBar() const { return m_symbolBar; }
    QString Symbol() const { return m_symbol; }
    QAction* Action(unsigned id) const { return m_actions.value(id); }
    CPopupDialog* LinkedWindow(int slot) const { return m_links[size_t(slot)]; }

    // The pane layout after the switches; TearDownPanes first when rebuilding.
    void OnCreateClient();
    void TearDownPanes();
    // The lost-link text in the status bar and greyed panes while a link is
    // down; else what the feed said of the symbol, if it refused it.
    void ShowLinkState();
    void ShowFeedRefusal(const QByteArray& symbol);
    void OnGetData();
    void OnDepthPaint(WParam kind);
    // A paint message from the stores: run at the live pace, with the others
    // that come meanwhile.
    void QueueDepthPaint(WParam kind);
    void RunDuePaints();
    void OnCommand(unsigned id);
    void SyncToolbarButtons();
    void ShowContextMenu(const QPoint& global);
    // The menu the views show, with this frame's commands.
    QMenu* ContextMenu() const { return m_menu; }
    // Stores the host's rectangle under "RectPosition." and the symbol.
    void SaveHostRect();

    // Every view of the current layout, in creation order.
    std::vector<CBaseView*> Views() const;
    // The host window: the top-level window the control lives in.
    QWidget* HostWindow() const;
    void SetHostWindow(QWidget* host) { m_host = host; }
    // The name this window's news windows go by ("LevelII"); several depth
    // windows under test each take their own.
    void SetNewsName(const QString& name) { m_newsName = name; }

private:
    void CreateBars();
    QAction* AddCommand(unsigned id, const QString& toolTip, const QString& menuText, bool checkable = false);
    void ToggleDisplay(bool CL2Settings::*flag, unsigned id);
    void ToggleDecoration(bool CL2Settings::*flag, unsigned id);
    void OpenLinked(int slot, const QString& caption, SuiteControl control);
    void OnNews();
    void OnSymbolSearch();
    void OnAbout();
    void OnSettings();
    void OnSave();
    void OnPrint();
    template <class View>
    View* MakeView(CDepthDocument& doc, QWidget* parent);
    QWidget* MakeMarketMakerGrid(QWidget* parent);
    LResult WindowProc(MsgId msg, WParam wParam, LParam lParam);

    CL2Settings m_settings;
    CDepthStores& m_stores;
    CL2Doc m_l2Doc;
    CL1Doc m_l1Doc;
    std::array<QPointer<CPopupDialog>, kLinkSlots> m_links;
    CL2Toolbar* m_symbolBar = nullptr;
    std::array<CGenericToolbar*, 4> m_commandBars{};
    QString m_symbol;
    QPointer<QWidget> m_panes;
    QPointer<QWidget> m_host;
    QString m_newsName = QString::fromLatin1(depth::kNewsName); // the central widget of the current layout
    bool m_firstLevel1 = false; // the current symbol's first level-1 data was handled
    QString m_refused;          // what the status says of a symbol the feed does not know
    unsigned m_duePaints = 0;   // kinds of paint messages not yet run
    LivePace m_paintPace;
    QMap<unsigned, QAction*> m_actions;
    QMenu* m_menu = nullptr;
    std::vector<QPointer<CBaseView>> m_views;
    WindowHandle m_window;
};

} // namespace halv::depth
