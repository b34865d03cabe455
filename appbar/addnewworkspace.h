#pragma once

// "Add New Workspace": asks for the name of a new workspace. A name that
// cannot name a workspace is refused with a message and the dialog stays.

#include <QDialog>

class QLineEdit;

class CAddNewWorkspace : public QDialog {
    Q_OBJECT
public:
    enum ControlId { IDC_NAME = 251 };
    static constexpr int kMaxName = 255;

    explicit CAddNewWorkspace(QWidget* parent = nullptr);

    // IDOK or IDCANCEL.
    int DoModal();
    QString Name() const { return m_name; }

    void accept() override;

private:
    QLineEdit* m_edit = nullptr;
    QString m_name;
};
