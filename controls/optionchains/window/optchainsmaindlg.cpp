#include "controls/optionchains/window/optchainsmaindlg.h"

#include "controls/optionchains/engine/alertcheck.h"
#include "controls/optionchains/engine/alertconstants.h"
#include "controls/optionchains/engine/alertstore.h"
#include "controls/optionchains/engine/criteriavalues.h"
#include "controls/optionchains/engine/optionchainslog.h"
#include "controls/optionchains/window/alertlistdlg.h"
#include "controls/optionchains/window/alerttriggereddlg.h"
#include "controls/optionchains/window/callsgrid.h"
#include "controls/optionchains/window/chaingreeks.h"
#include "controls/optionchains/window/chaincommands.h"
#include "controls/optionchains/window/chainrebar.h"
#include "controls/optionchains/window/criteriadialog.h"
#include "controls/optionchains/window/mainchilddlgbar.h"
#include "controls/optionchains/window/putsgrid.h"
#include "controls/optionchains/window/settingdlgbar.h"

#include "controls/optionchains/engine/chainreply.h"
#include "controls/optionchains/engine/chainrequest.h"

#include "common/appsetting.h"
#include "common/colorswatch.h"
#include "common/keeprectonscreen.h"
#include "common/newslauncher.h"
#include "common/splitcommalist.h"
#include "common/toolbadge.h"
#include "feedwire/feedports.h"
#include "feedwire/feedsymbol.h"
#include "outside/corewell/corewell.h"
#include "controls/pricetext/pricetext.h"
#include "platform/dialogs.h"
#include "platform/leadingnumber.h"
#include "platform/oledatetime.h"
#include "platform/soundplayer.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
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

