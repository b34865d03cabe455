/*
 * Draws the price pane. SetupPane fixes colours, series and axes; SetXRange then turns a scroll
 * position into a window of bars, stores it in the view state, and loads bars, labels, price scale
 * and overlays for it. The later steps read the window back from the view, so they rely on
 * SetXRange having run. m_rangeMax and m_rangeMin carry the unrounded price range from the bar
 * scan to the overlays, which widen it and rescale. UpdateHeader describes the bar under the
 * marker, and RefreshLastBar patches the newest bar without a reload.
 */
#include "controls/chart/panes/histpricechart.h"

#include "controls/chart/panes/chartpaneowner.h"
#include "controls/chart/panes/chartpanesettings.h"
#include "controls/chart/panes/histchartdrawmanager.h"
#include "controls/chart/view/chartviewstate.h"
#include "outside/chart2d/chart2d.h"
#include "outside/corewell/corewell.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace halv::chart {

using chart2d::Axis;

namespace {

constexpr int kPriceGroup = 1;
constexpr int kOverlayGroup = 2;
// The averages and the bands share these first three overlay series; trendline series are counted
// after them.
constexpr int kOverlaySeries = 3;

// The multiple of step at or below v, forgiving the last bits of a division.
double FloorTo(double v, double step)
{
    // 0.3 / 0.1 comes out as 2.9999999999999996, which floor alone would drop to 2; the added 1e-9
    // lifts it to 3.
    return std::floor(v / step + 1e-9) * step;
}

} // namespace

// The owner is dereferenced unchecked here and in the two accessors below, so it must be set
// before bars, view or settings are read.
CHistChartDrawManager& CHistPriceChart::Manager() const { return m_owner->DrawManager(); }
CChartViewState& CHistPriceChart::View() const { return m_owner->ViewState(); }
const ChartPaneSettings& CHistPriceChart::Settings() const { return m_owner->Settings(); }
bool CHistPriceChart::IsBarData() const { return Manager().IsBarData(); }

double CHistPriceChart::GetClose(int i) const { return Manager().GetClose(i); }
double CHistPriceChart::GetHigh(int i) const { return Manager().GetHigh(i); }
double CHistPriceChart::GetLow(int i) const { return Manager().GetLow(i); }
int CHistPriceChart::GetBarCount() const { return Manager().GetBarCount(); }

int CHistPriceChart::GetVolume(int i) const
{
    // The limit is applied in 64 bits, before the cast, so a huge volume cannot turn negative.
    return int(std::min<std::int64_t>(Manager().GetVolume(i), INT_MAX));
}

int CHistPriceChart::PeriodOf(int k) const
{
    // The bands' index lies past the averages, so it is handled before the range check. An unknown
    // index gives 0, which the averaging methods answer with the hole.
    if (k == kBandsAverage)
        return Settings().bandsPeriod;
    if (k < 0 || k >= ChartPaneSettings::kAverages)
        return 0;
    return Settings().averagePoints[size_t(k)];
}

bool CHistPriceChart::Rescaling() const
{
    // A free scale follows the data at every load; a fixed one moves only while the owner asks for
    // a rescale.
    return !Settings().fixedScale || m_owner->IsRescale();
}

double CHistPriceChart::SimpleAverage(int k, int i, double hole) const
{
    const int p = PeriodOf(k);
    if (p < 1 || i <= p - 1)
        return hole;
    // The window ends at bar i and includes it: with p = 3 and i = 5, closes 10, 11 and 12 at bars
    // 3 to 5 give 11.
    double sum = 0;
    for (int j = i - p + 1; j <= i; ++j)
        sum += GetClose(j);
    return sum / p;
}

