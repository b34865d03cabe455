/*
 * Builds the main window around one document and its view, and carries commands and messages to
 * them. Menus, tool bars and shortcuts mostly call the document directly, while messages from
 * other windows come in through WindowProc. Closing has two paths: closeEvent asks about unsaved
 * edits and can be refused, whereas FinishClose goes through whatever the answer and may need
 * several passes. m_closing marks the second path as begun, and m_closeFinished says that the
 * document is closed on either path. The document holds pointers to this window and to the link
 * states, which the destructor takes back.
 */
#include "quoteboard/app/mainframe.h"

#include "common/feedlinkstate.h"
#include "common/hostplacement.h"
#include "common/keeprectonscreen.h"
#include "common/newslauncher.h"
#include "common/quoteboardmessages.h"
#include "datalayer/datalayermessages.h"
#include "platform/dialogs.h"
#include "platform/runningcode.h"
#include "platform/registrystore.h"
#include "platform/windowbus.h"
#include "quoteboard/app/alertsnotice.h"
#include "quoteboard/app/appconstants.h"
#include "quoteboard/app/quoteboarddoc.h"
#include "quoteboard/app/quoteboardgrid.h"
#include "quoteboard/app/quoteboardview.h"
#include "quoteboard/app/toolbaricons.h"
#include "quoteboard/core/alertsmap.h"
#include "quoteboard/core/newsmessages.h"
#include "quoteboard/core/scrollingnewssocket.h"
#include "quoteboard/core/symbolmap.h"
#include "datalayer/l1datastore.h"
#include "quoteboard/core/quoteboardlog.h"
#include "quoteboard/core/valuetext.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

#include <algorithm>

