/*
 * Keeps two TCP links to the local feed, one for headlines as they come and one for questions, and
 * turns their lines into signals. A request waits in queued_, moves to sent_ once written and
 * leaves it at the line that ends its answer. Answers are matched to requests by order alone, so
 * both lists must keep theirs. A lost link drops its half-read input and starts the retry timer,
 * which calls start for both links.
 */
#include "newsfeed.h"
#include "platform/logcategory.h"
#include "platform/straightread.h"

#include "feedwire/feedports.h"
#include "feedwire/feedsymbol.h"

#include <QLoggingCategory>
#include <QTcpSocket>
#include <QTimer>

using namespace halv;

HALV_LOG_CATEGORY(lcNews, "outside.news")

namespace {

constexpr int kRetryMs = 3000;
constexpr qsizetype kMaxSymbol = 40;
// Lines up to 64 KiB; a longer one is a fault of the feed and drops the link,
// which is tried again as any lost one.
constexpr int kLineCapacity = 64 * 1024 + 2;

} // namespace

NewsFeed::NewsFeed(QObject* parent)
    : QObject(parent),
      level1_(new QTcpSocket(this)),
      lookup_(new QTcpSocket(this)),
      retry_(new QTimer(this)),
      level1Lines_(std::make_unique<LineCutter>(kLineCapacity, LineCutter::EmptyLines::Drop)),
      lookupLines_(std::make_unique<LineCutter>(kLineCapacity, LineCutter::EmptyLines::Drop))
{
    PrepareStraightRead(*level1_);
    PrepareStraightRead(*lookup_);
    // One timer serves both links. Starting it again merely restarts the wait, and start passes
    // over a link that is already up or under way.
    retry_->setInterval(kRetryMs);
    retry_->setSingleShot(true);
    connect(retry_, &QTimer::timeout, this, &NewsFeed::start);

    level1Guard_.Attach(level1_);
    connect(level1_, &QTcpSocket::connected, this, [this] {
        level1Guard_.Reset();
        // The protocol answer comes after NEWSON has been taken.
        static constexpr char kHello[] = "S,SET CLIENT NAME,News\r\nS,NEWSON\r\nS,SET PROTOCOL,5.2\r\n";
        // The size of the array counts its closing zero, which must not be sent.
        level1Guard_.Write(kHello, qint64(sizeof kHello - 1));
    });
    connect(level1_, &QTcpSocket::readyRead, this, &NewsFeed::readLevel1);
    connect(level1_, &QTcpSocket::disconnected, this, [this] {
        qCInfo(lcNews, "level-1 link lost; trying again in %d ms", kRetryMs);
        // The beginning of a line cut off by the loss must not be joined to the first line of the
        // next link.
        level1Lines_->Reset();
        newsOn_ = false;
        emit level1StateChanged(false);
        retry_->start();
    });
    connect(level1_, &QTcpSocket::errorOccurred, this, [this] {
        // An attempt that never connected brings no disconnected signal, so the retry is started
        // here. Errors on a link still open are left to the handler above.
        if (level1_->state() == QAbstractSocket::UnconnectedState)
            retry_->start();
    });

    lookupGuard_.Attach(lookup_);
    connect(lookup_, &QTcpSocket::connected, this, [this] {
        lookupGuard_.Reset();
        static constexpr char kName[] = "S,SET CLIENT NAME,News\r\n";
        lookupGuard_.Write(kName, qint64(sizeof kName - 1));
        // Requests follow the client name, so the name is the first line on each new link.
        sendPending();
    });
    connect(lookup_, &QTcpSocket::readyRead, this, &NewsFeed::readLookup);
    connect(lookup_, &QTcpSocket::disconnected, this, [this] {
        // Whatever was asked and not answered is asked again on the new link.
        for (auto it = sent_.rbegin(); it != sent_.rend(); ++it)
            queued_.push_front(*it);
        sent_.clear();
        qCInfo(lcNews, "lookup link lost; trying again in %d ms", kRetryMs);
        lookupLines_->Reset();
        // The whole question is asked again, so the part of its answer already read would
        // otherwise appear twice.
        replyLines_.clear();
        replyNoData_ = false;
        retry_->start();
    });
    connect(lookup_, &QTcpSocket::errorOccurred, this, [this] {
        if (lookup_->state() == QAbstractSocket::UnconnectedState)
            retry_->start();
    });
}

NewsFeed::~NewsFeed() = default;

quint16 NewsFeed::port(FeedPort which)
{
    return FeedPorts::read(which);
}

void NewsFeed::start()
{
    if (level1_->state() == QAbstractSocket::UnconnectedState)
        level1_->connectToHost(QHostAddress::LocalHost, port(FeedPort::Level1));
    if (lookup_->state() == QAbstractSocket::UnconnectedState)
        lookup_->connectToHost(QHostAddress::LocalHost, port(FeedPort::Lookup));
}

bool NewsFeed::level1Connected() const
{
    // An open socket is not enough: newsOn_ waits for the protocol answer to the greeting.
    return newsOn_ && level1_->state() == QAbstractSocket::ConnectedState;
}

bool NewsFeed::lookupConnected() const
{
    return lookup_->state() == QAbstractSocket::ConnectedState;
}

