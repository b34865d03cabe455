/*
 * Drives the price pane and the study panes from one history record, and composes the data tip
 * from what they show. CreateStudyCharts needs the owner and the factory to be set first; then
 * OnRequestComplete draws a new record and OnDataAppended follows its growth, each inside a
 * SuspendDrawing and ResumeDrawing pair. Panes keep the indices of their last drawing while rows
 * may leave the record's front, so m_droppedWhenDrawn is what ties a drawn index to a live one.
 */
#include "controls/chart/panes/histchartdrawmanager.h"

#include "controls/chart/engine/charthistrequest.h"
#include "controls/chart/panes/chartpaneowner.h"
#include "controls/chart/panes/chartpaneslog.h"
#include "controls/chart/panes/chartpanesettings.h"
#include "controls/chart/panes/studychart.h"
#include "controls/chart/view/chartnumbers.h"
#include "controls/chart/view/chartviewstate.h"
#include "outside/chart2d/chart2d.h"
#include "outside/corewell/corewell.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace halv::chart {

using chart2d::Axis;

CHistChartDrawManager::CHistChartDrawManager(CChartPaneOwner* owner)
{
    SetOwner(owner);
}

CHistChartDrawManager::~CHistChartDrawManager() = default;

// Only the price pane is rebound here, to control 0. Study panes get their owner and control in
// CreateStudyCharts, so that has to run again after a change of owner.
void CHistChartDrawManager::SetOwner(CChartPaneOwner* owner)
{
    m_owner = owner;
    m_price.SetOwner(owner);
    m_price.SetChart(owner ? owner->PaneControl(0) : nullptr);
}

int CHistChartDrawManager::GetPriceFormatCode() const
{
    return m_request ? m_request->GetPriceFormatCode() : CChartHistRequest::kDefaultPriceFormatCode;
}

int CHistChartDrawManager::GetBarCount() const
{
    return m_request ? m_request->GetRowCount(CChartHistRequest::ColTime) : 0;
}

int CHistChartDrawManager::LiveIndexOf(int i) const
{
    // If 100 rows had been dropped at the last drawing and 130 have been by now, drawn index 50 is
    // live index 20. Drawn index 10 would be -20 and comes back as -1, the one value for a row
    // that has left.
    const std::int64_t left = m_request ? m_request->DroppedRows() - m_droppedWhenDrawn : 0;
    return int(std::max<std::int64_t>(i - left, -1));
}

// Has to run whenever the panes are drawn from new indices; a stale count would make LiveIndexOf
// subtract rows that the drawing had already left out.
void CHistChartDrawManager::NoteDropped()
{
    m_droppedWhenDrawn = m_request ? m_request->DroppedRows() : 0;
}

// The column is passed as a member function pointer, so the four price getters share the check for
// a missing request and the tick case.
double CHistChartDrawManager::PriceAt(int i, double (CChartHistRequest::*column)(int) const) const
{
    if (!m_request)
        return 0;
    // A tick is one price: it is the bar's high, low, open and close.
    return IsBarData() ? (m_request->*column)(i) : m_request->GetLastAt(i);
}

double CHistChartDrawManager::GetHigh(int i) const { return PriceAt(i, &CChartHistRequest::GetHighAt); }
double CHistChartDrawManager::GetLow(int i) const { return PriceAt(i, &CChartHistRequest::GetLowAt); }
double CHistChartDrawManager::GetOpen(int i) const { return PriceAt(i, &CChartHistRequest::GetOpenAt); }
double CHistChartDrawManager::GetClose(int i) const { return PriceAt(i, &CChartHistRequest::GetCloseAt); }

std::int64_t CHistChartDrawManager::GetVolume(int i) const
{
    if (!m_request)
        return 0;
    // Tick and minute rows hold their volume in the size column, longer periods in the total
    // volume column. SumVolumes makes the same split and must change together with this one.
    switch (m_dataType) {
    case Tick:
    case Minute: return m_request->GetSizeAt(i);
    case Daily:
    case Weekly:
    case Monthly: return m_request->GetTotalVolumeAt(i);
    default: return 0;
    }
}

