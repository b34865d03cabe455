// The portfolio window's commands: the selection, the context menus, and
// what each menu and toolbar command does to the open portfolios.

#include "controls/portfolio/window/mainpopup.h"

#include "controls/portfolio/engine/portfolio.h"
#include "controls/portfolio/engine/portfolioconstants.h"
#include "controls/portfolio/engine/portfoliolog.h"
#include "controls/portfolio/engine/portfoliolookup.h"
#include "controls/portfolio/engine/transentry.h"
#include "controls/portfolio/window/addcashtrans.h"
#include "controls/portfolio/window/addtransname.h"
#include "controls/portfolio/window/annodlg.h"
#include "controls/portfolio/window/editopenbal.h"
#include "controls/portfolio/window/mainpopupshared.h"
#include "controls/portfolio/window/portlist.h"
#include "controls/portfolio/window/porttreectrl.h"
#include "controls/portfolio/window/recordtransdlg.h"
#include "outside/corewell/corewell.h"
#include "platform/dialogs.h"

#include <QAction>
#include <QCursor>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QTreeWidgetItem>

namespace halv::portfolio {

// Carries out what the menus, toolbar, list keys and double-clicks ask for. RunCommand turns an id
// into a call, and most commands start with GetCurrentSelection so that m_current and
// m_currentInvestment agree with the tree. m_menuContext remembers which view was last used and
// steers TargetInvestment. A typical command then shows a dialog or question, changes the
// portfolio, recalculates, calls MarkChanged and refills the lists. Detail rows hold places in
// m_allTransactions and summary rows hold investment pointers, so a row must not be used after its
// transaction or investment has gone.
std::vector<CPortfolio*> MainPopUp::OpenPortfolioList() const
{
    std::vector<CPortfolio*> open;
    for (const auto& p : m_portfolios)
        if (p->m_open)
            open.push_back(p.get());
    return open;
}

// The callers pass rewrite as true when existing content was renamed, edited or removed, and false
// for additions, annotations and a new opening balance. The rewrite mark is set here but not
// cleared, so a later plain change keeps it. A portfolio without a file gets no such mark.
void MainPopUp::MarkChanged(CPortfolio* portfolio, bool rewrite)
{
    portfolio->m_fileInfo->MarkChanged();
    if (rewrite && !portfolio->m_filePath.isEmpty())
        portfolio->m_fileInfo->m_rewrite = true;
}

// Takes the owner's pointer by reference and clears it before the item is deleted. The deletion
// can move the tree's current item and so run OnTreeSelChanged, which must not meet an owner
// pointing at a dying item.
void MainPopUp::RemoveTreeItem(void*& pointer)
{
    auto* item = static_cast<QTreeWidgetItem*>(pointer);
    pointer = nullptr;
    if (!item)
        return;
    // Deleting an item deletes its children too, so their entries in the tree's own records have
    // to go first. One level is enough, as investments have no children.
    for (int i = 0; i < item->childCount(); ++i)
        m_tree->ForgetItem(item->child(i));
    m_tree->ForgetItem(item);
    delete item;
}

// A detail row stores the place of its transaction in m_allTransactions, so the lookup still works
// after sorting: if row 0 holds 4, the fifth transaction is returned. The result is null for a row
// out of range, for the opening balance and for a place past the end.
CTrans* MainPopUp::DetailTransaction(int row) const
{
    if (!m_current || row < 0 || row >= m_detail->RowCount())
        return nullptr;
    const quint64 place = m_detail->RowData(row);
    if (place == kOpeningRow || place >= m_current->m_allTransactions.size())
        return nullptr;
    return *std::next(m_current->m_allTransactions.begin(), qsizetype(place));
}

// A summary row stores the investment's address. Marker rows hold a special value instead, which
// must not be turned into a pointer, so they give null.
CInvestment* MainPopUp::SummaryInvestment(int row) const
{
    if (row < 0 || row >= m_summary->RowCount())
        return nullptr;
    const quint64 data = m_summary->RowData(row);
    return IsMarkerRow(data) ? nullptr : reinterpret_cast<CInvestment*>(quintptr(data));
}

// After a tree menu this is the tree's investment, or null on a portfolio node. Otherwise the
// summary list's current row comes first, and the tree's investment is a fallback just when no
// view has set a context. A marker row after a summary menu therefore gives null, not some other
// investment.
CInvestment* MainPopUp::TargetInvestment() const
{
    if (m_menuContext == kTreeContext)
        return m_currentInvestment;
    QTreeWidgetItem* row = m_summary->currentItem();
    if (CInvestment* investment = row ? SummaryInvestment(m_summary->indexOfTopLevelItem(row)) : nullptr)
        return investment;
    return m_menuContext == kNoContext ? m_currentInvestment : nullptr;
}

// Brings the members in line with the tree. With an empty tree they stay as they are, so callers
// still have to test m_current.
void MainPopUp::GetCurrentSelection()
{
    if (m_tree->topLevelItemCount() == 0)
        return;
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item) {
        item = m_tree->topLevelItem(0);
        // When nothing was selected the first portfolio is taken; the change of current item also
        // refills the lists through OnTreeSelChanged.
        m_tree->setCurrentItem(item);
    }
    if (item->parent()) {
        m_currentInvestment = PointerOf<CInvestment>(item);
        m_current = PointerOf<CPortfolio>(item->parent());
        m_portfolioNodeSelected = false;
    } else {
        m_currentInvestment = nullptr;
        m_current = PointerOf<CPortfolio>(item);
        m_portfolioNodeSelected = true;
    }
}

