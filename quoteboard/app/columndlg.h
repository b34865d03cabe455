#pragma once

// "Columns": the new-list wizard's column chooser. A check list of the
// chosen columns in order, then the others unchecked; "Symbol" always stays.
// OK replaces the names with the checked rows in list order.

#include <QDialog>
#include <QStringList>

class QListWidget;
class QListWidgetItem;

namespace halv {

class CColumnMap;

class CColumnDlg : public QDialog {
    Q_OBJECT
public:
    enum ControlId {
        kTemplateId = 10103,
        kListId = 204,
        kUpId = 216,
        kDownId = 218,
        kSelectAllId = 287,
        kDeselectAllId = 288,
        kDefaultId = 220,
        kRefreshId = 221,
    };

    CColumnDlg(const CColumnMap& columns, QStringList& names, QWidget* parent = nullptr);

    void OnMoveUp();
    void OnMoveDown();
    void OnSelectAll();
    void OnDeselectAll();
    void OnDefault();
    void OnRefreshView();
    // The rows in order and which are checked, as "Name" or "[Name]" for an
    // unchecked one (for tests and the log).
    QStringList Rows() const;

protected:
    void accept() override;

private:
    void AddRow(const QString& name, bool checked, int at = -1);
    void Move(int step);
    void KeepSymbol(QListWidgetItem* item, bool tell);

    QStringList& m_names;
    QStringList m_available;
    QListWidget* m_list = nullptr;
};

} // namespace halv
