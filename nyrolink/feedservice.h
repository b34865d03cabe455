#pragma once

#include "nyrolink/enginefanout.h"
#include "nyrolink/feedoptions.h"
#include "nyrolink/headlinenote.h"
#include "nyrolink/marketengine.h"
#include "nyrolink/serveddays.h"
#include "nyrolink/streamednote.h"

#include <QElapsedTimer>
#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QTimer;

namespace nyro {

class AdminServer;
class HistorySource;
class Level1Server;
class Level2Server;
class LookupServer;
class MailRelay;
class SendBudget;
class ScanLoginServer;
class ScanServer;
class UpgradeServer;

// The whole simulated feed client: the market engine, its servers, the
// service link state and the clock that drives them.
class FeedService : public QObject {
    Q_OBJECT
public:
    enum class StartResult { Ok, AlreadyRunning, Failed };

    explicit FeedService(const FeedOptions& options, QObject* parent = nullptr);
    ~FeedService() override;

    // Listens on every port. AlreadyRunning when the level-1 port is taken,
    // which is how a second start finds the first one.
    StartResult start(QString* error = nullptr);

    const FeedOptions& options() const { return options_; }
    MarketEngine& engine() { return *engine_; }
    // The market's past, made from the seed: the lookup port's history and
    // the year's ranges of the fundamentals.
    HistorySource& history() { return *history_; }
    // The one memory budget of the trades and the level-1 clients' queues.
    const std::shared_ptr<SendBudget>& memoryBudget() const { return memory_; }
    Level1Server& level1() { return *level1_; }
    Level2Server& level2() { return *level2_; }
    AdminServer& admin() { return *admin_; }
    LookupServer& lookup() { return *lookup_; }
    UpgradeServer& upgrade() { return *upgrade_; }
    MailRelay& mailRelay() { return *relay_; }
    ScanLoginServer& scanLogin() { return *scanLogin_; }
    ScanServer& scanServer() { return *scanServer_; }

    bool serviceConnected() const { return connected_; }
    void setServiceConnected(bool on);
    bool manualClock() const { return options_.manualClock; }
    int level1ClientCount() const;
    // The port an entry of the S,IP server list is configured with, and
    // the one it is published with: for the servers we host, where they
    // listen (0, left out of the list, when they could not listen at all).
    quint16 serverPort(int entry) const;
    quint16 servedPort(int entry) const;
    int64_t startTimeOfDayUs() const { return startUs_; }

    // Starts turns of making instruments again after a restart when some
    // wait for it (a client waits for their snapshot).
    void remakeWhenDue();

    // "X,STEP,<n>": n manual seconds (1-3600). Fills the answer line; false on bad text.
    bool runSteps(std::string_view count, std::string* reply);

    // "X,NEWS,<SYM:SYM>,<text>" after "X,NEWS,": a headline now. Fills the
    // answer "X,NEWSED,<story id>"; false on bad text or a headline whose
    // line would not fit the line the feed's clients keep.
    bool publishNews(std::string_view rest, std::string* reply);

