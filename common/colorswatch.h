#pragma once

// A colour swatch of a colour page: a sunken frame filled with its
// COLORREF (0x00BBGGRR); a double click opens the colour chooser on it.

#include <QFrame>
#include <cstdint>

class CColorSwatch : public QFrame {
    Q_OBJECT
public:
    explicit CColorSwatch(QWidget* parent = nullptr, std::uint32_t colorref = 0);

    std::uint32_t Color() const { return m_color; }
    void SetColor(std::uint32_t colorref);

    static QColor ToQColor(std::uint32_t colorref);
    static std::uint32_t ToColorRef(const QColor& color);

    // The chooser, started with the swatch's colour; true when one was taken.
    bool OnPickColor();

signals:
    void colorChanged(std::uint32_t colorref);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    std::uint32_t m_color;
};
