// The chart window's top: the rebar with the symbol bar, the toolbar and the
// data-settings bar, and the toolbar's pictures.

#include "controls/chart/window/chartdlg.h"

#include "controls/chart/window/chartwindowconstants.h"
#include "controls/chart/window/mainchilddlgbar.h"
#include "controls/chart/window/settingdlgbar.h"
#include "platform/registrystore.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolBar>
#include <QVBoxLayout>

namespace halv::chart {

namespace {

// The toolbar's eight pictures, drawn for this control (16 x 18).
QIcon ToolImage(int image)
{
    QPixmap pixmap(16, 18);
    // A new pixmap holds undefined pixels, so it is cleared first; transparent lets the toolbar
    // show through around the strokes.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(40, 60, 110);
    p.setPen(QPen(ink, 1.5));
    switch (image) {
    case 0: // symbol search: a magnifier
        p.drawEllipse(QRectF(2, 3, 8, 8));
        p.setPen(QPen(ink, 2.5));
        p.drawLine(QPointF(9, 10), QPointF(14, 15));
        break;
    case 1: { // draw chart: a rising line over an axis
        p.drawLine(QPointF(2, 2), QPointF(2, 16));
        p.drawLine(QPointF(2, 16), QPointF(15, 16));
        p.setPen(QPen(QColor(0, 140, 60), 1.8));
        QPainterPath path(QPointF(3, 13));
        path.lineTo(7, 9);
        path.lineTo(10, 11);
        path.lineTo(14, 4);
        p.drawPath(path);
        break;
    }
    case 2: // settings: a wheel
        p.drawEllipse(QRectF(3, 4, 10, 10));
        p.drawEllipse(QRectF(6.5, 7.5, 3, 3));
        // The spokes turn about the rim's centre, (8, 9), and start at its radius of 5. Save and
        // restore undo each turn, so spoke 3 sits at 135 degrees and not at the sum of the turns
        // before it.
        for (int a = 0; a < 8; ++a) {
            p.save();
            p.translate(8, 9);
            p.rotate(a * 45);
            p.drawLine(QPointF(0, -5), QPointF(0, -7));
            p.restore();
        }
        break;
    case 3: // print: a printer
        p.drawRect(QRectF(2, 7, 12, 6));
        p.drawRect(QRectF(4.5, 2.5, 7, 4.5));
        // The white fill hides the part of the printer's body that the sheet overlaps, from 11
        // down to 13, before the sheet's own outline goes on.
        p.fillRect(QRectF(4.5, 11, 7, 5), Qt::white);
        p.drawRect(QRectF(4.5, 11, 7, 5));
        break;
    case 4: // zoom in
    case 5: // zoom out
        p.drawEllipse(QRectF(1.5, 2.5, 10, 10));
        p.drawLine(QPointF(4, 7.5), QPointF(9, 7.5));
        // Both lenses carry the horizontal stroke; the upright one turns the minus into a plus.
        if (image == 4)
            p.drawLine(QPointF(6.5, 5), QPointF(6.5, 10));
        p.setPen(QPen(ink, 2.5));
        p.drawLine(QPointF(10.5, 11.5), QPointF(14.5, 15.5));
        break;
    case 6: // grid
        p.setPen(QPen(ink, 1));
        for (int i = 0; i < 4; ++i) {
            p.drawLine(QPointF(2 + i * 4, 3), QPointF(2 + i * 4, 15));
            p.drawLine(QPointF(2, 3 + i * 4), QPointF(14, 3 + i * 4));
        }
        break;
    default: // price bar: a marker line through bars
        p.setPen(QPen(QColor(90, 90, 90), 1.5));
        p.drawLine(QPointF(4, 6), QPointF(4, 14));
        p.drawLine(QPointF(12, 4), QPointF(12, 12));
        p.setPen(QPen(QColor(200, 30, 30), 1.5));
        p.drawLine(QPointF(8, 1), QPointF(8, 17));
        break;
    }
    return QIcon(pixmap);
}

// One row of the toolbar. MakeToolBar turns the id into the action's object name and its command
// number; the image number picks a case in ToolImage, and check gives the action an on/off state.
struct ToolEntry {
    int id;     // 0: separator
    const char* text;
    int image;
    bool check;
};
// Table order is toolbar order. A separator's text may be null because MakeToolBar skips the row
// before reading it.
constexpr ToolEntry kToolEntries[] = {
    {ID_SYMBOL_SEARCH, "Symbol Search", 0, false}, {0, nullptr, 0, false},
    {ID_DRAW_CHART, "Draw Chart", 1, false},       {ID_SETTINGS, "Settings", 2, false},
    {0, nullptr, 0, false},                        {ID_PRINT, "Print", 3, false},
    {0, nullptr, 0, false},                        {ID_ZOOM_IN, "Zoom In ", 4, false},
    {ID_ZOOM_OUT, "Zoom Out", 5, false},           {ID_GRID, "Grid Settings", 6, true},
    {ID_PRICE_BAR, "Price Bar Show/Hide", 7, true},
};


} // namespace

// Makes the three bars before touching any action or box, because Command() and the box accessors
// return null until their bar exists. The saved settings must be loaded by then: checks, data type
// and interval are set from m_settings.
void CChartDlg::BuildBars()
{
    auto* rebar = new QWidget(this);
    rebar->setObjectName(QString::fromLatin1(kRebarName));
    auto* row = new QHBoxLayout(rebar);
    row->setContentsMargins(3, 2, 3, 2);
    row->setSpacing(6);
    m_symbolBar = new CMainChildDlgBar(rebar, hwnd(), m_control);
    m_settingBar = new CSettingDlgBar(rebar, hwnd());
    m_toolBar = MakeToolBar();
    m_toolBar->setParent(rebar);
    row->addWidget(m_symbolBar);
    row->addWidget(m_toolBar);
    row->addWidget(m_settingBar);
    row->addStretch(1);
    // The cast is unchecked: the window must already have a QVBoxLayout when this runs.
    static_cast<QVBoxLayout*>(layout())->addWidget(rebar);

    // setChecked does not emit triggered, so showing the saved state here runs no command and
    // writes nothing back.
    Command(ID_GRID)->setChecked(m_settings.pane.grid);
    Command(ID_PRICE_BAR)->setChecked(m_settings.pane.showPriceBar);
    Command(ID_ZOOM_IN)->setEnabled(false);
    Command(ID_ZOOM_OUT)->setEnabled(false);
    Command(ID_DRAW_CHART)->setEnabled(true);
    // Print waits for the panes.
    Command(ID_PRINT)->setEnabled(false);

    // Empty slots are skipped, so values stored in slots 0 and 2 fill two adjacent rows.
    for (int i = 0; i < kRecentSymbols; ++i) {
        const QString text = RegistryStore::readString(RegRoot::CurrentUser, kSettingsKey,
                                                       ValueName(value::kRecentSymbol, QString::number(i)));
        if (!text.isEmpty())
            SymbolBox()->addItem(text);
    }
    // The first item added to an empty combo box becomes current and fills the edit field, so the
    // field is blanked again.
    SymbolBox()->setEditText(QString());
    DataTypeBox()->setCurrentIndex(m_settings.dataType);
    IntervalBox()->setCurrentIndex(m_settings.intervalIndex);
    IntervalBox()->setEnabled(m_settings.dataType == CHistChartDrawManager::Minute);
}

QToolBar* CChartDlg::MakeToolBar()
{
    auto* bar = new QToolBar(this);
    bar->setObjectName(QString::fromLatin1(kToolBarName));
    bar->setIconSize(QSize(16, 18));
    for (const ToolEntry& entry : kToolEntries) {
        if (entry.id == 0) {
            bar->addSeparator();
            continue;
        }
        QAction* action = bar->addAction(ToolImage(entry.image), QString::fromLatin1(entry.text));
        // Command() finds the action by this name, the id in decimal.
        action->setObjectName(QString::number(entry.id));
        action->setToolTip(QString::fromLatin1(entry.text));
        // Qt flips a checkable action before it emits triggered, so OnGrid and OnPriceBar read the
        // new state from isChecked().
        action->setCheckable(entry.check);
        const int id = entry.id;
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    }
    return bar;
}

QComboBox* CChartDlg::SymbolBox() const
{
    return m_symbolBar ? m_symbolBar->SymbolBox() : nullptr;
}

QComboBox* CChartDlg::DataTypeBox() const
{
    return m_settingBar ? m_settingBar->DataTypeBox() : nullptr;
}

QComboBox* CChartDlg::IntervalBox() const
{
    return m_settingBar ? m_settingBar->IntervalBox() : nullptr;
}

// Returns null for an id that has no action, as well as before the toolbar is made.
QAction* CChartDlg::Command(int id) const
{
    return m_toolBar ? m_toolBar->findChild<QAction*>(QString::number(id)) : nullptr;
}

} // namespace halv::chart
