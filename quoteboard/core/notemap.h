#pragma once

// The notes of a watch list's rows, as the notes dialog keeps them, and their
// "Notes=" value, where "::" stands for a line break. A note never holds ";",
// ":" or ",": they separate the file's items.

#include "quoteboard/core/rowtexts.h"

namespace halv {

class CNoteMap : public CRowTexts {
public:
    QString GetNote(int row) const { return GetText(row); }
    // Stores the note without separators; an empty result removes the note.
    void SetNote(int row, const QString& note);
    static QString WithoutSeparators(QString note);

    QString WriteNotes() const;
    void ReadNotes(QStringView text);
};

} // namespace halv
