/*
 * Builds a property page over two stores: the file manager's program settings and the options of
 * the open document. The constructor copies both into controls, and edits stay there, marking the
 * page modified. OnKillActive checks the ranges of the three numbers, and OnApply then writes
 * everything back without checking them again, so the check has to come first.
 */
#include "quoteboard/app/gridsettings.h"

#include "platform/dialogs.h"
#include "quoteboard/app/appconstants.h"
#include "quoteboard/app/directorydlg.h"
#include "quoteboard/app/quoteboarddoc.h"
#include "quoteboard/core/quoteboardconstants.h"
#include "quoteboard/core/valuetext.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace halv {

using qb::Text;

namespace {
// The state is set before the caller connects toggled, so filling in the stored value does not
// mark the page modified.
QCheckBox* Check(QWidget* parent, const char* text, int id, bool on)
{
    auto* box = new QCheckBox(QString::fromLatin1(text), parent);
    box->setObjectName(QString::number(id));
    box->setChecked(on);
    return box;
}
} // namespace

// Adds a labelled number field to one row of the grid. Label and field start as children of the
// page and move to the group box once the grid joins that box's layout.
QLineEdit* CGridSettings::Number(const char* label, int id, int value, QGridLayout* grid, int row)
{
    auto* text = new QLabel(QString::fromLatin1(label), this);
    auto* edit = new QLineEdit(QString::number(value), this);
    edit->setObjectName(QString::number(id));
    // Keeps out text that is not an integer but sets no range, and the field can still be left
    // empty. CheckNumber deals with both.
    edit->setValidator(new QIntValidator(edit));
    edit->setMaximumWidth(60);
    text->setBuddy(edit);
    grid->addWidget(text, row, 0);
    grid->addWidget(edit, row, 1);
    // QLineEdit::textEdited reports typing only, not setText, so changes made by code leave the
    // page unmodified.
    connect(edit, &QLineEdit::textEdited, this, [this] { SetModified(); });
    return edit;
}

CGridSettings::CGridSettings(CQuoteboardDoc& document, QWidget* parent)
    : PropertyPage(QStringLiteral("Grid"), parent), m_document(document)
{
    setObjectName(QString::number(kTemplateId));
    const auto& settings = m_document.Files().GetSettings();
    auto* layout = new QVBoxLayout(this);

    auto* backup = new QGroupBox(QStringLiteral("Backups"), this);
    auto* backupGrid = new QGridLayout(backup);
    // The program settings hold their switches as numbers, where any nonzero value means on;
    // OnApply writes back 1 or 0.
    m_autoBackup = Check(backup, "Auto Backup", kAutoBackupId, settings.autoBackup != 0);
    m_reminder = Check(backup, "Show Backup Warning", kReminderId, settings.showTips != 0);
    backupGrid->addWidget(m_autoBackup, 0, 0);
    backupGrid->addWidget(m_reminder, 0, 1);
    auto* intervalRow = new QGridLayout;
    m_interval = Number("Number Of Watch List Edits Prior To Auto Backup:", kIntervalId,
                        int(settings.backupInterval), intervalRow, 0);
    backupGrid->addLayout(intervalRow, 1, 0, 1, 2);
    backupGrid->addWidget(new QLabel(QStringLiteral("Location:"), backup), 2, 0, 1, 2);
    auto* folderRow = new QHBoxLayout;
    m_folder = new QLineEdit(settings.backupsFolder, backup);
    m_folder->setObjectName(QString::number(kFolderId));
    auto* browse = new QPushButton(QStringLiteral("..."), backup);
    browse->setObjectName(QString::number(kBrowseId));
    browse->setFixedWidth(32);
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(browse);
    backupGrid->addLayout(folderRow, 3, 0, 1, 2);
    layout->addWidget(backup);

    auto* list = new QGroupBox(QStringLiteral("Watch List"), this);
    auto* listGrid = new QGridLayout(list);
    m_ellipsis = Check(list, "Show Ellipsis", kEllipsisId, m_document.showEllipsis);
    m_movement = Check(list, "Movement On Return", kMovementId, m_document.movementOnReturnKey != 0);
    m_gridLines = Check(list, "Show Gridlines", kGridLinesId, m_document.showGridLines);
    m_shading = Check(list, "Show Shading In Printed Watch List", kShadingId, settings.showShading != 0);
    m_wizard = Check(list, "Use The Wizard When Creating A New Watch List", kWizardId, settings.useWizard != 0);
    listGrid->addWidget(m_ellipsis, 0, 0);
    listGrid->addWidget(m_movement, 0, 1);
    listGrid->addWidget(m_gridLines, 1, 0);
    listGrid->addWidget(m_shading, 1, 1);
    listGrid->addWidget(m_wizard, 2, 0, 1, 2);
    auto* numbers = new QGridLayout;
    m_locked = Number("Number Of Locked Columns:", kLockedId, m_document.lockedColumns, numbers, 0);
    m_trailing = Number("Number Of Blank Trailing Rows:", kTrailingId, m_document.trailingRows, numbers, 1);
    listGrid->addLayout(numbers, 3, 0, 1, 2);
    layout->addWidget(list);
    layout->addStretch(1);

    // Auto Backup has its own handler, and is missing from the loop below, because it also governs
    // two other controls.
    connect(m_autoBackup, &QCheckBox::toggled, this, [this] {
        EnableBackupControls();
        SetModified();
    });
    for (QCheckBox* box : {m_reminder, m_ellipsis, m_movement, m_gridLines, m_wizard, m_shading})
        connect(box, &QCheckBox::toggled, this, [this] { SetModified(); });
    connect(m_folder, &QLineEdit::textEdited, this, [this] { SetModified(); });
    connect(browse, &QPushButton::clicked, this, &CGridSettings::OnBrowse);
    // No toggled signal came for the initial state, so the dependent controls are set once by
    // hand.
    EnableBackupControls();
}

