#include "controls/portfolio/window/mainpopup.h"

#include "controls/portfolio/engine/amounttext.h"
#include "controls/portfolio/engine/feedrequest.h"
#include "controls/portfolio/engine/listcolumns.h"
#include "controls/portfolio/engine/portfiledialog.h"
#include "controls/portfolio/engine/portfolio.h"
#include "controls/portfolio/engine/portfolioconstants.h"
#include "controls/portfolio/engine/portfoliofile.h"
#include "controls/portfolio/engine/portfoliolog.h"
#include "controls/portfolio/engine/portfoliolookup.h"
#include "controls/portfolio/engine/transentry.h"
#include "controls/portfolio/engine/quotelines.h"
#include "controls/linesocket/brxsock.h"
#include "controls/pricetext/pricetext.h"
#include "controls/portfolio/window/addcashtrans.h"
#include "controls/portfolio/window/addportdlg.h"
#include "controls/portfolio/window/addtransname.h"
#include "controls/portfolio/window/annodlg.h"
#include "controls/portfolio/window/editopenbal.h"
#include "controls/portfolio/window/recordtransdlg.h"
#include "controls/portfolio/window/ledgerareport.h"
#include "controls/portfolio/window/portlist.h"
#include "controls/portfolio/window/porttreectrl.h"
#include "controls/portfolio/window/splitter.h"
#include "common/halvregbase.h"
#include "outside/corewell/corewell.h"
#include "platform/dialogs.h"
#include "platform/hostedcontrol.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QResizeEvent>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

#include <algorithm>

namespace halv {

using namespace portfolio;

namespace {

// What the windows of the process share: their count and handles, and the
// one feed socket, made by the first window and deleted with the last.
int g_windowCount = 0;
QList<Hwnd> g_windows;
std::unique_ptr<CBrxSock> g_socket;

QColor FromColorRef(unsigned c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

template <typename T>
quint64 DataOf(T* pointer)
{
    return quint64(reinterpret_cast<quintptr>(pointer));
}

template <typename T>
T* PointerOf(const QTreeWidgetItem* item)
{
    return item ? reinterpret_cast<T*>(quintptr(item->data(0, Qt::UserRole).toULongLong())) : nullptr;
}

bool IsMarkerRow(quint64 data)
{
    return data == kBlankRow || data == kTotalsRow;
}

Qt::Alignment ListAlign(const QString& column)
{
    return (ScreenAlign(column) == ColumnAlign::Left ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
}

// The detail list's marks: 0 a share transaction with a note, 1 none, 2 a
// cash transaction with a note.
QIcon MarkIcon(int kind)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    if (kind != 1) {
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QColor(90, 90, 90));
        p.setBrush(kind == 0 ? QColor(255, 236, 140) : QColor(170, 225, 160));
        p.drawRect(QRectF(2.5, 1.5, 11, 13));
        for (int y = 5; y <= 11; y += 3)
            p.drawLine(QPointF(4.5, y + 0.5), QPointF(11.5, y + 0.5));
    }
    return QIcon(pixmap);
}

} // namespace

MainPopUp::MainPopUp(QWidget* parent, QSize client) : QWidget(parent)
{
    ++g_windowCount;
    setObjectName(QStringLiteral("202"));
    m_wnd.setProcedure([this](MsgId msg, WParam wParam, LParam lParam) { return WindowProc(msg, wParam, lParam); });
    g_windows.append(m_wnd.hwnd());

    m_defaultSummary.SetColumns(kDefaultSummaryColumns);
    m_defaultDetail.SetColumns(kDefaultDetailColumns);
    m_settings.Load(m_files);
    m_defaultSummary.SetColumns(m_settings.m_topColumns);
    m_defaultDetail.SetColumns(m_settings.m_btmColumns);

    CreateToolbar();
    CreateViews();
    const QRect stored = m_settings.m_windowRect;
    const QSize layoutSize = stored.right() + 1 != 0 ? stored.size() : client;
    m_panes = PaneGeometry::Initial(layoutSize, m_bandHeight, m_settings.m_treeWidth, m_settings.m_topHeight);
    resize(client);
    ApplyPanes();

    OpenListedFiles();
    ShowOpenedPortfolios();

    connect(&m_link, &FeedLinkState::changed, this, &MainPopUp::ShowLinkState);
    ShowLinkState();
    StartFeedLink();
}

MainPopUp::~MainPopUp()
{
    DestroyWindow();
    if (--g_windowCount == 0 && g_socket) {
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
        const int id = b.id;
        connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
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
        view->installEventFilter(this);
    }
    // Labels are edited only through the rename commands.
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(m_tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) {
        if (m_labelEdit)
            OnTreeEndLabelEdit(item);
    });
    connect(m_tree->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] { m_labelEdit = false; });
    connect(m_detail, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        m_selectedDetailRow = item ? m_detail->indexOfTopLevelItem(item) : -1;
    });
    connect(m_detail, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { OnDetailDoubleClick(m_detail->indexOfTopLevelItem(item)); });
    connect(m_summary, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { OnSummaryDoubleClick(m_summary->indexOfTopLevelItem(item)); });
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    help->setContext(Qt::WidgetWithChildrenShortcut);
    connect(help, &QShortcut::activated, this, &MainPopUp::ShowHelp);
}

void MainPopUp::ApplyPanes()
{
    m_rebar->setGeometry(0, 0, width(), m_bandHeight);
    m_panes = m_panes.Sized(size(), m_bandHeight);
    m_tree->setGeometry(m_panes.tree);
    m_summary->setGeometry(m_panes.summary);
    m_detail->setGeometry(m_panes.detail);
    m_verticalBar->setGeometry(m_panes.verticalBar);
    m_horizontalBar->setGeometry(m_panes.horizontalBar);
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
    if (portfolio->m_treeItem)
        return;
    auto* item = new QTreeWidgetItem(m_tree, QStringList{portfolio->m_name});
    item->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
    item->setData(0, Qt::UserRole, QVariant::fromValue(DataOf(portfolio)));
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    portfolio->m_treeItem = item;
    m_tree->SetItemStyle(item, {portfolio->m_treeColor, font()});
}

void MainPopUp::AddInvestmentsToTree(CPortfolio* portfolio, CInvestment* investment)
{
    auto* parent = static_cast<QTreeWidgetItem*>(portfolio->m_treeItem);
    if (!parent)
        return;
    const CPortTreeCtrl::TextStyle* style = m_tree->ItemStyle(parent);
    auto add = [&](CInvestment* i) {
        if (!i->m_active || i->m_treeItem)
            return;
        int at = 0;
        while (at < parent->childCount() && parent->child(at)->text(0) <= i->m_symbol)
            ++at;
        auto* item = new QTreeWidgetItem(QStringList{i->m_symbol});
        parent->insertChild(at, item);
        item->setIcon(0, this->style()->standardIcon(QStyle::SP_FileIcon));
        item->setData(0, Qt::UserRole, QVariant::fromValue(DataOf(i)));
        item->setFlags(item->flags() | Qt::ItemIsEditable);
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
    if (m_closing)
        return;
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item) {
        m_current = nullptr;
        m_currentInvestment = nullptr;
        return;
    }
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
    m_summary->setUpdatesEnabled(false);
    m_detail->setUpdatesEnabled(false);
    BuildColumns(false, kBoth, m_current);
    FillLists(m_current, m_portfolioNodeSelected, kBoth);
    if (m_portfolioNodeSelected && m_current->m_activeInvestmentCount > 1)
        SortSummaryList();
    if ((m_portfolioNodeSelected && m_current->m_transCount > 1)
        || (!m_portfolioNodeSelected && m_currentInvestment && m_currentInvestment->m_transCount > 1))
        SortDetailList();
    m_summary->setUpdatesEnabled(true);
    m_detail->setUpdatesEnabled(true);
}

// ---------------------------------------------------------------- files

bool MainPopUp::IsOpen(const CPortfolio* portfolio) const
{
    return portfolio && portfolio->m_open;
}

int MainPopUp::OpenCount() const
{
    return int(std::count_if(m_portfolios.begin(), m_portfolios.end(), [](const auto& p) { return p->m_open; }));
}

