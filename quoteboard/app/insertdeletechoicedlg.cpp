#include "quoteboard/app/insertdeletechoicedlg.h"

#include <QDialogButtonBox>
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
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_rows);
    layout->addWidget(column);
    layout->addWidget(buttons);
}

int CInsertDeleteChoiceDlg::Choice() const
{
    return m_rows->isChecked() ? kRows : kColumn;
}

int CInsertDeleteChoiceDlg::Ask(QWidget* parent)
{
    CInsertDeleteChoiceDlg dialog(parent);
    return dialog.exec() == QDialog::Accepted ? dialog.Choice() : kCancel;
}

} // namespace halv
