#pragma once

// "Sort Selection (Sort done ONCE)": which grids to sort and up to three key
// columns, each ascending or descending. The owner fills the offered
// columns, the apply flags and the keys in force; after OK it reads them.

#include <QDialog>
#include <QStringList>

#include <array>

class QCheckBox;
class QComboBox;
class QRadioButton;

namespace halv::optionchains {

class CSortSelectionDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kKeys = 3;

    explicit CSortSelectionDlg(QWidget* parent = nullptr);

    int m_applyToCalls = 1;
    int m_applyToPuts = 1;
    QStringList m_columns; // in: the keys in force; out after OK
    QStringList m_orders;  // "A" or "D", one per key
    QStringList m_offered;

    // Fills the controls from the members; exec() calls it.
    void OnInitDialog();
    void OnClearColumns();
    // Reads the controls into the members and closes with OK.
    void OnOK();
    int exec() override;

    QComboBox* KeyBox(int key) const { return m_keys[size_t(key)]; }
    QRadioButton* AscendingRadio(int key) const { return m_ascending[size_t(key)]; }
    QRadioButton* DescendingRadio(int key) const { return m_descending[size_t(key)]; }
    QCheckBox* CallsBox() const { return m_calls; }
    QCheckBox* PutsBox() const { return m_puts; }

private:
    QCheckBox* m_calls;
    QCheckBox* m_puts;
    std::array<QComboBox*, kKeys> m_keys{};
    std::array<QRadioButton*, kKeys> m_ascending{};
    std::array<QRadioButton*, kKeys> m_descending{};
};

} // namespace halv::optionchains