void MainPopUp::OpenListedFiles()
{
    for (const QString& path : m_files.Files()) {
        std::vector<CPortfolio*> open;
        for (const auto& p : m_portfolios)
            open.push_back(p.get());
        auto portfolio = ReadPortfolioFile(path, open, nullptr);
        if (!portfolio)
            continue;
        portfolio->m_fileInfo->SetModified(false);
        m_portfolios.push_back(std::move(portfolio));
    }
}

void MainPopUp::ShowOpenedPortfolios()
{
    if (m_portfolios.empty()) {
        BuildColumns(false, kBoth, nullptr);
        return;
    }
    EnablePortfolioButtons(true);
    for (const auto& p : m_portfolios) {
        p->RecalcTotals();
        p->m_fileInfo->SetModified(false);
        AddPortfolioToTree(p.get());
        AddInvestmentsToTree(p.get());
    }
    int items = 0;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        items += 1 + m_tree->topLevelItem(i)->childCount();
    if (items >= 2)
        ExpandPortfoliosWithInvestments();
    auto* first = static_cast<QTreeWidgetItem*>(m_portfolios.front()->m_treeItem);
    if (m_tree->currentItem() != first)
        m_tree->setCurrentItem(first);
}

void MainPopUp::ExpandPortfoliosWithInvestments()
{
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        if (m_tree->topLevelItem(i)->childCount() > 0)
            m_tree->topLevelItem(i)->setExpanded(true);
}

QMenu* MainPopUp::BuildContextMenu(CPortfolioMenus::Menu menu, QWidget* parent, bool onPortfolioNode)
{
    auto* popup = new QMenu(parent);
    popup->setObjectName(QString::number(menu));
    const bool someOpen = OpenCount() > 0;
    for (const CPortfolioMenus::Item& item : CPortfolioMenus::Items(menu)) {
        if (item.id == 0) {
            popup->addSeparator();
            continue;
        }
        QAction* action = popup->addAction(item.text);
        action->setObjectName(QString::number(item.id));
        action->setEnabled(CPortfolioMenus::IsEnabled(menu, item.id, someOpen, onPortfolioNode && someOpen));
        const int id = item.id;
        connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
    }
    return popup;
}

void MainPopUp::AddNewPortfolio()
{
    if (m_settings.m_useWizard) {
        RunNewPortfolioWizard({}, {});
        return;
    }
    std::vector<CPortfolio*> open;
    for (const auto& p : m_portfolios)
        open.push_back(p.get());
    AddPortDlg dialog(open, this);
    if (Dialogs::execModal(dialog) != QDialog::Accepted)
        return;
    if (dialog.RunWizard()) {
        m_settings.m_useWizard = true;
        RunNewPortfolioWizard(dialog.Name(), dialog.BalanceText());
        return;
    }
    std::unique_ptr<CPortfolio> created = dialog.TakeCreated();
    if (!created)
        return;
    CPortfolio* p = created.get();
    m_portfolios.push_back(std::move(created));
    p->RecalcTotals();
    p->m_fileInfo->MarkChanged();
    AddPortfolioToTree(p);
    m_tree->setCurrentItem(static_cast<QTreeWidgetItem*>(p->m_treeItem));
    EnablePortfolioButtons(true);
}

void MainPopUp::RecordCashTransaction()
{
    std::vector<CPortfolio*> open;
    for (const auto& p : m_portfolios)
        if (p->m_open)
            open.push_back(p.get());
    if (open.empty())
        return;
    CAddCashTrans dialog(open, m_current, this);
    if (Dialogs::execModal(dialog) != QDialog::Accepted || !dialog.ChosenPortfolio())
        return;
    // The lists show the portfolio that took the transaction.
    auto* item = static_cast<QTreeWidgetItem*>(dialog.ChosenPortfolio()->m_treeItem);
    if (item && m_tree->currentItem() != item)
        m_tree->setCurrentItem(item);
    else
        OnTreeSelChanged();
}

void MainPopUp::OpenPortfolios()
{
    FileDialogOptions options;
    options.title = kOpenTitle;
    options.filter = kFileFilter;
    options.defaultExt = kExtension;
    options.initialDir = CHalvRegBase().GetBaseFolder();
    options.flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR;
    std::vector<CPortfolio*> read;
    for (const QString& path : Dialogs::getOpenFileNames(this, options)) {
        std::vector<CPortfolio*> open;
        for (const auto& p : m_portfolios)
            open.push_back(p.get());
        auto portfolio = ReadPortfolioFile(path, open, nullptr);
        if (!portfolio)
            continue;
        CPortfolio* p = portfolio.get();
        p->RecalcTotals();
        p->m_fileInfo->SetModified(false);
        m_portfolios.push_back(std::move(portfolio));
        AddPortfolioToTree(p);
        AddInvestmentsToTree(p);
        read.push_back(p);
    }
    if (read.size() > 1) {
        ExpandPortfoliosWithInvestments();
        if (m_tree->topLevelItemCount() > 0)
            m_tree->setCurrentItem(m_tree->topLevelItem(0));
    } else if (read.size() == 1) {
        auto* item = static_cast<QTreeWidgetItem*>(read.front()->m_treeItem);
        if (item->childCount() > 0)
            item->setExpanded(true);
        m_tree->setCurrentItem(item);
    }
    if (!m_portfolios.empty())
        EnablePortfolioButtons(true);
    if (!read.empty())
        RequestQuotes();
}

bool MainPopUp::SavePortfolio()
{
    GetCurrentSelection();
    return Save(m_current);
}

bool MainPopUp::SavePortfolioAs()
{
    GetCurrentSelection();
    if (!m_current) {
        messageBox(this, kSelectToSaveText, kCaption, MB_OK);
        return false;
    }
    return SaveAs(m_current);
}

bool MainPopUp::Save(CPortfolio* p)
{
    if (!p) {
        messageBox(this, kSelectToSaveText, kCaption, MB_OK);
        return false;
    }
    if (p->m_filePath.isEmpty() || p->m_nameChanged)
        return SaveAs(p);
    return WriteTo(p, p->m_filePath);
}

bool MainPopUp::SaveAs(CPortfolio* p)
{
    // A renamed portfolio is still proposed under its old file name.
    const QFileInfo file(p->m_filePath);
    const QString proposed = p->m_filePath.isEmpty() ? p->m_name + QLatin1Char('.') + kExtension : file.fileName();
    CPortFileDialog dialog(proposed, OpenPortfolioList(), p, this);
    dialog.SetTitle(kSaveTitle);
    dialog.SetInitialFolder(p->m_filePath.isEmpty() ? CHalvRegBase().GetBaseFolder() : file.absolutePath());
    if (!dialog.DoModal())
        return false;
    return WriteTo(p, dialog.ChosenPath());
}

