#include "newsfeed.h"

#include "platform/registrystore.h"

#include <QTcpSocket>
#include <QTimer>

using namespace halv;

namespace {

constexpr int kRetryMs = 3000;
constexpr qsizetype kMaxSymbol = 40;
constexpr qint64 kMaxLine = 64 * 1024;

QString portsKey() { return QStringLiteral("Software\\Halv\\NyroFeed\\Startup"); }

std::string lineOf(QTcpSocket* socket)
{
    QByteArray line = socket->readLine(kMaxLine);
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return line.toStdString();
}

} // namespace

NewsFeed::NewsFeed(QObject* parent)
    : QObject(parent), level1_(new QTcpSocket(this)), lookup_(new QTcpSocket(this)), retry_(new QTimer(this))
{
    retry_->setInterval(kRetryMs);
    retry_->setSingleShot(true);
    connect(retry_, &QTimer::timeout, this, &NewsFeed::start);

    connect(level1_, &QTcpSocket::connected, this, [this] {
        // The protocol answer comes after NEWSON has been taken.
        level1_->write("S,SET CLIENT NAME,News\r\nS,NEWSON\r\nS,SET PROTOCOL,5.2\r\n");
    });
    connect(level1_, &QTcpSocket::readyRead, this, &NewsFeed::readLevel1);
    connect(level1_, &QTcpSocket::disconnected, this, [this] {
        newsOn_ = false;
        emit level1StateChanged(false);
        retry_->start();
    });
    connect(level1_, &QTcpSocket::errorOccurred, this, [this] {
        if (level1_->state() == QAbstractSocket::UnconnectedState)
            retry_->start();
    });

    connect(lookup_, &QTcpSocket::connected, this, [this] {
        lookup_->write("S,SET CLIENT NAME,News\r\n");
        sendPending();
    });
    connect(lookup_, &QTcpSocket::readyRead, this, &NewsFeed::readLookup);
    connect(lookup_, &QTcpSocket::disconnected, this, [this] {
        // Whatever was asked and not answered is asked again on the new link.
        for (auto it = sent_.rbegin(); it != sent_.rend(); ++it)
            queued_.push_front(*it);
        sent_.clear();
        replyLines_.clear();
        replyNoData_ = false;
        retry_->start();
    });
    connect(lookup_, &QTcpSocket::errorOccurred, this, [this] {
        if (lookup_->state() == QAbstractSocket::UnconnectedState)
            retry_->start();
    });
}

quint16 NewsFeed::port(const QString& valueName, quint16 fallback)
{
    bool ok = false;
    const uint number =
        RegistryStore::readString(RegRoot::CurrentUser, portsKey(), valueName).trimmed().toUInt(&ok);
    return ok && number > 0 && number <= 65535 ? quint16(number) : fallback;
}

void NewsFeed::start()
{
    if (level1_->state() == QAbstractSocket::UnconnectedState)
        level1_->connectToHost(QHostAddress::LocalHost, port(QStringLiteral("Level1Port"), 5009));
    if (lookup_->state() == QAbstractSocket::UnconnectedState)
        lookup_->connectToHost(QHostAddress::LocalHost, port(QStringLiteral("LookupPort"), 9100));
}

bool NewsFeed::level1Connected() const
{
    return newsOn_ && level1_->state() == QAbstractSocket::ConnectedState;
}

bool NewsFeed::isSafeSymbol(const QString& symbol)
{
    if (symbol.isEmpty() || symbol.size() > kMaxSymbol)
        return false;
    for (const QChar c : symbol) {
        if (c.unicode() <= ' ' || c.unicode() >= 0x7f || c == QLatin1Char(','))
            return false;
    }
    return true;
}

bool NewsFeed::requestHeadlines(const QString& symbol)
{
    if (!symbol.isEmpty() && !isSafeSymbol(symbol))
        return false;
    queued_.push_back({Request::Headlines, symbol, "NHL," + symbol.toStdString() + "\r\n"});
    sendPending();
    return true;
}

bool NewsFeed::requestStory(const QString& storyId)
{
    bool number = false;
    storyId.toULongLong(&number);
    if (!number)
        return false;
    queued_.push_back({Request::Story, storyId, "NST," + storyId.toStdString() + "\r\n"});
    sendPending();
    return true;
}

void NewsFeed::sendPending()
{
    if (lookup_->state() != QAbstractSocket::ConnectedState)
        return;
    while (!queued_.empty()) {
        lookup_->write(queued_.front().line.data(), qint64(queued_.front().line.size()));
        sent_.push_back(std::move(queued_.front()));
        queued_.pop_front();
    }
}

void NewsFeed::readLevel1()
{
    while (level1_->canReadLine()) {
        const std::string line = lineOf(level1_);
        if (const auto h = NewsHeadline::parse(line)) {
            emit headline(*h);
        } else if (!newsOn_ && line.rfind("S,CURRENT PROTOCOL,", 0) == 0) {
            newsOn_ = true;
            emit level1StateChanged(true);
        }
    }
}

void NewsFeed::readLookup()
{
    while (lookup_->canReadLine()) {
        const std::string line = lineOf(lookup_);
        if (line.rfind("!ENDMSG!", 0) == 0) {
            const QStringList lines = replyLines_;
            const bool noData = replyNoData_;
            replyLines_.clear();
            replyNoData_ = false;
            finishRequest(lines, noData);
        } else if (line.rfind("E,!", 0) == 0) {
            replyNoData_ = true;
        } else {
            replyLines_.append(QString::fromStdString(line));
        }
    }
}

void NewsFeed::finishRequest(const QStringList& lines, bool noData)
{
    if (sent_.empty())
        return; // an answer nobody asked for
    const Request request = std::move(sent_.front());
    sent_.pop_front();
    if (request.kind == Request::Story) {
        emit story(request.key, noData ? QStringList() : lines);
        return;
    }
    std::vector<NewsHeadline> found;
    for (const QString& line : lines) {
        if (auto h = NewsHeadline::parse(line.toStdString()))
            found.push_back(std::move(*h));
    }
    emit headlines(request.key, found);
}
