#pragma once

// "Set Filter Conditions and Scope": up to five conditions on a list's
// columns and whether ALL or ANY must hold. The owner fills the column names
// and the conditions in force, runs it, and after OK reads the conditions.

#include "controls/listdialogs/filterconditions.h"

#include <QDialog>

#include <array>

class QComboBox;
class QLineEdit;
class QRadioButton;

namespace halv {

class CFilterSearchDlg : public QDialog {
    Q_OBJECT
public:
    explicit CFilterSearchDlg(QWidget* owner = nullptr);

    QStringList m_columnNames;
    CFilterConditions m_conditions; // in and out: Init before, m_columns.. after OK

    // Fills the controls from the members; exec() calls it.
    void OnInitDialog();
    // Done: reads the controls; closes with OK unless a value is required.
    void OnOK();
    int exec() override;

private:
    void ReadControls();

    QRadioButton* m_all = nullptr;
    QRadioButton* m_any = nullptr;
    std::array<QComboBox*, CFilterConditions::kRows> m_columnBoxes{};
    std::array<QComboBox*, CFilterConditions::kRows> m_operatorBoxes{};
    std::array<QLineEdit*, CFilterConditions::kRows> m_valueEdits{};
};

} // namespace halv