void MainPopUp::SelectListRow(CPortList* list, int index)
{
    const int rows = list->RowCount();
    if (rows == 0)
        return;
    // An index out of range falls to the last row. After deleting row 4 of 5, four rows are left
    // and index 4 becomes 3; -1 asks for the last row directly.
    if (index < 0 || index >= rows)
        index = rows - 1;
    QTreeWidgetItem* item = list->topLevelItem(index);
    list->setCurrentItem(item);
    list->scrollToItem(item);
    list->setFocus();
    if (list == m_detail)
        m_selectedDetailRow = index;
}

// Counts through m_allTransactions to get the transaction's place, then looks for the row with
// that place, since the row number depends on the sorting. The lists must have been refilled
// first, or the places would not match. The transaction must not be null.
void MainPopUp::SelectTransactionRow(const CTrans* trans)
{
    if (!m_current)
        return;
    quint64 place = 0;
    for (const CTrans* t : m_current->m_allTransactions) {
        if (t == trans) {
            if (const int row = m_detail->FindRow(place); row >= 0)
                SelectListRow(m_detail, row);
            break;
        }
        ++place;
    }
    // The investment's summary row is marked as well, without taking the focus from the detail
    // list.
    if (trans->m_investment)
        if (const int row = m_summary->FindRow(DataOf(trans->m_investment)); row >= 0)
            m_summary->setCurrentItem(m_summary->topLevelItem(row));
}

QMenu* MainPopUp::OpenContextMenu(QWidget* view, QPoint pos)
{
    using Place = CPortfolioMenus::Place;
    using Row = CPortfolioMenus::Row;
    GetCurrentSelection();
    CPortfolioMenus::Menu menu = CPortfolioMenus::kMainMenu;
    bool onNode = false;
    // A click on a row makes it current. From the keyboard, or on empty space, the list's current
    // row is used; -1 means there is none.
    auto rowAt = [pos](CPortList* list) {
        QTreeWidgetItem* item = pos.x() >= 0 ? list->itemAt(pos) : nullptr;
        if (item)
            list->setCurrentItem(item);
        else
            item = list->currentItem();
        return item ? list->indexOfTopLevelItem(item) : -1;
    };
    if (view == m_tree && m_tree->topLevelItemCount() > 0) {
        if (QTreeWidgetItem* item = pos.x() >= 0 ? m_tree->itemAt(pos) : nullptr) {
            m_tree->setCurrentItem(item);
            GetCurrentSelection();
        }
        // Recorded before the menu opens, because the command chosen from it reads the context to
        // find its target.
        m_menuContext = kTreeContext;
        onNode = m_currentInvestment == nullptr;
        menu = CPortfolioMenus::MenuFor(Place::Tree, onNode ? Row::Portfolio : Row::Investment);
    } else if (view == m_detail && m_detail->RowCount() > 0) {
        m_menuContext = kDetailContext;
        const int row = rowAt(m_detail);
        m_selectedDetailRow = row;
        Row kind = Row::None;
        if (row >= 0) {
            const CTrans* t = DetailTransaction(row);
            // The opening balance is tested first: DetailTransaction gives null for that row too,
            // and it would otherwise count as no row at all.
            kind = m_detail->RowData(row) == kOpeningRow ? Row::OpeningBalance
                   : !t                                 ? Row::None
                   : t->IsCash()                        ? Row::CashTransaction
                                                        : Row::ShareTransaction;
        }
        menu = CPortfolioMenus::MenuFor(Place::DetailList, kind);
    } else if (view == m_summary && m_summary->RowCount() > 0) {
        m_menuContext = kSummaryContext;
        const CInvestment* investment = SummaryInvestment(rowAt(m_summary));
        menu = CPortfolioMenus::MenuFor(Place::SummaryList, investment ? Row::Investment : Row::None);
    } else {
        // An empty view offers the main menu, and commands then fall back to what the tree has
        // selected.
        m_menuContext = kNoContext;
    }
    QMenu* popup = BuildContextMenu(menu, this, onNode);
    // popup() returns at once while the menu is still open, so the menu has to free itself when it
    // closes.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    auto* scroll = qobject_cast<QAbstractScrollArea*>(view);
    // The position is relative to the viewport, not to the view with its header and frame. From
    // the keyboard both coordinates are negative, and the menu opens at the mouse pointer.
    const QPoint at = pos.x() < 0 && pos.y() < 0 ? QCursor::pos()
                      : scroll                   ? scroll->viewport()->mapToGlobal(pos)
                                                 : view->mapToGlobal(pos);
    popup->popup(at);
    return popup;
}

