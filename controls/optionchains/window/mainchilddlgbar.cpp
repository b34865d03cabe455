/*
 * Builds a bar around one editable combo box and turns what the user types into capitals at each
 * edit.
 */
#include "controls/optionchains/window/mainchilddlgbar.h"

#include "controls/optionchains/engine/optionchainsconstants.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>

namespace halv::optionchains {

CMainChildDlgBar::CMainChildDlgBar(QWidget* parent) : QWidget(parent), m_symbolBox(new QComboBox(this))
{
    setObjectName(QStringLiteral("231"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 0, 2, 0);
    m_symbolBox->setObjectName(QString::number(IDC_SYMBOL_BOX));
    m_symbolBox->setEditable(true);
    // Pressing Enter does not add the text to the list; entries come from the window's own addItem
    // calls.
    m_symbolBox->setInsertPolicy(QComboBox::NoInsert);
    // What is typed is the symbol: no completion from the list ("AA" is no "AAPL").
    m_symbolBox->setCompleter(nullptr);
    m_symbolBox->setMinimumWidth(100);
    // textEdited comes from the user's edits alone, so the setText below does not start this
    // handler again.
    connect(m_symbolBox->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        QLineEdit* edit = m_symbolBox->lineEdit();
        // setText puts the cursor at the end; without this a letter typed mid-symbol would throw
        // it there.
        const int pos = edit->cursorPosition();
        edit->setText(text.toUpper());
        edit->setCursorPosition(pos);
    });
    row->addWidget(m_symbolBox);
}

} // namespace halv::optionchains
