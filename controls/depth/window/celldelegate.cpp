#include "controls/depth/window/celldelegate.h"

#include <QFontMetrics>

namespace halv::depth {

namespace {
// Room the cell keeps beside its text on each side.
constexpr int kTextMargin = 2;
} // namespace

void CCellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    option->textElideMode = Qt::ElideNone;
    if (QFontMetrics(option->font).horizontalAdvance(option->text) > option->rect.width() - 2 * kTextMargin)
        option->displayAlignment = (option->displayAlignment & ~Qt::AlignHorizontal_Mask) | Qt::AlignLeft;
}

} // namespace halv::depth
