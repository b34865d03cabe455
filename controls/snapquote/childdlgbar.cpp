/*
 * Builds the symbol bar and keeps its parts in step. Typing is upper-cased as it goes in, and a
 * choice from the list is copied to the edit field before symbolChosen goes out, so the receiver
 * reads the symbol from the box in both cases. The bar applies nothing itself: its owner fills the
 * list, sets the status and picks the trend picture.
 */
#include "controls/snapquote/childdlgbar.h"

#include "controls/snapquote/snapquoteconstants.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace halv::snapquote {

namespace {

// Any value other than up or down draws the flat grey bar, so an unknown id still gives a picture.
QPixmap trendPixmap(int bitmap)
{
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QPainterPath path;
    if (bitmap == kTrendUp) {
        p.setBrush(QColor(0, 160, 0));
        path.moveTo(7, 2), path.lineTo(13, 11), path.lineTo(1, 11);
    } else if (bitmap == kTrendDown) {
        p.setBrush(QColor(200, 0, 0));
        path.moveTo(1, 3), path.lineTo(13, 3), path.lineTo(7, 12);
    } else {
        p.setBrush(QColor(110, 110, 110));
        path.addRect(2, 6, 10, 3);
    }
    p.drawPath(path);
    return pixmap;
}

class UpperCaseEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        QLineEdit::keyPressEvent(event);
        // setText moves the cursor to the end, so its place is kept: "b" typed between A and C
        // gives "AbC" with the cursor at 2, and "ABC" keeps it at 2.
        const int cursor = cursorPosition();
        if (text() != text().toUpper()) {
            setText(text().toUpper());
            setCursorPosition(cursor);
        }
    }
};

} // namespace

CChildDlgBar::CChildDlgBar(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(4);
    m_trend = new QToolButton(this);
    m_trend->setObjectName(QStringLiteral("230"));
    m_trend->setEnabled(false);
    m_trend->setAutoRaise(true);
    m_trend->setFixedSize(22, 22);
    m_symbolBox = new QComboBox(this);
    m_symbolBox->setObjectName(QStringLiteral("241"));
    m_symbolBox->setEditable(true);
    m_symbolBox->setLineEdit(new UpperCaseEdit(m_symbolBox));
    // Return must not add items here, because the owner keeps the list's order and length itself.
    m_symbolBox->setInsertPolicy(QComboBox::NoInsert);
    // What is typed is the symbol: no completion from the list ("AA" is no "AAPL").
    m_symbolBox->setCompleter(nullptr);
    m_symbolBox->setMaxVisibleItems(kRecentSymbolCount);
    m_symbolBox->setMinimumWidth(110);
    // A new window takes typing in its symbol box at once.
    setFocusProxy(m_symbolBox);
    auto* dash = new QLabel(QStringLiteral(" - "), this);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("203"));
    m_status->setMinimumWidth(80);
    // A long status (a lost feed link says how to recover) takes a second
    // line rather than losing its end.
    m_status->setWordWrap(true);
    layout->addWidget(m_trend);
    layout->addWidget(m_symbolBox);
    layout->addWidget(dash);
    layout->addWidget(m_status, 1);
    SetTrendBitmap(kTrendUnchanged);
    // activated comes from the user's choice and not from setCurrentIndex, so the owner can
    // reorder the list without setting off another symbol change.
    connect(m_symbolBox, qOverload<int>(&QComboBox::activated), this, &CChildDlgBar::OnSelChange);
}

void CChildDlgBar::SetTrendBitmap(int bitmap)
{
    m_trendBitmap = bitmap;
    const QPixmap pixmap = trendPixmap(bitmap);
    QIcon icon;
    icon.addPixmap(pixmap, QIcon::Normal);
    // The button is disabled for good, and Qt would grey its icon; the same pixmap for the
    // disabled state keeps the trend's colour.
    icon.addPixmap(pixmap, QIcon::Disabled);
    m_trend->setIcon(icon);
    m_trend->update();
}

void CChildDlgBar::OnSelChange(int index)
{
    if (index < 0)
        return;
    m_symbolBox->setEditText(m_symbolBox->itemText(index));
    emit symbolChosen();
}

} // namespace halv::snapquote
