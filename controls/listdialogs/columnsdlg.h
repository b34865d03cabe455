#pragma once

// The column chooser page: which columns of a list show, in which order.
// The owner fills the two arrays before the sheet runs and reads them back
// after OK; the page knows names only.

#include "controls/listdialogs/columnchoice.h"

#include "common/propertypage.h"

class QListWidget;

namespace halv {

class CColumnsDlg : public PropertyPage {
    Q_OBJECT
public:
    explicit CColumnsDlg(const QString& caption, QWidget* parent = nullptr);

    QStringList m_availableColumns; // every column the list can show; after OK the hidden ones
    QStringList m_shownColumns;     // display order

    void OnInitPage() override;
    bool OnApply() override;

    void OnAdd();
    void OnRemove();
    void OnUp();
    void OnDown();
    QListWidget* AvailableList() const { return m_left; }
    QListWidget* ShownList() const { return m_right; }

private:
    static QList<int> Selection(const QListWidget* list);
    void Refill(const QList<int>& leftSelection, const QList<int>& rightSelection);

    CColumnChoice m_choice;
    QListWidget* m_left = nullptr;
    QListWidget* m_right = nullptr;
};

} // namespace halv
