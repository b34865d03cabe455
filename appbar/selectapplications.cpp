/*
 * Lets the user move applications between an available and a selected list and hands the outcome
 * back as texts and codes. Every item carries its application code under kCodeRole, so the
 * application is found by code and not by the text shown. An entry without a parameter moves from
 * one list to the other; one with a parameter is added as a new "name - parameter" item while the
 * available item stays. The constructor fills both lists, OnAdd and OnRemove edit them, and accept
 * copies the selected list into m_entries and m_codes, which are empty until then.
 */
#include "appbar/selectapplications.h"

#include "appbar/selectquoteboardname.h"
#include "appbar/symbolpopup.h"
#include "appbar/workspaceapplications.h"
#include "appbar/workspaceinfo.h"
#include "platform/dialogs.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kCodeRole = Qt::UserRole;
// Used both to build an entry and to recognise one in hasParameter, so the two must keep the same
// form.
const QString kSeparator = QStringLiteral(" - ");

int codeOf(const QListWidgetItem* item)
{
    return item->data(kCodeRole).toInt();
}

// Whether an entry is an application with a parameter ("Chart - IBM"); those
// may be in the list many times and never go back to the available list.
bool hasParameter(const QString& entry)
{
    // The separator is part of the test: without it, an application whose name merely begins with
    // another's name would match.
    for (const WorkspaceApplication& app : WorkspaceApplications::All())
        if (app.parameter != WorkspaceParameter::None && entry.startsWith(app.displayName + kSeparator))
            return true;
    // The old scrolling news kept a parameter too.
    return entry.startsWith(QStringLiteral("ScrollingNews - "));
}

// "ibm [International Business Machines]" -> "IBM": a symbol chosen with
// its description keeps only the symbol.
QString symbolOf(const QString& text)
{
    const qsizetype open = text.indexOf(QLatin1Char('['));
    return (open < 0 ? text : text.left(open)).trimmed().toUpper();
}

} // namespace

CSelectApplications::CSelectApplications(const QList<int>& codes, const QStringList& params,
                                         QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Selected Applications"));
    auto* grid = new QGridLayout(this);

    m_available = new QListWidget(this);
    m_available->setObjectName(QString::number(IDC_AVAILABLE));
    m_available->setSortingEnabled(true);
    m_available->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_selected = new QListWidget(this);
    m_selected->setObjectName(QString::number(IDC_SELECTED));
    m_selected->setSelectionMode(QAbstractItemView::ExtendedSelection);

    auto* availableLabel = new QLabel(QStringLiteral("Available applications:"), this);
    auto* selectedLabel = new QLabel(QStringLiteral("Selected applications:"), this);

    auto* add = new QPushButton(QStringLiteral("&Add"), this);
    add->setObjectName(QString::number(IDC_ADD));
    auto* remove = new QPushButton(QStringLiteral("&Remove"), this);
    remove->setObjectName(QString::number(IDC_REMOVE));
    // Push buttons in a QDialog are auto-default unless told otherwise; this keeps Enter from
    // triggering Add or Remove.
    for (QPushButton* b : {add, remove})
        b->setAutoDefault(false);
    connect(add, &QPushButton::clicked, this, &CSelectApplications::OnAdd);
    connect(remove, &QPushButton::clicked, this, &CSelectApplications::OnRemove);
    // With several items selected a double click does nothing, so it cannot move more than one
    // item by accident.
    connect(m_available, &QListWidget::itemDoubleClicked, this, [this] {
        if (m_available->selectedItems().size() == 1)
            OnAdd();
    });
    connect(m_selected, &QListWidget::itemDoubleClicked, this, [this] {
        if (m_selected->selectedItems().size() == 1)
            OnRemove();
    });

    auto* middle = new QVBoxLayout;
    middle->addStretch(1);
    middle->addWidget(add);
    middle->addWidget(remove);
    middle->addStretch(1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QString::number(halv::IDOK));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QString::number(halv::IDCANCEL));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    grid->addWidget(availableLabel, 0, 0);
    grid->addWidget(selectedLabel, 0, 2);
    grid->addWidget(m_available, 1, 0);
    grid->addLayout(middle, 1, 1);
    grid->addWidget(m_selected, 1, 2);
    grid->addWidget(buttons, 2, 0, 1, 3);
    m_available->setMinimumSize(170, 220);
    m_selected->setMinimumSize(220, 220);

    // Has to come last, because it fills the list widgets created above.
    OnInitDialog(codes, params);
}

int CSelectApplications::DoModal()
{
    return halv::Dialogs::doModal(*this);
}