namespace halv {

using namespace qbapp;
using qb::Text;

namespace {

// The framework's profile key and its recent-file list.
const QString kRecentKey = QStringLiteral("Software\\Local AppWizard-Generated Applications\\quoteboard\\Recent File List");

// Closing waits while a modal dialog runs its own loop over the list.
constexpr int kCloseRetryMs = 50;

} // namespace

CMainFrame::CMainFrame(CQuoteboardDoc& document)
    : m_document(document), m_view(new CQuoteboardView(document, this))
{
    setObjectName(QStringLiteral("mainFrame"));
    setCentralWidget(m_view);
    // BuildMenus must run before BuildContextMenu, which puts the View menu made there into the
    // popup. BuildStatusBar must run before anything calls SetStatusText, which uses the panes
    // directly.
    BuildMenus();
    BuildToolBars();
    BuildStatusBar();
    BuildContextMenu();
    // The procedure is set before the window is attached to the bus, so a message has a handler
    // from the moment the window can be reached.
    m_window.setProcedure([this](MsgId msg, WParam w, LParam l) { return WindowProc(msg, w, l); });
    WindowBus::instance().attachHandle(this, m_window);
    document.SetWindows(this, m_view);
    UpdateCaption();
    // The list's own link to the headlines; the window says when it is down.
    m_newsSocket = new CScrollingNewsSocket(this);
    // The window is registered before the connection starts, so whatever the link brings first has
    // somewhere to go.
    m_newsSocket->AddWindow(GetSafeHwnd());
    m_newsSocket->ConnectNews();
    const FeedLinkState& headlines = m_newsSocket->LinkState();
    document.SetHeadlineLink(&headlines);
    // The signal covers later changes only; the direct call after it shows the state the link is
    // in already.
    connect(&headlines, &FeedLinkState::changed, this, [this] { m_document.ShowHeadlineLink(); });
    document.ShowHeadlineLink();
    // The quotes' link is the data layer's; only its loss closes the list.
    const FeedLinkState& quotes = CL1DataStore::Instance().LinkState();
    document.SetQuoteLink(&quotes);
    // The store is a shared instance that does not belong to this window. Naming the frame as the
    // connection's context ends the connection when the frame goes.
    connect(&quotes, &FeedLinkState::changed, this, [this] { m_document.ShowQuoteLink(); });
    document.ShowQuoteLink();
}

CMainFrame::~CMainFrame()
{
    // The document must drop its pointers while what they point to still exists: the headline
    // state comes from the socket made for this window, and the view is a child of the frame.
    m_document.SetHeadlineLink(nullptr);
    m_document.SetQuoteLink(nullptr);
    m_newsSocket->Close();
    m_document.SetWindows(nullptr, nullptr);
    // The procedure's lambda uses this object, so the message window is destroyed before the
    // members go.
    m_window.destroyWindow();
}

void CMainFrame::BuildMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    QAction* open = file->addAction(QStringLiteral("S&witch..."), this, [this] { emit switchRequested(); });
    open->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    open->setObjectName(QStringLiteral("fileSwitch"));
    QAction* save = file->addAction(QStringLiteral("&Save"), this, [this] { m_document.DoFileSave(); });
    save->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    save->setObjectName(QStringLiteral("fileSave"));
    file->addAction(QStringLiteral("Save &As..."), this, &CMainFrame::SaveAs);
    file->addSeparator();
    m_recentMenu = file->addMenu(QStringLiteral("Recent File"));
    RebuildRecentMenu();
    file->addSeparator();
    // Exit takes the ordinary way through closeEvent, with its question about unsaved edits.
    file->addAction(QStringLiteral("E&xit"), this, &QWidget::close);

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    // Kept because BuildContextMenu shows this same menu as a submenu, so its check marks agree in
    // both places.
    m_viewMenu = view;
    // A click flips the check mark by itself. ShowToolBars then sets it again from the state it
    // applied, so the mark follows the bars and not the click.
    m_viewToolBar = view->addAction(QStringLiteral("&Toolbar"), this, [this] { ShowToolBars(!ToolBarsVisible()); });
    m_viewToolBar->setCheckable(true);
    m_viewToolBar->setChecked(true);
    m_viewStatusBar =
        view->addAction(QStringLiteral("&Status Bar"), this, [this] { ShowStatusBar(!statusBar()->isVisible()); });
    m_viewStatusBar->setCheckable(true);
    m_viewStatusBar->setChecked(true);
    QAction* rowNumbers = view->addAction(QStringLiteral("&Row Numbers"), this, [this] { m_document.OnRowNumbers(); });
    rowNumbers->setCheckable(true);
    rowNumbers->setObjectName(QStringLiteral("rowNumbers"));
    // The tip holds two parts split by a line break: the first goes to the status bar, the rest to
    // the tool tip.
    rowNumbers->setStatusTip(Text(kRowNumbersTip).section(QLatin1Char('\n'), 0, 0));
    rowNumbers->setToolTip(Text(kRowNumbersTip).section(QLatin1Char('\n'), 1));
    // The mark is worked out afresh whenever the menu opens. It needs both the document's setting
    // and a fixed column really present in the grid.
    connect(view, &QMenu::aboutToShow, rowNumbers, [this, rowNumbers] {
        rowNumbers->setChecked(m_view->Grid().GetFixedColumnCount() > 0 && m_document.showRowNumbers);
    });
    view->addSeparator();
    // There is no system menu here: "Always On Top" sits with the view
    // commands, as the popups offer it.
    m_onTop = view->addAction(Text(kAlwaysOnTop), this, [this] { OnSysCommand(kAlwaysOnTopId); });
    m_onTop->setCheckable(true);
    m_onTop->setObjectName(QStringLiteral("alwaysOnTop"));

    QMenu* tools = menuBar()->addMenu(QStringLiteral("&Tools"));
    tools->addAction(QStringLiteral("Charts..."), this, [this] { m_document.OnLaunch(kChartsCommand); });
    tools->addAction(QStringLiteral("News..."), this, [this] { m_document.OnLaunch(kNewsCommand); });
    tools->addAction(QStringLiteral("Snap Quote..."), this, [this] { m_document.OnLaunch(kSnapQuoteCommand); });
    tools->addAction(QStringLiteral("Time && Sales..."), this, [this] { m_document.OnLaunch(kTimeSalesCommand); });
    tools->addSeparator();
    // Nothing handles it yet, so it shows disabled.
    tools->addAction(Text(kTradeIntegration))->setEnabled(false);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    QAction* helpAction = help->addAction(QStringLiteral("&Help..."), this, [this] { m_document.OnHelp(); });
    helpAction->setShortcut(QKeySequence::HelpContents);
}

