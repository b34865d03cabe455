/*
 * Drives a picture button through real widgets and checks which face it is in, what colour that
 * face paints, when it takes the focus and which mouse moves reach its parent. The faces are
 * loaded as solid colours, so a single grabbed pixel tells which picture was drawn. The focus
 * tests first wait for their window to be active, because Qt gives a widget the keyboard focus
 * only inside the active window.
 */
#include "common/custombutton.h"
#include "support/testenv.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace halv;

namespace {

QPixmap solid(const QColor& colour)
{
    QPixmap p(20, 16);
    p.fill(colour);
    return p;
}

QColor shownColour(CCustomButton& b)
{
    return b.grab().toImage().pixelColor(5, 5);
}

// Records the mouse moves the button passes on.
class MoveSink : public QWidget {
public:
    // QApplication drops a move with no mouse button held when the widget has no tracking, and the
    // moves sent in these tests hold none.
    MoveSink() { setMouseTracking(true); }
    QList<QPoint> moves;

protected:
    void mouseMoveEvent(QMouseEvent* e) override { moves << e->position().toPoint(); }
};

} // namespace

TEST(CCustomButton, FacesFollowTheState)
{
    QWidget parent;
    QLineEdit sibling(&parent);
    CCustomButton button(&parent, 10108);
    EXPECT_EQ(button.objectName(), QStringLiteral("10108"));
    EXPECT_EQ(button.controlId(), 10108);
    ASSERT_TRUE(button.LoadButtonBitmaps(solid(Qt::red), solid(Qt::green), solid(Qt::blue),
                                         solid(Qt::gray)));
    button.SizeToContent();
    EXPECT_EQ(button.size(), QSize(20, 16));
    parent.show();
    parent.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&parent));

    // The button must start without the focus, or the first face seen would be Focus and not
    // Normal.
    sibling.setFocus();
    EXPECT_EQ(button.currentFace(), CCustomButton::Face::Normal);
    EXPECT_EQ(shownColour(button), QColor(Qt::red));

    button.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return button.hasFocus(); }, halvtest::kWaitLimitMs));
    EXPECT_EQ(button.currentFace(), CCustomButton::Face::Focus);
    EXPECT_EQ(shownColour(button), QColor(Qt::green));

    // The button still has the focus here, so this also shows that being pressed wins over being
    // focused.
    button.setDown(true);
    EXPECT_EQ(button.currentFace(), CCustomButton::Face::Selected);
    EXPECT_EQ(shownColour(button), QColor(Qt::blue));
    button.setDown(false);

    button.setEnabled(false);
    EXPECT_EQ(button.currentFace(), CCustomButton::Face::Disabled);
    EXPECT_EQ(shownColour(button), QColor(Qt::gray));
}

TEST(CCustomButton, MissingPicturesFallBackToNormal)
{
    CCustomButton button;
    EXPECT_FALSE(button.LoadButtonBitmaps(QPixmap(), solid(Qt::green), QPixmap(), QPixmap()));
    EXPECT_TRUE(button.LoadButtonBitmaps(solid(Qt::red), QPixmap(), QPixmap(), QPixmap()));
    button.SizeToContent();
    // No picture was loaded for the disabled state, so the face reported is Normal itself, not
    // Disabled painted with the red picture.
    button.setEnabled(false);
    EXPECT_EQ(button.currentFace(), CCustomButton::Face::Normal);
    EXPECT_EQ(shownColour(button), QColor(Qt::red));
    EXPECT_FALSE(button.LoadButtonBitmaps(QString(), QString(), QString(), QString()));
}

TEST(CCustomButton, HandAndFocusOnlyWhileTheFocusIsAmongSiblings)
{
    QWidget parent;
    QLineEdit sibling(&parent);
    CCustomButton button(&parent, 10112);
    button.setGeometry(50, 50, 40, 20);
    QWidget other;
    QLineEdit elsewhere(&other);
    parent.show();
    other.show();

    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // The focus sits in another window, so the move over the button may neither take it nor show
    // the hand.
    elsewhere.setFocus();
    QTest::mouseMove(&button, QPoint(10, 10));
    EXPECT_FALSE(button.hasFocus());
    EXPECT_NE(button.cursor().shape(), Qt::PointingHandCursor);

    parent.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&parent));
    sibling.setFocus();
    QTest::mouseMove(&button, QPoint(12, 10));
    EXPECT_TRUE(QTest::qWaitFor([&] { return button.hasFocus(); }, halvtest::kWaitLimitMs));
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
}

TEST(CCustomButton, PassesMovesToItsParentInItsOwnCoordinates)
{
    MoveSink parent;
    CCustomButton button(&parent, 10113);
    button.setGeometry(100, 60, 40, 20);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));

    auto move = [&](QPoint p) {
        QMouseEvent e(QEvent::MouseMove, p, button.mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(&button, &e);
    };
    move(QPoint(5, 6));
    move(QPoint(1, 6)); // x 1: not passed on
    move(QPoint(5, 0)); // y 0: not passed on
    move(QPoint(7, 8));
    // The button stands at (100, 60), so a move mapped to the parent would arrive as (105, 66);
    // the parent gets (5, 6) as the button saw it.
    EXPECT_EQ(parent.moves, (QList<QPoint>{QPoint(5, 6), QPoint(7, 8)}));
}
