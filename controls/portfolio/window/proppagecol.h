#pragma once

// "Summary View" and "Detail View": which columns a list shows and in what
// order, what it is sorted by, and its Totals row or cash balance column.

#include "common/propertypage.h"
#include "controls/portfolio/engine/columnchoice.h"
#include "controls/portfolio/engine/ledgeraproperties.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QListWidget;
class QPushButton;
class QToolButton;

namespace halv::portfolio {

class CPropPageCol : public PropertyPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 169;
    static constexpr int kAvailableId = 716;
    static constexpr int kAddId = 514;
    static constexpr int kRemoveId = 615;
    static constexpr int kUpId = 2120;
    static constexpr int kDownId = 313;
    static constexpr int kRestoreId = 254;
    static constexpr int kDisplayedId = 2016;
    static constexpr int kGroupId = 130;
    static constexpr int kCheckId = 269;
    static constexpr int kSortById = 289;
    static constexpr int kDirectionId = 290;
    // Whether a displayed entry is summed by the Totals row.
    static constexpr int kHasTotalRole = Qt::UserRole;

    // summary: the summary list's page; view: that list's settings, taken
    // over on OK; defaults: the window's default columns for the list.
    CPropPageCol(bool summary, CLedgeraProperties::ListView& view, const QStringList& defaults,
                 QWidget* parent = nullptr);

    const CColumnChoice& Choice() const { return m_choice; }
    QListWidget* AvailableList() const { return m_available; }
    QListWidget* DisplayedList() const { return m_displayed; }
    QCheckBox* CheckBox() const { return m_check; }
    QComboBox* SortBy() const { return m_sortBy; }
    QToolButton* DirectionButton() const { return m_direction; }
    QGroupBox* Group() const { return m_group; }
    bool Ascending() const { return m_ascending; }

    void OnAdd();
    void OnRemove();
    void OnUp();
    void OnDown();
    void OnRestore();
    void OnDirection();

    bool OnSetActive() override;
    bool OnApply() override;

private:
    void ShowLists(const CColumnChoice::Selection& selection);
    void FillSortBy(const QString& select);
    void ShowDirection();
    void EnableOptions();
    std::vector<int> Selected(QListWidget* list) const;

    bool m_summary;
    CLedgeraProperties::ListView& m_view;
    CColumnChoice m_choice;
    bool m_ascending;
    QListWidget* m_available = nullptr;
    QListWidget* m_displayed = nullptr;
    QGroupBox* m_group = nullptr;
    QCheckBox* m_check = nullptr;
    QComboBox* m_sortBy = nullptr;
    QToolButton* m_direction = nullptr;
};

} // namespace halv::portfolio
