/*
 * Asks for one symbol in an editable combo box that offers the recent symbols of the given kind.
 * The text field is the shared state: typing, picking a recent symbol and OnSearch() change it,
 * and accept() reads it on OK. That same step files the symbol under its kind for later prompts.
 */
#include "appbar/symbolpopup.h"

#include "appbar/recentsymbols.h"
#include "common/symbolsearch.h"
#include "platform/dialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CSymbolPopup::CSymbolPopup(const QString& prompt, int recentKind, QWidget* parent)
    : QDialog(parent), m_kind(recentKind)
{
    setWindowTitle(prompt.isEmpty() ? QStringLiteral("Enter a Symbol") : prompt);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    m_combo = new QComboBox(this);
    m_combo->setObjectName(QString::number(IDC_SYMBOL));
    // Has to come before setCompleter() and lineEdit() below, since only an editable combo has a
    // line edit.
    m_combo->setEditable(true);
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    // What is typed is the symbol: no completion from the list ("AA" is no "AAPL").
    m_combo->setCompleter(nullptr);
    m_combo->setMinimumWidth(180);
    m_combo->addItems(RecentSymbols::Load(m_kind));
    auto* search = new QPushButton(QStringLiteral("&Search..."), this);
    search->setObjectName(QString::number(IDC_SEARCH));
    search->setAutoDefault(false);
    connect(search, &QPushButton::clicked, this, &CSymbolPopup::OnSearch);
    row->addWidget(m_combo, 1);
    row->addWidget(search);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QString::number(halv::IDOK));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QString::number(halv::IDCANCEL));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addLayout(row);
    layout->addWidget(buttons);

    m_combo->setFocus();
    m_combo->lineEdit()->selectAll();
}

int CSymbolPopup::DoModal()
{
    return halv::Dialogs::doModal(*this);
}

std::optional<QString> CSymbolPopup::RunSymbolSearch(const QString& start)
{
    CSymbolSearch search(this);
    // The search field is looked up by its numeric id, used as the object name; if it is not
    // found, the search starts without the text.
    if (auto* text = search.findChild<QLineEdit*>(QString::number(CSymbolSearch::IDC_SEARCH_TEXT)))
        text->setText(start);
    if (search.DoModal() != halv::IDOK)
        return std::nullopt;
    return search.ChosenSymbol();
}

void CSymbolPopup::OnSearch()
{
    // Only fills the field: the user still confirms with OK, and a cancelled search leaves the
    // typed text alone.
    if (const auto chosen = RunSymbolSearch(m_combo->currentText()))
        m_combo->setEditText(*chosen);
}

void CSymbolPopup::accept()
{
    m_symbol = m_combo->currentText();
    // An empty text is still accepted as the symbol but is kept out of the recent list.
    if (!m_symbol.isEmpty())
        RecentSymbols::Add(m_kind, m_symbol);
    QDialog::accept();
}
