/*
 * Builds the chart window and runs its commands, layout and closing. The constructor reads the
 * settings; OnInitDialog then creates the bars, panes, scroll bar and status parts, binds one
 * history record to the request thread and sets m_layoutReady. Until that flag is set, commands,
 * window messages and pane-area resizes are ignored. A resize goes from the event filter through
 * the resizer to the pane controls and ends in a redraw at the current scroll position.
 */
#include "controls/chart/window/chartdlg.h"

#include "common/symbolsearch.h"
#include "controls/chart/engine/charthistrequest.h"
#include "controls/chart/engine/chartrequestmanager.h"
#include "controls/chart/panes/histstudyfactory.h"
#include "controls/chart/window/chartwindowconstants.h"
#include "controls/chart/window/mainchilddlgbar.h"
#include "controls/chart/window/settingdlgbar.h"
#include "outside/chart2d/chart2d.h"
#include "outside/corewell/corewell.h"
#include "platform/dialogs.h"
#include "platform/hostedcontrol.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace halv::chart {

namespace {

constexpr int kStatusHeight = 22;
// The layout's spacing and right margin are 2 pixels each. From the right edge, 2 + 69 + 2 = 73 is
// where the middle part ends, and 73 + 83 + 2 = 158 is where the first one ends. A change to the
// margins must change these widths too.
constexpr int kStatusPart1Width = 158 - 73 - 2;
constexpr int kStatusPart2Width = 73 - 4;

} // namespace

CChartDlg::CChartDlg(QWidget* parent, Hwnd control)
    : QWidget(parent), m_control(control), m_cursor(chart2d::kMarkerOff)
{
    m_window.setProcedure([this](MsgId msg, WParam w, LParam l) { return WindowProc(msg, w, l); });
    m_window.setReceivesBroadcasts(false);
    m_window.setOwner(this);
    m_settings.Load();
    // The stored level passes the view's range check, so one outside the table becomes the
    // default.
    m_view = CChartViewState(m_settings.zoomLevel);
    m_rescale = m_settings.pane.fixedScale;
    m_progress.setInterval(kProgressTimerMs);
    connect(&m_progress, &QTimer::timeout, this, &CChartDlg::OnProgress);
}

CChartDlg::~CChartDlg()
{
    // The message window goes first, so no message reaches WindowProc while the record is handed
    // over.
    m_window.destroyWindow();
    Destroy();
}

