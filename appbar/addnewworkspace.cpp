/*
 * Asks for one name and gives it out only after WorkspaceInfo has found no problem with it. OK
 * leads to the overridden accept, which either stores the name and closes or shows the problem and
 * stays open. After a cancelled DoModal, Name is still empty.
 */
#include "appbar/addnewworkspace.h"

#include "appbar/workspaceinfo.h"
#include "platform/dialogs.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CAddNewWorkspace::CAddNewWorkspace(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Add New Workspace"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("&Workspace name:"), this);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QString::number(IDC_NAME));
    m_edit->setMaxLength(kMaxName);
    label->setBuddy(m_edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QString::number(halv::IDOK));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QString::number(halv::IDCANCEL));
    // accept is virtual, so this connection reaches the override and its name check.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(label);
    layout->addWidget(m_edit);
    layout->addWidget(buttons);
    m_edit->setMinimumWidth(260);
}

int CAddNewWorkspace::DoModal()
{
    return halv::Dialogs::doModal(*this);
}

void CAddNewWorkspace::accept()
{
    const QString name = m_edit->text();
    const QString problem = WorkspaceInfo::NameProblem(name);
    if (!problem.isEmpty()) {
        halv::Dialogs::messageBox(this, problem, QStringLiteral("Workspaces"), halv::MB_OK | halv::MB_ICONSTOP);
        // The refused text stays selected, so that typing replaces it.
        m_edit->setFocus();
        m_edit->selectAll();
        return;
    }
    // Stored before the base call, which ends the modal loop and lets the caller read Name.
    m_name = name;
    QDialog::accept();
}
