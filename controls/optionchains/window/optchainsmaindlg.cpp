#include "controls/optionchains/window/optchainsmaindlg.h"

#include "controls/optionchains/engine/criteriavalues.h"
#include "controls/optionchains/engine/optionchainslog.h"
#include "controls/optionchains/window/callsgrid.h"
#include "controls/optionchains/window/chaincommands.h"
#include "controls/optionchains/window/chainrebar.h"
#include "controls/optionchains/window/criteriadialog.h"
#include "controls/optionchains/window/mainchilddlgbar.h"
#include "controls/optionchains/window/putsgrid.h"
#include "controls/optionchains/window/settingdlgbar.h"

#include "common/appsetting.h"
#include "common/colorswatch.h"
#include "common/keeprectonscreen.h"
#include "controls/portfolio/pricetext/pricetext.h"
#include "platform/dialogs.h"
#include "platform/leadingnumber.h"
#include "platform/oledatetime.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QContextMenuEvent>
#include <QResizeEvent>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <cmath>

namespace halv::optionchains {

namespace {

struct CommandLook {
    int id;
    const char* tip;
    QStyle::StandardPixmap icon;
    bool enabled; // the first state, until the commands are enabled
};
constexpr CommandLook kCommands[] = {
    {ID_SYMBOL_SEARCH, "Symbol Search", QStyle::SP_FileDialogContentsView, true},
    {ID_DISPLAY_CRITERIA, "Display Criteria", QStyle::SP_FileDialogDetailedView, true},
    {ID_GET_DATA, "Get Data", QStyle::SP_BrowserReload, true},
    {ID_SETTINGS, "Settings", QStyle::SP_FileDialogInfoView, true},
    {ID_PRINT, "Print", QStyle::SP_DialogSaveButton, false},
    {ID_FILE, "File", QStyle::SP_DriveFDIcon, false},
    {ID_AUTOSIZE, "AutoSize", QStyle::SP_ToolBarHorizontalExtensionButton, true},
    {ID_SNAPQUOTE, "SnapQuote", QStyle::SP_FileIcon, false},
    {ID_CHART, "Chart", QStyle::SP_ArrowUp, false},
    {ID_NEWS, "News", QStyle::SP_MessageBoxInformation, false},
    {ID_TIME_AND_SALES, "Time && Sales", QStyle::SP_FileDialogListView, false},
    {ID_TOGGLE_LEVEL1, "Toggle Level I", QStyle::SP_TitleBarShadeButton, false},
    {ID_TOGGLE_ZERO_CALLS, "Toggle Zero Volume Calls", QStyle::SP_MediaSeekBackward, false},
    {ID_TOGGLE_ZERO_PUTS, "Toggle Zero Volume Puts", QStyle::SP_MediaSeekForward, false},
    {ID_TOGGLE_HEADER, "Toggle Calls/Puts Header", QStyle::SP_TitleBarUnshadeButton, false},
    {ID_RECALCULATE_GREEKS, "Recalculate Greeks", QStyle::SP_BrowserStop, false},
    {ID_CYCLE_CALLS_PUTS, "Cycle Show Calls/Puts", QStyle::SP_ArrowRight, false},
};

const CommandLook* lookOf(int id)
{
    const auto* it = std::find_if(std::begin(kCommands), std::end(kCommands), [id](const CommandLook& c) { return c.id == id; });
    return it == std::end(kCommands) ? nullptr : it;
}

// The level-1 grid's labels: row, column, text.
struct Level1Label {
    int row;
    int col;
    const char* text;
};
constexpr Level1Label kLevel1Labels[] = {
    {0, 0, "Last"}, {0, 2, "High"}, {0, 4, "Close"},        {1, 0, "Change"},     {1, 2, "Low"},
    {1, 4, "Trade Volume"}, {2, 0, "Open"}, {2, 2, "Volume"}, {2, 4, "Tick Trend"},
};

constexpr int kBandWidths[] = {125, 190, 105, 150, 250};
constexpr int kToolButtonHeight = 22;
constexpr int kMaxFontPoints = 72;
constexpr int kLevel1ValueWidth = 80;

int pointsToPixels(int points, int dpi)
{
    return int(std::lround(double(points) * dpi / 72.0));
}

} // namespace

COptChainsMainDlg::COptChainsMainDlg(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("205"));
    for (std::size_t i = 0; i < m_columnPositions.size(); ++i)
        m_columnPositions[i] = int(i) + 1;
    // The record's default: Symbol, T Time, Exp Date, Strike at 1, 4, 2, 3.
    m_columnPositions[1] = 4;
    m_columnPositions[2] = 2;
    m_columnPositions[3] = 3;
    OnInitDialog();
}

