/*
 * Builds and drives the depth window's frame: command bars, context menu, symbol box and a nest of
 * splitter panes laid out from the display settings. Commands come in through OnCommand; OnGetData
 * takes the symbol from the box, starts the level-1 watch and retargets the linked windows. The
 * stores' paint messages are gathered, paced and turned into view updates through the two
 * documents, and the level-2 watch starts from there once the security type is known. A pane
 * layout is replaced by TearDownPanes followed by OnCreateClient, in that order.
 */
#include "controls/depth/window/l2frame.h"

#include "common/feedlinkstate.h"
#include "common/marketsessionstate.h"
#include "common/toolbadge.h"

#include "common/newslauncher.h"
#include "common/popupdialog.h"
#include "common/securitytypes.h"
#include "common/symbolsearch.h"
#include "controls/depth/window/askview.h"
#include "controls/depth/window/bidview.h"
#include "controls/depth/engine/depthconstants.h"
#include "controls/depth/engine/depthlog.h"
#include "controls/depth/window/depthsplitter.h"
#include "controls/depth/engine/depthstores.h"
#include "controls/depth/window/filesavedialog.h"
#include "controls/depth/pages/l2colorpage.h"
#include "controls/depth/pages/l2genericpage.h"
#include "controls/depth/window/l2reportprinter.h"
#include "common/bkpropertysheet.h"
#include "controls/depth/window/generictoolbar.h"
#include "controls/depth/window/l2combobox.h"
#include "controls/depth/window/l2toolbar.h"
#include "controls/depth/window/level1view.h"
#include "controls/depth/window/lookuponce.h"
#include "controls/depth/window/mmidview.h"
#include "controls/depth/window/timeandsalesview.h"
#include "datalayer/datalayermessages.h"
#include "feedwire/feedsymbol.h"
#include "feedwire/suiteconstants.h"
#include "datalayer/l1datastore.h"
#include "platform/dialogs.h"
#include "common/hostplacement.h"

#include <QStatusBar>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QVBoxLayout>

#include <utility>

