#pragma once

// What a command-line tool says on stderr while its feed does not answer:
// once when a question goes unanswered (the link is kept and the run goes
// on), once when the feed answers again. A run that ends while the feed does
// not answer ends with a failure status (EndStatus). Any thread may tell.

#include <QMetaObject>
#include <QString>

#include <atomic>

namespace halv {

class FeedLinkState;

class FeedQuietNotice {
public:
    // tool: the program's name, the start of each line it writes.
    explicit FeedQuietNotice(QString tool) : m_tool(std::move(tool)) {}
    ~FeedQuietNotice();
    FeedQuietNotice(const FeedQuietNotice&) = delete;
    FeedQuietNotice& operator=(const FeedQuietNotice&) = delete;

    // Tells what a link state says of its feed from now on, until this goes.
    void Follow(const FeedLinkState& state);

    // seconds > 0: the feed has left a question unanswered so long; 0: it
    // sends again.
    void Tell(int seconds);
    bool IsUnanswered() const { return m_unanswered.load(); }
    // 1, said on stderr, when the run ends while the feed does not answer;
    // 0 otherwise.
    int EndStatus() const;

private:
    QString m_tool;
    QMetaObject::Connection m_following;
    std::atomic<bool> m_unanswered{false};
};

} // namespace halv