double CHistPriceChart::ExponentialAverage(int k, int i, double hole) const
{
    const int p = PeriodOf(k);
    // This starts one bar later than SimpleAverage, so the average of bar i - 1 used below is
    // never the hole.
    if (p < 1 || i <= p)
        return hole;
    // Each value is built from the simple average of the bar before, not from an earlier
    // exponential value, so any bar can be computed alone. With p = 9 the factor is 0.2: a close
    // of 110 after an average of 100 gives 102.
    const double f = 2.0 / (p + 1);
    return GetClose(i) * f + SimpleAverage(k, i - 1, hole) * (1 - f);
}

void CHistPriceChart::Bollinger(int i, double& upper, double& middle, double& lower, double hole) const
{
    // All three outputs start as the hole, so each early return leaves a complete result.
    upper = middle = lower = hole;
    const int p = PeriodOf(kBandsAverage);
    if (p < 1 || i < p - 1)
        return;
    const double s = SimpleAverage(kBandsAverage, i, hole);
    // Deviations from a hole would be meaningless numbers, so a missing average ends here.
    if (s == hole)
        return;
    double sum = 0;
    for (int j = i - p + 1; j <= i; ++j) {
        const double d = GetClose(j) - s;
        sum += d * d;
    }
    // The squared deviations are divided by p, not p - 1. For closes 8 and 12 with p = 2 the mean
    // is 10 and the deviation 2, so a multiplier of 2 gives bands at 14 and 6.
    const double d = std::sqrt(sum / p);
    const double m = Settings().bandsDeviations;
    upper = s + d * m;
    middle = s;
    lower = s - d * m;
}

QString CHistPriceChart::GetBarDateText(int i) const
{
    return Manager().GetTime(i).dateTime.FormatQ("%Y/%m/%d");
}

QString CHistPriceChart::GetBarTimeText(int i) const
{
    const sTIME_W_MICROSECONDS t = Manager().GetTime(i);
    // Microseconds are zero-padded to six digits, so 1500 reads .001500. GetInfoText cuts exactly
    // these seven characters for minute bars.
    return QStringLiteral("%1.%2").arg(t.dateTime.FormatQ("%H:%M:%S")).arg(t.microseconds, 6, 10, QLatin1Char('0'));
}

void CHistPriceChart::SetupSeries()
{
    // Bars need high, low, open and close series; ticks need one price series. Loops elsewhere
    // take the count from the chart, so this must run again when the kind of data changes.
    m_chart->SetSeriesCount(kPriceGroup, IsBarData() ? 4 : 1);
    m_chart->SetSeriesCount(kOverlayGroup, kOverlaySeries + std::max(0, m_owner->TrendlineSeriesCount()));
}

void CHistPriceChart::SetChartStyle()
{
    int type = chart2d::kLines;
    if (IsBarData())
        type = Settings().candleStyle == 1 ? chart2d::kCandles : chart2d::kHloc;
    m_chart->SetChartType(kPriceGroup, type);
    m_chart->SetChartType(kOverlayGroup, chart2d::kLines);
}

void CHistPriceChart::SetTitle(int header, const QString& text)
{
    static const char* const kTitles[] = {"Tick Price: %1", "Minute Price: %1", "Daily Price: %1",
                                          "Weekly Price: %1", "Monthly Price: %1"};
    // The data type indexes kTitles directly, so the titles must keep its order; the clamp keeps
    // the index inside the table.
    const int type = std::clamp(Manager().GetDataType(), 0, 4);
    m_chart->SetHeaderText(header, QString::fromLatin1(kTitles[type]).arg(text));
    m_chart->SetHeaderColor(header, Settings().priceLabel);
}

