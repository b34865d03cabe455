/*
 * Turns the feed's time lines into one market state and signals its changes. A line is parsed
 * strictly and checked against the exchange's hours; the answer takes the same path as a direct
 * report, which swaps an atomic and stays quiet when nothing changed.
 */
#include "common/marketsessionstate.h"

#include "common/commonlog.h"
#include "feedwire/exchangehours.h"
#include "feedwire/exchangetime.h"

#include <QDate>

namespace halv {

namespace {

// Digits only: a time line is the feed's own, anything else is not read.
std::optional<int> Digits(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    int n = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        // Cannot overflow: the callers pass at most four digits.
        n = n * 10 + (c - '0');
    }
    return n;
}

} // namespace

MarketSessionState::MarketSessionState(QObject* parent) : QObject(parent) {}

std::optional<bool> MarketSessionState::OpenAtFeedTime(std::string_view line)
{
    // "T,YYYYMMDD HH:MM:SS", seconds optionally with a fraction.
    if (line.size() < 19 || line.substr(0, 2) != "T," || line[10] != ' ' || line[13] != ':' || line[16] != ':')
        return std::nullopt;
    // The length check above keeps these fixed positions inside the line.
    const auto year = Digits(line.substr(2, 4)), month = Digits(line.substr(6, 2)), day = Digits(line.substr(8, 2));
    const auto hour = Digits(line.substr(11, 2)), minute = Digits(line.substr(14, 2)),
               second = Digits(line.substr(17, 2));
    if (!year || !month || !day || !hour || !minute || !second || *hour > 23 || *minute > 59 || *second > 59)
        return std::nullopt;
    const QDate date(*year, *month, *day);
    if (!date.isValid())
        return std::nullopt;
    // Qt counts Monday 1 to Sunday 7, so % 7 makes Sunday 0; 09:30:00 becomes (9 * 60 + 30) * 60 =
    // 34200 seconds.
    return ExchangeOpenAt(date.dayOfWeek() % 7, (*hour * 60 + *minute) * 60 + *second);
}

void MarketSessionState::ReportFeedTime(std::string_view line)
{
    // The feed's clock is the exchange's date for every window of the process.
    ExchangeTime::ReportFeedTime(line);
    // Tests whether there is an answer, not its value: a closed market gets in too.
    if (const auto open = OpenAtFeedTime(line))
        SetOpen(*open);
}

QString MarketSessionState::ClosedText()
{
    return QStringLiteral("Market closed");
}

void MarketSessionState::Set(State state)
{
    // Swapping in one step lets only one of two threads reporting the same change emit it.
    const State before = m_state.exchange(state);
    if (before == state)
        return;
    qCInfo(lcFeedSocket, "market %s", state == State::Open ? "open" : state == State::Closed ? "closed" : "state unknown");
    emit changed(state);
}

} // namespace halv
