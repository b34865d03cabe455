// The bar's start and shape: settings, registration, frame buttons, the
// window's shape and layout at each edge, and the application buttons once
// the feed is ready.

#include "appbar/briskovappbar.h"
#include "appbar/briskovappbarparts.h"

#include "appbar/applicationtable.h"
#include "appbar/bartoolbar.h"
#include "appbar/controlregistration.h"
#include "appbar/nyrofeedmonitorthread.h"
#include "appbar/samplelists.h"
#include "appbar/tallybarpainter.h"
#include "common/custombutton.h"
#include "common/halvregbase.h"
#include "common/popupdialog.h"
#include "feedwire/suiteconstants.h"
#include "platform/registrystore.h"
#include "platform/windowbus.h"

#include <QPainterPath>
#include <QShortcut>
#include <QTimer>

using namespace halv;
using namespace briskovappbarparts;

namespace {
// Left 14 plus width 232 ends at 246, exactly where the column of frame buttons starts.
const QRect kFloatToolbarRect(14, 53, 232, 192);
} // namespace

// Leaves a floating bar that can be laid out at once, with Help as its only toolbar button. The
// stored settings follow in OnInitDialog at the first show, and the application buttons in
// BuildApplicationButtons.
CBriskovAppBar::CBriskovAppBar(QWidget* parent) : CBkAppBar(parent), m_workspace(*this)
{
    setObjectName(QStringLiteral("HalvNyroBar"));
    setWindowTitle(QString::fromLatin1(halv::kProductName));
    setMouseTracking(true);

    // Sample lists of the installation, never over the user's own.
    CSampleLists::CopySampleLists(CSampleLists::InstalledSamplesFolder(), CHalvRegBase().GetBaseFolder());

    CreateFrameButtons();
    m_toolbar = new CBarToolBar(this);
    connect(m_toolbar, &CBarToolBar::commandTriggered, this, [this](unsigned id) { OnCommand(id); });
    m_toolbar->InsertButton(-1, ApplicationTable::kHelpImage, ID_HELP_BUTTON, true);
    AddToolTip(ID_HELP_BUTTON, ApplicationTable::ToolTip(ID_HELP_BUTTON));
    // The menu's "&Help...\tF1" promise.
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    // Toolbar, frame buttons and this shortcut all end in OnCommand, so a command behaves alike
    // wherever it comes from.
    connect(help, &QShortcut::activated, this, [this] { OnCommand(ID_HELP); });
    resize(AppBarGeometry::kFloatWidth, AppBarGeometry::kFloatHeight);
    // Needs the frame buttons created above, because it shows or hides them. Called from a
    // constructor, it runs this class's version even when a derived class overrides it.
    SetWindowShape(false);
    LayoutForEdge(ABE_FLOAT);
}

CBriskovAppBar::~CBriskovAppBar()
{
    // The quit is only posted; nothing here waits for the thread to end.
    if (m_monitorThread)
        m_monitorThread->postThreadMessage(WM_QUIT);
}

CNyroFeedMonitorThread* CBriskovAppBar::GetMonitorThread() const { return m_monitorThread.data(); }

// Built at the first call and kept for the life of the program, so the returned reference stays
// valid. The two-argument arg() fills both places in one pass, so a percent sign in the name could
// not be taken for a placeholder.
const QString& CBriskovAppBar::ProductArguments()
{
    static const QString arguments = QStringLiteral("-product %1 -version %2")
                                         .arg(QString::fromLatin1(halv::kProductNameForUrls),
                                              QString::fromLatin1(halv::kSuiteVersion));
    return arguments;
}

// --- start -------------------------------------------------------------------

void CBriskovAppBar::OnInitDialog()
{
    // showEvent calls this at every show; the flag keeps a later show from reading the settings
    // again over the running state.
    if (m_initialised)
        return;
    m_initialised = true;
    InitInterface();
    setWindowIcon(CTallybarPainter::WindowIcon());
    CControlRegistration().ReadStartupValues(this);
    RestoreToolbarState(kThickness);
    // The constructor laid the toolbar out as floating, so it is laid out again for the edge the
    // bar has after its stored state was read.
    LayoutForEdge(GetCurrentEdge());
    // The branding library is optional and not part of this build: the
    // title stays the suite's own.
    setWindowTitle(QStringLiteral("Halv.Nyro"));
}

