#pragma once

#include <QObject>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>

class QTcpServer;

namespace nyro {

class FeedService;
class LineConnection;

// The lookup port: request lines answered with replies that end in
// "!ENDMSG!". The list tables and the symbol search are built in; history, option chains and story
// counts register their own commands with addCommand.
class LookupServer : public QObject {
    Q_OBJECT
public:
    // Gets the whole request line; returns the whole reply.
    using Handler = std::function<std::string(std::string_view line)>;
    // A reply made in pieces: each call appends the next piece and returns
    // false once the reply is complete.
    using ReplyStream = std::function<bool(std::string& out)>;
    using StreamHandler = std::function<ReplyStream(std::string_view line)>;

    LookupServer(FeedService& service, QObject* parent = nullptr);

    bool listen(quint16 port, QString* error);
    quint16 port() const;
    void addCommand(const std::string& command, Handler handler);
    // Streamed replies go out a piece at a time as the reader drains, taking
    // turns with the connection's other streamed replies.
    void addStreamCommand(const std::string& command, StreamHandler handler);
    // While held, streamed replies wait ("X,RELEASE" on the port releases them
    // when nyrolink runs with --hold-history).
    void setHeld(bool held);

    // The reply to one request line (without its line end).
    std::string answer(std::string_view line) const;

    static constexpr std::string_view kSyntaxError = "E,!SYNTAX_ERROR!,\n!ENDMSG!,\n";

    static constexpr size_t kPieceBytes = 32 * 1024;

private:
    void onNewConnection();
    void handleLine(LineConnection* conn, std::string_view line);
    void pump(LineConnection* conn);

    FeedService& service_;
    QTcpServer* server_;
    std::map<std::string, Handler, std::less<>> commands_;
    std::map<std::string, StreamHandler, std::less<>> streamCommands_;
    std::map<LineConnection*, std::deque<ReplyStream>> streams_;
    bool held_ = false;
};

} // namespace nyro