namespace halv::depth {

namespace {

// A bar glyph: the price bars on top or the size bars below.
QIcon Bars(bool top)
{
    QPixmap pm(16, 15);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    const QColor colors[] = {QColor(255, 255, 0), QColor(0, 200, 0), QColor(0, 200, 200), QColor(220, 0, 0)};
    // The widths add up to 16, the full width of the pixmap.
    const int widths[] = {6, 4, 3, 3};
    int x = 0;
    const int y = top ? 1 : 10;
    for (int i = 0; i < 4; ++i) {
        p.fillRect(QRect(x, y, widths[i], 4), colors[i]);
        x += widths[i];
    }
    p.setPen(QColor(90, 90, 90));
    // The three grey lines fill the half the bars leave free: y 7, 9 and 11 under bars on top, y
    // 2, 4 and 6 above bars below.
    for (int i = 0; i < 3; ++i)
        p.drawLine(1, (top ? 7 : 2) + 2 * i, 14, (top ? 7 : 2) + 2 * i);
    return QIcon(pm);
}

QIcon CommandIcon(unsigned id)
{
    QStyle* s = QApplication::style();
    using namespace depth;
    switch (id) {
    case ID_SYMBOL_SEARCH: return s->standardIcon(QStyle::SP_FileDialogContentsView);
    case ID_GET_DATA: return s->standardIcon(QStyle::SP_BrowserReload);
    case ID_SETTINGS: return CToolBadge::Make(QStringLiteral("S"), QColor(90, 90, 110));
    case ID_AUTOSIZE: return CToolBadge::Make(QStringLiteral("\u2194"), QColor(70, 110, 160));
    case ID_PRINT: return CToolBadge::Make(QStringLiteral("P"), QColor(100, 100, 100));
    case ID_SAVE: return s->standardIcon(QStyle::SP_DialogSaveButton);
    case ID_TOGGLE_LEVEL1: return CToolBadge::Make(QStringLiteral("L1"), QColor(30, 90, 170));
    case ID_TOGGLE_LEVEL2: return CToolBadge::Make(QStringLiteral("L2"), QColor(30, 130, 70));
    case ID_TOGGLE_TIMESALES: return CToolBadge::Make(QStringLiteral("TS"), QColor(150, 90, 30));
    case ID_TOGGLE_HIGHLIGHT: return CToolBadge::Make(QStringLiteral("M"), QColor(20, 20, 20));
    case ID_TOGGLE_PRICEBAR: return Bars(true);
    case ID_TOGGLE_SIZEBAR: return Bars(false);
    case ID_SNAPQUOTE: return CToolBadge::Make(QStringLiteral("Q"), QColor(0, 120, 180));
    case ID_NEWS: return CToolBadge::Make(QStringLiteral("N"), QColor(170, 40, 40));
    case ID_CHART: return CToolBadge::Make(QStringLiteral("C"), QColor(60, 140, 60));
    case ID_TIMESALES: return CToolBadge::Make(QStringLiteral("T"), QColor(130, 80, 150));
    // Commands that appear only in the context menu, such as ID_ABOUT and ID_NEWS_MENU, end here
    // and get an empty icon.
    default: return {};
    }
}

} // namespace

CL2Frame::CL2Frame(QWidget* parent, CDepthStores* stores)
    : QMainWindow(parent, Qt::Widget), m_stores(stores ? *stores : CDepthStores::Live()), m_l2Doc(m_stores),
      m_l1Doc(m_stores), m_paintPace(kLivePaintMs, [this] { RunDuePaints(); }),
      m_window([this](MsgId m, WParam w, LParam l) { return WindowProc(m, w, l); })
{
    setObjectName(QString::fromLatin1(depth::kFrameName));
    // A main window makes itself top-level; this one is a child of the control.
    setWindowFlags(Qt::Widget);
    m_window.setReceivesBroadcasts(false);
    m_window.setOwner(this);
    // Loaded before the bars and panes are made, since the check marks and the choice of panes
    // come from these settings.
    m_settings.LoadAll();
    // Nothing in the window reads them; the fetch keeps the feed client's
    // request log as it was.
    RequestLookupTableOnce<CSecurityTypes>();
    CreateBars();
    SyncToolbarButtons();
    OnCreateClient();
    for (FeedLinkState* link : {m_stores.Level1Link(), m_stores.Level2Link()})
        if (link)
            connect(link, &FeedLinkState::changed, this, [this] { ShowLinkState(); });
    if (MarketSessionState* market = m_stores.Market())
        connect(market, &MarketSessionState::changed, this, [this] { ShowLinkState(); });
    ShowLinkState();
}

// Picks the one text the status bar shows, in falling order: a link that is down, a link that is
// stale, a refused symbol, a closed market. Each later step runs only while the text is still
// empty.
void CL2Frame::ShowLinkState()
{
    QString text;
    // The level-2 link is this window's only while it watches a book there:
    // a link lost under an earlier window comes back with the next watch.
    const FeedLinkState* level2 = m_l2Doc.GetSymbol().isEmpty() ? nullptr : m_stores.Level2Link();
    // A link gone says more than one that does not answer.
    for (const bool down : {true, false})
        for (const FeedLinkState* link : {static_cast<const FeedLinkState*>(m_stores.Level1Link()), level2})
            if (link && (down ? link->IsDown() : link->IsStale()) && text.isEmpty())
                text = link->StatusText();
    // Marked before the refusal and market texts are added, so only a link problem makes the panes
    // stale.
    FeedLinkState::MarkStale(m_panes, !text.isEmpty());
    if (text.isEmpty())
        text = m_refused;
    // The book stays as the close left it; the window says why it is still.
    const MarketSessionState* market = m_stores.Market();
    if (text.isEmpty() && market && market->IsClosed() && !m_l2Doc.GetSymbol().isEmpty())
        text = MarketSessionState::ClosedText();
    // QMainWindow::statusBar() creates a bar when there is none, so its existence is tested with
    // findChild instead.
    if (text.isEmpty() && !findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly))
        return; // never down: no status bar to hide
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("linkStatus"));
    bar->setSizeGripEnabled(false); // the host window sizes the frame
    bar->setMinimumHeight(bar->fontMetrics().height() + 6);
    bar->showMessage(text);
    bar->setVisible(!text.isEmpty());
}

CL2Frame::~CL2Frame()
{
    // The message window goes first, so that no paint message is handled while the panes are being
    // taken apart. The settings are saved last, after TearDownPanes has had the views save their
    // columns.
    m_window.destroyWindow();
    CNewsLauncher().CloseNewsApp(m_newsName);
    TearDownPanes();
    m_settings.SaveAll();
}

// Makes the one action that stands for a command; bar and menu share it, so its check mark and
// enabled state agree in both. The frame owns it, and m_actions finds it by id.
QAction* CL2Frame::AddCommand(unsigned id, const QString& toolTip, const QString& menuText, bool checkable)
{
    auto* action = new QAction(CommandIcon(id), menuText, this);
    action->setObjectName(QString::number(id));
    action->setToolTip(toolTip);
    action->setCheckable(checkable);
    // Connected to triggered, which setChecked does not emit, so SyncToolbarButtons can set the
    // check marks without running the commands.
    connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    m_actions.insert(id, action);
    return action;
}

