// The chart window's road from a symbol to a drawn chart: the symbol checked,
// the record filled and sent, its progress followed; the recent symbols and the
// host window's place.

#include "controls/chart/window/chartdlg.h"

#include "common/hostplacement.h"
#include "common/keeprectonscreen.h"
#include "controls/chart/engine/charthistrequest.h"
#include "controls/chart/engine/chartrequestmanager.h"
#include "controls/chart/window/chartwindowconstants.h"
#include "controls/chart/window/chartwindowlog.h"
#include "controls/chart/window/mainchilddlgbar.h"
#include "feedwire/feedsymbol.h"

#include <QAction>
#include <QComboBox>

#include <algorithm>
#include <climits>

namespace halv::chart {

// --- the symbol road

void CChartDlg::RemoveRecord()
{
    CChartRequestManager::Instance().RemoveRequest(m_request);
    m_request->ResetData();
}

bool CChartDlg::ChangeSymbol()
{
    if (!m_layoutReady)
        return false;
    const QString text = m_symbolBar->Text();
    m_firstCompletionPending = true;
    if (text.isEmpty())
        return false;
    if (m_resizeHost)
        SaveHostPosition();
    if (!m_request->GetSymbol().empty()) {
        // The old chart goes as a whole, whether or not the new symbol is taken.
        m_placement.Reset();
        if (m_settings.pane.fixedScale)
            m_rescale = true;
        m_progress.stop();
        RemoveRecord();
        m_manager.ClearPanes();
        m_view.SetDisplayedCount(CChartViewState::DisplayedPointsOf(m_view.GetZoomLevel()));
    }
    if (text.contains(QLatin1Char(','))) {
        SetStatus(0, QString::fromLatin1(kNoCommas));
        return false;
    }
    // A line break or other control character would add commands on the feed links.
    if (!IsSafeFeedSymbol(text.toStdString())) {
        qCWarning(lcChartWindow) << "symbol with control characters refused";
        SetStatus(0, QString::fromLatin1(kUnsafeFeedSymbolText));
        return false;
    }
    if (QWidget* host = HostWindow())
        host->setWindowTitle(HostCaptionFor(text));
    Command(ID_DRAW_CHART)->setEnabled(false);
    SetStatus(0, QString::fromLatin1(kLoading));
    m_symbol = text;
    AddRecentSymbol();
    StartRequest();
    return true;
}

void CChartDlg::StartRequest()
{
    const int kind = m_settings.dataType;
    const size_t k = size_t(kind);
    m_request->SetSymbol(m_symbol.toStdString());
    // Trendlines belong to the data they were drawn on.
    m_placement.Reset();
    m_manager.CreateStudyCharts();
    Command(ID_DRAW_CHART)->setEnabled(false);
    SetStatus(1, m_symbol);
    SetStatus(2, DataKindText());
    m_manager.SetDataType(kind);
    m_manager.SetRequest(m_request);
    // Ticks draw a line, bars the chosen style: the pane is set up for the kind.
    m_manager.GetPriceChart().SetupPane();

    const int type = m_settings.recentType[k];
    m_request->SetRequestType(type);
    m_request->SetDataDirection("1");
    for (auto set : {&CChartHistRequest::SetBeginFilterTime, &CChartHistRequest::SetEndFilterTime,
                     &CChartHistRequest::SetBeginDate, &CChartHistRequest::SetEndDate,
                     &CChartHistRequest::SetBeginTime, &CChartHistRequest::SetEndTime})
        (m_request->*set)(std::string());
    const int seconds = 60 * kIntervalMinutes[size_t(m_settings.intervalIndex)];
    const auto text = [](const QStringList& list, size_t i) { return list.value(int(i)).toStdString(); };
    switch (type) {
    case 0:
    case 6:
    case 8:
    case 9:
        m_request->SetMaxDatapoints(m_settings.datapoints[k]);
        break;
    case 1:
        m_request->SetDays(m_settings.days[k]);
        break;
    case 3:
        m_request->SetInterval(seconds);
        m_request->SetMaxDatapoints(m_settings.datapoints[k]);
        break;
    case 4:
        m_request->SetInterval(seconds);
        m_request->SetDays(m_settings.days[k]);
        break;
    case 5:
        m_request->SetInterval(seconds);
        [[fallthrough]];
    case 2:
        m_request->SetBeginTime(text(m_settings.beginTime, k));
        m_request->SetEndTime(text(m_settings.endTime, k));
        [[fallthrough]];
    case 7:
        m_request->SetBeginDate(text(m_settings.beginDate, k));
        m_request->SetEndDate(text(m_settings.endDate, k));
        break;
    default:
        break;
    }
    if (m_settings.filterOn[k]) {
        m_request->SetBeginFilterTime(text(m_settings.beginFilterTime, k));
        m_request->SetEndFilterTime(text(m_settings.endFilterTime, k));
    }
    m_request->SetDataDirection("1");
    m_request->SetUseExchangeFormat(m_settings.useExchangeFormat);
    m_request->SetEnableExtendedTrades(m_settings.extendedTrades[k]);

    CChartRequestManager& manager = CChartRequestManager::Instance();
    // A feed that does not answer stays said until it answers.
    if (!manager.IsLinkLost(m_request) && m_link.state() != FeedLinkState::State::Unanswered)
        m_link.SetConnecting();
    manager.AddRequest(m_request);
    m_progress.start();
    manager.SendHistoryRequest(m_request);
    // Nothing will come on a link already down: the window says so in place
    // of "Loading Data...".
    if (m_link.IsDown())
        ShowLinkState();
}

void CChartDlg::OnProgress()
{
    const CChartHistRequest::Extent extent = m_request->GetExtent();
    const int rows = extent.rows;
    const bool complete = m_request->IsComplete();
    // A trendline tool's prompt stays until the tool is done.
    const bool idle = m_placement.State() == CTrendPlacement::kIdle;
    bool showAvailable = false;
    const auto drawn = [&] {
        m_lastRows = rows;
        m_lastEnd = extent.End();
        m_lastDropped = extent.dropped;
        m_lastChanges = extent.changes;
    };
    if (complete && m_firstCompletionPending) {
        m_firstCompletionPending = false;
        m_view.OnFirstCompletion(rows);
        SyncScrollBar();
        m_manager.OnRequestComplete();
        SyncScrollBar();
        Command(ID_DRAW_CHART)->setEnabled(m_symbolBar->Text() != m_symbol);
        drawn();
        if (!CChartRequestManager::Instance().IsLinkLost(m_request))
            m_link.SetLive();
        showAvailable = rows > 0;
        if (rows == 0 && !m_link.IsStale())
            SetStatus(0, QString::fromLatin1(kNoData).arg(m_symbol));
    } else if (complete) {
        const auto& scroll = m_view.GetScroll();
        // Rows that left the front since the last drawing: every index moved
        // down by that many. What is anchored to those rows goes with them.
        const int left = int(std::clamp<int64_t>(extent.dropped - m_lastDropped, 0, INT_MAX));
        const int firstBar = CHistChartDrawManager::BarNumberOf(extent.dropped);
        if (left > 0 && m_trends.RemoveBefore(firstBar, m_placement.Current()) > 0)
            qCInfo(lcChartWindow) << "trendlines whose bars left the record were removed";
        const int64_t added = extent.End() - m_lastEnd;
        // Nothing new (a quiet symbol, a lost link): nothing to draw again.
        const bool changed = extent.changes != m_lastChanges;
        if (changed && added >= 0 && scroll.position >= scroll.Limit() && m_lastRows != 0) {
            m_view.SetScroll(0, rows, scroll.page, rows);
            SyncScrollBar();
            m_manager.OnDataAppended(int(std::min<int64_t>(added, INT_MAX)), left);
            drawn();
            showAvailable = true;
        } else if (left > 0) {
            // Scrolled back: the same bars stay in view while older ones go.
            const int position = std::max(0, scroll.position - left);
            m_view.SetScroll(0, std::min(scroll.max, rows), scroll.page, position);
            SyncScrollBar();
            m_manager.RedrawAll(m_view.GetScroll().position);
            m_lastDropped = extent.dropped;
        }
    } else if (m_firstCompletionPending) {
        drawn();
        if (!m_link.IsStale() && idle)
            SetStatus(0, QString::fromLatin1(kProgress[size_t(m_settings.dataType)]).arg(rows));
    }
    // Else a history asked again after its end (trades between it and the
    // watch): what it adds is drawn once it is in, as live rows are.
    if (showAvailable && !m_link.IsStale() && idle)
        SetStatus(0, QString::fromLatin1(kAvailable).arg(rows).arg(m_view.GetDisplayedCount()));
    UpdateZoomButtons();
}

void CChartDlg::SetSymbolFromHost(const QString& symbol)
{
    // A host's text is held to what the box would take.
    m_symbol = symbol.left(kSymbolBoxChars).toUpper();
    if (!m_layoutReady)
        return;
    SymbolBox()->setEditText(m_symbol);
    LoadHostPosition();
    SetStatus(0, QString::fromLatin1(kLoading));
    ChangeSymbol();
}

void CChartDlg::OnSymbolEdited()
{
    // The box shows the chosen entry or the typed text; case counts.
    Command(ID_DRAW_CHART)->setEnabled(m_symbolBar->Text() != m_symbol);
}

void CChartDlg::OnDataTypeChanged(bool forced)
{
    QComboBox* box = DataTypeBox();
    const int selection = box->currentIndex();
    if (selection < 0) {
        box->setCurrentIndex(m_settings.dataType);
        return;
    }
    if (selection != m_settings.dataType || forced) {
        m_settings.dataType = selection;
        m_settings.requestType = m_settings.recentType[size_t(selection)];
        const bool symbol = !m_symbolBar->Text().isEmpty();
        if (symbol)
            RemoveRecord();
        CChartSettings::WriteInt(QString::fromLatin1(value::kDataType), selection);
        if (symbol)
            ChangeSymbol();
    }
    IntervalBox()->setEnabled(m_settings.dataType == CHistChartDrawManager::Minute);
}

void CChartDlg::OnIntervalChanged()
{
    QComboBox* box = IntervalBox();
    const int selection = box->currentIndex();
    if (selection < 0) {
        box->setCurrentIndex(m_settings.intervalIndex);
        return;
    }
    if (selection == m_settings.intervalIndex)
        return;
    m_settings.intervalIndex = selection;
    CChartSettings::WriteInt(QString::fromLatin1(value::kIntervalIndex), selection);
    Command(ID_DRAW_CHART)->setEnabled(true);
    const bool symbol = !m_symbolBar->Text().isEmpty();
    if (symbol)
        RemoveRecord();
    CChartSettings::WriteInt(QString::fromLatin1(value::kDataType), m_settings.dataType);
    if (symbol)
        ChangeSymbol();
}

void CChartDlg::AddRecentSymbol()
{
    QComboBox* box = SymbolBox();
    const QString text = box->currentText();
    if (text.isEmpty())
        return;
    if (const int found = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive); found >= 0)
        box->removeItem(found);
    if (box->count() >= kRecentSymbols) {
        const QString dropped = box->itemText(box->count() - 1);
        box->removeItem(box->count() - 1);
        // Positions are kept under the host caption the chart gave the host.
        const QString caption = HostCaptionFor(dropped);
        HostPlacement::Forget(kSettingsKey, ValueName(value::kHostRect, caption));
    }
    box->insertItem(0, text);
    box->setCurrentIndex(0);
    SaveRecentSymbols();
}

