/*
 * Builds a small fixed-size box: an icon on the left, three texts beside it and one OK button that
 * closes it. The constructor takes its picture and two of its texts from the static helpers, which
 * need no dialog and can be called on their own. Only the middle label is kept as a member, and
 * Text and SetText both work on it directly, so there is no second copy of the string to keep in
 * step.
 */
#include "appbar/aboutdlg.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(QWidget* parent, const QString& productName, const QString& version)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("100"));
    const QString about = QStringLiteral("About %1").arg(productName);
    setWindowTitle(about);

    auto* outer = new QVBoxLayout(this);
    auto* group = new QGroupBox(about + QStringLiteral("..."), this);
    group->setObjectName(QStringLiteral("1047"));
    outer->addWidget(group);

    auto* row = new QHBoxLayout(group);
    auto* icon = new QLabel(group);
    icon->setObjectName(QStringLiteral("1048"));
    icon->setPixmap(ProductIcon(48));
    icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    row->addWidget(icon);

    auto* texts = new QVBoxLayout;
    // The two-argument arg() fills both markers in one pass, so a product name that itself
    // contains "%2" is left as it is.
    auto* name = new QLabel(QStringLiteral("%1 --- Version %2\nPowered by Halv NyroFeed.").arg(productName, version),
                            group);
    name->setObjectName(QStringLiteral("1041"));
    m_text = new QLabel(SupportAddress(), group);
    m_text->setObjectName(QStringLiteral("1080"));
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* notice = new QLabel(NoticeLine(), group);
    notice->setObjectName(QStringLiteral("1082"));
    notice->setWordWrap(true);
    texts->addWidget(name);
    texts->addSpacing(6);
    texts->addWidget(m_text);
    texts->addSpacing(6);
    texts->addWidget(notice);
    texts->addStretch(1);
    row->addLayout(texts, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    outer->addWidget(buttons);
    // Measured last, when all the content is in place. A hint of 300 x 180 becomes 360 x 180,
    // since the zero height never wins. A longer text set afterwards does not enlarge the dialog.
    setFixedSize(sizeHint().expandedTo(QSize(360, 0)));
}

QString CAboutDlg::Text() const { return m_text->text(); }

void CAboutDlg::SetText(const QString& text) { m_text->setText(text); }

QString CAboutDlg::SupportAddress()
{
    return QStringLiteral("Support: support@halvnyro.example");
}

QString CAboutDlg::NoticeLine()
{
    return QStringLiteral("Market data is provided for information only and is not trading advice.");
}

QPixmap CAboutDlg::ProductIcon(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by one pixel so that the outline is not cut off at the pixmap's border.
    const QRectF r(1, 1, size - 2, size - 2);
    QLinearGradient fill(r.topLeft(), r.bottomRight());
    fill.setColorAt(0, QColor(0xC0, 0xC0, 0xC0));
    fill.setColorAt(1, QColor(0x00, 0x00, 0x80));
    QPainterPath shape;
    shape.addRoundedRect(r, size / 6.0, size / 6.0);
    p.fillPath(shape, fill);
    p.setPen(QPen(QColor(0x00, 0x00, 0x50), 1));
    p.drawPath(shape);
    // Three rising bars, the suite's mark.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    const double w = size / 8.0;
    for (int i = 0; i < 3; ++i) {
        // The bars share a base line at 0.8 of the size and grow upwards. At size 48 each is 6
        // wide, they start at x 9.6, 19.2 and 28.8, and their heights are 12, 20.16 and 28.32.
        const double h = size * (0.25 + 0.17 * i);
        p.drawRect(QRectF(size * 0.2 + i * w * 1.6, size * 0.8 - h, w, h));
    }
    return pixmap;
}