// The actions come first, because the bars and the menu look them up by id. In menu texts a
// doubled ampersand shows as one, while a single one would mark a shortcut key.
void CL2Frame::CreateBars()
{
    using namespace depth;
    AddCommand(ID_SYMBOL_SEARCH, QStringLiteral("Symbol Search"), QStringLiteral("Symbol Lookup"));
    AddCommand(ID_GET_DATA, QStringLiteral("Get Data"), QStringLiteral("Get Data"));
    AddCommand(ID_SETTINGS, QStringLiteral("Settings"), QStringLiteral("Settings"));
    AddCommand(ID_AUTOSIZE, QStringLiteral("Auto size columns"), QStringLiteral("Auto size columns"));
    AddCommand(ID_PRINT, QStringLiteral("Print"), QStringLiteral("Print"));
    AddCommand(ID_SAVE, QStringLiteral("File"), QStringLiteral("Save"));
    AddCommand(ID_SNAPQUOTE, QStringLiteral("SnapQuote"), QStringLiteral("Snap Quote"));
    AddCommand(ID_CHART, QStringLiteral("Chart"), QStringLiteral("Chart"));
    AddCommand(ID_TIMESALES, QStringLiteral("Time & Sales"), QStringLiteral("Time && Sales"));
    AddCommand(ID_NEWS, QStringLiteral("News"), QStringLiteral("News"));
    // A second action for the same command: the menu uses this one, the bar uses ID_NEWS, and
    // OnCommand sends both to OnNews.
    AddCommand(ID_NEWS_MENU, QStringLiteral("News"), QStringLiteral("News"));
    AddCommand(ID_TOGGLE_LEVEL1, QStringLiteral("Toggle Level I"), QStringLiteral("Level 1 View"), true);
    AddCommand(ID_TOGGLE_LEVEL2, QStringLiteral("Toggle Level II"), QStringLiteral("Level 2 View"), true);
    AddCommand(ID_TOGGLE_TIMESALES, QStringLiteral("Toggle Time & Sales"), QStringLiteral("Time && Sales"), true);
    AddCommand(ID_TOGGLE_HIGHLIGHT, QStringLiteral("Toggle MMID Highlight"), QStringLiteral("Market Maker Highlight"),
               true);
    AddCommand(ID_TOGGLE_PRICEBAR, QStringLiteral("Toggle Price Bars"), QStringLiteral("Price Bars"), true);
    AddCommand(ID_TOGGLE_SIZEBAR, QStringLiteral("Toggle Size Bars"), QStringLiteral("Size Bars"), true);
    AddCommand(ID_ABOUT, {}, QStringLiteral("About Market Depth"));

    m_symbolBar = new CL2Toolbar(this);
    m_symbolBar->CreateSymbolBar(m_actions.value(ID_SYMBOL_SEARCH));
    connect(m_symbolBar->ComboBox(), &CL2ComboBox::getData, this, [this] { OnCommand(ID_GET_DATA); });
    // The window's focus goes to the symbol box.
    setFocusProxy(m_symbolBar->ComboBox());
    addToolBar(Qt::TopToolBarArea, m_symbolBar);

    // Each inner list is one tool bar, in step with the names below and the slots of
    // m_commandBars; a list added here needs a name and a slot too.
    const std::vector<std::vector<unsigned>> bars = {
        {ID_GET_DATA, ID_SETTINGS, ID_AUTOSIZE},
        {ID_PRINT, ID_SAVE},
        {ID_TOGGLE_LEVEL1, ID_TOGGLE_LEVEL2, ID_TOGGLE_TIMESALES, ID_TOGGLE_HIGHLIGHT, ID_TOGGLE_PRICEBAR,
         ID_TOGGLE_SIZEBAR},
        {ID_SNAPQUOTE, ID_NEWS, ID_CHART, ID_TIMESALES},
    };
    const char* names[] = {"commandBar1", "commandBar2", "commandBar3", "commandBar4"};
    for (size_t i = 0; i < bars.size(); ++i) {
        m_commandBars[i] = new CGenericToolbar(QString::fromLatin1(names[i]), this);
        m_commandBars[i]->setObjectName(QString::fromLatin1(names[i]));
        for (unsigned id : bars[i])
            m_commandBars[i]->addAction(m_actions.value(id));
        addToolBar(Qt::TopToolBarArea, m_commandBars[i]);
    }

    m_menu = new QMenu(this);
    m_menu->setObjectName(QString::number(kContextMenuId));
    // Each inner list is a group of the context menu, with a separator before every group but the
    // first.
    const std::vector<std::vector<unsigned>> groups = {
        {ID_SYMBOL_SEARCH},
        {ID_GET_DATA, ID_SETTINGS, ID_AUTOSIZE},
        {ID_PRINT, ID_SAVE},
        {ID_SNAPQUOTE, ID_CHART, ID_TIMESALES, ID_NEWS_MENU},
        {ID_TOGGLE_LEVEL1, ID_TOGGLE_LEVEL2, ID_TOGGLE_TIMESALES, ID_TOGGLE_HIGHLIGHT, ID_TOGGLE_PRICEBAR,
         ID_TOGGLE_SIZEBAR},
        {ID_ABOUT},
    };
    for (size_t g = 0; g < groups.size(); ++g) {
        if (g > 0)
            m_menu->addSeparator();
        for (unsigned id : groups[g])
            m_menu->addAction(m_actions.value(id));
    }
}