void CMainFrame::BuildContextMenu()
{
    m_contextMenu = new QMenu(this);
    m_contextMenu->setObjectName(QStringLiteral("contextMenu"));
    struct Item {
        const char* text;
        std::function<void()> run; // none: the command comes with the editing parts
    };
    // The table gives the popup's order. An entry without text becomes a separator. What follows a
    // tab is only shown as the key; the keys themselves work through the actions in BuildMenus and
    // those added to the frame below.
    const std::vector<Item> items = {
        {"S&witch...\tCtrl+O", [this] { emit switchRequested(); }},
        {"&Save\tCtrl+S", [this] { m_document.DoFileSave(); }},
        {"Save &As...", [this] { SaveAs(); }},
        {"&Print...\tCtrl+P", [this] { m_document.OnPrint(); }},
        {"Backup...", [this] { m_document.OnBackup(); }},
        {"Export To File...", [this] { m_document.OnExportToFile(); }},
        {nullptr, nullptr},
        {"&Insert", [this] { m_document.OnInsert(); }},
        {"&Delete", [this] { m_document.OnDelete(); }},
        {"Copy Quote", [this] { m_document.OnCopyQuote(); }},
        {"&Copy\tCtrl+C", [this] { m_document.OnEditCopy(); }},
        {"Pas&te\tCtrl+V", [this] { m_document.OnEditPaste(); }},
        {nullptr, nullptr},
        {"Settings...\tCtrl+E", [this] { m_document.OnSettings(); }},
        {"&Alerts...", [this] { m_document.OnAlerts(); }},
        {"Charts...", [this] { m_document.OnLaunch(kChartsCommand); }},
        {"News...", [this] { m_document.OnLaunch(kNewsCommand); }},
        {"Snap Quote...", [this] { m_document.OnLaunch(kSnapQuoteCommand); }},
        {"Time && Sales...", [this] { m_document.OnLaunch(kTimeSalesCommand); }},
        {nullptr, nullptr},
        {"Auto &Size Columns", [this] {
             m_view->AutoSizeColumns();
             // Marks the new widths as a change of the list.
             m_document.SetModifiedFlag();
         }},
        {"AutoSort...", [this] { m_document.OnAutoSort(); }},
        {"Sort Selection", [this] { m_document.OnSortSelection(); }},
        {"Insert Regionals", [this] { m_document.OnInsertRegionals(); }},
        {nullptr, nullptr},
        {"&Help...\tF1", [this] { m_document.OnHelp(); }},
        {"Symbol Lookup...\tCtrl+F", [this] { m_document.OnSymbolLookup(); }},
    };
    for (const Item& item : items) {
        if (!item.text) {
            m_contextMenu->addSeparator();
            continue;
        }
        QAction* a = m_contextMenu->addAction(QString::fromUtf8(item.text));
        if (item.run)
            connect(a, &QAction::triggered, this, item.run);
        else
            a->setEnabled(false);
        // The View menu goes right after the entry whose text begins with "Settings". Renaming
        // that entry would drop the submenu from the popup.
        if (QString::fromUtf8(item.text).startsWith(QLatin1String("Settings")))
            m_contextMenu->addMenu(m_viewMenu);
        // Tips are looked up by the plain command name, so the key and the ampersand are cut off
        // first: "&Print...\tCtrl+P" becomes "Print...". A name with no equal in the table simply
        // gets no tip.
        const QString name = QString::fromUtf8(item.text).section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
        for (const auto& [command, tip] : kCommandTips)
            if (name == QString::fromUtf8(command.data(), qsizetype(command.size())))
                a->setStatusTip(Text(tip).section(QLatin1Char('\n'), 0, 0));
    }
    // The menu's accelerators work in the whole window.
    const std::pair<QKeySequence, std::function<void()>> keys[] = {
        {QKeySequence::Copy, [this] { m_document.OnEditCopy(); }},
        {QKeySequence::Paste, [this] { m_document.OnEditPaste(); }},
        {QKeySequence::Print, [this] { m_document.OnPrint(); }},
        {QKeySequence(Qt::CTRL | Qt::Key_E), [this] { m_document.OnSettings(); }},
        {QKeySequence(Qt::CTRL | Qt::Key_F), [this] { m_document.OnSymbolLookup(); }},
    };
    // The actions belong to the frame, so the keys work while the popup is closed. Ctrl+O, Ctrl+S
    // and the help key are left out because the menu bar's actions have them: Qt treats a key held
    // by two active actions as ambiguous and triggers neither.
    for (const auto& [key, run] : keys) {
        auto* shortcut = new QAction(this);
        shortcut->setShortcut(key);
        connect(shortcut, &QAction::triggered, this, run);
        addAction(shortcut);
    }
}