void CHistPriceChart::SetupPane()
{
    if (!m_chart)
        return;
    const ChartPaneSettings& s = Settings();
    const bool right = s.yAxisRight;
    m_chart->SetBatchUpdate(true);
    m_chart->SetBackgroundColor(s.background);
    m_chart->SetForegroundColor(s.priceLabel);
    m_chart->SetHeaderShown(true);
    m_chart->SetHeaderColor(1, s.priceLabel);
    SetupSeries();
    SetChartStyle();

    // Room for the price labels on their side only.
    ApplyValueAxisSide(*m_chart, right);
    for (Axis a : {Axis::X, Axis::Y, Axis::Y2})
        m_chart->SetAxisLabelColor(a, s.priceLabel);

    // Provisional X scale from the current view; SetXRange replaces it once the window is known.
    const int displayed = View().GetDisplayedCount();
    m_chart->SetAxisDataRange(Axis::X, 0, displayed + 0.5);
    m_chart->SetAxisShownRange(Axis::X, 0, displayed + 0.5);
    m_chart->SetAxisTickStep(Axis::X, std::max(1, displayed / 5));

    for (int series = 1; series <= m_chart->SeriesCount(kPriceGroup); ++series)
        m_chart->SetLineColor(kPriceGroup, series, s.priceData);
    m_chart->SetCandleColors(s.upCandle, s.downCandle);
    for (int k = 0; k < ChartPaneSettings::kAverages; ++k) {
        // The overlay series serve both uses, so their colours depend on whether bands are shown,
        // and a switch between the two needs this setup again.
        m_chart->SetLineColor(kOverlayGroup, k + 1, s.bandsShown ? s.bandsColor : s.averageColor[size_t(k)]);
        m_chart->SetLinePattern(kOverlayGroup, k + 1, chart2d::kPatternSolid);
    }

    const chart2d::LineStyle grid{s.gridStyle == 1 ? chart2d::kPatternSolid : chart2d::kPatternShortDash, s.gridColor,
                                  1};
    for (Axis a : {Axis::X, Axis::Y})
        m_chart->SetAxisGridStyle(a, grid);
    m_chart->SetAxisGridStep(Axis::X, s.grid ? std::max(1, displayed / 5) : 0);
    // A starting step only: SetYRange sets the real one when it has a price range. A step of 0 is
    // used when the grid is off.
    m_chart->SetAxisGridStep(Axis::Y, s.grid ? 0.25 : 0);

    m_chart->SetMarkerStyle({chart2d::kPatternSolid, s.priceBarColor, 1});
    m_chart->SetMarkerShown(s.showPriceBar);
    m_chart->SetMarkerPoint(chart2d::kMarkerOff);
    m_chart->SetBatchUpdate(false);
}

void CHistPriceChart::SetCandleWidth()
{
    // Only candles take a width from the view; high-low bars and tick lines are left alone.
    if (!IsBarData() || Settings().candleStyle != 1)
        return;
    const int w = View().GetCandleWidth(m_owner->PaneWidth());
    m_chart->SetLineWidth(kPriceGroup, 2, w);
    m_chart->SetLineWidth(kPriceGroup, 3, w);
    m_chart->SetLinePattern(kPriceGroup, 4, w > 2 ? chart2d::kPatternSolid : chart2d::kPatternNone);
}

