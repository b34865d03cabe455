#pragma once

// What the level-1 link needs of a snap quote window: the lines of its
// symbol, the feed's word that the symbol is unknown, and the field order.

#include <QString>

namespace halv::snapquote {

class CSnapQuoteWatcher {
public:
    virtual ~CSnapQuoteWatcher() = default;
    virtual void OnFeedLine(const QString& line) = 0;
    virtual void MarkInvalid(const QString& symbol) = 0;
    virtual void RemapFieldPositions(const QString& names) = 0;
    // The symbol the window is registered under in the symbol map.
    QString m_strWatchedSymbol;
};

} // namespace halv::snapquote