// Creates a view on one of the two documents and records it in m_views, which TearDownPanes and
// Views() go through. The caller still has to add the view to its splitter.
template <class View>
View* CL2Frame::MakeView(CDepthDocument& doc, QWidget* parent)
{
    auto* view = new View(&m_settings, &doc, this, parent);
    view->setObjectName(view->GetViewName());
    view->Create();
    m_views.emplace_back(view);
    return view;
}

QWidget* CL2Frame::MakeMarketMakerGrid(QWidget* parent)
{
    // Up to 2 x 2 market-maker views: the second row and column start
    // closed, and the user drags them open from the edges.
    auto* rows = new CDepthSplitter(Qt::Vertical, parent);
    rows->setObjectName(QStringLiteral("dynamicSplitter"));
    std::array<QSplitter*, 2> rowSplitters{};
    for (int r = 0; r < 2; ++r) {
        auto* row = new CDepthSplitter(Qt::Horizontal, rows);
        for (int c = 0; c < 2; ++c) {
            CMMIDView* v = MakeView<CMMIDView>(m_l2Doc, row);
            // Replaces the name MakeView gave, so the four views can be told apart: MMIDView00 to
            // MMIDView11, row first, then column.
            v->setObjectName(QStringLiteral("MMIDView%1%2").arg(r).arg(c));
        }
        rowSplitters[size_t(r)] = row;
        rows->addWidget(row);
    }
    // The columns are the grid's: one row's split moves the other's.
    for (int r = 0; r < 2; ++r) {
        QSplitter* self = rowSplitters[size_t(r)];
        QSplitter* other = rowSplitters[size_t(1 - r)];
        connect(self, &QSplitter::splitterMoved, other, [self, other] {
            // Sizes are copied only when they differ, so nothing more is set once the rows agree.
            if (other->sizes() != self->sizes())
                other->setSizes(self->sizes());
        });
    }
    // The lower limits keep the minimum sizes useful when the frame is still small. A frame of 620
    // x 460 gives minimums of 155 and 115; one of 200 x 100 counts as 400 x 300 and gives 100 and
    // 75. They are worked out here once and do not follow a later resize.
    const int w = std::max(width(), 400), h = std::max(height(), 300);
    // A pane narrower than a quarter of the width, or lower than a quarter of
    // the height, closes.
    for (QSplitter* row : rowSplitters) {
        for (int c = 0; c < row->count(); ++c)
            row->widget(c)->setMinimumWidth(w / 4);
        row->setMinimumHeight(h / 4);
    }
    return rows;
}

