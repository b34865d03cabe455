/*
 * Keeps news only for symbols added beforehand and passes over headlines and counts for others.
 * Both sources feed the same storyCount: a headline adds one, while an XML count replaces it only
 * when larger, so a lookup reply that comes late cannot take back headlines counted in the
 * meantime.
 */
#include "quoteboard/core/newsmap.h"

#include "quoteboard/core/quoteboardlog.h"
#include "platform/leadingnumber.h"

#include <tinyxml2.h>

#include <cstdlib>

namespace halv {

CNewsMap::~CNewsMap() = default;

void CNewsMap::AddNewsSymbol(const QString& symbol)
{
    // The lookup creates an empty pointer for a new symbol, which is filled at once: the other
    // methods use a found entry without testing it for null.
    auto& entry = m_news[symbol];
    if (!entry)
        entry = std::make_unique<NEWS>();
    else
        entry->newHeadline = false;
}

const CNewsMap::NEWS* CNewsMap::Find(const QString& symbol) const
{
    const auto it = m_news.find(symbol);
    // The entry is held by its own pointer, so the address stays good when the map grows, until
    // RemoveAll or the map's end.
    return it == m_news.end() ? nullptr : it->second.get();
}

bool CNewsMap::GetNewHeadline(const QString& symbol) const
{
    const NEWS* n = Find(symbol);
    return n && n->newHeadline;
}

QString CNewsMap::GetHeadline(const QString& symbol) const
{
    const NEWS* n = Find(symbol);
    return n ? n->headline : QString();
}

int CNewsMap::GetStoryCount(const QString& symbol) const
{
    const NEWS* n = Find(symbol);
    return n ? n->storyCount : 0;
}

void CNewsMap::ClearNewHeadline(const QString& symbol)
{
    if (const auto it = m_news.find(symbol); it != m_news.end())
        it->second->newHeadline = false;
}

void CNewsMap::RemoveAll()
{
    m_news.clear();
}

QString CNewsMap::ApplyHeadline(const QString& line)
{
    // The text after the fifth comma may hold commas of its own.
    qsizetype commas[5];
    qsizetype at = -1;
    for (qsizetype& c : commas) {
        at = line.indexOf(QLatin1Char(','), at + 1);
        // A line with fewer than five commas changes nothing.
        if (at < 0)
            return {};
        c = at;
    }
    // In "N,src,7,IBM:MSFT,t,Up, again" the symbols lie between the third and fourth commas, and
    // the text is "Up, again".
    const QString text = line.mid(commas[4] + 1);
    const QString symbols = line.mid(commas[2] + 1, commas[3] - commas[2] - 1);
    QString matched;
    for (const QString& symbol : symbols.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const auto it = m_news.find(symbol);
        if (it == m_news.end())
            continue;
        matched += symbol + QLatin1Char(',');
        it->second->newHeadline = true;
        it->second->headline = text;
        // A symbol listed twice in one line is counted twice and returned twice.
        ++it->second->storyCount;
    }
    return matched;
}

std::vector<QString> CNewsMap::ApplyStoryCounts(const QString& xml)
{
    std::vector<QString> grown;
    tinyxml2::XMLDocument doc;
    const QByteArray utf8 = xml.toUtf8();
    if (doc.Parse(utf8.constData(), size_t(utf8.size())) != tinyxml2::XML_SUCCESS) {
        qCWarning(lcQuoteboard, "story counts that do not parse were ignored");
        return grown;
    }
    const tinyxml2::XMLElement* root = doc.FirstChildElement();
    if (!root)
        return grown;
    for (const tinyxml2::XMLElement* e = root->FirstChildElement("symbol"); e; e = e->NextSiblingElement("symbol")) {
        const char* name = e->Attribute("Name");
        const char* count = e->Attribute("StoryCount");
        if (!name)
            continue;
        const auto it = m_news.find(QString::fromUtf8(name));
        if (it == m_news.end())
            continue;
        // A missing count is taken as 0, which can never exceed the stored one.
        const int n = count ? Atoi(std::string_view(count)) : 0;
        // With 5 stored, a count of 3 or 5 changes nothing and is not reported; 7 is stored and
        // its symbol returned.
        if (n > it->second->storyCount) {
            it->second->storyCount = n;
            grown.push_back(it->first);
        }
    }
    return grown;
}

} // namespace halv
