/*
 * Builds the Appearance page's controls, fills them from an AppearanceSettings value and reads
 * them back on Apply. The constructor creates the controls and fills the colour boxes; OnInitPage
 * later copies m_settings into them, so SetSettings has to come before it. User changes then touch
 * only the controls and the modified mark, and m_settings keeps the last applied values until
 * OnApply collects the new ones. OnApply updates m_settings completely before it tells anyone,
 * because receivers take their values from there.
 */
#include "appbar/bkpropappearance.h"

#include "appbar/colorbox.h"
#include "appbar/workspaceinfo.h"
#include "platform/leadingnumber.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include <cstdlib>

CBkPropAppearance::CBkPropAppearance(QWidget* parent)
    : PropertyPage(QStringLiteral("Appearance"), parent)
{
    setObjectName(QStringLiteral("103"));
    BuildControls();
}

// Turns a stored index into a selection for a box of count entries, where -1 is Qt's index for no
// selection. With 16 entries, "13" gives 13, while "16" and "-2" both give -1.
int CBkPropAppearance::IndexOf(const QString& indexText, int count)
{
    // As atoi reads the stored text; an index off the list selects nothing.
    const int index = halv::Atoi(indexText);
    return index >= 0 && index < count ? index : -1;
}

void CBkPropAppearance::BuildControls()
{
    // Built with the page, so that the sheet is sized for it before it is
    // first shown.
    auto* outer = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Tallybar settings..."), this);
    outer->addWidget(group);
    outer->addStretch(1);

    auto* grid = new QGridLayout(group);
    grid->setColumnStretch(2, 1);
    grid->setVerticalSpacing(8);

    m_shading = new QCheckBox(QStringLiteral("Display colored &shading"), group);
    m_shading->setObjectName(QStringLiteral("1000"));
    m_logo = new QCheckBox(QStringLiteral("Display company &logo when docked"), group);
    m_logo->setObjectName(QStringLiteral("1001"));

    auto* bkLabel = new QLabel(QStringLiteral("&Background color:"), group);
    bkLabel->setObjectName(QStringLiteral("1011"));
    m_bkColor = new CColorBox(group);
    m_bkColor->setObjectName(QStringLiteral("10102"));
    // The buddy lets the label's mnemonic key move the focus to the colour box, which has no text
    // of its own to carry one.
    bkLabel->setBuddy(m_bkColor);

    m_capLabel = new QLabel(QStringLiteral("&Caption bar color:"), group);
    m_capLabel->setObjectName(QStringLiteral("1020"));
    m_capColor = new CColorBox(group);
    m_capColor->setObjectName(QStringLiteral("10103"));
    m_capLabel->setBuddy(m_capColor);

    m_launch = new QCheckBox(QStringLiteral("&Auto-launch workspace at connect"), group);
    m_launch->setObjectName(QStringLiteral("1002"));
    m_workspaces = new QComboBox(group);
    m_workspaces->setObjectName(QStringLiteral("233"));
    m_workspaces->setMinimumWidth(160);
    // A long workspace name must not widen the sheet once it is shown.
    m_workspaces->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The boxes must have their colours before OnInitPage: IndexOf checks the stored index against
    // count(), and an empty box would turn every index into -1.
    for (CColorBox* box : {m_bkColor, m_capColor})
        box->AddStandardColors();

    grid->addWidget(m_shading, 0, 0, 1, 3);
    grid->addWidget(bkLabel, 1, 0);
    grid->addWidget(m_bkColor, 1, 1);
    grid->addWidget(m_capLabel, 2, 0);
    grid->addWidget(m_capColor, 2, 1);
    grid->addWidget(m_logo, 3, 0, 1, 3);
    grid->addWidget(m_launch, 4, 0, 1, 3);
    grid->addWidget(m_workspaces, 5, 0, 1, 2);
}

// Meant to run once for a page: the workspace names and the connections are added without removing
// earlier ones.
void CBkPropAppearance::OnInitPage()
{
    m_shading->setChecked(m_settings.showShading);
    m_logo->setChecked(m_settings.showLogo);
    m_launch->setChecked(m_settings.launchWorkspace);

    // The stored index alone picks the entry; the stored colour value is not compared with it.
    m_bkColor->setCurrentIndex(IndexOf(m_settings.bkIndex, m_bkColor->count()));
    m_capColor->setCurrentIndex(IndexOf(m_settings.capIndex, m_capColor->count()));

    // A sorted list of the stored workspaces; the current one selected, or
    // the first when there is no match.
    QStringList names = WorkspaceInfo::WorkspaceNames();
    names.sort(Qt::CaseInsensitive);
    m_workspaces->addItems(names);
    // MatchFixedString compares whole names without regard to case, so a stored "desk" finds
    // "Desk".
    const int match = m_workspaces->findText(m_settings.workspace, Qt::MatchFixedString);
    m_workspaces->setCurrentIndex(match >= 0 ? match : (names.isEmpty() ? -1 : 0));

    // Called by hand because the toggled handlers are not connected yet.
    UpdateEnabling();

    // Connected only after the controls are filled; otherwise loading the settings would itself
    // mark the page as modified.
    auto modified = [this] { SetModified(true); };
    connect(m_shading, &QCheckBox::toggled, this, [this, modified] {
        UpdateEnabling();
        modified();
    });
    connect(m_launch, &QCheckBox::toggled, this, [this, modified] {
        UpdateEnabling();
        modified();
    });
    connect(m_logo, &QCheckBox::toggled, this, modified);
    connect(m_bkColor, &QComboBox::currentIndexChanged, this, modified);
    connect(m_capColor, &QComboBox::currentIndexChanged, this, modified);
    connect(m_workspaces, &QComboBox::currentIndexChanged, this, modified);
}

// Disabling a control does not clear it, and OnApply reads it all the same, so the caption colour
// and the workspace survive switching their check box off and on.
void CBkPropAppearance::UpdateEnabling()
{
    m_capColor->setEnabled(m_shading->isChecked());
    m_capLabel->setEnabled(m_shading->isChecked());
    m_workspaces->setEnabled(m_launch->isChecked());
}

bool CBkPropAppearance::OnApply()
{
    // Until the page is initialised its controls do not show m_settings, and reading them would
    // replace the given settings with the controls' initial state.
    if (!IsInitialised())
        return true;
    m_settings.showShading = m_shading->isChecked();
    m_settings.showLogo = m_logo->isChecked();
    m_settings.launchWorkspace = m_launch->isChecked();
    // A box with nothing selected keeps the colour it came with.
    if (m_bkColor->currentIndex() >= 0) {
        // Colour and index are written together so that they describe the same entry. The colour
        // becomes decimal text: 0xC0C0C0 is kept as "12632256".
        m_settings.bkColor = QString::number(m_bkColor->ColorAt(m_bkColor->currentIndex()));
        m_settings.bkIndex = QString::number(m_bkColor->currentIndex());
    }
    if (m_capColor->currentIndex() >= 0) {
        m_settings.capColor = QString::number(m_capColor->ColorAt(m_capColor->currentIndex()));
        m_settings.capIndex = QString::number(m_capColor->currentIndex());
    }
    // With no stored workspaces the box is empty and so is this text.
    m_settings.workspace = m_workspaces->currentText();

    // The message carries the page's address and no values, so m_settings has to be complete by
    // now and the page has to outlive the handling.
    if (m_notify != halv::kNoWindow)
        halv::sendMessage(m_notify, WM_APPLY_APPEARANCE, 0, reinterpret_cast<halv::LParam>(this));
    emit applied(m_settings);
    return PropertyPage::OnApply();
}