void CMainFrame::SaveAs()
{
    FileDialogOptions options;
    options.filter = Text(kListFilter);
    // Drops the leading dot, as the option takes the bare extension: ".wat" becomes "wat".
    options.defaultExt = Text(kListExtension).mid(1);
    // The overwrite flag has the dialog itself ask before an existing file is chosen, so no
    // question follows here.
    options.flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    options.fileName = m_document.GetTitle();
    if (const auto chosen = Dialogs::getSaveFileName(this, options))
        m_document.OnSaveDocument(*chosen);
}

void CMainFrame::BuildToolBars()
{
    using P = ToolbarIcons::Picture;
    struct Button {
        const char* text;
        P picture;
        std::function<void()> run;
    };
    // Each inner list becomes one tool bar, and its position matters: bar 1 also takes the toggles
    // below, and bar 0 answers for all in ToolBarsVisible. m_toolBars needs a slot for each band.
    const std::vector<std::vector<Button>> bands = {
        {{"Switch", P::Open, [this] { emit switchRequested(); }},
         {"Save", P::Save, [this] { m_document.DoFileSave(); }},
         {"Print", P::Print, [this] { m_document.OnPrint(); }}},
        {{"Insert", P::InsertRow, [this] { m_document.OnInsert(); }},
         {"Delete", P::DeleteRow, [this] { m_document.OnDelete(); }},
         {"Copy", P::Copy, [this] { m_document.OnEditCopy(); }},
         {"Paste", P::Paste, [this] { m_document.OnEditPaste(); }}},
        {{"Charts", P::Chart, [this] { m_document.OnLaunch(kChartsCommand); }},
         {"Snap Quote", P::SnapQuote, [this] { m_document.OnLaunch(kSnapQuoteCommand); }},
         {"Time & Sales", P::TimeSales, [this] { m_document.OnLaunch(kTimeSalesCommand); }},
         {"News", P::News, [this] { m_document.OnLaunch(kNewsCommand); }},
         {"Help", P::Help, [this] { m_document.OnHelp(); }}},
    };
    for (size_t i = 0; i < bands.size(); ++i) {
        auto* bar = new QToolBar(QStringLiteral("Toolbar %1").arg(i + 1), this);
        // The object name counts from 0 and the title from 1, so the first bar is "toolBar0" with
        // the title "Toolbar 1".
        bar->setObjectName(QStringLiteral("toolBar%1").arg(i));
        bar->setIconSize(QSize(20, 20));
        bar->setMovable(true);
        for (const Button& b : bands[i]) {
            QAction* a = bar->addAction(ToolbarIcons::Icon(b.picture), QString::fromUtf8(b.text));
            if (b.run)
                connect(a, &QAction::triggered, this, b.run);
            else
                a->setEnabled(false); // the editing and launch commands come later
        }
        addToolBar(Qt::TopToolBarArea, bar);
        m_toolBars[i] = bar;
    }
    // UpdateToggles sets the marks by index, so the order here must stay the same as there.
    const std::tuple<P, std::string_view, std::function<void()>> toggles[] = {
        {P::MoveOnReturn, kMovementOnReturnTip, [this] { m_document.OnMovementOnReturn(); }},
        {P::Ellipsis, kShowEllipsisTip, [this] { m_document.OnShowEllipsis(); }},
        {P::GridLines, kShowGridLinesTip, [this] { m_document.OnShowGridLines(); }},
    };
    for (size_t i = 0; i < std::size(toggles); ++i) {
        const auto& [picture, tip, run] = toggles[i];
        const QString text = Text(tip);
        QAction* a = m_toolBars[1]->addAction(ToolbarIcons::Icon(picture), text.section(QLatin1Char('\n'), 1));
        a->setStatusTip(text.section(QLatin1Char('\n'), 0, 0));
        a->setCheckable(true);
        // Qt has flipped the mark before this runs. Setting the marks again from the document
        // keeps them right even if the command left its setting as it was. The function is copied
        // into the lambda because the table ends with this method.
        connect(a, &QAction::triggered, this, [this, run] {
            run();
            UpdateToggles();
        });
        m_toggles[i] = a;
    }
}

