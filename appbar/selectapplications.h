#pragma once

// "Selected Applications": the workspace editor. The available applications
// on the left, the workspace's applications with their parameters on the
// right, in launch order. Symbol applications may be added many times, every
// other application once.

#include <QDialog>
#include <QList>
#include <QStringList>
#include <optional>

class QListWidget;
class QListWidgetItem;
struct WorkspaceApplication;

class CSelectApplications : public QDialog {
    Q_OBJECT
public:
    enum ControlId {
        IDC_AVAILABLE = 216,
        IDC_SELECTED = 209,
        IDC_ADD = 214,
        IDC_REMOVE = 217,
    };

    // Codes and parameters of the workspace being edited; none for a new one.
    explicit CSelectApplications(const QList<int>& codes = {}, const QStringList& params = {},
                                 QWidget* parent = nullptr);

    // IDOK or IDCANCEL.
    int DoModal();

    // The selected list on OK, in list order.
    const QStringList& Entries() const { return m_entries; }
    const QList<int>& Codes() const { return m_codes; }

    QListWidget* availableList() const { return m_available; }
    QListWidget* selectedList() const { return m_selected; }

    void OnAdd();
    void OnRemove();
    void accept() override;

protected:
    // The prompts for a parameter; nullopt when the user cancels.
    virtual std::optional<QString> PromptSymbol(const WorkspaceApplication& app);
    virtual std::optional<QString> PromptWatchList();

private:
    void OnInitDialog(const QList<int>& codes, const QStringList& params);
    QListWidgetItem* AvailableItem(int code) const;
    void AddAvailable(const QString& name, int code);
    void AddSelected(const QString& text, int code);

    QListWidget* m_available = nullptr;
    QListWidget* m_selected = nullptr;
    QStringList m_entries;
    QList<int> m_codes;
};
