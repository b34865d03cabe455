#pragma once

#include <QObject>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QTcpServer;

namespace nyro {

class FeedService;
class LineConnection;

// The lookup port: request lines answered with replies that end in
// "!ENDMSG!". The list tables and the symbol search are built in; history, option chains and story
// counts register their own commands with addCommand.
//
// What waits for the lookup clients is bounded all together (--lookup-mb):
// their unread output, the streamed replies under way and the requests
// not started yet. A streamed reply is made only when its turn comes, a few
// at a time for each client; past the total the client holding the most is
// given up. Memory that clients leave behind goes back to the system.
class LookupServer : public QObject {
    Q_OBJECT
public:
    // Gets the whole request line; returns the whole reply.
    using Handler = std::function<std::string(std::string_view line)>;
    // A reply made in pieces: each call appends the next piece and returns
    // false once the reply is complete.
    using ReplyStream = std::function<bool(std::string& out)>;
    // holds: set to the bytes the stream keeps until it is done.
    using StreamHandler = std::function<ReplyStream(std::string_view line, size_t& holds)>;

    LookupServer(FeedService& service, QObject* parent = nullptr);

    bool listen(quint16 port, QString* error);
    quint16 port() const;
    void addCommand(const std::string& command, Handler handler);
    // Streamed replies go out a piece at a time as the reader drains, taking
    // turns with the connection's other streamed replies.
    void addStreamCommand(const std::string& command, StreamHandler handler);
    // Request lines of the command may be up to most bytes, where the others
    // end at the line bound; what such a line holds while it arrives counts
    // in the total.
    void allowLongRequests(const std::string& command, size_t most);
    // Memory the replies are made from (the history's rows and caches),
    // counted in the total; release lets go of what is only kept for later.
    void addMemory(std::function<size_t()> bytes, std::function<void()> release);
    // Lets go of all that is only kept for later.
    void releaseMemory();
    // While held, streamed replies wait ("X,RELEASE" on the port releases them
    // when nyrolink runs with --hold-history).
    void setHeld(bool held);

    // The reply to one request line (without its line end).
    std::string answer(std::string_view line) const;

    static constexpr std::string_view kSyntaxError = "E,!SYNTAX_ERROR!,\n!ENDMSG!,\n";

    static constexpr size_t kPieceBytes = 32 * 1024;
    // Streamed replies of one client under way at once, taking turns.
    static constexpr size_t kStreamsAtOnce = 4;
    // A client's replies are made for this long at most before the other
    // clients and the time lines go first: today's trades of a symbol not
    // made since a restart cost a remake of its day.
    static constexpr int kTurnMs = 20;

    // What all lookup clients hold now, and the bound of it.
    size_t heldBytes() const;
    size_t capBytes() const { return cap_; }

private:
    struct Stream {
        ReplyStream next;
        size_t holds = 0;
    };
    struct Client {
        std::deque<std::string> requests; // streamed ones not started yet
        std::deque<Stream> streams;       // under way
        size_t waiting = 0;               // bytes of the requests
        size_t holds = 0;                 // bytes the streams keep
        bool resumeTimed = false;         // its turn ran out: a timer, not its drained socket, goes on
    };

    void onNewConnection();
    void handleLine(LineConnection* conn, std::string_view line);
    void pump(LineConnection* conn, bool resumed = false);
    ReplyStream makeStream(std::string_view line, size_t& holds) const;
    size_t heldBy(LineConnection* conn, const Client& c) const;
    // Past the total, gives up the clients that hold the most.
    void keepWithinCap();
    void forget(LineConnection* conn);
    void trimLater();

    FeedService& service_;
    QTcpServer* server_;
    std::map<std::string, Handler, std::less<>> commands_;
    std::map<std::string, StreamHandler, std::less<>> streamCommands_;
    std::map<std::string, size_t> longRequests_;
    std::map<LineConnection*, Client> clients_;
    std::vector<std::pair<std::function<size_t()>, std::function<void()>>> memory_;
    size_t cap_;
    bool held_ = false;
    bool trimPosted_ = false;
};

} // namespace nyro