QMenu* MainPopUp::BuildContextMenu(CPortfolioMenus::Menu menu, QWidget* parent, bool onPortfolioNode)
{
    auto* popup = new QMenu(parent);
    popup->setObjectName(QString::number(menu));
    const bool someOpen = OpenCount() > 0;
    for (const CPortfolioMenus::Item& item : CPortfolioMenus::Items(menu)) {
        if (item.id == 0) {
            popup->addSeparator();
            continue;
        }
        QAction* action = popup->addAction(item.text);
        action->setObjectName(QString::number(item.id));
        // The node counts as a portfolio node for this test just while some portfolio is open.
        action->setEnabled(CPortfolioMenus::IsEnabled(menu, item.id, someOpen, onPortfolioNode && someOpen));
        // The lambda keeps its own copy of the id, since it runs long after this loop.
        const int id = item.id;
        connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
    }
    return popup;
}

// The meeting point of toolbar and context menus; an id it does not know does nothing.
void MainPopUp::RunCommand(int id)
{
    switch (id) {
    case ID_ADD_NEW: AddNewPortfolio(); break;
    case ID_OPEN: OpenPortfolios(); break;
    case ID_CLOSE: ClosePortfolio(); break;
    case ID_SAVE: SavePortfolio(); break;
    case ID_SAVE_AS: SavePortfolioAs(); break;
    case ID_EDIT_NAME: EditPortfolioName(); break;
    case ID_DELETE: DeletePortfolio(); break;
    case ID_PRINT_REPORT: PrintReport(); break;
    case ID_RECORD_INVESTMENT: RecordNewInvestment(); break;
    // Two menus have their own id for the same command; the opening balance and the annotation are
    // paired in the same way below.
    case ID_RECORD_CASH:
    case ID_CASH_RECORD_CASH: RecordCashTransaction(); break;
    case ID_CHANGE_OPENING:
    case ID_OPENING_CHANGE: ChangeOpeningBalance(); break;
    case ID_PROPERTIES: ShowProperties(); break;
    case ID_INV_RECORD_TRANSACTION:
        GetCurrentSelection();
        // Without a tree or summary menu before it there is no clear target, so the command does
        // nothing.
        if (m_menuContext == kTreeContext || m_menuContext == kSummaryContext)
            RecordTransactionFor(m_current, TargetInvestment());
        break;
    case ID_RECORD_TRANSACTION:
        GetCurrentSelection();
        // The new transaction goes to the investment of the selected row. On a row without an
        // investment RecordTransactionFor gets null and returns.
        if (const CTrans* t = DetailTransaction(m_selectedDetailRow))
            RecordTransactionFor(m_current, t->m_investment);
        break;
    case ID_EDIT_TRANSACTION: EditTransaction(); break;
    case ID_DELETE_TRANSACTION: DeleteTransaction(true); break;
    case ID_EDIT_CASH: EditCashTransaction(); break;
    case ID_DELETE_CASH: DeleteTransaction(false); break;
    case ID_TRANS_ANNOTATION:
    case ID_CASH_ANNOTATION: EditAnnotation(); break;
    case ID_EDIT_INVESTMENT_NAME: EditInvestmentName(); break;
    case ID_DELETE_INVESTMENT: DeleteInvestment(); break;
    case ID_HELP: ShowHelp(); break;
    default: break;
    }
}

