/*
 * Lets the user open, add, edit or remove stored workspaces from a sorted list of their names.
 * Adding asks for a name, inserts it and goes straight on to OnEdit(), which loads the workspace
 * by that name, runs the application editor and saves the result. Edits and removals go to the
 * store at once, so Cancel on this dialog does not undo them. The two virtual methods wrap the
 * child dialogs, so a subclass can answer in their place.
 */
#include "appbar/selectworkspaces.h"

#include "appbar/addnewworkspace.h"
#include "appbar/selectapplications.h"
#include "appbar/workspaceinfo.h"
#include "platform/dialogs.h"
#include "platform/registrystore.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kCaption = QStringLiteral("Workspaces");
}

CSelectWorkspaces::CSelectWorkspaces(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Workspace Manager"));
    auto* layout = new QHBoxLayout(this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QString::number(IDC_WORKSPACES));
    // With sorting on, an added item lands at its sorted place and not at the end, so the handlers
    // below work with item pointers and not with remembered rows.
    m_list->setSortingEnabled(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setMinimumSize(220, 200);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &CSelectWorkspaces::accept);

    auto* column = new QVBoxLayout;
    auto* open = new QPushButton(QStringLiteral("Open"), this);
    open->setObjectName(QString::number(halv::IDOK));
    open->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QString::number(halv::IDCANCEL));
    auto* add = new QPushButton(QStringLiteral("&Add..."), this);
    add->setObjectName(QString::number(IDC_ADD));
    auto* edit = new QPushButton(QStringLiteral("&Edit..."), this);
    edit->setObjectName(QString::number(IDC_EDIT));
    auto* remove = new QPushButton(QStringLiteral("&Remove"), this);
    remove->setObjectName(QString::number(IDC_REMOVE));
    // Push buttons in a dialog are auto-default unless told otherwise; this is switched off so
    // that Enter on one of these still means Open.
    for (QPushButton* b : {cancel, add, edit, remove})
        b->setAutoDefault(false);
    connect(open, &QPushButton::clicked, this, &CSelectWorkspaces::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(add, &QPushButton::clicked, this, &CSelectWorkspaces::OnAdd);
    connect(edit, &QPushButton::clicked, this, &CSelectWorkspaces::OnEdit);
    connect(remove, &QPushButton::clicked, this, &CSelectWorkspaces::OnRemove);
    column->addWidget(open);
    column->addWidget(cancel);
    column->addSpacing(12);
    column->addWidget(add);
    column->addWidget(edit);
    column->addWidget(remove);
    column->addStretch(1);
    auto* left = new QVBoxLayout;
    auto* label = new QLabel(QStringLiteral("&Workspaces:"), this);
    label->setBuddy(m_list);
    left->addWidget(label);
    left->addWidget(m_list, 1);
    layout->addLayout(left, 1);
    layout->addLayout(column);

    m_list->addItems(WorkspaceInfo::WorkspaceNames());
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
}

int CSelectWorkspaces::DoModal()
{
    return halv::Dialogs::doModal(*this);
}

std::optional<QString> CSelectWorkspaces::AskWorkspaceName()
{
    CAddNewWorkspace dialog(this);
    if (dialog.DoModal() != halv::IDOK)
        return std::nullopt;
    return dialog.Name();
}

std::optional<CSelectWorkspaces::Edited> CSelectWorkspaces::EditApplications(const QList<int>& codes,
                                                                             const QStringList& params)
{
    CSelectApplications editor(codes, params, this);
    if (editor.DoModal() != halv::IDOK)
        return std::nullopt;
    // Edited takes the entries first, the reverse of this method's codes-then-params order.
    return Edited{editor.Entries(), editor.Codes()};
}

void CSelectWorkspaces::OnAdd()
{
    const std::optional<QString> name = AskWorkspaceName();
    // An empty name could never be stored.
    if (!name || name->isEmpty())
        return;
    auto* item = new QListWidgetItem(*name);
    m_list->addItem(item);
    // OnEdit() works on the current item, so the new one must be made current first. The list has
    // owned it since addItem().
    m_list->setCurrentItem(item);
    OnEdit();
}

void CSelectWorkspaces::OnEdit()
{
    QListWidgetItem* item = m_list->currentItem();
    // Current and selected are separate in Qt: a Ctrl+click can deselect the item that stays
    // current, so both are tested.
    if (!item || !item->isSelected()) {
        halv::Dialogs::messageBox(this, QStringLiteral("Please select a Workspace to edit!"), kCaption,
                                  halv::MB_OK | halv::MB_ICONSTOP);
        return;
    }
    const QString name = item->text();
    WorkspaceInfo workspace;
    workspace.Load(name);
    const std::optional<Edited> edited = EditApplications(workspace.applications, workspace.params);
    if (!edited)
        return;
    // An emptied editor leaves the stored workspace as it was.
    if (!edited->entries.isEmpty())
        workspace.AddApplication(name, edited->entries, edited->codes);
    // Runs even when the editor came back empty, so the failure box can appear then too.
    if (!workspace.Save()) {
        // The settings file's cause (another program's lock, a damaged file), when it was that.
        const QString cause = halv::RegistryStore::lastError();
        // Only the first sentence goes through arg(), so a percent sign in the cause is left
        // alone.
        halv::Dialogs::messageBox(this,
                                  QStringLiteral("The Workspace \"%1\" could not be saved.").arg(name)
                                      + (cause.isEmpty() ? QString() : QStringLiteral("\n\n") + cause + QLatin1Char('.')),
                                  kCaption, halv::MB_OK | halv::MB_ICONSTOP);
    }
}

void CSelectWorkspaces::OnRemove()
{
    QListWidgetItem* item = m_list->currentItem();
    if (!item || !item->isSelected())
        return;
    if (halv::Dialogs::messageBox(this, QStringLiteral("Are you sure you want to delete this Workspace?"),
                                  kCaption, halv::MB_YESNO | halv::MB_ICONQUESTION | halv::MB_DEFBUTTON2)
        != halv::IDYES)
        return;
    // The name is read from the item, so the key has to go before the item does. takeItem() gives
    // up the list's ownership, which is why the item is deleted by hand.
    WorkspaceInfo::DeleteWorkspaceKey(item->text());
    delete m_list->takeItem(m_list->row(item));
}

void CSelectWorkspaces::accept()
{
    QListWidgetItem* item = m_list->currentItem();
    // With nothing selected the name is empty but the dialog is still accepted, so a caller has to
    // check SelectedWorkspace() for an empty string.
    m_selectedName = item && item->isSelected() ? item->text() : QString();
    QDialog::accept();
}
