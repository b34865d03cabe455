/*
 * Asks for the folder that watch lists are backed up to and stores it in the file manager's
 * settings. The edit field starts with the current setting, and both typing and browsing change
 * only the field. Nothing is stored until accept() finds that the folder can be entered.
 */
#include "quoteboard/app/directorydlg.h"

#include "platform/dialogs.h"
#include "quoteboard/app/appconstants.h"
#include "quoteboard/core/quoteboardfilemanager.h"
#include "quoteboard/core/valuetext.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace halv {

using qb::Text;

CDirectoryDlg::CDirectoryDlg(CQuoteboardFileManager& files, QWidget* parent) : QDialog(parent), m_files(files)
{
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(Text(qbapp::kBackupFolderTitle));
    auto* layout = new QGridLayout(this);
    auto* label = new QLabel(QStringLiteral("Backup to:"), this);
    layout->addWidget(label, 0, 0, 1, 2);
    m_folder = new QLineEdit(m_files.GetSettings().backupsFolder, this);
    m_folder->setObjectName(QString::number(kFolderId));
    m_folder->setMinimumWidth(300);
    label->setBuddy(m_folder);
    layout->addWidget(m_folder, 1, 0);
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    browse->setObjectName(QString::number(kBrowseId));
    browse->setAutoDefault(false);
    browse->setFixedWidth(32);
    layout->addWidget(browse, 1, 1);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->button(QDialogButtonBox::Ok)->setObjectName(QString::number(IDOK));
    box->button(QDialogButtonBox::Cancel)->setObjectName(QString::number(IDCANCEL));
    layout->addWidget(box, 2, 0, 1, 2);
    connect(browse, &QPushButton::clicked, this, &CDirectoryDlg::OnBrowse);
    connect(box, &QDialogButtonBox::accepted, this, &CDirectoryDlg::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QString CDirectoryDlg::Folder() const
{
    return m_folder->text();
}

// Stopping at one character keeps the root: "/a/b//" becomes "/a/b" and "//" becomes "/".
QString CDirectoryDlg::WithoutTrailingSeparator(const QString& folder)
{
    QString trimmed = folder;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    return trimmed;
}

bool CDirectoryDlg::CanEnter(const QString& folder)
{
    const QFileInfo info(folder);
    // For a folder on Unix, the execute permission is what allows entering it. QFileInfo follows
    // links, so a link to a folder passes too.
    return !folder.isEmpty() && info.isDir() && info.isExecutable();
}

// Browsing starts from the text in the field, even if it was just typed. Cancelling leaves that
// text alone.
void CDirectoryDlg::OnBrowse()
{
    const auto chosen = Dialogs::browseForFolder(this, Text(qbapp::kBrowseBackupTitle), m_folder->text());
    if (chosen)
        m_folder->setText(WithoutTrailingSeparator(*chosen));
}

void CDirectoryDlg::accept()
{
    const QString folder = m_folder->text();
    // On a refusal the field goes back to the stored folder, and returning before
    // QDialog::accept() keeps the dialog open for another try. An accepted folder is stored
    // exactly as the field shows it; only browsing strips separators.
    if (!CanEnter(folder)) {
        messageBox(this, Text(qbapp::kInvalidBackupFolder), QString(), MB_OK | MB_ICONEXCLAMATION);
        m_folder->setText(m_files.GetSettings().backupsFolder);
        return;
    }
    m_files.GetSettings().backupsFolder = folder;
    QDialog::accept();
}

} // namespace halv