    // The session's start: --start as given (Eastern), the manual clock's
    // fixed start, or the live session of ExchangeClock; demo tells whether
    // that is a demo session.
    // With run, a demo goes on with that run and run becomes the one served.
    static SessionClock parseStart(const FeedOptions& options, bool* ok, bool* demo = nullptr,
                                   ExchangeClock::DemoRun* run = nullptr);
    bool demoSession() const { return demo_; }
    // The machine's clock, in UTC milliseconds: --machine-time or the wall.
    static int64_t machineUtcMs(const FeedOptions& options);

private:
    void tick();
    // One turn of making instruments again after a restart, bounded in
    // time so the clients' requests and the time lines go on meanwhile.
    void remakeTurn();
    // Each wall-clock second: the time line on both data ports when the
    // session's clock did not tell it (held at the day's end, or manual).
    void tellTime();
    // Listens on the entry's port, or on a free one when it is taken, saying so.
    bool listenOrMove(int entry, const char* what, const std::function<bool(quint16, QString*)>& listen);
    void publishLogin();
    // A start that goes on with an earlier run of its session makes the
    // day's trades again as that run served them, unless its seed differs.
    void goOnWithRun(const SessionClock& start);
    // The demo run where the next start finds it; reached a little ahead of
    // the clock, so a start after the wall clock was set back never serves
    // a time this one served.
    void recordDemoRun();
    // A feed client's status line comes from the admin port.
    static bool feedAnswers(quint16 adminPort);
    // The session follows the machine's clock, wallUs after the start, and
    // moves on to the next day as the exchange's calendar does.
    void moveOn(int64_t wallUs);
    // Where a start now would run: a later date than the session's is
    // taken up (true); a day of real hours that opened is noted for the
    // next start.
    bool lookAhead(int64_t utcMs);
    // passedMidnight: the exchange's clock went on into the day (see
    // MarketEngine::startSession), rather than a demo set at its open.
    void startNewDay(const SessionClock& day, int64_t utcMs, bool passedMidnight);
    // Ties the session's clock to the machine's at utcMs.
    void anchor(int64_t utcMs);
    // The run noted is the session's own.
    bool runIsSession() const;
    // The pace each watched instrument streams at, noted for the engine and
    // for the next start: each wall-clock second, or at once when none is.
    void notePace(bool secondBegan);
    // The instruments streamed since they were last written, noted after
    // those of the session's earlier runs; written at most once a second,
    // or at once with now.
    void noteStreamed(bool now = false);
    // What earlier runs of the session streamed ("date,seed,SYMBOL:us,..."):
    // the starts, or null when the value is not the session's.
    bool readStreamed(std::vector<std::pair<std::string, int64_t>>* starts);
    void beginStreamed(); // a new session date, or another market: none yet
    // The day that ends is kept as served (a weekday), and noted for a
    // start on a later day.
    void keepServedDay();
    // At a start: the weekdays served before the session's date, from the
    // notes of its runs.
    void readServedDays(const ExchangeClock::DemoRun& noted, StreamedNote::Starts notedStarts, int notedBad);
    // The headlines an earlier run kept, back in the desk, and noted again
    // without those of older days.
    void readNews();
    // The headlines published since the last note, noted for a restart;
    // written at most once a second, or at once with now.
    void noteNews(bool now = false);
    // The note becomes the headlines the desk keeps (a new day lets older ones go).
    void rewriteNews();
    QString newsHead() const; // the seed: another market's stories are not its own
    QString streamedHead() const; // "date,seed" of the session
    QString streamedHeadOf(int64_t day) const; // "date,seed" of that day

    FeedOptions options_;
    std::shared_ptr<SendBudget> memory_; // shared with queues, which may outlive us
    std::unique_ptr<MarketEngine> engine_;
    std::unique_ptr<HistorySource> history_;
    Level1Server* level1_;
    Level2Server* level2_;
    EngineFanout listeners_;
    AdminServer* admin_;
    LookupServer* lookup_;
    UpgradeServer* upgrade_;
    MailRelay* relay_;
    ScanServer* scanServer_;
    ScanLoginServer* scanLogin_;
    QTimer* timer_;
    QTimer* timeLine_;
    QTimer* remake_; // turns of remakeTurn while some instrument waits for one
    int64_t toldSecond_ = 0;   // the session's second at the last wall-clock second
    QElapsedTimer wall_;
    int64_t startUs_ = 0;
    int64_t machineStartUtcMs_ = 0; // the machine's clock at the start
    int64_t wallSecond_ = 0;   // of the last tick
    ExchangeClock::DemoRun localPaces_; // the paces of a run that is not noted for the next start
    std::vector<std::pair<int64_t, int>> enginePaces_; // the paces the engine streams at
    // What the session's date streamed, over all its runs: the instruments
    // and since when, where its first run began, and the paces' cuts.
    std::vector<std::pair<std::string, int64_t>> dayStarts_;
    int64_t dayFromUs_ = 0;
    int dayCuts_ = 0;
    int64_t dayCutUs_ = -1;
    // The weekdays served before the session's date, as far back as the history reaches.
    std::unique_ptr<ServedDays> servedDays_;
    StreamedNote streamed_;             // the session's instruments streamed, as noted
    HeadlineNote news_;                 // the headlines kept, as noted
    int64_t notedStoryId_ = 0;          // the newest headline noted
    bool newsWarned_ = false;
    bool streamedWarned_ = false;
    bool pacesCutWarned_ = false;
    bool connected_ = true;
    bool demo_ = false;
    ExchangeClock::DemoRun run_;
    bool liveRun_ = false; // the session follows the wall clock, and so the run noted for the next start
    bool demoRunWarned_ = false;
    bool startValid_ = true; // --start read; start() refuses to run without it
    // The live clock. The exchange's hours follow Eastern Time, leadUs_
    // ahead (a day served past where the machine's clock stands now); a
    // demo runs on from its anchor.
    int64_t startUtcMs_ = 0;  // the machine's clock at the start
    bool followEastern_ = true;
    int64_t leadUs_ = 0;
    int64_t anchorUtcMs_ = 0, anchorUs_ = 0;
    int64_t lastDay_ = 0;      // the day of the Eastern clock (plus lead) at the last look
    int64_t lastUtcSecond_ = -1;
};

} // namespace nyro
