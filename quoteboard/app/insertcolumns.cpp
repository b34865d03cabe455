/*
 * Lets the user pick a column to insert, by typing a name or by choosing from a sorted list of
 * columns that are not showing. The text field and the list drive each other: typing selects the
 * first entry that begins with the text, and selecting an entry fills the field. m_selecting keeps
 * the first direction from setting off the second. The outcome is read through ChosenName and
 * ReplaceSelected; the column map itself is only read here.
 */
#include "quoteboard/app/insertcolumns.h"

#include "quoteboard/core/columncatalog.h"
#include "quoteboard/core/columnmap.h"
#include "quoteboard/core/quoteboardconstants.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpressionValidator>

namespace halv {

// The dialog keeps a reference to the map and looks names up in it later, so the map must outlive
// the dialog.
CInsertColumns::CInsertColumns(const CColumnMap& columns, bool canReplace, QWidget* parent)
    : QDialog(parent), m_columns(columns), m_custom(new QLineEdit(this)), m_predefined(new QListWidget(this)),
      m_description(new QLabel(this)), m_replace(new QCheckBox(QStringLiteral("&Replace Selected Column"), this))
{
    setObjectName(QStringLiteral("insertColumnDialog"));
    setWindowTitle(QStringLiteral("Insert Column"));
    m_custom->setObjectName(QStringLiteral("customName"));
    // ";" and ":" separate the file's column items.
    m_custom->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^;:]*")), m_custom));
    m_predefined->setObjectName(QStringLiteral("predefinedNames"));
    m_predefined->setSortingEnabled(true);
    // A width below 1 marks a column that is not showing. Id 0 and blank names are not offered.
    for (int id = 1; id < columns.GetCount(); ++id) {
        const QString name = columns.GetName(id);
        if (!name.trimmed().isEmpty() && columns.GetWidth(id) < 1)
            m_predefined->addItem(name);
    }
    m_description->setObjectName(QStringLiteral("columnDescription"));
    m_description->setWordWrap(true);
    m_description->setMinimumHeight(48);
    m_description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_replace->setObjectName(QStringLiteral("replaceColumn"));
    m_replace->setEnabled(canReplace);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_custom, &QLineEdit::textEdited, this, &CInsertColumns::OnCustomEdited);
    connect(m_predefined, &QListWidget::itemSelectionChanged, this, &CInsertColumns::OnSelected);

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Custom:"), this), 0, 0);
    layout->addWidget(m_custom, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("Predefined:"), this), 1, 0, Qt::AlignTop);
    layout->addWidget(m_predefined, 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("Description:"), this), 2, 0, Qt::AlignTop);
    layout->addWidget(m_description, 2, 1);
    layout->addWidget(m_replace, 3, 1);
    layout->addWidget(buttons, 4, 0, 1, 2);
    resize(380, 360);
}

void CInsertColumns::ShowDescription(const QString& name)
{
    // Any id outside 1 to kFirstUserId - 1 clears the label.
    const int id = m_columns.FindId(name);
    m_description->setText(id >= 1 && id < qb::kFirstUserId ? ColumnDescription(id) : QString());
}

void CInsertColumns::OnCustomEdited(const QString& text)
{
    // Changing the selection emits itemSelectionChanged at once. Without the flag OnSelected would
    // replace the half-typed text with the full name.
    m_selecting = true;
    QListWidgetItem* match = nullptr;
    // Every name starts with an empty text, so that case is kept from matching.
    for (int i = 0; i < m_predefined->count() && !match && !text.isEmpty(); ++i)
        if (m_predefined->item(i)->text().startsWith(text, Qt::CaseInsensitive))
            match = m_predefined->item(i);
    m_predefined->setCurrentItem(match);
    if (!match)
        m_predefined->clearSelection();
    ShowDescription(match ? match->text() : QString());
    m_selecting = false;
}

void CInsertColumns::OnSelected()
{
    if (m_selecting)
        return;
    const QString name = SelectedName();
    // setText does not emit textEdited, so this does not come back through OnCustomEdited.
    m_custom->setText(name);
    ShowDescription(name);
}

QString CInsertColumns::SelectedName() const
{
    const QList<QListWidgetItem*> items = m_predefined->selectedItems();
    return items.isEmpty() ? QString() : items.front()->text();
}

QString CInsertColumns::CustomText() const
{
    return m_custom->text();
}

bool CInsertColumns::ReplaceSelected() const
{
    // With canReplace false the box is disabled and the answer is false.
    return m_replace->isEnabled() && m_replace->isChecked();
}

QString CInsertColumns::ChosenName() const
{
    // With "Last" selected, "last" gives "Last" in the list's own spelling, but "la" stays "la": a
    // match by beginning alone does not replace what was typed.
    const QString custom = CustomText().trimmed();
    const QString selected = SelectedName();
    if (custom.isEmpty() || custom.compare(selected, Qt::CaseInsensitive) == 0)
        return selected;
    return custom;
}

} // namespace halv