COptChainsMainDlg::~COptChainsMainDlg()
{
    DestroyWindow();
}

QComboBox* COptChainsMainDlg::SymbolBox() const
{
    return m_symbolBar->SymbolBox();
}

QAction* COptChainsMainDlg::Command(int id) const
{
    return findChild<QAction*>(QString::number(id));
}

QString COptChainsMainDlg::ToolTipText(int id)
{
    const CommandLook* look = lookOf(id);
    return look ? QString::fromLatin1(look->tip) : QString();
}

QWidget* COptChainsMainDlg::Host() const
{
    QWidget* top = window();
    return top == this ? nullptr : top;
}

void COptChainsMainDlg::OnInitDialog()
{
    m_commands = new CChainCommands(*this);
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(help, &QShortcut::activated, this, [this] { m_commands->OnHelpRequest(); });
    m_callsGrid = new CCallsGrid(this);
    m_putsGrid = new CPutsGrid(this);
    m_level1Grid = new CGridCtrl(this);
    m_callsGrid->setObjectName(QString::number(IDC_CALLS_GRID));
    m_callsGrid->SetDlgCtrlID(IDC_CALLS_GRID);
    m_putsGrid->setObjectName(QString::number(IDC_PUTS_GRID));
    m_putsGrid->SetDlgCtrlID(IDC_PUTS_GRID);
    m_level1Grid->setObjectName(QString::number(IDC_LEVEL1_GRID));
    m_level1Grid->SetDlgCtrlID(IDC_LEVEL1_GRID);
    m_callsLabel = new QLabel(QString::fromLatin1(kCallsLabel), this);
    m_callsLabel->setObjectName(QString::number(IDC_CALLS_LABEL));
    m_putsLabel = new QLabel(QString::fromLatin1(kPutsLabel), this);
    m_putsLabel->setObjectName(QString::number(IDC_PUTS_LABEL));
    for (QLabel* label : {m_callsLabel, m_putsLabel}) {
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        label->setFixedHeight(kHeaderHeight);
        label->adjustSize();
    }
    resize(620, 460);

    m_level1Timer = new QTimer(this);
    m_level1Timer->setInterval(kLevel1Period);
    connect(m_level1Timer, &QTimer::timeout, this, [this] { OnTimer(kLevel1Timer); });
    m_greeksTimer = new QTimer(this);
    connect(m_greeksTimer, &QTimer::timeout, this, [this] { OnTimer(kGreeksTimer); });
    m_sortTimer = new QTimer(this);
    m_sortTimer->setInterval(kSortDelay);
    connect(m_sortTimer, &QTimer::timeout, this, [this] { OnTimer(kSortTimer); });

    CreateStatusBar();
    SetStatusParts(m_callsGrid->viewport()->width() / 2);
    m_statusParts[0]->setText(QString::fromLatin1(kConnectingText));

    m_symbolBar = new CMainChildDlgBar(this);
    m_settingBar = new CSettingDlgBar(this);
    CreateBars();

    LoadSettings();
    for (const QString& symbol : m_settings.symbols)
        if (SymbolBox()->findText(symbol, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
            SymbolBox()->addItem(symbol);
    SymbolBox()->setEditText(QString());

    LoadColumnWidths();
    SetupChainColumns();
    ApplyGridLook(*m_callsGrid);
    ApplyGridLook(*m_putsGrid);
    m_callsGrid->SetTwin(m_putsGrid);
    m_putsGrid->SetTwin(m_callsGrid);
    for (COptionChainsGrid* grid : {static_cast<COptionChainsGrid*>(m_callsGrid), static_cast<COptionChainsGrid*>(m_putsGrid)})
        connect(grid, &CGridCtrl::notify, this, [this, grid](GridNotifyRecord& record) {
            if (record.code == kWidthsSyncedCode)
                SaveColumnWidths();
            m_commands->OnGridNotify(*grid, record);
        });

    SetupLevel1Grid();
    EnableCommands(false);
    UpdateToggleButtons();

    const int h = m_rebar->height();
    int width = 9;
    for (int c = 0; c < m_level1Grid->GetColumnCount(); ++c)
        width += m_level1Grid->GetColumnWidth(c);
    m_level1Height = h;
    for (int r = 0; r + 1 < m_level1Grid->GetRowCount(); ++r)
        m_level1Height += m_level1Grid->GetRowHeight(r);
    m_level1Grid->setGeometry(0, h, width, m_level1Height);
    m_level1Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_level1Grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_level1Grid->setVisible(m_settings.displayLevelOne);

    // The level-1 link reports here; until it is made the window waits.
    connect(&m_level1Link, &FeedLinkState::changed, this, [this] { ShowLinkState(); });
    m_waitCursor = false;

    if (LoadCriteria())
        ApplySecurityType();
    else
        DefaultCriteria();

    m_statusParts[0]->setText(QString::fromLatin1(kReadyText));
    OnSize(this->width(), height());
}

void COptChainsMainDlg::CreateStatusBar()
{
    m_statusBar = new QWidget(this);
    m_statusBar->setObjectName(QString::number(IDC_STATUS_BAR));
    m_statusBar->setAutoFillBackground(true);
    for (std::size_t i = 0; i < m_statusParts.size(); ++i) {
        auto* part = new QLabel(m_statusBar);
        part->setObjectName(QStringLiteral("part%1").arg(i));
        part->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        part->setIndent(3);
        m_statusParts[i] = part;
    }
    m_statusBar->setGeometry(0, height() - kStatusBarHeight, width(), kStatusBarHeight);
}

void COptChainsMainDlg::SetStatusParts(int firstEnd)
{
    const int w = m_statusBar->width();
    firstEnd = std::clamp(firstEnd, 0, w);
    m_statusParts[0]->setGeometry(0, 1, firstEnd, kStatusBarHeight - 2);
    m_statusParts[1]->setGeometry(firstEnd + 2, 1, std::max(0, w - firstEnd - 2 - 16), kStatusBarHeight - 2);
}

QToolBar* COptChainsMainDlg::MakeToolBar(int id, std::initializer_list<int> commands)
{
    auto* bar = new QToolBar(this);
    bar->setObjectName(QString::number(id));
    bar->setIconSize(QSize(16, 16));
    bar->setMovable(false);
    for (int command : commands) {
        if (command == 0) {
            bar->addSeparator();
            continue;
        }
        const CommandLook* look = lookOf(command);
        QAction* action = bar->addAction(style()->standardIcon(look->icon), ToolTipText(command));
        action->setObjectName(QString::number(command));
        action->setToolTip(QString(ToolTipText(command)).replace(QLatin1String("&&"), QLatin1String("&")));
        action->setEnabled(look->enabled);
        connect(action, &QAction::triggered, this, [this, command] {
            switch (command) {
            case ID_DISPLAY_CRITERIA:
                DisplayCriteria();
                break;
            case ID_GET_DATA:
                GetData();
                break;
            case ID_AUTOSIZE:
                AutoSizeGrids();
                break;
            default:
                m_commands->OnCommand(command);
                break;
            }
        });
    }
    return bar;
}

void COptChainsMainDlg::CreateBars()
{
    m_rebar = new CChainReBar(this);
    m_rebar->setObjectName(QString::number(IDC_REBAR));
    m_toolBarA = MakeToolBar(IDC_TOOLBAR_A, {ID_SYMBOL_SEARCH, 0, ID_DISPLAY_CRITERIA, ID_GET_DATA, ID_SETTINGS, 0,
                                             ID_PRINT, ID_FILE, ID_AUTOSIZE});
    const int buttonHeight = std::max(kToolButtonHeight, m_toolBarA->sizeHint().height());
    m_toolBarB = MakeToolBar(IDC_TOOLBAR_B, {ID_SNAPQUOTE, ID_CHART, ID_NEWS, ID_TIME_AND_SALES});
    m_rebar->InsertBand(m_symbolBar, kBandWidths[0], buttonHeight);
    m_rebar->setGeometry(0, 0, 0, buttonHeight + kRebarFirstGap);
    m_rebar->SetLastBandHeaderWidth(0);
    m_rebar->InsertBand(m_toolBarA, kBandWidths[1], buttonHeight);
    m_rebar->InsertBand(m_toolBarB, kBandWidths[2], buttonHeight);
    m_toolBarC = MakeToolBar(IDC_TOOLBAR_C, {ID_TOGGLE_LEVEL1, ID_TOGGLE_ZERO_CALLS, ID_TOGGLE_ZERO_PUTS,
                                             ID_TOGGLE_HEADER, ID_RECALCULATE_GREEKS, ID_CYCLE_CALLS_PUTS});
    m_rebar->InsertBand(m_toolBarC, kBandWidths[3], buttonHeight);
    m_rebar->InsertBand(m_settingBar, kBandWidths[4], buttonHeight);
    connect(m_rebar, &CChainReBar::heightChange, this, &COptChainsMainDlg::OnRebarHeightChange);
}

void COptChainsMainDlg::SetupLevel1Grid()
{
    CGridCtrl& g = *m_level1Grid;
    g.SetRowCount(kLevel1Rows);
    g.SetColumnCount(kLevel1Columns);
    g.SetFixedRowCount(0);
    g.SetFixedColumnCount(0);
    g.SetEditable(false);
    const QColor labelBack = g.CellBackColour(*g.GetDefaultCell(true, false), 0, 0, false);
    for (const Level1Label& l : kLevel1Labels) {
        g.SetItemText(l.row, l.col, QString::fromLatin1(l.text));
        QFont bold = g.GetItemFont(l.row, l.col);
        bold.setBold(true);
        g.SetItemFont(l.row, l.col, bold);
        g.SetItemBkColour(l.row, l.col, labelBack.isValid() ? labelBack : palette().color(QPalette::Button));
    }
    QFont trend = g.GetItemFont(2, 5);
    trend.setFamily(QStringLiteral("Symbol"));
    g.SetItemFont(2, 5, trend);
    // Labels whole; values as wide as a price with its change.
    for (int c = 0; c < kLevel1Columns; ++c)
        if (c % 2 == 0)
            g.AutoSizeColumn(c);
        else
            g.SetColumnWidth(c, kLevel1ValueWidth);
}

void COptChainsMainDlg::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    OnSize(event->size().width(), event->size().height());
}

void COptChainsMainDlg::contextMenuEvent(QContextMenuEvent* event)
{
    m_commands->OnContextMenu(event->globalPos());
    event->accept();
}

bool COptChainsMainDlg::CompareCell(const QString& cellText, const QString& columnName, const QString& op,
                                    const QString& value)
{
    return CChainFilter::CompareCell(cellText, columnName, op, value);
}

int COptChainsMainDlg::getDataType(const QString& columnName)
{
    return CChainFilter::getDataType(columnName);
}

void COptChainsMainDlg::OnSize(int cx, int cy)
{
    if (!m_rebar || !m_statusBar || cx <= 0 || cy <= 0)
        return;
    m_statusBar->setGeometry(0, cy - kStatusBarHeight, cx, kStatusBarHeight);
    m_rebar->setGeometry(0, 0, cx, m_rebar->height());
    m_rebar->RecalcLayout();
    const int r = m_rebar->height();
    // The level-1 grid stays under the bar when the bar wraps or unwraps.
    m_level1Grid->move(0, r);
    const bool calls = m_settings.displayCallsGrid;
    const bool puts = m_settings.displayPutsGrid;
    int t = r;
    if (m_settings.displayLevelOne)
        t += m_level1Height;
    if (m_settings.displayCallsPutsHeader) {
        t += kHeaderHeight;
        const int y = t - kHeaderHeight;
        if (calls && puts) {
            m_callsLabel->move(0, y);
            m_putsLabel->move(cx / 2, y);
        } else if (calls) {
            m_callsLabel->move(0, y);
            m_putsLabel->move(-cx, y);
        } else if (puts) {
            m_callsLabel->move(-cx, y);
            m_putsLabel->move(0, y);
        }
    }
    m_callsLabel->setVisible(m_settings.displayCallsPutsHeader);
    m_putsLabel->setVisible(m_settings.displayCallsPutsHeader);
    const int g = cy - t - kGridBottomGap;
    if (calls && puts) {
        m_callsGrid->setGeometry(0, t, cx / 2, g);
        m_putsGrid->setGeometry(cx / 2, t, cx / 2, g);
    } else if (calls) {
        m_callsGrid->setGeometry(0, t, cx, g);
        m_putsGrid->setGeometry(0, 0, 0, 0);
    } else if (puts) {
        m_callsGrid->setGeometry(0, 0, 0, 0);
        m_putsGrid->setGeometry(0, t, cx, g);
    }
    SetStatusParts(cx / 2);
}

void COptChainsMainDlg::OnRebarHeightChange()
{
    int h = 0;
    for (int row = 0; row < m_rebar->GetRowCount(); ++row)
        h += m_rebar->GetRowHeight(row) + kRebarRowGap;
    m_rebar->resize(m_rebar->width(), h);
    OnSize(width(), height());
}

void COptChainsMainDlg::OnTimer(int id)
{
    if (id == kLevel1Timer)
        return; // the level-1 link reads its lines here once it exists
    if (m_busy)
        return;
    if (id == kSortTimer) {
        m_sortTimer->stop();
        m_sortPending = 0;
    } else if (id == kGreeksTimer) {
        if (!m_settings.greeksCalcTimer)
            m_greeksTimer->stop();
    }
}

void COptChainsMainDlg::ShowLinkState()
{
    const bool down = m_level1Link.IsDown();
    m_statusParts[1]->setText(m_level1Link.StatusText());
    FeedLinkState::MarkStale(m_level1Grid, down);
    FeedLinkState::MarkStale(m_callsGrid, down);
    FeedLinkState::MarkStale(m_putsGrid, down);
}

void COptChainsMainDlg::GetData()
{
    // The chain request and its reply come with the lookup link.
}

void COptChainsMainDlg::SetSymbol(QString& symbol)
{
    symbol = symbol.toUpper();
    SymbolBox()->setEditText(symbol);
    m_currentSymbol = symbol;
    if (m_bResizeParent)
        RestoreHostWindow();
}

void COptChainsMainDlg::LoadWindowPosition(const QString& caption)
{
    m_hostPosition.Load(CChainHostPosition::KeyText(caption, m_currentSymbol));
}

void COptChainsMainDlg::SaveWindowPosition(const QString& caption)
{
    QWidget* host = Host();
    if (!host)
        return;
    const bool maximized = host->isMaximized();
    m_hostPosition.rect = maximized || host->isMinimized() ? host->normalGeometry() : host->geometry();
    m_hostPosition.maximized = maximized;
    m_hostPosition.Save(CChainHostPosition::KeyText(caption, m_currentSymbol));
}

void COptChainsMainDlg::RestoreHostWindow()
{
    if (!m_bResizeParent)
        return;
    LoadWindowPosition(windowTitle());
    QWidget* host = Host();
    if (!host)
        return;
    QRect rect = m_hostPosition.rect;
    KeepRectOnScreen(rect);
    PlaceTopLevel(host, rect, rect.size());
    if (!m_currentSymbol.isEmpty())
        host->setWindowTitle(m_currentSymbol + QLatin1String(kCaptionSuffix));
    if (m_hostPosition.maximized)
        host->setWindowState(host->windowState() | Qt::WindowMaximized);
}

void COptChainsMainDlg::DestroyWindow()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    m_busy = true;
    if (m_bResizeParent)
        if (QWidget* host = Host())
            SaveWindowPosition(host->windowTitle());
    m_greeksTimer->stop();
    m_commands->OnDestroy();
    SaveSettings();
    m_level1Timer->stop();
    m_sortTimer->stop();
}

