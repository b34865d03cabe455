#pragma once

// "Enter a Symbol": the symbol prompt of the workspace editor, with the recent
// symbols of its kind and the symbol search.

#include <QDialog>
#include <optional>

class QComboBox;

class CSymbolPopup : public QDialog {
    Q_OBJECT
public:
    enum ControlId { IDC_SYMBOL = 202, IDC_SEARCH = 234 };

    // An empty prompt keeps the caption "Enter a Symbol".
    CSymbolPopup(const QString& prompt, int recentKind, QWidget* parent = nullptr);

    // IDOK or IDCANCEL.
    int DoModal();
    // The text given on OK.
    QString Symbol() const { return m_symbol; }

    QComboBox* combo() const { return m_combo; }

    void OnSearch();
    void accept() override;

protected:
    // Runs the symbol search from the text; the chosen symbol, if any.
    virtual std::optional<QString> RunSymbolSearch(const QString& start);

private:
    int m_kind;
    QComboBox* m_combo = nullptr;
    QString m_symbol;
};
