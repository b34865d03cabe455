// The portfolio window's life: its toolbar and views, the tree of open
// portfolios, and what it saves and lets go at the close.

#include "controls/portfolio/window/mainpopup.h"

#include "controls/portfolio/engine/feedrequest.h"
#include "controls/portfolio/engine/portfolio.h"
#include "controls/portfolio/engine/portfolioconstants.h"
#include "controls/portfolio/window/mainpopupshared.h"
#include "controls/portfolio/window/portlist.h"
#include "controls/portfolio/window/porttreectrl.h"
#include "controls/portfolio/window/splitter.h"
#include "platform/hostedcontrol.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QShortcut>
#include <QStyle>
#include <QToolBar>

#include <optional>

namespace halv::portfolio {

// Builds the window, fits its panes, fills the tree and takes everything down again. The
// constructor loads the settings before it makes the views, because pane sizes and columns come
// from them, then opens the listed files and starts the feed link last. A change of the tree's
// current item runs OnTreeSelChanged, which sets the portfolio and investment that RefreshLists
// shows. Tree items and portfolio objects point at one another, so they have to be let go in a set
// order. DestroyWindow saves and closes; the destructor calls it before it counts the window out
// of the process-wide state below.
int g_windowCount = 0;
// Handles of the windows still in use: the constructor adds its own, DestroyWindow takes it out
// again.
QList<Hwnd> g_windows;
// Shared by the windows. DestroyWindow closes it while the count is down to one, and the
// destructor of the last window frees it.
std::unique_ptr<CBrxSock> g_socket;

MainPopUp::MainPopUp(QWidget* parent, QSize client) : QWidget(parent)
{
    ++g_windowCount;
    setObjectName(QStringLiteral("202"));
    // The procedure is in place before the handle joins g_windows, so a message sent to a listed
    // window already finds WindowProc.
    m_wnd.setProcedure([this](MsgId msg, WParam wParam, LParam lParam) { return WindowProc(msg, wParam, lParam); });
    m_wnd.setOwner(this);
    g_windows.append(m_wnd.hwnd());

    // Built-in columns first, then the ones m_settings holds after Load. SaveSettings writes the
    // column text of these two objects back.
    m_defaultSummary.SetColumns(kDefaultSummaryColumns);
    m_defaultDetail.SetColumns(kDefaultDetailColumns);
    m_settings.Load(m_files);
    m_defaultSummary.SetColumns(m_settings.m_topColumns);
    m_defaultDetail.SetColumns(m_settings.m_btmColumns);

    CreateToolbar();
    CreateViews();
    const QRect stored = m_settings.m_windowRect;
    // right() is left + width - 1. An empty rectangle at 0,0 gives -1 + 1 = 0, which means nothing
    // was stored and the client size is used; one 800 wide gives 799 + 1 = 800, and its own size
    // counts.
    const QSize layoutSize = stored.right() + 1 != 0 ? stored.size() : client;
    m_panes = PaneGeometry::Initial(layoutSize, m_bandHeight, m_settings.m_treeWidth, m_settings.m_topHeight);
    // The panes may come from a stored size that differs from client. A hidden widget gets its
    // resize event when it is shown, so ApplyPanes is called here to fit them to the real size at
    // once.
    resize(client);
    ApplyPanes();

    OpenListedFiles();
    ShowOpenedPortfolios();

    // Connected before the link starts, so its first change of state is shown; the direct call
    // shows the state it begins with.
    connect(&m_link, &FeedLinkState::changed, this, &MainPopUp::ShowLinkState);
    ShowLinkState();
    StartFeedLink();
}

MainPopUp::~MainPopUp()
{
    // Must come before the count goes down: DestroyWindow knows the last window by a count of 1,
    // and with 0 it would not end the feed.
    DestroyWindow();
    if (--g_windowCount == 0 && g_socket) {
        // The process lets go of its pointer before the socket is freed, so nobody is left holding
        // a dangling one.
        SetProcessFeedSocket(nullptr);
        g_socket.reset();
    }
}

int MainPopUp::WindowCount()
{
    return g_windowCount;
}

// ---------------------------------------------------------------- views

void MainPopUp::CreateToolbar()
{
    m_rebar = new QFrame(this);
    m_rebar->setObjectName(QString::number(IDC_REBAR));
    m_rebar->setFrameShape(QFrame::NoFrame);
    auto* row = new QHBoxLayout(m_rebar);
    row->setContentsMargins(2, 1, 6, 1);
    m_toolbar = new QToolBar(m_rebar);
    m_toolbar->setObjectName(QString::number(IDC_TOOLBAR));
    m_toolbar->setIconSize(QSize(16, 16));
    m_toolbar->setMovable(false);
    QStyle* s = style();
    struct Button {
        int id;
        const char* tip;
        QIcon icon;
    };
    // An id of 0 stands for a separator. The ids become the actions' object names and are what
    // RunCommand receives.
    const Button buttons[] = {
        {ID_ADD_NEW, "New", s->standardIcon(QStyle::SP_FileIcon)},
        {ID_OPEN, "Open", s->standardIcon(QStyle::SP_DialogOpenButton)},
        {0, nullptr, {}},
        {ID_SAVE, "Save", s->standardIcon(QStyle::SP_DialogSaveButton)},
        {0, nullptr, {}},
        {ID_PRINT_REPORT, "Print Report", QIcon::fromTheme(QStringLiteral("document-print"),
                                                           s->standardIcon(QStyle::SP_FileDialogContentsView))},
        {ID_PROPERTIES, "Properties", s->standardIcon(QStyle::SP_FileDialogDetailedView)},
        {0, nullptr, {}},
        {ID_RECORD_INVESTMENT, "Record New Investment", s->standardIcon(QStyle::SP_FileDialogNewFolder)},
        {ID_RECORD_CASH, "Record Cash Transaction", s->standardIcon(QStyle::SP_DialogApplyButton)},
    };
    for (const Button& b : buttons) {
        if (b.id == 0) {
            m_toolbar->addSeparator();
            continue;
        }
        QAction* action = m_toolbar->addAction(b.icon, QString::fromLatin1(b.tip));
        action->setObjectName(QString::number(b.id));
        action->setToolTip(QString::fromLatin1(b.tip));
        // Copied for the lambda: b refers to the local array, which is gone when the button is
        // pressed.
        const int id = b.id;
        connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
        // New and Open make sense with no portfolio open. The other buttons start disabled and are
        // collected so that EnablePortfolioButtons can switch them together.
        action->setEnabled(b.id == ID_OPEN || b.id == ID_ADD_NEW);
        if (b.id != ID_OPEN && b.id != ID_ADD_NEW)
            m_portfolioButtons.push_back(action);
    }
    row->addWidget(m_toolbar);
    row->addStretch(1);
    m_linkStatus = new QLabel(m_rebar);
    m_linkStatus->setObjectName(QStringLiteral("linkStatus"));
    QPalette warn = m_linkStatus->palette();
    warn.setColor(QPalette::WindowText, QColor(170, 0, 0));
    m_linkStatus->setPalette(warn);
    row->addWidget(m_linkStatus);
    // The band is the toolbar's hint plus 6 pixels, so a hint of 24 gives 30. ApplyPanes passes
    // this height to the pane layout.
    m_bandHeight = m_toolbar->sizeHint().height() + 6;
    m_rebar->setFixedHeight(m_bandHeight);
}

void MainPopUp::CreateViews()
{
    m_tree = new CPortTreeCtrl(this);
    m_summary = new CPortList(IDC_SUMMARY_LIST, this);
    m_detail = new CPortList(IDC_DETAIL_LIST, this);
    m_verticalBar = new CSplitter(IDC_VERTICAL_BAR, Qt::Vertical, this);
    m_horizontalBar = new CSplitter(IDC_HORIZONTAL_BAR, Qt::Horizontal, this);
    m_tree->setIconSize(QSize(16, 16));
    // The whole window follows this signal: code that moves the tree's current item gets the lists
    // refilled without asking for it.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { OnTreeSelChanged(); });
    connect(m_summary, &CPortList::columnClicked, this, [this](int column) { SortSummaryList(column); });
    connect(m_detail, &CPortList::columnClicked, this, [this](int column) { SortDetailList(column); });
    connect(m_verticalBar, &CSplitter::released, this, [this](QPoint at) { OnBarReleased(m_verticalBar, at); });
    connect(m_horizontalBar, &CSplitter::released, this, [this](QPoint at) { OnBarReleased(m_horizontalBar, at); });

    for (QTreeWidget* view : {static_cast<QTreeWidget*>(m_tree), static_cast<QTreeWidget*>(m_summary),
                              static_cast<QTreeWidget*>(m_detail)}) {
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this, [this, view](QPoint pos) {
            OpenContextMenu(view, pos);
        });
        // For Insert and Delete in the two lists; eventFilter passes the tree's events on.
        view->installEventFilter(this);
    }
    // Labels are edited only through the rename commands.
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // itemChanged also fires when code sets a text, an icon or a style, so m_labelEdit has to tell
    // the user's edit from those.
    connect(m_tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) {
        if (m_labelEdit)
            OnTreeEndLabelEdit(item);
    });
    // The delegate commits the text before it closes the editor, so an accepted edit has been
    // handled by now. This clears the flag for a cancelled one, which changes no item.
    connect(m_tree->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] { m_labelEdit = false; });
    connect(m_detail, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        m_selectedDetailRow = item ? m_detail->indexOfTopLevelItem(item) : -1;
    });
    connect(m_detail, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { OnDetailDoubleClick(m_detail->indexOfTopLevelItem(item)); });
    connect(m_summary, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { OnSummaryDoubleClick(m_summary->indexOfTopLevelItem(item)); });
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    // F1 works while the focus is in this window or a child of it, and stays free for whatever
    // else shares the top-level window.
    help->setContext(Qt::WidgetWithChildrenShortcut);
    connect(help, &QShortcut::activated, this, &MainPopUp::ShowHelp);
}

