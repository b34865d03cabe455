/*
 * Reads registry strings under strict size checks and shortens lists to satisfy the same limit.
 */
#include "controls/depth/registrytext.h"

#include "platform/registrystore.h"

namespace halv {

std::optional<QString> ReadRegistryText(const QString& key, const QString& name, int bufferBytes)
{
    const auto v = RegistryStore::value(RegRoot::CurrentUser, key, name);
    if (!v || (v->type != REG_SZ_T && v->type != REG_EXPAND_SZ_T))
        return std::nullopt;
    if (v->data.isEmpty() || !v->data.contains('\0') || v->data.size() > bufferBytes)
        return std::nullopt;
    return v->text();
}

// Size is counted in UTF-8 bytes: "a,bb,ccc" with 6 bytes becomes "a,bb". A single piece that is
// too long gives an empty text.
QString CapCommaList(const QString& text, int bufferBytes)
{
    QString out = text;
    while (out.toUtf8().size() + 1 > bufferBytes) {
        const qsizetype comma = out.lastIndexOf(u',');
        out.truncate(comma < 0 ? 0 : comma);
    }
    return out;
}

} // namespace halv
