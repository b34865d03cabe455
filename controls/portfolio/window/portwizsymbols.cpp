/*
 * Builds up the wizard's list of symbols from typed text and search results. Both sources go
 * through AddSymbol, which tidies, validates and filters out duplicates before the list widget
 * takes the entry. The list widget is the working state: Next and Back copy it into m_symbols,
 * which is what Symbols() returns. Next also picks the page to follow, depending on whether the
 * list is empty.
 */
#include "controls/portfolio/window/portwizsymbols.h"

#include "common/bkpropertysheet.h"
#include "common/symbolsearch.h"
#include "controls/portfolio/engine/transentry.h"
#include "platform/dialogs.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace halv::portfolio {

CPortWizSymbols::CPortWizSymbols(QWidget* parent)
    : CPortWizPage(tr("Add Ledgera Wizard - Add Symbols"), kTemplateId, parent)
{
    auto* intro = new QLabel(tr("Type the symbol of each investment the Ledgera follows and press Add, or find it "
                                "with Search."),
                             this);
    intro->setWordWrap(true);
    Body()->addWidget(intro);
    auto* grid = new QGridLayout;
    auto* symbolLabel = new QLabel(tr("S&ymbol:"), this);
    m_symbol = new QLineEdit(this);
    m_symbol->setObjectName(QString::number(kSymbolId));
    symbolLabel->setBuddy(m_symbol);
    auto* search = new QPushButton(tr("Sea&rch..."), this);
    search->setObjectName(QString::number(kSearchId));
    m_add = new QPushButton(tr("&Add..."), this);
    m_add->setObjectName(QString::number(kAddId));
    auto* remove = new QPushButton(tr("Re&move"), this);
    remove->setObjectName(QString::number(kRemoveId));
    // An auto-default button in a dialog takes Enter when it has the focus. With that off, Enter
    // is left to the dialog's default button.
    for (QPushButton* b : {search, m_add, remove})
        b->setAutoDefault(false);
    auto* listLabel = new QLabel(tr("Symbols in Ledgera:"), this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QString::number(kListId));
    m_list->setSortingEnabled(true);
    grid->addWidget(symbolLabel, 0, 0);
    grid->addWidget(m_symbol, 1, 0);
    grid->addWidget(search, 1, 1);
    grid->addWidget(listLabel, 2, 0);
    // The list spans rows 3 to 5 and row 5 takes the spare height, so Add and Remove stay at the
    // top beside it.
    grid->addWidget(m_list, 3, 0, 3, 1);
    grid->addWidget(m_add, 3, 1);
    grid->addWidget(remove, 4, 1);
    grid->setRowStretch(5, 1);
    Body()->addLayout(grid, 1);
    connect(m_add, &QPushButton::clicked, this, &CPortWizSymbols::OnAdd);
    connect(remove, &QPushButton::clicked, this, &CPortWizSymbols::OnRemove);
    connect(search, &QPushButton::clicked, this, &CPortWizSymbols::OnSearch);
}

QStringList CPortWizSymbols::ListedSymbols() const
{
    QStringList symbols;
    for (int row = 0; row < m_list->count(); ++row)
        symbols.append(m_list->item(row)->text());
    return symbols;
}

bool CPortWizSymbols::AddSymbol(const QString& text)
{
    // Normalised before the checks, so " abc " and "ABC" count as the same symbol.
    const QString symbol = text.trimmed().toUpper();
    if (symbol.isEmpty())
        return false;
    const CTransEntry::Check check = CTransEntry::ValidateSymbol(symbol);
    if (!check.ok) {
        Message(check.message, MB_OK | MB_ICONINFORMATION);
        return false;
    }
    // MatchFixedString compares the whole text without regard to case: "AB" is not taken for a
    // duplicate of "ABC".
    if (!m_list->findItems(symbol, Qt::MatchFixedString).isEmpty())
        return false;
    m_list->addItem(symbol);
    return true;
}

void CPortWizSymbols::OnAdd()
{
    AddSymbol(m_symbol->text());
    // The box is emptied even when AddSymbol refused the text.
    m_symbol->clear();
    m_symbol->setFocus();
}

void CPortWizSymbols::OnRemove()
{
    const int row = m_list->currentRow();
    // takeItem hands the item over to the caller, hence the delete. The row is -1 when there is no
    // current item.
    if (row >= 0)
        delete m_list->takeItem(row);
    m_symbol->setFocus();
}

void CPortWizSymbols::OnSearch()
{
    CSymbolSearch search(this);
    search.SetSearchText(m_symbol->text());
    if (search.DoModal() == IDOK && !search.ChosenSymbol().isEmpty())
        AddSymbol(search.ChosenSymbol());
    m_symbol->setFocus();
}

bool CPortWizSymbols::OnSetActive()
{
    sheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    m_symbol->setFocus();
    return true;
}

int CPortWizSymbols::OnWizardNext()
{
    // Enter in the symbol box adds what it holds and keeps the page.
    QWidget* focus = window()->focusWidget();
    // Blank text does not hold the page. OnAdd empties the box, so a second Enter moves on.
    if ((focus == m_symbol || focus == m_add) && !m_symbol->text().trimmed().isEmpty()) {
        OnAdd();
        return kWizardStay;
    }
    m_symbols = ListedSymbols();
    if (!m_symbols.isEmpty()) {
        m_noSymbols = false;
        return kHoldingsPage;
    }
    const int answer = Message(tr("There are no symbols currently in the Ledgera. Do you wish to continue?"),
                               MB_YESNOCANCEL | MB_ICONQUESTION);
    // No and Cancel both keep the page; Yes skips the holdings page, which would have nothing to
    // show.
    if (answer != IDYES)
        return kWizardStay;
    m_noSymbols = true;
    return kFinishPage;
}

int CPortWizSymbols::OnWizardBack()
{
    // Back takes the snapshot without asking about an empty list, and leaves m_noSymbols as Next
    // last set it.
    m_symbols = ListedSymbols();
    return kWizardDefault;
}

} // namespace halv::portfolio