double CHistChartDrawManager::SumVolumes(int first, int count) const
{
    if (!m_request)
        return 0;
    switch (m_dataType) {
    case Tick:
    case Minute: return m_request->SumOf(CChartHistRequest::ColSize, first, count);
    case Daily:
    case Weekly:
    case Monthly: return m_request->SumOf(CChartHistRequest::ColTotalVolume, first, count);
    default: return 0;
    }
}

sHIST_DATA CHistChartDrawManager::GetBar(int i) const
{
    sHIST_DATA bar;
    bar.dateTime = OleDateTime(1980, 12, 30, 13, 0, 0);
    // A count above 0 also proves that m_request is set, since GetBarCount gives 0 without one;
    // with no rows the caller gets the fixed date above.
    const int n = GetBarCount();
    if (n == 0)
        return bar;
    m_request->GetBar(std::clamp(i, 0, n), bar);
    return bar;
}

sTIME_W_MICROSECONDS CHistChartDrawManager::GetTime(int i) const
{
    return m_request ? m_request->GetTime(i) : sTIME_W_MICROSECONDS{};
}

QString CHistChartDrawManager::GetDateLabel(int i) const
{
    if (!m_request)
        return QStringLiteral("1900/01/01");
    // Bar 0 is labelled as bar 1, the count as the last bar.
    const int at = std::max(std::min(i, GetBarCount() - 1), std::min(1, GetBarCount() - 1));
    return GetTime(at).dateTime.FormatQ("%Y/%m/%d");
}

QString CHistChartDrawManager::GetTimeLabel(int i) const
{
    if (!m_request)
        return QStringLiteral("00:00:00");
    // Same limits as in GetDateLabel: with 5 rows, index 0 reads row 1 and index 5 reads row 4,
    // while a single row is read as row 0.
    const int at = std::max(std::min(i, GetBarCount() - 1), std::min(1, GetBarCount() - 1));
    return GetTime(at).dateTime.FormatQ("%H:%M:%S min");
}

QString CHistChartDrawManager::GetTimeText(int i, bool withMicroseconds) const
{
    if (!m_request)
        return QStringLiteral("00:00:00");
    const sTIME_W_MICROSECONDS t = GetTime(i);
    // Relies on the order of DataType: Daily and everything after it have a date but no time of
    // day.
    if (m_dataType >= Daily)
        return t.dateTime.FormatQ("%Y/%m/%d");
    QString text = t.dateTime.FormatQ("%H:%M:%S");
    // Padded to six digits, so 1250 microseconds read as ".001250"; without the zeros they would
    // look like a larger fraction.
    if (m_dataType == Tick && withMicroseconds)
        text += QStringLiteral(".%1").arg(t.microseconds, 6, 10, QLatin1Char('0'));
    return text;
}

void CHistChartDrawManager::CreateStudyCharts()
{
    // The old panes go before the checks below, so a missing owner or factory leaves no studies at
    // all instead of outdated ones.
    for (auto& study : m_studies)
        study.reset();
    if (!m_owner || !m_factory)
        return;
    const int count = std::clamp(m_owner->DisplayedStudyCount(), 0, kMaxStudies);
    for (int i = 0; i < count; ++i) {
        m_studies[size_t(i)] = m_factory(m_owner->StudyType(i));
        if (!m_studies[size_t(i)]) {
            qCWarning(lcChartPanes) << "no study pane of type" << m_owner->StudyType(i);
            // The slot stays null and later studies keep their positions, which is why each loop
            // over m_studies tests the pointer.
            continue;
        }
        m_studies[size_t(i)]->SetOwner(m_owner);
        // Control 0 belongs to the price pane, so the study in slot i lives in control i + 1;
        // RedrawAll uses the same shift for the collapsed state.
        m_studies[size_t(i)]->SetChart(m_owner->PaneControl(i + 1));
        m_studies[size_t(i)]->PreparePane();
    }
}

