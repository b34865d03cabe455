/*
 * Lays out a wizard page as a framed picture at the left and a body at the right, which derived
 * pages fill. The picture starts as a banner painted in code, and LoadBanner can replace it.
 * Derived pages show their messages through Message, under one common caption.
 */
#include "controls/portfolio/window/portwizpage.h"

#include "common/sponsorbanner.h"
#include "platform/dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace halv::portfolio {

namespace {
// 93 x 185 dialog units.
constexpr int kBannerWidth = 140;
constexpr int kBannerHeight = 300;
const QString kWizardCaption = QStringLiteral("Ledgera Wizard");
} // namespace

CPortWizPage::CPortWizPage(const QString& caption, int templateId, QWidget* parent) : PropertyPage(caption, parent)
{
    setObjectName(QString::number(templateId));
    auto* row = new QHBoxLayout(this);
    m_picture = new QLabel(this);
    m_picture->setObjectName(QString::number(kBannerId));
    m_picture->setFrameShape(QFrame::Panel);
    m_picture->setFrameShadow(QFrame::Sunken);
    m_picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    // Four pixels larger each way, so that the frame does not cut into the picture.
    m_picture->setFixedSize(kBannerWidth + 4, kBannerHeight + 4);
    m_banner = ProgramBitmap();
    m_picture->setPixmap(m_banner);
    row->addWidget(m_picture, 0, Qt::AlignTop);
    // Made in the base constructor because derived constructors already add their widgets through
    // Body().
    m_body = new QVBoxLayout;
    m_body->setSpacing(6);
    row->addSpacing(8);
    row->addLayout(m_body, 1);
}

// Paints the banner anew on each call. QPixmap needs the application object to exist, so this must
// not run during static initialisation.
QPixmap CPortWizPage::ProgramBitmap()
{
    QPixmap pixmap(kBannerWidth, kBannerHeight);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, kBannerHeight);
    sky.setColorAt(0, QColor(18, 82, 70));
    sky.setColorAt(1, QColor(6, 34, 30));
    painter.fillRect(pixmap.rect(), sky);
    // A ledger page: ruled rows of amounts beside a rising line of value.
    painter.setBrush(QColor(250, 248, 238));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(14, 22, kBannerWidth - 28, 150), 4, 4);
    painter.setPen(QPen(QColor(200, 80, 70), 1));
    painter.drawLine(QPointF(40, 26), QPointF(40, 168));
    // Eight rows 17 pixels apart: the last has y = 155 and its rule at 164, still inside the page,
    // which ends at 172.
    for (int row = 0; row < 8; ++row) {
        const qreal y = 36 + row * 17;
        painter.setPen(QPen(QColor(150, 190, 210), 1));
        painter.drawLine(QPointF(18, y + 9), QPointF(kBannerWidth - 18, y + 9));
        painter.fillRect(QRectF(20, y + 2, 14, 5), QColor(90, 100, 110));
        // The bars are 36 pixels wide on even rows and 29 on odd ones; rows 2 and 5 are red.
        painter.fillRect(QRectF(kBannerWidth - 58, y + 2, 36 - (row * 7) % 14, 5),
                         row % 3 == 2 ? QColor(190, 60, 50) : QColor(30, 120, 70));
    }
    QPainterPath value;
    // y grows downwards, so going from 270 to 196 makes the line rise.
    value.moveTo(16, 270);
    value.cubicTo(50, 262, 60, 235, 88, 232);
    value.cubicTo(104, 230, 112, 206, kBannerWidth - 14, 196);
    painter.setPen(QPen(QColor(120, 220, 150), 3));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(value);
    painter.setPen(QPen(QColor(255, 255, 255, 60), 1));
    for (int x = 16; x < kBannerWidth - 10; x += 20)
        painter.drawLine(QPointF(x, 190), QPointF(x, 284));
    return pixmap;
}

// The program's banner goes in as the fallback. m_banner keeps the full size; only the label gets
// a copy fitted to 140 x 300 in proportion, so a 280 x 300 bitmap shows as 140 x 150.
void CPortWizPage::LoadBanner(const QString& sponsorLibrary)
{
    m_banner = CSponsorBanner::Load(sponsorLibrary, ProgramBitmap());
    m_picture->setPixmap(m_banner.scaled(kBannerWidth, kBannerHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

int CPortWizPage::Message(const QString& text, unsigned flags)
{
    return Dialogs::messageBox(this, text, kWizardCaption, flags);
}

} // namespace halv::portfolio