void CMainFrame::UpdateToggles()
{
    // Before BuildToolBars has made the toggles there is nothing to mark.
    if (!m_toggles[0])
        return;
    m_toggles[0]->setChecked(m_document.movementOnReturnKey != 0);
    m_toggles[1]->setChecked(m_document.showEllipsis);
    m_toggles[2]->setChecked(m_document.showGridLines);
}

void CMainFrame::BuildStatusBar()
{
    for (int i = 0; i < 2; ++i) {
        m_panes[i] = new QLabel(this);
        m_panes[i]->setObjectName(QStringLiteral("statusPane%1").arg(i));
    }
    // A long message (no feed link, and what to do) takes a second line
    // rather than losing its end.
    m_panes[0]->setWordWrap(true);
    // Word wrap alone would let a long text push the status bar higher. With a line spacing of 15
    // pixels the pane stops at 30.
    m_panes[0]->setMaximumHeight(2 * m_panes[0]->fontMetrics().lineSpacing());
    m_panes[0]->setText(Text(kReady));
    m_panes[1]->setText(Text(kSymbolCount).arg(0));
    // Room for the widest count is reserved from the start, so the pane does not change its width
    // as the number gains digits.
    m_panes[1]->setMinimumWidth(m_panes[1]->fontMetrics().horizontalAdvance(Text(kSymbolCountWidest)));
    // The stretch factor gives this pane the spare width; the permanent widgets stay at the right.
    statusBar()->addWidget(m_panes[0], 1);
    statusBar()->addPermanentWidget(m_panes[1]);
    for (const char* indicator : {"CAP", "NUM", "SCRL"}) {
        auto* label = new QLabel(QString::fromLatin1(indicator), this);
        label->setEnabled(false);
        statusBar()->addPermanentWidget(label);
    }
}

void CMainFrame::SetStatusText(const QString& text, int pane)
{
    // Only panes 0 and 1 exist. Other numbers are ignored here, and StatusText answers them with
    // an empty string.
    if (pane >= 0 && pane < 2)
        m_panes[pane]->setText(text);
}

QString CMainFrame::StatusText(int pane) const
{
    return pane >= 0 && pane < 2 ? m_panes[pane]->text() : QString();
}

void CMainFrame::ShowToolBars(bool show)
{
    for (QToolBar* bar : m_toolBars)
        bar->setVisible(show);
    m_viewToolBar->setChecked(show);
}

bool CMainFrame::ToolBarsVisible() const
{
    // isHidden speaks of the bar itself, so the answer also holds while the frame is not shown;
    // isVisible would be false then. The first bar stands for all, since ShowToolBars sets them
    // together.
    return !m_toolBars[0]->isHidden();
}

void CMainFrame::ShowStatusBar(bool show)
{
    statusBar()->setVisible(show);
    m_viewStatusBar->setChecked(show);
}

QString CMainFrame::CaptionFor(const QString& title)
{
    return title + Text(kCaptionSuffix);
}

void CMainFrame::SetWorkspaceCaption(bool on)
{
    m_workspace = on;
    UpdateCaption();
}

void CMainFrame::UpdateCaption()
{
    // In a workspace a list titled "Tech" is shown as "Workspace - Tech - Watch List"; the prefix
    // goes around the complete ordinary caption.
    const QString caption = CaptionFor(m_document.GetTitle());
    setWindowTitle(m_workspace ? Text(kWorkspaceCaption).arg(caption) : caption);
}

QRect CMainFrame::NormalRect() const
{
    // For a maximized window this is the place it returns to, not the one it fills now. The
    // present geometry serves when no valid restored place is known.
    const QRect r = HostPlacement::RestoredRect(*this);
    return r.isValid() ? r : geometry();
}

// Fills the document passed in, which need not be m_document. The normal place and the maximized
// flag are stored apart, so that ApplyDocumentPlacement can place the window first and maximize it
// afterwards.
void CMainFrame::StorePlacement(CQuoteboardDoc& d) const
{
    const QRect r = NormalRect();
    d.left = r.left();
    d.top = r.top();
    d.width = r.width();
    d.height = r.height();
    d.maximized = isMaximized() ? 1 : 0;
    d.showToolBar = ToolBarsVisible();
    // Asked with isHidden, as for the tool bars, so a frame that is not shown does not store its
    // status bar as switched off.
    d.showStatusBar = !statusBar()->isHidden();
}

