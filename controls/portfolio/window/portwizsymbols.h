#pragma once

// The wizard's second page: the symbols of the new portfolio, typed or found
// through the symbol search, in a sorted list.

#include "controls/portfolio/window/portwizpage.h"

#include <QStringList>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace halv::portfolio {

class CPortWizSymbols : public CPortWizPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 303;
    static constexpr int kSymbolId = 134;
    static constexpr int kSearchId = 60;
    static constexpr int kListId = 305;
    static constexpr int kAddId = 298;
    static constexpr int kRemoveId = 300;
    // Page indexes in the wizard.
    static constexpr int kHoldingsPage = 2;
    static constexpr int kFinishPage = 3;

    explicit CPortWizSymbols(QWidget* parent = nullptr);

    // The list's entries in list order, as the page was last left.
    const QStringList& Symbols() const { return m_symbols; }
    bool NoSymbols() const { return m_noSymbols; }
    QStringList ListedSymbols() const;
    QLineEdit* SymbolBox() const { return m_symbol; }
    QListWidget* List() const { return m_list; }

    // Adds the symbol in upper case unless listed; a symbol that cannot go
    // into a feed request is refused with a message. False when not added.
    bool AddSymbol(const QString& text);
    void OnAdd();
    void OnRemove();
    void OnSearch();

    bool OnSetActive() override;
    int OnWizardNext() override;
    int OnWizardBack() override;

private:
    QLineEdit* m_symbol = nullptr;
    QListWidget* m_list = nullptr;
    QPushButton* m_add = nullptr;
    QStringList m_symbols;
    bool m_noSymbols = true;
};

} // namespace halv::portfolio