void MainPopUp::ApplyPanes()
{
    m_rebar->setGeometry(0, 0, width(), m_bandHeight);
    // Sized returns a new geometry for the present size. Keeping it in m_panes makes it the start
    // for the next drag and the source of the sizes SaveSettings stores.
    m_panes = m_panes.Sized(size(), m_bandHeight);
    m_tree->setGeometry(m_panes.tree);
    m_summary->setGeometry(m_panes.summary);
    m_detail->setGeometry(m_panes.detail);
    m_verticalBar->setGeometry(m_panes.verticalBar);
    m_horizontalBar->setGeometry(m_panes.horizontalBar);
    // On top of the views, so that none of them covers a bar and takes its mouse events.
    m_verticalBar->raise();
    m_horizontalBar->raise();
}

void MainPopUp::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ApplyPanes();
}

void MainPopUp::OnBarReleased(CSplitter* bar, QPoint at)
{
    // The vertical bar moves sideways, so its x counts; for the horizontal bar it is y. The panes
    // change on release, not during the drag.
    m_panes = bar == m_verticalBar ? m_panes.DraggedVertical(at.x(), size(), m_bandHeight)
                                   : m_panes.DraggedHorizontal(at.y(), size(), m_bandHeight);
    ApplyPanes();
}

void MainPopUp::EnablePortfolioButtons(bool on)
{
    for (QAction* action : m_portfolioButtons)
        action->setEnabled(on);
}

