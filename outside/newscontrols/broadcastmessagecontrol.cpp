/*
 * Sends a typed message by storing it in the registry and then posting a registered message that
 * carries only a number. A listener handle of the control's own receives that post, reads the text
 * back and adds it to the list. Text is cleaned on both sides, so the two ends keep the same
 * limits. The Send button, Enter in the edit and the host's Enter message all end in the button's
 * click.
 */
#include "outside/newscontrols/broadcastmessagecontrol.h"

#include "feedwire/suiteconstants.h"
#include "platform/registrystore.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace halv;

namespace {
const QString kKey = halv::kSuiteKey + QStringLiteral("\\Broadcast");
}

BroadcastMessageControl::BroadcastMessageControl(QWidget* host)
    : HostedControl(host),
      m_listener([this](MsgId msg, WParam w, LParam l) { return OnBroadcast(msg, w, l); })
{
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("message"));
    m_edit->setMaxLength(kMaxLength);
    m_edit->setPlaceholderText(QStringLiteral("Type a message for every open Halv.Nyro window"));
    m_send = new QPushButton(QStringLiteral("&Send"), this);
    m_send->setObjectName(QStringLiteral("send"));
    row->addWidget(m_edit, 1);
    row->addWidget(m_send);
    layout->addLayout(row);
    layout->addWidget(new QLabel(QStringLiteral("Messages received:"), this));
    m_received = new QListWidget(this);
    m_received->setObjectName(QStringLiteral("received"));
    layout->addWidget(m_received, 1);
    setFocusProxy(m_edit);
    // Set here so that the property exists, as an empty list, before the first message comes.
    setProperty("received", QStringList());

    connect(m_send, &QPushButton::clicked, this, [this] {
        // A text that was not sent stays in the edit, so the user can try again.
        if (Send(m_edit->text()))
            m_edit->clear();
    });
    connect(m_edit, &QLineEdit::returnPressed, m_send, &QPushButton::click);
}

BroadcastMessageControl::~BroadcastMessageControl()
{
    // The listener's callback uses the list widget and this object, so it is ended before either
    // goes.
    m_listener.destroyWindow();
    destroyHandle();
}

HResult BroadcastMessageControl::putProperty(DispId id, const QVariant& value)
{
    if (id == kDispResizeParentWindow) {
        // A false value is accepted and does nothing; so is a true one without a host window.
        if (value.toBool() && hostWindow())
            hostWindow()->resize(420, 260);
        return S_OK;
    }
    return DISP_E_MEMBERNOTFOUND;
}

LResult BroadcastMessageControl::controlMessage(MsgId msg, WParam wParam, LParam lParam)
{
    if (msg == WM_POPUP_RETURN_KEY) {
        m_send->click();
        // Tells the host that the key was used; other messages go on to the base class.
        return 1;
    }
    return HostedControl::controlMessage(msg, wParam, lParam);
}

MsgId BroadcastMessageControl::BroadcastMessage()
{
    static const MsgId id = registerWindowMessage(QStringLiteral("HALV BROADCAST MESSAGE"));
    return id;
}

// Each unprintable character becomes one blank, so words stay apart: "one\ntwo " gives "one two".
// Trimming comes before the cut, so blanks at the front do not use up the length.
QString BroadcastMessageControl::Clean(const QString& text)
{
    QString out;
    for (QChar c : text)
        out += c.isPrint() ? c : QLatin1Char(' ');
    return out.trimmed().left(kMaxLength);
}

bool BroadcastMessageControl::Send(const QString& text)
{
    const QString message = Clean(text);
    if (message.isEmpty())
        return false;
    const uint32_t number = RegistryStore::readDword(RegRoot::CurrentUser, kKey, QStringLiteral("Number")) + 1;
    // Announced only once stored: the others would read an older message.
    if (RegistryStore::writeString(RegRoot::CurrentUser, kKey, QStringLiteral("Message"), message) != kRegSuccess
        || RegistryStore::writeDword(RegRoot::CurrentUser, kKey, QStringLiteral("Number"), number) != kRegSuccess)
        return false;
    // Posted rather than sent, so this call does not wait for the listeners to read the text.
    postMessage(HWND_BROADCAST, BroadcastMessage(), number, 0);
    return true;
}

LResult BroadcastMessageControl::OnBroadcast(MsgId msg, WParam, LParam)
{
    if (msg != BroadcastMessage())
        return 0;
    const QString text =
        Clean(RegistryStore::readString(RegRoot::CurrentUser, kKey, QStringLiteral("Message")));
    if (text.isEmpty())
        return 0;
    const QString line = QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("  ") + text;
    // The list has the newest message first, while the property below has it last and without the
    // time.
    m_received->insertItem(0, line);
    QStringList got = property("received").toStringList();
    got.append(text);
    setProperty("received", got);
    return 0;
}
