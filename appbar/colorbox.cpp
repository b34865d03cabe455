/*
 * Draws a combo box whose entries are plain areas of colour. Each item keeps its number under
 * Qt::UserRole with an empty text; the delegate paints the open list and paintEvent the closed
 * field. Both turn the number into a QColor through ToQColor and take a highlight colour from
 * Inverse. AddColor writes the role that ColorAt and the delegate read, so all three must agree on
 * it.
 */
#include "appbar/colorbox.h"

#include "common/colorswatch.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QStylePainter>

namespace {

// Fills each item with its colour; the current one gets the inverse frame.
class SwatchDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const QColor color = CColorBox::ToQColor(index.data(Qt::UserRole).toUInt());
        // The view hands the same painter to one item after another, so the pen set below must not
        // leak into the next.
        painter->save();
        painter->fillRect(option.rect, color);
        if (option.state & (QStyle::State_Selected | QStyle::State_HasFocus)) {
            painter->setPen(QPen(CColorBox::Inverse(color), 2));
            // A pen 2 wide reaches 1 pixel to each side of its line; the inset of 1 keeps the
            // whole frame inside the item.
            painter->drawRect(option.rect.adjusted(1, 1, -1, -1));
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), CColorBox::kItemHeight};
    }
};

} // namespace

CColorBox::CColorBox(QWidget* parent) : QComboBox(parent)
{
    setItemDelegate(new SwatchDelegate(this));
    setMinimumWidth(120);
    setMaxVisibleItems(16);
}

const QList<std::uint32_t>& CColorBox::StandardColors()
{
    // The low byte is red: 0x0000FF is pure red and 0xFF0000 pure blue.
    static const QList<std::uint32_t> colors = {
        0x0000FF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF0000, 0xFF00FF, 0x000080, 0x008080,
        0x008000, 0x808000, 0x800000, 0x800080, 0xFFFFFF, 0xC0C0C0, 0x808080, 0x000000,
    };
    return colors;
}

QColor CColorBox::ToQColor(std::uint32_t c)
{
    return CColorSwatch::ToQColor(c);
}

QColor CColorBox::Inverse(const QColor& color)
{
    return QColor(255 - color.red(), 255 - color.green(), 255 - color.blue());
}

void CColorBox::AddStandardColors()
{
    for (std::uint32_t c : StandardColors())
        AddColor(c);
}

void CColorBox::AddColor(std::uint32_t colorref)
{
    addItem(QString(), QVariant::fromValue(uint(colorref)));
}

std::uint32_t CColorBox::ColorAt(int index) const
{
    // The 0 returned here equals black, so a caller that must tell them apart has to check the
    // index itself.
    if (index < 0 || index >= count())
        return 0;
    return itemData(index, Qt::UserRole).toUInt();
}

void CColorBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText.clear();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);

    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                QStyle::SC_ComboBoxEditField, this)
                            .adjusted(1, 2, -1, -2);
    // With nothing selected, the frame and arrow drawn above remain and the field gets no swatch.
    if (currentIndex() < 0)
        return;
    QColor color = ToQColor(ColorAt(currentIndex()));
    if (!isEnabled()) {
        // Grayed: the swatch washed out toward the page's colour.
        const QColor page = palette().color(QPalette::Window);
        // One part swatch to two parts page: a red of 255 on a page of 240 gives (255 + 480) / 3 =
        // 245, a green of 0 gives 160.
        color = QColor((color.red() + 2 * page.red()) / 3, (color.green() + 2 * page.green()) / 3,
                       (color.blue() + 2 * page.blue()) / 3);
    }
    painter.fillRect(field, color);
    painter.setPen(hasFocus() ? QPen(Inverse(color), 1, Qt::DotLine) : QPen(palette().color(QPalette::Mid)));
    // A 1-pixel outline extends one pixel past the rectangle's width and height, so both are
    // reduced by one to stay within the field.
    painter.drawRect(field.adjusted(0, 0, -1, -1));
}
