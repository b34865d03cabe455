#pragma once

// Per symbol of a watch list: today's story count, the latest headline and
// whether one arrived unread. Fed by headline lines and by the XML story
// counts of the lookup port. User-interface thread only.

#include <QHashFunctions>
#include <QString>

#include <unordered_map>
#include <memory>
#include <vector>

namespace halv {

class CNewsMap {
public:
    struct NEWS {
        bool newHeadline = false;
        int storyCount = 0;
        QString headline;
    };

    CNewsMap() = default;
    virtual ~CNewsMap();
    CNewsMap(const CNewsMap&) = delete;
    CNewsMap& operator=(const CNewsMap&) = delete;

    // A new entry, or the unread mark of an existing one cleared.
    void AddNewsSymbol(const QString& symbol);
    bool GetNewHeadline(const QString& symbol) const;
    QString GetHeadline(const QString& symbol) const;
    int GetStoryCount(const QString& symbol) const;
    // The News command's read mark.
    void ClearNewHeadline(const QString& symbol);
    const NEWS* Find(const QString& symbol) const;
    void RemoveAll();

    // "N,<source>,<id>,<SYM:SYM>,<time>,<text>": the listed symbols that have
    // entries get the headline and one more story. Returns them, each
    // followed by ",".
    QString ApplyHeadline(const QString& line);
    // "<StoryCounts><symbol Name=".." StoryCount=".."/>...": counts only
    // grow. A text that does not parse is ignored. Returns the symbols
    // whose count grew.
    std::vector<QString> ApplyStoryCounts(const QString& xml);

private:
    // By hash: a list of tens of thousands of symbols adds each in a moment.
    std::unordered_map<QString, std::unique_ptr<NEWS>> m_news;
};

} // namespace halv