void CHistPriceChart::SetXRange(int position)
{
    if (!m_chart)
        return;
    CChartViewState& view = View();
    const ChartPaneSettings& s = Settings();
    const int n = GetBarCount();
    // The zoom level's count: a count cut to fewer bars grows back with them.
    const int wanted = CChartViewState::DisplayedPointsOf(view.GetZoomLevel());
    int c = wanted;
    int first = 0, last = 0;
    if (n < c) {
        first = 0;
        last = n - 1;
        c = n;
    } else {
        // The window is pushed back inside the data at either end. With 100 bars and c = 30,
        // position 80 gives last 109, cut to 99, and first 70; position -5 gives last 24, raised
        // to 29, and first 0.
        last = position + c - 1;
        if (last >= n)
            last = n - 1;
        last = std::max(last, c - 1);
        first = last - c + 1;
    }
    // Stored before anything is loaded, because the labels, the averages and the bands read the
    // window from the view.
    view.SetFirstVisibleIndex(first);
    view.SetLastVisibleIndex(last);
    view.SetDisplayedCount(c);

    for (int series = 1; series <= m_chart->SeriesCount(kPriceGroup); ++series)
        m_chart->SetPointCount(kPriceGroup, series, c);
    for (int series = 1; series <= kOverlaySeries; ++series)
        m_chart->SetPointCount(kOverlayGroup, series, c);
    m_chart->SetSeriesFirstPoint(kPriceGroup, 1, 1);
    if (c > 0) {
        m_chart->SetAxisDataRange(Axis::X, 1, std::max(c, 1) + 0.5);
        m_chart->SetAxisShownRange(Axis::X, 1, c + 0.5);
    }
    int step = 1, labels = 0;
    view.GetXAxisTickStep(step, labels);
    m_chart->SetAxisTickStep(Axis::X, step);
    if (s.grid)
        m_chart->SetAxisGridStep(Axis::X, step);

    BuildXAxisLabels();
    // Must come before the overlays, which copy their X values from price series 1.
    LoadVisibleBars(first, c);

    if (Rescaling() && c > 0) {
        // A fixed scale that is being reset scans the whole history, not just the window, so that
        // its range also suits bars scrolled to later. A free scale scans only the visible bars.
        const bool all = s.fixedScale && m_owner->IsRescale();
        const int from = all ? 0 : first, to = all ? n - 1 : last;
        double high = -HUGE_VAL, low = HUGE_VAL;
        for (int i = from; i <= to; ++i) {
            const sHIST_DATA bar = Manager().GetBar(i);
            if (bar.hole)
                continue;
            high = std::max(high, GetHigh(i));
            low = std::min(low, GetLow(i));
        }
        // If every bar scanned was a hole, high stays below low and the previous range is kept.
        // Otherwise 1 % of the span is added at each end: 100 to 110 becomes 99.9 to 110.1.
        if (high >= low) {
            const double m = (high - low) * 0.01;
            m_rangeMax = high + m;
            m_rangeMin = low - m;
            SetYRange(m_rangeMax, m_rangeMin);
            // Digits before the decimal point: 123.45 gives 3. A price below 1 would give 0 or
            // less, which the next line raises to 1.
            m_highDigits = high > 0 ? int(std::floor(std::log10(high))) + 1 : 1;
            m_highDigits = std::max(m_highDigits, 1);
        }
    }

    const int lastSeries = m_chart->SeriesCount(kPriceGroup);
    for (int series = 1; series <= lastSeries; ++series) {
        m_chart->SetSeriesSkip(kPriceGroup, series, 0);
        m_chart->SetSeriesDrawnCount(kPriceGroup, series, c);
    }

    // Bands take the place of the averages. An average that is not wanted is overwritten with
    // holes, or its old line would stay in the series.
    if (s.bandsShown) {
        FillBollinger();
    } else {
        for (int k = 0; k < ChartPaneSettings::kAverages; ++k) {
            if (s.averagesShown && s.averageSelected[size_t(k)])
                FillMovingAverage(k + 1);
            else
                ClearOverlay(k);
        }
    }

    SetCandleWidth();
    // Called after the overlays, since they may still have changed the price scale.
    m_owner->RedrawTrendlines();
    m_owner->ShowScrollBar(n >= wanted);
}

void CHistPriceChart::LoadVisibleBars(int first, int count)
{
    if (!m_chart || count < 0)
        return;
    std::vector<double> x(static_cast<size_t>(count));
    // X is the 1-based position in the window, not the bar index; GetInfoText turns it back into a
    // bar.
    for (int p = 0; p < count; ++p)
        x[size_t(p)] = p + 1;
    const double hole = m_chart->HoleValue(kPriceGroup);
    if (IsBarData()) {
        std::vector<double> high(static_cast<size_t>(count)), low(high), open(high), close(high);
        for (int p = 0; p < count; ++p) {
            const int i = first + p;
            const bool isHole = Manager().GetBar(i).hole != 0;
            high[size_t(p)] = isHole ? hole : Manager().GetHigh(i);
            low[size_t(p)] = isHole ? hole : Manager().GetLow(i);
            open[size_t(p)] = isHole ? hole : Manager().GetOpen(i);
            close[size_t(p)] = isHole ? hole : Manager().GetClose(i);
        }
        // This column order is a contract: RefreshLastBar writes and GetInfoText reads series 1 to
        // 4 as high, low, open, close.
        const std::vector<double>* columns[] = {&high, &low, &open, &close};
        for (int series = 1; series <= 4; ++series) {
            m_chart->LoadX(kPriceGroup, series, x);
            m_chart->LoadY(kPriceGroup, series, *columns[series - 1]);
        }
    } else {
        std::vector<double> price(static_cast<size_t>(count));
        for (int p = 0; p < count; ++p)
            price[size_t(p)] = GetClose(first + p);
        m_chart->LoadX(kPriceGroup, 1, x);
        m_chart->LoadY(kPriceGroup, 1, price);
    }
}

