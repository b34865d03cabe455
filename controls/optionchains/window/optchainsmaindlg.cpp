// The chain window itself: its bars, status bar and layout, the timers, the
// host window it places and titles, the settings and columns, and the
// commands' state. The level-1 side, the request road, the option rows and
// the alerts have files of their own (optchainsmaindlg<concern>.cpp).

#include "controls/optionchains/window/optchainsmaindlg.h"

#include "controls/optionchains/window/callsgrid.h"
#include "controls/optionchains/window/chaingreeks.h"
#include "controls/optionchains/window/chaincommands.h"
#include "controls/optionchains/window/chainrebar.h"
#include "controls/optionchains/window/mainchilddlgbar.h"
#include "controls/optionchains/window/putsgrid.h"
#include "controls/optionchains/window/settingdlgbar.h"

#include "common/colorswatch.h"
#include "common/hostplacement.h"
#include "common/keeprectonscreen.h"
#include "common/toolbadge.h"
#include "feedwire/feedports.h"
#include "controls/pricetext/pricetext.h"
#include "platform/leadingnumber.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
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
    // Also the object name of the action, by which Command finds it again.
    int id;
    // An ampersand is doubled because action texts take a single one as the mark of a shortcut
    // letter. MakeToolBar halves it again for the tooltip.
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

// Null for an id that is not in the table. ToolTipText turns that into an empty string, but
// MakeToolBar uses the result directly, so a command put on a toolbar needs an entry here.
const CommandLook* lookOf(int id)
{
    const auto* it = std::find_if(std::begin(kCommands), std::end(kCommands), [id](const CommandLook& c) { return c.id == id; });
    return it == std::end(kCommands) ? nullptr : it;
}

// In the order CreateBars inserts the bands: symbol bar, toolbars A, B and C, then the setting
// bar.
constexpr int kBandWidths[] = {125, 190, 105, 150, 250};
constexpr int kToolButtonHeight = 22;
constexpr int kMaxFontPoints = 72;

int pointsToPixels(int points, int dpi)
{
    // A point is 1/72 inch, so 10 points at 96 dpi come to 13.33 and are rounded to 13 pixels.
    return int(std::lround(double(points) * dpi / 72.0));
}

} // namespace

COptChainsMainDlg::COptChainsMainDlg(QWidget* parent) : QWidget(parent), m_greeks(std::make_unique<CChainGreeks>(*this))
{
    setObjectName(QStringLiteral("205"));
    // Fields start at their own index plus one. MapColumnPositions later overwrites the ones whose
    // name is in the column list; the others keep the value given here.
    for (std::size_t i = 0; i < m_columnPositions.size(); ++i)
        m_columnPositions[i] = int(i) + 1;
    // The record's default: Symbol, T Time, Exp Date, Strike at 1, 4, 2, 3.
    m_columnPositions[1] = 4;
    m_columnPositions[2] = 2;
    m_columnPositions[3] = 3;
    // What the greeks need of the live window.
    m_greeks->underlyingPrice = [this] { return m_underlyingPrice.Value(); };
    // These callbacks read the window's members when they are called, not now, so they can be set
    // before OnInitDialog has made the grids.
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
    // DestroyWindow may have run before; m_destroyed then makes this call return at once.
    DestroyWindow();
}

QComboBox* COptChainsMainDlg::SymbolBox() const
{
    return m_symbolBar->SymbolBox();
}

QAction* COptChainsMainDlg::Command(int id) const
{
    // Null when no action has that name. The names are given in MakeToolBar, so CreateBars has to
    // run before EnableCommands and UpdateToggleButtons, which use the result unchecked.
    return findChild<QAction*>(QString::number(id));
}

QString COptChainsMainDlg::ToolTipText(int id)
{
    const CommandLook* look = lookOf(id);
    return look ? QString::fromLatin1(look->tip) : QString();
}

QWidget* COptChainsMainDlg::Host() const
{
    // Null when this widget is itself the top-level window; there is then no host to place, title
    // or save a position for.
    QWidget* top = window();
    return top == this ? nullptr : top;
}

