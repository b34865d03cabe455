#pragma once

// Where the window that hosts a chain was, per key text: "RectPosition." +
// key (16 bytes: left, top, right, bottom) and its ".Maximized" flag under
// the option chains key.

#include <QRect>
#include <QString>

namespace halv::optionchains {

class CChainHostPosition {
public:
    QRect rect{QPoint(0, 0), QPoint(619, 459)};
    bool maximized = false;

    // The key text of a caption: the word in its first parentheses (from its
    // start when it has no "("), or the current symbol when it has no ")".
    static QString KeyText(const QString& caption, const QString& symbol);

    // The stored place, or (0, 0, 620, 460) not maximized.
    void Load(const QString& key);
    void Save(const QString& key) const;
};

} // namespace halv::optionchains
