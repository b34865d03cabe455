#pragma once

// The symbol lookup server: one request of five strings, answered
// asynchronously by events on the thread that owns the server. Each result
// line comes as resultLine (event 1), each error line as errorLine (event 4),
// and a request ends with resultLine("!ENDMSG!,\r\n"). The search itself runs
// on the feed client's lookup port (see symbolsearchline.h), read as every
// client reads it (feedwire/feedports.h).
// A new request drops the one still running.

#include "feedwire/linecutter.h"
#include "platform/straightreadturn.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QTcpSocket;
class QTimer;

namespace halv {

class SymbolLookupServer : public QObject {
    Q_OBJECT
public:
    // The feed is given up after this long without the end of the answer.
    static constexpr int kDefaultTimeLimitMs = 10000;
    static inline const QString kEndOfResults = QStringLiteral("!ENDMSG!,\r\n");

    explicit SymbolLookupServer(QObject* parent = nullptr);
    ~SymbolLookupServer() override;

    // field "s" or "d"; filterKind "e", "t" or ""; filterCodes ids joined by
    // blanks; reserved is not used. A request the server cannot send answers
    // with an error line and the end.
    void RequestSymbols(const QString& field, const QString& text, const QString& filterKind,
                        const QString& filterCodes, const QString& reserved = {});

    void setTimeLimit(int ms) { m_timeLimitMs = ms; }
    // The feed client's lookup port, read as every client reads it.
    static quint16 lookupPort();

signals:
    void resultLine(const QString& line); // event 1
    void errorLine(const QString& line);  // event 4

private:
    void fail(const QString& message);
    void finish();
    void onReadyRead();
    void dropRequest();

    QPointer<QTcpSocket> m_socket;
    QTimer* m_timer;
    LineCutter m_lines; // the answer's unfinished line
    int m_timeLimitMs = kDefaultTimeLimitMs;
    bool m_running = false;
    quint64 m_generation = 0; // grows with every request, so stale work is told apart
    StraightReadTurn m_turn{[this] { onReadyRead(); }};
};

} // namespace halv