// The order of the steps matters. The grids come before the status bar, which is measured from the
// calls grid, and the bars before the settings, which fill the symbol box. The settings come
// before the columns and the look of the grids, and the links are opened when the window is ready
// to take their reports.
void COptChainsMainDlg::OnInitDialog()
{
    m_commands = new CChainCommands(*this);
    // The shortcut also works while the focus is in a child of the window, such as a grid or the
    // symbol box.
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
    // A single shot of 0 ms fires once control is back in the event loop, so several starts made
    // in one go end in one ApplyRowHeights.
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
    // A symbol that the stored list repeats is added once; the comparison minds the case.
    for (const QString& symbol : m_settings.symbols)
        if (SymbolBox()->findText(symbol, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
            SymbolBox()->addItem(symbol);
    // The first item added to an empty box becomes its current text, so the text is cleared to
    // leave the box blank at the start.
    SymbolBox()->setEditText(QString());

    // The number of widths depends on the column list, so this follows LoadSettings;
    // SetupChainColumns then applies them.
    LoadColumnWidths();
    SetupChainColumns();
    ApplyGridLook(*m_callsGrid);
    ApplyGridLook(*m_putsGrid);
    m_callsGrid->SetTwin(m_putsGrid);
    m_putsGrid->SetTwin(m_callsGrid);
    for (COptionChainsGrid* grid : {static_cast<COptionChainsGrid*>(m_callsGrid), static_cast<COptionChainsGrid*>(m_putsGrid)})
        connect(grid, &CGridCtrl::notify, this, [this, grid](GridNotifyRecord& record) {
            // The new widths are stored as soon as a grid reports them synced, and the commands
            // still get the notification afterwards.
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

    // The owner is set before Open so that the link's reports find the window. A connect that
    // cannot even start brings no OnConnect, so the link is reported down by hand here.
    m_level1Socket.m_owner = this;
    if (!m_level1Socket.Open(FeedPorts::read(FeedPort::Level1)))
        OnLevel1LinkDown();
    ConnectLookup();
    // A first layout by hand, now that the bars, settings and grids exist; later ones come from
    // resizeEvent and from the bar's height changes.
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
    // The clamp keeps the split inside the bar. At a width of 400 with the split at 200, the
    // second part starts at 202 and is 400 - 200 - 2 - 16 = 182 wide; near the right edge its
    // width stops at 0.
    firstEnd = std::clamp(firstEnd, 0, w);
    m_statusParts[0]->setGeometry(0, 1, firstEnd, kStatusBarHeight - 2);
    m_statusParts[1]->setGeometry(firstEnd + 2, 1, std::max(0, w - firstEnd - 2 - 16), kStatusBarHeight - 2);
}

// A 0 among the commands stands for a separator. The actions are named by their ids, and their
// first enabled state comes from the table.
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
        // The badge is read as UTF-8 because some badges, such as the arrow and the delta, lie
        // outside Latin-1; the tips are plain Latin-1.
        const QIcon icon = look->badge ? CToolBadge::Make(QString::fromUtf8(look->badge), QColor::fromRgb(look->badgeColour))
                                       : style()->standardIcon(look->icon);
        QAction* action = bar->addAction(icon, ToolTipText(command));
        action->setObjectName(QString::number(command));
        action->setToolTip(QString(ToolTipText(command)).replace(QLatin1String("&&"), QLatin1String("&")));
        action->setEnabled(look->enabled);
        // Four commands are carried out by the window itself, and the rest are handed to
        // m_commands.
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
    // The bands share one height: 22 pixels, or more when the style makes toolbar A taller. That
    // is why toolbar A is made before the first band goes in.
    const int buttonHeight = std::max(kToolButtonHeight, m_toolBarA->sizeHint().height());
    m_toolBarB = MakeToolBar(IDC_TOOLBAR_B, {ID_SNAPQUOTE, ID_CHART, ID_NEWS, ID_TIME_AND_SALES});
    m_rebar->InsertBand(m_symbolBar, kBandWidths[0], buttonHeight);
    // The width stays 0 for now, as OnSize gives the bar the width of the window.
    m_rebar->setGeometry(0, 0, 0, buttonHeight + kRebarFirstGap);
    m_rebar->SetLastBandHeaderWidth(0);
    m_rebar->InsertBand(m_toolBarA, kBandWidths[1], buttonHeight);
    m_rebar->InsertBand(m_toolBarB, kBandWidths[2], buttonHeight);
    m_toolBarC = MakeToolBar(IDC_TOOLBAR_C, {ID_TOGGLE_LEVEL1, ID_TOGGLE_ZERO_CALLS, ID_TOGGLE_ZERO_PUTS,
                                             ID_TOGGLE_HEADER, ID_RECALCULATE_GREEKS, ID_CYCLE_CALLS_PUTS});
    m_rebar->InsertBand(m_toolBarC, kBandWidths[3], buttonHeight);
    m_rebar->InsertBand(m_settingBar, kBandWidths[4], buttonHeight);
    // Connected after the bands are in, so that inserting them does not lay out a window that is
    // only half built.
    connect(m_rebar, &CChainReBar::heightChange, this, &COptChainsMainDlg::OnRebarHeightChange);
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

void COptChainsMainDlg::OnSize(int cx, int cy)
{
    // Without the bars there is nothing to arrange, and an empty size would give the grids
    // negative heights.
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
    // The running top edge of the grids: it starts under the bar and moves down past the level-1
    // grid and the header when they are shown.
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
            // Both labels are made visible together further down, so the one without a grid is
            // pushed out of sight by a full window width.
            m_putsLabel->move(-cx, y);
        } else if (puts) {
            m_callsLabel->move(-cx, y);
            m_putsLabel->move(0, y);
        }
    }
    m_callsLabel->setVisible(m_settings.displayCallsPutsHeader);
    m_putsLabel->setVisible(m_settings.displayCallsPutsHeader);
    const int g = cy - t - kGridBottomGap;
    // Side by side, each grid gets half the width, rounded down: at 621 pixels both are 310 wide
    // and the last pixel stays free. With neither grid chosen, their geometry is left as it was.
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
    // Keeps the split of the status bar under the line between the two grids.
    SetStatusParts(cx / 2);
}

void COptChainsMainDlg::OnRebarHeightChange()
{
    int h = 0;
    for (int row = 0; row < m_rebar->GetRowCount(); ++row)
        h += m_rebar->GetRowHeight(row) + kRebarRowGap;
    // OnSize changes the bar's width but keeps its height, so the new height has to be set before
    // the layout is done again.
    m_rebar->resize(m_rebar->width(), h);
    OnSize(width(), height());
}

void COptChainsMainDlg::OnTimer(int id)
{
    // Handled ahead of the busy test, so the feed is still read while a chain is being requested
    // or filled.
    if (id == kLevel1Timer) {
        if (m_level1Socket.IsLinked())
            m_level1Socket.ReadPending(0);
        return;
    }
    // Sort and greeks ticks are skipped while busy but not lost: neither timer is stopped here, so
    // the work is tried again at a later tick.
    if (m_busy) {
        // A sort armed with a short wait comes back at the usual pace.
        if (id == kSortTimer && m_sortTimer->interval() != kSortDelay)
            m_sortTimer->start(kSortDelay);
        return;
    }
    if (id == kSortTimer) {
        // Both grids are sorted by the same columns and orders, and the greeks are worked out
        // after that, on the rows in their new places.
        SortCallsGrid(m_settings.sortColumns, m_settings.sortOrders);
        SortPutsGrid(m_settings.sortColumns, m_settings.sortOrders);
        OnRecalculateGreeks();
        // The timer repeats so that a sort missed while busy gets another chance; once the sort is
        // done it must be stopped by hand.
        m_sortTimer->stop();
        m_sortPending = 0;
    } else if (id == kGreeksTimer) {
        // Turning the setting off does not have to stop the timer itself, because the next tick
        // that is not skipped does it.
        if (!m_settings.greeksCalcTimer)
            m_greeksTimer->stop();
        else
            OnRecalculateGreeks();
    }
}

// The caller's string is changed to capitals too. m_currentSymbol is set before RestoreHostWindow,
// which makes the position key and the title from it.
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
    // The normal rectangle is stored beside the maximized flag, so that a window closed at full
    // size still has a size to go back to.
    m_hostPosition.rect = HostPlacement::RestoredRect(*host);
    m_hostPosition.maximized = host->isMaximized();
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
        // A stored place can lie outside the present screens, for instance after a monitor was
        // removed.
        KeepRectOnScreen(rect);
        PlaceTopLevel(host, rect, rect.size());
    }
    if (!m_currentSymbol.isEmpty())
        host->setWindowTitle(m_currentSymbol + QLatin1String(kCaptionSuffix));
    // Maximizing comes after placing, so that the stored rectangle is the one the window returns
    // to.
    if (m_hostPosition.maximized && !userSized)
        host->setWindowState(host->windowState() | Qt::WindowMaximized);
}