void COptChainsMainDlg::AutoSizeGrids()
{
    for (CGridCtrl* grid : {static_cast<CGridCtrl*>(m_callsGrid), static_cast<CGridCtrl*>(m_putsGrid), m_level1Grid}) {
        for (int c = 0; c < grid->GetColumnCount(); ++c)
            if (grid->GetColumnWidth(c) != 0)
                grid->AutoSizeColumn(c);
        grid->Invalidate();
    }
}

void COptChainsMainDlg::ColorCellBySign(CGridCtrl& grid, int column, int row, const QString& text)
{
    if (text.isEmpty())
        return;
    const CPriceText price(text);
    if (!price.HasValue())
        return;
    const std::uint32_t colour = price.Value() > 0   ? m_settings.upTickColor
                                 : price.Value() < 0 ? m_settings.downTickColor
                                                     : m_settings.unchangedColor;
    grid.SetItemBkColour(row, column, CColorSwatch::ToQColor(m_settings.gridBackColor));
    grid.SetItemFgColour(row, column, CColorSwatch::ToQColor(colour));
}

bool COptChainsMainDlg::CellTextChanged(CGridCtrl& grid, int column, int row, QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isSpace())
        --end;
    text.truncate(end);
    if (text.isEmpty())
        return false;
    return text != grid.GetItemText(row, column);
}

