/*
 * Lets the user choose and order a list's columns and set how it is sorted. The column rules live
 * in m_choice: the Add, Remove, Up and Down handlers pass it the selected rows, then rebuild both
 * list widgets with the selection it returns. m_view refers to the caller's settings; the
 * constructor reads them and only OnApply writes them, so edits stay in the page until then.
 * EnableOptions follows a change of the column set, sort key or direction, because these decide
 * whether the check box can be used.
 */
#include "controls/portfolio/window/proppagecol.h"

#include "platform/dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace halv::portfolio {

CPropPageCol::CPropPageCol(bool summary, CLedgeraProperties::ListView& view, const QStringList& defaults,
                           QWidget* parent)
    : PropertyPage(summary ? tr("Summary View") : tr("Detail View"), parent), m_summary(summary), m_view(view),
      m_choice(summary, defaults), m_ascending(view.ascending)
{
    setObjectName(QString::number(kTemplateId));
    auto* layout = new QVBoxLayout(this);
    auto* lists = new QGridLayout;
    auto list = [this](int id) {
        auto* l = new QListWidget(this);
        l->setObjectName(QString::number(id));
        l->setSelectionMode(QAbstractItemView::ExtendedSelection);
        return l;
    };
    m_available = list(kAvailableId);
    m_displayed = list(kDisplayedId);
    auto* availableLabel = new QLabel(tr("A&vailable columns:"), this);
    availableLabel->setBuddy(m_available);
    auto* displayedLabel = new QLabel(tr("D&isplayed columns:"), this);
    displayedLabel->setBuddy(m_displayed);
    auto button = [this](int id, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::number(id));
        b->setAutoDefault(false);
        return b;
    };
    auto* add = button(kAddId, tr("&Add  >>"));
    auto* remove = button(kRemoveId, tr("<<  &Remove"));
    auto* up = button(kUpId, tr("&Up"));
    auto* down = button(kDownId, tr("&Down"));
    auto* restore = button(kRestoreId, tr("R&estore"));
    auto* middle = new QVBoxLayout;
    middle->addStretch(1);
    middle->addWidget(add);
    middle->addWidget(remove);
    middle->addSpacing(12);
    middle->addWidget(up);
    middle->addWidget(down);
    middle->addSpacing(12);
    middle->addWidget(restore);
    middle->addStretch(1);
    lists->addWidget(availableLabel, 0, 0);
    lists->addWidget(displayedLabel, 0, 2);
    lists->addWidget(m_available, 1, 0);
    lists->addLayout(middle, 1, 1);
    lists->addWidget(m_displayed, 1, 2);
    layout->addLayout(lists, 1);

    m_group = new QGroupBox(tr("Report preferences..."), this);
    m_group->setObjectName(QString::number(kGroupId));
    auto* options = new QHBoxLayout(m_group);
    m_check = new QCheckBox(summary ? tr("Show Ledgera &totals") : tr("Show &cash balance"), m_group);
    m_check->setObjectName(QString::number(kCheckId));
    m_check->setChecked(view.check);
    options->addWidget(m_check);
    options->addStretch(1);
    auto* sortLabel = new QLabel(tr("&Sort by:"), m_group);
    m_sortBy = new QComboBox(m_group);
    m_sortBy->setObjectName(QString::number(kSortById));
    m_sortBy->setMinimumContentsLength(14);
    sortLabel->setBuddy(m_sortBy);
    m_direction = new QToolButton(m_group);
    m_direction->setObjectName(QString::number(kDirectionId));
    options->addWidget(sortLabel);
    options->addWidget(m_sortBy);
    options->addWidget(m_direction);
    layout->addWidget(m_group);

    // m_choice is filled first because the sort box and both lists are built from it.
    // EnableOptions comes last: it reads the sort box's current text and may clear the check box
    // set above.
    m_choice.Fill(view.columns);
    FillSortBy(view.sortKey);
    ShowLists({{0}, 0});
    ShowDirection();
    EnableOptions();

    connect(add, &QPushButton::clicked, this, &CPropPageCol::OnAdd);
    connect(remove, &QPushButton::clicked, this, &CPropPageCol::OnRemove);
    connect(up, &QPushButton::clicked, this, &CPropPageCol::OnUp);
    connect(down, &QPushButton::clicked, this, &CPropPageCol::OnDown);
    connect(restore, &QPushButton::clicked, this, &CPropPageCol::OnRestore);
    connect(m_direction, &QToolButton::clicked, this, &CPropPageCol::OnDirection);
    // activated is emitted for the user's choices and not for setCurrentIndex, so refilling the
    // box in FillSortBy does not mark the page as modified.
    connect(m_sortBy, &QComboBox::activated, this, [this] {
        EnableOptions();
        SetModified();
    });
    // With extended selection, several rows can be selected when the double-click arrives. The
    // size test keeps it from moving all of them at once.
    connect(m_available, &QListWidget::itemDoubleClicked, this, [this] {
        if (m_available->selectedItems().size() == 1)
            OnAdd();
    });
    connect(m_displayed, &QListWidget::itemDoubleClicked, this, [this] {
        if (m_displayed->selectedItems().size() == 1)
            OnRemove();
    });
}