void CHistChartDrawManager::ClearPanes()
{
    if (!m_owner)
        return;
    m_owner->SuspendDrawing();
    m_owner->SetCursorPoint(chart2d::kMarkerOff);
    if (CChart2D* chart = m_price.GetChart()) {
        // Groups, series and labels are numbered from 1 in the chart control, hence the inclusive
        // upper bounds.
        for (int group = 1; group <= CChart2D::kGroupCount; ++group)
            for (int s = 1; s <= chart->SeriesCount(group); ++s)
                chart->SetPointCount(group, s, 0);
        for (Axis a : {Axis::X, Axis::Y, Axis::Y2})
            chart->ClearValueLabels(a);
        chart->ClearHeader();
        chart->SetMarkerPoint(chart2d::kMarkerOff);
        for (int label = 1; label <= chart->LabelCount(); ++label)
            chart->SetLabelVisible(label, false);
    }
    for (const auto& study : m_studies)
        if (study && study->GetChart()) {
            study->PreparePane();
            study->GetChart()->SetMarkerPoint(chart2d::kMarkerOff);
        }
    // An empty frame: no numbers of the last range or of point positions.
    for (int pane = 0; pane <= kMaxStudies; ++pane)
        if (CChart2D* chart = m_owner->PaneControl(pane))
            for (Axis a : {Axis::X, Axis::Y, Axis::Y2}) {
                chart->SetAxisTickStep(a, 0);
                chart->SetAxisGridStep(a, 0);
            }
    m_owner->ResumeDrawing();
}

// Uses m_owner unchecked, so the caller must have tested it, as RedrawAll does.
void CHistChartDrawManager::SetMarkers()
{
    const int point = m_owner->CursorPoint();
    if (CChart2D* chart = m_owner->PaneControl(0))
        chart->SetMarkerPoint(point);
    for (const auto& study : m_studies)
        if (study && study->GetChart())
            study->GetChart()->SetMarkerPoint(point);
}

void CHistChartDrawManager::RedrawAll(int position)
{
    if (!m_owner)
        return;
    m_owner->SuspendDrawing();
    // Comes before any pane is drawn, so code that asks for the bar number base during the drawing
    // already gets the new one.
    NoteDropped();
    m_price.SetXRange(position);
    for (int i = 0; i < kMaxStudies; ++i) {
        CStudyChart* study = m_studies[size_t(i)].get();
        if (!study)
            continue;
        // The owner takes one collapsed flag without a pane number, so it must be set for this
        // pane right before its Fill; otherwise the pane would be filled under its neighbour's
        // state.
        m_owner->SetCollapsed(m_owner->IsPaneCollapsed(i + 1));
        study->Fill();
    }
    // Cleared only after the loop, so a rescale request is still set while the price pane and
    // every study are drawn.
    m_owner->SetRescale(false);
    SetMarkers();
    m_owner->ResumeDrawing();
}

void CHistChartDrawManager::OnRequestComplete()
{
    if (!m_owner)
        return;
    // RedrawAll and ClearPanes suspend and resume again inside this pair, so the owner's calls
    // have to nest for the panes to appear in one step.
    m_owner->SuspendDrawing();
    // The flag tells of bars removed from the earlier data, which a new record no longer reflects.
    m_modified = false;
    m_owner->SetCursorPoint(chart2d::kMarkerOff);
    if (GetBarCount() > 0) {
        // New data is scaled afresh, under a fixed scale too.
        if (m_owner->Settings().fixedScale)
            m_owner->SetRescale(true);
        for (const auto& study : m_studies)
            if (study)
                study->PreparePane();
        RedrawAll(m_owner->ViewState().GetScroll().Limit());
        m_price.UpdateHeader();
        for (const auto& study : m_studies)
            if (study)
                study->UpdateHeader();
    } else {
        // Nothing came: no pane keeps what an earlier request drew.
        ClearPanes();
    }
    m_owner->ResumeDrawing();
}

