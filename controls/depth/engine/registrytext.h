#pragma once

// Reads a text value of the depth key the way the window's fixed buffers did:
// RegistryStore::readText's rule for a buffer of that many bytes, strings
// only, with their terminator.

#include <QString>
#include <optional>

namespace halv::depth {

std::optional<QString> ReadRegistryText(const QString& key, const QString& name, int bufferBytes);

// The text cut at the last whole comma-separated piece that fits a buffer of
// that many bytes with its terminator, so a stored list is always read back.
QString CapCommaList(const QString& text, int bufferBytes);

} // namespace halv::depth
