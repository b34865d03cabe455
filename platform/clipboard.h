#pragma once

// Plain-text copy and paste through the desktop's clipboard.

#include <QString>

namespace halv {

class Clipboard {
public:
    // False when there is no clipboard to write to.
    static bool setText(const QString& text);
    // Empty when the clipboard holds no text.
    static QString text();
};

} // namespace halv
