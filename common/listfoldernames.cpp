/*
 * Turns the list files of a folder into names to choose from, and a chosen name back into its
 * file. Names and FileOf both build on Entries, so a name is opened by the same rules it was
 * offered under. Nothing is cached: each call reads the folder again.
 */
#include "common/listfoldernames.h"

#include "common/commonlog.h"
#include "platform/folders.h"

#include <QHash>
#include <algorithm>

namespace halv {

namespace {
const QString kExtension = QStringLiteral(".wat");
} // namespace

bool ListFolderNames::IsUnsafeName(const QString& name)
{
    // A file called just ".wat" gives the empty name. Two dots are refused anywhere, so "a..b" is
    // out too.
    return name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
           || name.contains(QLatin1String("..")) || std::any_of(name.begin(), name.end(), [](QChar c) {
                  return c.unicode() < 0x20;
              });
}

QList<ListFolderNames::Entry> ListFolderNames::Entries(const QString& folder)
{
    QList<Entry> entries;
    // Maps a name to its index in entries, which stays right while the list grows.
    QHash<QString, qsizetype> byName;
    for (const QString& fileName : Folders::filesWithExtension(folder, kExtension)) {
        // Cuts by length, so "a.WAT" and "a.wat" both give "a".
        const QString name = fileName.chopped(kExtension.size());
        if (IsUnsafeName(name)) {
            qCInfo(lcCommon, "the list file %s is not offered: its name could name another place",
                   qUtf8Printable(fileName));
            continue;
        }
        const auto found = byName.constFind(name);
        if (found == byName.cend()) {
            byName.insert(name, entries.size());
            entries.append({name, fileName});
            continue;
        }
        // The same name with ".wat" in another case: the exact one is what
        // the name opens.
        Entry& taken = entries[*found];
        const QString& kept = fileName.endsWith(kExtension) ? fileName : taken.fileName;
        // Logged before the assignment below, while taken still holds the earlier file's name.
        qCInfo(lcCommon, "the list files %s and %s share the name \"%s\"; %s is offered",
               qUtf8Printable(taken.fileName), qUtf8Printable(fileName), qUtf8Printable(name), qUtf8Printable(kept));
        taken.fileName = kept;
    }
    return entries;
}

QStringList ListFolderNames::Names(const QString& folder)
{
    QStringList names;
    for (const Entry& entry : Entries(folder))
        names << entry.name;
    return names;
}

std::optional<QString> ListFolderNames::FileOf(const QString& folder, const QString& name)
{
    if (IsUnsafeName(name))
        return std::nullopt;
    // The comparison is case-sensitive, and a file removed since the names were offered gives
    // none.
    for (const Entry& entry : Entries(folder))
        if (entry.name == name)
            return entry.fileName;
    return std::nullopt;
}

} // namespace halv