void MainPopUp::RecordCashTransaction()
{
    const std::vector<CPortfolio*> open = OpenPortfolioList();
    if (open.empty())
        return;
    CAddCashTrans dialog(open, m_current, this);
    if (Dialogs::execModal(dialog) != QDialog::Accepted || !dialog.ChosenPortfolio())
        return;
    // The lists show the portfolio that took the transaction.
    auto* item = static_cast<QTreeWidgetItem*>(dialog.ChosenPortfolio()->m_treeItem);
    // Moving the current item refills the lists through the signal. If the item is current already
    // there is no signal, so the handler is called directly. From an investment node the selection
    // moves up to the portfolio.
    if (item && m_tree->currentItem() != item)
        m_tree->setCurrentItem(item);
    else
        OnTreeSelChanged();
}

void MainPopUp::ShowHelp()
{
    if (!Corewell::ShowHelpTopic(kHelpTopic))
        qCWarning(lcPortfolio) << "the help topic" << kHelpTopic << "could not be shown";
}

// Takes a portfolio out of the window, but the object stays in m_portfolios with m_open false.
// Callers can go on reading it, for instance its path, and SaveSettings compares m_closedCount
// with the size of that list.
void MainPopUp::LetPortfolioGo(CPortfolio* p)
{
    p->m_open = false;
    ++m_closedCount;
    m_summary->clear();
    m_detail->clear();
    m_selectedDetailRow = -1;
    // Gathered first, so that the loop which clears the investments does not walk m_investments
    // while ClearInvestment is at work on the portfolio.
    std::vector<CInvestment*> active;
    for (auto& i : p->m_investments)
        if (i->m_active)
            active.push_back(i.get());
    // Cleared before the tree item goes. Its deletion may select another node and set these again,
    // so what is set afterwards belongs to a portfolio that stays.
    if (m_current == p) {
        m_current = nullptr;
        m_currentInvestment = nullptr;
    }
    RemoveTreeItem(p->m_treeItem);
    for (CInvestment* i : active) {
        m_symbols.RemoveInvestment(i);
        p->ClearInvestment(i);
    }
    p->RecalcTotals();
    if (m_tree->topLevelItemCount() == 0) {
        m_current = nullptr;
        m_currentInvestment = nullptr;
    } else if (!m_current) {
        GetCurrentSelection();
        RefreshLists();
    }
}

void MainPopUp::ClosePortfolio()
{
    GetCurrentSelection();
    CPortfolio* p = m_current;
    if (!p || !p->m_open) {
        messageBox(this, kSelectToCloseText, kCaption, MB_OK);
    } else {
        bool close = true;
        // A portfolio without a file counts as unsaved even when nothing was changed.
        if (p->m_filePath.isEmpty() || p->m_fileInfo->IsModified()) {
            const int answer = messageBox(this, kSaveOnCloseText.arg(p->m_name), kConfirmCloseCaption,
                                          MB_YESNOCANCEL | MB_ICONQUESTION);
            // No closes without saving, Yes closes if the save succeeded, and Cancel or a failed
            // save leaves the portfolio open.
            close = answer == IDNO || (answer == IDYES && Save(p));
        }
        if (close) {
            // Read after the save, which may have given the portfolio its path.
            const QString path = p->m_filePath;
            LetPortfolioGo(p);
            if (!path.isEmpty())
                m_files.RemoveFile(path);
        }
    }
    // Runs on each way through, so the buttons go grey with the last open portfolio.
    EnablePortfolioButtons(OpenCount() > 0);
}

void MainPopUp::DeletePortfolio()
{
    GetCurrentSelection();
    CPortfolio* p = m_current;
    if (!p || !p->m_open) {
        messageBox(this, kSelectToDeleteText, kCaption, MB_OK);
        return;
    }
    // This is the one question asked; unsaved edits are not offered for saving, since the file is
    // to go as well.
    if (messageBox(this, kDeletePortfolioText.arg(p->m_name), kConfirmDeleteCaption, MB_YESNO | MB_ICONEXCLAMATION)
        != IDYES)
        return;
    LetPortfolioGo(p);
    const QString path = p->m_filePath;
    if (!path.isEmpty() && QFile::exists(path)) {
        // A file that cannot be deleted is logged. Its entry leaves the file list all the same, so
        // it is not reopened next time.
        if (!QFile::remove(path))
            qCWarning(lcPortfolio) << "cannot delete" << path;
        m_files.RemoveFile(path);
        // The closed object stays in m_portfolios and must not go on claiming a path that a later
        // file read is checked against.
        p->m_filePath.clear();
    }
}

