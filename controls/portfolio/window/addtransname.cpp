/*
 * Adds investments to a portfolio and removes them while the dialog stands open, in a way that
 * Cancel can take back. The list shows the active investments, and each item carries the address
 * of its own. An addition enters the portfolio and the symbol table at once and is noted in
 * m_added. A removal only marks the investment inactive and notes it in m_removed, so the object
 * and its transactions stay. Typed and searched symbols both end in AddSymbol, and both removal
 * buttons in RemoveFromList. Cancel works from the two vectors, while OK leaves everything as it
 * stands.
 */
#include "controls/portfolio/window/addtransname.h"

#include "common/symbolsearch.h"
#include "controls/portfolio/engine/portfolio.h"
#include "controls/portfolio/engine/portfolioconstants.h"
#include "controls/portfolio/engine/portfoliolookup.h"
#include "controls/portfolio/engine/symboltable.h"
#include "controls/portfolio/engine/transentry.h"
#include "platform/dialogs.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace halv::portfolio {

namespace {

// Reads the pointer back from the item's user data, where it is stored as an integer. A null item
// gives null, so the result of item() for a row of -1 can be passed straight in.
CInvestment* InvestmentOf(const QListWidgetItem* item)
{
    return item ? reinterpret_cast<CInvestment*>(item->data(Qt::UserRole).value<quintptr>()) : nullptr;
}

// The flag sits on the investment and on each of its transactions, so both have to flip together.
// Removal and Cancel both come through here.
void SetActive(CInvestment* investment, bool active)
{
    investment->m_active = active;
    for (auto& trans : investment->m_transactions)
        trans->m_active = active;
}

} // namespace