bool CChartDlg::OnInitDialog()
{
    m_initialising = true;
    // Without a login no child widget is made, m_layoutReady stays false and m_request stays null,
    // so Destroy later has no record to hand over.
    if (!Corewell::IsSuiteRunning(1)) {
        Dialogs::messageBox(this, QString::fromLatin1(kLoginText), QString::fromLatin1(kLoginCaption), MB_ICONSTOP);
        return false;
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    BuildBars();

    // The panes, stacked by the resizer whenever the area changes size.
    m_paneArea = new QWidget(this);
    m_paneArea->setObjectName(QStringLiteral("panes"));
    for (int pane = 0; pane < kPanes; ++pane) {
        // All the pane controls are made up front; PlacePanes only moves, shows and hides them, so
        // the array has no gaps once the window is built.
        auto* control = new CChart2D(m_paneArea);
        control->setObjectName(QString::number(kPriceCtrlId + pane));
        m_panes[size_t(pane)] = control;
        ConnectPaneMouse(pane);
    }
    // The drag bar is drawn over the panes while a border is dragged.
    m_dragBar = new QWidget(m_paneArea);
    // The mouse goes through the bar to the panes below it, so a drag carries on while the bar is
    // shown.
    m_dragBar->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_dragBar->setAttribute(Qt::WA_NoSystemBackground);
    m_dragBar->hide();
    m_dragBar->installEventFilter(this);
    m_paneArea->installEventFilter(this);
    layout->addWidget(m_paneArea, 1);
    // The draw manager finds its panes once they exist.
    m_manager.SetOwner(this);
    m_manager.SetStudyFactory(MakeHistStudyChart);

    m_scrollBar = new QScrollBar(Qt::Horizontal, this);
    m_scrollBar->setObjectName(QString::fromLatin1(kScrollBarName));
    layout->addWidget(m_scrollBar);
    m_view.Initialise();
    SyncScrollBar();
    // Connected after the first SyncScrollBar, so setting up the range does not run OnScroll.
    connect(m_scrollBar, &QScrollBar::valueChanged, this, &CChartDlg::OnScroll);

    auto* status = new QWidget(this);
    status->setObjectName(QString::fromLatin1(kStatusBarName));
    status->setFixedHeight(kStatusHeight);
    auto* statusLayout = new QHBoxLayout(status);
    statusLayout->setContentsMargins(2, 1, 2, 1);
    statusLayout->setSpacing(2);
    for (int part = 0; part < kStatusParts; ++part) {
        auto* label = new QLabel(status);
        label->setObjectName(QStringLiteral("status%1").arg(part));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        m_status[size_t(part)] = label;
        // The parts end at width - 158, width - 73 and the edge.
        if (part > 0)
            label->setFixedWidth(part == 1 ? kStatusPart1Width : kStatusPart2Width);
        statusLayout->addWidget(label, part == 0 ? 1 : 0);
    }
    layout->addWidget(status);

    SetStatus(1, m_symbol);
    SetStatus(2, DataKindText());
    ApplyPaneColors();
    m_manager.GetPriceChart().SetupPane();
    ApplyGrid();

    m_request = new CChartHistRequest;
    m_request->SetOwnerWindow(&m_window);
    CChartRequestManager& manager = CChartRequestManager::Instance();
    manager.Bind(m_request, m_thread);
    // Any thread's loss is told; only this window's own thread's counts.
    connect(&manager, &CChartRequestManager::LinkLost, this, [this] {
        if (m_request && CChartRequestManager::Instance().IsLinkLost(m_request)) {
            m_link.SetDown();
            ShowLinkState();
        }
    });
    // This handler and the one above test m_request because Destroy clears it, while the
    // connections last until the window is deleted.
    connect(&manager, &CChartRequestManager::QuietChanged, this, [this] {
        if (m_request)
            m_link.SetQuiet(CChartRequestManager::Instance().QuietSeconds(m_request));
    });
    connect(&m_link, &FeedLinkState::changed, this, [this] { ShowLinkState(); });

    SetStatus(0, QString::fromLatin1(kReadyDots));
    // The thread's links may have gone before this window came.
    if (manager.IsLinkLost(m_request))
        m_link.SetLost();
    // The data tip is the price pane's first label, before any trendline's.
    m_tipLabel = m_panes[0]->AddLabel();
    m_panes[0]->SetLabelVisible(m_tipLabel, false);
    ApplyTrendlineStyles();
    m_flash.setInterval(kFlashTimerMs);
    m_placement.SetConfirm([this](CBaseTrend& trend) { return ConfirmTrendlineDeletion(trend); });
    // The widgets and the record now exist, so commands, messages and resizes may be served from
    // here on.
    m_layoutReady = true;
    m_initialising = false;
    // Resizes of the pane area were skipped until now, so the first layout is made by hand.
    LayoutPanes();
    OnDataTypeChanged(true);
    Command(ID_DRAW_CHART)->setEnabled(false);
    Command(ID_PRINT)->setEnabled(true);
    // A new window takes typing in its symbol box at once.
    setFocusProxy(SymbolBox());
    SymbolBox()->setFocus();
    return true;
}

QString CChartDlg::StatusText(int part) const
{
    return part >= 0 && part < kStatusParts && m_status[size_t(part)] ? m_status[size_t(part)]->text() : QString();
}

void CChartDlg::SetStatus(int part, const QString& text)
{
    if (m_status[size_t(part)])
        m_status[size_t(part)]->setText(text);
}

QString CChartDlg::DataKindText() const
{
    if (m_settings.dataType == CHistChartDrawManager::Minute)
        return QString::fromLatin1(kMinuteKindFormat).arg(kIntervalMinutes[size_t(m_settings.intervalIndex)]);
    return QString::fromLatin1(kDataKinds[size_t(m_settings.dataType)]);
}

QWidget* CChartDlg::HostWindow() const
{
    QWidget* host = window();
    // window() gives this widget itself when it stands alone, and that is no host.
    return host == this ? nullptr : host;
}

QString CChartDlg::HostCaptionFor(const QString& symbol) const
{
    return QString::fromLatin1(kCaptionFormat).arg(symbol);
}

LResult CChartDlg::WindowProc(MsgId msg, WParam, LParam)
{
    // The procedure is set in the constructor, so a message may come before the widgets its
    // handler needs.
    if (!m_layoutReady)
        return 0;
    switch (msg) {
    case WM_CHART_SYMBOL_EDITED:
        OnSymbolEdited();
        return 0;
    case WM_CHART_DATA_TYPE_CHANGED:
        OnDataTypeChanged(false);
        return 0;
    case WM_CHART_INTERVAL_CHANGED:
        OnIntervalChanged();
        return 0;
    case WM_POPUP_RETURN_KEY:
        ChangeSymbol();
        return 0;
    default:
        return 0;
    }
}

void CChartDlg::OnCommand(int id)
{
    if (!m_layoutReady)
        return;
    switch (id) {
    case ID_SYMBOL_SEARCH: {
        CSymbolSearch search(this);
        // A chosen symbol only fills the box and enables the draw command; this case starts no
        // request itself. Cancelling, or choosing the current symbol, changes neither.
        if (search.DoModal() == IDOK && search.ChosenSymbol() != m_symbol) {
            SymbolBox()->setEditText(search.ChosenSymbol());
            Command(ID_DRAW_CHART)->setEnabled(true);
        }
        SymbolBox()->setFocus();
        break;
    }
    case ID_DRAW_CHART:
        if (m_symbolBar->Text().isEmpty()) {
            Dialogs::messageBox(this, QString::fromLatin1(kEmptySymbol), QString::fromLatin1(kWarning), MB_ICONSTOP);
            break;
        }
        // Raised before ChangeSymbol, so the flag is up for anything that call draws. The
        // constructor sets it under the same condition.
        if (m_settings.pane.fixedScale)
            m_rescale = true;
        ChangeSymbol();
        break;
    case ID_SETTINGS:
        EditSettings();
        break;
    case ID_ZOOM_IN:
    case ID_ZOOM_OUT:
        OnZoom(id == ID_ZOOM_IN);
        break;
    case ID_GRID:
        OnGrid();
        break;
    case ID_PRINT:
        Print();
        break;
    case ID_DELETE_TRENDLINE:
        SetStatus(0, m_placement.StartDelete());
        break;
    case ID_DELETE_ALL_TRENDLINES:
        if (Dialogs::messageBox(this, QString::fromLatin1(kDeleteAllQuestion), QString(), MB_YESNO) == IDYES) {
            // Batch mode spans the whole removal, so the panes need not update for each trendline.
            SuspendDrawing();
            m_trends.RemoveAll();
            ResumeDrawing();
        }
        break;
    case ID_PRICE_BAR:
        OnPriceBar();
        break;
    case ID_MAXIMIZE_CHART:
        OnMaximizeChart();
        break;
    case ID_MINIMIZE_CHART:
        OnMinimizeChart();
        break;
    case ID_RESTORE_CHART:
        OnRestoreChart();
        break;
    case ID_RESTORE_TICKS:
    case ID_RESTORE_BARS:
        OnRestoreData(id == ID_RESTORE_TICKS);
        break;
    case ID_HELP:
        Corewell::ShowHelpTopic(QString::fromLatin1(kHelpTopic));
        break;
    default:
        // ID_TRENDLINES is indexed by trend kind, so the slot that matches is the kind to start.
        // An id found nowhere does nothing.
        for (int kind = 0; kind < CBaseTrend::kKinds; ++kind)
            if (id == ID_TRENDLINES[size_t(kind)])
                SetStatus(0, m_placement.Start(kind));
        break;
    }
}

// --- the lost link

void CChartDlg::ShowLinkState()
{
    const bool stale = m_link.IsStale();
    // The studies are drawn from the same data as the price.
    for (CChart2D* pane : m_panes)
        FeedLinkState::MarkStale(pane, stale);
    // The old flag tells whether the stale text was put into status part 0. Only then is it
    // replaced when the link is back, and only while placement is idle, because the placement's
    // own prompts use the same part. With bars loaded the new text gives their count, otherwise it
    // is the ready text.
    const bool shown = m_linkTextShown;
    m_linkTextShown = stale;
    if (stale)
        SetStatus(0, m_link.StatusText());
    else if (shown && m_manager.GetBarCount() > 0 && m_placement.State() == CTrendPlacement::kIdle)
        SetStatus(0, QString::fromLatin1(kAvailable).arg(m_manager.GetBarCount()).arg(m_view.GetDisplayedCount()));
    else if (shown && m_placement.State() == CTrendPlacement::kIdle)
        SetStatus(0, QString::fromLatin1(kReadyDots));
}

// --- the panes' owner

CChart2D* CChartDlg::PaneControl(int pane)
{
    return pane >= 0 && pane < kPanes ? m_panes[size_t(pane)] : nullptr;
}

int CChartDlg::PaneWidth() const
{
    return m_panes[0] ? m_panes[0]->width() : width();
}

int CChartDlg::StudyType(int study) const
{
    // The sign is tested before the cast, since a negative study would turn into a huge index. -1
    // stands for no study.
    return study >= 0 && size_t(study) < m_settings.studyTypes.size() ? m_settings.studyTypes[size_t(study)] : -1;
}

int CChartDlg::IntervalMinutes() const
{
    return kIntervalMinutes[size_t(std::clamp(m_settings.intervalIndex, 0, int(kIntervalMinutes.size()) - 1))];
}

bool CChartDlg::IsPaneMinimized(int pane) const
{
    return pane >= 0 && pane < kPanes && m_settings.minimized[size_t(pane)];
}

void CChartDlg::SuspendDrawing()
{
    ++m_priceHold;
    // Holds nest. Only the step from 0 to 1 turns batch mode on, and only the step back to 0 in
    // ResumeDrawing turns it off: after two suspends the first resume leaves 1 and changes
    // nothing. Each suspend needs its resume, or the panes stay in batch mode.
    if (m_allHold++ == 0)
        for (CChart2D* pane : m_panes)
            if (pane)
                pane->SetBatchUpdate(true);
}

void CChartDlg::ResumeDrawing()
{
    if (m_priceHold > 0)
        --m_priceHold;
    // A resume without a suspend is ignored. Counted down to -1, it would make the next suspend
    // miss its step from 0.
    if (m_allHold > 0 && --m_allHold == 0)
        for (CChart2D* pane : m_panes)
            if (pane)
                pane->SetBatchUpdate(false);
}

void CChartDlg::ShowScrollBar(bool shown)
{
    if (m_scrollBar)
        m_scrollBar->setVisible(shown);
}

void CChartDlg::resizeEvent(QResizeEvent* event)
{
    // No layout here: the panes follow the size of the pane area, whose own resize event reaches
    // eventFilter.
    QWidget::resizeEvent(event);
}

bool CChartDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_paneArea && event->type() == QEvent::Resize && m_layoutReady)
        LayoutAndStatusBar();
    else if (watched == m_dragBar && event->type() == QEvent::Paint) {
        PaintDragBar();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// --- the pane layout

void CChartDlg::LayoutPanes()
{
    if (!m_paneArea)
        return;
    m_resizer.Layout(m_paneArea->height());
    PlacePanes();
}

void CChartDlg::PlacePanes()
{
    // The count may be below kPanes. The controls left over are hidden with zero height under the
    // last pane, ready to be shown by a later layout.
    const int panes = m_resizer.PaneCount();
    const int w = m_paneArea->width();
    for (int pane = 0; pane < kPanes; ++pane) {
        CChart2D* control = m_panes[size_t(pane)];
        if (pane < panes) {
            control->setGeometry(0, m_resizer.Top(pane), w, m_resizer.Height(pane));
            control->show();
        } else {
            control->setGeometry(0, m_resizer.Bottom(), w, 0);
            control->hide();
        }
    }
    ResizePaneControls();
}

void CChartDlg::ResizePaneControls()
{
    // Layout also runs in OnInitDialog, before there is data. Without a symbol or bars, or with
    // the first completion still pending, there is nothing to redraw.
    if (m_symbol.isEmpty() || m_manager.GetBarCount() <= 0 || m_firstCompletionPending)
        return;
    m_manager.RedrawAll(m_view.GetScroll().position);
}

void CChartDlg::LayoutAndStatusBar()
{
    // The status parts keep their widths from the right edge; the panes
    // redraw with their extra series at the new bar width.
    LayoutPanes();
}

void CChartDlg::Destroy()
{
    // The control's OnClose calls this and the destructor calls it again, but the record may be
    // released only once.
    if (m_destroyed)
        return;
    m_destroyed = true;
    // The poll looks at the record, so it stops before the record is given up.
    m_progress.stop();
    if (m_resizeHost && m_layoutReady)
        SaveHostPosition();
    if (m_request) {
        CChartRequestManager& manager = CChartRequestManager::Instance();
        if (!m_symbol.isEmpty())
            manager.RemoveRequest(m_request);
        // Release may free the record at once or leave it to outlive this window. So both links
        // are cut first: the record's to its owner window, and the draw manager's to the record.
        m_request->DetachOwner();
        m_manager.SetRequest(nullptr);
        // Complete: freed now; still loading: the thread frees it at its last line.
        manager.Release(m_request);
        m_request = nullptr;
    }
}

} // namespace halv::chart