bool NewsFeed::isSafeSymbol(const QString& symbol)
{
    return symbol.size() <= kMaxSymbol && IsSafeFeedSymbol(symbol.toStdString());
}

bool NewsFeed::requestHeadlines(const QString& symbol)
{
    // An empty symbol is allowed and sends the request with an empty field. True means the request
    // was queued, not that it has been sent.
    if (!symbol.isEmpty() && !isSafeSymbol(symbol))
        return false;
    queued_.push_back({Request::Headlines, symbol, "NHL," + symbol.toStdString() + "\r\n"});
    sendPending();
    return true;
}

bool NewsFeed::requestStory(const QString& storyId)
{
    bool number = false;
    // The conversion only tests the id; the text as given is sent and comes back as the key of the
    // story signal.
    storyId.toULongLong(&number);
    if (!number)
        return false;
    queued_.push_back({Request::Story, storyId, "NST," + storyId.toStdString() + "\r\n"});
    sendPending();
    return true;
}

void NewsFeed::sendPending()
{
    // Without a link the requests stay queued, and the connected handler calls this again.
    if (lookup_->state() != QAbstractSocket::ConnectedState)
        return;
    while (!queued_.empty()) {
        const std::string& line = queued_.front().line;
        if (lookupGuard_.Write(line.data(), qint64(line.size())) < 0)
            break; // stalled: asked again on the next link
        // A request moves only after its write was accepted, so a failed one keeps its place at
        // the front. The reference to its line is no longer used by then.
        sent_.push_back(std::move(queued_.front()));
        queued_.pop_front();
    }
}

// The read loop of both links: bytes go straight into the cutter's buffer, and each complete line
// goes to the given handler. It stops when the socket is drained or the turn is spent, so one busy
// link does not hold up the event loop.
void NewsFeed::readLines(QTcpSocket* socket, LineCutter& lines, StraightReadTurn& turn, SocketSendGuard& guard,
                         void (NewsFeed::*onLine)(std::string_view))
{
    if (guard.Failed())
        return; // being dropped
    const StraightReadTurn::Wake wake = turn.Enter();
    if (!wake)
        return; // a handler's event loop: the read under way goes on
    for (;;) {
        const int room = lines.Room();
        const qint64 n = ReadStraight(*socket, lines.ReceiveAt(), room);
        if (n <= 0)
            break;
        // The count is compared around the cut to notice a line too long for the buffer. The limit
        // reported is 65538 - 2 = 65536 bytes.
        const std::uint64_t overlong = lines.OverlongLines();
        lines.Cut(int(n), [this, onLine](const char* line, size_t length) {
            (this->*onLine)(std::string_view(line, length));
            return true;
        });
        if (lines.OverlongLines() != overlong) {
            guard.LineTooLong(lines.Capacity() - 2);
            break;
        }
        if (StraightReadDrained(*socket, n, room) || turn.Spent())
            break; // drained, or the rest in the next turn
    }
}

void NewsFeed::readLevel1()
{
    readLines(level1_, *level1Lines_, level1Turn_, level1Guard_, &NewsFeed::level1Line);
}

void NewsFeed::level1Line(std::string_view line)
{
    // Headlines are passed on even before the protocol answer. The test of newsOn_ makes the state
    // signal come once per link, and other lines are ignored.
    if (const auto h = NewsHeadline::parse(line)) {
        emit headline(*h);
    } else if (!newsOn_ && line.substr(0, 19) == "S,CURRENT PROTOCOL,") {
        newsOn_ = true;
        emit level1StateChanged(true);
    }
}

void NewsFeed::readLookup()
{
    readLines(lookup_, *lookupLines_, lookupTurn_, lookupGuard_, &NewsFeed::lookupLine);
}

void NewsFeed::lookupLine(std::string_view line)
{
    if (line.substr(0, 8) == "!ENDMSG!") {
        // The answer is copied and the members cleared before any signal goes out, so a slot
        // cannot disturb it and the next answer starts empty.
        const QStringList lines = replyLines_;
        const bool noData = replyNoData_;
        replyLines_.clear();
        replyNoData_ = false;
        finishRequest(lines, noData);
    } else if (line.substr(0, 3) == "E,!") {
        // This line only marks the answer as having no data; the request stays open until the end
        // line arrives.
        replyNoData_ = true;
    } else {
        replyLines_.append(QString::fromUtf8(line.data(), qsizetype(line.size())));
    }
}

void NewsFeed::finishRequest(const QStringList& lines, bool noData)
{
    if (sent_.empty())
        return; // an answer nobody asked for
    // The request is taken off the list before a signal is emitted, because a slot may ask the
    // next question and so add to sent_.
    const Request request = std::move(sent_.front());
    sent_.pop_front();
    if (request.kind == Request::Story) {
        // A story without data is still answered, with an empty list, so the receiver need not
        // wait on.
        emit story(request.key, noData ? QStringList() : lines);
        return;
    }
    std::vector<NewsHeadline> found;
    for (const QString& line : lines) {
        // Lines that are no headline are dropped, so the list may be shorter than the answer or
        // empty.
        if (auto h = NewsHeadline::parse(line.toStdString()))
            found.push_back(std::move(*h));
    }
    emit headlines(request.key, found);
}