void CBriskovAppBar::CreateFrameButtons()
{
    using G = CTallybarPainter::FrameGlyph;
    using F = CTallybarPainter::FrameFace;
    struct FrameButton {
        // The address of the member that receives the button, which lets one loop create all
        // three.
        CCustomButton** button;
        unsigned id;
        G glyph;
        int top;
        const char* text;
        const char* tip;
    };
    const FrameButton frameButtons[] = {
        {&m_closeButton, ID_CLOSE, G::Close, 5, "Close", "Close"},
        {&m_dockedButton, ID_DOCKED, G::Docked, 17, "Docked", "Docking"},
        {&m_minimizeButton, ID_MINIMIZE, G::Minimize, 29, "Minimize", "Minimize"},
    };
    for (const FrameButton& s : frameButtons) {
        auto* button = new CCustomButton(this, int(s.id));
        button->setObjectName(QStringLiteral("button%1").arg(s.id));
        button->setText(QString::fromLatin1(s.text));
        button->setToolTip(QString::fromLatin1(s.tip));
        button->LoadButtonBitmaps(CTallybarPainter::FrameButtonImage(s.glyph, F::Normal),
                                  CTallybarPainter::FrameButtonImage(s.glyph, F::Focus),
                                  CTallybarPainter::FrameButtonImage(s.glyph, F::Pressed),
                                  CTallybarPainter::FrameButtonImage(s.glyph, F::Disabled));
        // The tops 5, 17 and 29 with a height of 11 leave one pixel between neighbours: the first
        // button covers rows 5 to 15 and the next starts at 17.
        button->setGeometry(246, s.top, 11, 11);
        button->setFocusPolicy(Qt::NoFocus);
        // Copied because the lambda outlives this method, while s refers to an entry of a local
        // array.
        const unsigned id = s.id;
        connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
        *s.button = button;
    }
}

// Gives null for an id that is not a frame button's, so callers with other ids must check.
CCustomButton* CBriskovAppBar::FrameButton(unsigned id) const
{
    switch (id) {
    case ID_CLOSE: return m_closeButton;
    case ID_DOCKED: return m_dockedButton;
    case ID_MINIMIZE: return m_minimizeButton;
    default: return nullptr;
    }
}

void CBriskovAppBar::showEvent(QShowEvent* event)
{
    // Runs before the base handles the event, so the bar already has its settings and layout by
    // then.
    OnInitDialog();
    CBkAppBar::showEvent(event);
    if (m_started)
        return;
    // Set before the timer is queued, so that showing the bar again cannot start the feed client
    // twice. The zero timer fires only once the event loop runs, and not at all if the bar is
    // destroyed first.
    m_started = true;
    // The last step of the window's start, inside its modal loop.
    QTimer::singleShot(0, this, &CBriskovAppBar::StartFeedClient);
}

// --- shape and layout --------------------------------------------------------

void CBriskovAppBar::OnAppBarStateChange(bool proposed, int edge)
{
    CBkAppBar::OnAppBarStateChange(proposed, edge);
    // Proposed and final changes are laid out alike, from the edge passed in and not from
    // GetCurrentEdge().
    LayoutForEdge(edge);
    update();
}

// Docked, the bar is a plain rectangle without frame buttons; floating, it is cut to a rounded
// shape and shows them. The mask has to go when docking, or the window would stay clipped to the
// floating outline.
void CBriskovAppBar::SetWindowShape(bool docked)
{
    for (CCustomButton* button : {m_closeButton, m_dockedButton, m_minimizeButton})
        if (button)
            button->setVisible(!docked);
    if (docked) {
        clearMask();
        return;
    }
    // The floating size is fixed, so the region is computed once and reused. The curve is turned
    // into a polygon with whole-number points because QRegion takes no others.
    if (m_floatRegion.isEmpty()) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(0, 0, AppBarGeometry::kFloatWidth, AppBarGeometry::kFloatHeight), 12.5, 12.5);
        m_floatRegion = QRegion(shape.toFillPolygon().toPolygon());
    }
    setMask(m_floatRegion);
}

void CBriskovAppBar::resizeEvent(QResizeEvent* event)
{
    CBkAppBar::resizeEvent(event);
    LayoutForEdge(GetCurrentEdge());
}

