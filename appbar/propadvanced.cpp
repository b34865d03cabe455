/*
 * Runs the "Advanced" settings page, whose choices are saved at different moments. The constructor
 * reads the message-of-the-day choice and builds the controls; OnInitPage later fills them and
 * connects their signals. Colour printing and the folder wait in the controls until Gather copies
 * them into members, and OnApply then writes the colour choice. The message-of-the-day choice
 * follows its box at once and is written by the destructor, while the re-register flag is written
 * at the click.
 */
#include "appbar/propadvanced.h"

#include "appbar/servicepages.h"
#include "common/halvregbase.h"
#include "common/usecolorprinting.h"
#include "feedwire/suiteconstants.h"
#include "platform/dialogs.h"
#include "platform/registrystore.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace halv;

namespace {
const QString kMotdValue = QStringLiteral("ShowMOTDAtStartup");
} // namespace

CPropAdvanced::CPropAdvanced(QWidget* parent)
    : PropertyPage(QStringLiteral("Advanced"), parent), m_showMotd(ReadShowMotd())
{
    setObjectName(QStringLiteral("10102"));
    BuildControls();
}

// Runs whether or not OnApply did, so a changed message-of-the-day choice is stored even when the
// page was never applied.
CPropAdvanced::~CPropAdvanced()
{
    StoreShowMotd();
}

bool CPropAdvanced::ReadShowMotd()
{
    // Up to three bytes of text: only exactly "1" is on.
    const auto value = RegistryStore::value(RegRoot::CurrentUser, halv::kSuiteStartupKey, kMotdValue);
    // The size test alone does not decide: "10" with its terminator is three bytes and passes, but
    // fails the comparison below. A missing value reads as off, and the destructor then stores "0"
    // if the key exists.
    if (!value || value->data.size() > 3)
        return false;
    return value->text() == QLatin1String("1");
}

void CPropAdvanced::StoreShowMotd() const
{
    // The key is not created here; without it the choice is lost when the page goes away.
    if (!RegistryStore::keyExists(RegRoot::CurrentUser, halv::kSuiteStartupKey))
        return;
    // A refused write is logged by the registry store; the dialog's choice holds for this run.
    RegistryStore::writeString(RegRoot::CurrentUser, halv::kSuiteStartupKey, kMotdValue,
                               m_showMotd ? QStringLiteral("1") : QStringLiteral("0"));
}

// The separate write for the folder: OnApply only gathers the folder into m_folder and does not
// call this.
void CPropAdvanced::SetMyListsFolder(const QString& folder)
{
    // The value name is joined to its key with a backslash, as the call takes both in one string.
    CHalvRegBase::WriteRegString(
        halv::kQuoteboardKey + QLatin1Char('\\') + halv::kMyWatchListsValue, folder);
}

// Only creates and lays out the controls; their values and signals are left to OnInitPage. Each
// control belongs to its group box and each box to the page, so Qt deletes them all with the page.
void CPropAdvanced::BuildControls()
{
    // Built with the page, so that the sheet is sized for it before it is
    // first shown.
    auto* outer = new QVBoxLayout(this);

    auto* registration = new QGroupBox(QStringLiteral("Controls"), this);
    auto* regLayout = new QVBoxLayout(registration);
    m_reRegister = new QPushButton(
        QStringLiteral("&Re-Register all controls in current directory on next Connect"), registration);
    m_reRegister->setObjectName(QStringLiteral("1049"));
    regLayout->addWidget(m_reRegister);
    outer->addWidget(registration);

    auto* printing = new QGroupBox(QStringLiteral("Printing"), this);
    auto* printLayout = new QVBoxLayout(printing);
    m_colorBox = new QCheckBox(QStringLiteral("&Print in Color (if available)"), printing);
    m_colorBox->setObjectName(QStringLiteral("1069"));
    printLayout->addWidget(m_colorBox);
    outer->addWidget(printing);

    auto* lists = new QGroupBox(QStringLiteral("My Watch Lists folder"), this);
    auto* listLayout = new QHBoxLayout(lists);
    m_folderEdit = new QLineEdit(lists);
    m_folderEdit->setObjectName(QStringLiteral("1073"));
    m_browse = new QPushButton(QStringLiteral("..."), lists);
    m_browse->setObjectName(QStringLiteral("1074"));
    m_browse->setFixedWidth(32);
    // The stretch of 1 gives the edit all spare width, while the browse button stays 32 pixels
    // wide.
    listLayout->addWidget(m_folderEdit, 1);
    listLayout->addWidget(m_browse);
    outer->addWidget(lists);

    auto* motd = new QGroupBox(QStringLiteral("System Message of the Day"), this);
    auto* motdLayout = new QVBoxLayout(motd);
    m_motdBox = new QCheckBox(QStringLiteral("Display System Message of the Day at Startup"), motd);
    m_motdBox->setObjectName(QStringLiteral("1075"));
    m_motdNow = new QPushButton(QStringLiteral("Display System Message of the Day Now"), motd);
    m_motdNow->setObjectName(QStringLiteral("1076"));
    motdLayout->addWidget(m_motdBox);
    motdLayout->addWidget(m_motdNow, 0, Qt::AlignLeft);
    outer->addWidget(motd);
    // Takes up the spare height, so the groups stay together at the top.
    outer->addStretch(1);
}