void CChartDlg::SaveRecentSymbols()
{
    QComboBox* box = SymbolBox();
    for (int i = 0; i < box->count(); ++i)
        CChartSettings::WriteText(ValueName(value::kRecentSymbol, QString::number(i)), box->itemText(i));
}

// --- the host window's place

void CChartDlg::LoadHostPosition()
{
    QWidget* host = HostWindow();
    const QString name = ValueName(value::kHostRect, host ? host->windowTitle() : QString());
    m_hostRect =
        HostPlacement::ReadRect(kSettingsKey, name).value_or(QRect(0, 0, kDefaultHostWidth, kDefaultHostHeight));
    m_hostMaximized = HostPlacement::ReadMaximizedFlag(kSettingsKey, name) == 1;
}

void CChartDlg::ApplyHostPosition()
{
    QWidget* host = HostWindow();
    if (!host)
        return;
    // Kept on the work area with its frame, as every placed window is.
    PlaceTopLevel(host, m_hostRect, m_hostRect.size());
    if (m_hostMaximized)
        host->showMaximized();
}

void CChartDlg::SaveHostPosition()
{
    if (QWidget* host = HostWindow())
        HostPlacement::Save(*host, kSettingsKey, {ValueName(value::kHostRect, host->windowTitle())});
}

} // namespace halv::chart