void CHistPriceChart::SetYRange(double max, double min)
{
    // Also turns away the infinite limits FillBollinger starts from when there was no bar to
    // narrow them.
    if (!m_chart || !std::isfinite(max) || !std::isfinite(min) || max < min)
        return;
    if (max == min) {
        // One price (a single tick, a flat day): a percent either side, or
        // one either side of 0, instead of a step of 0.
        const double pad = max != 0 ? std::abs(max) * 0.01 : 1.0;
        max += pad;
        min -= pad;
    }
    const double r = max - min;
    double step = 0, bottom = 0, top = 0;
    bool fromBottom = true;
    // Small ranges are split into exact quarters with two decimals, and the bottom label is left
    // out. For 10 to 12 the step is 0.5, the axis runs 10 to 12.5 and labels start at 10.5.
    if (r <= 4) {
        step = r / 4;
        fromBottom = false;
        m_chart->SetAxisLabelFormat(Axis::Y, chart2d::kFormatTwoDecimals);
        m_chart->SetAxisLabelFormat(Axis::Y2, chart2d::kFormatTwoDecimals);
    } else {
        const double quarter = r / 4;
        // Larger ranges round a quarter of the span to 1, 2, 5 or 10 times a power of ten. For 100
        // to 130 the quarter is 7.5, a is 1 and the ratio 7.5, so the step is 10 and the axis runs
        // 100 to 140. The 1e-12 keeps an exact power of ten from slipping to the decade below.
        const double a = std::pow(10.0, std::floor(std::log10(quarter) + 1e-12));
        const double ratio = quarter / a;
        step = a * (ratio < 1.41 ? 1 : ratio < 3.16 ? 2 : ratio < 7.07 ? 5 : 10);
        m_chart->SetAxisLabelFormat(Axis::Y, chart2d::kFormatGeneral);
        m_chart->SetAxisLabelFormat(Axis::Y2, chart2d::kFormatGeneral);
    }
    if (!(step > 0) || !std::isfinite(step))
        return;
    bottom = FloorTo(min, step);
    // One step is added even when max lies on a step, so the top price does not touch the edge.
    top = FloorTo(max, step) + step;

    const ChartPaneSettings& s = Settings();
    // Both axes get the same scale, so labels on the right match data and grid on the left.
    // Clearing both leaves no old labels behind when the side changes.
    for (Axis a : {Axis::Y, Axis::Y2}) {
        m_chart->SetAxisDataRange(a, bottom, top);
        m_chart->SetAxisShownRange(a, bottom, top);
        m_chart->SetAxisTickStep(a, step);
        m_chart->ClearValueLabels(a);
    }
    if (s.grid)
        m_chart->SetAxisGridStep(Axis::Y, step);
    const Axis labelled = s.yAxisRight ? Axis::Y2 : Axis::Y;
    const int code = Manager().GetPriceFormatCode();
    // Rounded, because the division may land just under a whole number; each label is then
    // computed from k, so errors do not add up along the axis.
    const int steps = int(std::lround((top - bottom) / step));
    for (int k = fromBottom ? 0 : 1; k <= steps; ++k) {
        const double v = bottom + k * step;
        m_chart->AddValueLabel(labelled, v, Corewell::FormatPrice(v, code));
    }
}

