#pragma once

// Whether the feed's market is open, as a window shows it, the same in every
// window. It sits beside the lost-link state (common/feedlinkstate.h): the
// owner of a link reports what the feed says, the windows that show live
// trading watch it.
//
//   owner:  SetOpen(open) from the feed's market-open and market-closed
//           lines, or ReportFeedTime(line) with the feed's time line
//           "T,YYYYMMDD HH:MM:SS" (the exchange's own Eastern clock);
//           SetUnknown() when the link goes. Any thread may report.
//   window: connect(&state, &MarketSessionState::changed, ...); while
//           IsClosed(), say ClosedText() where the window says its state and
//           keep the session's values as they are. A lost link says more, so
//           the lost-link text wins while the link is down.
//
// Nothing is known until the feed has said it: a window says nothing then.

#include <QObject>
#include <QString>

#include <atomic>
#include <optional>
#include <string_view>

namespace halv {

class MarketSessionState : public QObject {
    Q_OBJECT
public:
    enum class State { Unknown, Open, Closed };

    explicit MarketSessionState(QObject* parent = nullptr);

    State state() const { return m_state.load(); }
    bool IsClosed() const { return state() == State::Closed; }

    void SetOpen(bool open) { Set(open ? State::Open : State::Closed); }
    void SetUnknown() { Set(State::Unknown); }
    // A line that is no time line, or does not read, changes nothing.
    void ReportFeedTime(std::string_view line);

    // Whether the exchange is open at the time of a feed time line; nothing
    // for a line that is not one.
    static std::optional<bool> OpenAtFeedTime(std::string_view line);

    // What a window says while the market is closed.
    static QString ClosedText();

signals:
    void changed(halv::MarketSessionState::State state);

private:
    void Set(State state);

    std::atomic<State> m_state{State::Unknown};
};

} // namespace halv