// A width or height of zero or less skips the placing. One nonzero coordinate is enough for a
// stored place: 0, 40 is used as it stands, while 0, 0 passes on the size alone.
void CMainFrame::ApplyDocumentPlacement()
{
    const CQuoteboardDoc& d = m_document;
    // Comes before the early return, so a list that stays maximized still gets its own setting.
    SetAlwaysOnTop(d.alwaysOnTop != 0);
    // A shown window that is maximized stays so for a list that is: made
    // normal, placed and maximized again at once it races the window
    // manager, and the frame may end maximized around a window of the
    // normal size, the rest of it never painted.
    if (d.maximized && isVisible() && isMaximized())
        return;
    // A list placed at the origin (a new one) is left where the window
    // manager put it; any other place is kept on the screen, frame and all.
    if (d.width > 0 && d.height > 0)
        PlaceAt(d.left || d.top ? std::optional<QRect>(QRect(d.left, d.top, d.width, d.height)) : std::nullopt,
                QSize(d.width, d.height));
    // Maximizing comes last, so the place set above is the one the window returns to.
    if (d.maximized)
        showMaximized();
}

void CMainFrame::PlaceAt(const std::optional<QRect>& stored, const QSize& size)
{
    // The size is noted before the window is placed, so WasPlacedAt already knows it during the
    // resize that the placing sets off. Each size is kept once.
    if (!WasPlacedAt(size))
        m_placedSizes.push_back(size);
    PlaceTopLevel(this, stored, size);
}

bool CMainFrame::WasPlacedAt(const QSize& size) const
{
    return std::find(m_placedSizes.begin(), m_placedSizes.end(), size) != m_placedSizes.end();
}

void CMainFrame::SetAlwaysOnTop(bool on)
{
    // The mark is set even if the window flag is right already, since a click on the menu entry
    // has flipped it by then.
    m_onTop->setChecked(on);
    if (bool(windowFlags() & Qt::WindowStaysOnTopHint) == on)
        return;
    // Must be read before the flag changes, because that hides the window. A frame not yet shown
    // stays unshown.
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on); // hides a shown window
    if (wasVisible)
        show();
}

void CMainFrame::OnSysCommand(unsigned id)
{
    if (id != kAlwaysOnTopId)
        return;
    // Kept with the next save; not a change of the list.
    m_document.alwaysOnTop = m_document.alwaysOnTop ? 0 : 1;
    // The document's value is changed first and the window follows it, so the result does not
    // depend on the state of the menu mark.
    SetAlwaysOnTop(m_document.alwaysOnTop != 0);
}

QStringList CMainFrame::RecentFiles() const
{
    QStringList files;
    // The entries are stored as File1, File2 and so on. Empty ones are skipped, so the returned
    // list has no gaps.
    for (int i = 1; i <= kRecentFiles; ++i) {
        const QString f = RegistryStore::readString(RegRoot::CurrentUser, kRecentKey, QStringLiteral("File%1").arg(i));
        if (!f.isEmpty())
            files << f;
    }
    return files;
}

void CMainFrame::AddRecentFile(const QString& path)
{
    QStringList files = RecentFiles();
    // Removing the path first moves a known file to the top instead of listing it twice: A, B, C
    // becomes C, A, B when C is added. Paths are compared exactly, letter case included.
    files.removeAll(path);
    files.prepend(path);
    // Writes every slot. Those past the end of the list are emptied so that no old entry remains,
    // and files beyond kRecentFiles drop out.
    for (int i = 1; i <= kRecentFiles; ++i)
        RegistryStore::writeString(RegRoot::CurrentUser, kRecentKey, QStringLiteral("File%1").arg(i),
                                   i <= files.size() ? files[i - 1] : QString());
    RebuildRecentMenu();
}

void CMainFrame::RebuildRecentMenu()
{
    m_recentMenu->clear();
    const QStringList files = RecentFiles();
    for (int i = 0; i < files.size(); ++i) {
        const QString path = files[i];
        // The entry's number, counted from 1, is also its access key. If SaveModified returns
        // false, as after Cancel, the present list stays open.
        m_recentMenu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(path), this, [this, path] {
            if (m_document.SaveModified())
                m_document.OnOpenDocument(path);
        });
    }
    m_recentMenu->setEnabled(!files.isEmpty());
}

