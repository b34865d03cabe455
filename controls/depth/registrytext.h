#pragma once

// Reads a text value of the depth key the way the window's fixed buffers did:
// a value that is missing, not a string, not ended by its terminator or
// longer than the buffer (terminator included) counts as missing.

#include <QString>
#include <optional>

namespace halv {

std::optional<QString> ReadRegistryText(const QString& key, const QString& name, int bufferBytes);

// The text cut at the last whole comma-separated piece that fits a buffer of
// that many bytes with its terminator, so a stored list is always read back.
QString CapCommaList(const QString& text, int bufferBytes);

} // namespace halv
