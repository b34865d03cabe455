/*
 * Tells the kinds of reply line apart and divides a symbol list's tokens into calls and puts.
 * Split does not classify, so the line should first be found to be Kind::Symbols; it keeps only
 * tokens that pass IsOptionSymbol.
 */
#include "controls/optionchains/engine/chainreply.h"

#include "feedwire/feedsymbol.h"

namespace halv::optionchains {

CChainReply::Kind CChainReply::Classify(const QString& line)
{
    if (line.contains(QLatin1String("!ERROR")) || line.contains(QLatin1String("NO_DATA")))
        return Kind::NoSymbols;
    // The comma keeps a list whose first symbol merely begins with "E" from reading as an end.
    if (line.contains(QLatin1String(kEndMarker)) || line == QLatin1String("E")
        || line.startsWith(QLatin1String("E,")))
        return Kind::End;
    return Kind::Symbols;
}

bool CChainReply::IsOptionSymbol(const QString& token)
{
    if (token.contains(u':'))
        return false;
    for (const QChar c : token) {
        // Refused before toLatin1, which cannot keep every character, so the symbol check sees the
        // token unchanged.
        if (c.unicode() > 0x7e)
            return false;
    }
    return IsFeedSymbol(token.toLatin1().toStdString());
}

void CChainReply::Split(const QStringList& tokens, QStringList& calls, QStringList& puts)
{
    calls.clear();
    puts.clear();
    QStringList* target = &calls;
    for (const QString& token : tokens) {
        if (IsOptionSymbol(token))
            target->append(token);
        else if (token.contains(u':'))
            target = &puts;
    }
}

} // namespace halv::optionchains
