#include "common/hostplacement.h"

#include "common/keeprectonscreen.h"
#include "platform/registrystore.h"

#include <QWidget>
#include <QtEndian>

namespace halv {

namespace {

QString MaximizedName(const QString& name)
{
    return name + QStringLiteral(".Maximized");
}

} // namespace

std::optional<QRect> HostPlacement::ReadRect(const QString& key, const QString& name)
{
    const auto v = RegistryStore::value(RegRoot::CurrentUser, key, name);
    if (!v || v->type != REG_BINARY_T || v->data.size() != 16)
        return std::nullopt;
    const auto* edges = reinterpret_cast<const qint32*>(v->data.constData());
    const int left = qFromLittleEndian(edges[0]), top = qFromLittleEndian(edges[1]);
    const int right = qFromLittleEndian(edges[2]), bottom = qFromLittleEndian(edges[3]);
    // A place saved on a screen that is gone comes back onto this one; one
    // of no size is made big enough to see.
    QRect rect(left, top, right - left, bottom - top);
    KeepRectOnScreen(rect);
    return rect;
}

bool HostPlacement::ReadMaximized(const QString& key, const QString& name)
{
    const auto v = RegistryStore::value(RegRoot::CurrentUser, key, MaximizedName(name));
    return v && v->data.size() >= 1 && v->data.at(0) != 0;
}

void HostPlacement::Save(const QWidget& host, const QString& key, const QStringList& names)
{
    const bool maximized = host.isMaximized();
    const QRect r = maximized || host.isMinimized() ? host.normalGeometry() : host.geometry();
    const qint32 edges[4] = {qToLittleEndian(qint32(r.left())), qToLittleEndian(qint32(r.top())),
                             qToLittleEndian(qint32(r.left() + r.width())),
                             qToLittleEndian(qint32(r.top() + r.height()))};
    const QByteArray bytes(reinterpret_cast<const char*>(edges), sizeof edges);
    for (const QString& name : names) {
        RegistryStore::writeValue(RegRoot::CurrentUser, key, RegValue{name, REG_BINARY_T, bytes});
        RegistryStore::writeDword(RegRoot::CurrentUser, key, MaximizedName(name), maximized ? 1 : 0);
    }
}

} // namespace halv
