#pragma once

// "Workspace Manager": the stored workspaces, to open, add, edit or remove.

#include <QDialog>
#include <QList>
#include <QStringList>
#include <optional>

class QListWidget;

class CSelectWorkspaces : public QDialog {
    Q_OBJECT
public:
    enum ControlId { IDC_WORKSPACES = 233, IDC_ADD = 214, IDC_EDIT = 215, IDC_REMOVE = 217 };

    explicit CSelectWorkspaces(QWidget* parent = nullptr);

    // IDOK ("Open") or IDCANCEL.
    int DoModal();
    // The workspace selected at OK.
    QString SelectedWorkspace() const { return m_selectedName; }

    QListWidget* list() const { return m_list; }

    // What the editor gave on OK.
    struct Edited {
        QStringList entries;
        QList<int> codes;
    };

    void OnAdd();
    void OnEdit();
    void OnRemove();
    void accept() override;

protected:
    // The name of a new workspace; nullopt on Cancel.
    virtual std::optional<QString> AskWorkspaceName();
    // Runs the editor on a workspace's applications.
    virtual std::optional<Edited> EditApplications(const QList<int>& codes, const QStringList& params);

private:
    QListWidget* m_list = nullptr;
    QString m_selectedName;
};