LResult CMainFrame::WindowProc(MsgId msg, WParam wParam, LParam lParam)
{
    // This goes through closeEvent, so the user can still refuse. CloseAllQuoteboardsMessage takes
    // the path that no answer stops.
    if (msg == WM_CLOSE) {
        close();
    } else if (msg == WM_COMMAND) {
        // The launch commands, from any window as from the menus.
        const int id = int(wParam & 0xFFFF);
        // Only the four launch commands are taken from outside, and none once the list is closing
        // or closed; any other id is dropped.
        if (!m_closing && !m_closeFinished
            && (id == kChartsCommand || id == kTimeSalesCommand || id == kSnapQuoteCommand || id == kNewsCommand))
            m_document.OnLaunch(id);
    } else if (msg == PaintMessage()) {
        OnNyroDocsPaint(lParam);
    } else if (msg == ConnectStatusMessage()) {
        OnNyroDocsConnectStatus(wParam, lParam);
    } else if (msg == CloseAllQuoteboardsMessage()) {
        OnCloseAllQuoteboards();
    } else if (msg == HoldsFileMessage()) {
        // Answers 1 if this list has the file whose key the sender passed. Key 0 is never a match,
        // even when both sides have it.
        const WParam own = CQuoteboardDoc::FileKey(m_document.GetPathName());
        return own != 0 && own == wParam ? 1 : 0;
    } else if (msg == WM_QB_LAUNCH_NEWS) {
        // Texts arrive by value; an address from elsewhere is never read.
        const QString* text = WindowBus::messageText(wParam);
        // Without a text the news program is still launched, with an empty symbol; the messages
        // below are dropped in that case.
        OnLaunchNews(text ? *text : QString());
    } else if (msg == ScrollNewsMessage() || msg == SymbolCountNewsMessage() || msg == WM_ALERT_FIRED
               || msg == WM_ALERT_RESET) {
        // Texts arrive by value; an address from elsewhere is never read.
        const QString* text = WindowBus::messageText(wParam);
        // A list that is being closed takes no more headlines or alerts, so no new notice opens
        // after the open ones were closed.
        if (!text || m_closing)
            return 0;
        if (msg == ScrollNewsMessage())
            OnScrollNews(*text);
        else if (msg == SymbolCountNewsMessage())
            OnSymbolCountNews(*text);
        else if (msg == WM_ALERT_FIRED)
            OnAlertFired(*text);
        else
            OnAlertReset(*text);
    }
    return 0;
}

void CMainFrame::OnNyroDocsPaint(LParam hash)
{
    if (m_closing)
        return;
    // The view is marked for redrawing only if the document took the symbol, so a hash it turns
    // down costs no repaint.
    if (m_document.QueueSymbol(uint32_t(hash)))
        m_view->SetDirty(true);
}

void CMainFrame::OnNyroDocsConnectStatus(WParam status, LParam token)
{
    // Only status 0 with this list's own feedThreadId counts as the loss of its link. Token 0 is
    // refused, or a list whose id is still 0 would be closed by a message that carries 0.
    if (status != 0 || m_closing || token != m_document.feedThreadId || token == 0)
        return;
    qCWarning(lcQuoteboard, "the level-1 link closed; the list closes");
    OnCloseAllQuoteboards();
}

void CMainFrame::OnCloseAllQuoteboards()
{
    // Later requests end here; a close that is waiting continues through the callbacks set in
    // FinishClose.
    if (m_closing)
        return;
    // Set before the first pass, because a pass may return to the event loop with the close
    // unfinished. Meanwhile closeEvent ignores other attempts, and quotes and headlines are
    // dropped.
    m_closing = true;
    FinishClose();
}

