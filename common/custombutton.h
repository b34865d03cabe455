#pragma once

// A bitmap push button with a hand cursor: it draws one of four pictures for
// its state (normal, focus, pressed, disabled), takes the focus under the
// mouse while the focus is among its siblings, and passes mouse moves on to
// its parent (a parent that wants them without a pressed button sets mouse
// tracking, as any widget does).

#include <QPixmap>
#include <QPushButton>

namespace halv {

class CCustomButton : public QPushButton {
    Q_OBJECT
public:
    enum class Face { Normal, Focus, Selected, Disabled };

    explicit CCustomButton(QWidget* parent = nullptr, int id = 0);
    ~CCustomButton() override;

    // False when the normal picture is missing; the others are optional.
    bool LoadButtonBitmaps(const QPixmap& normal, const QPixmap& focus, const QPixmap& selected,
                           const QPixmap& disabled);
    // The same from image files or resources; an empty name is no picture.
    bool LoadButtonBitmaps(const QString& normal, const QString& focus, const QString& selected,
                           const QString& disabled);
    // Sizes the button to its normal picture.
    void SizeToContent();

    int controlId() const { return m_id; }
    // The picture the button shows now.
    Face currentFace() const;
    QPixmap bitmap(Face face) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;

private:
    void updateCursor(const QPoint& pos);

    int m_id = 0;
    QPixmap m_normal, m_focus, m_selected, m_disabled;
};

} // namespace halv
