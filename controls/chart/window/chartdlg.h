#pragma once

// The chart window inside the chart control: the symbol, toolbar and
// data-settings bars, the panes, the scroll bar and the status bar. It owns
// the chart's one history record, polls it while it loads and follows its
// live rows, and keeps the chart settings of the user's chart key.

#include "controls/chart/panes/chartpaneowner.h"
#include "controls/chart/panes/histchartdrawmanager.h"
#include "controls/chart/panes/trendchartsurface.h"
#include "controls/chart/panes/trendlists.h"
#include "controls/chart/view/chartviewstate.h"
#include "controls/chart/window/chartsresizer.h"
#include "controls/chart/window/trendplacement.h"
#include "controls/chart/window/chartsettings.h"
#include "common/feedlinkstate.h"
#include "platform/windowhandle.h"

#include <QRect>
#include <QTimer>
#include <QWidget>

#include <array>
#include <memory>
#include <utility>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPrinter;
class QScrollBar;
class QToolBar;

namespace halv {
class CChart2D;
}

namespace halv::chart {

class CChartHistRequest;
class CChartRequestManagerThread;
struct SettingChanges;
class CMainChildDlgBar;
class CSettingDlgBar;

class CChartDlg : public QWidget, public CChartPaneOwner {
    Q_OBJECT
public:
    static constexpr int kPanes = CChartSettings::kPanes;
    static constexpr int kStatusParts = 3;

    // Constructed with the control: every setting is read here. control:
    // the window that Enter in the symbol box is sent to.
    CChartDlg(QWidget* parent, Hwnd control);
    ~CChartDlg() override;

    // Before OnInitDialog: the request thread the window's record goes to
    // (none: the manager's current one).
    void SetRequestThread(CChartRequestManagerThread* thread) { m_thread = thread; }
    // Builds the window; false (and an inert window) when nobody is logged in.
    bool OnInitDialog();
    bool IsInitialised() const { return m_layoutReady; }
    Hwnd hwnd() const { return m_window.hwnd(); }

    // The symbol road.
    bool ChangeSymbol();
    void StartRequest();
    void SetSymbolFromHost(const QString& symbol);
    void LoadHostPosition();
    void ApplyHostPosition();
    void SaveHostPosition();
    void AddRecentSymbol();
    void SaveRecentSymbols();
    bool GetResizeParentWindow() const { return m_resizeHost; }
    void SetResizeParentWindow(bool on) { m_resizeHost = on; }

    void OnCommand(int id);
    // "Settings" (775): runs the settings sheet, stores and applies what it changed.
    void EditSettings();
    // The pane the pane-state commands act on (the last right-clicked).
    void SetCurrentPane(int pane) { m_currentPane = pane; }
    // Hands the record over: removed from the thread, freed now or by the thread.
    void Destroy();

    const CChartSettings& ChartSettings() const { return m_settings; }
    const QString& CurrentSymbol() const { return m_symbol; }
    QString StatusText(int part) const;
    QComboBox* SymbolBox() const;
    QComboBox* DataTypeBox() const;
    QComboBox* IntervalBox() const;
    QAction* Command(int id) const;
    // The context menu of a pane (212 for a study pane, 129 for the price
    // pane) with its items enabled for the pane's state; ids as object names.
    QMenu* BuildPaneMenu(int pane, QWidget* parent);
    // The bar (point, distance) of the price pane nearest a click.
    std::pair<int, int> NearestBar(int x, int y) const;
    int CurrentPane() const { return m_currentPane; }
    // Draws the displayed panes and the title line on one page of printer.
    bool PrintChart(QPrinter& printer);
    QScrollBar* ScrollBar() const { return m_scrollBar; }
    CChartHistRequest* Request() const { return m_request; }
    // The record's poll: each timeout is one look at the record.
    const QTimer& ProgressTimer() const { return m_progress; }
    const FeedLinkState& LinkState() const { return m_link; }
    // Where the link's owner reports its state.
    FeedLinkState& LinkState() { return m_link; }
    const CChartsResizer& Resizer() const { return m_resizer; }
    QWidget* PaneArea() const { return m_paneArea; }

