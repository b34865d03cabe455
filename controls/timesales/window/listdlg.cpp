// The window's lifetime and parts: the login test, the list, the status bar
// and the link state it shows, the messages the window takes, and the symbol
// box's recent symbols shared between the windows of the process.

#include "controls/timesales/window/listdlg.h"

#include "controls/timesales/engine/tnsdatastore.h"
#include "controls/timesales/engine/tnslog.h"
#include "controls/timesales/engine/tnsrequestmanagerthread.h"
#include "controls/timesales/window/tnswindowconstants.h"

#include "common/feedlinkstate.h"
#include "common/popupdialog.h"
#include "outside/corewell/corewell.h"
#include "outside/latticor/halvgridctrl.h"
#include "platform/dialogs.h"
#include "platform/hostedcontrol.h"
#include "platform/windowbus.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace halv::timesales {

using namespace timesales;

namespace {

// One list for the whole process, built at first use. A window enters it at the end of
// OnInitDialog and leaves it in its destructor.
std::vector<CListDlg*>& WindowList()
{
    static std::vector<CListDlg*> windows;
    return windows;
}

constexpr int kStatusHeight = 20;

} // namespace

// The reference is to the live list, which changes as windows open and close; copy it before a
// loop that may do either.
const std::vector<CListDlg*>& CListDlg::Windows()
{
    return WindowList();
}

CListDlg::CListDlg(QWidget* parent, CTNSRequestManagerThread* thread) : QWidget(parent), m_thread(thread)
{
    // The procedure captures this, so the message window must not outlive the object; the
    // destructor destroys it first.
    m_window.setProcedure([this](MsgId msg, WParam w, LParam l) { return WindowProc(msg, w, l); });
    m_window.setReceivesBroadcasts(false);
    m_window.setOwner(this);
}

CListDlg::~CListDlg()
{
    m_window.destroyWindow();
    auto& list = WindowList();
    // For a window whose OnInitDialog failed, remove finds nothing and the erase does nothing.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // The popups are held by QPointer: one that has already been deleted reads as null here, and
    // deleting null does nothing.
    delete m_snapQuote.data();
    delete m_chart.data();
    ReleaseStore();
}

bool CListDlg::OnInitDialog()
{
    // On failure m_store stays null, so IsInitialised reports false, and the window never enters
    // the process's list.
    if (!Corewell::IsSuiteRunning(1)) {
        Dialogs::messageBox(this, QString::fromLatin1(kLoginText), QString::fromLatin1(kLoginCaption), MB_ICONSTOP);
        return false;
    }
    m_store = new CTNSDataStore;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    BuildBars();

    m_grid = new CHalvGridCtrl(this);
    m_grid->setObjectName(QStringLiteral("list"));
    m_grid->SetVirtualMode(true);
    m_grid->SetEditable(false);
    m_grid->SetListMode(true);
    m_grid->SetGridLines(GVL_BOTH);
    m_grid->SetGridBkColor(Qt::white);
    m_grid->SetDefaultColumnWidth(kDefaultColumnWidth);
    // In virtual mode the grid asks for each cell through this callback, so the rows stay in the
    // store and are not copied into the grid.
    m_grid->SetCallbackFunc([this](GridNotifyRecord& r, qintptr) { return OnGetDispInfo(r); });
    connect(m_grid, &CGridCtrl::notify, this, [this](GridNotifyRecord& r) {
        if (r.code == GVN_ODCACHEHINT)
            OnCacheHint(r.row);
    });
    // Row 0 is the header, so an empty list has one row and the store's rows start at 1.
    m_grid->SetRowCount(1);
    m_grid->SetFixedRowCount(1);
    layout->addSpacing(5);
    layout->addWidget(m_grid, 1);

    auto* status = new QWidget(this);
    status->setObjectName(QStringLiteral("statusBar"));
    status->setFixedHeight(kStatusHeight);
    auto* statusLayout = new QHBoxLayout(status);
    statusLayout->setContentsMargins(2, 0, 2, 0);
    for (int i = 0; i < 2; ++i) {
        m_status[i] = new QLabel(status);
        m_status[i]->setFrameShape(QFrame::Panel);
        m_status[i]->setFrameShadow(QFrame::Sunken);
        statusLayout->addWidget(m_status[i], 1);
    }
    layout->addWidget(status);
    SetStatus(0, QString::fromLatin1(kReady));
    if (m_thread) {
        // With this as the context object, Qt drops the connection when the window goes. The
        // direct call below covers a link that was already stale before the window existed.
        connect(&m_thread->LinkState(), &FeedLinkState::changed, this, [this] { ShowLinkState(); });
        ShowLinkState();
    }

    LoadSettings();
    ApplyFont();
    // MatchFixedString ignores case, so with "IBM" in the box a stored "ibm" is skipped, as are
    // empty entries and those past the limit.
    for (const QString& s : m_settings.symbols)
        if (m_symbolBox->count() < kRecentSymbolsShown && !s.isEmpty() &&
            m_symbolBox->findText(s, Qt::MatchFixedString) < 0)
            m_symbolBox->addItem(s);
    // The first item added to an empty combo box becomes current and fills the edit field; this
    // clears it again.
    m_symbolBox->setEditText(QString());
    // Must precede ApplyColumnLayout, which picks the view and the recent request type by
    // m_dataType.
    m_dataType = m_dataTypeBox->currentIndex();
    ApplyColumnLayout();
    EnableControls(true);
    WindowList().push_back(this);
    // A new window takes typing in its symbol box at once.
    setFocusProxy(m_symbolBox);
    m_symbolBox->setFocus();
    return true;
}

