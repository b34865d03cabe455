/*
 * Keeps the bar's buttons in order, places them and draws the band behind them. Each button
 * carries its command id as a dynamic property, by which the lookups find it, and a click is
 * passed on as commandTriggered with the same id. Inserting a button, resizing and SetLayout all
 * lead to PlaceButtons, which works out the positions anew from the layout flags and the widget's
 * size. Painting reads the same flags.
 */
#include "appbar/bartoolbar.h"

#include "appbar/tallybarpainter.h"

#include <QPainter>

namespace {
constexpr const char* kCommandProperty = "command";
} // namespace

CBarToolBar::CBarToolBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("toolbar211"));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_StyledBackground, false);
}

void CBarToolBar::DeleteAllButtons()
{
    for (QToolButton* button : m_buttons)
        delete button;
    // The pointers dangle after the deletes, so the list is emptied before anything walks it
    // again.
    m_buttons.clear();
}

void CBarToolBar::InsertButton(int index, int image, unsigned command, bool enabled, bool checkable)
{
    auto* button = new QToolButton(this);
    button->setObjectName(QStringLiteral("button%1").arg(command));
    button->setProperty(kCommandProperty, command);
    button->setAutoRaise(true);
    button->setFixedSize(kButtonSize);
    button->setIconSize(CTallybarPainter::kImageSize);
    button->setIcon(QIcon(CTallybarPainter::ToolbarImage(image)));
    button->setCheckable(checkable);
    button->setEnabled(enabled);
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QToolButton::clicked, this, [this, command] { emit commandTriggered(command); });
    // Any index outside the list, such as -1, appends.
    if (index < 0 || index > m_buttons.size())
        index = int(m_buttons.size());
    m_buttons.insert(index, button);
    // Qt leaves a child hidden when it is created after its parent was shown, so the button is
    // shown explicitly.
    button->show();
    PlaceButtons();
}

int CBarToolBar::CommandToIndex(unsigned command) const
{
    // If two buttons share a command, the first one in order is found.
    for (int i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i]->property(kCommandProperty).toUInt() == command)
            return i;
    return -1;
}

QList<unsigned> CBarToolBar::Commands() const
{
    QList<unsigned> commands;
    for (QToolButton* button : m_buttons)
        commands.append(button->property(kCommandProperty).toUInt());
    return commands;
}

QToolButton* CBarToolBar::Button(unsigned command) const
{
    const int index = CommandToIndex(command);
    return index < 0 ? nullptr : m_buttons[index];
}

void CBarToolBar::EnableButton(unsigned command, bool enable)
{
    if (QToolButton* button = Button(command))
        button->setEnabled(enable);
}

bool CBarToolBar::IsButtonEnabled(unsigned command) const
{
    const QToolButton* button = Button(command);
    // Also false when no button has the command, or when the toolbar itself is disabled.
    return button && button->isEnabled();
}

void CBarToolBar::SetToolTip(unsigned command, const QString& text)
{
    if (QToolButton* button = Button(command))
        button->setToolTip(text);
}

void CBarToolBar::SetLayout(bool vertical, bool floating)
{
    m_vertical = vertical;
    m_floating = floating;
    PlaceButtons();
    // The flags change the background and the gripper even when the size stays the same and no
    // resize repaints the band.
    update();
}

void CBarToolBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    PlaceButtons();
}

void CBarToolBar::PlaceButtons()
{
    const int margin = 3;
    if (m_vertical) {
        // The first button sits at y = 10 + 3 = 13 and the next at 44, each centred across the
        // width.
        int y = kHeaderWidth + margin;
        for (QToolButton* button : m_buttons) {
            button->move((width() - kButtonSize.width()) / 2, y);
            y += kButtonPitch;
        }
        return;
    }
    const int left = kHeaderWidth + 1;
    const int top = m_floating ? 6 : (height() - kButtonSize.height()) / 2;
    // Floating at width 262 gives (262 - 11) / 31 = 8 buttons a row; the minimum of 1 keeps a very
    // narrow band from dividing by zero. Docked, everything stays in one row.
    const int perRow = m_floating ? std::max(1, (width() - left) / kButtonPitch) : int(m_buttons.size());
    for (int i = 0; i < m_buttons.size(); ++i) {
        const int row = perRow ? i / perRow : 0;
        const int column = perRow ? i % perRow : i;
        // Rows are 34 pixels apart: with 8 a row, the ninth button (i = 8) starts row 1 at x = 11,
        // y = 40 when floating.
        m_buttons[i]->move(left + column * kButtonPitch, top + row * (kButtonSize.height() + 4));
    }
}

void CBarToolBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    // Docked, no face is filled here, so what the parent painted stays visible behind the buttons.
    if (m_floating) {
        QLinearGradient face(0, 0, 0, r.height());
        face.setColorAt(0, QColor(250, 251, 253));
        face.setColorAt(1, QColor(228, 232, 238));
        p.fillRect(r, face);
        // The static edge: sunken.
        p.setPen(QColor(150, 156, 168));
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(Qt::white);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    }
    // The gripper: two rows of dots along the band's head.
    p.setRenderHint(QPainter::Antialiasing);
    const QColor dark(120, 128, 142), light(255, 255, 255, 200);
    for (int i = 0; i < 7; ++i) {
        for (int j = 0; j < 2; ++j) {
            // Seven dots 3 pixels apart span 18, so starting 9 before the middle centres them; a
            // vertical band turns the rows to run across its top.
            const QPointF at = m_vertical ? QPointF(width() / 2.0 - 9 + i * 3, 3.5 + j * 3)
                                          : QPointF(3.5 + j * 3, (m_floating ? 8 : height() / 2.0 - 9) + i * 3);
            // The light dot goes first, shifted by 0.6, so the dark one covers all but a highlight
            // at its lower right.
            p.fillRect(QRectF(at + QPointF(0.6, 0.6), QSizeF(1.2, 1.2)), light);
            p.fillRect(QRectF(at, QSizeF(1.2, 1.2)), dark);
        }
    }
}
