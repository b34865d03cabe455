#pragma once

// The Appearance page's colour list: a drop-down list whose items are
// colour swatches, each holding its COLORREF (0x00BBGGRR) as item data and
// no text. The selected swatch is framed in its inverse colour.

#include <QComboBox>
#include <QList>
#include <cstdint>

class CColorBox : public QComboBox {
    Q_OBJECT
public:
    static constexpr int kItemHeight = 16;

    explicit CColorBox(QWidget* parent = nullptr);

    // The sixteen colours of the list, in index order.
    static const QList<std::uint32_t>& StandardColors();
    static QColor ToQColor(std::uint32_t colorref);
    // 255 minus each channel.
    static QColor Inverse(const QColor& color);

    // Appends every standard colour.
    void AddStandardColors();
    void AddColor(std::uint32_t colorref);
    // The COLORREF of an item; 0 for an index out of range.
    std::uint32_t ColorAt(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
