/*
 * Keeps a colour and font for tree items, keyed by item pointer, and applies them as they are set.
 * The map does not notice a deleted item, so ForgetItem has to be called for it.
 */
#include "controls/portfolio/window/porttreectrl.h"

#include "controls/portfolio/engine/portfolioconstants.h"

namespace halv::portfolio {

CPortTreeCtrl::CPortTreeCtrl(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QString::number(portfolio::IDC_TREE));
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformRowHeights(true);
}

void CPortTreeCtrl::SetItemStyle(QTreeWidgetItem* item, const TextStyle& style)
{
    m_styles.insert(item, style);
    if (style.color != kDefaultColor) {
        const unsigned c = style.color;
        // Red is the low byte: 0x00336699 gives red 0x99, green 0x66 and blue 0x33.
        item->setForeground(0, QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
    } else {
        item->setData(0, Qt::ForegroundRole, QVariant());
    }
    // Boldness belongs to the item, so it is carried over into the new font.
    QFont font = style.font;
    font.setBold(item->font(0).bold());
    item->setFont(0, font);
}

// The pointer leads into the hash and holds only until m_styles next changes.
const CPortTreeCtrl::TextStyle* CPortTreeCtrl::ItemStyle(QTreeWidgetItem* item) const
{
    const auto it = m_styles.constFind(item);
    return it == m_styles.constEnd() ? nullptr : &it.value();
}

} // namespace halv::portfolio
