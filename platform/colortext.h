#pragma once

// Colours kept as decimal text in the settings (0x00BBGGRR, as the platform
// writes them).

#include <QStringView>

#include <optional>

namespace halv {

// Digits only, blanks around them allowed; the top byte is dropped. Empty,
// negative or unparsable text, or a number past 32 bits, reads as no colour,
// so the caller keeps its default rather than painting black.
std::optional<quint32> ColorFromText(QStringView text);

} // namespace halv