void CHistPriceChart::WidenRange(double value)
{
    // The range only grows here, so a new scan has to reset both limits first.
    m_rangeMax = std::max(m_rangeMax, value);
    m_rangeMin = std::min(m_rangeMin, value);
}

void CHistPriceChart::FillMovingAverage(int n)
{
    // n counts from 1 like the chart's series, while PeriodOf and ClearOverlay count from 0.
    if (!m_chart || n < 1 || n > ChartPaneSettings::kAverages)
        return;
    const int first = View().GetFirstVisibleIndex();
    const int count = View().GetDisplayedCount();
    const double hole = m_chart->HoleValue(kOverlayGroup);
    const bool exponential = Settings().averagesExponential;
    std::vector<double> y(size_t(std::max(count, 0)), hole);
    bool widened = false;
    for (int j = 0; j < count; ++j) {
        const double v = exponential ? ExponentialAverage(n - 1, first + j, hole) : SimpleAverage(n - 1, first + j, hole);
        y[size_t(j)] = v;
        // Holes must not reach WidenRange, or the hole value would be taken for a price.
        if (v != hole) {
            WidenRange(v);
            widened = true;
        }
    }
    m_chart->LoadX(kOverlayGroup, n, m_chart->ReadX(kPriceGroup, 1));
    // Undoes the skip and drawn count FillBollinger may have left on this series.
    m_chart->SetSeriesSkip(kOverlayGroup, n, 0);
    m_chart->SetSeriesDrawnCount(kOverlayGroup, n, -1);
    m_chart->LoadY(kOverlayGroup, n, y);
    if (widened && Rescaling())
        SetYRange(m_rangeMax, m_rangeMin);
}

void CHistPriceChart::ClearOverlay(int n)
{
    if (!m_chart)
        return;
    // The point count is kept and only the values become holes, so the series still matches the
    // window.
    const int points = m_chart->PointCount(kOverlayGroup, n + 1);
    m_chart->LoadY(kOverlayGroup, n + 1, std::vector<double>(size_t(points), m_chart->HoleValue(kOverlayGroup)));
}

void CHistPriceChart::ShowMovingAverage(int k)
{
    if (k < 0 || k >= ChartPaneSettings::kAverages)
        return;
    const ChartPaneSettings& s = Settings();
    if (GetBarCount() > 0 && s.averagesShown && s.averageSelected[size_t(k)])
        FillMovingAverage(k + 1);
    else
        ClearOverlay(k);
}

void CHistPriceChart::FillBollinger()
{
    if (!m_chart)
        return;
    const int first = View().GetFirstVisibleIndex();
    const int count = std::max(View().GetDisplayedCount(), 0);
    const int p = PeriodOf(kBandsAverage);
    // Leading points left undrawn while the period fills: with p = 20, first = 0 and count = 60, t
    // is 21 and 39 points are drawn. t may exceed count by one, so it is limited again where it is
    // used.
    const int t = first < p ? std::min(p - first + 1, count + 1) : 0;
    const double hole = m_chart->HoleValue(kOverlayGroup);
    std::vector<double> lower(size_t(count), hole), upper(size_t(count), hole), middle(size_t(count), hole);
    for (int j = 0; j < count; ++j)
        Bollinger(first + j, upper[size_t(j)], middle[size_t(j)], lower[size_t(j)], hole);

    const ChartPaneSettings& s = Settings();
    // With a free scale the bands widen the range SetXRange has just scanned. With a fixed scale
    // that range covers the whole history, so it is restarted below.
    if (Rescaling()) {
        if (s.fixedScale) {
            // A fixed scale asked to rescale: the visible bars and their bands.
            m_rangeMax = -HUGE_VAL;
            m_rangeMin = HUGE_VAL;
            for (int j = 0; j < count; ++j) {
                WidenRange(GetHigh(first + j));
                WidenRange(GetLow(first + j));
            }
        }
        for (int j = s.fixedScale ? 0 : t; j < count; ++j)
            for (const std::vector<double>* band : {&lower, &upper})
                if ((*band)[size_t(j)] != hole)
                    WidenRange((*band)[size_t(j)]);
        SetYRange(m_rangeMax, m_rangeMin);
    }

    const std::vector<double> x = m_chart->ReadX(kPriceGroup, 1);
    // Series order is lower, upper, middle; GetInfoText reads them as 1, 2 and 3 in that sense.
    const std::vector<double>* bands[] = {&lower, &upper, &middle};
    for (int series = 1; series <= kOverlaySeries; ++series) {
        m_chart->LoadX(kOverlayGroup, series, x);
        m_chart->LoadY(kOverlayGroup, series, *bands[series - 1]);
        m_chart->SetSeriesSkip(kOverlayGroup, series, std::min(t, count));
        m_chart->SetSeriesDrawnCount(kOverlayGroup, series, std::max(count - t, 0));
    }
}