std::vector<int> CPropPageCol::Selected(QListWidget* list) const
{
    std::vector<int> rows;
    // Walking the list from top to bottom gives the row numbers in ascending order, whatever order
    // they were clicked in.
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->isSelected())
            rows.push_back(row);
    return rows;
}

// Rebuilds both lists from m_choice, which drops the old items and their selection. The row
// numbers in selection therefore refer to the new lists. A row that does not exist yields a null
// item and is skipped, so -1 for the available list selects nothing there.
void CPropPageCol::ShowLists(const CColumnChoice::Selection& selection)
{
    m_available->clear();
    m_available->addItems(m_choice.Available());
    m_displayed->clear();
    for (const CColumnChoice::Entry& e : m_choice.Displayed()) {
        // Creating the item with the list as its parent also appends it, so no addItem is needed.
        auto* item = new QListWidgetItem(e.name, m_displayed);
        item->setData(kHasTotalRole, e.hasTotal ? 1 : 0);
    }
    for (int row : selection.displayed)
        if (QListWidgetItem* item = m_displayed->item(row)) {
            item->setSelected(true);
            // The Select flag adds to the selection; a plain setCurrentItem would drop the rows
            // selected earlier in this loop. The last row ends up as the current one.
            m_displayed->setCurrentItem(item, QItemSelectionModel::Select);
        }
    if (QListWidgetItem* item = m_available->item(selection.available)) {
        item->setSelected(true);
        m_available->setCurrentItem(item, QItemSelectionModel::Select);
    }
}

void CPropPageCol::FillSortBy(const QString& select)
{
    m_sortBy->clear();
    m_sortBy->addItems(m_choice.SortChoices());
    // findText returns -1 for a key that is no longer offered, and the first choice is then taken.
    m_sortBy->setCurrentIndex(std::max(0, int(m_sortBy->findText(select))));
}

void CPropPageCol::ShowDirection()
{
    // Bitmap 141 ascending, 142 descending.
    m_direction->setIcon(style()->standardIcon(m_ascending ? QStyle::SP_ArrowUp : QStyle::SP_ArrowDown));
    m_direction->setToolTip(m_ascending ? tr("Ascending") : tr("Descending"));
}

void CPropPageCol::EnableOptions()
{
    const bool any = !m_choice.IsEmpty();
    m_group->setEnabled(any);
    m_sortBy->setEnabled(any);
    const bool checkable = m_choice.CheckEnabled(m_sortBy->currentText(), m_ascending);
    m_check->setEnabled(checkable);
    // A disabled box is also cleared, so OnApply cannot store a tick the user can no longer
    // change. Becoming enabled again does not bring the tick back.
    if (!checkable)
        m_check->setChecked(false);
}

void CPropPageCol::OnAdd()
{
    const CColumnChoice::Selection selection = m_choice.Add(Selected(m_available));
    // Kept before FillSortBy clears the box, so the same key can be selected again among the new
    // choices.
    const QString sortKey = m_sortBy->currentText();
    FillSortBy(sortKey);
    ShowLists(selection);
    EnableOptions();
    SetModified();
}

void CPropPageCol::OnRemove()
{
    ShowLists(m_choice.Remove(Selected(m_displayed)));
    EnableOptions();
    m_displayed->setFocus();
    SetModified();
}

void CPropPageCol::OnUp()
{
    // Up returns the new rows of the moved columns, which stay selected so that repeated clicks
    // carry them further. The -1 leaves the available list without a selection.
    ShowLists({m_choice.Up(Selected(m_displayed)), -1});
    SetModified();
}

void CPropPageCol::OnDown()
{
    ShowLists({m_choice.Down(Selected(m_displayed)), -1});
    SetModified();
}

void CPropPageCol::OnRestore()
{
    // The sort key is kept across the restore if it is still among the choices; otherwise
    // FillSortBy falls back to the first.
    const QString sortKey = m_sortBy->currentText();
    m_choice.Restore();
    FillSortBy(sortKey);
    ShowLists({{0}, 0});
    if (m_summary)
        m_check->setEnabled(true);
    EnableOptions();
    m_displayed->setFocus();
    SetModified();
}

void CPropPageCol::OnDirection()
{
    m_ascending = !m_ascending;
    ShowDirection();
    // The direction is one of the inputs to CheckEnabled, so turning it can enable or disable the
    // check box.
    EnableOptions();
    SetModified();
}

bool CPropPageCol::OnSetActive()
{
    EnableOptions();
    return true;
}

bool CPropPageCol::OnApply()
{
    // A list without columns would come back from its file as one nameless
    // column.
    if (m_choice.IsEmpty()) {
        Dialogs::messageBox(this, tr("Choose at least one column to display."), tr("Ledgera Properties"),
                            MB_OK | MB_ICONINFORMATION);
        m_available->setFocus();
        // Returns before m_view is touched, so a refused page leaves the caller's settings whole.
        return false;
    }
    m_view.columns = m_choice.DisplayedNames();
    m_view.sortKey = m_sortBy->currentText();
    m_view.ascending = m_ascending;
    m_view.check = m_check->isChecked();
    return true;
}

} // namespace halv::portfolio
