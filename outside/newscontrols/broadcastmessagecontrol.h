#pragma once

// "Send Broadcast Message": the user writes a message and sends it to every
// suite window that listens; each such control lists the messages it got.
// The text travels through the registry value "Message" under
// "Software\Halv\HalvNyro\Broadcast"; the registered message
// "HALV BROADCAST MESSAGE" (wParam: the message's number) tells the
// listeners, in this process and the others, to read it.

#include "platform/hostedcontrol.h"
#include "platform/windowhandle.h"

class QLineEdit;
class QListWidget;
class QPushButton;

class BroadcastMessageControl : public halv::HostedControl {
    Q_OBJECT
public:
    static constexpr int kMaxLength = 200;

    explicit BroadcastMessageControl(QWidget* host);
    ~BroadcastMessageControl() override;

    halv::HResult putProperty(halv::DispId id, const QVariant& value) override;

    // Sends the text (trimmed, control characters made blanks, cut to
    // kMaxLength); false for an empty one, or when it could not be stored.
    bool Send(const QString& text);
    static halv::MsgId BroadcastMessage();
    static QString Clean(const QString& text);

protected:
    // The host keeps Enter for itself and passes it on as a message: it
    // sends what is typed, as the Send button does.
    halv::LResult controlMessage(halv::MsgId msg, halv::WParam wParam, halv::LParam lParam) override;

private:
    halv::LResult OnBroadcast(halv::MsgId msg, halv::WParam wParam, halv::LParam lParam);

    halv::WindowHandle m_listener;
    QLineEdit* m_edit;
    QPushButton* m_send;
    QListWidget* m_received;
};
