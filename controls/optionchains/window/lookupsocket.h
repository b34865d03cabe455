#pragma once

// The chain window's connection to the lookup port. Each reply line is handed
// to the owner's handler later, from the owner's event queue, as a value;
// a failed connect or a lost link goes to the failure handler the same way.
// Handlers of an owner that is gone are not run.

#include "controls/history/nyflookupsocket.h"

#include <QPointer>
#include <QString>
#include <functional>

class QObject;

namespace halv::optionchains {

class CLookupSocket : public CNYFLookupSocket {
public:
    using LineHandler = std::function<void(const QString& line)>;
    using FailureHandler = std::function<void(int error)>;
    using NoticeHandler = std::function<void()>;

    void SetOwner(QObject* owner, LineHandler onLine, FailureHandler onFailure);
    // Told, in turn with the lines, of a reply line too long to take.
    void SetTooLongHandler(NoticeHandler onTooLong) { m_onTooLong = std::move(onTooLong); }
    QObject* Owner() const { return m_owner; }
    // Creates the socket and starts connecting to 127.0.0.1 at the port.
    bool Open(unsigned int port);
    // False when the line could not go out whole.
    bool SendLine(const QByteArray& line);
    // Sends now, or once the connect under way is made; false when there is
    // no link and none coming.
    bool SendRequest(const QByteArray& line);
    bool IsConnecting() const { return m_connecting; }

    void OnMessages(const LineBatch& lines) override;
    void OnMessage(const char* line) override;
    void OnConnect(int error) override;
    void OnClose(int error) override;
    void OnOverlongLine() override;

private:
    void PostFailure(int error);

    QPointer<QObject> m_owner;
    LineHandler m_onLine;
    FailureHandler m_onFailure;
    NoticeHandler m_onTooLong;
    bool m_connecting = false;
    QByteArray m_queued;
};

} // namespace halv::optionchains
