#pragma once

// The ticker control ("Brisko.BrxTicker.1", "Streamlet Control"): a host sets
// StockSymbol (1, the watch list's name) and ResizeParentWindow (5). The
// control has its own feed link, watches the list's symbols and scrolls
// their trades across its window above a four-part status bar.

#include "common/feedlinkstate.h"
#include "controls/ticker/draw/tickerpainter.h"
#include "controls/ticker/engine/tickerfilter.h"
#include "controls/ticker/engine/tickersettings.h"
#include "controls/ticker/engine/tickersock.h"
#include "controls/ticker/engine/tickertape.h"
#include "platform/symbolcontrol.h"

#include <QMargins>
#include <QRect>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class QLabel;
class QMenu;

namespace halv::ticker {

class CSettingsPropSheet;

class CBrxTicker2Ctrl : public SymbolControl {
    Q_OBJECT
public:
    explicit CBrxTicker2Ctrl(QWidget* host);
    ~CBrxTicker2Ctrl() override;

    HResult putProperty(DispId id, const QVariant& value) override;
    void SetResizeParentWindow(bool on) override;
    bool GetResizeParentWindow() const { return m_resizeParentWindow; }
    quint32 hiColor() const { return m_hiColor; }
    quint32 loColor() const { return m_loColor; }
    quint32 volColor() const { return m_volColor; }

    // The context menu's commands.
    void OnCommand(int id);
    bool IsCommandEnabled(int id) const;
    // Menu 202, its items named by their command ids.
    std::unique_ptr<QMenu> ContextMenu();
    // False when the window was destroyed while the choice was open.
    bool ChooseList();
    void OnSettings();
    void OnFilterLists();
    void OnUndoFiltering();
    void OnResync();
    void CycleAppState();
    // Runs the settings sheet instead of showing it (tests): returns its result.
    void SetSheetRunner(std::function<int(CSettingsPropSheet&)> run) { m_runSheet = std::move(run); }

    const QString& ListName() const { return m_listName; }
    QString StatusText(int part) const;
    const CTickerTape& Tape() const { return m_tape; }
    const CTickerFilter& Filter() const { return m_filter; }
    const CTickerSettings& Settings() const { return m_settings; }
    const CTickerPainter& Painter() const { return m_painter; }
    const FeedLinkState& LinkState() const { return m_link; }
    // Where the link's socket reports its state.
    FeedLinkState& LinkState() { return m_link; }
    const CTickerSock& Socket() const { return m_socket; }
    bool IsRunning() const { return m_running; }
    bool IsWaiting() const { return m_waiting; }
    const QRect& PositionRect() const { return m_positionRect; }

protected:
    void OnStockSymbolChanged() override;
    LResult controlMessage(MsgId msg, WParam wParam, LParam lParam) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnCreate();
    void OnFeedConnected(bool connected);
    void OnLinesWaiting();
    void OnQuoteLine(const char* line);
    void OnScrollStep();
    void OnSocketLost();
    void OnClose();
    void StartList();
    bool LoadListSymbols();
    void SendWatches(bool watch);
    void SendFeedRequest(const QString& text, MsgId responseMessage);
    void ClearTicks();
    void LoadListFilters();
    void UpdateStatusBar();
    void SetStatusText(int part, const QString& text);
    void LayoutStatusBar();
    void ApplyFonts();
    void SavePosition();
    void RestorePosition();
    void ApplyPosition();
    void ShowLinkState();
    static QMargins FrameMargins(const QWidget* host);
    // The host's rectangle with its frame, as the user placed it (a minimised
    // host's as it was before).
    static QRect PlaceOf(const QWidget* host);
    static QRect DefaultPosition(const QMargins& frame);
    void PlaceAgainIfFramed();
    int StripHeight() const;

    bool m_closing = false;
    bool m_closed = false;
    QString m_listName;
    QRect m_positionRect;
    bool m_resizeParentWindow = false;
    bool m_positionDefault = false; // no rectangle stored for the list: the bottom strip
    QMargins m_appliedMargins;      // the host's frame when it was last placed
    QRect m_placeWhenHidden;        // the host's place when it was last hidden: a hidden one has no frame
    bool m_watchingHost = false;
    bool m_waiting = false;
    bool m_running = true;
    bool m_inert = false; // not logged in at creation: no socket, no timer
    quint32 m_hiColor;
    quint32 m_loColor;
    quint32 m_volColor;

    CTickerSock m_socket;
    bool m_takingLines = false;   // the status bar waits for the end of the batch
    bool m_linesAccepted = false; // a trade was accepted in it
    QString m_lastTradeText;
    FeedLinkState m_link;
    CTickerTape m_tape;
    CTickerFilter m_filter;
    CTickerSettings m_settings;
    CTickerPainter m_painter;
    QWidget* m_statusBar = nullptr;
    std::array<QLabel*, 4> m_statusParts{};
    std::function<int(CSettingsPropSheet&)> m_runSheet;
};

} // namespace halv::ticker