// Shuts the window down once, in an order that lets each step still use what it needs: the
// position while the host is there, the unwatch requests while the link is open, and the settings
// while the symbol box and grids can be read.
void COptChainsMainDlg::DestroyWindow()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    // From here on OnTimer does no more sorting or greeks, even if a tick is already waiting.
    m_busy = true;
    if (m_bResizeParent)
        if (QWidget* host = Host())
            SaveWindowPosition(host->windowTitle());
    m_greeksTimer->stop();
    // Has to come before the link is closed, or the requests could no longer be sent.
    if (!m_currentSymbol.isEmpty())
        UnwatchAll();
    // Either test is enough: the socket can be connected before the hello has marked it as linked.
    if (m_level1Socket.IsLinked() || m_level1Socket.IsConnected()) {
        m_level1Socket.m_owner = nullptr; // a closing link reports to nobody
        m_level1Socket.Close();
    }
    // Replies that arrive from now on are not posted, as the socket has no owner to give them to.
    m_lookupSocket.SetOwner(nullptr, {}, {});
    m_commands->OnDestroy();
    SaveSettings();
    m_level1Timer->stop();
    m_sortTimer->stop();
}

void COptChainsMainDlg::KeepAbove(QWidget& window) const
{
    // Without the flag, a window opened from a host that stays on top would disappear behind it.
    // Qt hides a visible widget when its flags change, so this belongs before the window is shown.
    if (this->window()->windowFlags() & Qt::WindowStaysOnTopHint)
        window.setWindowFlag(Qt::WindowStaysOnTopHint);
}