void CHistPriceChart::BuildXAxisLabels()
{
    if (!m_chart)
        return;
    // Cleared before the empty check, so a chart without bars keeps no old labels.
    m_chart->ClearValueLabels(Axis::X);
    const CChartViewState& view = View();
    const int displayed = view.GetDisplayedCount();
    const int first = view.GetFirstVisibleIndex();
    if (displayed < 1 || GetBarCount() < 1)
        return;
    int step = 1, count = 0;
    view.GetXAxisTickStep(step, count);
    const double barWidth = CChartViewState::GetBarWidth(displayed, m_owner->PaneWidth());
    const bool days = Manager().GetDataType() >= CHistChartDrawManager::Daily;
    // Keeps the first label off the left edge, with more room when the price axis is on the right:
    // a bar width of 5 gives start 9 there and 2 otherwise.
    const int start = std::max(1, int((Settings().yAxisRight ? 41.25 : 1.0) / barWidth)) + 1;

    int previous = 0;
    qsizetype previousLength = 0;
    QString previousDate, previousTime;
    for (int pos = start; pos <= displayed; pos += step) {
        const int bar = first + pos - 1;
        const QString date = GetBarDateText(bar);
        QString text = date;
        QString time;
        if (!days) {
            time = Manager().GetTimeText(bar, false);
            // Ticks of one second share a time: it is named once.
            if (date == previousDate && time == previousTime)
                continue;
            text = date == previousDate ? time : QStringLiteral("%1 %2").arg(date, time);
        }
        // The gap grows with the length of both texts. Two 10-character dates at a bar width of 5
        // need 57 / 5 = 11.4 positions, so the next label is at least 12 further on.
        if (previous > 0 && pos <= previous + (2.25 * double(text.size()) + 2.25 * double(previousLength) + 12) / barWidth)
            continue;
        m_chart->AddValueLabel(Axis::X, pos, text);
        // Only labels actually placed are remembered, so when a day begins on a skipped one, the
        // next label placed still names the date.
        previous = pos;
        previousLength = text.size();
        previousDate = date;
        previousTime = time;
    }
}