void CBriskovAppBar::LayoutForEdge(int edge)
{
    // The toolbar is created partway through the constructor; before that there is nothing to lay
    // out.
    if (!m_toolbar)
        return;
    // The length grows by one pitch per button, so the layout must be redone whenever the number
    // of buttons changes.
    const int length = m_toolbar->ButtonCount() * CBarToolBar::kButtonPitch + CBarToolBar::kHeaderWidth + 6;
    if (edge == ABE_FLOAT || edge == ABE_UNKNOWN) {
        m_toolbar->setGeometry(kFloatToolbarRect);
        m_toolbar->SetLayout(false, true);
    } else if (edge == 1 || edge == 3) {
        // Edges 1 and 3 are top and bottom in the ABE_ numbering, where the length runs across the
        // screen. The remaining edges swap width and height and lay the buttons out vertically.
        m_toolbar->setGeometry(0, 0, length, kThickness);
        m_toolbar->SetLayout(false, false);
    } else {
        m_toolbar->setGeometry(0, 0, kThickness, length);
        m_toolbar->SetLayout(true, false);
    }
}

void CBriskovAppBar::AddToolTip(unsigned command, const QString& text)
{
    // The map is keyed by the command number as decimal text. It and the toolbar hold the same
    // texts, which is why BuildApplicationButtons clears it along with the buttons.
    m_toolTips.insert(QString::number(command), text);
    m_toolbar->SetToolTip(command, text);
}

// --- the toolbar -------------------------------------------------------------

void CBriskovAppBar::BuildApplicationButtons()
{
    // Starts from an empty toolbar, so a repeated call does not double the buttons. Help goes in
    // first and serves as the fixed end that the later insertions go in front of.
    m_toolbar->DeleteAllButtons();
    m_toolTips.clear();
    m_toolbar->InsertButton(-1, ApplicationTable::kHelpImage, ID_HELP_BUTTON, true);
    AddToolTip(ID_HELP_BUTTON, ApplicationTable::ToolTip(ID_HELP_BUTTON));

    if (RegistryStore::keyExists(RegRoot::CurrentUser, halv::kSuiteStartupKey)) {
        // Only the exact text "1" opens a page. This value is left as it is, so the page comes up
        // at each build, while ShowUpgrade is set to "0" once its page was opened.
        if (RegistryStore::readString(RegRoot::CurrentUser, halv::kSuiteStartupKey, QStringLiteral("ShowMOTDAtStartup"))
            == QLatin1String("1"))
            OpenServicePage(ID_MOTD);
        if (RegistryStore::readString(RegRoot::CurrentUser, halv::kSuiteStartupKey, QStringLiteral("ShowUpgrade"))
            == QLatin1String("1")) {
            OpenServicePage(ID_UPGRADE);
            // A refused write is logged by the registry store; the page opens again next start.
            RegistryStore::writeString(RegRoot::CurrentUser, halv::kSuiteStartupKey, QStringLiteral("ShowUpgrade"),
                                       QStringLiteral("0"));
        }
    }

    for (int code : ApplicationTable::ButtonCodes()) {
        const unsigned command = ApplicationTable::CommandOf(code);
        // Codes that share a command get a single button, the one of the first code in the list.
        if (m_toolbar->CommandToIndex(command) >= 0)
            continue;
        // Inserting at count minus one keeps Help last: with Help alone the first application goes
        // to index 0 and Help moves to 1, the next goes to index 1 and Help moves to 2. Every code
        // from ButtonCodes() must have a table entry, since the result of Find is used directly.
        m_toolbar->InsertButton(m_toolbar->ButtonCount() - 1, ApplicationTable::Find(code)->image, command, false);
        AddToolTip(command, ApplicationTable::ToolTip(command));
    }
    // Added after the loop by the same rule, so Workspaces stands between the last application and
    // Help.
    m_toolbar->InsertButton(m_toolbar->ButtonCount() - 1, ApplicationTable::kWorkspacesImage, ID_WORKSPACES_BUTTON,
                            true, true);
    AddToolTip(ID_WORKSPACES_BUTTON, ApplicationTable::ToolTip(ID_WORKSPACES_BUTTON));
    // The toolbar's length depends on the button count, which has just changed.
    LayoutForEdge(GetCurrentEdge());
}
