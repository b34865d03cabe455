#pragma once

#include "nyrolink/depthbook.h"
#include "nyrolink/marketengine.h"

#include <QObject>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QTcpServer;

namespace nyro {

class FeedService;
class LineConnection;

// One client of the level-2 port.
struct Level2Session {
    LineConnection* conn = nullptr;
    std::string name;
    std::vector<int> watched;
    // While the client reads slower than its books change: per instrument,
    // the makers that changed since, sent as they stand once it has room.
    std::map<int, std::vector<char>> behind;
};

// The level-2 port: market-maker depth books that follow the level-1 quote.
// A client hears "O" or "C" (market open or closed) as soon as it connects,
// "T" every second, "Z" lines with the whole book when it watches ("w<sym>")
// and "2" lines with each maker that changes; "m<id>" asks a maker's name
// ("M,<id>,<name>"). Symbols without depth answer "n,<sym>,".
class Level2Server : public QObject, public EngineListener {
    Q_OBJECT
public:
    Level2Server(FeedService& service, QObject* parent = nullptr);
    ~Level2Server() override;

    bool listen(quint16 port, QString* error);
    quint16 port() const;
    int sessionCount() const { return int(sessions_.size()); }
    // The book of an instrument, made and brought to the inside on first use.
    const DepthBook& book(int index);
    static bool hasDepth(const Instrument& in);
    // Some client watches a book and has room for its changes.
    bool wantsUpdates() const;

    // EngineListener
    void onUpdate(int index) override;
    void onHeadline(const Headline&) override {}
    void onSecond() override;
    void onRemakeEnded(int index) override;
    // A new day starts closed, or opens: every client is told, and its
    // books follow the new day's quotes.
    void onNewDay() override;

signals:
    void clientRoom(); // a client can take book changes again, or watches one more book

private:
    void onNewConnection();
    void removeSession(Level2Session* s);
    void handleLine(Level2Session* s, std::string_view line);
    void watch(Level2Session* s, std::string_view symbol);
    void unwatch(Level2Session* s, std::string_view symbol);
    // The whole book to a new watcher; for an instrument being made again
    // after a restart, once it is made.
    void sendBook(Level2Session* s, int index);
    void forgetAwaiting(Level2Session* s, int index);
    // Brings the book to the level-1 quote and sends the changed makers to its watchers.
    void follow(int index, bool update);
    void appendLine(std::string& out, char kind, int index, const MakerQuote& m);
    // Sends what changed while the client was behind, as long as it has room.
    void sendBehind(Level2Session* s);
    void scheduleFlush();
    std::string openLine() const;
    DepthBook& bookFor(int index);

    FeedService& service_;
    QTcpServer* server_;
    std::vector<std::unique_ptr<Level2Session>> sessions_;
    std::vector<std::vector<Level2Session*>> watchers_;
    // Books owed (session, instrument), by the instrument being made again they wait for.
    std::vector<std::vector<std::pair<Level2Session*, int>>> awaiting_;
    std::map<int, std::unique_ptr<DepthBook>> books_;
    bool lastOpen_ = false;
    bool flushPending_ = false;
};

} // namespace nyro
