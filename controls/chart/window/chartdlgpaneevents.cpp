// The panes' mouse and keys: the border drag, the price bar, the data tip, the
// context menus and their commands, the deletion of a tick or bar.

#include "controls/chart/window/chartdlg.h"

#include "controls/chart/engine/charthistrequest.h"
#include "controls/chart/panes/studychart.h"
#include "controls/chart/window/chartpaneevents.h"
#include "controls/chart/window/chartwindowconstants.h"
#include "controls/chart/window/chartwindowlog.h"
#include "outside/chart2d/chart2d.h"
#include "platform/dialogs.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>

#include <algorithm>
#include <optional>

namespace halv::chart {

// --- commands on the panes

void CChartDlg::OnRestoreData(bool ticks)
{
    if (!m_manager.IsModified())
        return;
    const char* question = ticks ? kRestoreTicksQuestion : kRestoreBarsQuestion;
    const char* caption = ticks ? kRestoreTicksCaption : kRestoreBarsCaption;
    if (Dialogs::messageBox(this, QString::fromLatin1(question), QString::fromLatin1(caption), MB_YESNO) != IDYES)
        return;
    RemoveRecord();
    // While this flag is set, the marker, the data tip and the deletion question stay off, so it
    // goes up before the request starts.
    m_firstCompletionPending = true;
    StartRequest();
    m_manager.RedrawAll(m_view.GetScroll().position);
}

// Changes and saves the state only. The caller must run LayoutPanes afterwards for the screen to
// follow; the same holds for SetMinimized.
void CChartDlg::SetMaximized(int pane)
{
    m_settings.maximizedPane = pane;
    CChartSettings::WriteInt(QString::fromLatin1(value::kMaximized), pane);
}

void CChartDlg::SetMinimized(int pane, bool on)
{
    m_settings.minimized[size_t(pane)] = on;
    CChartSettings::WriteInt(QString::fromLatin1(value::kPaneMinimized).arg(pane), on ? 1 : 0);
}

void CChartDlg::OnMaximizeChart()
{
    SetMaximized(m_currentPane);
    LayoutPanes();
}

// Minimizes the current pane and keeps another one open where there is one. Pane 0 is the price
// pane and 1 to n are the studies, so n + 1 panes are counted and a count of n minimized means at
// most one is open.
void CChartDlg::OnMinimizeChart()
{
    const int c = m_currentPane;
    const int n = DisplayedStudyCount();
    SetMinimized(c, true);
    if (m_settings.maximizedPane == c) {
        SetMaximized(kNoMaximizedPane);
        int minimized = 0;
        for (int i = 0; i <= n; ++i)
            minimized += m_settings.minimized[size_t(i)] ? 1 : 0;
        // With the maximized pane gone, the others may all be minimized or all but one. They are
        // then all opened: with n = 2, minimizing maximized pane 0 while pane 1 is minimized
        // leaves panes 1 and 2 open.
        if (minimized >= n)
            for (int i = 0; i <= n; ++i)
                SetMinimized(i, i == c);
    }
    int open = 0, last = -1;
    for (int i = 0; i <= n; ++i)
        if (!m_settings.minimized[size_t(i)]) {
            ++open;
            last = i;
        }
    // A pane left open alone counts as maximized. With n = 1, minimizing pane 0 makes pane 1 the
    // maximized one; with n = 0 nothing is open and none is maximized.
    if (open == 1)
        SetMaximized(last);
    LayoutPanes();
}

// Handles three cases: the current pane is the maximized one, another pane is maximized, or none
// is. In the first two the maximized state is cleared, since several panes may share the area
// afterwards.
void CChartDlg::OnRestoreChart()
{
    const int c = m_currentPane;
    const int n = DisplayedStudyCount();
    const int m = m_settings.maximizedPane;
    if (m == c) {
        SetMaximized(kNoMaximizedPane);
        int minimized = 0;
        for (int i = 0; i <= n; ++i)
            minimized += m_settings.minimized[size_t(i)] ? 1 : 0;
        // Clearing the maximized state alone would leave at most one pane open here, so every pane
        // is opened.
        if (minimized >= n) {
            for (int i = 0; i <= n; ++i)
                SetMinimized(i, false);
        } else if (m_settings.minimized[size_t(c)]) {
            SetMinimized(c, false);
        }
    } else if (m != kNoMaximizedPane) {
        // The current pane joins the one that was maximized and the rest are minimized: with n =
        // 3, m = 0 and c = 2, panes 0 and 2 are open and 1 and 3 are minimized.
        for (int i = 0; i <= n; ++i)
            SetMinimized(i, !(i == c || i == m));
        SetMaximized(kNoMaximizedPane);
    } else {
        SetMinimized(c, false);
    }
    LayoutPanes();
}

// --- the pane mouse

void CChartDlg::ConnectPaneMouse(int pane)
{
    CChart2D* control = m_panes[size_t(pane)];
    connect(control, &CChart2D::mouseDown, this,
            [this, pane](int button, int, int x, int y) { OnPaneMouse(pane, PaneMouse::Down, button, x, y); });
    connect(control, &CChart2D::mouseMove, this,
            [this, pane](int button, int, int x, int y) { OnPaneMouse(pane, PaneMouse::Move, button, x, y); });
    connect(control, &CChart2D::mouseUp, this,
            [this, pane](int button, int, int x, int y) { OnPaneMouse(pane, PaneMouse::Up, button, x, y); });
    connect(control, &CChart2D::keyDown, this, [this](int key, int) { OnPaneKey(key); });
}

void CChartDlg::OnPaneMouse(int pane, PaneMouse kind, int button, int x, int y)
{
    // The resizer works in the coordinates of the whole stack, while the event's y counts from its
    // own pane's top. A pane starting at 200 turns y = 15 into 215.
    const int stacked = y + m_resizer.Top(pane);
    CChart2D* control = m_panes[size_t(pane)];
    switch (kind) {
    case PaneMouse::Down:
        if (button == chart2d::kButtonRight) {
            // During a placement the right button only cancels it; the context menu needs a second
            // click.
            if (m_placement.State() != CTrendPlacement::kIdle) {
                SuspendDrawing();
                SetStatus(0, m_placement.Cancel());
                ResumeDrawing();
                return;
            }
            OnPaneRightDown(stacked, x, y);
            return;
        }
        if (button != chart2d::kButtonLeft)
            return;
        // A running placement takes every left click, so no border drag or data tip can start.
        // Clicks on study panes are swallowed.
        if (m_placement.State() != CTrendPlacement::kIdle) {
            if (pane == 0)
                OnPlacementClick(x, y);
            return;
        }
        // Placement state 0: a border drag, else the price pane's data tip.
        if (m_resizer.OnPaneMouseDown(stacked)) {
            // The grab keeps moves and the release coming to this pane when the pointer leaves it;
            // the Up case gives it back.
            control->grabMouse();
            ShowDragBar();
        } else if (pane == 0) {
            ShowDataTip(x, y);
        }
        return;
    case PaneMouse::Move: {
        if (m_placement.State() != CTrendPlacement::kIdle) {
            if (pane == 0)
                OnPlacementMove(x, y);
            return;
        }
        MoveMarker(pane, x, y);
        const bool split = m_resizer.OnPaneMouseMove(stacked) == CChartsResizer::Cursor::Split;
        control->setCursor(split ? Qt::SplitVCursor : Qt::ArrowCursor);
        if (m_resizer.IsDragging())
            ShowDragBar();
        return;
    }
    case PaneMouse::Up:
        if (!m_resizer.IsDragging())
            return;
        control->releaseMouse();
        m_dragBar->hide();
        // The resizer decides what the drag changed: Layout reruns the full layout, Place only
        // positions the panes, and other results need neither.
        switch (m_resizer.OnPaneMouseUp(stacked)) {
        case CChartsResizer::DragEnd::Layout:
            LayoutPanes();
            break;
        case CChartsResizer::DragEnd::Place:
            PlacePanes();
            break;
        default:
            break;
        }
        return;
    }
}

// Runs at the start of a drag and on every move of it. The bar covers the whole pane area above
// the panes, and update() makes it repaint at the new border, since show() does nothing once it is
// visible.
void CChartDlg::ShowDragBar()
{
    m_dragBar->setGeometry(0, 0, m_paneArea->width(), m_paneArea->height());
    m_dragBar->raise();
    m_dragBar->show();
    m_dragBar->update();
}

// --- the panes' mouse and keys

std::pair<int, int> CChartDlg::NearestBar(int x, int y) const
{
    const CChart2D* chart = m_panes[0];
    // Ticks use the chart's own search. The result is a point number counted from 1, so 0 with
    // kNoDistance means nothing was found.
    if (!m_manager.IsBarData()) {
        int series = 0, point = 0, distance = CChartPaneEvents::kNoDistance;
        if (chart->NearestPoint(1, x, y, chart2d::kSearchXY, series, point, distance) != chart2d::kSuccess)
            return {0, CChartPaneEvents::kNoDistance};
        return {point, distance};
    }
    // Bars: the distance to each displayed bar's high-low line.
    std::vector<std::pair<QPoint, QPoint>> segments;
    // The chart may hold more points than are displayed, or fewer; only those in both counts are
    // measured.
    const int n = std::min(chart->PointCount(1, 1), m_view.GetDisplayedCount());
    segments.reserve(size_t(std::max(0, n)));
    for (int p = 1; p <= n; ++p) {
        // A hole still gets a segment, far off the pane, so that the list keeps one entry for each
        // point while a hole cannot be picked as near.
        QPoint high(-100000, -100000), low(-100000, -100000);
        if (!chart->IsHole(1, chart->Y(1, 1, p))) {
            chart->DataToPixel(1, chart->X(1, 1, p), chart->Y(1, 1, p), high.rx(), high.ry());
            chart->DataToPixel(1, chart->X(1, 2, p), chart->Y(1, 2, p), low.rx(), low.ry());
        }
        segments.emplace_back(high, low);
    }
    return CChartPaneEvents::NearestSegment(QPoint(x, y), segments);
}

void CChartDlg::MoveMarker(int pane, int x, int y)
{
    if (!m_settings.pane.showPriceBar || m_firstCompletionPending || m_manager.GetBarCount() <= 0)
        return;
    CChart2D* chart = m_panes[size_t(pane)];
    int series = 0, point = 0, distance = 0, found = 0;
    // In the price pane a point close to the pointer in both directions wins. Otherwise, and in
    // the study panes, the nearest point along x is taken however far away it is vertically.
    if (pane == 0 && chart->NearestPoint(1, x, y, chart2d::kSearchXY, series, point, distance) == chart2d::kSuccess &&
        distance < CChartPaneEvents::kMarkerDistance && point > 0)
        found = point;
    else if (chart->NearestPoint(1, x, y, chart2d::kSearchX, series, point, distance) == chart2d::kSuccess)
        found = point;
    // Moves that stay on the same point stop here, which spares a redraw of all panes for each
    // mouse event.
    if (found <= 0 || found == m_cursor)
        return;
    m_cursor = found;
    SuspendDrawing();
    // Every pane's marker goes to the same point number, so the line runs through the whole stack
    // and the headers show the same bar.
    for (int k = 0; k < m_resizer.PaneCount(); ++k)
        m_panes[size_t(k)]->SetMarkerPoint(found);
    m_manager.GetPriceChart().UpdateHeader();
    for (const auto& study : m_manager.GetStudyCharts())
        if (study)
            study->UpdateHeader();
    ResumeDrawing();
}

void CChartDlg::ShowDataTip(int x, int y)
{
    if (IsPaneMinimized(0) || m_manager.GetBarCount() <= 0 || m_firstCompletionPending)
        return;
    CChart2D* chart = m_panes[0];
    // One label is reused for all tips. It is added again when none was made yet or when the chart
    // now has fewer labels than its number.
    if (m_tipLabel == 0 || m_tipLabel > chart->LabelCount())
        m_tipLabel = chart->AddLabel();
    // Hidden before the search, so a click away from any bar just takes the old tip down.
    chart->SetLabelVisible(m_tipLabel, false);
    const auto [point, distance] = NearestBar(x, y);
    if (point <= 0 || distance > CChartPaneEvents::kTipDistance)
        return;
    SetStatus(0, QString::fromLatin1(kMakingInfoText));
    chart->SetLabelText(m_tipLabel, m_manager.GetDataTipText(point));
    const double px = chart->X(1, 1, point), py = chart->Y(1, 1, point);
    chart->AttachLabelToData(m_tipLabel, 1, px, py);
    QPoint pixel;
    chart->DataToPixel(1, px, py, pixel.rx(), pixel.ry());
    chart->SetLabelAnchor(m_tipLabel, CChartPaneEvents::TipAnchor(pixel, x, chart->PlotRect()));
    chart->SetLabelVisible(m_tipLabel, true);
    SetStatus(0, QString::fromLatin1(kReady));
}

void CChartDlg::OnPaneRightDown(int stacked, int x, int y)
{
    // The pane under the click: the first whose next pane starts below it.
    const int panes = m_resizer.PaneCount();
    int pane = panes - 1;
    // With tops at 0, 200 and 300, a click at 250 passes 200 and stops at 300, giving pane 1. A
    // click below the last top keeps the last pane.
    for (int k = 0; k + 1 < panes; ++k)
        if (m_resizer.Top(k + 1) > stacked) {
            pane = k;
            break;
        }
    // The maximize, minimize and restore commands act on this pane, so it is set before the menu
    // opens.
    m_currentPane = pane;
    const int m = m_settings.maximizedPane;
    // Deletion is offered only while the price pane is on view: open with none maximized, or
    // itself maximized. A click near a bar then brings the question instead of the menu.
    if (pane == 0 && ((!IsPaneMinimized(0) && m == kNoMaximizedPane) || m == 0) && m_manager.GetBarCount() > 0 &&
        !m_firstCompletionPending) {
        const auto [point, distance] = NearestBar(x, y);
        if (!m_manager.IsBarData() && point <= 0)
            return;
        if (point > 0 && distance <= CChartPaneEvents::kTipDistance) {
            AskDeletion(point);
            return;
        }
    }
    QMenu* menu = BuildPaneMenu(pane, this);
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(m_panes[size_t(pane)]->mapToGlobal(QPoint(x, y)));
}

QMenu* CChartDlg::BuildPaneMenu(int pane, QWidget* parent)
{
    const bool price = pane == 0;
    auto* menu = new QMenu(parent);
    menu->setObjectName(QString::number(price ? kPricePaneMenu : kStudyPaneMenu));
    const auto add = [&](int id, const char* text, bool enabled) {
        QAction* action = menu->addAction(QString::fromLatin1(text));
        action->setObjectName(QString::number(id));
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    };
    const int m = m_settings.maximizedPane;
    const CChartPaneEvents::PaneItems items =
        price ? CChartPaneEvents::PricePaneItems(DisplayedStudyCount(), IsPaneMinimized(0), m)
              : CChartPaneEvents::StudyPaneItems(pane, IsPaneMinimized(pane), m);
    if (price) {
        const bool modified = m_manager.IsModified();
        // The two restore items exclude each other by the kind of data shown, and both are grey
        // while nothing was deleted or otherwise modified.
        add(ID_RESTORE_TICKS, kRestoreTicksText, modified && !m_manager.IsBarData());
        add(ID_RESTORE_BARS, kRestoreBarsText, modified && m_manager.IsBarData());
        menu->addSeparator();
        QMenu* draw = menu->addMenu(QString::fromLatin1(kDrawTrendlinesText));
        for (int kind = 0; kind < CBaseTrend::kKinds; ++kind) {
            const int id = ID_TRENDLINES[size_t(kind)];
            QAction* action = draw->addAction(QString::fromLatin1(kTrendlineKindNames[size_t(kind)]));
            action->setObjectName(QString::number(id));
            connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
        }
        const bool any = m_trends.GetCount() > 0;
        add(ID_DELETE_TRENDLINE, kDeleteTrendlineText, any);
        add(ID_DELETE_ALL_TRENDLINES, kDeleteAllTrendlinesText, any);
        menu->addSeparator();
    }
    add(ID_MAXIMIZE_CHART, kMaximizeChartText, items.maximize);
    add(ID_RESTORE_CHART, kRestoreChartText, items.restore);
    add(ID_MINIMIZE_CHART, kMinimizeChartText, items.minimize);
    return menu;
}

void CChartDlg::AskDeletion(int point)
{
    CChart2D* chart = m_panes[0];
    // Point numbers count from 1 within the view and record indexes from 0: with first visible
    // index 40, point 1 is bar 40.
    const int d = point + m_view.GetFirstVisibleIndex() - 1;
    if (d < 0 || d >= m_manager.GetBarCount())
        return;
    const auto time = m_manager.GetTime(d).dateTime;
    const QString date = time.FormatQ("%Y/%m/%d");
    QString text, caption;
    if (m_manager.IsBarData()) {
        // Stays empty for a hole, so the question is built without prices.
        std::optional<std::vector<double>> prices;
        if (!chart->IsHole(1, chart->Y(1, 1, point))) {
            prices.emplace();
            for (int s = 1; s <= 4; ++s)
                prices->push_back(chart->Y(1, s, point));
        }
        text = CChartPaneEvents::IntervalQuestion(m_manager.GetDataType(), time.FormatQ("%H:%M:%S"), date, prices);
        caption = QString::fromLatin1(kIntervalDeletionCaption);
    } else {
        text = CChartPaneEvents::TickQuestion(m_manager.GetClose(d), m_manager.GetVolume(d),
                                              m_manager.GetTimeText(d, false), date);
        caption = QString::fromLatin1(kTickDeletionCaption);
    }
    // Rows come and go while the question is open: the bar is held by its
    // number and stamp, and found again after the answer.
    const int64_t chosen = m_manager.GetBarNumberBase() + int64_t(d);
    const sTIME_W_MICROSECONDS stamp = m_manager.GetTime(d);
    if (Dialogs::messageBox(this, text, caption, MB_YESNO) != IDYES)
        return;
    // If the base was 1000 and d was 40, the chosen number is 1040; with the base at 1005 after
    // the answer, the bar is now at index 35.
    const int now = int(chosen - m_manager.GetBarNumberBase());
    // The range is tested first because GetTime may only be asked for an index in the record. The
    // stamp then confirms that the number still means the same bar.
    if (now < 0 || now >= m_manager.GetBarCount() || !(m_manager.GetTime(now).dateTime == stamp.dateTime)
        || m_manager.GetTime(now).microseconds != stamp.microseconds) {
        qCInfo(lcChartWindow) << "the bar chosen for deletion left the record before the answer";
        SetStatus(0, QString::fromLatin1(kDeletedBarGone));
        return;
    }
    m_manager.RemoveBar(now);
    const CChartHistRequest::Extent extent = m_request->GetExtent();
    m_lastRows = extent.rows;
    m_lastEnd = extent.End();
    m_manager.RedrawAll(m_view.GetScroll().position);
}

void CChartDlg::OnPaneKey(int key)
{
    // Letters and digits typed into a pane start a new symbol.
    const QString start = CChartPaneEvents::SymbolStart(QString(QChar(key)));
    if (start.isEmpty() || !SymbolBox())
        return;
    SymbolBox()->setFocus();
    SymbolBox()->setEditText(start);
    // The cursor goes behind the text, so the next typed character continues the symbol.
    SymbolBox()->lineEdit()->setCursorPosition(int(start.size()));
}

void CChartDlg::PaintDragBar()
{
    // Five one-pixel rows centred on the border, checkered.
    QPainter p(m_dragBar);
    const int y = m_resizer.DragY();
    const int w = m_dragBar->width();
    // Adding 2 keeps the remainder at 0 or 1: rows -2, 0 and 2 start at x = 0, rows -1 and 1 at x
    // = 1.
    for (int row = -2; row <= 2; ++row)
        for (int x = (row + 2) % 2; x < w; x += 2)
            p.fillRect(x, y + row, 1, 1, Qt::black);
}

} // namespace halv::chart
