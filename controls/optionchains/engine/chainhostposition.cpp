#include "controls/optionchains/engine/chainhostposition.h"

#include "controls/optionchains/engine/optionchainsconstants.h"
#include "controls/optionchains/engine/optionchainslog.h"

#include "platform/registrystore.h"

#include <QtEndian>

namespace halv::optionchains {

namespace {

constexpr int kRectBytes = 16;

QString rectName(const QString& key)
{
    return QString::fromLatin1(kRectPrefix) + key;
}

QString maximizedName(const QString& key)
{
    return rectName(key) + QLatin1String(kMaximizedSuffix);
}

} // namespace

QString CChainHostPosition::KeyText(const QString& caption, const QString& symbol)
{
    if (!caption.contains(u')'))
        return symbol;
    const qsizetype open = caption.indexOf(u'(');
    const qsizetype from = open < 0 ? 0 : open + 1;
    const qsizetype close = caption.indexOf(u')', from);
    return close < 0 ? caption.mid(from) : caption.mid(from, close - from);
}

void CChainHostPosition::Load(const QString& key)
{
    rect = QRect(QPoint(kDefaultHostLeft, kDefaultHostTop), QPoint(kDefaultHostRight - 1, kDefaultHostBottom - 1));
    maximized = false;
    const auto stored = RegistryStore::value(RegRoot::CurrentUser, kSettingsKey, rectName(key));
    if (stored && stored->type == REG_BINARY_T && stored->data.size() == kRectBytes) {
        qint32 c[4];
        for (int i = 0; i < 4; ++i)
            c[i] = qFromLittleEndian<qint32>(stored->data.constData() + 4 * i);
        // A rectangle turned inside out keeps the default.
        if (c[2] > c[0] && c[3] > c[1])
            rect = QRect(QPoint(c[0], c[1]), QPoint(c[2] - 1, c[3] - 1));
    }
    if (const auto flag = RegistryStore::value(RegRoot::CurrentUser, kSettingsKey, maximizedName(key)))
        maximized = flag->dword().value_or(0) != 0;
}

void CChainHostPosition::Save(const QString& key) const
{
    QByteArray bytes(kRectBytes, '\0');
    const qint32 c[4] = {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
    for (int i = 0; i < 4; ++i)
        qToLittleEndian<qint32>(c[i], bytes.data() + 4 * i);
    RegValue value;
    value.name = rectName(key);
    value.type = REG_BINARY_T;
    value.data = bytes;
    if (RegistryStore::writeValue(RegRoot::CurrentUser, kSettingsKey, value) != kRegSuccess
        || RegistryStore::writeDword(RegRoot::CurrentUser, kSettingsKey, maximizedName(key), maximized ? 1 : 0)
               != kRegSuccess)
        qCWarning(lcOptionChains) << "host position not saved:" << key;
}

} // namespace halv::optionchains