void CHistChartDrawManager::OnDataAppended(int count, int dropped)
{
    if (!m_owner)
        return;
    m_owner->SuspendDrawing();
    NoteDropped();
    // Nothing thrown while drawing may pass this block, or ResumeDrawing below would be skipped
    // and the owner would stay suspended.
    try {
        const int end = m_owner->ViewState().GetScroll().Limit();
        if (dropped > 0) {
            // Studies keep values by index: none of them may be carried over.
            m_price.SetXRange(end);
            for (const auto& study : m_studies)
                if (study)
                    study->Fill();
        } else if (IsBarData()) {
            // For bar data a count of 0 means that no row was added and only the last bar may have
            // changed, so refreshing that bar is enough. New bars refill the studies completely.
            if (count != 0) {
                m_price.SetXRange(end);
                for (const auto& study : m_studies)
                    if (study)
                        study->Fill();
            } else {
                m_price.RefreshLastBar();
            }
        } else if (count > 0) {
            // Ticks are the cheap case: studies append just the count new rows. With a count of 0
            // nothing is drawn.
            m_price.SetXRange(end);
            for (const auto& study : m_studies)
                if (study)
                    study->SetXRange(count);
        }
        // The bar under the marker may be another one now: the readouts follow.
        if (m_owner->CursorPoint() != chart2d::kMarkerOff) {
            m_price.UpdateHeader();
            for (const auto& study : m_studies)
                if (study)
                    study->UpdateHeader();
        }
    } catch (const std::exception& e) {
        qCWarning(lcChartPanes) << "appended rows not drawn:" << e.what();
    } catch (...) {
        qCWarning(lcChartPanes) << "appended rows not drawn";
    }
    m_owner->ResumeDrawing();
}

void CHistChartDrawManager::RemoveBar(int i)
{
    m_modified = true;
    if (m_request)
        m_request->RemoveRow(i);
}

// Sets the modified flag only when the record really gave up the row; a number that has left, or a
// stamp that doesn't match, changes nothing.
bool CHistChartDrawManager::RemoveBarNumbered(std::int64_t number, const sTIME_W_MICROSECONDS& stamp)
{
    if (!m_request || !m_request->RemoveRowNumbered(number, stamp))
        return false;
    m_modified = true;
    return true;
}

void CHistChartDrawManager::RedrawTrendlines()
{
    if (m_owner)
        m_owner->RedrawTrendlines();
}

