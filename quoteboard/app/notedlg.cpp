/*
 * Edits a note as plain text, turning its CR LF line breaks into the editor's single line feeds on
 * the way in and back again when Note() is read.
 */
#include "quoteboard/app/notedlg.h"

#include "quoteboard/core/notemap.h"
#include "quoteboard/core/quoteboardconstants.h"
#include "quoteboard/core/valuetext.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace halv {

CNoteDlg::CNoteDlg(const QString& note, QWidget* parent) : QDialog(parent), m_edit(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("noteDialog"));
    setWindowTitle(QStringLiteral("Notes"));
    m_edit->setObjectName(QStringLiteral("noteEdit"));
    // replace() changes the string it is called on, so it works on a copy of the constant
    // argument.
    m_edit->setPlainText(QString(note).replace(qb::Text(qb::kCrLf), QStringLiteral("\n")));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* clear = buttons->addButton(QStringLiteral("Clear"), QDialogButtonBox::ResetRole);
    clear->setObjectName(QStringLiteral("clearNote"));
    connect(clear, &QPushButton::clicked, m_edit, &QPlainTextEdit::clear);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_edit);
    layout->addWidget(buttons);
    resize(320, 200);
}

QString CNoteDlg::Note() const
{
    // Separators come out first, so that step never sees the CR LF pairs put in afterwards; a line
    // feed between two words then becomes one CR LF.
    QString text = CNoteMap::WithoutSeparators(m_edit->toPlainText());
    return text.replace(QLatin1Char('\n'), qb::Text(qb::kCrLf));
}

} // namespace halv
