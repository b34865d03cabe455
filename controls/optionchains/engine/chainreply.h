#pragma once

// One line of a chain reply from the lookup port: a list of calls, a ":"
// token, then puts (futures lists have no separator); or an end or a
// no-symbols line. Reply lines come from outside and are checked here.

#include <QString>
#include <QStringList>

namespace halv::optionchains {

class CChainReply {
public:
    enum class Kind { Symbols, NoSymbols, End };

    // What the line is: "!ERROR" or "NO_DATA" anywhere first, then the end
    // marker or a first token "E", else a list.
    static Kind Classify(const QString& line);
    // A token that may be watched: a feed symbol without ':'.
    static bool IsOptionSymbol(const QString& token);
    // The option symbols of a list line's tokens, before and after the first
    // separator; other tokens are skipped. A later separator is skipped too,
    // so puts never start over on rows already filled.
    static void Split(const QStringList& tokens, QStringList& calls, QStringList& puts);

    static constexpr char kEndMarker[] = "!ENDMSG!";
};

} // namespace halv::optionchains
