#include "controls/portfolio/window/mainpopup.h"

#include "controls/portfolio/engine/amounttext.h"
#include "controls/portfolio/engine/feedrequest.h"
#include "controls/portfolio/engine/listcolumns.h"
#include "controls/portfolio/engine/portfiledialog.h"
#include "controls/portfolio/engine/portfolio.h"
#include "controls/portfolio/engine/portfolioconstants.h"
#include "controls/portfolio/engine/portfoliofile.h"
#include "controls/portfolio/engine/portfoliolog.h"
#include "controls/portfolio/engine/quotelines.h"
#include "controls/portfolio/linesocket/brxsock.h"
#include "controls/portfolio/pricetext/pricetext.h"
#include "controls/portfolio/window/addcashtrans.h"
#include "controls/portfolio/window/addportdlg.h"
#include "controls/portfolio/window/ledgerareport.h"
#include "controls/portfolio/window/portlist.h"
#include "controls/portfolio/window/porttreectrl.h"
#include "controls/portfolio/window/splitter.h"
#include "common/halvregbase.h"
#include "outside/corewell/corewell.h"
#include "platform/dialogs.h"
#include "platform/hostedcontrol.h"

#include <QAction>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QResizeEvent>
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
        switch (b.id) {
        case ID_ADD_NEW: connect(action, &QAction::triggered, this, &MainPopUp::AddNewPortfolio); break;
        case ID_OPEN: connect(action, &QAction::triggered, this, &MainPopUp::OpenPortfolios); break;
        case ID_RECORD_CASH: connect(action, &QAction::triggered, this, &MainPopUp::RecordCashTransaction); break;
        case ID_SAVE: connect(action, &QAction::triggered, this, &MainPopUp::SavePortfolio); break;
        case ID_PRINT_REPORT: connect(action, &QAction::triggered, this, &MainPopUp::PrintReport); break;
        case ID_PROPERTIES: connect(action, &QAction::triggered, this, &MainPopUp::ShowProperties); break;
        default: break;
        }
        // Record New Investment stays disabled until the window has it.
        action->setEnabled(b.id == ID_OPEN || b.id == ID_ADD_NEW);
        if (b.id == ID_SAVE || b.id == ID_PRINT_REPORT || b.id == ID_RECORD_CASH || b.id == ID_PROPERTIES)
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
        for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
            if (m_tree->topLevelItem(i)->childCount() > 0)
                m_tree->topLevelItem(i)->setExpanded(true);
    auto* first = static_cast<QTreeWidgetItem*>(m_portfolios.front()->m_treeItem);
    if (m_tree->currentItem() != first)
        m_tree->setCurrentItem(first);
}

QMenu* MainPopUp::BuildContextMenu(CPortfolioMenus::Menu menu, QWidget* parent)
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
        action->setEnabled(CPortfolioMenus::IsEnabled(menu, item.id, someOpen, m_portfolioNodeSelected && someOpen));
        switch (item.id) {
        case ID_ADD_NEW: connect(action, &QAction::triggered, this, &MainPopUp::AddNewPortfolio); break;
        case ID_OPEN: connect(action, &QAction::triggered, this, &MainPopUp::OpenPortfolios); break;
        case ID_SAVE: connect(action, &QAction::triggered, this, &MainPopUp::SavePortfolio); break;
        case ID_PRINT_REPORT: connect(action, &QAction::triggered, this, &MainPopUp::PrintReport); break;
        case ID_PROPERTIES: connect(action, &QAction::triggered, this, &MainPopUp::ShowProperties); break;
        case ID_RECORD_CASH:
        case ID_CASH_RECORD_CASH:
            connect(action, &QAction::triggered, this, &MainPopUp::RecordCashTransaction);
            break;
        case ID_HELP: connect(action, &QAction::triggered, this, [] { Corewell::ShowHelpTopic(kHelpTopic); }); break;
        default: break; // the remaining commands come with their dialogs
        }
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
        for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
            if (m_tree->topLevelItem(i)->childCount() > 0)
                m_tree->topLevelItem(i)->setExpanded(true);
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

void MainPopUp::SavePortfolio()
{
    CPortfolio* p = m_current;
    if (!p) {
        messageBox(this, kSelectToSaveText, kCaption, MB_OK);
        return;
    }
    QString path = p->m_filePath;
    if (path.isEmpty() || p->m_nameChanged) {
        std::vector<CPortfolio*> open;
        for (const auto& q : m_portfolios)
            if (q->m_open)
                open.push_back(q.get());
        path = CPortFileDialog::AskSaveFileName(p->m_name, CHalvRegBase().GetBaseFolder(), open, this);
        if (path.isEmpty())
            return;
    }
    QString error;
    if (!p->Save(path, &error)) {
        qCWarning(lcPortfolio) << "cannot save" << path << error;
        messageBox(this, error, kCaption, MB_OK | MB_ICONSTOP);
    }
}

void MainPopUp::SaveSettings()
{
    const bool allClosed = m_closedCount == int(m_portfolios.size());
    if (!allClosed) {
        for (const auto& p : m_portfolios) {
            if (!p->m_open)
                continue;
            if (p->m_fileInfo->IsModified()
                && messageBox(nullptr, kSaveOnCloseText.arg(p->m_name), kCaption, MB_YESNO | MB_ICONQUESTION)
                       == IDYES) {
                m_current = p.get();
                SavePortfolio();
            }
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
    m_pricedSymbols.insert(symbol);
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
        if (i->m_quoted && m_pricedSymbols.contains(i->m_symbol))
            i->UpdateMarketValue();
        else if (!i->m_quoted)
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
        const bool priced = m_pricedSymbols.contains(investment->m_symbol);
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

} // namespace halv
