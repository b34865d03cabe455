/*
 * Runs a modal prompt whose combo box is filled once, during construction, with the names found in
 * the watch lists folder. Pressing OK copies the pick into m_name before the dialog closes, so
 * callers read Name() after DoModal() returns IDOK.
 */
#include "appbar/selectquoteboardname.h"

#include "common/listfoldernames.h"
#include "common/quoteboardreg.h"
#include "platform/dialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CSelectQuoteboardName::CSelectQuoteboardName(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Select a Watch List"));
    auto* layout = new QVBoxLayout(this);
    m_combo = new QComboBox(this);
    m_combo->setObjectName(QString::number(IDC_LIST));
    m_combo->setMinimumWidth(220);
    auto* label = new QLabel(QStringLiteral("&Watch list:"), this);
    label->setBuddy(m_combo);

    // By file name, as the watch list and the ticker open a list by it.
    QString folder;
    CQuoteboardReg().GetListsFolder(folder);
    m_combo->addItems(halv::ListFolderNames::Names(folder));
    if (m_combo->count() > 0)
        m_combo->setCurrentIndex(0);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QString::number(halv::IDOK));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QString::number(halv::IDCANCEL));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(label);
    layout->addWidget(m_combo);
    layout->addWidget(buttons);
}

int CSelectQuoteboardName::DoModal()
{
    return halv::Dialogs::doModal(*this);
}

void CSelectQuoteboardName::accept()
{
    // Stored before the base class closes the dialog. When the folder gave no names the combo has
    // no current text, so OK still closes the prompt and Name() is empty; Cancel does not come
    // here and leaves m_name as it was.
    m_name = m_combo->currentText();
    QDialog::accept();
}