void MainPopUp::EditPortfolioName()
{
    GetCurrentSelection();
    // An investment node is refused here, although m_current is set for it too.
    if (!m_current || !m_portfolioNodeSelected || !m_current->m_treeItem) {
        messageBox(this, kSelectNameText, kCaption, MB_OK);
        return;
    }
    // Set before the editor opens: the itemChanged handler ignores changes while this flag is
    // false.
    m_labelEdit = true;
    m_tree->editItem(static_cast<QTreeWidgetItem*>(m_current->m_treeItem));
}

void MainPopUp::EditInvestmentName()
{
    GetCurrentSelection();
    // The target may come from the summary list, so the node that opens for editing need not be
    // the tree's selected one.
    CInvestment* investment = TargetInvestment();
    if (!investment || !investment->m_treeItem) {
        messageBox(this, kSelectInvestmentEditText, kCaption, MB_OK);
        return;
    }
    m_labelEdit = true;
    m_tree->editItem(static_cast<QTreeWidgetItem*>(investment->m_treeItem));
}

void MainPopUp::OnTreeEndLabelEdit(QTreeWidgetItem* item)
{
    // Dropped first, because setText fires itemChanged again and would bring the code straight
    // back here.
    m_labelEdit = false;
    const QString typed = item->text(0);
    if (!item->parent()) {
        CPortfolio* p = PointerOf<CPortfolio>(item);
        if (!p)
            return;
        // RenamePortfolio is reached just for a name that is neither empty nor the old one. If it
        // refuses, the node gets its old name back.
        if (typed.isEmpty() || typed == p->m_name || !RenamePortfolio(p, typed))
            item->setText(0, p->m_name);
        return;
    }
    CInvestment* investment = PointerOf<CInvestment>(item);
    if (investment)
        RenameInvestment(investment, item, typed);
}

// Equal names are allowed if the user agrees. Open portfolios alone are compared, by exact case,
// and one Yes settles it however many share the name.
bool MainPopUp::RenamePortfolio(CPortfolio* p, const QString& name)
{
    for (CPortfolio* other : OpenPortfolioList())
        if (other != p && other->m_name == name) {
            if (messageBox(this, kDuplicateNameText.arg(name), kCaption, MB_YESNO | MB_ICONQUESTION) != IDYES)
                return false;
            break;
        }
    p->m_name = name;
    p->m_nameChanged = true;
    MarkChanged(p, true);
    return true;
}