void COptChainsMainDlg::LoadSettings()
{
    m_settings.Load();
}

void COptChainsMainDlg::SaveSettings()
{
    QStringList box;
    for (int i = 0; i < SymbolBox()->count(); ++i)
        box.append(SymbolBox()->itemText(i));
    m_settings.Save(box);
    SaveColumnWidths();
}

void COptChainsMainDlg::LoadColumnWidths()
{
    m_columnWidths = COptionChainsSettings::LoadColumnWidths(int(m_settings.columnList.size()) + kExtraColumns);
}

void COptChainsMainDlg::SaveColumnWidths()
{
    std::vector<int> widths;
    for (int c = 0; c < m_callsGrid->GetColumnCount(); ++c)
        widths.push_back(m_callsGrid->GetColumnWidth(c));
    COptionChainsSettings::SaveColumnWidths(widths);
}

void COptChainsMainDlg::SetupChainColumns()
{
    const QStringList& names = m_settings.columnList;
    const int count = int(names.size()) + kExtraColumns;
    for (COptionChainsGrid* grid : {static_cast<COptionChainsGrid*>(m_callsGrid), static_cast<COptionChainsGrid*>(m_putsGrid)}) {
        if (grid->GetRowCount() < 1)
            grid->SetRowCount(1);
        grid->SetFixedRowCount(1);
        grid->SetColumnCount(count);
    }
    for (int i = 0; i < int(names.size()); ++i) {
        const int width = m_columnWidths.isEmpty() ? kDefaultColumnWidth
                                                   : std::max(0, Atoi(m_columnWidths.value(i)));
        for (CGridCtrl* grid : {static_cast<CGridCtrl*>(m_callsGrid), static_cast<CGridCtrl*>(m_putsGrid)}) {
            grid->SetItemText(0, i, names[i]);
            grid->SetColumnWidth(i, width);
        }
    }
    const int visible = std::clamp(m_settings.numVisibleColumns, 0, count);
    for (CGridCtrl* grid : {static_cast<CGridCtrl*>(m_callsGrid), static_cast<CGridCtrl*>(m_putsGrid)}) {
        grid->SetAllowColumnHide(true);
        for (int c = visible; c < count; ++c)
            grid->SetColumnWidth(c, 0);
    }
    MapColumnPositions();
    m_callsGrid->Invalidate();
    m_putsGrid->Invalidate();
}

