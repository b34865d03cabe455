// Texts sent by value with a window message, and posted messages seen before
// the window procedure.
#include "platform/messagetext.h"
#include "platform/windowhandle.h"

#include <QTest>
#include <gtest/gtest.h>
#include <optional>

using namespace halv;

namespace {

// Records texts as "text/number" and counts messages whose wParam gives no text, so a test sees
// both kinds of arrival.
class TextWindow : public WindowHandle {
public:
    QStringList texts;
    int unreadable = 0;
    int preTranslated = 0;
    int procedures = 0;
    bool swallowPosted = false;

protected:
    LResult windowProc(MsgId, WParam wParam, LParam lParam) override
    {
        ++procedures;
        // The lookup gives null for a wParam that is not a text being delivered. The text is
        // copied at once because it can be read only during this call.
        if (const QString* text = MessageText::text(wParam))
            texts.append(*text + QStringLiteral("/") + QString::number(lParam));
        else
            ++unreadable;
        return 0;
    }
    bool preTranslateMessage(MsgId, WParam, LParam) override
    {
        ++preTranslated;
        return swallowPosted;
    }
};

} // namespace

TEST(MessageText, TextArrivesByValueAndOnlyDuringTheCall)
{
    TextWindow window;
    const MsgId msg = registerWindowMessage(QStringLiteral("TEXT TEST MSG"));
    QString text = QStringLiteral("IBM");
    ASSERT_TRUE(MessageText::post(window.hwnd(), msg, text, 7));
    // Changed while the post is still queued; the window must get "IBM/7", the text as it was when
    // posted.
    text = QStringLiteral("changed after posting");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.texts.isEmpty(); }, 5000));
    EXPECT_EQ(window.texts, QStringList{QStringLiteral("IBM/7")});

    // A number or an address of the sender's is never taken for a text.
    QString forged = QStringLiteral("FORGED");
    // A real QString at a valid address: it must still be refused, so the lookup cannot simply
    // cast wParam to a pointer.
    sendMessage(window.hwnd(), msg, reinterpret_cast<WParam>(&forged), 0);
    sendMessage(window.hwnd(), msg, 0x1234, 0);
    EXPECT_EQ(window.unreadable, 2);
    EXPECT_EQ(MessageText::text(0), nullptr);
}

TEST(MessageText, PostToAGoneWindowFails)
{
    auto window = std::make_unique<TextWindow>();
    const Hwnd gone = window->hwnd();
    window.reset();
    EXPECT_FALSE(MessageText::post(gone, WM_USER, QStringLiteral("x")));

    // Gone between post and delivery: dropped.
    auto late = std::make_unique<TextWindow>();
    ASSERT_TRUE(MessageText::post(late->hwnd(), WM_USER, QStringLiteral("x")));
    late.reset();
    // Runs the queue past the dropped message; there is no window left to ask, so the test is that
    // this returns normally.
    QCoreApplication::processEvents();
}

TEST(PreTranslateMessage, SeesPostedMessagesOnly)
{
    TextWindow window;
    sendMessage(window.hwnd(), WM_USER, 0, 0);
    EXPECT_EQ(window.preTranslated, 0);
    EXPECT_EQ(window.procedures, 1);

    postMessage(window.hwnd(), WM_USER, 0, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.procedures == 2; }, 5000));
    EXPECT_EQ(window.preTranslated, 1);

    // From now on the hook ends posted messages, so its own count rises to 2 while the procedure's
    // stays.
    window.swallowPosted = true;
    postMessage(window.hwnd(), WM_USER, 0, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.preTranslated == 2; }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(window.procedures, 2);
}
