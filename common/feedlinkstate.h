#pragma once

// The state of a feed link as a window shows it, the same in every window.
// The owner of a link (a socket, a store, a request thread) holds one and
// reports to it; the windows that live on that link watch it:
//
//   owner:  SetLive() once the link carries data (and again at the first
//           line after a question went unanswered), SetUnanswered(seconds)
//           while a question asked of a quiet feed has had no answer (the
//           link stays open), SetLost() when it closes under its windows,
//           SetAbsent() when it cannot be made at all; any thread may
//           report, and read IsStale(), IsDown() or StatusText().
//   window: connect(&state, &FeedLinkState::changed, this, ...); while
//           IsStale(), put StatusText() in the status part or caption and
//           MarkStale(values) the widget with the values (or paint cell texts
//           in StaleColor()); a live link clears both, and may come after
//           Unanswered: the same window goes on with the same link.
//           IsDown() alone means the link itself is gone.
//
// Nothing here reconnects: a window comes back by being closed and opened,
// which makes a new link to the ports the registry names then, unless it
// offers a command that makes the link again (SetComesBackBy).

#include <QColor>
#include <QObject>
#include <QString>

#include <atomic>

class QWidget;

namespace halv {

class FeedLinkState : public QObject {
    Q_OBJECT
public:
    enum class State {
        Connecting, // not up yet: nothing shown is stale
        Live,
        Lost,       // was up and went away
        Absent,     // could not be made: no feed runs on its port
        Unanswered, // up, but the feed has not answered a question: stale, kept
    };

    explicit FeedLinkState(QObject* parent = nullptr);

    State state() const { return m_state.load(); }
    bool IsDown() const { return IsDown(state()); }
    static bool IsDown(State state) { return state == State::Lost || state == State::Absent; }
    // What the window shows is not live: the link is down or the feed does
    // not answer.
    bool IsStale() const { return IsStale(state()); }
    static bool IsStale(State state) { return IsDown(state) || state == State::Unanswered; }
    // Whole seconds since the link's last line, while Unanswered.
    int UnansweredSeconds() const { return m_unansweredSeconds.load(); }

    // What a window says while its values are stale; empty otherwise.
    QString StatusText() const;
    // The same in fewer words, for a window with little room.
    QString BriefText() const;
    static QString StatusText(State state);
    static QString LostText();
    static QString AbsentText();
    static QString UnansweredText(int seconds);
    // A window that makes its link again by a command of its own says how,
    // in place of closing and reopening it ("the next Get Data connects
    // again"). Set once, before the link reports.
    void SetComesBackBy(const QString& how) { m_comesBackBy = how; }
    // A window with more than one link names the one that is down ("headline
    // link"), in place of "feed link". Set once, before the link reports.
    void SetLinkName(const QString& name) { m_linkName = name; }

    void SetConnecting() { Set(State::Connecting); }
    void SetLive() { Set(State::Live); }
    void SetLost() { Set(State::Lost); }
    void SetAbsent() { Set(State::Absent); }
    // The feed has sent nothing for `seconds`, a question included; told
    // again as the seconds grow (changed is emitted when they change).
    // Ignored once the link is down.
    void SetUnanswered(int seconds);
    // What a link's send guard tells of its question (AskWhenQuiet in
    // feedwire/socketsendguard.h): seconds unanswered, or 0 when the feed
    // sends again, which makes an unanswered link live (nothing else).
    void SetQuiet(int seconds);
    // A link that was up once is lost, one that never came up absent.
    void SetDown()
    {
        const State now = state();
        Set(now == State::Live || now == State::Lost || now == State::Unanswered ? State::Lost : State::Absent);
    }

    // Greys a widget and everything in it (stale true), or shows it as it is.
    static void MarkStale(QWidget* values, bool stale);
    static bool IsMarkedStale(const QWidget* values);
    // The text colour of a value a window paints itself while its link is down.
    static QColor StaleColor();

signals:
    void changed(halv::FeedLinkState::State state);

private:
    void Set(State state);
    static QString Compose(State state, const QString& link, const QString& how, int seconds = 0);

    std::atomic<State> m_state{State::Connecting};
    std::atomic<int> m_unansweredSeconds{0};
    QString m_comesBackBy;
    QString m_linkName;
};

} // namespace halv