void COptChainsMainDlg::MapColumnPositions()
{
    const QStringList& names = m_settings.columnList;
    for (int i = 0; i < int(names.size()); ++i)
        for (int f = 0; f < kCatalogueCount; ++f)
            if (names[i] == QLatin1String(kPositionFields[size_t(f)]))
                m_columnPositions[size_t(f)] = i;
}

void COptChainsMainDlg::ApplyGridLook(COptionChainsGrid& grid)
{
    grid.SetEditable(false);
    grid.EnableScrollBars(SB_BOTH, true);
    grid.SetSelectedRange(CCellRange{});
    grid.SetSortColumn(-1);
    grid.SetListMode(true);
    grid.SetFixedRowSelection(false);
    grid.SetTrackFocusCell(false);
    const int frozen = std::clamp(m_settings.numberOfFrozenCols, 0, grid.GetColumnCount());
    grid.SetFixedColumnCount(frozen);
    const QColor back = CColorSwatch::ToQColor(m_settings.gridBackColor);
    const QColor fore = CColorSwatch::ToQColor(m_settings.gridForeColor);
    grid.SetDefaultColours(false, false, back, fore);
    if (frozen > 0)
        grid.SetDefaultColours(false, true, back, fore);
    // A stored size past any sensible one keeps the rows readable.
    const int points = std::clamp(m_settings.fontSize, 1, kMaxFontPoints);
    const QFont font = CGridCtrl::MakeFont(m_settings.fontFace.left(kMaxFaceChars),
                                           -pointsToPixels(points, grid.logicalDpiY()),
                                           m_settings.fontBold ? kFontWeightBold : kFontWeightNormal,
                                           m_settings.fontItalic, m_settings.fontUnderline, m_settings.fontStrikeOut);
    grid.SetDefaultFont(false, false, font);
    grid.SetDefaultFont(true, false, font);
    if (frozen > 0) {
        grid.SetDefaultFont(false, true, font);
        grid.SetDefaultFont(true, true, font);
    }
    grid.Invalidate();
}

