#pragma once

// One alert e-mail request to the service's mail relay (Server06 of the
// server list the main program keeps): "<stats>,<cust>\n<address>\n<subject>\n
// <body>\n" over a connection of its own, closed once all of it is sent.
// Nothing waits for it and nothing is shown; the object deletes itself when
// done or when the time limit runs out.

#include <QObject>
#include <QString>

class QTcpSocket;
class QTimer;

namespace halv {

class CAlertEmailSocket : public QObject {
    Q_OBJECT
public:
    static constexpr int kLimitMs = 10000;

    CAlertEmailSocket(const QString& statsValue, const QString& custValue, QObject* parent = nullptr);
    ~CAlertEmailSocket() override;

    void SetMail(const QString& address, const QString& subject, const QString& body);
    QByteArray RequestText() const;
    // Starts the connection; false (and nothing started) without a relay
    // address and port. The rest happens as the connection goes.
    bool SendRequest();

signals:
    // All of the request went out (true), or it failed or ran out of time.
    void finished(bool sent);

private:
    void OnConnected();
    void OnBytesWritten();
    void Finish(bool sent);

    QString m_statsValue;
    QString m_address;
    QString m_subject;
    QString m_body;
    QString m_custValue;
    QTcpSocket* m_socket = nullptr;
    QTimer* m_limit = nullptr;
    bool m_done = false;
};

QString GetRelayKeyName();
QString GetRelayAddress();
QString GetRelayPort();

// Sends one alert e-mail when both account values are known; returns the
// request under way, or null when none was started.
CAlertEmailSocket* SendAlertEmail(const QString& subject, const QString& body, const QString& address,
                                  const QString& statsValue, const QString& custValue);

} // namespace halv