void COptChainsMainDlg::AutoSizeGrids()
{
    for (CGridCtrl* grid : {static_cast<CGridCtrl*>(m_callsGrid), static_cast<CGridCtrl*>(m_putsGrid), m_level1Grid}) {
        // A width of 0 marks a hidden column, and fitting it to its text would bring it back into
        // view.
        for (int c = 0; c < grid->GetColumnCount(); ++c)
            if (grid->GetColumnWidth(c) != 0)
                grid->AutoSizeColumn(c);
        grid->Invalidate();
    }
}

void COptChainsMainDlg::LoadSettings()
{
    m_settings.Load();
}

void COptChainsMainDlg::SaveSettings()
{
    // The symbols are taken from the box rather than from m_settings, so those added while the
    // window was open are stored too, in the order of the list.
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
    // The calls grid speaks for both, as the two are twins with the same columns.
    for (int c = 0; c < m_callsGrid->GetColumnCount(); ++c)
        widths.push_back(m_callsGrid->GetColumnWidth(c));
    COptionChainsSettings::SaveColumnWidths(widths);
}

void COptChainsMainDlg::SetupChainColumns()
{
    const QStringList& names = m_settings.columnList;
    const int count = int(names.size()) + kExtraColumns;
    for (COptionChainsGrid* grid : {static_cast<COptionChainsGrid*>(m_callsGrid), static_cast<COptionChainsGrid*>(m_putsGrid)}) {
        // The header row must exist before it can be made fixed; rows already there are left
        // alone.
        if (grid->GetRowCount() < 1)
            grid->SetRowCount(1);
        grid->SetFixedRowCount(1);
        grid->SetColumnCount(count);
    }
    for (int i = 0; i < int(names.size()); ++i) {
        // With no stored widths the columns get the default one. A stored negative width is raised
        // to 0, which hides the column.
        const int width = m_columnWidths.isEmpty() ? kDefaultColumnWidth
                                                   : std::max(0, Atoi(m_columnWidths.value(i)));
        for (CGridCtrl* grid : {static_cast<CGridCtrl*>(m_callsGrid), static_cast<CGridCtrl*>(m_putsGrid)}) {
            grid->SetItemText(0, i, names[i]);
            grid->SetColumnWidth(i, width);
        }
    }
    // Columns from this index on are hidden by a width of 0, the extra ones among them: with 12
    // columns and 8 visible, those from 8 to 11. The clamp covers a stored number that is negative
    // or larger than the count.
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

// Finds for each known field the grid column whose heading equals its name. A field missing from
// the list keeps the position it had, and for a name listed twice the later column counts.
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
    // Measured against the grid's present column count, so SetupChainColumns has to run first; on
    // a grid without columns nothing would be frozen.
    const int frozen = std::clamp(m_settings.numberOfFrozenCols, 0, grid.GetColumnCount());
    grid.SetFixedColumnCount(frozen);
    const QColor back = CColorSwatch::ToQColor(m_settings.gridBackColor);
    const QColor fore = CColorSwatch::ToQColor(m_settings.gridForeColor);
    grid.SetDefaultColours(false, false, back, fore);
    // Frozen columns have defaults of their own and are given the same colours, so they do not
    // stand out from the rest.
    if (frozen > 0)
        grid.SetDefaultColours(false, true, back, fore);
    // A stored size past any sensible one keeps the rows readable.
    const int points = std::clamp(m_settings.fontSize, 1, kMaxFontPoints);
    // The size is passed as negative pixels, so 9 points at 96 dpi become -12. The face name is
    // cut to kMaxFaceChars, however long the stored one is.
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

void COptChainsMainDlg::EnableCommands(bool on)
{
    // Off while a chain is requested, on again with its reply.
    m_toolBarA->setEnabled(on);
    m_toolBarB->setEnabled(on);
    // The actions are switched one by one as well as their bars, which replaces the first state
    // they got from the table.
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
        // An action ignores setChecked until it is checkable, so this comes first. Setting the
        // check from code does not emit triggered, so no command is run by showing the state of
        // the settings.
        action->setCheckable(true);
        action->setChecked(down);
    }
    m_callsLabel->setVisible(m_settings.displayCallsPutsHeader);
    m_putsLabel->setVisible(m_settings.displayCallsPutsHeader);
}

void COptChainsMainDlg::SetWaitCursor(bool on)
{
    // The state is remembered beside the cursor itself; with it off, the widget goes back to the
    // cursor of its parent.
    m_waitCursor = on;
    if (on)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

} // namespace halv::optionchains
