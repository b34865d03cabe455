#pragma once

// One story-count request on the lookup port, on a short-lived thread of
// its own: "NSC" for the symbols, and the XML of the reply posted with
// HALVMDS_SYMBOL_COUNT_NEWS_MESSAGE to the main window. The thread deletes
// itself when it ends; a reply that does not come within the limit posts
// nothing.

#include "platform/windowmessages.h"

#include <QString>
#include <QThread>

namespace halv {

class CNewsLookupThread : public QThread {
    Q_OBJECT
public:
    static constexpr int kExitCode = 30;
    static constexpr int kLimitMs = 15000; // connect, send and the whole reply
    // The counts of a whole list are some 6 MB at most; a feed that sends
    // far more without ending its reply is not answering.
    static constexpr qsizetype kMaxReplyBytes = 64 << 20;

    CNewsLookupThread(const QString& symbols, Hwnd mainWindow, QObject* parent = nullptr);

    int ExitCode() const { return m_exitCode; }

    // The request for the symbols ("IBM:MSFT") on the day ("YYYYMMDD").
    static QByteArray Request(const QString& symbols, const QString& day);
    // The XML between the protocol line and the end marker.
    static QString CutReply(const QByteArray& reply);

protected:
    void run() override;

private:
    QString m_symbols;
    Hwnd m_mainWindow;
    // Read on the starting thread.
    MsgId m_message;
    quint16 m_port;
    int m_exitCode = 0;
};

// Starts a lookup for the symbols, joined by ":" without one at the end.
// The main window is where the reply goes.
CNewsLookupThread* StartNewsLookup(const QString& symbols, Hwnd mainWindow);

} // namespace halv
