/*
 * Asks whether to make a backup and, on "Yes", runs the folder dialog on top of itself. The
 * reminder's own result follows that second dialog, so accepted means that both were confirmed.
 * The check box decides what is stored in the file manager's settings, but only on that path.
 */
#include "quoteboard/app/warningdlg.h"

#include "platform/dialogs.h"
#include "quoteboard/app/appconstants.h"
#include "quoteboard/app/directorydlg.h"
#include "quoteboard/core/quoteboardfilemanager.h"
#include "quoteboard/core/valuetext.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace halv {

using qb::Text;

// The dialog keeps a reference to files, which therefore has to outlive it.
CWarningDlg::CWarningDlg(CQuoteboardFileManager& files, QWidget* parent) : QDialog(parent), m_files(files)
{
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(Text(qbapp::kBackupReminderTitle));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    top->addWidget(icon, 0, Qt::AlignTop);
    auto* text = new QLabel(Text(qbapp::kBackupReminderText), this);
    text->setWordWrap(true);
    top->addWidget(text, 1);
    layout->addLayout(top);
    m_remind = new QCheckBox(QStringLiteral("&Continue to remind me about backups"), this);
    m_remind->setObjectName(QString::number(kRemindId));
    m_remind->setChecked(true);
    layout->addWidget(m_remind);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* yes = new QPushButton(QStringLiteral("&Yes"), this);
    yes->setObjectName(QString::number(IDOK));
    yes->setDefault(true);
    auto* no = new QPushButton(QStringLiteral("&No"), this);
    no->setObjectName(QString::number(IDCANCEL));
    buttons->addWidget(yes);
    buttons->addWidget(no);
    layout->addLayout(buttons);
    // "Yes" does not close the dialog directly; OnYes decides between accept and reject.
    connect(yes, &QPushButton::clicked, this, &CWarningDlg::OnYes);
    connect(no, &QPushButton::clicked, this, &QDialog::reject);
    setFixedWidth(380);
}

bool CWarningDlg::Remind() const
{
    return m_remind->isChecked();
}

void CWarningDlg::OnYes()
{
    CDirectoryDlg folder(m_files, this);
    // Cancelling the folder dialog also ends the reminder as rejected, and showTips stays as it
    // was.
    if (Dialogs::execModal(folder) != QDialog::Accepted) {
        reject();
        return;
    }
    // Stored before accept(), so the setting is in place when the caller's modal call returns.
    // After "No" nothing is written here, and the choice can only be read through Remind().
    m_files.GetSettings().showTips = Remind() ? 1 : 0;
    accept();
}

} // namespace halv