// Disabled controls keep their values, and OnApply stores them all the same, so turning Auto
// Backup off does not lose the interval or the reminder choice.
void CGridSettings::EnableBackupControls()
{
    m_reminder->setEnabled(m_autoBackup->isChecked());
    m_interval->setEnabled(m_autoBackup->isChecked());
}

void CGridSettings::OnBrowse()
{
    const auto chosen = Dialogs::browseForFolder(this, Text(qbapp::kBrowseBackupTitle), m_folder->text());
    if (chosen) {
        m_folder->setText(CDirectoryDlg::WithoutTrailingSeparator(*chosen));
        // setText raises no textEdited, so a browsed folder has to mark the page modified here.
        SetModified();
    }
}

// Both limits are allowed: with 0 and 5, "5" passes and "6" fails. Empty text and numbers too
// large for an int clear ok and fail as well. After the message the field gets the focus with its
// text selected, ready to be typed over.
bool CGridSettings::CheckNumber(QLineEdit* edit, int low, int high)
{
    bool ok = false;
    const int value = edit->text().trimmed().toInt(&ok);
    if (ok && value >= low && value <= high)
        return true;
    messageBox(this, Text(qbapp::kNumberRange).arg(low).arg(high), QString(), MB_OK | MB_ICONEXCLAMATION);
    edit->setFocus();
    edit->selectAll();
    return false;
}

bool CGridSettings::OnKillActive()
{
    // Locked columns stay within the list's own columns.
    const int columns = qMax(0, m_document.tables.columns.GetLastShownPosition());
    // && stops at the first failure, so the user sees one message and the focus stays on the field
    // it concerns. The qMax above turns a negative last position into 0, leaving 0 as the only
    // number of locked columns that passes.
    return CheckNumber(m_interval, qb::kMinBackupInterval, qb::kMaxBackupInterval)
           && CheckNumber(m_locked, 0, columns) && CheckNumber(m_trailing, 0, qb::kMaxTrailingRows);
}

// Counts on OnKillActive having passed, because toInt() without a flag quietly gives 0 for text it
// cannot read.
bool CGridSettings::OnApply()
{
    auto& settings = m_document.Files().GetSettings();
    settings.autoBackup = m_autoBackup->isChecked() ? 1 : 0;
    settings.showTips = m_reminder->isChecked() ? 1 : 0;
    settings.backupInterval = uint32_t(m_interval->text().trimmed().toInt());
    // A missing folder does not stop the rest. After the message the field returns to the stored
    // folder, the assignment below then changes nothing, and the remaining options are still
    // applied. An empty field takes this branch too.
    if (!QFileInfo::exists(m_folder->text())) {
        messageBox(this, Text(qbapp::kInvalidBackupSetting), QString(), MB_OK | MB_ICONEXCLAMATION);
        m_folder->setText(settings.backupsFolder);
    }
    settings.backupsFolder = m_folder->text();
    m_document.showEllipsis = m_ellipsis->isChecked();
    m_document.movementOnReturnKey = m_movement->isChecked() ? 1 : 0;
    m_document.showGridLines = m_gridLines->isChecked();
    // Trimmed in the same way as in CheckNumber, so the text converted here is the text that was
    // checked.
    m_document.lockedColumns = m_locked->text().trimmed().toInt();
    m_document.trailingRows = m_trailing->text().trimmed().toInt();
    settings.useWizard = m_wizard->isChecked() ? 1 : 0;
    settings.showShading = m_shading->isChecked() ? 1 : 0;
    return PropertyPage::OnApply();
}

} // namespace halv
