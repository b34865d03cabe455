/*
 * Paints a small rounded badge with centred text onto a transparent pixmap and returns it as an
 * icon.
 */
#include "common/toolbadge.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>

namespace halv {

QIcon CToolBadge::Make(const QString& text, const QColor& fill, const QColor& ink)
{
    QPixmap pm(16, 15);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(fill.darker(140));
    p.setBrush(fill);
    // The half-pixel offset centres the outline on the pixmap's outermost pixels, 0.5 to 15.5
    // across.
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 14), 3, 3);
    QFont f = QApplication::font();
    f.setPixelSize(text.size() > 1 ? 8 : 10);
    f.setBold(true);
    p.setFont(f);
    p.setPen(ink);
    p.drawText(QRect(0, 0, 16, 15), Qt::AlignCenter, text);
    return QIcon(pm);
}

} // namespace halv
