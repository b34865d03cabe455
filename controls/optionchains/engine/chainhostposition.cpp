/*
 * Loads and saves a window's placement under a name built from a key text, leaving the stored form
 * to HostPlacement. Load and Save meet the same values only when given the same key, which KeyText
 * can take from a caption.
 */
#include "controls/optionchains/engine/chainhostposition.h"

#include "common/hostplacement.h"
#include "controls/optionchains/engine/optionchainsconstants.h"
#include "controls/optionchains/engine/optionchainslog.h"

namespace halv::optionchains {

namespace {

QString rectName(const QString& key)
{
    return QString::fromLatin1(kRectPrefix) + key;
}

} // namespace

QString CChainHostPosition::KeyText(const QString& caption, const QString& symbol)
{
    if (!caption.contains(u')'))
        return symbol;
    const qsizetype open = caption.indexOf(u'(');
    const qsizetype from = open < 0 ? 0 : open + 1;
    // The search starts after the "(", so "a) b (XY) c" gives "XY"; with no ")" left after it, the
    // rest of the caption is taken.
    const qsizetype close = caption.indexOf(u')', from);
    return close < 0 ? caption.mid(from) : caption.mid(from, close - from);
}

void CChainHostPosition::Load(const QString& key)
{
    // QRect counts its corner points as inside the rectangle, so 1 comes off the right and bottom
    // edges.
    rect = QRect(QPoint(kDefaultHostLeft, kDefaultHostTop), QPoint(kDefaultHostRight - 1, kDefaultHostBottom - 1));
    // A rectangle turned inside out keeps the default.
    if (const auto stored = HostPlacement::ReadStoredRect(kSettingsKey, rectName(key)); stored && stored->isValid())
        rect = *stored;
    maximized = HostPlacement::ReadMaximized(kSettingsKey, rectName(key));
}

void CChainHostPosition::Save(const QString& key) const
{
    if (!HostPlacement::Write(kSettingsKey, rectName(key), rect, maximized))
        qCWarning(lcOptionChains) << "host position not saved:" << key;
}

} // namespace halv::optionchains