void MainPopUp::RenameInvestment(CInvestment* investment, QTreeWidgetItem* item, const QString& typed)
{
    const QString old = investment->m_symbol;
    // The symbol is kept trimmed and in capitals: " abc " becomes ABC. If the old symbol is ABC,
    // that counts as no change and the node's text is put back.
    const QString symbol = typed.trimmed().toUpper();
    auto restore = [&] { item->setText(0, old); };
    // Section names are case-blind: a change of case only keeps its symbol.
    if (typed.isEmpty() || symbol.toCaseFolded() == old.toCaseFolded())
        return restore();
    const CTransEntry::Check check = CTransEntry::ValidateSymbol(symbol);
    if (!check.ok) {
        // A check can fail without a message; the old symbol then returns silently.
        if (!check.message.isEmpty())
            messageBox(this, check.message, kCaption, MB_OK | MB_ICONEXCLAMATION);
        return restore();
    }
    CPortfolio* p = investment->m_portfolio;
    // Two investments whose symbols differ only in case would share their
    // transaction sections in the file: one would be lost.
    if (const SymbolHolder holder = SymbolHolderOf(*p, symbol, investment); holder != SymbolHolder::None) {
        messageBox(this, (holder == SymbolHolder::LeftOut ? kLeftOutSymbolInUseText : kInvestmentInUseText).arg(symbol),
                   kNameInUseCaption, MB_OK | MB_ICONEXCLAMATION);
        return restore();
    }
    // The node shows the final form while the question is open. No and Cancel both put the old
    // symbol back.
    item->setText(0, symbol);
    if (messageBox(this, kSymbolChangeText.arg(old, symbol), kCaption, MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES)
        return restore();
    // Leaves the symbol table while it still carries the old symbol and joins it again below with
    // the new one. Changing m_symbol first would ask the table to remove a symbol it was not
    // given.
    m_symbols.RemoveInvestment(investment);
    investment->m_symbol = symbol;
    investment->SetTransName(symbol);
    // The new symbol has not been quoted yet, whatever was known about the old one.
    investment->m_quoted = false;
    m_symbols.AddInvestment(investment);
    MarkChanged(p, true);
    // AddInvestmentsToTree finds the place of a new child by binary search, which fails if a
    // renamed one is left out of order.
    if (auto* parent = item->parent(); parent && parent->childCount() > 1)
        parent->sortChildren(0, Qt::AscendingOrder);
    RefreshLists();
    // Looked up after the refill, which may have put the investment on another row.
    if (const int row = m_summary->FindRow(DataOf(investment)); row >= 0)
        SelectListRow(m_summary, row);
    // The new symbol is watched at once.
    RequestQuotes();
}

// The dialog reports through signals while it is open, so tree and lists follow every step. What
// the user removed stays in the portfolio until the dialog is accepted, and is cleared for good
// after that.
void MainPopUp::RecordNewInvestment()
{
    GetCurrentSelection();
    CPortfolio* p = m_current;
    if (!p)
        return;
    AddTransName dialog(p, m_symbols, this);
    connect(&dialog, &AddTransName::investmentAdded, this, [this, p](CInvestment* investment) {
        AddInvestmentsToTree(p, investment);
        RefreshLists();
        if (const int row = m_summary->FindRow(DataOf(investment)); row >= 0)
            m_summary->setCurrentItem(m_summary->topLevelItem(row));
    });
    // Just the node goes, and RemoveTreeItem sets m_treeItem to null. That is what lets the
    // restored handler below put it back.
    connect(&dialog, &AddTransName::investmentRemoved, this, [this](CInvestment* investment) {
        RemoveTreeItem(investment->m_treeItem);
        RefreshLists();
    });
    // Unlike a removal this takes the summary row and the current pointer away as well, so the
    // window keeps no reference to the discarded investment.
    connect(&dialog, &AddTransName::investmentDiscarded, this, [this](CInvestment* investment) {
        m_summary->RemoveRow(DataOf(investment));
        if (m_currentInvestment == investment)
            m_currentInvestment = nullptr;
        RemoveTreeItem(investment->m_treeItem);
    });
    // Adds a node for each active investment that lacks one, which covers those removed earlier in
    // this dialog.
    connect(&dialog, &AddTransName::restored, this, [this, p] {
        AddInvestmentsToTree(p);
        GetCurrentSelection();
        RefreshLists();
    });
    if (Dialogs::execModal(dialog) != QDialog::Accepted)
        return;
    bool removed = false;
    for (CInvestment* investment : dialog.Removed()) {
        m_symbols.RemoveInvestment(investment);
        p->ClearInvestment(investment);
        removed = true;
    }
    p->RecalculateInvestments();
    p->RecalcTotals();
    // With additions alone no rewrite is asked for; one removed investment is enough to need it.
    MarkChanged(p, removed);
    // Goes on to a first transaction for the active investment standing last in the list. If none
    // is active, this step is skipped.
    CInvestment* last = nullptr;
    for (auto& investment : p->m_investments)
        if (investment->m_active)
            last = investment.get();
    if (last)
        RecordTransactionFor(p, last);
    ValidateSymbols();
}

// Callers may pass null, for instance from a marker row or a cash transaction; that and an
// inactive investment end here quietly.
void MainPopUp::RecordTransactionFor(CPortfolio* p, CInvestment* investment)
{
    if (!p || !investment || !investment->m_active)
        return;
    CRecordTransDlg dialog(p, investment->m_symbol, investment->m_currentPriceText, this);
    // The dialog can record several transactions before it closes, so the lists are brought up to
    // date after each of them and after each undo.
    connect(&dialog, &CRecordTransDlg::recorded, this, [this](CTrans* trans) {
        RefreshLists();
        SelectTransactionRow(trans);
    });
    connect(&dialog, &CRecordTransDlg::undone, this, &MainPopUp::RefreshLists);
    if (Dialogs::execModal(dialog) != QDialog::Accepted)
        return;
    p->RecalculateInvestments();
    p->RecalcTotals();
    // Accepting the dialog with nothing recorded leaves the portfolio unmarked. A recorded
    // transaction is an addition, so no rewrite is asked for.
    if (dialog.SomethingRecorded())
        MarkChanged(p, false);
}

void MainPopUp::EditTransaction()
{
    GetCurrentSelection();
    CPortfolio* p = m_current;
    if (!p)
        return;
    if (m_detail->RowCount() == 0) {
        messageBox(this, kNoTransToEditText, kCaption, MB_OK | MB_ICONINFORMATION);
        return;
    }
    CTrans* trans = DetailTransaction(m_selectedDetailRow);
    // Refuses the opening balance, cash and anything without an investment, then selects the last
    // row so that the user has somewhere to start.
    if (!trans || trans->IsCash() || !trans->m_investment) {
        messageBox(this, kSelectTransEditText, kCaption, MB_OK);
        SelectListRow(m_detail, -1);
        return;
    }
    CRecordTransDlg dialog(trans, this);
    // The row is found by the transaction the signal carries, not by the one the dialog was opened
    // with.
    connect(&dialog, &CRecordTransDlg::recorded, this, [this](CTrans* t) {
        RefreshLists();
        SelectTransactionRow(t);
    });
    if (Dialogs::execModal(dialog) != QDialog::Accepted)
        return;
    p->RecalculateInvestments();
    p->RecalcTotals();
    if (dialog.SomethingRecorded())
        MarkChanged(p, true);
}

void MainPopUp::EditCashTransaction()
{
    GetCurrentSelection();
    CPortfolio* p = m_current;
    if (!p)
        return;
    CTrans* trans = DetailTransaction(m_selectedDetailRow);
    if (!trans || !trans->IsCash()) {
        messageBox(this, kSelectCashEditText, kCaption, MB_OK);
        SelectListRow(m_detail, -1);
        return;
    }
    CAddCashTrans dialog(trans, this);
    if (Dialogs::execModal(dialog) != QDialog::Accepted)
        return;
    MarkChanged(p, true);
    RefreshLists();
    // Uses the transaction the dialog returns, as it may now stand at another place in the list.
    SelectTransactionRow(dialog.Recorded());
}

// Serves both delete commands. shareMode says which kind is expected, and a transaction of the
// other kind is refused with the text for that command.
void MainPopUp::DeleteTransaction(bool shareMode)
{
    GetCurrentSelection();
    CPortfolio* p = m_current;
    if (!p)
        return;
    if (m_detail->RowCount() == 0) {
        messageBox(this, kNoTransToDeleteText, kCaption, MB_OK | MB_ICONINFORMATION);
        return;
    }
    int row = m_selectedDetailRow;
    // Without a valid selection the last row is chosen and shown, so the user sees what the
    // question below is about.
    if (row < 0 || row >= m_detail->RowCount()) {
        SelectListRow(m_detail, -1);
        row = m_selectedDetailRow;
    }
    CTrans* trans = DetailTransaction(row);
    auto refuse = [&](const QString& text) {
        messageBox(this, text, kCaption, MB_OK);
        SelectListRow(m_detail, -1);
    };
    if (!trans)
        return refuse(kSelectTransDeleteText);
    // Equal values mean the wrong kind: cash (true) in share mode (true), or a share transaction
    // (false) in cash mode (false).
    if (trans->IsCash() == shareMode)
        return refuse(shareMode ? kSelectTransDeleteText : kSelectCashDeleteText);
    if (messageBox(this, shareMode ? kDeleteTransText : kDeleteCashText, kConfirmDeleteCaption,
                   MB_YESNO | MB_ICONEXCLAMATION)
        != IDYES)
        return;
    // Read before the removal, because trans is destroyed by it and the investment still has to be
    // recalculated.
    CInvestment* investment = trans->m_investment;
    // Out of both lists, then destroyed once.
    p->RemoveTransaction(trans);
    if (investment)
        investment->Recalculate();
    p->RecalcTotals();
    MarkChanged(p, true);
    RefreshLists();
    // The same index now holds the row that followed. If the last row was deleted, SelectListRow
    // takes the new last one, and with an empty list it does nothing.
    SelectListRow(m_detail, row);
}

void MainPopUp::EditAnnotation()
{
    GetCurrentSelection();
    CPortfolio* p = m_current;
    const int row = m_selectedDetailRow;
    CTrans* trans = DetailTransaction(row);
    if (!p || !trans)
        return;
    QTreeWidgetItem* item = m_detail->topLevelItem(row);
    // The dialog gets the row's rectangle in the list and whether another row follows it.
    CAnnoDlg dialog(trans, m_detail, m_detail->visualItemRect(item), row + 1 < m_detail->RowCount(), this);
    if (Dialogs::execModal(dialog) != QDialog::Accepted)
        return;
    MarkChanged(p, false);
    RefreshLists();
    // The number of rows is unchanged by an annotation, so the old index can be selected again
    // after the refill.
    SelectListRow(m_detail, row);
}

void MainPopUp::DeleteInvestment()
{
    GetCurrentSelection();
    CPortfolio* p = m_current;
    CInvestment* investment = p ? TargetInvestment() : nullptr;
    if (!investment) {
        messageBox(this, kSelectInvestmentDeleteText, kCaption, MB_OK);
        return;
    }
    // The stronger wording is used when transactions would go with the investment.
    const QString question = (investment->m_transactions.empty() ? kDeleteInvestmentText : kDeleteInvestmentAllText)
                                 .arg(investment->m_symbol);
    if (messageBox(this, question, kConfirmDeleteCaption, MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return;
    // Row, current pointer, node and table entry all refer to the investment, so they go before
    // ClearInvestment.
    m_summary->RemoveRow(DataOf(investment));
    if (m_currentInvestment == investment)
        m_currentInvestment = nullptr;
    RemoveTreeItem(investment->m_treeItem);
    m_symbols.RemoveInvestment(investment);
    p->ClearInvestment(investment);
    p->RecalculateInvestments();
    p->RecalcTotals();
    MarkChanged(p, true);
    // Deleting the node may have moved the tree's selection, so it is read again before the lists
    // are filled.
    GetCurrentSelection();
    RefreshLists();
}

void MainPopUp::ChangeOpeningBalance()
{
    GetCurrentSelection();
    const std::vector<CPortfolio*> open = OpenPortfolioList();
    if (open.empty())
        return;
    CEditOpenBal dialog(open, m_current, this);
    if (Dialogs::execModal(dialog) != QDialog::Accepted || !dialog.ChosenPortfolio())
        return;
    CPortfolio* chosen = dialog.ChosenPortfolio();
    MarkChanged(chosen, false);
    // The dialog may have chosen another portfolio. Selecting its node refills the lists through
    // the signal; for the current one no signal comes, so they are refreshed here.
    if (chosen != m_current) {
        if (auto* item = static_cast<QTreeWidgetItem*>(chosen->m_treeItem)) {
            m_tree->setCurrentItem(item);
            item->setExpanded(true);
        }
    } else {
        RefreshLists();
    }
}

void MainPopUp::OnDetailDoubleClick(int row)
{
    if (row < 0)
        return;
    m_selectedDetailRow = row;
    m_menuContext = kDetailContext;
    // The opening balance is tested first because it has no transaction. A row that yields none
    // falls through to EditTransaction, which tells the user to select one.
    if (m_detail->RowData(row) == kOpeningRow)
        ChangeOpeningBalance();
    else if (const CTrans* t = DetailTransaction(row); t && t->IsCash())
        EditCashTransaction();
    else
        EditTransaction();
}

void MainPopUp::OnSummaryDoubleClick(int row)
{
    GetCurrentSelection();
    // A marker row gives null here, so a double-click on it does nothing.
    if (CInvestment* investment = SummaryInvestment(row))
        RecordTransactionFor(m_current, investment);
}

// Insert records a new transaction and Delete removes. The context and row are set before the
// command runs, since DeleteInvestment and DeleteTransaction take their target from them.
void MainPopUp::OnListKey(CPortList* list, int key)
{
    GetCurrentSelection();
    QTreeWidgetItem* current = list->currentItem();
    const int row = current ? list->indexOfTopLevelItem(current) : -1;
    if (list == m_summary) {
        m_menuContext = kSummaryContext;
        if (key == Qt::Key_Insert)
            OnSummaryDoubleClick(row);
        else
            DeleteInvestment();
        return;
    }
    m_menuContext = kDetailContext;
    m_selectedDetailRow = row;
    const CTrans* trans = DetailTransaction(row);
    if (key == Qt::Key_Insert) {
        if (trans && trans->m_investment)
            RecordTransactionFor(m_current, trans->m_investment);
        return;
    }
    // The row's own kind picks the mode, so Delete works on cash and share rows alike. A row
    // without a transaction goes in as share mode and is answered with the message there.
    DeleteTransaction(!(trans && trans->IsCash()));
}

bool MainPopUp::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && (watched == m_summary || watched == m_detail)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Insert || key == Qt::Key_Delete) {
            OnListKey(static_cast<CPortList*>(watched), key);
            // The key is used up, so the list does not act on it too. Other keys, and those
            // pressed in the tree, go on as usual.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace halv::portfolio