    // The panes' owner.
    CChartViewState& ViewState() override { return m_view; }
    const ChartPaneSettings& Settings() const override { return m_settings.pane; }
    CHistChartDrawManager& DrawManager() override { return m_manager; }
    CChart2D* PaneControl(int pane) override;
    int PaneWidth() const override;
    int DisplayedStudyCount() const override { return int(m_settings.studyTypes.size()); }
    int StudyType(int study) const override;
    int CursorPoint() const override { return m_cursor; }
    void SetCursorPoint(int point) override { m_cursor = point; }
    bool IsRescale() const override { return m_rescale; }
    void SetRescale(bool on) override { m_rescale = on; }
    bool IsCollapsed() const override { return m_collapsed; }
    void SetCollapsed(bool on) override { m_collapsed = on; }
    bool IsPaneMinimized(int pane) const override;
    int MaximizedPane() const override { return m_settings.maximizedPane; }
    int IntervalMinutes() const override;
    void SuspendDrawing() override;
    void ResumeDrawing() override;
    void ShowScrollBar(bool shown) override;
    int TrendlineSeriesCount() const override;
    void RedrawTrendlines() override;
    CTrendLists& Trendlines() { return m_trends; }
    const CTrendPlacement& Placement() const { return m_placement; }
    // The bar under a price-pane pixel (-1 outside the plot) and its price.
    int BarAt(int x, int y, double& price) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LResult WindowProc(MsgId msg, WParam wParam, LParam lParam);
    void BuildBars();
    QToolBar* MakeToolBar();
    void OnSymbolEdited();
    void OnDataTypeChanged(bool forced);
    void OnIntervalChanged();
    void OnProgress();
    void OnZoom(bool in);
    void OnScroll(int position);
    void OnGrid();
    void OnPriceBar();
    void OnRestoreData(bool ticks);
    void OnMaximizeChart();
    void OnMinimizeChart();
    void OnRestoreChart();
    void SetMaximized(int pane);
    void SetMinimized(int pane, bool on);
    // The pane layout: panes placed by the resizer, then redrawn.
    void LayoutPanes();
    void PlacePanes();
    void ResizePaneControls();
    void LayoutAndStatusBar();
    void ConnectPaneMouse(int pane);
    enum class PaneMouse { Down, Move, Up };
    void OnPaneMouse(int pane, PaneMouse kind, int button, int x, int y);
    void ShowDragBar();
    void PaintDragBar();
    // The panes' mouse and keys in placement state 0.
    void MoveMarker(int pane, int x, int y);
    void ShowDataTip(int x, int y);
    void OnPaneRightDown(int stacked, int x, int y);
    void OnPaneKey(int key);
    void AskDeletion(int point);
    void Print();
    void ApplyTrendlineStyles();
    bool ConfirmTrendlineDeletion(CBaseTrend& trend);
    void OnPlacementClick(int x, int y);
    void OnPlacementMove(int x, int y);
    void ApplyEditedSettings(const SettingChanges& changes);
    void ApplyPaneColors();
    void ApplyGrid();
    void PrepareStudyPanes();
    void RemoveRecord();
    void SyncScrollBar();
    void UpdateZoomButtons();
    void SetStatus(int part, const QString& text);
    QString DataKindText() const;
    QString HostCaptionFor(const QString& symbol) const;
    void ShowLinkState();
    QWidget* HostWindow() const;

    WindowHandle m_window;
    Hwnd m_control;
    CChartSettings m_settings;
    CChartsResizer m_resizer{m_settings};
    CChartViewState m_view;
    std::array<CChart2D*, kPanes> m_panes{};
    CHistChartDrawManager m_manager;
    CTrendChartSurface m_trendSurface{*this};
    CTrendLists m_trends{m_trendSurface};
    CTrendPlacement m_placement{m_trends, m_trendSurface};
    QTimer m_flash;
    CChartHistRequest* m_request = nullptr;
    CChartRequestManagerThread* m_thread = nullptr;
    FeedLinkState m_link;
    bool m_linkTextShown = false; // the status says the link is stale

    CMainChildDlgBar* m_symbolBar = nullptr;
    CSettingDlgBar* m_settingBar = nullptr;
    QToolBar* m_toolBar = nullptr;
    QScrollBar* m_scrollBar = nullptr;
    QWidget* m_paneArea = nullptr;
    QWidget* m_dragBar = nullptr;
    std::array<QLabel*, kStatusParts> m_status{};
    QTimer m_progress;

    QString m_symbol;
    bool m_firstCompletionPending = false;
    int m_lastRows = 0;
    // Where the drawn rows end and how many had left the record's front then,
    // in row numbers that count the rows that left: at the record's bound the
    // row count stays while rows come and go.
    int64_t m_lastEnd = 0;
    int64_t m_lastDropped = 0;
    uint64_t m_lastChanges = 0; // the record's changes when last drawn
    int m_priceHold = 0;
    int m_allHold = 0;
    int m_cursor;
    int m_currentPane = 0;
    int m_tipLabel = 0;
    bool m_rescale = false;
    bool m_collapsed = false;
    bool m_initialising = true;
    bool m_layoutReady = false;
    bool m_resizeHost = false;
    bool m_destroyed = false;
    QRect m_hostRect;
    bool m_hostMaximized = false;
};

} // namespace halv::chart
