#pragma once

// The ticks of one watch list without a window: a record per symbol with its
// latest trade, the queue of trades waiting to scroll in (bounded: a flood,
// or ticks left waiting too long behind newer ones, drop their oldest and
// are counted), the ticks on screen, and the scroll arithmetic that moves a
// new tick in one cell.

#include "controls/ticker/engine/ustick.h"

#include <QHash>
#include <QStringList>

#include <chrono>
#include <deque>
#include <functional>
#include <string_view>

namespace halv::ticker {

class CTickerFilter;

class CTickerTape {
public:
    // The list's symbols in file order; the records hold them in reverse.
    // Symbols no feed command can carry are skipped. Empties the screen.
    void SetSymbols(const QStringList& fileOrder);
    const std::deque<USTick>& Records() const { return m_records; }
    QStringList RecordSymbols() const;
    void ClearRecords()
    {
        m_records.clear();
        m_firstRecord.clear();
    }
    // Index from the head of the first record of exactly that symbol, or -1.
    int FindListSymbol(const QString& symbol) const;
    // One request with a "w" (watch) or "r" (unwatch) line per record, head
    // first; empty without records.
    QString WatchRequest(bool watch) const;

    struct Outcome {
        bool accepted = false; // a trade with a new time for the whole list
        bool queued = false;
        QString tradeText;     // "SYM size @ price    (change)" of an accepted trade
    };
    // A feed quote line (Latin-1 bytes, as the feed sends them): a trade of a
    // listed symbol updates its record and is queued when it passes the
    // filter (when the filter is on). At full feed rate nearly every line is
    // turned away (a second already shown, or a symbol not listed), so that
    // is found without a copy of the line.
    Outcome UpdateQuote(std::string_view line, bool displayDecimal, const CTickerFilter& filter);
    Outcome UpdateQuote(const QString& line, bool displayDecimal, const CTickerFilter& filter);

    // Empties the screen and the queue.
    void ClearTicks();
    void ClearQueue() { m_queue.clear(); }
    int Queued() const { return int(m_queue.size()); }
    qint64 Dropped() const { return m_dropped; }
    const std::deque<USTick>& Queue() const { return m_queue; }
    const std::deque<USTick>& Display() const { return m_display; }

    // One scroll step over cells cellPixels wide, shift pixels a step, in
    // direction 1 (left to right) or 2 (right to left): true when the strip
    // must be drawn; a new tick starts to move in when none is under way.
    bool ScrollStep(int cellPixels, int shift, int direction);
    int ScrollOffset() const { return m_offset; }
    int StepsRemaining() const { return m_steps; }
    // Whether the last step started a new tick.
    bool TickStarted() const { return m_started; }

    // Milliseconds of a steady clock, for the age of queued ticks; tests set their own.
    using Clock = std::function<qint64()>;
    void SetClock(Clock clock) { m_clock = std::move(clock); }

    const QString& LastTradeTime() const { return m_lastTradeTime; }
    const QString& CurrentTickTime() const { return m_currentTickTime; }

private:
    void DropStale();

    std::deque<USTick> m_records; // one per symbol, reverse file order
    QHash<QString, int> m_firstRecord; // symbol -> index of its first record from the head: a long list is not searched
    std::deque<USTick> m_queue;   // oldest at the head
    std::deque<USTick> m_display; // newest at the head
    qint64 m_dropped = 0;
    QString m_lastTradeTime;
    QString m_currentTickTime;
    int m_offset = 0;
    int m_steps = 0;
    bool m_started = false;
    Clock m_clock = [] {
        return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count());
    };
};

} // namespace halv::ticker
