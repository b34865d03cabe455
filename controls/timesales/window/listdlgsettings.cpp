// The window's settings: loaded and saved with the control, applied after
// the settings sheet, and the host window's placement under its caption.

#include "controls/timesales/window/listdlg.h"

#include "controls/timesales/engine/tnsdatastore.h"
#include "controls/timesales/pages/colorspage.h"
#include "controls/timesales/pages/generalpage.h"
#include "controls/timesales/window/settingspropsheet.h"
#include "controls/timesales/window/tnssettingspages.h"
#include "controls/timesales/window/tnswindowconstants.h"

#include "common/hostplacement.h"
#include "common/keeprectonscreen.h"
#include "outside/latticor/halvgridctrl.h"
#include "platform/dialogs.h"
#include "feedwire/exchangetime.h"

#include <QComboBox>
#include <QDate>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>

namespace halv::timesales {

using namespace timesales;

namespace {

QString PlacementName(const QString& caption)
{
    return QStringLiteral("RectPosition.") + caption;
}

} // namespace

void CListDlg::LoadSettings()
{
    m_settings.Load(ExchangeTime::Today().toString(QStringLiteral("yyyyMMdd")));
    SetDataType(m_settings.dataType);
    m_dataType = m_settings.dataType;
    if (!m_settings.minuteInterval.isEmpty()) {
        for (int i = 0; i < m_intervalBox->count(); ++i)
            if (m_intervalBox->itemText(i).startsWith(m_settings.minuteInterval, Qt::CaseInsensitive)) {
                m_intervalBox->setCurrentIndex(i);
                break;
            }
        for (const IntervalChoice& c : kIntervals)
            if (m_intervalBox->currentText() == QLatin1String(c.text))
                m_interval = c.minutes;
    }
    m_intervalBox->setEnabled(m_dataType == 1);
}

void CListDlg::SaveSettings()
{
    // A window that never initialised has nothing of the user's to keep.
    if (!m_store)
        return;
    m_settings.symbols.clear();
    for (int i = 0; i < m_symbolBox->count(); ++i)
        m_settings.symbols << m_symbolBox->itemText(i);
    m_settings.minuteInterval = m_intervalBox->currentText();
    m_settings.Save(CTNSSettings::ViewOfDataType(m_dataType), ShownWidths(), true);
}

void CListDlg::ApplyFont()
{
    if (!m_grid)
        return;
    QFont font(m_settings.fontFace);
    font.setPointSizeF(m_settings.pointSize > 0 ? m_settings.pointSize : 8);
    font.setBold(m_settings.bold);
    font.setItalic(m_settings.italic);
    font.setUnderline(m_settings.underline);
    font.setStrikeOut(m_settings.strikeOut);
    m_grid->setFont(font);
}

void CListDlg::ApplySettings()
{
    ApplyFont();
    SetDataType(m_settings.dataType);
    m_dataType = m_settings.dataType;
    ApplyColumnLayout();
}

bool CListDlg::OnSettings(const std::function<int(CSettingsPropSheet&)>& run)
{
    if (!m_store)
        return false;
    CSettingsPropSheet sheet(this);
    timesales::CGeneralPage general;
    timesales::CColorsPage colors;
    CTNSSettingsPages::Fill(m_settings, m_intervalBox->currentIndex(), general, colors);
    sheet.AddPage(&general);
    sheet.AddPage(&colors);
    for (int v = 0; v < CTNSSettings::ViewCount; ++v) {
        const CTNSSettings::Columns& c = m_settings.views[size_t(v)];
        sheet.ColumnPage(v).m_shownColumns = c.names.mid(0, c.visible);
        sheet.ColumnPage(v).m_availableColumns = c.names.mid(c.visible);
    }
    sheet.AddColumnPages();
    // Five captions: the sheet is made wide enough to show every tab once it is up.
    QTimer::singleShot(0, &sheet, [&sheet] {
        if (auto* tabs = sheet.findChild<QTabWidget*>(QStringLiteral("tabs"))) {
            tabs->setMinimumWidth(tabs->tabBar()->sizeHint().width() + 12);
            sheet.resize(sheet.size().expandedTo(sheet.minimumSizeHint()));
        }
    });
    if ((run ? run(sheet) : sheet.DoModal()) != IDOK)
        return false;
    // The current view's widths go into the settings before its columns change.
    SaveSettings();
    const int interval = CTNSSettingsPages::TakeBack(general, colors, m_settings);
    if (interval >= 0 && interval < m_intervalBox->count())
        m_intervalBox->setCurrentIndex(interval);
    for (int v = 0; v < CTNSSettings::ViewCount; ++v)
        m_settings.SetVisibleColumns(v, sheet.ColumnPage(v).m_shownColumns, sheet.ColumnPage(v).m_availableColumns);
    ApplySettings();
    // A load that runs is asked again with what the sheet changed, as the
    // chart does: left to finish, it would show its rows under the new
    // columns and without the quote changes or trades now asked for.
    if (!m_symbol.isEmpty())
        StartRequest();
    else
        SaveSettings();
    return true;
}

void CListDlg::ApplyWindowPlacement()
{
    QWidget* host = HostWindow();
    if (!m_resizeParent || !host || host == this)
        return;
    // One caption per symbol: the placement is found under the caption it is saved under.
    const QString symbol = SymbolText();
    const QString caption = symbol.isEmpty() ? host->windowTitle() : QString::fromLatin1(kCaptionFormat).arg(symbol);
    const QString key = kSettingsKey;
    const std::optional<QRect> stored = HostPlacement::ReadRect(key, PlacementName(caption));
    const bool maximized = HostPlacement::ReadMaximized(key, PlacementName(caption));
    // A new window is wide enough for its columns, so the last is not cut
    // at the right edge; the work area caps it.
    m_placedNew = !stored;
    if (symbol.isEmpty())
        m_plainCaption = caption;
    PlaceTopLevel(host, stored, QSize(std::max(620, ColumnsWidth()), 460));
    host->setWindowTitle(caption);
    if (maximized)
        host->showMaximized();
}

void CListDlg::SaveWindowPlacement()
{
    QWidget* host = HostWindow();
    if (!m_resizeParent || !host || host == this || !m_store)
        return;
    const QString caption = host->windowTitle();
    // Under the symbol's caption, and under the one the window came up with
    // when it had no symbol yet, so that the next one opened without a
    // symbol (from the bar) comes back where this one closed.
    QStringList names{PlacementName(caption)};
    if (!m_plainCaption.isEmpty() && m_plainCaption != caption)
        names << PlacementName(m_plainCaption);
    HostPlacement::Save(*host, kSettingsKey, names);
}

} // namespace halv::timesales