// A button's face says what its tooltip says: a standard icon where one
// names the command, else a badge with its letters.
struct CommandLook {
    int id;
    const char* tip;
    QStyle::StandardPixmap icon; // unused when the badge has a text
    const char* badge;
    QRgb badgeColour;
    bool enabled; // the first state, until the commands are enabled
};
constexpr QStyle::StandardPixmap kNoStandardIcon = QStyle::SP_CustomBase;
constexpr CommandLook kCommands[] = {
    {ID_SYMBOL_SEARCH, "Symbol Search", QStyle::SP_FileDialogContentsView, nullptr, 0, true},
    {ID_DISPLAY_CRITERIA, "Display Criteria", kNoStandardIcon, "Cr", 0x5A6E8C, true},
    {ID_GET_DATA, "Get Data", QStyle::SP_BrowserReload, nullptr, 0, true},
    {ID_SETTINGS, "Settings", kNoStandardIcon, "S", 0x5A5A6E, true},
    {ID_PRINT, "Print", kNoStandardIcon, "P", 0x646464, false},
    {ID_FILE, "File", QStyle::SP_DialogSaveButton, nullptr, 0, false},
    {ID_AUTOSIZE, "AutoSize", kNoStandardIcon, "\u2194", 0x466EA0, true},
    {ID_SNAPQUOTE, "SnapQuote", kNoStandardIcon, "Q", 0x0078B4, false},
    {ID_CHART, "Chart", kNoStandardIcon, "C", 0x3C8C3C, false},
    {ID_NEWS, "News", kNoStandardIcon, "N", 0xAA2828, false},
    {ID_TIME_AND_SALES, "Time && Sales", kNoStandardIcon, "T", 0x825096, false},
    {ID_TOGGLE_LEVEL1, "Toggle Level I", kNoStandardIcon, "L1", 0x1E5AAA, false},
    {ID_TOGGLE_ZERO_CALLS, "Toggle Zero Volume Calls", kNoStandardIcon, "0C", 0x2E7D4F, false},
    {ID_TOGGLE_ZERO_PUTS, "Toggle Zero Volume Puts", kNoStandardIcon, "0P", 0x9C4A2E, false},
    {ID_TOGGLE_HEADER, "Toggle Calls/Puts Header", kNoStandardIcon, "H", 0x505A64, false},
    {ID_RECALCULATE_GREEKS, "Recalculate Greeks", kNoStandardIcon, "\u0394", 0x6A3D9A, false},
    {ID_CYCLE_CALLS_PUTS, "Cycle Show Calls/Puts", kNoStandardIcon, "C/P", 0x2F6F8F, false},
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

COptChainsMainDlg::COptChainsMainDlg(QWidget* parent) : QWidget(parent), m_greeks(std::make_unique<CChainGreeks>(*this))
{
    setObjectName(QStringLiteral("205"));
    for (std::size_t i = 0; i < m_columnPositions.size(); ++i)
        m_columnPositions[i] = int(i) + 1;
    // The record's default: Symbol, T Time, Exp Date, Strike at 1, 4, 2, 3.
    m_columnPositions[1] = 4;
    m_columnPositions[2] = 2;
    m_columnPositions[3] = 3;
    // What the greeks need of the live window.
    m_greeks->underlyingPrice = [this] { return m_underlyingPrice.Value(); };
    m_greeks->daysToExpiration = [this](CGridCtrl& grid, const CChainGreeks::Positions& positions, int row) {
        return DaysToExpiration(grid, positions, row);
    };
    m_greeks->rowMap = [this](int kind) -> const CChainGreeks::RowMap& {
        return kind == CChainGreeks::kCallsGridKind ? m_callsRows : m_putsRows;
    };
    m_greeks->enabledAlerts = [this] { return EnabledAlertCount(); };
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
    m_rowHeightsTimer = new QTimer(this);
    m_rowHeightsTimer->setSingleShot(true);
    m_rowHeightsTimer->setInterval(0);
    connect(m_rowHeightsTimer, &QTimer::timeout, this, [this] { ApplyRowHeights(); });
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
    m_level1Link.SetComesBackBy(QString::fromLatin1(kLinkComesBackText));
    connect(&m_level1Link, &FeedLinkState::changed, this, [this] { ShowLinkState(); });
    SetWaitCursor(false);

    if (LoadCriteria())
        ApplySecurityType();
    else
        DefaultCriteria();

    m_level1Socket.m_owner = this;
    if (!m_level1Socket.Open(FeedPorts::read(FeedPort::Level1)))
        OnLevel1LinkDown();
    ConnectLookup();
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
        const QIcon icon = look->badge ? CToolBadge::Make(QString::fromUtf8(look->badge), QColor::fromRgb(look->badgeColour))
                                       : style()->standardIcon(look->icon);
        QAction* action = bar->addAction(icon, ToolTipText(command));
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
            case ID_RECALCULATE_GREEKS:
                OnRecalculateGreeks();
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
    // Labels whole; values as wide as a price with its change; the trend
    // as wide as its ten marks.
    for (int c = 0; c < kLevel1Columns; ++c)
        if (c % 2 == 0)
            g.AutoSizeColumn(c);
        else
            g.SetColumnWidth(c, kLevel1ValueWidth);
    g.SetItemText(2, 5, QString(kTickTrendLength, QChar(173)));
    g.AutoSizeColumn(5);
    g.SetColumnWidth(5, std::max(kLevel1ValueWidth, g.GetColumnWidth(5)));
    g.SetItemText(2, 5, QString());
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
    if (id == kLevel1Timer) {
        if (m_level1Socket.IsLinked())
            m_level1Socket.ReadPending(0);
        return;
    }
    if (m_busy) {
        // A sort armed with a short wait comes back at the usual pace.
        if (id == kSortTimer && m_sortTimer->interval() != kSortDelay)
            m_sortTimer->start(kSortDelay);
        return;
    }
    if (id == kSortTimer) {
        SortCallsGrid(m_settings.sortColumns, m_settings.sortOrders);
        SortPutsGrid(m_settings.sortColumns, m_settings.sortOrders);
        OnRecalculateGreeks();
        m_sortTimer->stop();
        m_sortPending = 0;
    } else if (id == kGreeksTimer) {
        if (!m_settings.greeksCalcTimer)
            m_greeksTimer->stop();
        else
            OnRecalculateGreeks();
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
    // A window the user made full size stays so for every symbol he asks
    // for: placing it would take it back to its normal size.
    const bool userSized = host->isVisible() && (host->isMaximized() || host->isFullScreen());
    if (!userSized) {
        QRect rect = m_hostPosition.rect;
        KeepRectOnScreen(rect);
        PlaceTopLevel(host, rect, rect.size());
    }
    if (!m_currentSymbol.isEmpty())
        host->setWindowTitle(m_currentSymbol + QLatin1String(kCaptionSuffix));
    if (m_hostPosition.maximized && !userSized)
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
    if (!m_currentSymbol.isEmpty())
        UnwatchAll();
    if (m_level1Socket.IsLinked() || m_level1Socket.IsConnected()) {
        m_level1Socket.m_owner = nullptr; // a closing link reports to nobody
        m_level1Socket.Close();
    }
    m_lookupSocket.SetOwner(nullptr, {}, {});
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

void COptChainsMainDlg::CalculateRowGreeks(CGridCtrl& grid, std::array<int, kCatalogueCount> positions, int row,
                                           const QHash<QString, QString>& rowMap, int optionType, int columnCount)
{
    m_greeks->CalculateRowGreeks(grid, positions, row, rowMap, optionType, columnCount);
}

void COptChainsMainDlg::RecalculateGridGreeks(CGridCtrl& grid, const std::array<int, kCatalogueCount>& positions,
                                              const QHash<QString, QString>& rowMap, int gridKind)
{
    m_greeks->RecalculateGridGreeks(grid, positions, rowMap, gridKind);
}

void COptChainsMainDlg::UpdateStatusText(const QString& text)
{
    m_greeks->UpdateStatusText(text);
}

void COptChainsMainDlg::OnRecalculateGreeks()
{
    m_greeks->OnRecalculateGreeks();
}

CGreeksCalcDlg* COptChainsMainDlg::ShowGreeksCalculator(CGridCtrl& grid,
                                                        const std::array<int, kCatalogueCount>& positions, int row,
                                                        int put)
{
    return m_greeks->ShowGreeksCalculator(grid, positions, row, put);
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
    // The old chain goes with its rows: unwatched, so its lines stop, and
    // forgotten, so none that are still on the way lands anywhere.
    UnwatchAll();
    m_level1Socket.m_underlying.clear();
    m_replyTokens.clear();
    m_callsRows.clear();
    m_putsRows.clear();
    m_callsInfo.clear();
    m_putsInfo.clear();
    ForgetRowHeights();
    m_busy = true;
    m_greeksTimer->stop();
    m_sortTimer->stop();
    m_sortPending = 0;
    m_underlyingPrice = CPriceText();
    ResetLevel1Values();
    for (COptionChainsGrid* grid : {static_cast<COptionChainsGrid*>(m_callsGrid), static_cast<COptionChainsGrid*>(m_putsGrid)}) {
        grid->SetRowCount(grid->GetFixedRowCount());
        grid->Invalidate();
    }
    ShowAlertStatus();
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

// The chain request and its reply.

void COptChainsMainDlg::ConnectLookup()
{
    if (!m_lookupSocket.Owner()) {
        m_lookupSocket.SetOwner(
            this, [this](const QString& line) { OnLookupReply(line); }, [this](int error) { OnLookupFailure(error); });
        m_lookupSocket.SetTooLongHandler([this] {
            // Nothing of the chain shows: the window says why, and the end
            // marker that follows leaves the text as a no-symbols one.
            m_noSymbolsText = QString::fromLatin1(kReplyTooLongText).arg(CLookupSocket::kMaxReplyLine >> 20);
            m_noSymbolsShown = true;
            m_statusParts[0]->setText(m_noSymbolsText);
        });
        m_lookupSocket.Open(FeedPorts::read(FeedPort::Lookup));
    }
    m_statusParts[0]->setText(QString::fromLatin1(kReadyText));
}

void COptChainsMainDlg::OnLookupFailure(int error)
{
    qCInfo(lcOptionChains) << "lookup link down, error" << error;
    // A request that cannot be answered must not keep its requesting text;
    // the next Get Data connects again.
    m_lookupSocket.SetOwner(nullptr, {}, {});
    if (!m_lookupRequested)
        return;
    m_lookupRequested = false;
    m_statusParts[0]->setText(QString::fromLatin1(kLookupFailedText));
    SetWaitCursor(false);
    UpdateToggleButtons();
    EnableCommands(true);
}

void COptChainsMainDlg::ResetLevel1Values()
{
    m_tickTrend.clear();
    m_prevLast = m_prevChange = m_prevTradeSize = 0.0;
    for (int row = 0; row < kLevel1Rows; ++row)
        for (int col = 1; col < kLevel1Columns; col += 2)
            m_level1Grid->SetItemText(row, col, QString());
    m_level1Grid->Invalidate();
}

void COptChainsMainDlg::GetData()
{
    UnwatchAll();
    m_level1Timer->start(kLevel1Period);
    m_selectedSymbol = SymbolBox()->currentText();
    if (m_selectedSymbol.contains(u',')) {
        m_statusParts[0]->setText(QString::fromLatin1(kReadyText));
        SetWaitCursor(false);
        UpdateToggleButtons();
        EnableCommands(true);
        return;
    }
    ResetLevel1Values();
    // In capitals from here on, so the underlying's own lines are known.
    m_selectedSymbol = m_selectedSymbol.trimmed().toUpper();
    if (m_selectedSymbol.isEmpty()) {
        SetWaitCursor(false);
        UpdateToggleButtons();
        EnableCommands(true);
        SetSymbol(m_selectedSymbol);
        return;
    }
    if (!IsSafeFeedSymbol(m_selectedSymbol.toLatin1().toStdString()) || m_selectedSymbol.contains(QChar(0xFFFD))) {
        qCInfo(lcOptionChains) << "symbol refused";
        m_statusParts[0]->setText(QString::fromLatin1(kUnsafeFeedSymbolText));
        SetWaitCursor(false);
        UpdateToggleButtons();
        EnableCommands(true);
        return;
    }
    // A link that failed or was lost is made again by the next request.
    if (!m_level1Socket.IsOpening()) {
        m_level1Link.SetConnecting();
        if (!m_level1Socket.Open(FeedPorts::read(FeedPort::Level1)))
            OnLevel1LinkDown();
    }
    m_level1Socket.m_underlying = m_selectedSymbol;
    m_level1Socket.m_owner = this;
    m_level1Socket.WatchSymbol(m_selectedSymbol);
    if (m_launchNews) {
        CNewsLauncher news;
        if (!news.ChangeNewsSymbol(QString::fromLatin1(kNewsName), m_selectedSymbol)) {
            Dialogs::messageBox(this, QString::fromLatin1(kNewsFailedText), QString(), MB_OK | MB_ICONSTOP);
            return;
        }
    }
    m_busy = true;
    m_greeks->RestartTimer(*m_greeksTimer);
    EnableCommands(false);
    if (m_criteria.securityType != QLatin1String(kEquityOptions))
        ClearHistoricalVolatility();
    m_statusParts[0]->setText(QString::fromLatin1(kRetrievingText));
    m_statusParts[0]->repaint();
    SetWaitCursor(true);
    for (COptionChainsGrid* grid : {static_cast<COptionChainsGrid*>(m_callsGrid), static_cast<COptionChainsGrid*>(m_putsGrid)})
        grid->SetRowCount(grid->GetFixedRowCount());
    m_callsRows.clear();
    m_putsRows.clear();
    ForgetRowHeights();
    if (!m_currentSymbol.isEmpty())
        UnwatchAll();
    LoadAlerts(m_selectedSymbol);
    if (!m_currentSymbol.isEmpty()
        && SymbolBox()->findText(m_currentSymbol, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        SymbolBox()->insertItem(0, m_currentSymbol);
    SaveSettings();
    if (!m_criteria.nearMonths)
        m_criteria.nearMonthCount = 0;
    const QByteArray request = CChainRequest::Build(m_criteria, m_selectedSymbol);
    m_statusParts[0]->setText(CChainRequest::RequestingText(m_criteria.securityType));
    ConnectLookup();
    m_statusParts[0]->setText(CChainRequest::RequestingText(m_criteria.securityType));
    if (request.size() > 4) {
        m_lookupRequested = true;
        if (!m_lookupSocket.SendRequest(request))
            OnLookupFailure(m_lookupSocket.GetLastError());
    }
    // The cursor waits with the request, until its reply ends or fails.
    SetWaitCursor(m_lookupRequested);
    UpdateToggleButtons();
    EnableCommands(true);
    SetSymbol(m_selectedSymbol);
}

void COptChainsMainDlg::OnLookupReply(const QString& line)
{
    m_statusParts[0]->setText(QString::fromLatin1(kDisplayingText));
    const bool end = line.contains(QLatin1String(CChainReply::kEndMarker));
    if (!end)
        SplitCommaList(line, m_replyTokens);
    const CChainReply::Kind kind = CChainReply::Classify(line);
    if (kind == CChainReply::Kind::NoSymbols) {
        m_noSymbolsText = CChainRequest::NoSymbolsText(m_criteria.securityType);
        if (!m_noSymbolsText.isEmpty())
            m_statusParts[0]->setText(m_noSymbolsText);
        m_lookupRequested = false;
        m_noSymbolsShown = true;
        SetWaitCursor(false);
        UpdateToggleButtons();
        EnableCommands(true);
        return;
    }
    if ((!m_replyTokens.isEmpty() && m_replyTokens.front() == QLatin1String("E")) || end) {
        FinishRequest();
        return;
    }
    m_noSymbolsShown = false;
    DisplayReplyLine();
}

void COptChainsMainDlg::FinishRequest()
{
    m_lookupRequested = false;
    SetWaitCursor(false);
    UpdateToggleButtons();
    EnableCommands(true);
    // The end marker that follows a no-symbols answer leaves its text.
    if (!m_noSymbolsShown)
        m_statusParts[0]->setText(QString::fromLatin1(kReplyDoneText));
    else if (!m_noSymbolsText.isEmpty())
        m_statusParts[0]->setText(m_noSymbolsText);
    m_noSymbolsShown = false;
}

void COptChainsMainDlg::DisplayReplyLine()
{
    if (m_criteria.securityType == QLatin1String(kEquityOptions))
        m_level1Socket.WatchSymbol(m_currentSymbol);
    LoadColumnWidths();
    SetupChainColumns();
    ApplyGridLook(*m_callsGrid);
    ApplyGridLook(*m_putsGrid);
    const int columns = int(m_settings.columnList.size()) + kExtraColumns;
    const int rows = int(m_replyTokens.size()) + 1;
    m_callsGrid->SetColumnCount(columns);
    m_putsGrid->SetColumnCount(columns);
    m_callsGrid->SetRowCount(rows);
    m_putsGrid->SetRowCount(rows);

    // The rows start over, and so must the maps that name them: an entry
    // left from an earlier line would send its updates into another row.
    ForgetRowHeights();
    m_callsRows.clear();
    m_putsRows.clear();
    m_callsInfo.clear();
    m_putsInfo.clear();
    COptionChainsGrid* target = m_callsGrid;
    RowMap* rowMap = &m_callsRows;
    InfoMap* infoMap = &m_callsInfo;
    int next = 1;
    int callsEnd = 1;
    const int symbolColumn = ColumnOf(kPosSymbol);
    int repeated = 0;
    for (const QString& token : std::as_const(m_replyTokens)) {
        if (CChainReply::IsOptionSymbol(token)) {
            // One row per symbol: a second row of the same symbol would take
            // every update from the first one.
            if (m_callsRows.contains(token) || m_putsRows.contains(token)) {
                ++repeated;
                continue;
            }
            target->SetItemText(next, symbolColumn, token);
            const QString row = QString::number(next);
            rowMap->insert(token, row);
            infoMap->insert(token, SymbolInfo{row, 0});
            ++next;
            m_level1Socket.WatchSymbol(token);
        } else if (token.contains(u':') && target == m_callsGrid) {
            // A second separator is skipped: puts never start over.
            callsEnd = next;
            target = m_putsGrid;
            rowMap = &m_putsRows;
            infoMap = &m_putsInfo;
            next = 1;
        }
    }
    if (repeated > 0)
        qCWarning(lcOptionChains) << "chain reply names" << repeated << "option symbols more than once; each has one row";
    // One row per symbol: tokens that were skipped leave no empty rows.
    if (target == m_callsGrid)
        callsEnd = next;
    m_callsGrid->SetRowCount(callsEnd);
    m_putsGrid->SetRowCount(target == m_putsGrid ? next : 1);
    UpdateStatusText(QString());
    m_busy = false;
    ApplyGridLook(*m_callsGrid);
    ApplyGridLook(*m_putsGrid);
    if (QWidget* host = Host())
        host->setWindowTitle(m_currentSymbol.isEmpty() ? QString::fromLatin1(kCaptionAlone)
                                                       : m_currentSymbol + QLatin1String(kCaptionSuffix));
}

void COptChainsMainDlg::UnwatchAll()
{
    if (!m_currentSymbol.isEmpty())
        m_level1Socket.UnwatchSymbol(m_currentSymbol);
    for (const QString& token : std::as_const(m_replyTokens))
        if (CChainReply::IsOptionSymbol(token))
            m_level1Socket.UnwatchSymbol(token);
}

// The level-1 link.

void COptChainsMainDlg::OnLevel1LinkUp()
{
    m_level1Link.SetLive();
}

void COptChainsMainDlg::OnLevel1LinkDown()
{
    m_level1Link.SetDown();
}

void COptChainsMainDlg::OnSymbolNotFound()
{
    EnableCommands(true);
    UpdateToggleButtons();
    SetWaitCursor(false);
}

void COptChainsMainDlg::OnUnderlyingUpdate(int index, const QString& value)
{
    CGridCtrl& g = *m_level1Grid;
    switch (index) {
    case kFieldLast:
        g.SetItemText(0, 1, value);
        ColorByDirection(value, 0, 1, m_prevLast);
        break;
    case kFieldChange:
        g.SetItemText(1, 1, value);
        ColorByDirection(value, 1, 1, m_prevChange);
        break;
    case kFieldOpen:
        g.SetItemText(2, 1, value);
        break;
    case kFieldHigh:
        g.SetItemText(0, 3, value);
        break;
    case kFieldLow:
        g.SetItemText(1, 3, value);
        break;
    case kFieldVolume:
        g.SetItemText(2, 3, value);
        break;
    case kFieldClose:
        g.SetItemText(0, 5, value);
        break;
    case kFieldTradeSize:
        g.SetItemText(1, 5, value);
        ColorByDirection(value, 1, 5, m_prevTradeSize);
        break;
    case kFieldTick:
        m_tickTrend = FormatTickTrend(value, g.GetItemText(2, 5), 2, 5);
        g.SetItemText(2, 5, m_tickTrend);
        break;
    default:
        break;
    }
}

void COptChainsMainDlg::ColorByDirection(const QString& value, int row, int column, double& previous)
{
    const double v = Atof(value);
    const std::uint32_t colour = (v == previous || previous == 0.0) ? kLevel1Same : v > previous ? kLevel1Up : kLevel1Down;
    m_level1Grid->SetItemFgColour(row, column, CColorSwatch::ToQColor(colour));
    previous = v;
}

QString COptChainsMainDlg::FormatTickTrend(const QString& value, const QString& current, int row, int column)
{
    QChar mark;
    std::uint32_t colour = 0;
    if (Atof(value) == 0.0 || value == QLatin1String(kTickSame)) {
        mark = QChar(183);
        colour = kLevel1Same;
    } else if (value == QLatin1String(kTickUp)) {
        mark = QChar(173);
        colour = kLevel1Up;
    } else if (value == QLatin1String(kTickDown)) {
        mark = QChar(175);
        colour = kLevel1Down;
    } else {
        return current;
    }
    m_level1Grid->SetItemFgColour(row, column, CColorSwatch::ToQColor(colour));
    return (QString(mark) + current).left(kTickTrendLength);
}

void COptChainsMainDlg::FormatLabelCell(int row, int column)
{
    CGridCtrl& g = *m_level1Grid;
    QFont bold = g.GetItemFont(row, column);
    bold.setWeight(QFont::Bold);
    g.SetItemFont(row, column, bold);
    const QColor back = g.CellBackColour(*g.GetDefaultCell(true, false), 0, 0, false);
    g.SetItemBkColour(row, column, back.isValid() ? back : palette().color(QPalette::Button));
}

// Option rows.

void COptChainsMainDlg::ArmSortTimer()
{
    // The burst of fundamental lines after a reply puts the sort back, but
    // never further than the cap from its first change.
    if (!m_sortPending)
        m_sortArmed.start();
    m_sortPending = 1;
    const qint64 left = kSortDelayCap - m_sortArmed.elapsed();
    m_sortTimer->start(int(std::clamp<qint64>(left, 0, kSortDelay)));
}

QHash<int, bool>& COptChainsMainDlg::PendingHeights(const COptionChainsGrid& grid)
{
    return &grid == m_callsGrid ? m_callsPendingHidden : m_putsPendingHidden;
}

void COptChainsMainDlg::QueueRowHeight(COptionChainsGrid& grid, int row, bool hide)
{
    // A row's height moves every row under it: done line by line, each
    // change would cost as much as the whole chain. They are kept and made
    // together once the lines at hand are in.
    QHash<int, bool>& pending = PendingHeights(grid);
    const auto it = pending.constFind(row);
    const bool hidden = it != pending.cend() ? *it : grid.GetRowHeight(row) == 0;
    if (hidden == hide)
        return;
    pending.insert(row, hide);
    if (!m_rowHeightsTimer->isActive())
        m_rowHeightsTimer->start();
}

void COptChainsMainDlg::ApplyRowHeights()
{
    m_rowHeightsTimer->stop();
    for (COptionChainsGrid* grid : {static_cast<COptionChainsGrid*>(m_callsGrid), static_cast<COptionChainsGrid*>(m_putsGrid)}) {
        QHash<int, bool>& pending = PendingHeights(*grid);
        if (pending.isEmpty())
            continue;
        grid->SetRedraw(false);
        for (auto it = pending.cbegin(); it != pending.cend(); ++it) {
            if (it.key() < grid->GetFixedRowCount() || it.key() >= grid->GetRowCount())
                continue;
            if (it.value())
                grid->HideRow(it.key());
            else
                grid->ShowRow(it.key());
        }
        pending.clear();
        grid->SetRedraw(true);
    }
}

void COptChainsMainDlg::ForgetRowHeights()
{
    m_rowHeightsTimer->stop();
    m_callsPendingHidden.clear();
    m_putsPendingHidden.clear();
}

void COptChainsMainDlg::SetWaitCursor(bool on)
{
    m_waitCursor = on;
    if (on)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

bool COptChainsMainDlg::IsSortTimerActive() const
{
    return m_sortTimer->isActive();
}

bool COptChainsMainDlg::IsShown(int field) const
{
    return ColumnOf(field) < m_settings.numVisibleColumns;
}

void COptChainsMainDlg::OnOptionUpdate(const QString& line)
{
    SplitCommaList(line, m_fields);
    if (m_fields.size() < 2)
        return;
    const QString& type = m_fields[0];
    const QString symbol = m_fields[kFieldSymbol];
    const bool underlying = symbol == m_currentSymbol;
    if (type == QLatin1String("P")) {
        EnableCommands(true);
        // A quote of the underlying comes before the chain it asked for.
        if (!m_lookupRequested)
            SetWaitCursor(false);
        if (underlying && m_fields.size() > kFieldLast)
            m_underlyingPrice.Parse(m_fields[kFieldLast]);
    } else if (type == QLatin1String("F")) {
        QString rowText;
        if (const auto it = m_putsRows.constFind(symbol); it != m_putsRows.cend() && m_settings.displayPutsGrid) {
            rowText = *it;
            ApplyFundamentalLine(*m_putsGrid, rowText, line);
        }
        if (const auto it = m_callsRows.constFind(symbol); it != m_callsRows.cend() && m_settings.displayCallsGrid) {
            rowText = *it;
            ApplyFundamentalLine(*m_callsGrid, rowText, line);
        }
        if (underlying)
            ApplyFundamentalLine(*m_callsGrid, rowText, line);
        return;
    } else if (type == QLatin1String("Q")) {
        if (underlying && m_fields.size() > kFieldTick
            && (m_fields[kFieldTick] == QLatin1String(kTickUp) || m_fields[kFieldTick] == QLatin1String(kTickDown)))
            m_underlyingPrice.Parse(m_fields[kFieldLast]);
    }
    if (m_criteria.securityType == QLatin1String(kEquityOptions) && underlying)
        return;
    if (m_settings.displayCallsGrid)
        if (const auto it = m_callsRows.constFind(symbol); it != m_callsRows.cend())
            ApplyOptionUpdate(*m_callsGrid, *it, m_fields, m_callsRows, m_settings.displayZeroVolCalls, m_callsInfo);
    if (m_settings.displayPutsGrid)
        if (const auto it = m_putsRows.constFind(symbol); it != m_putsRows.cend())
            ApplyOptionUpdate(*m_putsGrid, *it, m_fields, m_putsRows, m_settings.displayZeroVolPuts, m_putsInfo);
    // Update lines leave the sort timer alone: they never stop while the
    // market streams, so greeks waiting for a quiet moment would never come.
}

namespace {

// Prices as the display mode writes them: 0 by the feed's display code,
// 1 as decimals (Change with its sign), anything else as they came.
void convertPrice(QString& field, int mode, int code, bool isChange)
{
    if (mode == 0) {
        field = Corewell::FormatPrice(Atof(field), code);
    } else if (mode == 1) {
        const CPriceText price(field);
        field = price.FormatDecimal();
        if (isChange && price.HasValue() && price.Value() > 0)
            field.prepend(u'+');
    }
}

} // namespace

void COptChainsMainDlg::ApplyOptionUpdate(COptionChainsGrid& grid, QString rowText, QStringList& fields,
                                          RowMap& rowMap, bool showZeroVolume, InfoMap& infoMap)
{
    // A short line is taken as far as it goes; what it lacks stays.
    const int count = int(fields.size());
    const auto has = [count](int field) { return field < count; };
    const qsizetype comma = rowText.indexOf(u',');
    const int row = Atoi(comma < 0 ? QStringView(rowText) : QStringView(rowText).left(comma));
    // The map keeps the bare number; most entries hold it already.
    const bool bare = comma < 0 && rowText == QString::number(row);
    if (!bare)
        rowText = QString::number(row);
    if (row < grid.GetFixedRowCount() || row >= grid.GetRowCount())
        return; // a row map that no longer fits its grid
    const QString& symbol = fields[kFieldSymbol];
    int code = 0;
    if (has(kFieldDisplayCode) && !fields[kFieldDisplayCode].isEmpty()) {
        code = Atoi(fields[kFieldDisplayCode]);
        infoMap.insert(symbol, SymbolInfo{rowText, code});
    } else if (const auto it = infoMap.constFind(symbol); it != infoMap.cend()) {
        code = it->displayCode;
    }
    if (!bare)
        rowMap.insert(symbol, rowText);

    const int mode = m_settings.displayDecimal;
    if (mode == 0 || mode == 1) {
        if (m_priceCacheMode != mode) {
            m_priceCache.clear();
            m_priceCacheMode = mode;
        }
        for (int field : {kFieldChange, kFieldLast, kFieldAsk, kFieldBid, kFieldHigh, kFieldLow, kFieldOpen,
                          kFieldClose, kFieldSettle}) {
            if (!has(field))
                continue;
            QString& text = fields[field];
            const bool isChange = field == kFieldChange;
            if (text.isEmpty() || (isChange && text.contains(QLatin1String(kUnchanged))))
                continue;
            // Prices repeat: each text is converted once per code.
            const PriceKey key{text, code * 2 + (isChange ? 1 : 0)};
            if (const auto it = m_priceCache.constFind(key); it != m_priceCache.cend()) {
                text = *it;
                continue;
            }
            convertPrice(text, mode, code, isChange);
            if (m_priceCache.size() >= kPriceCacheSize)
                m_priceCache.clear();
            m_priceCache.insert(key, text);
        }
    }

    const auto write = [&](int position, int field, bool tickColour = false) {
        if (!has(field) || !IsShown(position))
            return false;
        const int col = ColumnOf(position);
        QString& text = fields[field];
        if (!CellTextChanged(grid, col, row, text))
            return false;
        if (tickColour)
            SetCellWithTickColor(grid, col, row, text);
        grid.SetItemText(row, col, text);
        grid.RedrawCell(row, col);
        return true;
    };
    write(kPosTradeTime, kFieldTradeTime);
    if (write(kPosLast, kFieldLast, true))
        m_greeks->LastChanged(grid, m_columnPositions, row, rowMap, &grid == m_callsGrid ? kCallKind : kPutKind);
    write(kPosTickVol, kFieldTradeSize);
    write(kPosChange, kFieldChange, true);
    write(kPosVolume, kFieldVolume);
    write(kPosAsk, kFieldAsk);
    write(kPosBid, kFieldBid);
    write(kPosHigh, kFieldHigh);
    write(kPosLow, kFieldLow);
    write(kPosOpen, kFieldOpen);
    write(kPosClose, kFieldClose);
    if (has(kFieldDaysToExpiration)) {
        const int days = DaysToExpiration(grid, m_columnPositions, row);
        fields[kFieldDaysToExpiration] = days < 0 ? QString::fromLatin1(kNotAvailable) : QString::number(days);
        write(kPosDaysToExp, kFieldDaysToExpiration);
    }
    write(kPosOpenInt, kFieldOpenInterest);
    write(kPosTradeDate, kFieldTradeDate);
    write(kPosSettle, kFieldSettle);
    write(kPosPrevVol, kFieldPrevVolume);
    write(kPosAskSize, kFieldAskSize);
    write(kPosBidSize, kFieldBidSize);

    if (!showZeroVolume && has(kFieldVolume) && !fields[kFieldVolume].isEmpty())
        QueueRowHeight(grid, row, Atoi(fields[kFieldVolume]) == 0);
    CheckAlerts(symbol);
}

void COptChainsMainDlg::ApplyFundamentalLine(COptionChainsGrid& grid, const QString& rowText, const QString& line)
{
    QStringList fields;
    SplitCommaList(line, fields);
    const int count = int(fields.size());
    if (rowText.isEmpty()) {
        if (m_criteria.securityType == QLatin1String(kEquityOptions) && count > kFieldHistoricalVolatility
            && fields[kFieldSymbol] == m_currentSymbol && !fields[kFieldHistoricalVolatility].isEmpty()) {
            m_historicalVolatilityText = fields[kFieldHistoricalVolatility];
            m_settingBar->HistoricalVolatility()->setText(m_historicalVolatilityText);
            m_settings.greeksHistoricalVolatility = Atof(m_historicalVolatilityText);
            // The pane names the volatility the greeks now use.
            m_greeks->UpdateGreeksPane();
        }
        return;
    }
    const int row = Atoi(rowText.section(u',', 0, 0));
    if (row < grid.GetFixedRowCount() || row >= grid.GetRowCount())
        return;
    const auto write = [&](int position, int field, QString text) {
        if (field >= count || !IsShown(position))
            return;
        const int col = ColumnOf(position);
        if (!CellTextChanged(grid, col, row, text))
            return;
        grid.SetItemText(row, col, text);
        grid.RedrawCell(row, col);
        ArmSortTimer();
    };
    if (count > kFieldExpiration)
        write(kPosExpDate, kFieldExpiration, fields[kFieldExpiration]);
    if (count > kFieldStrike)
        write(kPosStrike, kFieldStrike, fields[kFieldStrike]);
    if (count > kFieldMultipleDeliverable && !fields[kFieldMultipleDeliverable].isEmpty())
        write(kPosMultipleDeliverable, kFieldMultipleDeliverable,
              QString::fromLatin1(fields[kFieldMultipleDeliverable] == QLatin1String("0") ? kNo : kYes));
    if (count > kFieldMultiplier)
        write(kPosPremiumMultiplier, kFieldMultiplier, fields[kFieldMultiplier]);
}

void COptChainsMainDlg::SetCellWithTickColor(CGridCtrl& grid, int column, int row, const QString& text)
{
    const QString old = grid.GetItemText(row, column);
    if (old.isEmpty() || text.isEmpty())
        return;
    // A signed change reads as its number.
    const auto value = [](const QString& t) {
        return CPriceText(t.startsWith(u'+') ? t.mid(1) : t).Value();
    };
    const double before = value(old);
    const double after = value(text);
    if (std::isnan(before) || std::isnan(after))
        return;
    const std::uint32_t colour = after > before   ? m_settings.upTickColor
                                 : after < before ? m_settings.downTickColor
                                                  : m_settings.gridForeColor;
    grid.SetItemBkColour(row, column, CColorSwatch::ToQColor(m_settings.gridBackColor));
    grid.SetItemFgColour(row, column, CColorSwatch::ToQColor(colour));
}

int COptChainsMainDlg::DaysToExpiration(CGridCtrl& grid, const std::array<int, kCatalogueCount>& positions,
                                        int row) const
{
    // The local clock is read once a second and each expiry counted once
    // then: reading it for every line would cost more than the line.
    if (!m_nowAge.isValid() || m_nowAge.elapsed() >= kClockRefreshMs) {
        m_now = QDateTime::currentDateTime();
        m_nowAge.start();
        m_daysByExpiry.clear();
    }
    const QString expiry = grid.GetItemText(row, positions[kPosExpDate]);
    if (const auto it = m_daysByExpiry.constFind(expiry); it != m_daysByExpiry.cend())
        return *it;
    const int days = DaysToExpiration(expiry, m_now);
    if (m_daysByExpiry.size() < kPriceCacheSize)
        m_daysByExpiry.insert(expiry, days);
    return days;
}

int COptChainsMainDlg::DaysToExpiration(const QString& expiration, const QDateTime& now)
{
    if (expiration.size() < 5)
        return -1;
    const int month = Atoi(QStringView(expiration).mid(0, 2));
    const int day = Atoi(QStringView(expiration).mid(3, 2));
    const int yy = Atoi(QStringView(expiration).right(2));
    const QDate date(yy < 90 ? 2000 + yy : 1900 + yy, month, day);
    if (!date.isValid())
        return -1; // no day to count to
    const QDateTime expiry(date, QTime(0, 0));
    double span = double(now.msecsTo(expiry)) / 86400000.0;
    span += span >= 0 ? 0.5 / 86400.0 : -0.5 / 86400.0;
    return int(std::trunc(span)) + 1;
}

void COptChainsMainDlg::SortCallsGrid(const QStringList& columns, const QStringList& orders)
{
    SortGrid(*m_callsGrid, m_callsRows, columns, orders);
}

void COptChainsMainDlg::SortPutsGrid(const QStringList& columns, const QStringList& orders)
{
    SortGrid(*m_putsGrid, m_putsRows, columns, orders);
}

void COptChainsMainDlg::SortGrid(COptionChainsGrid& grid, RowMap& rows, const QStringList& columns,
                                 const QStringList& orders)
{
    if (columns.isEmpty())
        return;
    ApplyRowHeights(); // the rows they name are about to move
    grid.SortColumn(columns, orders);
    // Rows moved: their symbols must find them again.
    const int col = ColumnOf(kPosSymbol);
    for (int row = 1; row < grid.GetRowCount(); ++row)
        rows.insert(grid.GetItemText(row, col), QString::number(row));
    grid.Invalidate();
}

// Hooks for the alerts, which come in their own right.

void COptChainsMainDlg::CheckAlerts(const QString& symbol)
{
    if (m_alerts.isEmpty())
        return;
    const auto cell = [this](QChar grid, const QString& option, const QString& column) -> std::optional<QString> {
        COptionChainsGrid& g = grid == u'C' ? static_cast<COptionChainsGrid&>(*m_callsGrid) : *m_putsGrid;
        const RowMap& rows = grid == u'C' ? m_callsRows : m_putsRows;
        const auto it = rows.constFind(option);
        if (it == rows.cend())
            return std::nullopt;
        const int col = CChainCommands::FindGridColumn(g, column);
        return col < 0 ? QString() : g.GetItemText(Atoi(*it), col);
    };
    const CAlertCheck::Result result = CAlertCheck::Check(m_alerts, symbol, m_alertPositions, cell);
    if (!result.status.isEmpty())
        m_statusParts[0]->setText(result.status);
    int cascade = 0;
    for (const int index : result.fired)
        FireAlert(index, cascade);
}

void COptChainsMainDlg::FireAlert(int index, int& cascade)
{
    auto* notice = new CAlertTriggeredDlg(this, m_alerts[index]);
    connect(notice, &CAlertTriggeredDlg::alertReset, this, &COptChainsMainDlg::OnAlertReset);
    cascade += kAlertCascadeStep;
    if (cascade >= kAlertCascadeWrap)
        cascade = 0;
    notice->move(mapToGlobal(QPoint(0, 0)) + QPoint(cascade, cascade));
    notice->show();
    m_alerts[index][0] = u'N';
    SaveAlerts(m_alerts);
    if (m_settings.playAlertSound)
        SoundPlayer::instance().play(QString::fromLatin1(kAlertSoundFile), SoundPlay::NoWait);
}

void COptChainsMainDlg::LoadAlerts(const QString& symbol)
{
    m_enabledAlerts = 0;
    if (!symbol.isEmpty()) {
        const CAlertStore::Loaded loaded = CAlertStore::Load(symbol.toUpper());
        m_alerts = loaded.records;
        m_enabledAlerts = loaded.enabled;
    }
    ShowAlertStatus();
}

void COptChainsMainDlg::ShowAlertStatus()
{
    m_statusParts[0]->setText(QString::asprintf(kAlertStatusFormat, m_callsGrid->GetRowCount() - 1,
                                                m_putsGrid->GetRowCount() - 1, m_enabledAlerts));
}

void COptChainsMainDlg::SaveAlerts(const QStringList& records)
{
    CAlertStore::SaveRecords(m_currentSymbol.toUpper(), records);
}

void COptChainsMainDlg::StoreAlertList(const QStringList& records)
{
    m_alerts.clear();
    CAlertStore::SaveCount(m_currentSymbol.toUpper(), int(records.size()));
    SaveAlerts(records);
    LoadAlerts(m_currentSymbol);
}

void COptChainsMainDlg::OnAlertReset(QChar flag, const QString& record)
{
    if (m_busy)
        return;
    m_enabledAlerts = 0;
    for (QString& alert : m_alerts) {
        if (!alert.isEmpty() && QStringView(alert).mid(1) == QStringView(record).mid(1))
            alert[0] = flag;
        if (alert.startsWith(u'Y'))
            ++m_enabledAlerts;
    }
    ShowAlertStatus();
    SaveAlerts(m_alerts);
}

void COptChainsMainDlg::OnAlerts()
{
    QStringList options;
    const int symbolColumn = ColumnOf(kPosSymbol);
    for (int row = 1; row < m_callsGrid->GetRowCount(); ++row)
        options << QLatin1String(kAlertCallPrefix) + m_callsGrid->GetItemText(row, symbolColumn);
    for (int row = 1; row < m_putsGrid->GetRowCount(); ++row)
        options << QLatin1String(kAlertPutPrefix) + m_putsGrid->GetItemText(row, symbolColumn);
    QStringList columns;
    for (const QString& name : m_settings.columnList)
        if (std::none_of(std::begin(kAlertHiddenColumns), std::end(kAlertHiddenColumns),
                         [&](const char* hidden) { return name == QLatin1String(hidden); }))
            columns << name;
    CAlertListDlg dialog(this, options, columns, m_alerts, m_alertPositions, m_currentSymbol);
    const int answer = runAlertList ? runAlertList(dialog) : Dialogs::execModal(dialog);
    if (answer == QDialog::Accepted)
        StoreAlertList(dialog.Records());
}

int COptChainsMainDlg::EnabledAlertCount() const
{
    return m_enabledAlerts;
}

} // namespace halv::optionchains
