/*
 * Shows the two column lists and turns each button press into one round trip: selected rows are
 * read as indexes, m_choice changes its lists, and both widgets are refilled from it. The widgets
 * are therefore just a view, and m_choice holds the state while the page is open. The public
 * arrays are read in OnInitPage and written in OnApply, so edits do not reach the owner before
 * that.
 */
#include "controls/listdialogs/columnsdlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace halv {

namespace {

// The object name carries the control's number, by which findChild can look the button up; the
// lists are named the same way.
QPushButton* Button(QWidget* parent, const char* text, int id)
{
    auto* b = new QPushButton(QString::fromLatin1(text), parent);
    b->setObjectName(QString::number(id));
    return b;
}

} // namespace

CColumnsDlg::CColumnsDlg(const QString& caption, QWidget* parent) : PropertyPage(caption, parent)
{
    auto* layout = new QGridLayout(this);
    auto* title = new QLabel(QStringLiteral("Select Columns to Appear in Report"), this);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title, 0, 0, 1, 3);
    layout->addWidget(new QLabel(QStringLiteral("Available columns:"), this), 1, 0);
    layout->addWidget(new QLabel(QStringLiteral("Displayed Columns:"), this), 1, 2);
    m_left = new QListWidget(this);
    m_left->setObjectName(QStringLiteral("216"));
    m_right = new QListWidget(this);
    m_right->setObjectName(QStringLiteral("209"));
    // Lets Shift and Ctrl pick several rows, so one press can move a group of columns.
    for (QListWidget* list : {m_left, m_right})
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(m_left, 2, 0);
    layout->addWidget(m_right, 2, 2);
    auto* buttons = new QVBoxLayout;
    QPushButton* add = Button(this, "&Add", 214);
    QPushButton* remove = Button(this, "&Remove", 215);
    QPushButton* up = Button(this, "&Up", 211);
    QPushButton* down = Button(this, "&Down", 212);
    // With the equal stretch after the buttons, this keeps them vertically centred between the
    // lists.
    buttons->addStretch(1);
    for (QPushButton* b : {add, remove, up, down})
        buttons->addWidget(b);
    buttons->addStretch(1);
    layout->addLayout(buttons, 2, 1);
    connect(add, &QPushButton::clicked, this, &CColumnsDlg::OnAdd);
    connect(remove, &QPushButton::clicked, this, &CColumnsDlg::OnRemove);
    connect(up, &QPushButton::clicked, this, &CColumnsDlg::OnUp);
    connect(down, &QPushButton::clicked, this, &CColumnsDlg::OnDown);
    // A double-click moves only when it is the one item selected.
    connect(m_left, &QListWidget::itemDoubleClicked, this, [this] {
        if (m_left->selectedItems().size() == 1)
            OnAdd();
    });
    connect(m_right, &QListWidget::itemDoubleClicked, this, [this] {
        if (m_right->selectedItems().size() == 1)
            OnRemove();
    });
}

void CColumnsDlg::OnInitPage()
{
    // Works on copies from here on. Names already shown drop out of the available list.
    m_choice.Init(m_availableColumns, m_shownColumns);
    Refill({}, {});
}

bool CColumnsDlg::OnApply()
{
    // Both arrays are written before the base class runs, whatever it then answers.
    m_shownColumns = m_choice.Shown();
    m_availableColumns = m_choice.Available();
    return PropertyPage::OnApply();
}

// Scans the rows from the top, so the indexes come out ascending. The selectedItems call would
// give items instead of rows, in no promised order.
QList<int> CColumnsDlg::Selection(const QListWidget* list)
{
    QList<int> out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            out << i;
    return out;
}

// Clearing a list deletes its items and their selection, so callers must read any selection they
// want to keep before this runs.
void CColumnsDlg::Refill(const QList<int>& leftSelection, const QList<int>& rightSelection)
{
    auto fill = [](QListWidget* list, const QStringList& names, const QList<int>& selection) {
        list->clear();
        list->addItems(names);
        for (int i : selection)
            if (i >= 0 && i < list->count())
                list->item(i)->setSelected(true);
    };
    fill(m_left, m_choice.Available(), leftSelection);
    fill(m_right, m_choice.Shown(), rightSelection);
}

void CColumnsDlg::OnAdd()
{
    if (const QList<int> sel = m_choice.Add(Selection(m_left)); !sel.isEmpty()) {
        // The left selection is dropped because the removed names shifted its rows. The right list
        // then highlights the last name added. With nothing selected, Add returns an empty list
        // and the page stays unmodified.
        Refill({}, sel);
        SetModified();
    }
}

void CColumnsDlg::OnRemove()
{
    if (const QList<int> sel = m_choice.Remove(Selection(m_right)); !sel.isEmpty()) {
        // Mirror of OnAdd: the name goes to the end of the available list, not back to its earlier
        // place, and is highlighted there.
        Refill(sel, {});
        SetModified();
    }
}

void CColumnsDlg::OnUp()
{
    const QList<int> sel = m_choice.Up(Selection(m_right));
    // The left list has not changed, so its selection is read back from the widget and put on
    // again after the refill.
    Refill(Selection(m_left), sel);
    SetModified();
}

void CColumnsDlg::OnDown()
{
    const QList<int> sel = m_choice.Down(Selection(m_right));
    Refill(Selection(m_left), sel);
    SetModified();
}

} // namespace halv
