#include "controls/ticker/engine/tickertape.h"

#include "common/splitstring.h"
#include "controls/ticker/engine/tickerconstants.h"
#include "controls/ticker/engine/tickerfilter.h"
#include "controls/ticker/engine/tickerlog.h"
#include "controls/ticker/engine/tickernumbers.h"
#include "feedwire/feedsymbol.h"
#include "outside/corewell/corewell.h"
#include "platform/leadingnumber.h"

#include <algorithm>

namespace halv::ticker {

namespace {

constexpr int kMinFields = 49;
constexpr int kSymbolField = 1;
constexpr int kPriceField = 3;
constexpr int kChangeField = 4;
constexpr int kSizeField = 7;
constexpr int kTimeField = 17;
constexpr int kDisplayCodeField = 46;
constexpr int kDecimalsField = 47;
constexpr int kTimeChars = 8;

} // namespace

void CTickerTape::SetSymbols(const QStringList& fileOrder)
{
    m_display.clear();
    m_records.clear();
    for (const QString& symbol : fileOrder) {
        if (!IsSafeFeedSymbol(symbol.toStdString())) {
            qCInfo(lcTicker) << "a list symbol no feed command can carry was skipped:" << symbol;
            continue;
        }
        USTick record;
        record.symbol = symbol;
        m_records.push_front(record);
    }
    m_firstRecord.clear();
    for (size_t i = 0; i < m_records.size(); ++i)
        if (!m_firstRecord.contains(m_records[i].symbol))
            m_firstRecord.insert(m_records[i].symbol, int(i));
}

QStringList CTickerTape::RecordSymbols() const
{
    QStringList symbols;
    for (const USTick& r : m_records)
        symbols << r.symbol;
    return symbols;
}

int CTickerTape::FindListSymbol(const QString& symbol) const
{
    return m_firstRecord.value(symbol, -1);
}

QString CTickerTape::WatchRequest(bool watch) const
{
    QString request;
    for (const USTick& r : m_records)
        request += (watch ? QLatin1Char('w') : QLatin1Char('r')) + r.symbol + QLatin1Char('\n');
    return request;
}

CTickerTape::Outcome CTickerTape::UpdateQuote(const QString& line, bool displayDecimal, const CTickerFilter& filter)
{
    Outcome outcome;
    QStringList fields;
    SplitString(QLatin1Char(','), line, fields);
    if (fields.size() < kMinFields)
        return outcome;
    const QString& time = fields[kTimeField];
    if (!time.contains(QLatin1Char('T')) && !time.contains(QLatin1Char('t')))
        return outcome;
    const QString& symbol = fields[kSymbolField];
    if (symbol.isEmpty())
        return outcome;
    const int index = FindListSymbol(symbol);
    if (index < 0)
        return outcome;
    USTick tick = m_records[size_t(index)];

    const int decimals = fields[kDecimalsField].isEmpty() ? 0 : Atoi(QStringView(fields[kDecimalsField]));
    int code = fields[kDisplayCodeField].isEmpty() ? 10 + decimals : Atoi(QStringView(fields[kDisplayCodeField]));
    if (displayDecimal)
        code = decimals != 0 ? 10 + decimals : 0;

    tick.time = time.left(kTimeChars);
    // One trade a second for the whole list: the strip takes about a second
    // to move a tick in, so more would only pile up behind it.
    if (tick.time == m_lastTradeTime)
        return outcome;
    outcome.accepted = true;
    m_lastTradeTime = tick.time;

    if (const QString& field = fields[kPriceField]; !field.isEmpty()) {
        const QString text = Corewell::FormatPrice(Atof(QStringView(field)), code);
        tick.priceDirection = TickerNumbers::DirectionText(TickerNumbers::CompareNumberTexts(text, tick.price));
        tick.price = text;
    }
    if (const QString& field = fields[kSizeField]; !field.isEmpty()) {
        const QString text = TickerNumbers::GroupThousands(field);
        tick.sizeDirection = TickerNumbers::DirectionText(TickerNumbers::CompareNumberTexts(
            TickerNumbers::KeepDigits(text), TickerNumbers::KeepDigits(tick.size)));
        tick.size = text;
    }
    if (const QString& field = fields[kChangeField]; !field.isEmpty()) {
        QString text = field;
        if (!text.contains(QLatin1String("UNC")))
            text = Corewell::FormatPrice(Atof(QStringView(text)), code);
        const QString& now = text == ticker::kUnchanged ? QStringLiteral("0.0") : text;
        tick.changeDirection = TickerNumbers::DirectionText(TickerNumbers::CompareNumberTexts(now, tick.change));
        tick.change = text;
    }

    m_records[size_t(index)] = tick;
    outcome.tradeText = QStringLiteral("%1 %2 @ %3    (%4)").arg(tick.symbol, tick.size, tick.price, tick.change);
    if (!filter.IsOn() || filter.PassesFilter(tick.symbol, tick.price, tick.size, tick.change)) {
        m_queue.push_back(tick);
        m_queue.back().queuedAt = m_clock ? m_clock() : 0;
        outcome.queued = true;
        DropStale();
    }
    if (int(m_display.size()) > ticker::kMaxDisplayTicks)
        m_display.pop_back();
    return outcome;
}

void CTickerTape::ClearTicks()
{
    m_display.clear();
    ClearQueue();
}

void CTickerTape::DropStale()
{
    const qint64 now = m_clock ? m_clock() : 0;
    while (int(m_queue.size()) > ticker::kMaxQueuedTicks ||
           (m_queue.size() > 1 && now - m_queue.front().queuedAt > ticker::kMaxQueuedMs)) {
        m_queue.pop_front();
        if (m_dropped++ == 0)
            qCInfo(lcTicker) << "trades come faster than the strip scrolls: the oldest queued ones are dropped";
    }
}

bool CTickerTape::ScrollStep(int cellPixels, int shift, int direction)
{
    shift = std::max(1, shift);
    bool draw = false;
    m_started = false;
    if (m_steps > 0) {
        m_offset += direction == 1 ? -shift : shift;
        draw = true;
    } else if (!m_queue.empty()) {
        DropStale();
        m_display.push_front(m_queue.front());
        m_queue.pop_front();
        m_currentTickTime = m_display.front().time;
        m_steps = cellPixels / shift;
        m_offset = direction == 1 ? cellPixels : 0;
        m_started = true;
    }
    m_steps = std::max(0, m_steps - 1);
    return draw;
}

} // namespace halv::ticker