void MainPopUp::AddPortfolioToTree(CPortfolio* portfolio)
{
    // A set m_treeItem means the portfolio is in the tree already, so a repeated call adds no
    // second node.
    if (portfolio->m_treeItem)
        return;
    auto* item = new QTreeWidgetItem(m_tree, QStringList{portfolio->m_name});
    item->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
    // PointerOf reads this pointer back from the node, so the item must not outlive the portfolio.
    item->setData(0, Qt::UserRole, QVariant::fromValue(DataOf(portfolio)));
    // Tree items are not editable by default, and the rename commands need it for editItem.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    portfolio->m_treeItem = item;
    m_tree->SetItemStyle(item, {portfolio->m_treeColor, font()});
}

// Without an investment it adds every active one that has no tree item yet, so it can be called
// again to fill gaps. A portfolio that is not in the tree is left alone.
void MainPopUp::AddInvestmentsToTree(CPortfolio* portfolio, CInvestment* investment)
{
    auto* parent = static_cast<QTreeWidgetItem*>(portfolio->m_treeItem);
    if (!parent)
        return;
    // A copy: styling each new item adds to the tree's style table, which
    // may move the parent's entry.
    std::optional<CPortTreeCtrl::TextStyle> style;
    if (const CPortTreeCtrl::TextStyle* parentStyle = m_tree->ItemStyle(parent))
        style = *parentStyle;
    auto add = [&](CInvestment* i) {
        if (!i->m_active || i->m_treeItem)
            return;
        // Children stand in symbol order; a new one goes after its equals.
        int at = 0;
        // Binary search for the first child greater than the symbol, which needs the children
        // sorted. With AAA, BBB, BBB, DDD and a new BBB: mid 2 is equal, so at becomes 3; mid 3 is
        // greater, so end becomes 3; the item goes in at 3.
        for (int end = parent->childCount(); at < end;) {
            const int mid = at + (end - at) / 2;
            if (parent->child(mid)->text(0) <= i->m_symbol)
                at = mid + 1;
            else
                end = mid;
        }
        auto* item = new QTreeWidgetItem(QStringList{i->m_symbol});
        parent->insertChild(at, item);
        item->setIcon(0, this->style()->standardIcon(QStyle::SP_FileIcon));
        item->setData(0, Qt::UserRole, QVariant::fromValue(DataOf(i)));
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        // RenameInvestment finds the portfolio through this pointer.
        i->m_portfolio = portfolio;
        i->m_treeItem = item;
        if (style)
            m_tree->SetItemStyle(item, *style);
    };
    if (investment)
        add(investment);
    else
        for (auto& i : portfolio->m_investments)
            add(i.get());
    parent->setExpanded(true);
}

