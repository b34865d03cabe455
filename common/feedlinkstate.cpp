/*
 * Carries a feed link's state from the threads that report it to the windows that show it, as text
 * and as greyed widgets. Reports end in Set, SetUnanswered or SetQuiet, which change one atomic
 * state and emit changed when the state or the unanswered seconds differ. The status sentences are
 * built from that state in Compose. MarkStale greys a widget through a graphics effect, which it
 * later recognises by its object name.
 */
#include "common/feedlinkstate.h"

#include "common/commonlog.h"

#include <QAbstractScrollArea>
#include <QGraphicsEffect>
#include <QPainter>
#include <QWidget>

namespace halv {

namespace {

constexpr char kStaleEffectName[] = "staleValues";
// Light enough to tell from live values at a glance, still readable on white.
constexpr int kStaleGrey = 166;
// Black text fades to the grey that windows painting their own cells use.
constexpr qreal kStaleOpacity = 1.0 - kStaleGrey / 255.0;

// Draws what it covers without colour and half faded: text turns grey, and
// colours that carry meaning (up, down, alerts) go with the link.
class StaleEffect : public QGraphicsEffect {
public:
    explicit StaleEffect(const QColor& background) : m_background(background) {}

protected:
    void draw(QPainter* painter) override
    {
        QPoint offset;
        const QPixmap source = sourcePixmap(Qt::DeviceCoordinates, &offset);
        const QImage grey = source.toImage().convertToFormat(QImage::Format_Grayscale8);
        painter->save();
        // The pixmap and its offset are in device coordinates, so a transform left on the painter
        // would move or scale the picture a second time.
        painter->setWorldTransform(QTransform());
        // Faded towards the window's own background, not whatever lies behind.
        painter->fillRect(QRect(offset, grey.size()), m_background);
        // Black at opacity 1 - 166/255, about 0.35, over white 255 gives 166, the same grey as
        // StaleColor().
        painter->setOpacity(kStaleOpacity);
        painter->drawImage(offset, grey);
        painter->restore();
    }

private:
    QColor m_background;
};

} // namespace

FeedLinkState::FeedLinkState(QObject* parent) : QObject(parent) {}

QString FeedLinkState::LostText()
{
    return StatusText(State::Lost);
}

QString FeedLinkState::AbsentText()
{
    return StatusText(State::Absent);
}

QString FeedLinkState::UnansweredText(int seconds)
{
    return Compose(State::Unanswered, QString(), QString(), seconds);
}

// With the link "headline link", Lost starts "Headline link lost:" and Absent "No headline link:".
// The last return takes whatever state is left, so callers check IsStale first.
QString FeedLinkState::Compose(State state, const QString& link, const QString& how, int seconds)
{
    const QString named = link.isEmpty() ? QStringLiteral("feed link") : link;
    if (state == State::Unanswered) {
        const QString what = named.left(1).toUpper() + named.mid(1);
        return QStringLiteral("%1: the feed has not answered for %2 s; values shown are stale").arg(what).arg(seconds);
    }
    if (state == State::Lost) {
        const QString what = named.left(1).toUpper() + named.mid(1);
        return QStringLiteral("%1 lost: %2").arg(what, how.isEmpty() ? QStringLiteral("close and reopen this window") : how);
    }
    return QStringLiteral("No %1: %2")
        .arg(named, how.isEmpty() ? QStringLiteral("close and reopen this window once the feed runs") : how);
}

QString FeedLinkState::StatusText() const
{
    // Read once, so that the check and the text agree even if another thread reports in between.
    const State now = state();
    return IsStale(now) ? Compose(now, m_linkName, m_comesBackBy, UnansweredSeconds()) : QString();
}

QString FeedLinkState::BriefText() const
{
    if (state() != State::Unanswered)
        return StatusText();
    return QStringLiteral("No answer from the feed for %1 s: values stale").arg(UnansweredSeconds());
}

QString FeedLinkState::StatusText(State state)
{
    return IsStale(state) ? Compose(state, QString(), QString()) : QString();
}

void FeedLinkState::Set(State state)
{
    // The exchange hands back the old state in one step, so of two threads reporting the same
    // change only one emits.
    const State before = m_state.exchange(state);
    if (before == state)
        return;
    if (IsDown(state))
        qCInfo(lcFeedSocket, "feed link %s", state == State::Lost ? "lost" : "absent");
    else if (before == State::Unanswered && state == State::Live)
        qCInfo(lcFeedSocket, "feed answers again");
    emit changed(state);
}

void FeedLinkState::SetQuiet(int seconds)
{
    if (seconds > 0) {
        SetUnanswered(seconds);
        return;
    }
    State now = State::Unanswered;
    // Swaps only if the state is still Unanswered; a link that another thread has just reported
    // lost stays lost.
    if (m_state.compare_exchange_strong(now, State::Live)) {
        qCInfo(lcFeedSocket, "feed answers again");
        emit changed(State::Live);
    }
}

void FeedLinkState::SetUnanswered(int seconds)
{
    State now = state();
    if (IsDown(now))
        return;
    // Stored before the state changes, so a reader that finds the state newly Unanswered also
    // finds its seconds.
    const int before = m_unansweredSeconds.exchange(seconds);
    // A failed swap reloads now, so each round checks again whether the link went down meanwhile.
    while (now != State::Unanswered) {
        if (IsDown(now))
            return;
        if (m_state.compare_exchange_weak(now, State::Unanswered)) {
            qCInfo(lcFeedSocket, "feed has not answered for %d s", seconds);
            emit changed(State::Unanswered);
            return;
        }
    }
    // Already unanswered: going from 5 to 10 seconds emits again so that windows refresh their
    // text, while a repeated 5 stays silent.
    if (before != seconds)
        emit changed(State::Unanswered);
}

void FeedLinkState::MarkStale(QWidget* values, bool stale)
{
    // A scroll area paints its values in its viewport.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(values))
        values = area->viewport();
    // Clearing goes on only when the stale effect is installed, so an effect of another kind is
    // not removed here.
    if (!values || IsMarkedStale(values) == stale)
        return;
    if (!stale) {
        values->setGraphicsEffect(nullptr); // deletes the effect
        return;
    }
    // The background colour is taken now; a palette change while the widget is stale does not
    // reach the effect.
    auto* effect = new StaleEffect(values->palette().color(QPalette::Base));
    effect->setObjectName(QString::fromLatin1(kStaleEffectName));
    // The widget takes ownership, and deletes any effect it had before.
    values->setGraphicsEffect(effect);
}

bool FeedLinkState::IsMarkedStale(const QWidget* values)
{
    if (const auto* area = qobject_cast<const QAbstractScrollArea*>(values))
        values = area->viewport();
    const QGraphicsEffect* effect = values ? values->graphicsEffect() : nullptr;
    return effect && effect->objectName() == QLatin1String(kStaleEffectName);
}

QColor FeedLinkState::StaleColor()
{
    return QColor(kStaleGrey, kStaleGrey, kStaleGrey);
}

} // namespace halv