QStringList CHistPriceChart::GetInfoText() const
{
    QStringList parts;
    const int point = m_owner->CursorPoint();
    const int displayed = View().GetDisplayedCount();
    // An empty list means no bar is under the marker; a hole in X below ends the same way.
    if (!m_chart || point == chart2d::kMarkerOff || point < 1 || point > displayed)
        return parts;
    const double x = m_chart->X(kPriceGroup, 1, point);
    if (m_chart->IsHole(kPriceGroup, x))
        return parts;
    // X holds the 1-based position, so X = 1 is the first visible bar.
    const int bar = View().GetFirstVisibleIndex() + int(x) - 1;
    const int code = Manager().GetPriceFormatCode();
    auto price = [&](int series) { return Corewell::FormatPrice(m_chart->Y(kPriceGroup, series, point), code); };
    if (IsBarData()) {
        parts << QStringLiteral("Hi: %1").arg(price(1)) << QStringLiteral("Low: %1").arg(price(2))
              << QStringLiteral("Open: %1").arg(price(3)) << QStringLiteral("Close: %1").arg(price(4));
    } else {
        parts << price(1);
    }
    switch (Manager().GetDataType()) {
    case CHistChartDrawManager::Tick: parts << QStringLiteral("Time: %1").arg(GetBarTimeText(bar)); break;
    case CHistChartDrawManager::Minute: parts << QStringLiteral("Time: %1").arg(GetBarTimeText(bar).chopped(7)); break;
    case CHistChartDrawManager::Daily: parts << QStringLiteral("Date: %1").arg(GetBarDateText(bar)); break;
    case CHistChartDrawManager::Weekly: parts << QStringLiteral("Week ending %1").arg(GetBarDateText(bar)); break;
    case CHistChartDrawManager::Monthly: parts << QStringLiteral("Month ending %1").arg(GetBarDateText(bar)); break;
    default: break;
    }
    const ChartPaneSettings& s = Settings();
    const double hole = m_chart->HoleValue(kOverlayGroup);
    if (s.averagesShown) {
        for (int k = 0; k < ChartPaneSettings::kAverages && parts.size() < kMaxInfoParts; ++k) {
            const double v = m_chart->Y(kOverlayGroup, k + 1, point);
            if (s.averageSelected[size_t(k)] && v != hole && std::isfinite(v))
                parts << QStringLiteral("MA%1: %2  ").arg(s.averagePoints[size_t(k)]).arg(Corewell::FormatPrice(v, code));
        }
    }
    if (s.bandsShown && parts.size() < kMaxInfoParts) {
        // The lower band stands for all three, as Bollinger sets them together or leaves them all
        // as holes.
        const double lower = m_chart->Y(kOverlayGroup, 1, point);
        if (lower != hole && std::isfinite(lower))
            parts << QStringLiteral("Bands: lower: %1 middle: %2 upper: %3")
                         .arg(Corewell::FormatPrice(lower, code), Corewell::FormatPrice(m_chart->Y(kOverlayGroup, 3, point), code),
                              Corewell::FormatPrice(m_chart->Y(kOverlayGroup, 2, point), code));
    }
    return parts;
}

void CHistPriceChart::UpdateHeader()
{
    if (!m_chart)
        return;
    if (!Settings().showPriceBar) {
        // The empty text still goes through SetTitle, so the header keeps its price caption and
        // loses only the values.
        SetTitle(1, QString());
        return;
    }
    QStringList parts = GetInfoText();
    if (m_owner->IsPaneMinimized(0) && m_owner->MaximizedPane() != 0)
        parts << QStringLiteral(" (Minimized)");
    QString text;
    for (const QString& part : parts)
        text += part + QLatin1Char(' ');
    SetTitle(1, text);
}

bool CHistPriceChart::RefreshLastBar()
{
    if (!m_chart)
        return false;
    // The last loaded point is paired with the newest bar, so the view has to end at that bar.
    const int point = m_chart->PointCount(kPriceGroup, 1);
    const int bar = GetBarCount() - 1;
    if (point < 1 || bar < 0)
        return false;
    bool changed = false;
    auto update = [&](int series, double value) {
        // Unchanged values are not written, so a repaint happens only on a real change. Scale,
        // overlays and header are not touched here.
        if (m_chart->Y(kPriceGroup, series, point) != value) {
            m_chart->SetY(kPriceGroup, series, point, value);
            changed = true;
        }
    };
    if (IsBarData()) {
        update(1, Manager().GetHigh(bar));
        update(2, Manager().GetLow(bar));
        update(3, Manager().GetOpen(bar));
        update(4, Manager().GetClose(bar));
    } else {
        update(1, Manager().GetClose(bar));
    }
    if (changed)
        m_chart->update();
    return changed;
}

} // namespace halv::chart
