#pragma once

// The tree of open portfolios with their investments. Every item of a
// portfolio shows in that portfolio's text colour and font; a selected item
// shows the selection colours.

#include <QFont>
#include <QHash>
#include <QTreeWidget>

namespace halv::portfolio {

class CPortTreeCtrl : public QTreeWidget {
    Q_OBJECT
public:
    struct TextStyle {
        unsigned color = kDefaultColor; // COLORREF; kDefaultColor: the tree's own
        QFont font;
    };
    static constexpr unsigned kDefaultColor = 0xFFFFFFFFu;

    explicit CPortTreeCtrl(QWidget* parent);

    void SetItemStyle(QTreeWidgetItem* item, const TextStyle& style);
    const TextStyle* ItemStyle(QTreeWidgetItem* item) const;
    void ForgetItem(QTreeWidgetItem* item) { m_styles.remove(item); }

private:
    QHash<QTreeWidgetItem*, TextStyle> m_styles;
};

} // namespace halv::portfolio
