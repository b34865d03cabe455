/*
 * Cleans notes before storing them and swaps their line breaks for a mark on writing and back on
 * reading. Notes that are read pass through SetNote and so get the same cleaning.
 */
#include "quoteboard/core/notemap.h"

#include "quoteboard/core/quoteboardconstants.h"
#include "quoteboard/core/valuetext.h"

namespace halv {

QString CNoteMap::WithoutSeparators(QString note)
{
    for (const char c : qb::kNoteSeparators)
        note.remove(QLatin1Char(c));
    return note;
}

void CNoteMap::SetNote(int row, const QString& note)
{
    const QString clean = WithoutSeparators(note);
    // A note made of separators alone counts as empty and removes the row's old note.
    if (clean.isEmpty())
        RemoveText(row);
    else
        SetText(row, clean);
}

QString CNoteMap::WriteNotes() const
{
    QString text = WriteEntries();
    text.replace(qb::Text(qb::kCrLf), qb::Text(qb::kNoteLineBreak));
    return text;
}

void CNoteMap::ReadNotes(QStringView text)
{
    for (auto& [row, note] : ReadEntries(text, "Notes")) {
        note.replace(qb::Text(qb::kNoteLineBreak), qb::Text(qb::kCrLf));
        // Without this test an empty entry would remove a note already held for its row.
        if (!note.isEmpty())
            SetNote(row, note);
    }
}

} // namespace halv