void COptChainsMainDlg::DisplayCriteria()
{
    CCriteriaDialog dialog(this);
    dialog.OnInitDialog();
    if (Dialogs::execModal(dialog) != QDialog::Accepted)
        return;
    for (COptionChainsGrid* grid : {static_cast<COptionChainsGrid*>(m_callsGrid), static_cast<COptionChainsGrid*>(m_putsGrid)}) {
        grid->SetRowCount(grid->GetFixedRowCount());
        grid->Invalidate();
    }
    LoadColumnWidths();
    SetupChainColumns();
    ApplyGridLook(*m_callsGrid);
    ApplyGridLook(*m_putsGrid);
    ApplyCriteria(dialog.Values());
    ApplySecurityType();
    OnSize(width(), height());
}

bool COptChainsMainDlg::LoadCriteria()
{
    const bool complete = m_criteria.Load();
    m_settings.displayCallsGrid = m_criteria.showCalls;
    m_settings.displayPutsGrid = m_criteria.showPuts;
    return complete;
}

void COptChainsMainDlg::ApplyCriteria(const CCriteriaValues& dialog)
{
    if (dialog.securityType != QLatin1String(kEquityOptions))
        ClearHistoricalVolatility();
    m_criteria.Apply(dialog);
    m_settings.displayCallsGrid = m_criteria.showCalls;
    m_settings.displayPutsGrid = m_criteria.showPuts;
}

