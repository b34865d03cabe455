/*
 * Stores a window's place as two registry values of the current user, a rectangle and a maximized
 * flag, that share one base name. Missing values read as no rectangle and not maximized. Save
 * takes the state from the host and passes it through Write for each name; Forget removes the
 * pair.
 */
#include "common/hostplacement.h"

#include "common/commonlog.h"
#include "common/keeprectonscreen.h"
#include "platform/registrystore.h"

#include <QWidget>

namespace halv {

namespace {

QString MaximizedName(const QString& name)
{
    return name + QStringLiteral(".Maximized");
}

} // namespace

std::optional<QRect> HostPlacement::ReadStoredRect(const QString& key, const QString& name)
{
    const auto v = RegistryStore::value(RegRoot::CurrentUser, key, name);
    return v ? v->rect() : std::nullopt;
}

std::optional<QRect> HostPlacement::ReadRect(const QString& key, const QString& name)
{
    // An empty rectangle at x 500 grows by 100 on both sides, to x 400 and width 200, before it is
    // moved onto the screen.
    auto rect = ReadStoredRect(key, name);
    // A place saved on a screen that is gone comes back onto this one; one
    // of no size is made big enough to see.
    if (rect)
        KeepRectOnScreen(*rect);
    return rect;
}

uint32_t HostPlacement::ReadMaximizedFlag(const QString& key, const QString& name)
{
    return RegistryStore::readDword(RegRoot::CurrentUser, key, MaximizedName(name), 0);
}

bool HostPlacement::ReadMaximized(const QString& key, const QString& name)
{
    return ReadMaximizedFlag(key, name) != 0;
}

QRect HostPlacement::RestoredRect(const QWidget& host)
{
    // The geometry of a maximized window is the space it fills; storing that would lose the size
    // to go back to.
    return host.isMaximized() || host.isMinimized() ? host.normalGeometry() : host.geometry();
}

bool HostPlacement::WriteRect(const QString& key, const QString& name, const QRect& rect)
{
    return RegistryStore::writeValue(RegRoot::CurrentUser, key, RegValue::fromRect(name, rect)) == kRegSuccess;
}

bool HostPlacement::Write(const QString& key, const QString& name, const QRect& rect, bool maximized)
{
    // Held in a variable so that the flag is still written when the rectangle was refused.
    const bool placed = WriteRect(key, name, rect);
    return RegistryStore::writeDword(RegRoot::CurrentUser, key, MaximizedName(name), maximized ? 1 : 0) ==
               kRegSuccess &&
           placed;
}

void HostPlacement::Save(const QWidget& host, const QString& key, const QStringList& names)
{
    for (const QString& name : names)
        if (!Write(key, name, RestoredRect(host), host.isMaximized()))
            qCWarning(lcCommon) << "window place not saved:" << name;
}

void HostPlacement::Forget(const QString& key, const QString& name)
{
    RegistryStore::deleteValue(RegRoot::CurrentUser, key, name);
    RegistryStore::deleteValue(RegRoot::CurrentUser, key, MaximizedName(name));
}

} // namespace halv