QWidget* CListDlg::HostWindow() const
{
    return window();
}

void CListDlg::SetStatus(int part, const QString& text)
{
    if (m_status[part])
        m_status[part]->setText(text);
}

void CListDlg::ShowLinkState()
{
    const FeedLinkState& link = m_thread->LinkState();
    // The list paints its own cells: they take the stale colour while the link is stale.
    m_grid->Invalidate();
    // Worked out before m_linkTextShown is overwritten: true only while part 0 still bears the
    // link text set here. If something else has replaced it, a recovering link leaves that text
    // alone, unless it is one of the two fixed link texts.
    const bool shown = m_linkTextShown && StatusText(0) == m_linkText;
    m_linkTextShown = link.IsStale();
    // The link's sentence takes the room it needs; the request's part the rest.
    if (auto* parts = qobject_cast<QBoxLayout*>(m_status[1]->parentWidget()->layout()))
        parts->setStretchFactor(m_status[1], link.IsStale() ? 0 : 1);
    if (link.IsStale()) {
        m_linkText = link.StatusText();
        SetStatus(0, m_linkText);
        // A request waiting on the lost link never ends: the window is free
        // again. One on a link that does not answer goes on when it does.
        if (link.IsDown() && m_busy)
            OnLoaded(m_load);
    } else if (shown || StatusText(0) == FeedLinkState::LostText() || StatusText(0) == FeedLinkState::AbsentText()) {
        SetStatus(0, QString::fromLatin1(kReady));
        OnTimer(); // what the list holds, at once
    }
}

QString CListDlg::StatusText(int part) const
{
    return m_status[part] ? m_status[part]->text() : QString();
}

LResult CListDlg::WindowProc(MsgId msg, WParam wParam, LParam lParam)
{
    switch (msg) {
    case WM_TIMER:
        if (wParam == WParam(kTimerId))
            OnTimer();
        return 0;
    case WM_TNS_LOADED:
        OnLoaded(uint64_t(wParam));
        return 0;
    case WM_TNS_REMOVE_SYMBOL:
        // The text is an address in this process: never take it from another.
        if (WindowBus::fromOtherProcess() || !lParam) {
            qCWarning(lcTimeSales) << "symbol removal from another process refused";
            return 0;
        }
        // The text belongs to the sender, a local of DeleteSelectedSymbol, so it may be used
        // during this call but its address must not be kept.
        OnRemoveSymbol(*reinterpret_cast<const QString*>(lParam));
        return 0;
    case WM_POPUP_RETURN_KEY:
        if (m_symbolBox)
            m_symbolBox->setEditText(SymbolText());
        OnGetData();
        return 0;
    default:
        return 0;
    }
}

void CListDlg::OnRemoveSymbol(const QString& symbol)
{
    if (!m_symbolBox)
        return;
    // Runs from the end because removeItem shifts the later items down: after removing index 3,
    // indexes 2 to 0 are still the ones not yet looked at.
    for (int i = m_symbolBox->count() - 1; i >= 0; --i)
        if (m_symbolBox->itemText(i).compare(symbol, Qt::CaseInsensitive) == 0)
            m_symbolBox->removeItem(i);
}

void CListDlg::DeleteSelectedSymbol()
{
    const int index = m_symbolBox->findText(m_symbolBox->currentText(), Qt::MatchFixedString);
    if (index < 0)
        return;
    const QString removed = m_symbolBox->itemText(index);
    // Removing the current item can change the edit text, so it is saved here and put back
    // afterwards.
    const QString edit = m_symbolBox->currentText();
    m_symbolBox->removeItem(index);
    m_symbolBox->setEditText(edit);
    // A copy, so that a window opening or closing while a message is handled does not invalidate
    // the loop.
    const std::vector<CListDlg*> windows = WindowList();
    for (CListDlg* w : windows)
        if (w != this)
            sendMessage(w->hwnd(), WM_TNS_REMOVE_SYMBOL, 0, reinterpret_cast<LParam>(&removed));
}

bool CListDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (m_symbolBox && watched == m_symbolBox->lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The key goes through the window's own procedure, which writes the symbol back to the
            // box and requests the data. Returning true keeps the line edit from handling it too.
            sendMessage(m_window.hwnd(), WM_POPUP_RETURN_KEY);
            return true;
        }
        // Delete removes a remembered symbol only when the whole text is selected; with part of it
        // selected, the key just edits.
        if (key == Qt::Key_Delete && m_symbolBox->lineEdit()->hasSelectedText() &&
            m_symbolBox->lineEdit()->selectedText() == m_symbolBox->currentText())
            DeleteSelectedSymbol();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace halv::timesales
