/*
 * Keeps alerts by symbol in two tables: a live one that is checked against values and news, and an
 * edit one for changes not yet in force. CopyAlerts replaces one with the other. An alert is
 * addressed by symbol, index and table, and Find checks that address. CheckAlert and
 * CheckNewsAlerts disable an alert as it fires and build a comma-separated text; ResetAlert or
 * SetAlertEnabled arms it again. ReadAlerts and WriteAlerts convert the live table from and to one
 * string, carrying along entries that could not be read.
 */
#include "quoteboard/core/alertsmap.h"

#include "platform/windowbus.h"
#include "quoteboard/core/columnmap.h"
#include "quoteboard/core/quoteboardconstants.h"
#include "quoteboard/core/quoteboardlog.h"
#include "quoteboard/core/valuetext.h"

#include <QStringList>

namespace halv {

using namespace qb;

namespace {

QString Flag(bool on)
{
    return Text(on ? kTrue : kFalse);
}

// "%lf" of a value.
QString Number(double value)
{
    return QString::asprintf("%lf", value);
}

// In the saved text a comma parts the fields and a semicolon ends the alert, so neither may stay
// inside a field: "a,b;c.wav" becomes "abc.wav".
QString WithoutSeparators(QString text)
{
    text.remove(QLatin1Char(','));
    text.remove(QLatin1Char(';'));
    return text;
}

} // namespace

bool IsUsableEmailAddress(const QString& address)
{
    return !address.contains(QLatin1Char(',')) && !address.contains(QLatin1Char(';'));
}

QString GetOperationText(int operation)
{
    switch (operation) {
    case kEqualTo: return QStringLiteral("equal to");
    case kGreaterThan: return QStringLiteral("greater than");
    case kGreaterOrEqual: return QStringLiteral("greater than or equal to");
    case kLessThan: return QStringLiteral("less than");
    case kLessOrEqual: return QStringLiteral("less than or equal to");
    default: return {};
    }
}

QString GetOperationSymbol(int operation)
{
    switch (operation) {
    case kGreaterThan: return QStringLiteral(">");
    case kGreaterOrEqual: return QStringLiteral(">=");
    case kLessThan: return QStringLiteral("<");
    case kLessOrEqual: return QStringLiteral("<=");
    default: return QStringLiteral("=");
    }
}

int ParseOperation(const QString& text)
{
    // Relies on the codes from kGreaterThan to kLessOrEqual being consecutive. Text that matches
    // nothing also ends up as kEqualTo, so a caller that must refuse it has to check the text
    // itself, as ReadAlert does.
    for (int op = kGreaterThan; op <= kLessOrEqual; ++op)
        if (text == GetOperationText(op) || text == GetOperationSymbol(op))
            return op;
    return kEqualTo;
}

CAlertsMap::CAlertsMap(const CColumnMap* columns) : m_columns(columns) {}

CAlertsMap::~CAlertsMap() = default;

// Gives null for a table other than the two, an unknown symbol or an index out of range. The
// negative test comes before the cast, since -1 would become a huge size_t. Alerts sit behind
// their own pointers, so the result stays valid when AddAlert grows the list, but not once that
// alert is removed.
CAlertsMap::A_INFO* CAlertsMap::Find(const QString& symbol, int index, int table) const
{
    if (table != kLive && table != kEdit)
        return nullptr;
    const auto it = m_tables[table].find(symbol);
    if (it == m_tables[table].end() || index < 0 || size_t(index) >= it->second.size())
        return nullptr;
    return it->second[size_t(index)].get();
}

void CAlertsMap::AddAlert(const QString& symbol, const A_INFO& alert, int table)
{
    if (table != kLive && table != kEdit)
        return;
    Alerts& alerts = m_tables[table][symbol];
    for (const auto& a : alerts) {
        // Field, operation, threshold and the zero rule together identify an alert. A match takes
        // over just the enabled state and keeps its stored sound and mail settings.
        if (a->field == alert.field && a->operation == alert.operation && a->threshold == alert.threshold
            && a->skipZeroValues == alert.skipZeroValues) {
            a->enabled = alert.enabled;
            return;
        }
    }
    auto added = std::make_unique<A_INFO>(alert);
    added->soundFile = WithoutSeparators(added->soundFile);
    // An address is never changed here: one that holds a separator is kept
    // as stored, flagged by the alert editor and never mailed to.
    alerts.push_back(std::move(added));
}

void CAlertsMap::RemoveSymbolAlerts(const QString& symbol, int table)
{
    if (table == kLive || table == kEdit)
        m_tables[table].erase(symbol);
}

void CAlertsMap::RemoveAlert(const QString& symbol, int index, int table)
{
    // Checked first because the [] below would create an entry for an unknown symbol.
    if (!Find(symbol, index, table))
        return;
    Alerts& alerts = m_tables[table][symbol];
    // Later alerts of the symbol move down by one: with three alerts, removing index 1 turns the
    // old index 2 into 1, so indexes taken before the call no longer fit.
    alerts.erase(alerts.begin() + index);
    if (alerts.empty())
        m_tables[table].erase(symbol);
}

void CAlertsMap::ClearAlerts(int table)
{
    if (table == kLive || table == kEdit)
        m_tables[table].clear();
    // The entries that could not be read belong to the live table, as WriteAlerts saves them with
    // it.
    if (table == kLive)
        m_kept.clear();
}

void CAlertsMap::SetAlertEnabled(const QString& symbol, int index, bool enabled, int table)
{
    if (A_INFO* a = Find(symbol, index, table))
        a->enabled = enabled;
}

void CAlertsMap::CopyAlerts(int target)
{
    if (target != kLive && target != kEdit)
        return;
    const int source = target == kLive ? kEdit : kLive;
    // Cleared directly and not through ClearAlerts, which would also drop the unread entries in
    // m_kept when the live table is the target.
    m_tables[target].clear();
    for (const auto& [symbol, alerts] : m_tables[source])
        for (const auto& a : alerts)
            AddAlert(symbol, *a, target);
}

int CAlertsMap::GetAlertCount(const QString& symbol, int table) const
{
    if (table != kLive && table != kEdit)
        return 0;
    const auto it = m_tables[table].find(symbol);
    return it == m_tables[table].end() ? 0 : int(it->second.size());
}

std::optional<CAlertsMap::A_INFO> CAlertsMap::GetAlert(const QString& symbol, int index) const
{
    // Reads the edit table and hands out a copy, so changing the result does not change the stored
    // alert.
    const A_INFO* a = Find(symbol, index, kEdit);
    return a ? std::optional<A_INFO>(*a) : std::nullopt;
}

const CAlertsMap::A_INFO* CAlertsMap::Alert(const QString& symbol, int index, int table) const
{
    return Find(symbol, index, table);
}

bool CAlertsMap::HasEnabledAlert(const QString& symbol) const
{
    const auto it = m_tables[kLive].find(symbol);
    if (it == m_tables[kLive].end())
        return false;
    for (const auto& a : it->second)
        if (a->enabled)
            return true;
    return false;
}

QString CAlertsMap::FieldName(int field) const
{
    // An ordinary field is stored as the column id less one: id 7 is kept as 6, and 6 + 1 finds
    // the name of column 7 again.
    return m_columns ? m_columns->GetName(field + 1) : QString();
}

QString CAlertsMap::FiredAlertText(const QString& symbol, int index, double value, double last, double bid,
                                   double ask) const
{
    const A_INFO* a = Find(symbol, index, kLive);
    if (!a)
        return {};
    // Collects the other thresholds on the same field, whatever their operation or enabled state,
    // with a "-" after each: 10 and 12.5 give "10.000000-12.500000-". Find has succeeded, so at()
    // cannot miss the symbol.
    QString thresholds;
    for (const auto& other : m_tables[kLive].at(symbol))
        if (other->field == a->field && other->threshold != a->threshold)
            thresholds += Number(other->threshold) + QLatin1Char('-');
    // Texts are joined, never printed through a format, so they stay whole.
    const QStringList fields = {GetOperationText(a->operation), symbol, Number(value), Number(last), Number(bid),
                                Number(ask), Number(a->threshold), FieldName(a->field), QString::number(a->sound),
                                QString::number(int(a->repeatSound)), QString::number(int(a->sendEmail)),
                                QString::number(int(a->omitEmailBody)), a->soundFile,
                                IsUsableEmailAddress(a->emailAddress) ? a->emailAddress : QString(),
                                QString::number(index), thresholds};
    // The last of the sixteen fields is followed by a comma too. An address holding a separator
    // has gone in as empty, so it cannot shift the index and thresholds behind it.
    return fields.join(QLatin1Char(',')) + QLatin1Char(',');
}

bool CAlertsMap::CheckAlert(const QString& symbol, int index, double value, double last, double bid, double ask)
{
    A_INFO* a = Find(symbol, index, kLive);
    // A fired alert stays quiet until it is enabled again.
    if (!a || !a->enabled)
        return false;
    // With this rule on, a "less than 5" alert ignores a value of 0 but fires at 4.
    if (a->skipZeroValues && value == 0.0)
        return false;
    bool holds = false;
    // Values are compared exactly, without a tolerance. At a threshold of 10, a value of 10 fires
    // "=", ">=" and "<=" but not ">" or "<".
    switch (a->operation) {
    case kEqualTo: holds = value == a->threshold; break;
    case kGreaterThan: holds = value > a->threshold; break;
    case kGreaterOrEqual: holds = value >= a->threshold; break;
    case kLessThan: holds = value < a->threshold; break;
    case kLessOrEqual: holds = value <= a->threshold; break;
    default: break;
    }
    if (!holds)
        return false;
    const QString text = FiredAlertText(symbol, index, value, last, bid, ask);
    // The alert is spent whether or not the text reaches the frame: a failed post is logged and
    // the result is still true.
    a->enabled = false;
    if (m_frame != kNoWindow && !WindowBus::instance().postText(m_frame, WM_ALERT_FIRED, text))
        qCWarning(lcQuoteboard, "fired alert of %s not delivered to the main frame", qUtf8Printable(symbol));
    return true;
}

QStringList CAlertsMap::CheckNewsAlerts(const QString& symbols, int newsId)
{
    QStringList fired;
    for (const QString& symbol : symbols.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const auto it = m_tables[kLive].find(symbol);
        if (it == m_tables[kLive].end())
            continue;
        for (size_t i = 0; i < it->second.size(); ++i) {
            A_INFO& a = *it->second[i];
            // Field and enabled state alone decide, as news has no value to compare. A symbol
            // listed twice does not fire twice, since the first pass has disabled its alerts.
            if (a.field != newsId || !a.enabled)
                continue;
            a.enabled = false;
            // Keeps the field order of FiredAlertText, with an empty operation, zeros for the five
            // numbers and no other thresholds. The texts go back to the caller and are not posted
            // here.
            const QStringList fields = {QString(), symbol, Number(0), Number(0), Number(0), Number(0), Number(0),
                                        QString::fromUtf8(qb::kNewsName.data(), qsizetype(qb::kNewsName.size())),
                                        QString::number(a.sound), QString::number(int(a.repeatSound)),
                                        QString::number(int(a.sendEmail)), QString::number(int(a.omitEmailBody)),
                                        a.soundFile, a.emailAddress, QString::number(i), QString()};
            fired << fields.join(QLatin1Char(',')) + QLatin1Char(',');
        }
    }
    return fired;
}

QString CAlertsMap::ResetAlert(const QString& text)
{
    // "XYZ,0,12.5" sets the first live alert of XYZ to 12.5 and enables it. The symbol is returned
    // even when there is no such alert.
    QStringView rest(text);
    const QString symbol = TakeItem(rest, QLatin1Char(',')).toString();
    const int index = ItemInt(TakeItem(rest, QLatin1Char(',')));
    if (A_INFO* a = Find(symbol, index, kLive)) {
        a->threshold = ItemDouble(rest);
        a->enabled = true;
    }
    return symbol;
}

QString CAlertsMap::WriteAlerts() const
{
    QString text;
    // An entry has eleven parts, for example
    // "XYZ:Last,>,10.000000,TRUE,FALSE,0,FALSE,,FALSE,FALSE,;" without sound file and address.
    // ReadAlert takes them in this order, so the two must change together.
    for (const auto& [symbol, alerts] : m_tables[kLive])
        for (const auto& a : alerts)
            text += symbol + QLatin1Char(':')
                + QStringList{FieldName(a->field), GetOperationSymbol(a->operation), Number(a->threshold),
                              Flag(a->enabled), Flag(a->skipZeroValues), QString::number(a->sound),
                              Flag(a->repeatSound), a->soundFile, Flag(a->sendEmail), Flag(a->omitEmailBody),
                              a->emailAddress}
                      .join(QLatin1Char(','))
                + QLatin1Char(';');
    for (const QString& entry : m_kept)
        text += entry + QLatin1Char(';');
    return text;
}

// Adds to the live table without clearing it first; an alert that is already there is merged by
// AddAlert.
void CAlertsMap::ReadAlerts(QStringView text)
{
    int kept = 0;
    while (!text.isEmpty()) {
        const QStringView entry = TakeItem(text, QLatin1Char(';'));
        if (entry.isEmpty())
            continue;
        std::optional<A_INFO> alert;
        const QString symbol = ReadAlert(entry, alert);
        if (!alert) {
            // Kept for the next save: the file reader names them to the user.
            m_kept << entry.toString();
            ++kept;
            continue;
        }
        AddAlert(symbol, *alert, kLive);
    }
    if (kept > 0)
        qCWarning(lcQuoteboard, "Alerts: %d alert(s) not understood, kept as they are", kept);
}

// out is filled once the parts have passed their checks. If it stays empty, the returned symbol is
// empty too and ReadAlerts keeps the entry as text.
QString CAlertsMap::ReadAlert(QStringView entry, std::optional<A_INFO>& out) const
{
    out.reset();
    const qsizetype colon = entry.indexOf(QLatin1Char(':'));
    const QString symbol = colon < 0 ? QString() : entry.left(colon).toString();
    if (symbol.isEmpty())
        return {};
    QStringView rest = entry.mid(colon + 1);
    bool ended = false;
    // A part up to its ","; the last one ends the entry.
    auto next = [&]() -> QStringView {
        const bool closed = rest.contains(QLatin1Char(','));
        // Stays true once a part had no comma behind it; the checks below use it to tell a
        // complete form from one cut short.
        ended = ended || !closed;
        return TakeItem(rest, QLatin1Char(','));
    };
    // A later part: without its "," it reads as empty and leaves the rest.
    auto later = [&]() -> QStringView {
        return rest.contains(QLatin1Char(',')) ? TakeItem(rest, QLatin1Char(',')) : QStringView();
    };
    // A flag is TRUE or FALSE; a later one may be empty (FALSE).
    auto flag = [](QStringView part, bool emptyAllowed) -> std::optional<bool> {
        if (part == Text(kTrue))
            return true;
        if (part == Text(kFalse) || (emptyAllowed && part.isEmpty()))
            return false;
        return std::nullopt;
    };
    A_INFO a;
    const QString name = next().toString();
    // Tested before FindId because a news alert stores kNewsId itself, not a column id less one.
    if (name == Text(kNewsName) || (m_columns && (name == m_columns->GetName(kNewsId)
                                                  || name == m_columns->GetName(kLatestHeadlineId)))) {
        a.field = kNewsId;
    } else {
        const int id = m_columns ? m_columns->FindId(name) : -1;
        // Ids below 1 are refused, as the stored field would be negative. Without a column map
        // that covers every name that is not the news name.
        if (id < 1)
            return {};
        a.field = id - 1;
    }
    if (ended)
        return {};
    const QString operation = next().toString();
    a.operation = ParseOperation(operation);
    // Unknown text also comes back as kEqualTo, so the text is compared again to tell a real "="
    // from, say, "?".
    if (a.operation == kEqualTo && operation != GetOperationSymbol(kEqualTo) && operation != GetOperationText(kEqualTo))
        return {};
    if (ended)
        return {};
    const std::optional<double> threshold = WholeDouble(next());
    if (!threshold || ended)
        return {};
    a.threshold = *threshold;
    const std::optional<bool> enabled = flag(next(), false);
    if (!enabled)
        return {};
    a.enabled = *enabled;
    // Four parts, as in "XYZ:Last,>,10,TRUE". The zero rule is switched on, and the sound and mail
    // settings keep their A_INFO defaults.
    if (ended) {
        // The short form of the older lists.
        a.skipZeroValues = true;
        out = a;
        return symbol;
    }
    const std::optional<bool> skipZero = flag(next(), false);
    if (!skipZero)
        return {};
    a.skipZeroValues = *skipZero;
    if (!ended) {
        // These reads must stay in order, since a later() call takes the next part off rest.
        // "2,TRUE,a.wav,user" gives sound 2, repeat on, file a.wav, both mail flags off and "user"
        // as the address.
        const QStringView sound = later();
        const std::optional<int> soundNumber = sound.isEmpty() ? std::optional<int>(0) : WholeInt(sound);
        const std::optional<bool> repeat = flag(later(), true);
        a.soundFile = later().toString();
        const std::optional<bool> mail = flag(later(), true);
        const std::optional<bool> omitBody = flag(later(), true);
        if (!soundNumber || !repeat || !mail || !omitBody)
            return {};
        a.sound = *soundNumber;
        a.repeatSound = *repeat;
        a.sendEmail = *mail;
        a.omitEmailBody = *omitBody;
        // Whatever is left is the address, commas included, so an address with a comma is read
        // back whole.
        a.emailAddress = rest.toString();
    }
    out = a;
    return symbol;
}

} // namespace halv