void MainPopUp::OnTreeSelChanged()
{
    // Clearing the tree at the close moves its current item; without this test the lists would be
    // refilled in the middle of the teardown.
    if (m_closing)
        return;
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item) {
        m_current = nullptr;
        m_currentInvestment = nullptr;
        return;
    }
    // The tree has two levels: an item with a parent is an investment, and its portfolio is read
    // from the parent.
    if (item->parent()) {
        m_currentInvestment = PointerOf<CInvestment>(item);
        m_portfolioNodeSelected = false;
        item = item->parent();
    } else {
        m_currentInvestment = nullptr;
        m_portfolioNodeSelected = true;
    }
    m_current = PointerOf<CPortfolio>(item);
    RefreshLists();
}

void MainPopUp::RefreshLists()
{
    if (!m_current)
        return;
    // Painting is held back until both lists are filled and sorted, so the user sees no half-built
    // state.
    m_summary->setUpdatesEnabled(false);
    m_detail->setUpdatesEnabled(false);
    BuildColumns(false, kBoth, m_current);
    FillLists(m_current, m_portfolioNodeSelected, kBoth);
    // Sorting needs at least two entries. The detail list counts the portfolio's transactions on a
    // portfolio node and the investment's own on an investment node.
    if (m_portfolioNodeSelected && m_current->m_activeInvestmentCount > 1)
        SortSummaryList();
    if ((m_portfolioNodeSelected && m_current->m_transCount > 1)
        || (!m_portfolioNodeSelected && m_currentInvestment && m_currentInvestment->m_transCount > 1))
        SortDetailList();
    m_summary->setUpdatesEnabled(true);
    m_detail->setUpdatesEnabled(true);
}

void MainPopUp::SaveSettings()
{
    // A closed portfolio stays in m_portfolios and is counted, so equal numbers mean that none is
    // open. With no portfolios at all, 0 equals 0 and this is true as well.
    const bool allClosed = m_closedCount == int(m_portfolios.size());
    if (!allClosed) {
        AskAtAForcedClose();
        for (const auto& p : m_portfolios) {
            if (!p->m_open)
                continue;
            // Without a path there is no file to reopen next time.
            if (!p->m_filePath.isEmpty())
                m_files.AddFile(p->m_filePath);
        }
    }
    // Cleared after the loop above, which needs the flag to find the open ones.
    for (const auto& p : m_portfolios)
        p->m_open = false;
    m_settings.m_treeWidth = m_panes.treeWidth;
    m_settings.m_topHeight = m_panes.summaryHeight;
    // rect() starts at 0,0, so it stores the window's size and not its place on the screen.
    m_settings.m_windowRect = rect();
    m_settings.m_topColumns = m_defaultSummary.m_columnText;
    m_settings.m_btmColumns = m_defaultDetail.m_columnText;
    m_settings.Save(m_files, allClosed);
}

void MainPopUp::DestroyWindow()
{
    if (m_destroyed)
        return;
    // Set before any work: SaveSettings may put a question on the screen, and a second call
    // arriving meanwhile has to return at once.
    m_destroyed = true;
    SaveSettings();
    m_closing = true;
    g_windows.removeAll(m_wnd.hwnd());
    if (g_windowCount == 1 && g_socket) {
        // The end request needs the connection, so it goes out before Close.
        if (g_socket->IsConnected())
            SendFeedRequest(kEndRequest, &m_wnd, WM_FEED_END_REPLY);
        // Close shuts the socket down and waits for its reader to end.
        g_socket->Close();
    }
    // The rows and nodes hold plain pointers to investments and portfolios, so they go before the
    // objects do.
    m_summary->clear();
    m_detail->clear();
    m_tree->clear();
    m_current = nullptr;
    m_currentInvestment = nullptr;
    for (auto& p : m_portfolios)
        p->DeleteAll();
    m_portfolios.clear();
    m_files.Clear();
    // A host control, if it is the parent, is told once the portfolios are gone and the settings
    // saved.
    if (auto* control = qobject_cast<HostedControl*>(parentWidget()))
        sendMessage(control->hwnd(), WM_LEDGERA_WINDOW_CLOSED, 0, 0);
    m_wnd.destroyWindow();
}

} // namespace halv::portfolio
