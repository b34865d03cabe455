/*
 * Asks whether rows or a column should be inserted, with rows chosen at the start. Ask runs the
 * dialog modally and turns its end into one number: the chosen kind on OK, kCancel otherwise.
 */
#include "quoteboard/app/insertdeletechoicedlg.h"

#include "platform/dialogs.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace halv {

CInsertDeleteChoiceDlg::CInsertDeleteChoiceDlg(QWidget* parent)
    : QDialog(parent), m_rows(new QRadioButton(QStringLiteral("Row(s)"), this))
{
    setObjectName(QStringLiteral("insertChoiceDialog"));
    setWindowTitle(QStringLiteral("Insert"));
    m_rows->setObjectName(QStringLiteral("insertRows"));
    m_rows->setChecked(true);
    auto* column = new QRadioButton(QStringLiteral("Column"), this);
    column->setObjectName(QStringLiteral("insertColumn"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* group = new QGroupBox(QStringLiteral("Insert"), this);
    auto* choices = new QVBoxLayout(group);
    // Adding the buttons to this layout makes the group box their parent. Radio buttons with one
    // parent exclude each other, so Choice can decide from m_rows alone.
    choices->addWidget(m_rows);
    choices->addWidget(column);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
    setMinimumWidth(260);
}

int CInsertDeleteChoiceDlg::Choice() const
{
    return m_rows->isChecked() ? kRows : kColumn;
}

int CInsertDeleteChoiceDlg::Ask(QWidget* parent)
{
    CInsertDeleteChoiceDlg dialog(parent);
    return Dialogs::execModal(dialog) == QDialog::Accepted ? dialog.Choice() : kCancel;
}

} // namespace halv
