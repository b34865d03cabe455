/*
 * Builds the reply to the feed's key prompt from the registry, which is read again on each call,
 * so a changed value takes effect with the next line built.
 */
#include "feedwire/feedkeyanswer.h"

#include "feedwire/suiteconstants.h"
#include "platform/registrystore.h"

namespace halv {

char FeedKeyAnswer::read()
{
    const QString text = RegistryStore::readString(RegRoot::CurrentUser, kFeedStartupKey,
                                                   QString::fromLatin1(kValueName), QString(QLatin1Char(kDefault)));
    // One character only: the answer is a single fixed-length line.
    if (text.size() != 1 || text.at(0).unicode() <= 0x20 || text.at(0).unicode() >= 0x7f
        || text.at(0) == QLatin1Char(','))
        return kDefault;
    // The range check above leaves plain ASCII, so the narrowing loses nothing.
    return static_cast<char>(text.at(0).unicode());
}

std::string FeedKeyAnswer::line(std::string_view lineEnd)
{
    std::string text = "S,KEY,";
    text += read();
    text += lineEnd;
    return text;
}

} // namespace halv