bool MainPopUp::WriteTo(CPortfolio* p, const QString& path)
{
    // The whole file is written anew and renamed over the old one, so a
    // rewrite never deletes the old file first, and a failed write leaves it
    // and the portfolio's changed state as they were.
    // Another window or program saved the file since it was read here.
    if (PortfolioFile::ChangedSinceRead(*p, path)
        && messageBox(this, kChangedOnDiskText.arg(path), kCaption, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    QString error;
    if (!p->Save(path, &error)) {
        qCWarning(lcPortfolio) << "cannot save" << path << error;
        messageBox(this, error, kCaption, MB_OK | MB_ICONSTOP);
        return false;
    }
    return true;
}

void MainPopUp::AskToSaveChanges()
{
    if (m_askedToSave)
        return;
    m_askedToSave = true;
    for (const auto& p : m_portfolios) {
        if (p->m_open && p->m_fileInfo->IsModified()
            && messageBox(nullptr, kSaveOnCloseText.arg(p->m_name), kCaption, MB_YESNO | MB_ICONQUESTION)
                   == IDYES)
            Save(p.get());
    }
}

void MainPopUp::SaveSettings()
{
    const bool allClosed = m_closedCount == int(m_portfolios.size());
    if (!allClosed) {
        AskToSaveChanges();
        for (const auto& p : m_portfolios) {
            if (!p->m_open)
                continue;
            if (!p->m_filePath.isEmpty())
                m_files.AddFile(p->m_filePath);
        }
    }
    for (const auto& p : m_portfolios)
        p->m_open = false;
    m_settings.m_treeWidth = m_panes.treeWidth;
    m_settings.m_topHeight = m_panes.summaryHeight;
    m_settings.m_windowRect = rect();
    m_settings.m_topColumns = m_defaultSummary.m_columnText;
    m_settings.m_btmColumns = m_defaultDetail.m_columnText;
    m_settings.Save(m_files, allClosed);
}

void MainPopUp::DestroyWindow()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    SaveSettings();
    m_closing = true;
    g_windows.removeAll(m_wnd.hwnd());
    if (g_windowCount == 1 && g_socket) {
        if (g_socket->IsConnected())
            SendFeedRequest(kEndRequest, &m_wnd, WM_FEED_END_REPLY);
        // Close shuts the socket down and waits for its reader to end.
        g_socket->Close();
    }
    m_summary->clear();
    m_detail->clear();
    m_tree->clear();
    m_current = nullptr;
    m_currentInvestment = nullptr;
    for (auto& p : m_portfolios)
        p->DeleteAll();
    m_portfolios.clear();
    m_files.Clear();
    if (auto* control = qobject_cast<HostedControl*>(parentWidget()))
        sendMessage(control->hwnd(), WM_LEDGERA_WINDOW_CLOSED, 0, 0);
    m_wnd.destroyWindow();
}

// ---------------------------------------------------------------- feed link

void MainPopUp::StartFeedLink()
{
    if (g_windowCount != 1) {
        postMessage(m_wnd.hwnd(), WM_FEED_CONNECT_RESULT, 1, -99);
        return;
    }
    g_socket = std::make_unique<CBrxSock>();
    g_socket->SetAcknowledge(false);
    SetProcessFeedSocket(g_socket.get());
    m_ownsSocket = true;
    if (!g_socket->Create()) {
        g_socket->ShowError(kSocketErrorText);
        m_link.SetAbsent();
        return;
    }
    // The window shows before the link is tried.
    QTimer::singleShot(0, this, &MainPopUp::StartConnect);
}

void MainPopUp::StartConnect()
{
    if (g_socket && !m_closing) {
        m_link.SetConnecting();
        g_socket->StartConnect(Corewell::GetLevel1Port(), m_wnd.hwnd());
    }
}

LResult MainPopUp::WindowProc(MsgId msg, WParam wParam, LParam lParam)
{
    const char* line = reinterpret_cast<const char*>(lParam);
    switch (msg) {
    case WM_FEED_CONNECT_RESULT: OnConnectResult(wParam == 1, int(lParam)); return 0;
    case WM_FEED_QUOTE_LINE: OnQuoteLine(line); return 0;
    case WM_FEED_CHECKED_SYMBOLS: OnInvalidSymbols(line); return 0;
    case WM_FEED_LINK_STATUS: OnLinkLost(); return 0;
    default: return 0;
    }
}

void MainPopUp::OnConnectResult(bool connected, int error)
{
    if (m_closing)
        return;
    if (!connected) {
        if (m_attempts >= kConnectAttempts) {
            m_link.SetAbsent();
            messageBox(this, kCannotConnectText.arg(error), kCaption, MB_OK | MB_ICONSTOP);
            return;
        }
        ++m_attempts;
        if (messageBox(this, kRetryText.arg(m_attempts), kCaption, MB_YESNO | MB_ICONSTOP) == IDYES)
            StartConnect();
        else
            m_link.SetAbsent();
        return;
    }
    if (g_socket && g_socket->IsConnected())
        m_link.SetLive();
    SendFeedRequest(kClientNameRequest, &m_wnd, WM_FEED_CLIENT_NAME_REPLY);
    if (!Corewell::IsSuiteRunning(1)) {
        messageBox(this, kLoginText, kLoginCaption, MB_OK | MB_ICONSTOP);
        return;
    }
    RequestQuotes();
}

void MainPopUp::OnLinkLost()
{
    if (m_closing)
        return;
    qCWarning(lcPortfolio) << "the feed link ended; prices stop";
    m_link.SetLost();
}

void MainPopUp::ShowLinkState()
{
    const bool down = m_link.IsDown();
    m_linkStatus->setText(m_link.StatusText());
    m_linkStatus->setVisible(down);
    FeedLinkState::MarkStale(m_summary, down);
}

bool MainPopUp::RequestQuotes()
{
    CBrxSock* socket = ProcessFeedSocket();
    if (!socket || !socket->IsConnected())
        return false;
    for (const auto& p : m_portfolios) {
        if (!p->m_open)
            continue;
        for (auto& i : p->m_investments)
            if (i->m_active) {
                m_symbols.AddInvestment(i.get());
                i->m_quoted = true;
            }
    }
    const QString text = m_symbols.BuildWatchText();
    if (text.isEmpty())
        return true;
    return SendFeedRequest(text.toStdString(), &m_wnd, WM_FEED_QUOTE_LINE);
}

void MainPopUp::ValidateSymbols()
{
    CBrxSock* socket = ProcessFeedSocket();
    if (!socket || !socket->IsConnected())
        return;
    const QString text = m_symbols.BuildWatchText();
    if (text.isEmpty() || !SendFeedRequest(text.toStdString(), &m_wnd, WM_FEED_CHECKED_SYMBOLS))
        return;
    // What was asked for counts as quoted, so the next filling of the lists
    // does not ask (and draw the feed's refusal box) again.
    for (const auto& p : m_portfolios)
        for (auto& i : p->m_investments)
            if (i->m_active && i->m_filed)
                i->m_quoted = true;
}

void MainPopUp::OnQuoteLine(const char* line)
{
    m_quoteReceived = true;
    if (!line || m_closing)
        return;
    const int rows = m_summary->RowCount();
    if (rows == 0 || (rows == 2 && m_summary->FindRow(kTotalsRow) >= 0))
        return;
    QString symbol, price;
    if (!ParseQuoteLine(line, symbol, price))
        return;
    // A last price that is no price leaves the one shown.
    if (!CPriceText(price).HasValue()) {
        qCDebug(lcPortfolio) << "quote line without a usable last price:" << line;
        return;
    }
    m_symbols.SetCurrentPrice(symbol, price);
    m_lastPrices.insert(symbol, price);
    if (!m_current)
        return;
    for (int row = 0; row < m_summary->RowCount(); ++row) {
        const quint64 data = m_summary->RowData(row);
        if (IsMarkerRow(data))
            continue;
        auto* investment = reinterpret_cast<CInvestment*>(quintptr(data));
        if (investment->m_symbol != symbol)
            continue;
        investment->UpdateMarketValue();
        UpdatePriceColumns(row, m_current, investment);
        const int totals = m_summary->FindRow(kTotalsRow);
        if (totals >= 0) {
            m_current->RecalcMarketTotals();
            UpdatePriceColumns(totals, m_current, nullptr);
        }
        break;
    }
}

void MainPopUp::OnInvalidSymbols(const char* line)
{
    if (!line || m_closing)
        return;
    const QString text = CheckedSymbolsText(line);
    if (!text.isEmpty())
        messageBox(this, text, kCaption, MB_OK | MB_ICONSTOP);
}

// ---------------------------------------------------------------- lists

void MainPopUp::BuildColumns(bool keepColumns, int mode, CPortfolio* portfolio)
{
    const CColumnInfo& summary = portfolio ? *portfolio->m_summaryColumns : m_defaultSummary;
    const CColumnInfo& detail = portfolio ? *portfolio->m_detailColumns : m_defaultDetail;
    auto build = [&](CPortList* list, const CColumnInfo& columns, bool measured) {
        list->clear();
        if (keepColumns)
            return;
        list->setColumnCount(int(columns.m_names.size()));
        list->setHeaderLabels(columns.m_names);
        const QFontMetrics fm(list->font());
        for (int i = 0; i < columns.m_names.size(); ++i) {
            const QString& name = columns.m_names[i];
            list->headerItem()->setTextAlignment(i, ListAlign(name));
            const int header = fm.horizontalAdvance(name) + (name == kNetPositionColumn ? kNetPositionExtra : kHeaderExtra);
            // A stored width never cuts the column's own name.
            list->setColumnWidth(i, measured ? header : std::max(columns.GetColumnWidth(name), header));
        }
    };
    if (mode != kDetail)
        build(m_summary, summary, true);
    if (mode != kSummary) {
        build(m_detail, detail, false);
        // Fresh columns have their stored widths: the marks need room again.
        if (!keepColumns)
            m_firstColumnWidened = false;
    }
    if (portfolio) {
        portfolio->m_totalsRow = -1;
        if (!keepColumns && mode != kSummary)
            portfolio->m_cashBalanceColumn = -1;
    }
}

bool MainPopUp::FillLists(CPortfolio* portfolio, bool portfolioNodeSelected, int mode)
{
    const bool summaryColumns = m_summary->columnCount() > 0, detailColumns = m_detail->columnCount() > 0;
    if (summaryColumns && !detailColumns)
        mode = kSummary;
    else if (!summaryColumns && detailColumns)
        mode = kDetail;
    else if (!summaryColumns)
        return false;
    const bool doSummary = mode != kDetail, doDetail = mode != kSummary;
    auto widths = [](CPortList* list) {
        QList<int> w;
        for (int i = 0; i < list->columnCount(); ++i)
            w.append(list->columnWidth(i));
        return w;
    };
    const QList<int> summaryWidths = widths(m_summary), detailWidths = widths(m_detail);
    if (doSummary)
        m_summary->clear();
    if (doDetail)
        m_detail->clear();
    if (portfolio)
        portfolio->m_totalsRow = -1;
    if (!IsOpen(portfolio))
        return detailColumns;

    if (doSummary)
        m_summary->SetTextColor(FromColorRef(portfolio->m_summaryColor));
    if (doDetail)
        m_detail->SetTextColor(FromColorRef(portfolio->m_detailColor));
    bool unquoted = false;
    for (auto& i : portfolio->m_investments) {
        if (!i->m_active)
            continue;
        if (!i->m_filed)
            m_symbols.AddInvestment(i.get());
        // A symbol the feed never priced has no market value, not one of 0.
        // An investment read or added after its symbol was priced takes
        // that price rather than showing none.
        const auto last = m_lastPrices.constFind(i->m_symbol);
        if (last != m_lastPrices.cend() && i->m_currentPriceText != *last)
            i->m_currentPriceText = *last;
        if (last != m_lastPrices.cend())
            i->UpdateMarketValue();
        if (!i->m_quoted)
            unquoted = true;
    }
    int widen = 0;
    if (portfolioNodeSelected) {
        if (doSummary) {
            for (auto& i : portfolio->m_investments) {
                if (!i->m_active)
                    continue;
                AddSummaryRow(i.get(), -1);
                UpdatePriceColumns(m_summary->RowCount() - 1, portfolio, i.get());
            }
            SetTotalsRows(portfolio->m_showTotals, portfolio);
            if (portfolio->m_totalsRow >= 0) {
                portfolio->RecalcMarketTotals();
                UpdatePriceColumns(m_summary->FindRow(kTotalsRow), portfolio, nullptr);
            }
        }
        if (doDetail) {
            if (portfolio->m_showCash && portfolio->m_detailSortKey == kDateColumn && portfolio->m_detailAscending) {
                SetCashBalanceColumn(true, portfolio);
                SetOpeningBalanceRow(true, portfolio);
            } else if (!portfolio->m_showCash) {
                if (m_detail->ColumnIndex(kCashBalanceColumn) >= 0)
                    SetCashBalanceColumn(false, portfolio);
                else
                    SetOpeningBalanceRow(false, portfolio);
            }
            if (!portfolio->m_allTransactions.empty())
                AddDetailRows(portfolio, nullptr);
            if (m_rowMarked && !m_dateResort && !m_firstColumnWidened)
                widen = kMarkWidening;
        }
    } else {
        SetCashBalanceColumn(false, portfolio);
        if (m_currentInvestment) {
            if (doSummary) {
                AddSummaryRow(m_currentInvestment, -1);
                UpdatePriceColumns(0, portfolio, m_currentInvestment);
            }
            if (doDetail) {
                AddDetailRows(portfolio, m_currentInvestment);
                if (m_rowMarked && !m_firstColumnWidened)
                    widen = kInvestmentMarkWidening;
            }
        }
    }
    if (unquoted && ProcessFeedSocket())
        ValidateSymbols();
    auto restore = [](CPortList* list, const QList<int>& w) {
        for (int i = 0; i < std::min(int(w.size()), list->columnCount()); ++i)
            list->setColumnWidth(i, w[i]);
    };
    if (doSummary)
        restore(m_summary, summaryWidths);
    if (doDetail)
        restore(m_detail, detailWidths);
    // "Opening Balance" is shown whole.
    if (doDetail && m_detail->FindRow(kOpeningRow) >= 0) {
        const int column = std::max(0, m_detail->ColumnIndex(kTransactionColumn));
        const int room = m_detail->fontMetrics().horizontalAdvance(kOpeningText) + kHeaderExtra;
        if (m_detail->columnWidth(column) < room)
            m_detail->setColumnWidth(column, room);
    }
    // The marks need room in the first column, once.
    if (widen > 0) {
        m_detail->setColumnWidth(0, m_detail->columnWidth(0) + widen);
        m_firstColumnWidened = true;
    }
    m_shownItem = m_tree->currentItem();
    return detailColumns;
}

void MainPopUp::AddSummaryRow(CInvestment* investment, int index)
{
    if (m_summary->columnCount() == 0)
        return;
    QTreeWidgetItem* item = m_summary->InsertRow(index, DataOf(investment));
    const QStringList names = m_summary->ColumnNames();
    for (int c = 0; c < names.size(); ++c)
        item->setText(c, SummaryCellText(*investment, names[c]));
}

std::vector<CTrans*> MainPopUp::TransactionsByPlace(const CPortfolio* portfolio) const
{
    return std::vector<CTrans*>(portfolio->m_allTransactions.begin(), portfolio->m_allTransactions.end());
}

void MainPopUp::AddDetailRows(CPortfolio* portfolio, CInvestment* investment)
{
    const bool whole = investment == nullptr;
    int row = m_detail->FindRow(kOpeningRow) >= 0 ? 1 : 0;
    const int cashColumn = m_detail->ColumnIndex(kCashBalanceColumn);
    const bool balance = whole && portfolio->m_showCash && cashColumn >= 0;
    double running = StartingCashBalance(*portfolio);
    const QStringList names = m_detail->ColumnNames();
    auto listed = [&](const CTrans* t) { return t->m_active && (whole || t->m_investment == investment); };
    auto marked = [](const CTrans* t) { return t->HasAnnotation() && !t->AnnotationText().isEmpty(); };
    // Rows show marks, the blank one too, only where some row has a note.
    const bool marks = std::any_of(portfolio->m_allTransactions.begin(), portfolio->m_allTransactions.end(),
                                   [&](const CTrans* t) { return listed(t) && marked(t); });
    quint64 place = 0;
    for (const CTrans* t : portfolio->m_allTransactions) {
        const quint64 at = place++;
        if (!listed(t))
            continue;
        QTreeWidgetItem* item = m_detail->InsertRow(row++, at);
        for (int c = 0; c < names.size(); ++c)
            if (c != cashColumn)
                item->setText(c, DetailCellText(*t, names[c]));
        if (marks)
            item->setIcon(0, MarkIcon(marked(t) ? (t->IsCash() ? 2 : 0) : 1));
        if (marked(t)) {
            item->setToolTip(0, t->AnnotationText());
            m_rowMarked = true;
        }
        if (balance) {
            running += t->m_total;
            item->setText(cashColumn, CashBalanceText(running));
            item->setTextAlignment(cashColumn, ListAlign(kCashBalanceColumn));
        }
    }
}

void MainPopUp::SetTotalsRows(bool show, CPortfolio* portfolio)
{
    auto hide = [&] {
        m_summary->RemoveRow(kBlankRow);
        m_summary->RemoveRow(kTotalsRow);
        if (portfolio)
            portfolio->m_totalsRow = -1;
    };
    if (!show || !portfolio)
        return hide();
    if (m_summary->FindRow(kBlankRow) < 0) {
        m_summary->InsertRow(-1, kBlankRow);
        QTreeWidgetItem* totals = m_summary->InsertRow(-1, kTotalsRow);
        totals->setText(0, kTotalsText);
        QFont bold = m_summary->font();
        bold.setBold(true);
        for (int c = 0; c < m_summary->columnCount(); ++c)
            totals->setFont(c, bold);
    }
    const int row = m_summary->FindRow(kTotalsRow);
    portfolio->m_totalsRow = row;
    bool any = false;
    const QStringList names = m_summary->ColumnNames();
    for (int c = 0; c < names.size(); ++c) {
        const QString& name = names[c];
        QString text;
        if (name == kNetPositionColumn)
            text = FormatAmount(portfolio->m_totalShares, 4);
        else if (name == kRealizedColumn)
            text = portfolio->m_realizedTotalText;
        else if (name == kUnrealizedColumn)
            text = portfolio->m_unrealizedTotalText;
        else if (name == kMarketValueColumn)
            text = portfolio->m_marketValueTotalText;
        else
            continue;
        any = true;
        m_summary->SetCellText(row, c, text);
    }
    if (!any)
        hide();
}

void MainPopUp::SetOpeningBalanceRow(bool show, CPortfolio* portfolio)
{
    if (!show) {
        m_detail->RemoveRow(kOpeningRow);
        return;
    }
    if (m_detail->FindRow(kOpeningRow) >= 0)
        return;
    QTreeWidgetItem* item = m_detail->InsertRow(0, kOpeningRow);
    const int transaction = std::max(0, m_detail->ColumnIndex(kTransactionColumn));
    item->setText(transaction, kOpeningText);
    const int cash = m_detail->ColumnIndex(kCashBalanceColumn);
    if (cash >= 0) {
        item->setText(cash, FormatAmount(portfolio->m_openingBalance, 2));
        item->setTextAlignment(cash, ListAlign(kCashBalanceColumn));
    }
}

void MainPopUp::SetCashBalanceColumn(bool show, CPortfolio* portfolio)
{
    const int at = m_detail->ColumnIndex(kCashBalanceColumn);
    if (!show) {
        if (at >= 0 && at == m_detail->columnCount() - 1)
            m_detail->setColumnCount(at);
        portfolio->m_cashBalanceColumn = -1;
        return;
    }
    if (at >= 0) {
        portfolio->m_cashBalanceColumn = at;
        return;
    }
    const int column = m_detail->columnCount();
    m_detail->setColumnCount(column + 1);
    m_detail->headerItem()->setText(column, kCashBalanceColumn);
    m_detail->headerItem()->setTextAlignment(column, ListAlign(kCashBalanceColumn));
    m_detail->setColumnWidth(column, portfolio->m_detailColumns->GetColumnWidth(kCashBalanceColumn));
    portfolio->m_cashBalanceColumn = column;
}

void MainPopUp::UpdatePriceColumns(int row, CPortfolio* portfolio, CInvestment* investment)
{
    if (!portfolio || row < 0)
        return;
    const CColumnInfo& columns = *portfolio->m_summaryColumns;
    if (investment) {
        const bool priced = m_lastPrices.contains(investment->m_symbol);
        m_summary->SetCellText(row, columns.m_currentPriceColumn, priced ? investment->m_currentPriceText : QString());
        m_summary->SetCellText(row, columns.m_marketValueColumn, priced ? investment->m_marketValueText : QString());
        m_summary->SetCellText(row, columns.m_unrealizedColumn, priced ? investment->m_unrealizedPLText : QString());
        return;
    }
    // Compared with what the cell shows, so another portfolio's totals never
    // stay in it.
    m_summary->SetCellText(row, columns.m_marketValueColumn, portfolio->m_marketValueTotalText);
    m_summary->SetCellText(row, columns.m_unrealizedColumn, portfolio->m_unrealizedTotalText);
}

// ---------------------------------------------------------------- sorting

namespace {

// The column and direction of a click: the column's flag says how it was
// last sorted, and the click goes the other way (ascending the first time).
bool TakeClick(CPortfolio* p, CColumnInfo& columns, const QString& name, QString& key, bool& ascending)
{
    if (name != key)
        p->m_fileInfo->MarkChanged();
    if (columns.m_ascending.size() != std::size_t(columns.m_count))
        columns.ClearSortFlags();
    const qsizetype at = columns.m_names.indexOf(name);
    const int flag = at >= 0 ? columns.m_ascending[std::size_t(at)] : 0;
    ascending = flag != 1;
    columns.SetSortAscending(name, ascending);
    key = name;
    return true;
}

} // namespace

void MainPopUp::SortSummaryList(int clickedColumn)
{
    CPortfolio* p = m_current;
    if (!p)
        return;
    if (clickedColumn >= 0)
        TakeClick(p, *p->m_summaryColumns, m_summary->headerItem()->text(clickedColumn), p->m_summarySortKey,
                  p->m_summaryAscending);
    const QString key = p->m_summarySortKey;
    const bool ascending = p->m_summaryAscending;
    m_summary->RemoveRow(kBlankRow);
    m_summary->RemoveRow(kTotalsRow);
    p->m_totalsRow = -1;
    if (m_summary->RowCount() >= 2)
        m_summary->SortRows([&](quint64 a, quint64 b) {
            return CompareInvestments(*reinterpret_cast<CInvestment*>(quintptr(a)),
                                      *reinterpret_cast<CInvestment*>(quintptr(b)), key, ascending)
                   < 0;
        });
    if (p->m_showTotals && m_portfolioNodeSelected) {
        SetTotalsRows(true, p);
        UpdatePriceColumns(m_summary->FindRow(kTotalsRow), p, nullptr);
    }
}

void MainPopUp::RefillDetailByDate(CPortfolio* portfolio)
{
    m_dateResort = true;
    FillLists(portfolio, m_portfolioNodeSelected, kDetail);
    m_dateResort = false;
}

void MainPopUp::SortDetailList(int clickedColumn)
{
    CPortfolio* p = m_current;
    if (!p)
        return;
    if (clickedColumn >= 0) {
        const QString name = m_detail->headerItem()->text(clickedColumn);
        if (name == kCashBalanceColumn)
            return;
        TakeClick(p, *p->m_detailColumns, name, p->m_detailSortKey, p->m_detailAscending);
    }
    const QString key = p->m_detailSortKey;
    const bool ascending = p->m_detailAscending;
    if (key == kDateColumn && ascending) {
        RefillDetailByDate(p);
        return;
    }
    SetOpeningBalanceRow(false, p);
    SetCashBalanceColumn(false, p);
    if (m_detail->RowCount() < 2)
        return;
    const std::vector<CTrans*> byPlace = TransactionsByPlace(p);
    auto at = [&](quint64 place) { return place < byPlace.size() ? byPlace[std::size_t(place)] : nullptr; };
    m_detail->SortRows([&](quint64 a, quint64 b) {
        const CTrans* ta = at(a);
        const CTrans* tb = at(b);
        return ta && tb && CompareTransactions(*ta, *tb, key, ascending) < 0;
    });
}

// ---------------------------------------------------------------- report

void MainPopUp::PrintReport()
{
    CPortfolio* p = m_current;
    if (!p)
        return;
    if (m_summary->RowCount() == 0 && m_detail->RowCount() == 0) {
        messageBox(this, kEmptyListsText, kCaption, MB_OK);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    PrintDialogOptions options;
    options.flags = PD_NOPAGENUMS | PD_NOSELECTION | PD_HIDEPRINTTOFILE;
    if (Dialogs::print(this, printer, options) != IDOK)
        return;

    CLedgeraReport report;
    report.m_name = p->m_name;
    report.m_summaryColumns = m_summary->ColumnNames();
    for (int row = 0; row < m_summary->RowCount(); ++row) {
        const quint64 data = m_summary->RowData(row);
        if (IsMarkerRow(data))
            continue;
        QStringList cells;
        for (int c = 0; c < m_summary->columnCount(); ++c)
            cells.append(m_summary->CellText(row, c));
        report.m_summaryRows.append(cells);
    }
    if (const int totals = m_summary->FindRow(kTotalsRow); totals >= 0) {
        report.m_totals = true;
        const QString first = report.m_summaryColumns.value(0);
        for (int c = 0; c < m_summary->columnCount(); ++c)
            report.m_totalsRow.append(c == 0 && first != kSymbolColumn && first != kCostBasisColumn
                                              && first != kCurrentPriceColumn
                                          ? QString()
                                          : m_summary->CellText(totals, c));
    }
    // The printout shows the running balance of a date-ordered list even
    // where the list leaves its column out.
    QStringList detailColumns = m_detail->ColumnNames();
    int cashColumn = int(detailColumns.indexOf(kCashBalanceColumn));
    const bool withCash = p->m_showCash && p->m_detailSortKey == kDateColumn && p->m_detailAscending
                          && m_portfolioNodeSelected;
    if (withCash && cashColumn < 0) {
        detailColumns.append(kCashBalanceColumn);
        cashColumn = int(detailColumns.size()) - 1;
    }
    if (!p->m_allTransactions.empty()) {
        const std::vector<CTrans*> byPlace = TransactionsByPlace(p);
        double running = StartingCashBalance(*p);
        for (int row = 0; row < m_detail->RowCount(); ++row) {
            const quint64 data = m_detail->RowData(row);
            if (data == kOpeningRow)
                continue;
            QStringList cells;
            for (int c = 0; c < detailColumns.size(); ++c)
                cells.append(c < m_detail->columnCount() ? m_detail->CellText(row, c) : QString());
            if (withCash) {
                if (data < byPlace.size())
                    running += byPlace[std::size_t(data)]->m_total;
                cells[cashColumn] = CashBalanceText(running);
            }
            report.m_detailRows.append(cells);
        }
    }
    report.m_detailColumns = detailColumns;
    report.m_opening = withCash;
    report.m_openingBalance = FormatAmount(p->m_openingBalance, 2);
    if (!report.Print(printer))
        messageBox(this, kPrintFailedText, kCaption, MB_OK | MB_ICONSTOP);
}

// ---------------------------------------------------------------- commands

std::vector<CPortfolio*> MainPopUp::OpenPortfolioList() const
{
    std::vector<CPortfolio*> open;
    for (const auto& p : m_portfolios)
        if (p->m_open)
            open.push_back(p.get());
    return open;
}

void MainPopUp::MarkChanged(CPortfolio* portfolio, bool rewrite)
{
    portfolio->m_fileInfo->MarkChanged();
    if (rewrite && !portfolio->m_filePath.isEmpty())
        portfolio->m_fileInfo->m_rewrite = true;
}

void MainPopUp::RemoveTreeItem(void*& pointer)
{
    auto* item = static_cast<QTreeWidgetItem*>(pointer);
    pointer = nullptr;
    if (!item)
        return;
    for (int i = 0; i < item->childCount(); ++i)
        m_tree->ForgetItem(item->child(i));
    m_tree->ForgetItem(item);
    delete item;
}

CTrans* MainPopUp::DetailTransaction(int row) const
{
    if (!m_current || row < 0 || row >= m_detail->RowCount())
        return nullptr;
    const quint64 place = m_detail->RowData(row);
    if (place == kOpeningRow || place >= m_current->m_allTransactions.size())
        return nullptr;
    return *std::next(m_current->m_allTransactions.begin(), qsizetype(place));
}

CInvestment* MainPopUp::SummaryInvestment(int row) const
{
    if (row < 0 || row >= m_summary->RowCount())
        return nullptr;
    const quint64 data = m_summary->RowData(row);
    return IsMarkerRow(data) ? nullptr : reinterpret_cast<CInvestment*>(quintptr(data));
}

CInvestment* MainPopUp::TargetInvestment() const
{
    if (m_menuContext == kTreeContext)
        return m_currentInvestment;
    QTreeWidgetItem* row = m_summary->currentItem();
    if (CInvestment* investment = row ? SummaryInvestment(m_summary->indexOfTopLevelItem(row)) : nullptr)
        return investment;
    return m_menuContext == kNoContext ? m_currentInvestment : nullptr;
}

void MainPopUp::GetCurrentSelection()
{
    if (m_tree->topLevelItemCount() == 0)
        return;
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item) {
        item = m_tree->topLevelItem(0);
        m_tree->setCurrentItem(item);
    }
    if (item->parent()) {
        m_currentInvestment = PointerOf<CInvestment>(item);
        m_current = PointerOf<CPortfolio>(item->parent());
        m_portfolioNodeSelected = false;
    } else {
        m_currentInvestment = nullptr;
        m_current = PointerOf<CPortfolio>(item);
        m_portfolioNodeSelected = true;
    }
}

void MainPopUp::SelectListRow(CPortList* list, int index)
{
    const int rows = list->RowCount();
    if (rows == 0)
        return;
    if (index < 0 || index >= rows)
        index = rows - 1;
    QTreeWidgetItem* item = list->topLevelItem(index);
    list->setCurrentItem(item);
    list->scrollToItem(item);
    list->setFocus();
    if (list == m_detail)
        m_selectedDetailRow = index;
}

void MainPopUp::SelectTransactionRow(const CTrans* trans)
{
    if (!m_current)
        return;
    quint64 place = 0;
    for (const CTrans* t : m_current->m_allTransactions) {
        if (t == trans) {
            if (const int row = m_detail->FindRow(place); row >= 0)
                SelectListRow(m_detail, row);
            break;
        }
        ++place;
    }
    if (trans->m_investment)
        if (const int row = m_summary->FindRow(DataOf(trans->m_investment)); row >= 0)
            m_summary->setCurrentItem(m_summary->topLevelItem(row));
}

QMenu* MainPopUp::OpenContextMenu(QWidget* view, QPoint pos)
{
    using Place = CPortfolioMenus::Place;
    using Row = CPortfolioMenus::Row;
    GetCurrentSelection();
    CPortfolioMenus::Menu menu = CPortfolioMenus::kMainMenu;
    bool onNode = false;
    auto rowAt = [pos](CPortList* list) {
        QTreeWidgetItem* item = pos.x() >= 0 ? list->itemAt(pos) : nullptr;
        if (item)
            list->setCurrentItem(item);
        else
            item = list->currentItem();
        return item ? list->indexOfTopLevelItem(item) : -1;
    };
    if (view == m_tree && m_tree->topLevelItemCount() > 0) {
        if (QTreeWidgetItem* item = pos.x() >= 0 ? m_tree->itemAt(pos) : nullptr) {
            m_tree->setCurrentItem(item);
            GetCurrentSelection();
        }
        m_menuContext = kTreeContext;
        onNode = m_currentInvestment == nullptr;
        menu = CPortfolioMenus::MenuFor(Place::Tree, onNode ? Row::Portfolio : Row::Investment);
    } else if (view == m_detail && m_detail->RowCount() > 0) {
        m_menuContext = kDetailContext;
        const int row = rowAt(m_detail);
        m_selectedDetailRow = row;
        Row kind = Row::None;
        if (row >= 0) {
            const CTrans* t = DetailTransaction(row);
            kind = m_detail->RowData(row) == kOpeningRow ? Row::OpeningBalance
                   : !t                                 ? Row::None
                   : t->IsCash()                        ? Row::CashTransaction
                                                        : Row::ShareTransaction;
        }
        menu = CPortfolioMenus::MenuFor(Place::DetailList, kind);
    } else if (view == m_summary && m_summary->RowCount() > 0) {
        m_menuContext = kSummaryContext;
        const CInvestment* investment = SummaryInvestment(rowAt(m_summary));
        menu = CPortfolioMenus::MenuFor(Place::SummaryList, investment ? Row::Investment : Row::None);
    } else {
        m_menuContext = kNoContext;
    }
    QMenu* popup = BuildContextMenu(menu, this, onNode);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    auto* scroll = qobject_cast<QAbstractScrollArea*>(view);
    const QPoint at = pos.x() < 0 && pos.y() < 0 ? QCursor::pos()
                      : scroll                   ? scroll->viewport()->mapToGlobal(pos)
                                                 : view->mapToGlobal(pos);
    popup->popup(at);
    return popup;
}

void MainPopUp::RunCommand(int id)
{
    switch (id) {
    case ID_ADD_NEW: AddNewPortfolio(); break;
    case ID_OPEN: OpenPortfolios(); break;
    case ID_CLOSE: ClosePortfolio(); break;
    case ID_SAVE: SavePortfolio(); break;
    case ID_SAVE_AS: SavePortfolioAs(); break;
    case ID_EDIT_NAME: EditPortfolioName(); break;
    case ID_DELETE: DeletePortfolio(); break;
    case ID_PRINT_REPORT: PrintReport(); break;
    case ID_RECORD_INVESTMENT: RecordNewInvestment(); break;
    case ID_RECORD_CASH:
    case ID_CASH_RECORD_CASH: RecordCashTransaction(); break;
    case ID_CHANGE_OPENING:
    case ID_OPENING_CHANGE: ChangeOpeningBalance(); break;
    case ID_PROPERTIES: ShowProperties(); break;
    case ID_INV_RECORD_TRANSACTION:
        GetCurrentSelection();
        if (m_menuContext == kTreeContext || m_menuContext == kSummaryContext)
            RecordTransactionFor(m_current, TargetInvestment());
        break;
    case ID_RECORD_TRANSACTION:
        GetCurrentSelection();
        if (const CTrans* t = DetailTransaction(m_selectedDetailRow))
            RecordTransactionFor(m_current, t->m_investment);
        break;
    case ID_EDIT_TRANSACTION: EditTransaction(); break;
    case ID_DELETE_TRANSACTION: DeleteTransaction(true); break;
    case ID_EDIT_CASH: EditCashTransaction(); break;
    case ID_DELETE_CASH: DeleteTransaction(false); break;
    case ID_TRANS_ANNOTATION:
    case ID_CASH_ANNOTATION: EditAnnotation(); break;
    case ID_EDIT_INVESTMENT_NAME: EditInvestmentName(); break;
    case ID_DELETE_INVESTMENT: DeleteInvestment(); break;
    case ID_HELP: ShowHelp(); break;
    default: break;
    }
}

void MainPopUp::ShowHelp()
{
    if (!Corewell::ShowHelpTopic(kHelpTopic))
        qCWarning(lcPortfolio) << "the help topic" << kHelpTopic << "could not be shown";
}

void MainPopUp::LetPortfolioGo(CPortfolio* p)
{
    p->m_open = false;
    ++m_closedCount;
    m_summary->clear();
    m_detail->clear();
    m_selectedDetailRow = -1;
    std::vector<CInvestment*> active;
    for (auto& i : p->m_investments)
        if (i->m_active)
            active.push_back(i.get());
    if (m_current == p) {
        m_current = nullptr;
        m_currentInvestment = nullptr;
    }
    RemoveTreeItem(p->m_treeItem);
    for (CInvestment* i : active) {
        m_symbols.RemoveInvestment(i);
        p->ClearInvestment(i);
    }
    p->RecalcTotals();
    if (m_tree->topLevelItemCount() == 0) {
        m_current = nullptr;
        m_currentInvestment = nullptr;
    } else if (!m_current) {
        GetCurrentSelection();
        RefreshLists();
    }
}

void MainPopUp::ClosePortfolio()
{
    GetCurrentSelection();
    CPortfolio* p = m_current;
    if (!p || !p->m_open) {
        messageBox(this, kSelectToCloseText, kCaption, MB_OK);
    } else {
        bool close = true;
        if (p->m_filePath.isEmpty() || p->m_fileInfo->IsModified()) {
            const int answer = messageBox(this, kSaveOnCloseText.arg(p->m_name), kConfirmCloseCaption,
                                          MB_YESNOCANCEL | MB_ICONQUESTION);
            close = answer == IDNO || (answer == IDYES && Save(p));
        }
        if (close) {
            const QString path = p->m_filePath;
            LetPortfolioGo(p);
            if (!path.isEmpty())
                m_files.RemoveFile(path);
        }
    }
    EnablePortfolioButtons(OpenCount() > 0);
}

void MainPopUp::DeletePortfolio()
{
    GetCurrentSelection();
    CPortfolio* p = m_current;
    if (!p || !p->m_open) {
        messageBox(this, kSelectToDeleteText, kCaption, MB_OK);
        return;
    }
    if (messageBox(this, kDeletePortfolioText.arg(p->m_name), kConfirmDeleteCaption, MB_YESNO | MB_ICONEXCLAMATION)
        != IDYES)
        return;
    LetPortfolioGo(p);
    const QString path = p->m_filePath;
    if (!path.isEmpty() && QFile::exists(path)) {
        if (!QFile::remove(path))
            qCWarning(lcPortfolio) << "cannot delete" << path;
        m_files.RemoveFile(path);
        p->m_filePath.clear();
    }
}

void MainPopUp::EditPortfolioName()
{
    GetCurrentSelection();
    if (!m_current || !m_portfolioNodeSelected || !m_current->m_treeItem) {
        messageBox(this, kSelectNameText, kCaption, MB_OK);
        return;
    }
    m_labelEdit = true;
    m_tree->editItem(static_cast<QTreeWidgetItem*>(m_current->m_treeItem));
}

void MainPopUp::EditInvestmentName()
{
    GetCurrentSelection();
    CInvestment* investment = TargetInvestment();
    if (!investment || !investment->m_treeItem) {
        messageBox(this, kSelectInvestmentEditText, kCaption, MB_OK);
        return;
    }
    m_labelEdit = true;
    m_tree->editItem(static_cast<QTreeWidgetItem*>(investment->m_treeItem));
}

void MainPopUp::OnTreeEndLabelEdit(QTreeWidgetItem* item)
{
    m_labelEdit = false;
    const QString typed = item->text(0);
    if (!item->parent()) {
        CPortfolio* p = PointerOf<CPortfolio>(item);
        if (!p)
            return;
        if (typed.isEmpty() || typed == p->m_name || !RenamePortfolio(p, typed))
            item->setText(0, p->m_name);
        return;
    }
    CInvestment* investment = PointerOf<CInvestment>(item);
    if (investment)
        RenameInvestment(investment, item, typed);
}

bool MainPopUp::RenamePortfolio(CPortfolio* p, const QString& name)
{
    for (CPortfolio* other : OpenPortfolioList())
        if (other != p && other->m_name == name) {
            if (messageBox(this, kDuplicateNameText.arg(name), kCaption, MB_YESNO | MB_ICONQUESTION) != IDYES)
                return false;
            break;
        }
    p->m_name = name;
    p->m_nameChanged = true;
    MarkChanged(p, true);
    return true;
}

void MainPopUp::RenameInvestment(CInvestment* investment, QTreeWidgetItem* item, const QString& typed)
{
    const QString old = investment->m_symbol;
    const QString symbol = typed.trimmed().toUpper();
    auto restore = [&] { item->setText(0, old); };
    if (typed.isEmpty() || symbol == old)
        return restore();
    const CTransEntry::Check check = CTransEntry::ValidateSymbol(symbol);
    if (!check.ok) {
        if (!check.message.isEmpty())
            messageBox(this, check.message, kCaption, MB_OK | MB_ICONEXCLAMATION);
        return restore();
    }
    CPortfolio* p = investment->m_portfolio;
    for (const auto& other : p->m_investments)
        if (other.get() != investment && other->m_active && other->m_symbol == symbol) {
            messageBox(this, kInvestmentInUseText.arg(symbol), kNameInUseCaption, MB_OK | MB_ICONEXCLAMATION);
            return restore();
        }
    item->setText(0, symbol);
    if (messageBox(this, kSymbolChangeText.arg(old, symbol), kCaption, MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES)
        return restore();
    m_symbols.RemoveInvestment(investment);
    investment->m_symbol = symbol;
    investment->SetTransName(symbol);
    investment->m_quoted = false;
    m_symbols.AddInvestment(investment);
    MarkChanged(p, true);
    if (auto* parent = item->parent(); parent && parent->childCount() > 1)
        parent->sortChildren(0, Qt::AscendingOrder);
    RefreshLists();
    if (const int row = m_summary->FindRow(DataOf(investment)); row >= 0)
        SelectListRow(m_summary, row);
    // The new symbol is watched at once.
    RequestQuotes();
}

void MainPopUp::RecordNewInvestment()
{
    GetCurrentSelection();
    CPortfolio* p = m_current;
    if (!p)
        return;
    AddTransName dialog(p, m_symbols, this);
    connect(&dialog, &AddTransName::investmentAdded, this, [this, p](CInvestment* investment) {
        AddInvestmentsToTree(p, investment);
        RefreshLists();
        if (const int row = m_summary->FindRow(DataOf(investment)); row >= 0)
            m_summary->setCurrentItem(m_summary->topLevelItem(row));
    });
    connect(&dialog, &AddTransName::investmentRemoved, this, [this](CInvestment* investment) {
        RemoveTreeItem(investment->m_treeItem);
        RefreshLists();
    });
    connect(&dialog, &AddTransName::investmentDiscarded, this, [this](CInvestment* investment) {
        m_summary->RemoveRow(DataOf(investment));
        if (m_currentInvestment == investment)
            m_currentInvestment = nullptr;
        RemoveTreeItem(investment->m_treeItem);
    });
    connect(&dialog, &AddTransName::restored, this, [this, p] {
        AddInvestmentsToTree(p);
        GetCurrentSelection();
        RefreshLists();
    });
    if (Dialogs::execModal(dialog) != QDialog::Accepted)
        return;
    bool removed = false;
    for (CInvestment* investment : dialog.Removed()) {
        m_symbols.RemoveInvestment(investment);
        p->ClearInvestment(investment);
        removed = true;
    }
    p->RecalculateInvestments();
    p->RecalcTotals();
    MarkChanged(p, removed);
    CInvestment* last = nullptr;
    for (auto& investment : p->m_investments)
        if (investment->m_active)
            last = investment.get();
    if (last)
        RecordTransactionFor(p, last);
    ValidateSymbols();
}

void MainPopUp::RecordTransactionFor(CPortfolio* p, CInvestment* investment)
{
    if (!p || !investment || !investment->m_active)
        return;
    CRecordTransDlg dialog(p, investment->m_symbol, investment->m_currentPriceText, this);
    connect(&dialog, &CRecordTransDlg::recorded, this, [this](CTrans* trans) {
        RefreshLists();
        SelectTransactionRow(trans);
    });
    connect(&dialog, &CRecordTransDlg::undone, this, &MainPopUp::RefreshLists);
    if (Dialogs::execModal(dialog) != QDialog::Accepted)
        return;
    p->RecalculateInvestments();
    p->RecalcTotals();
    if (dialog.SomethingRecorded())
        MarkChanged(p, false);
}

void MainPopUp::EditTransaction()
{
    GetCurrentSelection();
    CPortfolio* p = m_current;
    if (!p)
        return;
    if (m_detail->RowCount() == 0) {
        messageBox(this, kNoTransToEditText, kCaption, MB_OK | MB_ICONINFORMATION);
        return;
    }
    CTrans* trans = DetailTransaction(m_selectedDetailRow);
    if (!trans || trans->IsCash() || !trans->m_investment) {
        messageBox(this, kSelectTransEditText, kCaption, MB_OK);
        SelectListRow(m_detail, -1);
        return;
    }
    CRecordTransDlg dialog(trans, this);
    connect(&dialog, &CRecordTransDlg::recorded, this, [this](CTrans* t) {
        RefreshLists();
        SelectTransactionRow(t);
    });
    if (Dialogs::execModal(dialog) != QDialog::Accepted)
        return;
    p->RecalculateInvestments();
    p->RecalcTotals();
    if (dialog.SomethingRecorded())
        MarkChanged(p, true);
}

void MainPopUp::EditCashTransaction()
{
    GetCurrentSelection();
    CPortfolio* p = m_current;
    if (!p)
        return;
    CTrans* trans = DetailTransaction(m_selectedDetailRow);
    if (!trans || !trans->IsCash()) {
        messageBox(this, kSelectCashEditText, kCaption, MB_OK);
        SelectListRow(m_detail, -1);
        return;
    }
    CAddCashTrans dialog(trans, this);
    if (Dialogs::execModal(dialog) != QDialog::Accepted)
        return;
    MarkChanged(p, true);
    RefreshLists();
    SelectTransactionRow(dialog.Recorded());
}

void MainPopUp::DeleteTransaction(bool shareMode)
{
    GetCurrentSelection();
    CPortfolio* p = m_current;
    if (!p)
        return;
    if (m_detail->RowCount() == 0) {
        messageBox(this, kNoTransToDeleteText, kCaption, MB_OK | MB_ICONINFORMATION);
        return;
    }
    int row = m_selectedDetailRow;
    if (row < 0 || row >= m_detail->RowCount()) {
        SelectListRow(m_detail, -1);
        row = m_selectedDetailRow;
    }
    CTrans* trans = DetailTransaction(row);
    auto refuse = [&](const QString& text) {
        messageBox(this, text, kCaption, MB_OK);
        SelectListRow(m_detail, -1);
    };
    if (!trans)
        return refuse(kSelectTransDeleteText);
    if (trans->IsCash() == shareMode)
        return refuse(shareMode ? kSelectTransDeleteText : kSelectCashDeleteText);
    if (messageBox(this, shareMode ? kDeleteTransText : kDeleteCashText, kConfirmDeleteCaption,
                   MB_YESNO | MB_ICONEXCLAMATION)
        != IDYES)
        return;
    CInvestment* investment = trans->m_investment;
    // Out of both lists, then destroyed once.
    p->RemoveTransaction(trans);
    if (investment)
        investment->Recalculate();
    p->RecalcTotals();
    MarkChanged(p, true);
    RefreshLists();
    SelectListRow(m_detail, row);
}

void MainPopUp::EditAnnotation()
{
    GetCurrentSelection();
    CPortfolio* p = m_current;
    const int row = m_selectedDetailRow;
    CTrans* trans = DetailTransaction(row);
    if (!p || !trans)
        return;
    QTreeWidgetItem* item = m_detail->topLevelItem(row);
    CAnnoDlg dialog(trans, m_detail, m_detail->visualItemRect(item), row + 1 < m_detail->RowCount(), this);
    if (Dialogs::execModal(dialog) != QDialog::Accepted)
        return;
    MarkChanged(p, false);
    RefreshLists();
    SelectListRow(m_detail, row);
}

void MainPopUp::DeleteInvestment()
{
    GetCurrentSelection();
    CPortfolio* p = m_current;
    CInvestment* investment = p ? TargetInvestment() : nullptr;
    if (!investment) {
        messageBox(this, kSelectInvestmentDeleteText, kCaption, MB_OK);
        return;
    }
    const QString question = (investment->m_transactions.empty() ? kDeleteInvestmentText : kDeleteInvestmentAllText)
                                 .arg(investment->m_symbol);
    if (messageBox(this, question, kConfirmDeleteCaption, MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return;
    m_summary->RemoveRow(DataOf(investment));
    if (m_currentInvestment == investment)
        m_currentInvestment = nullptr;
    RemoveTreeItem(investment->m_treeItem);
    m_symbols.RemoveInvestment(investment);
    p->ClearInvestment(investment);
    p->RecalculateInvestments();
    p->RecalcTotals();
    MarkChanged(p, true);
    GetCurrentSelection();
    RefreshLists();
}

void MainPopUp::ChangeOpeningBalance()
{
    GetCurrentSelection();
    const std::vector<CPortfolio*> open = OpenPortfolioList();
    if (open.empty())
        return;
    CEditOpenBal dialog(open, m_current, this);
    if (Dialogs::execModal(dialog) != QDialog::Accepted || !dialog.ChosenPortfolio())
        return;
    CPortfolio* chosen = dialog.ChosenPortfolio();
    MarkChanged(chosen, false);
    if (chosen != m_current) {
        if (auto* item = static_cast<QTreeWidgetItem*>(chosen->m_treeItem)) {
            m_tree->setCurrentItem(item);
            item->setExpanded(true);
        }
    } else {
        RefreshLists();
    }
}

void MainPopUp::OnDetailDoubleClick(int row)
{
    if (row < 0)
        return;
    m_selectedDetailRow = row;
    m_menuContext = kDetailContext;
    if (m_detail->RowData(row) == kOpeningRow)
        ChangeOpeningBalance();
    else if (const CTrans* t = DetailTransaction(row); t && t->IsCash())
        EditCashTransaction();
    else
        EditTransaction();
}

void MainPopUp::OnSummaryDoubleClick(int row)
{
    GetCurrentSelection();
    if (CInvestment* investment = SummaryInvestment(row))
        RecordTransactionFor(m_current, investment);
}

void MainPopUp::OnListKey(CPortList* list, int key)
{
    GetCurrentSelection();
    QTreeWidgetItem* current = list->currentItem();
    const int row = current ? list->indexOfTopLevelItem(current) : -1;
    if (list == m_summary) {
        m_menuContext = kSummaryContext;
        if (key == Qt::Key_Insert)
            OnSummaryDoubleClick(row);
        else
            DeleteInvestment();
        return;
    }
    m_menuContext = kDetailContext;
    m_selectedDetailRow = row;
    const CTrans* trans = DetailTransaction(row);
    if (key == Qt::Key_Insert) {
        if (trans && trans->m_investment)
            RecordTransactionFor(m_current, trans->m_investment);
        return;
    }
    DeleteTransaction(!(trans && trans->IsCash()));
}

bool MainPopUp::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && (watched == m_summary || watched == m_detail)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Insert || key == Qt::Key_Delete) {
            OnListKey(static_cast<CPortList*>(watched), key);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace halv
