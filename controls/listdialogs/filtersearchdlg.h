#pragma once

// "Set Filter Conditions and Scope": up to five conditions on a list's
// columns and whether ALL or ANY must hold; in the option chains also the
// grids it applies to. The owner fills the column names
// and the conditions in force, runs it, and after OK reads the conditions.

#include "controls/listdialogs/filterconditions.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QVBoxLayout;
class QLineEdit;
class QRadioButton;

namespace halv {

class CFilterSearchDlg : public QDialog {
    Q_OBJECT
public:
    explicit CFilterSearchDlg(QWidget* owner = nullptr);

    QStringList m_columnNames;
    CFilterConditions m_conditions; // in and out: Init before, m_columns.. after OK

    // The option chains' form: the title says the filter works once on the
    // rows present, and two boxes choose the grids it applies to. Call it
    // once, before exec(); the flags are in before and out after OK.
    void AddScope();
    bool HasScope() const { return m_callsBox != nullptr; }
    int m_filterCalls = 1;
    int m_filterPuts = 1;

    // Fills the controls from the members; exec() calls it.
    void OnInitDialog();
    // Done: reads the controls; closes with OK unless a value is required.
    void OnOK();
    int exec() override;

private:
    void ReadControls();

    QVBoxLayout* m_layout = nullptr;
    QCheckBox* m_callsBox = nullptr;
    QCheckBox* m_putsBox = nullptr;
    QRadioButton* m_all = nullptr;
    QRadioButton* m_any = nullptr;
    std::array<QComboBox*, CFilterConditions::kRows> m_columnBoxes{};
    std::array<QComboBox*, CFilterConditions::kRows> m_operatorBoxes{};
    std::array<QLineEdit*, CFilterConditions::kRows> m_valueEdits{};
};

} // namespace halv
