/*
 * Reads texts from the current user's registry under a byte limit, and shortens comma lists to fit
 * such a limit.
 */
#include "controls/depth/engine/registrytext.h"

#include "platform/registrystore.h"

namespace halv::depth {

std::optional<QString> ReadRegistryText(const QString& key, const QString& name, int bufferBytes)
{
    // The window's buffers took strings only, with their terminator.
    return RegistryStore::readText(RegRoot::CurrentUser, key, name, {bufferBytes, true});
}

QString CapCommaList(const QString& text, int bufferBytes)
{
    QString out = text;
    // Counts UTF-8 bytes plus the terminator: "ab,cd" in 5 bytes becomes "ab", and a first piece
    // that is too long leaves an empty text.
    while (out.toUtf8().size() + 1 > bufferBytes) {
        const qsizetype comma = out.lastIndexOf(u',');
        out.truncate(comma < 0 ? 0 : comma);
    }
    return out;
}

} // namespace halv::depth