void CSelectApplications::OnInitDialog(const QList<int>& codes, const QStringList& params)
{
    constexpr int kScrollingNews = 86; // replaced by the news program: never offered
    // A display name that occurs more than once in the table is offered once, under the first code
    // added for it.
    for (const WorkspaceApplication& app : WorkspaceApplications::All())
        if (app.code != kScrollingNews && m_available->findItems(app.displayName, Qt::MatchExactly).isEmpty())
            AddAvailable(app.displayName, app.code);

    for (qsizetype i = 0; i < codes.size(); ++i) {
        // A code with no available item is dropped: an unknown one, the excluded scrolling news,
        // or a plain application listed twice, whose item has already moved across. Parameters
        // stay aligned, since they are looked up by the same index i.
        QListWidgetItem* item = AvailableItem(codes[i]);
        if (!item)
            continue;
        const WorkspaceApplication* app = WorkspaceApplications::Find(codes[i]);
        // Stored parameters are added directly, as OnAdd would prompt for them again. It also
        // keeps the virtual prompts out of construction, when a derived class's override would not
        // be reached.
        if (app && app->parameter != WorkspaceParameter::None) {
            // If params is shorter than codes the entry ends after the separator, as in "Chart -
            // ", and hasParameter still recognises it.
            AddSelected(item->text() + kSeparator + (i < params.size() ? params[i] : QString()), codes[i]);
            continue;
        }
        // OnAdd works on the whole selection, so it is narrowed to this one item first.
        m_available->clearSelection();
        item->setSelected(true);
        OnAdd();
    }
    m_available->clearSelection();
}

QListWidgetItem* CSelectApplications::AvailableItem(int code) const
{
    for (int row = 0; row < m_available->count(); ++row)
        if (codeOf(m_available->item(row)) == code)
            return m_available->item(row);
    return nullptr;
}

void CSelectApplications::AddAvailable(const QString& name, int code)
{
    auto* item = new QListWidgetItem(name);
    item->setData(kCodeRole, code);
    // The available list sorts itself, so an application that comes back returns to its
    // alphabetical place, whereas AddSelected appends and so keeps launch order.
    m_available->addItem(item);
}

void CSelectApplications::AddSelected(const QString& text, int code)
{
    auto* item = new QListWidgetItem(text);
    item->setData(kCodeRole, code);
    m_selected->addItem(item);
}

std::optional<QString> CSelectApplications::PromptSymbol(const WorkspaceApplication& app)
{
    CSymbolPopup prompt(app.prompt, app.recentKind, this);
    if (prompt.DoModal() != halv::IDOK)
        return std::nullopt;
    return prompt.Symbol();
}

std::optional<QString> CSelectApplications::PromptWatchList()
{
    CSelectQuoteboardName chooser(this);
    if (chooser.DoModal() != halv::IDOK)
        return std::nullopt;
    return chooser.Name();
}

void CSelectApplications::OnAdd()
{
    // In list order, whatever order they were picked in.
    QList<QListWidgetItem*> picked;
    // Collected before anything moves, because taking an item out shifts the rows below it.
    for (int row = 0; row < m_available->count(); ++row)
        if (m_available->item(row)->isSelected())
            picked.append(m_available->item(row));

    for (QListWidgetItem* item : picked) {
        const int code = codeOf(item);
        const QString name = item->text();
        const WorkspaceApplication* app = WorkspaceApplications::Find(code);
        const WorkspaceParameter kind = app ? app->parameter : WorkspaceParameter::None;
        if (kind == WorkspaceParameter::None) {
            AddSelected(name, code);
            // takeItem gives up ownership, so the item is deleted here. Its row is looked up now
            // because earlier removals in this loop may have changed it.
            delete m_available->takeItem(m_available->row(item));
            continue;
        }
        const std::optional<QString> answer =
            kind == WorkspaceParameter::Symbol ? PromptSymbol(*app) : PromptWatchList();
        // Cancelling a prompt skips only this application; the other picked ones are still
        // handled.
        if (!answer)
            continue;
        // Only a symbol is trimmed and upper-cased; a watch list name is kept exactly as chosen.
        const QString parameter = kind == WorkspaceParameter::Symbol ? symbolOf(*answer) : *answer;
        // A comma would split the stored parameter list.
        const QString problem = WorkspaceInfo::ParameterProblem(parameter);
        if (!problem.isEmpty()) {
            halv::Dialogs::messageBox(this, problem, QStringLiteral("Workspaces"),
                                      halv::MB_OK | halv::MB_ICONSTOP);
            continue;
        }
        AddSelected(name + kSeparator + parameter, code);
    }

    m_selected->clearSelection();
    if (m_selected->count() > 0) {
        QListWidgetItem* last = m_selected->item(m_selected->count() - 1);
        last->setSelected(true);
        // NoUpdate makes the item current without touching the selection set just above.
        m_selected->setCurrentItem(last, QItemSelectionModel::NoUpdate);
    }
}

void CSelectApplications::OnRemove()
{
    // Runs from the bottom up, so that taking a row out does not shift the rows still to be
    // visited.
    for (int row = m_selected->count() - 1; row >= 0; --row) {
        QListWidgetItem* item = m_selected->item(row);
        if (!item->isSelected())
            continue;
        // The entry's whole text serves as the application name here, which holds only for entries
        // without a parameter.
        if (!hasParameter(item->text()))
            AddAvailable(item->text(), codeOf(item));
        delete m_selected->takeItem(row);
    }
}

void CSelectApplications::accept()
{
    // Emptied first so that a repeated accept does not append to old results. Both lists grow in
    // the same step, so a position in one refers to the same entry in the other.
    m_entries.clear();
    m_codes.clear();
    for (int row = 0; row < m_selected->count(); ++row) {
        m_entries.append(m_selected->item(row)->text());
        m_codes.append(codeOf(m_selected->item(row)));
    }
    QDialog::accept();
}