// Finds the drawn bar through the price pane's x value, translates it to a live row for prices,
// volume and time, then adds overlay and study values read straight from the panes' series at the
// same point. An empty string means there is no bar to describe.
QString CHistChartDrawManager::GetDataTipText(int point) const
{
    const CChart2D* chart = m_price.GetChart();
    if (!m_owner || !chart)
        return {};
    const double x = chart->X(1, 1, point);
    if (chart->IsHole(1, x))
        return {}; // no bar at that point
    const int code = GetPriceFormatCode();
    // Drawn x values count from 1 at the first visible bar: x = 5 with first visible index 200 is
    // drawn index 204, and if 3 rows have left since the drawing, live index 201.
    const int bar = LiveIndexOf(int(x) - 1 + m_owner->ViewState().GetFirstVisibleIndex());
    if (bar < 0)
        return {}; // the row under the point has left the record
    QString text;
    if (IsBarData())
        text = QStringLiteral("Hi: %1, Low: %2, Open: %3, Close: %4")
                   .arg(Corewell::FormatPrice(GetHigh(bar), code), Corewell::FormatPrice(GetLow(bar), code),
                        Corewell::FormatPrice(GetOpen(bar), code), Corewell::FormatPrice(GetClose(bar), code));
    else
        text = QStringLiteral("Price: %1").arg(Corewell::FormatPrice(GetClose(bar), code));
    text += QLatin1Char('\n');
    if (const std::int64_t volume = GetVolume(bar); volume > 0)
        text += QStringLiteral("Volume: ") + FormatWithCommas64(volume) + QStringLiteral("  ");
    const QString time = GetTimeText(bar, true);
    switch (m_dataType) {
    case Daily: text += QStringLiteral("Date: %1").arg(time); break;
    case Weekly: text += QStringLiteral("Week ending %1").arg(time); break;
    case Monthly: text += QStringLiteral("Month ending %1").arg(time); break;
    default: text += QStringLiteral("Time: %1").arg(time); break;
    }

    const ChartPaneSettings& settings = m_owner->Settings();
    QString overlays;
    if (settings.averagesShown) {
        for (int k = 0; k < ChartPaneSettings::kAverages; ++k) {
            const double v = chart->Y(2, k + 1, point);
            // An average that isn't selected or has no value at this point is left out, so the tip
            // lists just the usable ones.
            if (settings.averageSelected[size_t(k)] && !chart->IsHole(2, v))
                overlays += QString::asprintf("MA%d: %.2f  ", settings.averagePoints[size_t(k)], v);
        }
    }
    if (settings.bandsShown) {
        overlays += QStringLiteral("Bands:");
        const char* const names[] = {" lower: %.2f  ", "middle: %.2f  ", "upper: %.2f"};
        // The upper band is series 2 and the middle one series 3, so this order makes the text run
        // from lower to upper; it must stay in step with names.
        const int series[] = {1, 3, 2};
        for (int b = 0; b < 3; ++b) {
            const double v = chart->Y(2, series[b], point);
            if (!chart->IsHole(2, v))
                overlays += QString::asprintf(names[b], v);
        }
    }
    if (!overlays.isEmpty())
        text += QLatin1Char('\n') + overlays;

    for (const auto& study : m_studies) {
        const CChart2D* pane = study ? study->GetChart() : nullptr;
        if (!pane)
            continue;
        const double v1 = pane->Y(1, 1, point);
        // The first series decides for the whole study: with a hole there, the study adds no line
        // to the tip.
        if (pane->IsHole(1, v1))
            continue;
        const double v2 = pane->Y(1, 2, point);
        const double v3 = pane->Y(1, 3, point);
        // The signal and %D lines are smoothed from the first series and can still be a hole where
        // that one has a value, so they are tested separately.
        const bool has2 = !pane->IsHole(1, v2);
        // The index a pane reports has to agree with the StudyType values, or its numbers would be
        // printed under another study's name.
        switch (study->GetStudyIndex()) {
        case RSI: text += QString::asprintf("\nRSI: %.1f", v1); break;
        case Momentum: text += QString::asprintf("\nMomentum: %.2f", v1); break;
        case ROC: text += QString::asprintf("\nROC: %.1f", v1); break;
        case OBV: text += QStringLiteral("\nOBV: ") + FormatRoundedCountOf(v1); break;
        case MACD:
            text += QString::asprintf("\nMACD: %.3f", v1);
            if (has2)
                text += QString::asprintf(" Signal: %.3f", v2);
            break;
        case Stochastics:
            text += settings.stochasticsFast ? QStringLiteral("\nFast ") : QStringLiteral("\nSlow ");
            // The doubled percent sign is printf escaping and prints as "STO%K".
            text += QString::asprintf("STO%%K: %.1f", v1);
            if (has2)
                text += QString::asprintf(" STO%%D: %.1f", v2);
            break;
        // Adds nothing, as the tip already has the volume from the record.
        case Volume: break;
        case MoneyFlow:
            text += QStringLiteral("\nMoney Flow: ") + FormatScaledValue(v1) + QStringLiteral(", pos: ")
                    + FormatScaledValue(v2) + QStringLiteral(", neg: ") + FormatScaledValue(v3);
            break;
        case MFI: text += QString::asprintf("\nMFI: %.1f", v1); break;
        case ADX: text += QString::asprintf("\nADX: %.1f, +DI: %.1f, -DI: %.1f", v1, v2, v3); break;
        default: break;
        }
    }
    return text;
}

} // namespace halv::chart
