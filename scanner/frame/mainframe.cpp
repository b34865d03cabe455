/*
 * Assembles the main window: menus, toolbar, status bar, and a splitter with the settings above
 * the result grid. The constructor creates the panes, applies the stored bar flags and window
 * position, connects the document's signals and lets the settings view initialise last. Connection
 * events from the document pass through PanesReady before they go back to the document, while a
 * login goes to the settings view. The three visibility flags are updated on every show or hide
 * and are what gets saved when the window is destroyed.
 */
#include "scanner/frame/mainframe.h"

#include "scanner/doc/marketscandoc.h"
#include "scanner/engine/scanconstants.h"
#include "scanner/frame/aboutdlg.h"
#include "scanner/frame/gridview.h"
#include "scanner/frame/scansaveas.h"
#include "scanner/frame/settingsview.h"

#include "common/feedlinkstate.h"
#include "outside/latticor/halvgridctrl.h"
#include "platform/dialogs.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

#include <algorithm>

namespace halv::scan {

namespace {

constexpr double kSettingsShare = 0.316;
constexpr int kSettingsMinHeight = 230;
constexpr int kPaneWidth = 325;

} // namespace

// The settings get a share of the frame height, cut to whole pixels, but not less than the
// minimum. A height of 900 gives 284; a height of 620 would give 195 and is raised to 230.
int CMainFrame::SettingsPaneHeight(int frameHeight)
{
    return std::max(kSettingsMinHeight, int(frameHeight * kSettingsShare));
}

CMainFrame::CMainFrame(CMarketScanDoc* doc, QWidget* parent) : QMainWindow(parent), m_pDoc(doc)
{
    setObjectName(QStringLiteral("scanMainFrame"));
    setWindowTitle(QString::fromLatin1(kFrameCaption));
    resize(760, 620);

    auto* file = menuBar()->addMenu(QStringLiteral("&File"));
    QAction* saveAs = file->addAction(QStringLiteral("Save &As..."));
    file->addSeparator();
    QAction* print = file->addAction(QStringLiteral("&Print..."));
    print->setShortcut(QKeySequence::Print);
    file->addSeparator();
    QAction* exitItem = file->addAction(QStringLiteral("E&xit"));
    connect(exitItem, &QAction::triggered, this, &QWidget::close);

    auto* view = menuBar()->addMenu(QStringLiteral("&View"));
    m_viewToolBar = view->addAction(QStringLiteral("&Toolbar"));
    m_viewStatusBar = view->addAction(QStringLiteral("&Status Bar"));
    m_viewSettings = view->addAction(QStringLiteral("S&ettings"));
    m_viewSettings->setStatusTip(QStringLiteral("Show or Hide the Settings View"));
    view->addSeparator();
    QAction* autoSize = view->addAction(QStringLiteral("Auto Size Columns"));
    autoSize->setStatusTip(QStringLiteral("Resizes the columns to the size of the data"));
    for (QAction* a : {m_viewToolBar, m_viewStatusBar, m_viewSettings})
        a->setCheckable(true);

    auto* help = menuBar()->addMenu(QStringLiteral("&Help"));
    QAction* about = help->addAction(QStringLiteral("&About Scout Board..."));

    m_toolBar = addToolBar(QStringLiteral("Standard"));
    m_toolBar->setObjectName(QStringLiteral("scanToolBar"));
    QStyle* st = style();
    const struct {
        QStyle::StandardPixmap icon;
        const char* tip;
        QAction* action;
    } buttons[] = {{QStyle::SP_FileIcon, "New", nullptr},
                   {QStyle::SP_DirOpenIcon, "Open", nullptr},
                   {QStyle::SP_DialogSaveButton, "Save", saveAs},
                   {QStyle::SP_CustomBase, nullptr, nullptr},
                   {QStyle::SP_DialogDiscardButton, "Cut", nullptr},
                   {QStyle::SP_FileDialogDetailedView, "Copy", nullptr},
                   {QStyle::SP_FileDialogContentsView, "Paste", nullptr},
                   {QStyle::SP_CustomBase, nullptr, nullptr},
                   {QStyle::SP_FileDialogListView, "Auto Size Columns", autoSize},
                   {QStyle::SP_ComputerIcon, "Print", print},
                   {QStyle::SP_MessageBoxQuestion, "About", about}};
    for (const auto& b : buttons) {
        // An entry without a tip stands for a separator.
        if (!b.tip) {
            m_toolBar->addSeparator();
            continue;
        }
        // An entry with an action shares it with the menu, so icon, tip and enabled state apply to
        // both places. The others get an action of their own.
        QAction* a = b.action ? b.action : new QAction(QString::fromLatin1(b.tip), this);
        a->setIcon(st->standardIcon(b.icon));
        a->setToolTip(QString::fromLatin1(b.tip));
        m_toolBar->addAction(a);
    }
    // Commands without a handler yet stay off.
    for (QAction* a : m_toolBar->actions())
        a->setEnabled(false);
    // The loop above also switched off the menu entries that share their action with a button.
    // Each command with a handler must be switched on again here.
    about->setEnabled(true);
    connect(about, &QAction::triggered, this, [this] {
        CAboutDlg dialog(m_pDoc, this);
        Dialogs::execModal(dialog);
    });
    print->setEnabled(true);
    connect(print, &QAction::triggered, this, [this] { m_gridView->PrintGrid(); });
    saveAs->setEnabled(true);
    saveAs->setShortcut(QKeySequence::Save);
    connect(saveAs, &QAction::triggered, this, [this] { ScanSaveAs::Run(this, *m_pDoc); });
    autoSize->setEnabled(true);
    connect(autoSize, &QAction::triggered, this, [this] { m_gridView->Grid()->AutoSizeColumns(GVS_BOTH); });

    m_linkText = new QLabel(statusBar());
    statusBar()->addWidget(m_linkText, 1);
    statusBar()->setObjectName(QStringLiteral("scanStatusBar"));

    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setObjectName(QStringLiteral("scanSplitter"));
    m_splitter->setChildrenCollapsible(true);
    // The grid view has to exist first, because the settings view is given a pointer to it.
    m_gridView = new CGridView(m_pDoc, m_splitter);
    m_settingsView = new CSettingsView(m_pDoc, m_gridView, m_splitter);
    m_settingsPane = m_settingsView;
    m_gridPane = m_gridView;
    m_splitter->addWidget(m_settingsPane);
    m_splitter->addWidget(m_gridPane);
    // Handle 1 lies between the two panes and exists only after both were added.
    m_splitter->handle(1)->setEnabled(false); // locked: the bar cannot be dragged
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    setCentralWidget(m_splitter);
    m_settingsPaneHeight = SettingsPaneHeight(height());
    m_settingsPane->resize(kPaneWidth, m_settingsPaneHeight);
    m_gridPane->resize(kPaneWidth, m_settingsPaneHeight);

    int toolBarFlag = kShown, statusBarFlag = kShown, settingsFlag = kShown;
    m_reg.LoadBars(toolBarFlag, statusBarFlag, settingsFlag);
    ApplyBar(m_toolBar, m_viewToolBar, toolBarFlag, m_toolBarFlag);
    ApplyBar(statusBar(), m_viewStatusBar, statusBarFlag, m_statusBarFlag);
    // If the custom tab was the one last selected, the settings pane is shown even when it was
    // stored as hidden.
    ShowSettingsPane(m_reg.GetSettingsTabSelected() == CSettingsView::kCustomTab ? kShown : settingsFlag);
    int left = 0, top = 0, right = 0, bottom = 0;
    m_reg.LoadWindowRect(left, top, right, bottom);
    // Four zeros mean that there is no position to restore, and the size set at the top stays.
    if (left || top || right || bottom)
        setGeometry(QRect(left, top, right - left, bottom - top)); // right and bottom lie outside

    // The signal triggered follows a user's choice and not setChecked, so ApplyBar can set the
    // check mark without being called again.
    connect(m_viewToolBar, &QAction::triggered, this,
            [this](bool on) { ApplyBar(m_toolBar, m_viewToolBar, on ? kShown : 0, m_toolBarFlag); });
    connect(m_viewStatusBar, &QAction::triggered, this,
            [this](bool on) { ApplyBar(statusBar(), m_viewStatusBar, on ? kShown : 0, m_statusBarFlag); });
    connect(m_viewSettings, &QAction::triggered, this, [this](bool on) { ShowSettingsPane(on ? kShown : 0); });

    if (m_pDoc) {
        connect(m_pDoc, &CMarketScanDoc::level1ConnectStatus, this, &CMainFrame::OnLevel1ConnectStatus);
        connect(m_pDoc, &CMarketScanDoc::scansLoginConnectStatus, this, &CMainFrame::OnScansLoginConnectStatus);
        connect(m_pDoc, &CMarketScanDoc::loggedIn, this, &CMainFrame::OnLoggedIn);
        connect(&m_pDoc->Level1LinkState(), &FeedLinkState::changed, this, &CMainFrame::ShowLinkState);
    }
    // The changed signal reports later changes only, so the state at start has to be shown once by
    // hand.
    ShowLinkState();
    // Comes last, when both panes exist and the document's signals are connected.
    m_settingsView->OnInitialUpdate();
}

CMainFrame::~CMainFrame()
{
    SaveFrameSettings();
}

// Keeps the bar, its menu check mark and the stored flag in step. Only the kShown bit of the flag
// counts; store is the member that SaveFrameSettings writes.
void CMainFrame::ApplyBar(QWidget* bar, QAction* item, int flag, int& store)
{
    const bool shown = flag & kShown;
    bar->setVisible(shown);
    item->setChecked(shown);
    store = shown ? kShown : 0;
}

// Works out the pane height afresh from the present frame height. With a frame of 620 and a
// splitter of 560 the sizes are 230 and 330; when hidden, the settings get 0.
void CMainFrame::ShowSettingsPane(int flag)
{
    m_settingsFlag = flag & kShown;
    m_viewSettings->setChecked(m_settingsFlag);
    m_settingsPaneHeight = SettingsPaneHeight(height());
    m_settingsPane->setVisible(m_settingsFlag);
    // The settings keep their height; the results take the rest.
    m_splitter->setSizes({m_settingsFlag ? m_settingsPaneHeight : 0,
                          std::max(m_settingsPaneHeight, m_splitter->height() - m_settingsPaneHeight)});
}

void CMainFrame::ShowLinkState()
{
    // While the feed link is down or does not answer the results are stale,
    // and the window says so.
    const bool stale = m_pDoc && m_pDoc->Level1LinkState().IsStale();
    // Without a document stale is false, so the pointer is not followed and the text is cleared.
    m_linkText->setText(stale ? m_pDoc->Level1LinkState().StatusText() : QString());
    FeedLinkState::MarkStale(m_gridPane, stale);
}

// Guards the handlers below: on false they must not go on, as the program has been told to exit.
// The document is tested first because the second branch uses it to leave.
bool CMainFrame::PanesReady()
{
    if (!m_pDoc) {
        Dialogs::afxMessageBox(QStringLiteral("Document Error - Since we were unable get a document pointer we are "
                                              "exiting the application!"));
        QApplication::exit(0);
        return false;
    }
    if (!m_settingsPane) {
        Dialogs::afxMessageBox(QStringLiteral("View Error - Since we were unable get a pointer the settings view we are "
                                              "exiting the application!"));
        m_pDoc->ExitProgram(0);
        return false;
    }
    return true;
}

void CMainFrame::OnLevel1ConnectStatus()
{
    if (PanesReady())
        m_pDoc->OnLevel1ConnectStatus();
}

void CMainFrame::OnScansLoginConnectStatus()
{
    if (PanesReady())
        m_pDoc->OnScansLoginConnectStatus();
}

void CMainFrame::OnLoggedIn()
{
    m_settingsView->OnLoggedIn();
}

// Writes once at most. If Level1 was not ready nothing is written, and the settings stored earlier
// remain.
void CMainFrame::SaveFrameSettings()
{
    if (m_saved || !m_pDoc || !m_pDoc->IsLevel1Ready())
        return;
    m_saved = true;
    m_reg.SaveBars(m_toolBarFlag, m_statusBarFlag, m_settingsFlag);
    // The normal geometry is the one without maximising or full screen, so the next start gets the
    // ordinary window size back.
    const QRect r = normalGeometry();
    // QRect::right() is left + width - 1. With left 100 and width 760 it is 859, so 860 is saved,
    // and the constructor gets 860 - 100 = 760 again. Without the + 1 the window would shrink by a
    // pixel at each start.
    m_reg.SaveWindowRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
}

} // namespace halv::scan
