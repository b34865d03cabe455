#pragma once

// The news program's two links to the local feed client on 127.0.0.1: the
// level-1 port for live headlines ("S,NEWSON") and the lookup port for a
// symbol's earlier headlines ("NHL,<symbol>") and stories ("NST,<id>").
// Ports are read as every client reads them (feedwire/feedports.h).
// A link that is refused or lost is tried again every few seconds. Both keep
// the guards of every feed link (feedwire/socketsendguard.h): a feed that
// takes none of what is sent for the stall time, or sends a line too long,
// is a lost link.

#include "newsheadline.h"

#include "feedwire/feedports.h"
#include "feedwire/linecutter.h"
#include "feedwire/socketsendguard.h"
#include "platform/straightreadturn.h"

#include <QObject>
#include <QStringList>
#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QTcpSocket;
class QTimer;

class NewsFeed : public QObject {
    Q_OBJECT
public:
    explicit NewsFeed(QObject* parent = nullptr);
    ~NewsFeed() override;

    // Connects both links (again) to the ports in the registry.
    void start();
    // Connected, with the feed sending headlines.
    bool level1Connected() const;
    bool lookupConnected() const;
    // How long the lookup link's bytes may wait with none taken (the feed
    // links' stall time unless set).
    void setSendStallAfter(std::chrono::milliseconds after) { lookupGuard_.SetStallAfter(after); }

    // Queued on the lookup link and sent once it is up. A symbol that could
    // add a command (blank, comma, control character) is refused: false.
    bool requestHeadlines(const QString& symbol);
    bool requestStory(const QString& storyId);

    // The port a link connects to, read as every client reads it.
    static quint16 port(halv::FeedPort which);

    // What a feed command may carry as a symbol: the feed's symbol check, and
    // at most 40 characters.
    static bool isSafeSymbol(const QString& symbol);

signals:
    void headline(const NewsHeadline& headline);
    // The reply to requestHeadlines, oldest first.
    void headlines(const QString& symbol, const std::vector<NewsHeadline>& headlines);
    // The story's lines; empty when the feed has no such story.
    void story(const QString& storyId, const QStringList& lines);
    void level1StateChanged(bool connected);

private:
    struct Request {
        enum Kind { Headlines, Story } kind;
        QString key; // the symbol or the story id
        std::string line;
    };

    void readLevel1();
    void readLookup();
    void readLines(QTcpSocket* socket, halv::LineCutter& lines, halv::StraightReadTurn& turn,
                   halv::SocketSendGuard& guard, void (NewsFeed::*onLine)(std::string_view));
    void level1Line(std::string_view line);
    void lookupLine(std::string_view line);
    void finishRequest(const QStringList& lines, bool noData);
    void sendPending();

    QTcpSocket* level1_;
    QTcpSocket* lookup_;
    QTimer* retry_;
    std::unique_ptr<halv::LineCutter> level1Lines_;
    std::unique_ptr<halv::LineCutter> lookupLines_;
    std::deque<Request> queued_; // not yet sent
    std::deque<Request> sent_;   // waiting for their "!ENDMSG!"
    QStringList replyLines_;
    bool replyNoData_ = false;
    bool newsOn_ = false;
    halv::StraightReadTurn level1Turn_{[this] { readLevel1(); }};
    halv::StraightReadTurn lookupTurn_{[this] { readLookup(); }};
    // A fault drops the link, told as a lost one: what was asked is asked
    // again on the next.
    halv::SocketSendGuard level1Guard_{[this](int) { level1_->abort(); }};
    halv::SocketSendGuard lookupGuard_{[this](int) { lookup_->abort(); }};
};
