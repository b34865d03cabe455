/*
 * Lays out the frame the wizard pages share and draws their default picture. Derived constructors
 * fill the frame through Body() and AddButton(), which works because the base constructor has
 * already made both layouts. The picture starts as the drawn bitmap, and LoadBanner can replace it
 * later.
 */
#include "quoteboard/app/wiznewqbpage.h"

#include "common/sponsorbanner.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace halv {

namespace {
constexpr int kBannerWidth = 110;
constexpr int kBannerHeight = 260;
} // namespace

CWizNewQBPage::CWizNewQBPage(const QString& title, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(title);
    setModal(true);
    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    m_picture = new QLabel(this);
    m_picture->setObjectName(QString::number(kPictureId));
    m_picture->setFrameShape(QFrame::Panel);
    m_picture->setFrameShadow(QFrame::Sunken);
    m_picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    m_banner = ProgramBitmap();
    m_picture->setPixmap(m_banner);
    top->addWidget(m_picture, 0, Qt::AlignTop);
    m_body = new QVBoxLayout;
    m_body->setSpacing(6);
    top->addLayout(m_body, 1);
    outer->addLayout(top, 1);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    outer->addWidget(line);
    m_buttons = new QHBoxLayout;
    // The stretch comes first, so the buttons line up at the right in the order of the AddButton
    // calls.
    m_buttons->addStretch(1);
    outer->addLayout(m_buttons);
    setMinimumSize(460, 330);
}

QPixmap CWizNewQBPage::ProgramBitmap()
{
    QPixmap pixmap(kBannerWidth, kBannerHeight);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, kBannerHeight);
    sky.setColorAt(0, QColor(22, 60, 120));
    sky.setColorAt(1, QColor(8, 24, 52));
    // A new QPixmap has undefined contents, so the gradient has to cover the whole of it.
    painter.fillRect(pixmap.rect(), sky);
    // A small watch list: rows of a symbol, a price and a change.
    const QColor up(80, 210, 120);
    const QColor down(235, 90, 80);
    // Nine rows, 22 apart: the first starts at y 24 and the last at 200, ending at 216, above the
    // start of the trend line at 240.
    for (int row = 0; row < 9; ++row) {
        const int y = 24 + row * 22;
        painter.fillRect(QRect(10, y, 90, 16), row % 2 ? QColor(255, 255, 255, 22) : QColor(255, 255, 255, 40));
        painter.fillRect(QRect(14, y + 5, 24, 6), QColor(220, 230, 245));
        painter.fillRect(QRect(46, y + 5, 26, 6), QColor(170, 190, 220));
        // The test holds for rows 2, 5 and 8, which get the falling colour.
        painter.fillRect(QRect(80, y + 5, 16, 6), (row * 5) % 3 == 1 ? down : up);
    }
    QPainterPath trend;
    trend.moveTo(10, 240);
    trend.cubicTo(40, 250, 60, 215, 100, 222);
    painter.setPen(QPen(up, 3));
    painter.drawPath(trend);
    return pixmap;
}

void CWizNewQBPage::LoadBanner(const QString& sponsorLibrary)
{
    // m_banner keeps the unscaled picture for Banner(), while the label gets a scaled copy. A 220
    // by 260 bitmap is shown at 110 by 130, its proportions kept.
    m_banner = CSponsorBanner::Load(sponsorLibrary, ProgramBitmap());
    m_picture->setPixmap(m_banner.scaled(kBannerWidth, kBannerHeight, Qt::KeepAspectRatio,
                                         Qt::SmoothTransformation));
}

QPushButton* CWizNewQBPage::AddButton(const QString& text, int id, bool isDefault)
{
    auto* button = new QPushButton(text, this);
    button->setObjectName(QString::number(id));
    // With auto-default off, moving the focus does not move the default role to this button.
    button->setAutoDefault(false);
    button->setDefault(isDefault);
    m_buttons->addWidget(button);
    return button;
}

} // namespace halv
