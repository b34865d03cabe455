#pragma once

// "Add New Investment": adds symbols to a portfolio as investments and
// removes investments, on the live portfolio while the dialog is open. Each
// change is announced so the window's tree and lists follow; Cancel undoes
// the run. After OK the caller clears the removed investments.

#include <QDialog>
#include <vector>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace halv::portfolio {

class CInvestment;
class CPortfolio;
class CSymbolTable;

class AddTransName : public QDialog {
    Q_OBJECT
public:
    AddTransName(CPortfolio* portfolio, CSymbolTable& symbols, QWidget* parent = nullptr);

    // Adds a symbol as an investment unless the list holds it; false when
    // it was refused or is there already.
    bool AddSymbol(const QString& symbol);
    void OnAdd();
    void OnSearch();
    void OnRemove();
    void OnRemoveAll();

    // The investments removed in this run (inactive, still in the portfolio).
    const std::vector<CInvestment*>& Removed() const { return m_removed; }
    int AddedCount() const { return int(m_added.size()); }

    QLineEdit* SymbolBox() const { return m_symbol; }
    QListWidget* InvestmentList() const { return m_list; }
    QPushButton* AddButton() const { return m_add; }

    void accept() override;
    void reject() override;

signals:
    void investmentAdded(CInvestment* investment);
    // Inactive now: its tree item and rows go.
    void investmentRemoved(CInvestment* investment);
    // Cancel is about to destroy an investment added in this run.
    void investmentDiscarded(CInvestment* investment);
    // Cancel brought the removed investments back.
    void restored();

private:
    void RemoveFromList(int row);

    CPortfolio* m_portfolio;
    CSymbolTable& m_symbols;
    std::vector<CInvestment*> m_added;
    std::vector<CInvestment*> m_removed;
    QLineEdit* m_symbol = nullptr;
    QListWidget* m_list = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_search = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_removeAll = nullptr;
};

} // namespace halv::portfolio
