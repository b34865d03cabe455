// The chart window's settings: the sheet run and what it changed applied, the
// pane colours, the grid and the price bar.

#include "controls/chart/window/chartdlg.h"

#include "controls/chart/pages/settingsheet.h"
#include "controls/chart/panes/studychart.h"
#include "controls/chart/window/chartwindowconstants.h"
#include "controls/chart/window/settingsheetexchange.h"
#include "outside/chart2d/chart2d.h"

#include <QAction>
#include <QComboBox>

namespace halv::chart {

// --- commands on the panes

void CChartDlg::ApplyPaneColors()
{
    const ChartPaneSettings& s = m_settings.pane;
    CChart2D* price = m_panes[0];
    price->SetBackgroundColor(s.background);
    price->SetForegroundColor(s.priceLabel);
    for (int pane = 1; pane < kPanes; ++pane) {
        m_panes[size_t(pane)]->SetBackgroundColor(s.background);
        const int type = StudyType(pane - 1);
        if (type >= 0)
            m_panes[size_t(pane)]->SetForegroundColor(
                CChartSettings::ColorOf(m_settings.studyLabelColor[size_t(type)]));
    }
}

void CChartDlg::ApplyGrid()
{
    SuspendDrawing();
    for (CChart2D* pane : m_panes)
        pane->SetMarkerShown(m_settings.pane.showPriceBar);
    if (m_manager.GetBarCount() > 0)
        m_manager.RedrawAll(m_view.GetScroll().position);
    ResumeDrawing();
}

void CChartDlg::OnGrid()
{
    m_settings.pane.grid = Command(ID_GRID)->isChecked();
    CChartSettings::WriteInt(QString::fromLatin1(value::kGrid), m_settings.pane.grid ? 1 : 0);
    SetStatus(0, QString::fromLatin1(kUpdatingGrid));
    m_manager.GetPriceChart().SetupPane();
    PrepareStudyPanes();
    ApplyGrid();
    SetStatus(0, QString::fromLatin1(kReady));
}

void CChartDlg::PrepareStudyPanes()
{
    for (const auto& study : m_manager.GetStudyCharts())
        if (study)
            study->PreparePane();
}

void CChartDlg::OnPriceBar()
{
    m_settings.pane.showPriceBar = Command(ID_PRICE_BAR)->isChecked();
    CChartSettings::WriteInt(QString::fromLatin1(value::kShowPriceBar), m_settings.pane.showPriceBar ? 1 : 0);
    SuspendDrawing();
    for (CChart2D* pane : m_panes) {
        pane->SetMarkerShown(m_settings.pane.showPriceBar);
        pane->SetHeaderShown(m_settings.pane.showPriceBar);
    }
    if (m_manager.GetBarCount() > 0)
        m_manager.GetPriceChart().UpdateHeader();
    ResumeDrawing();
}

// --- the settings sheet

void CChartDlg::EditSettings()
{
    CSettingSheet sheet(QString::fromLatin1(kSheetCaption), nullptr, 0);
    sheet.SetValues(CSettingSheetExchange::Fill(m_settings, DataTypeBox()->currentIndex(),
                                                IntervalBox()->currentIndex()));
    // The chart stays live while the sheet is open: what it shows is
    // applied only once the sheet is closed with OK.
    const int result = sheet.DoModal();
    if (result != IDOK || m_destroyed)
        return;
    ApplyEditedSettings(CSettingSheetExchange::Store(sheet.Values(), m_settings));
}

void CChartDlg::ApplyEditedSettings(const SettingChanges& changes)
{
    m_rescale = changes.rescale;
    if (changes.dataKind || changes.interval) {
        const QSignalBlocker kind(DataTypeBox());
        const QSignalBlocker interval(IntervalBox());
        DataTypeBox()->setCurrentIndex(m_settings.dataType);
        IntervalBox()->setCurrentIndex(m_settings.intervalIndex);
        IntervalBox()->setEnabled(m_settings.dataType == CHistChartDrawManager::Minute);
        SetStatus(2, DataKindText());
    }
    if (!m_symbol.isEmpty())
        SymbolBox()->setEditText(m_symbol);
    SuspendDrawing();
    // A new study list re-divides the panes: kept studies keep their share and state.
    if (changes.studyList) {
        m_resizer.ReassignFractions(changes.studyTypes);
        m_manager.CreateStudyCharts();
        LayoutPanes();
    }
    if (changes.colors)
        ApplyPaneColors();
    if (changes.grid) {
        Command(ID_GRID)->setChecked(m_settings.pane.grid);
        SetStatus(0, QString::fromLatin1(kUpdatingGrid));
    }
    // The price pane takes its colours, style, grid and value-axis side in one setup.
    if (changes.colors || changes.grid || changes.yAxis || changes.priceStyle || changes.overlays)
        m_manager.GetPriceChart().SetupPane();
    // The study panes take the same value-axis side and margins, grid and colours.
    if (changes.colors || changes.grid || changes.yAxis)
        PrepareStudyPanes();
    if (changes.grid) {
        ApplyGrid();
        SetStatus(0, QString::fromLatin1(kReady));
    }
    // The trendlines drawn so far, and those to come, take their kinds' new styles.
    if (changes.trendlines) {
        ApplyTrendlineStyles();
        RedrawTrendlines();
    }
    if (changes.zoom) {
        m_view.SetZoomLevel(m_settings.zoomLevel);
        SyncScrollBar();
    }
    const bool charted = !m_symbol.isEmpty() && m_layoutReady;
    if (charted && !ChangeSymbol()) {
        if (m_settings.dataType <= CHistChartDrawManager::Minute) {
            RemoveRecord();
            m_firstCompletionPending = true;
            StartRequest();
        } else if (m_manager.GetBarCount() > 0) {
            m_manager.RedrawAll(m_view.GetScroll().position);
        }
    } else if (!charted && !changes.studyList && changes.studyParameters && m_manager.GetBarCount() > 0) {
        m_manager.RedrawAll(m_view.GetScroll().position);
    }
    ResumeDrawing();
}

} // namespace halv::chart
