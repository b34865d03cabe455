// The request: the bars turned into one history request for the thread,
// the timer that follows the store it fills, and the store's release.

#include "controls/timesales/window/listdlg.h"

#include "controls/timesales/engine/tnsdatastore.h"
#include "controls/timesales/engine/tnslog.h"
#include "controls/timesales/engine/tnsrequestmanagerthread.h"
#include "controls/timesales/engine/tnsstoreregistry.h"
#include "controls/timesales/window/tnswindowconstants.h"

#include "common/feedlinkstate.h"
#include "common/keeprectonscreen.h"
#include "common/newslauncher.h"
#include "feedwire/feedsymbol.h"
#include "outside/latticor/halvgridctrl.h"
#include "platform/dialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <utility>

namespace halv::timesales {

using namespace timesales;

QString CListDlg::RequestTitle(int type) const
{
    const QString s = m_symbol;
    const int points = m_store->GetMaxDatapoints(), days = m_store->GetDays();
    switch (type) {
    case 0: return QStringLiteral("Symbol: (%1)  Type(Tick)  Range(Last %2 Ticks)").arg(s).arg(points);
    case 1: return QStringLiteral("Symbol: (%1)  Type(Tick)  Range(%2 Day(s))").arg(s).arg(days);
    case 2:
        return QStringLiteral("Symbol: (%1)  Type(Tick)  Range(%2 - %3)")
            .arg(s, QString::fromStdString(m_store->GetBeginDate()), QString::fromStdString(m_store->GetEndDate()));
    case 3:
        return QStringLiteral("Symbol: (%1)  Type(Minute)  Interval(%2-Minute)  Range(Last %3 Datapoints)")
            .arg(s).arg(m_interval).arg(points);
    case 4:
        return QStringLiteral("Symbol: (%1)  Type(Minute)  Interval(%2-Minute)  Range(Last %3 Days)")
            .arg(s).arg(m_interval).arg(days);
    case 5:
        return QStringLiteral("Symbol: (%1)  Type(Minute)  Interval(%2-Minute)  Range(%3 - %4)")
            .arg(s).arg(m_interval)
            .arg(QString::fromStdString(m_store->GetBeginDate()), QString::fromStdString(m_store->GetEndDate()));
    case 6:
    case 7: return QStringLiteral("Symbol: (%1)  Type(Daily)").arg(s);
    case 8: return QStringLiteral("Symbol: (%1)  Type(Weekly)").arg(s);
    default: return QStringLiteral("Symbol: (%1)  Type(Monthly)").arg(s);
    }
}

void CListDlg::OnGetData()
{
    if (!m_store || m_busy)
        return;
    StartRequest();
}

void CListDlg::OnHostSymbol()
{
    // As a typed symbol with Enter, also while a load runs: that load is
    // dropped, and the rows below the box are the new symbol's.
    if (m_store)
        StartRequest();
}

void CListDlg::StartRequest()
{
    if (!m_store)
        return;
    const QString symbol = SymbolText();
    if (!symbol.isEmpty() && m_newsOpened) {
        CNewsLauncher launcher;
        if (!launcher.ChangeNewsSymbol(QString::fromLatin1(kNewsName), symbol)) {
            // Nothing changes: a load that runs goes on and ends as it would.
            Dialogs::messageBox(this, QStringLiteral("Failed to Start News Application"), QString(), MB_ICONSTOP);
            return;
        }
    }
    m_window.killTimer(kTimerId);
    // A load still running ends here: no line of its reply reaches the rows
    // of the next one, and its posted end no longer counts.
    CTNSStoreRegistry::Instance().Unregister(m_store);
    ++m_load;
    // The old watch goes before the rows: no live line of it reaches the
    // emptied store, and none of any symbol until the next history's end.
    if (m_thread)
        m_thread->RemoveRequest(m_store);
    m_store->SetComplete(false);
    m_store->ResetData();
    m_store->SetViewOffset(-1);
    m_shownRows = 0;
    m_shownAppends = 0;
    m_filtering = false;
    m_store->SetFilter(FilterColumnsStd(), m_filterOperators, FilterValuesStd(), m_filterAll, false);
    Command(ID_FILTER)->setChecked(false);
    m_grid->SetRowCount(1);
    const QString previous = m_symbol;
    m_symbol = symbol;
    // A load dropped for nothing to ask (a host emptied the box) or a symbol
    // refused: no load runs, and the window is free again.
    const auto dropped = [this](const QString& status) {
        if (!status.isEmpty())
            SetStatus(0, status);
        m_symbol.clear();
        if (std::exchange(m_busy, false))
            EnableControls(true);
    };
    if (symbol.isEmpty())
        return dropped({});
    if (symbol.contains(QLatin1Char(',')))
        return dropped(QString::fromLatin1(kNoCommas));
    if (!IsSafeFeedSymbol(symbol.toStdString()))
        return dropped(QString::fromLatin1(kUnsafeFeedSymbolText));
    if (!IsFeedSymbol(symbol.toStdString()))
        return dropped(QString::fromLatin1(kInvalidFeedSymbolText).arg(symbol));
    m_busy = true;
    m_store->SetSymbol(symbol.toStdString());
    if (m_thread)
        m_thread->AddRequest(m_store);

    m_dataType = std::clamp(m_dataTypeBox->currentIndex(), 0, kDataTypeCount - 1);
    m_requestType = std::clamp(m_settings.recentTypes[size_t(m_dataType)], 0, 9);
    for (const IntervalChoice& c : kIntervals)
        if (m_intervalBox->currentText() == QLatin1String(c.text))
            m_interval = c.minutes;
    EnableControls(false);
    m_picture->show();

    SetStatus(0, QString::fromLatin1(kRequesting));
    ApplyColumnLayout();
    SaveSettings();

    const size_t t = size_t(m_dataType);
    const CTNSSettings& s = m_settings;
    auto text = [](const QString& q) { return q.toStdString(); };
    m_store->SetRequestType(m_requestType);
    m_store->SetDataDirection("1");
    m_store->SetBeginFilterTime(std::string());
    m_store->SetEndFilterTime(std::string());
    if (s.filterChecked[t] && m_requestType <= 5) {
        m_store->SetBeginFilterTime(text(s.beginFilterTime[t]));
        m_store->SetEndFilterTime(text(s.endFilterTime[t]));
    }
    m_store->SetMaxDatapoints(s.datapoints[t]);
    m_store->SetDays(s.days[t]);
    m_store->SetInterval(m_interval * 60);
    m_store->SetBeginDate(text(s.beginDate[t]));
    m_store->SetEndDate(text(s.endDate[t]));
    m_store->SetBeginTime(text(s.beginTime[t]));
    m_store->SetEndTime(text(s.endTime[t]));
    m_store->SetRequestType(m_requestType); // empties what this form does not send
    m_store->SetQuoteUpdates(s.quoteUpdates == 1);
    m_store->SetExtendedTrades(s.extended[t]);
    m_store->SetExchangeFormat(s.exchangeFormat);
    std::array<COLORREF, CTNSDataStore::ColourCount> colours{};
    std::copy(s.colours.begin(), s.colours.end(), colours.begin());
    m_store->SetColours(colours);

    m_window.setTimer(kTimerId, kTimerMs);
    if (m_thread)
        m_thread->SendHistoryRequest(m_store);
    SetStatus(1, RequestTitle(m_requestType));
    if (symbol != previous) {
        if (QWidget* host = HostWindow(); host && host != this)
            host->setWindowTitle(QString::fromLatin1(kCaptionFormat).arg(symbol));
    }
    if (m_symbolBox->findText(symbol, Qt::MatchFixedString) < 0)
        m_symbolBox->insertItem(0, symbol);
    m_symbolBox->setEditText(symbol);
}

void CListDlg::OnTimer()
{
    if (!m_store)
        return;
    const int rows = m_store->GetRowCount();
    const bool stale = m_thread && m_thread->LinkState().IsStale();
    if (!m_store->IsComplete() && !stale) {
        // A loaded list whose history is asked again (trades between it and
        // its watch) keeps its status until they are in.
        if (m_busy)
            SetStatus(0, QString::fromLatin1(kProgress[m_dataType]).arg(rows));
        return;
    }
    const std::string refused = m_store->GetFeedError();
    if (stale)
        SetStatus(0, m_linkText = m_thread->LinkState().StatusText());
    else if (!refused.empty())
        SetStatus(0, QString::fromLatin1(kFeedRefused).arg(m_symbol, QString::fromStdString(refused)));
    else {
        // Trades after the close are extended ones: hidden ones would leave the list still without a word.
        QString text = m_thread && m_thread->MarketState().IsClosed()
                           ? QString::fromLatin1(m_store->GetExtendedTrades() ? kClosedDisplaying : kClosedExtendedHidden)
                                 .arg(MarketSessionState::ClosedText())
                                 .arg(rows)
                           : QString::fromLatin1(kDisplaying).arg(rows);
        if (m_store->HasHistoryGap())
            text += QString::fromLatin1(kHistoryGap);
        SetStatus(0, text);
    }
    // Scrolled away from the top, the view stays still until the user is back.
    if (m_grid->GetScrollPos(SB_VERT) == 0) {
        m_store->SetViewOffset(-1);
        const uint64_t appended = m_store->GetAppendCount();
        if (m_dataType == 0 || rows >= m_shownRows) {
            if (rows != m_shownRows) {
                m_grid->SetRowCount(rows + 1);
                m_shownRows = rows;
            } else if (appended != m_shownAppends) {
                m_grid->Invalidate(); // a full store: as many rows, each one older
            }
            m_shownAppends = appended;
            if (m_dataType != 0 && rows > 0)
                m_grid->InvalidateRow(1); // the newest bar, updated in place
        } else if (rows > 0) {
            m_grid->InvalidateRow(1);
        }
    }
    // Values grow through the day (a volume passes ten million): the
    // column grows with them rather than cutting them.
    if (!m_busy && rows > 0)
        WidenToVisibleValues();
    if (m_busy)
        postMessage(m_window.hwnd(), WM_TNS_LOADED, WParam(m_load), LParam(rows));
}

void CListDlg::OnLoaded(uint64_t load)
{
    // The timer posts until the flag is seen clear: only the first counts,
    // and only one of the load that runs now.
    if (!m_busy || load != m_load)
        return;
    m_busy = false;
    EnableControls(true);
    // Widths nobody chose yet fit what the first rows show.
    CTNSSettings::Columns& view = m_settings.views[size_t(CTNSSettings::ViewOfDataType(m_dataType))];
    if (view.defaultWidths) {
        AutosizeVisibleArea();
        view.defaultWidths = false;
        // The first rows widen the columns; a window nobody sized yet grows
        // with them, so the last column is not cut at the right edge.
        if (QWidget* host = HostWindow(); m_placedNew && m_resizeParent && host && host != this)
            WidenOnScreen(host, host->width() - m_grid->width() + ColumnsWidth());
    }
    emit historyLoaded(m_store ? m_store->GetRowCount() : 0);
}

void CListDlg::ReleaseStore()
{
    if (!m_store)
        return;
    SaveSettings();
    m_window.killTimer(kTimerId);
    if (m_grid)
        m_grid->SetRowCount(0);
    if (!m_symbol.isEmpty() && m_thread)
        m_thread->RemoveRequest(m_store);
    // A store whose history is still arriving is the thread's to free at its end line.
    CTNSStoreRegistry::Instance().Release(m_store);
    m_store = nullptr;
}

} // namespace halv::timesales