void COptChainsMainDlg::ApplySecurityType()
{
    SetChainDisplayFlags(m_criteria.IsOptionList());
    if (m_criteria.securityType == QLatin1String(kEquityOptions)) {
        m_enableToggleLevel1 = m_enableRecalcGreeks = true;
    } else {
        m_settings.displayLevelOne = false;
        m_enableToggleLevel1 = m_enableRecalcGreeks = false;
    }
    m_level1Grid->setVisible(m_settings.displayLevelOne);
    EnableCommands(true);
    UpdateToggleButtons();
    SaveSettings();
}

void COptChainsMainDlg::SetChainDisplayFlags(bool isOptionList)
{
    m_optionList = isOptionList;
    if (!isOptionList) {
        m_settings.displayZeroVolCalls = m_settings.displayZeroVolPuts = true;
        m_settings.displayCallsPutsHeader = false;
        m_settings.displayCallsGrid = true;
        m_settings.displayPutsGrid = false;
    }
    m_enableCycleCallsPuts = m_settings.displayCallsGrid && m_settings.displayPutsGrid;
}

void COptChainsMainDlg::DefaultCriteria()
{
    m_selectedSymbol.clear();
    m_selectedLast.clear();
    m_selectedAsk.clear();
    m_selectedBid.clear();
    m_criteria.SetDefaults(OleDateTime::GetCurrentTime().GetYear());
    m_settings.displayCallsGrid = m_settings.displayPutsGrid = true;
    SetChainDisplayFlags(true);
    m_enableToggleLevel1 = m_enableRecalcGreeks = true;
    EnableCommands(true);
    UpdateToggleButtons();
    SaveSettings();
}