// The portfolio and the symbol table are only referred to, not owned, so both must outlive the
// dialog.
AddTransName::AddTransName(CPortfolio* portfolio, CSymbolTable& symbols, QWidget* parent)
    : QDialog(parent), m_portfolio(portfolio), m_symbols(symbols)
{
    setWindowTitle(tr("Add New Investment"));
    m_symbol = new QLineEdit(this);
    m_symbol->setObjectName(QStringLiteral("717"));
    m_search = new QPushButton(QStringLiteral("..."), this);
    m_search->setObjectName(QStringLiteral("413"));
    m_search->setAutoDefault(false);
    m_search->setFixedWidth(m_search->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 20);
    m_search->setToolTip(tr("Search for a symbol"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("312"));
    // Sorting places a new item by its text, so its row can't be foretold. AddSymbol therefore
    // selects the new item by pointer.
    m_list->setSortingEnabled(true);
    m_add = new QPushButton(tr("&Add"), this);
    m_add->setObjectName(QStringLiteral("918"));
    m_remove = new QPushButton(tr("&Remove"), this);
    m_remove->setObjectName(QStringLiteral("414"));
    m_removeAll = new QPushButton(tr("Remove A&ll"), this);
    m_removeAll->setObjectName(QStringLiteral("1006"));
    // A push button in a dialog is auto-default unless told otherwise and could catch Enter. With
    // that off here and on the search button, Enter goes to OK and so to accept(), which decides
    // between adding and closing.
    for (QPushButton* b : {m_add, m_remove, m_removeAll})
        b->setAutoDefault(false);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto* grid = new QGridLayout;
    auto* symbolLabel = new QLabel(tr("&Symbol:"), this);
    symbolLabel->setBuddy(m_symbol);
    grid->addWidget(symbolLabel, 0, 0);
    auto* symbolRow = new QHBoxLayout;
    symbolRow->addWidget(m_symbol, 1);
    symbolRow->addWidget(m_search);
    grid->addLayout(symbolRow, 1, 0);
    grid->addWidget(m_add, 1, 1);
    auto* listLabel = new QLabel(tr("&Current investments:"), this);
    listLabel->setBuddy(m_list);
    grid->addWidget(listLabel, 2, 0);
    // The list spans rows 3 to 5 and only row 5 stretches, so the two removal buttons stay at the
    // top beside it.
    grid->addWidget(m_list, 3, 0, 3, 1);
    grid->addWidget(m_remove, 3, 1);
    grid->addWidget(m_removeAll, 4, 1);
    grid->setRowStretch(5, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_add, &QPushButton::clicked, this, &AddTransName::OnAdd);
    connect(m_search, &QPushButton::clicked, this, &AddTransName::OnSearch);
    connect(m_remove, &QPushButton::clicked, this, &AddTransName::OnRemove);
    connect(m_removeAll, &QPushButton::clicked, this, &AddTransName::OnRemoveAll);
    // Symbols are upper case as they are typed.
    connect(m_symbol, &QLineEdit::textEdited, this, [this](const QString& text) {
        // setText moves the caret to the end, so its place is kept and put back: a "b" typed
        // inside "AC" gives "ABC" with the caret after the B. setText does not emit textEdited, so
        // this handler does not call itself.
        const int at = m_symbol->cursorPosition();
        m_symbol->setText(text.toUpper());
        m_symbol->setCursorPosition(at);
    });

    for (const auto& investment : portfolio->m_investments) {
        // A removed investment can still be owned by the portfolio, so inactive ones are left out.
        if (!investment->m_active)
            continue;
        auto* item = new QListWidgetItem(investment->m_symbol, m_list);
        item->setData(Qt::UserRole, QVariant::fromValue(quintptr(investment.get())));
    }
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    m_symbol->setFocus();
}

// Works on the trimmed, upper-case form, so " abc " is handled as "ABC". A refused symbol stays in
// the box, selected for retyping. One that the list already shows is no error: the box is cleared
// without a message and the result is false.
bool AddTransName::AddSymbol(const QString& typed)
{
    const QString symbol = typed.trimmed().toUpper();
    const CTransEntry::Check check = CTransEntry::ValidateSymbol(symbol);
    if (!check.ok) {
        // The check may fail without giving a message; the symbol is refused then too, only
        // silently.
        if (!check.message.isEmpty())
            Dialogs::messageBox(this, check.message, kCaption, MB_OK | MB_ICONINFORMATION);
        m_symbol->setFocus();
        m_symbol->selectAll();
        return false;
    }
    // Its transaction sections would be written over those of an
    // investment the read left out, which the save then writes over them.
    if (SymbolHolderOf(*m_portfolio, symbol) == SymbolHolder::LeftOut) {
        Dialogs::messageBox(this, kLeftOutSymbolInUseText.arg(symbol), kNameInUseCaption, MB_OK | MB_ICONEXCLAMATION);
        m_symbol->setFocus();
        m_symbol->selectAll();
        return false;
    }
    bool added = false;
    // MatchFixedString compares the whole text without regard to case, so "AB" does not match
    // "ABC".
    if (m_list->findItems(symbol, Qt::MatchFixedString).isEmpty()) {
        auto investment = std::make_unique<CInvestment>(m_portfolio);
        investment->m_symbol = symbol;
        investment->m_name = symbol;
        // Ownership passes to the portfolio here. The symbol table, m_added and the list item all
        // work with the plain pointer that comes back.
        CInvestment* raw = m_portfolio->AddInvestment(std::move(investment));
        m_symbols.AddInvestment(raw);
        const QString price = m_symbols.GetCurrentPrice(symbol);
        if (!price.isEmpty())
            raw->m_currentPriceText = price;
        m_added.push_back(raw);
        m_portfolio->RecalcTotals();
        auto* item = new QListWidgetItem(symbol, m_list);
        item->setData(Qt::UserRole, QVariant::fromValue(quintptr(raw)));
        m_list->setCurrentItem(item);
        // Announced last, when the totals, the undo note and the list item already include the
        // investment.
        emit investmentAdded(raw);
        added = true;
    }
    m_symbol->clear();
    m_symbol->setFocus();
    return added;
}

void AddTransName::OnAdd()
{
    AddSymbol(m_symbol->text());
}

// Whatever is in the box starts the search, and the chosen symbol passes the same checks as a
// typed one. Cancel or an empty choice leaves the box as it was.
void AddTransName::OnSearch()
{
    CSymbolSearch search(this);
    search.SetSearchText(m_symbol->text());
    if (search.DoModal() == IDOK && !search.ChosenSymbol().isEmpty())
        AddSymbol(search.ChosenSymbol().toUpper());
}

// The investment is read before the item is deleted, because the pointer is stored in the item.
// Totals are not recalculated here: the callers do that once, after their last removal.
void AddTransName::RemoveFromList(int row)
{
    CInvestment* investment = InvestmentOf(m_list->item(row));
    delete m_list->takeItem(row);
    if (!investment)
        return;
    SetActive(investment, false);
    m_removed.push_back(investment);
    emit investmentRemoved(investment);
}

void AddTransName::OnRemove()
{
    if (m_list->count() == 0) {
        Dialogs::messageBox(this, kListEmptyText, kCaption, MB_OK);
        return;
    }
    // With no current item the row is -1 and the investment null, which leads to the request to
    // select one.
    const int row = m_list->currentRow();
    CInvestment* investment = InvestmentOf(m_list->item(row));
    if (row < 0 || !investment) {
        Dialogs::messageBox(this, kSelectInvestmentRemoveText, kCaption, MB_OK);
        return;
    }
    const QString question = (investment->m_transactions.empty() ? kDeleteInvestmentText : kDeleteInvestmentAllText)
                                 .arg(investment->m_symbol);
    if (Dialogs::messageBox(this, question, kConfirmDeleteCaption, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    RemoveFromList(row);
    m_portfolio->RecalcTotals();
    m_symbol->clear();
    m_symbol->setFocus();
}

void AddTransName::OnRemoveAll()
{
    if (m_list->count() == 0) {
        Dialogs::messageBox(this, kListEmptyText, kCaption, MB_OK);
        return;
    }
    if (Dialogs::messageBox(this, kDeleteAllInvestmentsText.arg(m_portfolio->m_name), kCaption,
                            MB_YESNO | MB_ICONEXCLAMATION)
        != IDYES)
        return;
    // Each call takes one item off the list, even one without an investment, so the loop ends.
    // Going from the last row up means no remaining row changes its number.
    while (m_list->count() > 0)
        RemoveFromList(m_list->count() - 1);
    m_portfolio->RecalcTotals();
    m_symbol->clear();
    m_symbol->setFocus();
}

// A successful add empties the box, so a second Enter closes the dialog. When the focus is
// elsewhere, text left in the box is not added.
void AddTransName::accept()
{
    // Enter in the Symbol box (or on Add) adds what it holds.
    QWidget* focus = focusWidget();
    if ((focus == m_symbol || focus == m_add) && !m_symbol->text().isEmpty()) {
        AddSymbol(m_symbol->text());
        return;
    }
    QDialog::accept();
}

// Additions are undone before removals. An investment both added and removed in this run stands in
// both vectors, and must leave m_removed before that vector is used to reactivate, or a destroyed
// object would be touched.
void AddTransName::reject()
{
    for (CInvestment* investment : m_added) {
        m_symbols.RemoveInvestment(investment);
        // Sent while the pointer is still valid; erasing the owning entry on the next line
        // destroys the investment.
        emit investmentDiscarded(investment);
        std::erase_if(m_portfolio->m_investments, [investment](const auto& i) { return i.get() == investment; });
        std::erase(m_removed, investment);
    }
    m_added.clear();
    for (CInvestment* investment : m_removed)
        SetActive(investment, true);
    m_removed.clear();
    m_portfolio->RecalculateInvestments();
    m_portfolio->RecalcTotals();
    // Goes out once for the whole undo, after flags and totals are back, and even when nothing had
    // been removed.
    emit restored();
    QDialog::reject();
}

} // namespace halv::portfolio
