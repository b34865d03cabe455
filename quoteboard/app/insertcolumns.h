#pragma once

// "Insert Column": a hidden predefined column found by the start of its name,
// with its description, or a column under a name of the user's own.

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace halv {

class CColumnMap;

class CInsertColumns : public QDialog {
    Q_OBJECT
public:
    CInsertColumns(const CColumnMap& columns, bool canReplace, QWidget* parent = nullptr);

    QString SelectedName() const;
    QString CustomText() const;
    bool ReplaceSelected() const;
    // The custom text, unless it is empty or the selected name in other case.
    QString ChosenName() const;

private:
    void OnCustomEdited(const QString& text);
    void OnSelected();
    void ShowDescription(const QString& name);

    const CColumnMap& m_columns;
    QLineEdit* m_custom;
    QListWidget* m_predefined;
    QLabel* m_description;
    QCheckBox* m_replace;
    bool m_selecting = false;
};

} // namespace halv
