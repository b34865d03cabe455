#include "common/feedlinkstate.h"

#include "common/commonlog.h"

#include <QGraphicsColorizeEffect>
#include <QWidget>

namespace halv {

namespace {

constexpr char kStaleEffectName[] = "staleValues";
constexpr QRgb kStaleRgb = 0x808080;

} // namespace

FeedLinkState::FeedLinkState(QObject* parent) : QObject(parent) {}

QString FeedLinkState::LostText()
{
    return QStringLiteral("Feed link lost: close and reopen this window");
}

QString FeedLinkState::AbsentText()
{
    return QStringLiteral("No feed link: close and reopen this window once the feed runs");
}

QString FeedLinkState::StatusText(State state)
{
    switch (state) {
    case State::Lost: return LostText();
    case State::Absent: return AbsentText();
    case State::Connecting:
    case State::Live: break;
    }
    return {};
}

void FeedLinkState::Set(State state)
{
    const State before = m_state.exchange(state);
    if (before == state)
        return;
    if (IsDown(state))
        qCInfo(lcFeedSocket, "feed link %s", state == State::Lost ? "lost" : "absent");
    emit changed(state);
}

void FeedLinkState::MarkStale(QWidget* values, bool stale)
{
    if (!values || IsMarkedStale(values) == stale)
        return;
    if (!stale) {
        values->setGraphicsEffect(nullptr); // deletes the effect
        return;
    }
    // Colours that carry meaning (up, down, alerts) turn grey with the text.
    auto* effect = new QGraphicsColorizeEffect;
    effect->setObjectName(QString::fromLatin1(kStaleEffectName));
    effect->setColor(QColor(kStaleRgb));
    effect->setStrength(1.0);
    values->setGraphicsEffect(effect);
}

bool FeedLinkState::IsMarkedStale(const QWidget* values)
{
    const QGraphicsEffect* effect = values ? values->graphicsEffect() : nullptr;
    return effect && effect->objectName() == QLatin1String(kStaleEffectName);
}

QColor FeedLinkState::StaleColor()
{
    return QColor(kStaleRgb);
}

} // namespace halv
