#pragma once

// What the new-list wizard's three pages share: the picture at the left edge
// (1041: the program's bitmap 138, or the sponsor's banner), a body, and a
// row of buttons.

#include <QDialog>
#include <QPixmap>

class QBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace halv {

class CWizNewQBPage : public QDialog {
    Q_OBJECT
public:
    static constexpr int kPictureId = 1041;

    explicit CWizNewQBPage(const QString& title, QWidget* parent = nullptr);

    // The program's own banner, bitmap 138.
    static QPixmap ProgramBitmap();
    // Shows the sponsor library's bitmap 105 when it has one.
    void LoadBanner(const QString& sponsorLibrary);
    QPixmap Banner() const { return m_banner; }

protected:
    QVBoxLayout* Body() const { return m_body; }
    QPushButton* AddButton(const QString& text, int id, bool isDefault = false);

private:
    QLabel* m_picture = nullptr;
    QVBoxLayout* m_body = nullptr;
    QBoxLayout* m_buttons = nullptr;
    QPixmap m_banner;
};

} // namespace halv