void COptChainsMainDlg::ClearHistoricalVolatility()
{
    m_settingBar->HistoricalVolatility()->clear();
    m_settings.greeksHistoricalVolatility = 0.0;
}

void COptChainsMainDlg::EnableCommands(bool on)
{
    // Off while a chain is requested, on again with its reply.
    m_toolBarA->setEnabled(on);
    m_toolBarB->setEnabled(on);
    for (int id : {ID_SYMBOL_SEARCH, ID_SETTINGS, ID_DISPLAY_CRITERIA, ID_GET_DATA, ID_FILE, ID_AUTOSIZE, ID_PRINT,
                   ID_SNAPQUOTE, ID_CHART, ID_NEWS, ID_TIME_AND_SALES})
        Command(id)->setEnabled(on);
    SymbolBox()->setEnabled(on);
    // Toolbar C follows what the chain allows, whatever the argument.
    Command(ID_TOGGLE_LEVEL1)->setEnabled(m_enableToggleLevel1);
    for (int id : {ID_TOGGLE_ZERO_CALLS, ID_TOGGLE_ZERO_PUTS, ID_TOGGLE_HEADER})
        Command(id)->setEnabled(m_optionList);
    Command(ID_RECALCULATE_GREEKS)->setEnabled(m_enableRecalcGreeks);
    Command(ID_CYCLE_CALLS_PUTS)->setEnabled(m_enableCycleCallsPuts);
    if (on)
        m_symbolBar->setFocus();
}

void COptChainsMainDlg::UpdateToggleButtons()
{
    const std::pair<int, bool> pressed[] = {{ID_TOGGLE_LEVEL1, m_settings.displayLevelOne},
                                            {ID_TOGGLE_ZERO_CALLS, m_settings.displayZeroVolCalls},
                                            {ID_TOGGLE_ZERO_PUTS, m_settings.displayZeroVolPuts},
                                            {ID_TOGGLE_HEADER, m_settings.displayCallsPutsHeader}};
    for (const auto& [id, down] : pressed) {
        QAction* action = Command(id);
        action->setCheckable(true);
        action->setChecked(down);
    }
    m_callsLabel->setVisible(m_settings.displayCallsPutsHeader);
    m_putsLabel->setVisible(m_settings.displayCallsPutsHeader);
}

} // namespace halv::optionchains