void CPropAdvanced::OnInitPage()
{
    // Values are set before the signals are connected; otherwise ticking the colour box here would
    // already mark the page as modified. This must run once per page, as a second run would
    // connect each signal twice and OnMotdToggled would ask its question twice.
    m_colorBox->setChecked(m_colorPrinting);
    m_folderEdit->setText(m_folder);
    m_motdBox->setChecked(m_showMotd);

    connect(m_reRegister, &QPushButton::clicked, this, &CPropAdvanced::OnReRegister);
    connect(m_browse, &QPushButton::clicked, this, &CPropAdvanced::OnBrowse);
    connect(m_motdNow, &QPushButton::clicked, this, &CPropAdvanced::OnShowMotdNow);
    connect(m_motdBox, &QCheckBox::toggled, this, &CPropAdvanced::OnMotdToggled);
    connect(m_colorBox, &QCheckBox::toggled, this, [this] { SetModified(true); });
    // textEdited reports the user's typing but not setText, which is why OnBrowse marks the page
    // as modified itself.
    connect(m_folderEdit, &QLineEdit::textEdited, this, [this] { SetModified(true); });
}

void CPropAdvanced::Gather()
{
    // Before OnInitPage the controls still hold their built state, an unticked box and an empty
    // edit; reading them would overwrite the members with false and an empty folder.
    if (!IsInitialised())
        return;
    m_colorPrinting = m_colorBox->isChecked();
    m_folder = m_folderEdit->text();
}

bool CPropAdvanced::OnApply()
{
    Gather();
    // On a page that was never initialised, Gather changes nothing and the member's existing value
    // is written back.
    WriteUseColorPrinting(m_colorPrinting);
    return PropertyPage::OnApply();
}

// Takes effect at the click, outside OnApply, and nothing on this page clears the flag again.
void CPropAdvanced::OnReRegister()
{
    // A refused write is logged by the registry store; the user can ask again.
    RegistryStore::writeDword(RegRoot::CurrentUser, halv::kLoginKey, QStringLiteral("Register"), 1);
    messageBox(this,
               QStringLiteral("All of the current controls will be re-registered the next time you start "
                              "this application.  If you set this by mistake, it will not cause any "
                              "problems.\n\nPlease close and reopen Nyro to complete the re-registration "
                              "process."),
               QStringLiteral("Registration Flag Set Successful"), MB_OK);
}

void CPropAdvanced::OnBrowse()
{
    // Browsing starts from the text now in the edit, which may be newer than m_folder, since
    // typing reaches m_folder only through Gather.
    const auto chosen = Dialogs::browseForFolder(this, QStringLiteral("Browse for a path for My Watch Lists"),
                                                 m_folderEdit ? m_folderEdit->text() : m_folder);
    // No choice or an empty one leaves the folder and the modified state as they were.
    if (!chosen || chosen->isEmpty())
        return;
    m_folder = *chosen;
    if (m_folderEdit)
        m_folderEdit->setText(*chosen);
    SetModified(true);
}

// Turning the message on is accepted silently; turning it off has to be confirmed. The page is not
// marked as modified, as this choice does not go through OnApply.
void CPropAdvanced::OnMotdToggled(bool checked)
{
    m_showMotd = checked;
    if (checked)
        return;
    // The question is whether to keep it disabled, so Yes confirms and any other answer turns it
    // on again. The second button, No, is the default, so pressing Enter keeps the message on.
    const int answer = messageBox(
        this,
        QStringLiteral("By disabling the Message of the Day, you will no longer receive information and "
                       "alerts regarding system outages, upgrades, bug fixes and new features.  It is highly "
                       "recommended that you do not disable the Message of the Day.\n\n"
                       "Do you wish to keep Message of the Day disabled?"),
        QStringLiteral("Message of the Day"), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    if (answer != IDYES) {
        // With signals blocked, ticking the box again does not re-enter this slot, so m_showMotd
        // has to be set by hand below.
        const QSignalBlocker block(m_motdBox);
        m_motdBox->setChecked(true);
        m_showMotd = true;
        return;
    }
    messageBox(this,
               QStringLiteral("You can manually view the Message of the Day from the right click menu  on the "
                              "main Halv.Nyro Tally Bar"),
               QStringLiteral("Message of the Day"), MB_OK | MB_ICONINFORMATION);
}

// Works whatever the startup box says: m_showMotd is neither read nor changed.
void CPropAdvanced::OnShowMotdNow()
{
    // Straight to the desktop's browser, with the query values encoded.
    if (!ServicePages::Open(ServicePages::MessageOfTheDay()))
        messageBox(this, QStringLiteral("Unable to launch web browser."), QStringLiteral("Halv.Nyro"),
                   MB_OK | MB_ICONSTOP);
}
