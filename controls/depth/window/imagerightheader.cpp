/*
 * Paints header sections whose model supplies a decoration icon, and leaves the others to Qt. For
 * an icon section the background is drawn first, then the label cut short of the image, then the
 * image itself. ImageRect is the one place that fixes the image's position, so label and image
 * cannot overlap.
 */
#include "controls/depth/window/imagerightheader.h"

#include <QIcon>
#include <QPainter>
#include <QStyleOptionHeader>

#include <algorithm>

namespace halv::depth {

ImageRightHeader::ImageRightHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

QRect ImageRightHeader::ImageRect(const QRect& section) const
{
    // For a section 100 x 20 at (0, 0), right() is 99, so the image covers x 88 to 95 and y 6 to
    // 13, with 4 pixels free at the right.
    return QRect(section.right() - kImageMargin - kImageSide + 1, section.center().y() - kImageSide / 2 + 1,
                 kImageSide, kImageSide);
}

void ImageRightHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    const QIcon icon = model() ? model()->headerData(logicalIndex, orientation(), Qt::DecorationRole).value<QIcon>()
                               : QIcon();
    if (icon.isNull()) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    initStyleOptionForIndex(&opt, logicalIndex);
    opt.rect = rect;
    opt.icon = QIcon(); // drawn here, at the right
    painter->save();
    style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);
    QStyleOptionHeader label = opt;
    label.rect = style()->subElementRect(QStyle::SE_HeaderLabel, &opt, this);
    label.rect.setRight(std::min(label.rect.right(), ImageRect(rect).left() - kImageMargin));
    style()->drawControl(QStyle::CE_HeaderLabel, &label, painter, this);
    icon.paint(painter, ImageRect(rect));
    painter->restore();
}

QSize ImageRightHeader::sectionSizeFromContents(int logicalIndex) const
{
    // Qt counts the image at its icon size; ours is smaller and sits apart.
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    if (model() && !model()->headerData(logicalIndex, orientation(), Qt::DecorationRole).value<QIcon>().isNull())
        size.rwidth() += kImageMargin;
    return size;
}

} // namespace halv::depth
