#pragma once

#include "nyrolink/fieldlayout.h"
#include "nyrolink/lineformatter.h"
#include "nyrolink/marketengine.h"

#include <QObject>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class QTcpServer;

namespace nyro {

class FeedService;
class SendBudget;
class Level1Session;
class LineConnection;
class SocketWriter;

// The level-1 port: accepts clients and fans the engine's updates out to the
// clients that watch each symbol, formatting a line once per field layout.
class Level1Server : public QObject, public EngineListener {
    Q_OBJECT
public:
    Level1Server(FeedService& service, QObject* parent = nullptr);
    ~Level1Server() override;

    // The service type "S,CUST," names, which the scan server asks back.
    static constexpr std::string_view kServiceType = "real_time";

    bool listen(quint16 port, QString* error, bool* inUse);
    quint16 port() const;
    FeedService& service() { return service_; }
    MarketEngine& engine();

    // Used by sessions. A session holds the id of the layout it uses, got
    // from layoutFor, until it gives it back with releaseLayout: a layout
    // no session uses is forgotten, its id free again.
    int layoutFor(const FieldLayout& layout);
    void releaseLayout(int id);
    // The layouts some session uses, the default one always among them.
    size_t layoutsHeld() const { return layouts_.size() - freeLayouts_.size(); }
    const FieldLayout& layout(int id) const { return layouts_[size_t(id)]; }
    void addWatcher(int index, Level1Session* s);
    void removeWatcher(int index, Level1Session* s);
    void addRegionalWatcher(int base, Level1Session* s);
    void removeRegionalWatcher(int base, Level1Session* s);
    // F then P; for an instrument being made again after a restart, once it is made.
    void sendSnapshot(Level1Session* s, int index);
    std::string custLine() const;
    std::string serverListLine() const;
    std::string statsLine(const Level1Session* s) const;
    int sessionCount() const { return int(sessions_.size()); }

    // Service link changes and clock ticks reach every accepted client.
    void broadcastSystem(std::string_view line);
    // True when some client that watches a symbol could take more updates now.
    bool wantsUpdates() const;
    // Hands every client's queued lines to its socket.
    void flushAll();

    // EngineListener
    void onUpdate(int index) override;
    void onHeadline(const Headline& h) override;
    void onSecond() override;
    void onRemakeEnded(int index) override;
    // Every client hears its symbols afresh, as the new day has them.
    void onNewDay() override;

signals:
    void clientRoom(); // a client can take updates again, or watches one more symbol

private:
    void onNewConnection();
    void removeSession(Level1Session* s);

    FeedService& service_;
    QTcpServer* server_;
    std::vector<std::unique_ptr<Level1Session>> sessions_;
    std::vector<FieldLayout> layouts_;
    std::vector<int> layoutUsers_;
    std::unordered_map<std::string, int> layoutIds_; // by the line naming its fields
    std::vector<int> freeLayouts_;
    std::vector<std::vector<Level1Session*>> watchers_;
    std::vector<std::vector<Level1Session*>> regionalWatchers_;
    // Snapshots owed (session, instrument), by the instrument being made again they wait for.
    std::vector<std::vector<std::pair<Level1Session*, int>>> awaiting_;
    std::unordered_map<const Level1Session*, int> awaitingCount_; // snapshots a session waits for
    std::vector<size_t> regionalCursor_;
    std::vector<std::string> lineCache_;
    std::vector<uint64_t> lineStamp_;
    uint64_t stamp_ = 0;
    int nextId_ = 1;
    std::string formatBuf_;
    LineFormatter formatter_;
    std::shared_ptr<SendBudget> budget_; // the service's, shared with the clients' queues
    std::shared_ptr<SocketWriter> writer_; // writes the clients' lines (none on one core); theirs too, as they may outlive us
};

} // namespace nyro