// Starts again from the top whenever a question had to end first, so everything before the notices
// are closed must bear being repeated. Saving and closing the document happen only in the pass
// that gets through.
void CMainFrame::FinishClose()
{
    // A callback that arrives after the close was completed must not save or close the document
    // again.
    if (m_closeFinished)
        return;
    // The list's windows go first: a question one of them asks ends as
    // cancelled rather than holding the list's close.
    m_document.ClosePopups();
    // The list's own questions end as cancelled, and the close goes on once
    // the code that asked them has returned: it still uses the list.
    if (Dialogs::closeAfterQuestions(this, [this] { FinishClose(); }))
        return;
    // Inside another window's question the list outlives it: code below its
    // loop may still use the list.
    if (RunningCode::inQuestion()) {
        RunningCode::whenQuestionsEnded(this, [this] { FinishClose(); });
        return;
    }
    // Open notices go with the list; closing one stops its sound.
    for (CAlertsNotice* notice : findChildren<CAlertsNotice*>())
        notice->close();
    // The answer does not stop this close: edits no save took (a failed
    // save, or Cancel) go to a copy beside the list rather than nowhere.
    if (!m_document.SaveModified())
        m_document.KeepRecoveryCopy();
    m_document.feedActive = false;
    m_document.OnCloseDocument();
    // Must be set before close is called: closeEvent would otherwise see m_closing alone and
    // ignore the event, and the window would stay.
    m_closeFinished = true;
    close();
}

void CMainFrame::OnLaunchNews(const QString& symbol)
{
    CNewsLauncher launcher;
    if (!launcher.LaunchNews(Text(kNewsName), symbol))
        afxMessageBox(Text(kNewsStartFailed), MB_ICONSTOP);
}

void CMainFrame::OnScrollNews(const QString& line)
{
    // The document takes in the headline first. News alerts are checked only if it hands back
    // symbols.
    const QString symbols = m_document.ApplyHeadline(line);
    if (symbols.isEmpty())
        return;
    // The notices open after the walk over the alerts: nothing runs inside it.
    for (const QString& fired : m_document.alerts.CheckNewsAlerts(symbols, m_document.newsId))
        OnAlertFired(fired);
}

// Rows are refreshed by hash rather than by name, so each symbol returned is hashed first.
void CMainFrame::OnSymbolCountNews(const QString& reply)
{
    // Only the rows whose count grew: the answer for a long list names
    // every symbol, most with no story.
    for (const QString& symbol : m_document.news.ApplyStoryCounts(reply))
        m_document.RefreshSymbol(CSymbolMap::Hash(symbol));
}

CAlertsNotice* CMainFrame::OnAlertFired(const QString& text)
{
    // Modeless, so no nested loop runs while alerts are walked or the list closes.
    auto* notice = new CAlertsNotice(FiredAlert::Parse(text), GetSafeHwnd(), this);
    // Closing a notice deletes it. Until then it is a child of the frame, which is how FinishClose
    // finds the open ones.
    notice->setAttribute(Qt::WA_DeleteOnClose);
    const CL1DataStore& store = CL1DataStore::Instance();
    notice->SetAccount(QString::fromStdString(store.GetStatsValue()), QString::fromStdString(store.GetCustValue()));
    // A request from the notice ends in the same method as WM_QB_LAUNCH_NEWS from another window.
    connect(notice, &CAlertsNotice::readStory, this, &CMainFrame::OnLaunchNews);
    notice->show();
    // The pointer is good only until the notice closes, since closing deletes it.
    return notice;
}

void CMainFrame::OnAlertReset(const QString& text)
{
    m_document.ApplyAlertReset(text);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // With the document already closed, only the popups are left to deal with. While FinishClose
    // is under way the event is ignored, since that method calls close itself. Otherwise
    // SaveModified decides, and false keeps the list open.
    if (!m_closeFinished) {
        if (m_closing || !m_document.SaveModified()) {
            event->ignore();
            return;
        }
        m_document.feedActive = false;
        m_document.OnCloseDocument();
        // A retry comes through this method again; the flag keeps it from asking or closing the
        // document a second time.
        m_closeFinished = true;
    }
    // The windows the list opened end with it, each with its own close; the
    // frame waits for one that goes once its question has returned, as the
    // process ends with the frame.
    if (!m_document.ClosePopups()) {
        event->ignore();
        // Each retry is a new close event, so the event loop runs in between and the popup's
        // question can return. A question open for one more second means about 20 tries at 50 ms
        // each.
        QTimer::singleShot(kCloseRetryMs, this, &QWidget::close);
        return;
    }
    // Reached only when no popup is left. A failure to close the news program is reported but does
    // not hold the window.
    CNewsLauncher launcher;
    if (!launcher.CloseNewsApp(Text(kNewsName)))
        afxMessageBox(Text(kNewsCloseFailed), MB_ICONSTOP);
    event->accept();
    // Sent from inside the event handler, so directly connected code runs while the frame is still
    // in use; deleting the frame there has to wait for the event loop.
    emit closed();
}

} // namespace halv