// Builds the panes from the three display flags, each splitter becoming the host of the next. With
// all three on, level 1 lies above a row that has the bid and ask views at the left and the trades
// at the right. With level 1 or trades but no bid and ask, a single market-maker view fills the
// gap, and with all three off the market-maker grid takes the whole window.
void CL2Frame::OnCreateClient()
{
    // At least 1, so the shares computed below never start from a frame without size.
    const int W = std::max(width(), 1);
    const int H = std::max(height(), 1);
    const bool level1 = m_settings.DisplayLevelOne;
    const bool trades = m_settings.DisplayTimeAndSales;
    const bool bidAsk = m_settings.DisplayBidAsk;

    auto* panes = new QWidget(this);
    panes->setObjectName(QStringLiteral("panes"));
    auto* layout = new QVBoxLayout(panes);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QWidget* host = panes;
    // Puts a widget into the innermost container so far: the layout while host is still the outer
    // widget, otherwise the current splitter.
    auto place = [&](QWidget* w) {
        if (host == panes)
            layout->addWidget(w);
        else
            static_cast<QSplitter*>(host)->addWidget(w);
    };

    if (!level1 && !trades && !bidAsk) {
        place(MakeMarketMakerGrid(host));
    } else {
        if (level1) {
            auto* split = new CDepthSplitter(Qt::Vertical, host);
            split->setObjectName(QStringLiteral("level1Splitter"));
            place(split);
            CLevel1View* l1 = MakeView<CLevel1View>(m_l1Doc, split);
            split->addWidget(l1);
            host = split;
            // Nothing else would come below level 1 in this case, so the market-maker view takes
            // the lower part.
            if (!trades && !bidAsk)
                split->addWidget(MakeView<CMMIDView>(m_l2Doc, split));
        }
        if (trades) {
            auto* split = new CDepthSplitter(Qt::Horizontal, host);
            split->setObjectName(QStringLiteral("tradesSplitter"));
            place(split);
            host = split;
            // This view takes the left place that the bid and ask splitter would otherwise have.
            if (!bidAsk)
                split->addWidget(MakeView<CMMIDView>(m_l2Doc, split));
        }
        if (bidAsk) {
            auto* split = new CDepthSplitter(Qt::Horizontal, host);
            split->setObjectName(QStringLiteral("bookSplitter"));
            place(split);
            split->addWidget(MakeView<CBidView>(m_l2Doc, split));
            split->addWidget(MakeView<CAskView>(m_l2Doc, split));
            // Next to the trades the book gets 80 percent of the width: for W = 1000 that is 800,
            // so bid and ask start at 400 each.
            const int bookWidth = trades ? int(0.8 * W) : W;
            split->setSizes({bookWidth / 2, bookWidth / 2});
        }
        // Added only now, after the book, because a splitter lines up its children in the order
        // they are added and the trades belong at the right.
        if (trades) {
            // The search covers the whole frame by name, so panes of an earlier layout must
            // already be deleted or their splitter could be found instead.
            auto* split = findChild<QSplitter*>(QStringLiteral("tradesSplitter"));
            split->addWidget(MakeView<CTimeAndSalesView>(m_l1Doc, split));
            // Later width changes are shared out 4 to 1, the same proportion as the starting
            // sizes.
            split->setStretchFactor(0, 4);
            split->setStretchFactor(1, 1);
            split->setSizes({int(0.8 * W), int(0.2 * W)});
        }
        if (level1) {
            // The level-1 pane keeps its height of two text lines and a scroll bar.
            auto* split = findChild<QSplitter*>(QStringLiteral("level1Splitter"));
            const QFontMetrics fm(m_settings.m_font.toQFont());
            const int t = fm.boundingRect(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890")).height();
            // With a text height of 16 and a scroll bar of 17 this is 2 * 18 + 17 = 53. A frame
            // 460 high then leaves 407 for the lower part, more than the 368 that 80 percent would
            // give.
            const int top = 2 * (t + 2 * 1) + style()->pixelMetric(QStyle::PM_ScrollBarExtent);
            // A stretch of 0 against 1 lets the lower part take the height gained or lost when the
            // frame is resized.
            split->setStretchFactor(0, 0);
            split->setStretchFactor(1, 1);
            split->setSizes({top, std::max(H - top, int(0.8 * H))});
        }
    }
    setCentralWidget(panes);
    panes->show(); // now, not on the layout's next turn
    m_panes = panes;
    // The stale mark is set on the panes themselves, so newly built ones need it applied again.
    ShowLinkState();
    if (auto* grid = panes->findChild<QSplitter*>(QStringLiteral("dynamicSplitter"))) {
        // The second row and column start closed, once the grid has its size.
        QMainWindow::layout()->activate();
        panes->layout()->activate();
        for (QSplitter* row : grid->findChildren<QSplitter*>(QString(), Qt::FindDirectChildrenOnly))
            row->setSizes({std::max(row->width(), 1), 0});
        grid->setSizes({std::max(grid->height(), 1), 0});
    }
}

// Takes the current layout apart in a fixed order: columns are saved while the views still exist,
// the documents forget the views so that no update can reach them, the views are detached, and
// only then are the widgets deleted. OnCreateClient must follow if the window stays open.
void CL2Frame::TearDownPanes()
{
    for (const QPointer<CBaseView>& v : m_views)
        if (v)
            v->SaveColumns();
    m_l2Doc.RemoveAllViews();
    m_l1Doc.RemoveAllViews();
    for (const QPointer<CBaseView>& v : m_views)
        if (v)
            v->Detach();
    m_views.clear();
    if (m_panes) {
        // takeCentralWidget hands ownership to the caller. Deleting at once, not later, keeps the
        // old splitters out of the name searches in OnCreateClient.
        QWidget* old = takeCentralWidget();
        delete old;
    }
}

std::vector<CBaseView*> CL2Frame::Views() const
{
    std::vector<CBaseView*> out;
    for (const QPointer<CBaseView>& v : m_views)
        if (v)
            out.push_back(v);
    return out;
}

// The top-level window around the frame, or the host that was set when the frame has no parent
// window left. The result can be null, so callers test it.
QWidget* CL2Frame::HostWindow() const
{
    QWidget* top = window();
    // While the host is being destroyed the chain up to it is already cut.
    return top != this ? top : m_host.data();
}

// Loads the symbol in the box, trimmed and in upper case, so " aapl " becomes "AAPL". An empty box
// does nothing, and a refused symbol returns before m_symbol or a watch changes, leaving the
// window on its earlier symbol.
void CL2Frame::OnGetData()
{
    const QString symbol = m_symbolBar ? m_symbolBar->GetSymbolText().trimmed().toUpper() : QString();
    if (symbol.isEmpty())
        return;
    const QByteArray bytes = symbol.toUtf8();
    if (!IsSafeFeedSymbol(std::string_view(bytes.constData(), size_t(bytes.size())))) {
        qCWarning(lcDepth) << "refused symbol" << symbol;
        messageBox(this, QString::fromLatin1(kUnsafeFeedSymbolText), QStringLiteral("Market Depth"),
                   MB_OK | MB_ICONSTOP);
        return;
    }
    if (!IsFeedSymbol(std::string_view(bytes.constData(), size_t(bytes.size())))) {
        qCWarning(lcDepth) << "symbol the feed refuses" << symbol;
        messageBox(this, QString::fromLatin1(kInvalidFeedSymbolText).arg(symbol), QStringLiteral("Market Depth"),
                   MB_OK | MB_ICONSTOP);
        return;
    }
    m_symbol = symbol;
    m_symbolBar->SelectSymbol(symbol);
    m_l1Doc.SetSymbol(symbol, hwnd());
    // The store may have the feed's answer already: the same symbol again.
    ShowFeedRefusal(bytes);
    // Level 2 is not moved here. Clearing the flag makes the next level-1 paint look up the
    // security type and choose the book to watch.
    m_firstLevel1 = false;
    if (QWidget* host = HostWindow())
        host->setWindowTitle(symbol + QString::fromLatin1(depth::kCaptionSuffix));

    // Pairs each setting with the slot of its linked window. News is handled apart, since it is
    // reached through the launcher by m_newsName and not through m_links.
    const std::pair<bool, int> sticky[] = {{m_settings.StickyLinkSnapQuote, kLinkSnapQuote},
                                           {m_settings.StickyLinkTimeAndSales, kLinkTimeSales},
                                           {m_settings.StickyLinkChart, kLinkChart}};
    for (const auto& [on, slot] : sticky) {
        CPopupDialog* link = m_links[size_t(slot)];
        // A slot may never have been opened, or its window may have been closed since, so both are
        // checked.
        if (on && link && !link->isDestroyed())
            link->ChangeSymbol(symbol);
    }
    if (m_settings.StickyLinkNews && !CNewsLauncher().ChangeNewsSymbol(m_newsName, symbol))
        messageBox(this, QString::fromLatin1(depth::kNewsFailed), QStringLiteral("Market Depth"),
                   MB_OK | MB_ICONSTOP);
}

// Runs one paint kind: 1 refreshes the level-1 views, 2 the level-2 views, and any other value
// both. Kind 1 also settles the level-2 watch the first time after a symbol was loaded.
void CL2Frame::OnDepthPaint(WParam kind)
{
    if (kind == 1) {
        if (!m_firstLevel1) {
            sFundamentalRec f;
            const QByteArray symbol = m_l1Doc.GetSymbol().toUtf8();
            const bool have = CL1DataStore::Instance().GetFundamentals(symbol.toStdString(), f);
            // Until the security type has arrived, the level-2 watch stays empty and the flag
            // stays false, so the next level-1 paint tries again. Once it is there, the book is
            // watched and this block is skipped until OnGetData clears the flag.
            if (have && f.securityTypeName.state != kQuoteNeverSet) {
                // Compared in lower case, so "Spread" and "SPREAD" both count.
                const bool spread = QString::fromUtf8(f.securityTypeName.value.view()).toLower().contains(u"spread");
                m_l2Doc.SetSymbol(m_l1Doc.GetSymbol(), hwnd(), spread);
                m_firstLevel1 = true;
            } else {
                m_l2Doc.SetSymbol(QString(), hwnd(), false);
                ShowFeedRefusal(symbol);
            }
            ShowLinkState(); // the level-2 link counts while a book is watched
        }
        m_l1Doc.UpdateAllViews(nullptr, depth::kHintNone);
    } else if (kind == 2) {
        m_l2Doc.UpdateAllViews(nullptr, depth::kHintNone);
    } else {
        m_l1Doc.UpdateAllViews(nullptr, depth::kHintNone);
        m_l2Doc.UpdateAllViews(nullptr, depth::kHintNone);
    }
}

namespace {
// kDueBoth is a bit of its own and not 1 | 2 = 3, because a paint of both only refreshes views and
// skips the level-2 watch step that kind 1 includes.
constexpr unsigned kDueLevel1 = 1, kDueLevel2 = 2, kDueBoth = 4;
} // namespace

void CL2Frame::QueueDepthPaint(WParam kind)
{
    // A busy book sends hundreds of changes a second; every view reads the
    // stores afresh, so running the kinds that came once shows the last.
    m_duePaints |= kind == 1 ? kDueLevel1 : kind == 2 ? kDueLevel2 : kDueBoth;
    m_paintPace.Request();
}

void CL2Frame::RunDuePaints()
{
    // Cleared before the work starts, so a paint queued while this runs keeps its bit for the next
    // turn.
    const unsigned due = std::exchange(m_duePaints, 0u);
    if (due & kDueLevel1)
        OnDepthPaint(1);
    if (due & kDueLevel2)
        OnDepthPaint(2);
    // A side already refreshed above is not refreshed again: for 1 | 4 = 5, OnDepthPaint(1) has
    // done level 1 and only the level-2 views are left.
    if ((due & kDueBoth) && !(due & kDueLevel1))
        m_l1Doc.UpdateAllViews(nullptr, depth::kHintNone);
    if ((due & kDueBoth) && !(due & kDueLevel2))
        m_l2Doc.UpdateAllViews(nullptr, depth::kHintNone);
}

// Sets or clears the refusal text that ShowLinkState shows. It is asked right after a symbol is
// loaded and again on level-1 paints while the security type is missing, since the answer may come
// later.
void CL2Frame::ShowFeedRefusal(const QByteArray& symbol)
{
    // The feed's answer for a symbol it does not know: said in the status,
    // since no book will ever come for it.
    sQuoteRec quote;
    const bool refused = CL1DataStore::Instance().GetQuote(symbol.toStdString(), quote)
                         && quote.statusText.value == kQuoteNotFound;
    const QString text = refused ? QString::fromLatin1(kInvalidFeedSymbolText).arg(QString::fromUtf8(symbol)) : QString();
    // With the text unchanged there is nothing to log or redraw. A known symbol after a refused
    // one gives an empty text, which differs and so clears the message.
    if (text == m_refused)
        return;
    if (refused)
        qCInfo(lcDepth) << "the feed does not know" << symbol;
    m_refused = text;
    ShowLinkState();
}

LResult CL2Frame::WindowProc(MsgId msg, WParam wParam, LParam /*lParam*/)
{
    // The message is only noted here; the views are updated later, when the pace runs
    // RunDuePaints.
    if (msg == PaintMessage())
        QueueDepthPaint(wParam);
    return 0;
}

// For flags that decide which panes exist, so the whole layout is rebuilt after the change.
void CL2Frame::ToggleDisplay(bool CL2Settings::*flag, unsigned /*id*/)
{
    m_settings.*flag = !(m_settings.*flag);
    TearDownPanes();
    OnCreateClient();
    SyncToolbarButtons();
}

// For flags that change only how the level-2 views look: the panes stay, and the command id
// travels to the views as the update hint.
void CL2Frame::ToggleDecoration(bool CL2Settings::*flag, unsigned id)
{
    m_settings.*flag = !(m_settings.*flag);
    m_l2Doc.UpdateAllViews(nullptr, int(id));
    SyncToolbarButtons();
}

// The common entry for tool buttons, menu items, Enter in the symbol box and the hosting control.
// An unknown id does nothing beyond the flush.
void CL2Frame::OnCommand(unsigned id)
{
    using namespace depth;
    // A command (a save, a print) works on the panes as the stores hold them now.
    m_paintPace.Flush();
    switch (id) {
    case ID_GET_DATA: OnGetData(); break;
    case ID_SYMBOL_SEARCH: OnSymbolSearch(); break;
    case ID_TOGGLE_LEVEL1: ToggleDisplay(&CL2Settings::DisplayLevelOne, id); break;
    case ID_TOGGLE_LEVEL2: ToggleDisplay(&CL2Settings::DisplayBidAsk, id); break;
    case ID_TOGGLE_TIMESALES: ToggleDisplay(&CL2Settings::DisplayTimeAndSales, id); break;
    case ID_TOGGLE_PRICEBAR: ToggleDecoration(&CL2Settings::DisplayPriceBar, id); break;
    case ID_TOGGLE_SIZEBAR: ToggleDecoration(&CL2Settings::DisplaySizeBar, id); break;
    case ID_TOGGLE_HIGHLIGHT: ToggleDecoration(&CL2Settings::DisplayMMIDHighlight, id); break;
    case ID_AUTOSIZE:
        // The command id serves as the update hint, sent to both documents so that the views on
        // either side receive it.
        m_l2Doc.UpdateAllViews(nullptr, int(id));
        m_l1Doc.UpdateAllViews(nullptr, int(id));
        break;
    case ID_SNAPQUOTE:
        OpenLinked(kLinkSnapQuote, QStringLiteral("SnapQuote (Market Depth)"), SuiteControl::SnapQuote);
        break;
    case ID_CHART:
        OpenLinked(kLinkChart, QStringLiteral("Chart (Market Depth)"), SuiteControl::Chart);
        break;
    case ID_TIMESALES:
        OpenLinked(kLinkTimeSales, QStringLiteral("Time & Sales"), SuiteControl::TimeAndSales);
        break;
    case ID_NEWS:
    case ID_NEWS_MENU: OnNews(); break;
    case ID_ABOUT: OnAbout(); break;
    case ID_SETTINGS: OnSettings(); break;
    case ID_SAVE: OnSave(); break;
    case ID_PRINT: OnPrint(); break;
    default: break;
    }
}

void CL2Frame::OnSettings()
{
    CBkPropertySheet sheet(QStringLiteral("Market Depth Settings"), this);
    sheet.setObjectName(QStringLiteral("MarketDepthSettings"));
    sheet.ShowApplyButton(false);
    CL2GenericPage generic(m_settings);
    CL2ColorPage colors(m_settings);
    sheet.AddPage(&generic);
    sheet.AddPage(&colors);
    sheet.DoModal();
    // Cancel too: the panes always come back in the settings as they stand.
    TearDownPanes();
    OnCreateClient();
    SyncToolbarButtons();
}

void CL2Frame::OnSave()
{
    if (m_symbol.isEmpty())
        return;
    CFileSaveDialog dialog(m_symbol, this);
    dialog.DoModal();
}

void CL2Frame::OnPrint()
{
    CL2ReportPrinter printer(m_settings);
    printer.Print(m_symbol, this);
}

// Brings the check marks in line with the settings. The three decorations belong to the bid and
// ask views, so without those their buttons are disabled, yet they keep showing the stored choice.
// Each call also puts the focus back into the symbol box.
void CL2Frame::SyncToolbarButtons()
{
    using namespace depth;
    auto set = [this](unsigned id, bool enabled, bool checked) {
        if (QAction* a = m_actions.value(id)) {
            a->setEnabled(enabled);
            a->setChecked(checked);
        }
    };
    set(ID_TOGGLE_LEVEL1, true, m_settings.DisplayLevelOne);
    set(ID_TOGGLE_LEVEL2, true, m_settings.DisplayBidAsk);
    set(ID_TOGGLE_TIMESALES, true, m_settings.DisplayTimeAndSales);
    set(ID_TOGGLE_SIZEBAR, m_settings.DisplayBidAsk, m_settings.DisplaySizeBar);
    set(ID_TOGGLE_PRICEBAR, m_settings.DisplayBidAsk, m_settings.DisplayPriceBar);
    set(ID_TOGGLE_HIGHLIGHT, m_settings.DisplayBidAsk, m_settings.DisplayMMIDHighlight);
    if (m_symbolBar && m_symbolBar->ComboBox())
        m_symbolBar->ComboBox()->setFocus();
}

void CL2Frame::ShowContextMenu(const QPoint& global)
{
    // Done before the menu opens, since its items are the same actions as the tool buttons.
    SyncToolbarButtons();
    m_menu->popup(global);
}

void CL2Frame::OpenLinked(int slot, const QString& caption, SuiteControl control)
{
    // The snap quote is hosted as the bar hosts it (its table command), so its
    // host sets the resize flag by the right dispatch id and keeps its place
    // under "SnapQuote".
    const WorkspacePopup request = CPopupDialog::LinkedRequest(control, caption, m_symbol);
    // The slot's pointer is handed over, so a repeated command works on the window already in that
    // slot. The result can be null, and then nothing is shown.
    CPopupDialog* popup = CPopupDialog::OpenOrRetarget(m_links[size_t(slot)], request, hwnd());
    if (!popup)
        return;
    popup->show();
    popup->raise();
}

void CL2Frame::OnNews()
{
    if (!CNewsLauncher().LaunchNews(m_newsName, m_symbol)) {
        qCWarning(lcDepth) << "news program not started";
        messageBox(this, QString::fromLatin1(depth::kNewsFailed), QStringLiteral("Market Depth"),
                   MB_OK | MB_ICONSTOP);
    }
}

void CL2Frame::OnSymbolSearch()
{
    CSymbolSearch search(this);
    if (search.DoModal() != IDOK)
        return;
    // The chosen symbol goes through the box because OnGetData reads it there, and so it passes
    // the same checks as a typed one.
    m_symbolBar->SelectSymbol(search.ChosenSymbol());
    OnGetData();
}

void CL2Frame::OnAbout()
{
    messageBox(this, QString::fromLatin1(depth::kAboutPrefix) + QString::fromLatin1(kSuiteVersion),
               QStringLiteral("About Market Depth"), MB_OK | MB_ICONINFORMATION);
}

void CL2Frame::SaveHostRect()
{
    QWidget* host = HostWindow();
    if (!host)
        return; // without a host there is no place to keep
    // Kept under the symbol, and under no symbol too: a window opened
    // without one (from the bar) comes back where the last one closed.
    QStringList names{QString::fromLatin1(depth::kRectPrefix) + m_symbol};
    // For AAPL the list holds the prefix with "AAPL" and the bare prefix; without a symbol the
    // first entry is already the bare prefix, so it is not added twice.
    if (!m_symbol.isEmpty())
        names << QString::fromLatin1(depth::kRectPrefix);
    HostPlacement::Save(*host, depth::kSettingsKey, names);
}

} // namespace halv::depth
