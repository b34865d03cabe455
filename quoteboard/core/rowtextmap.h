#pragma once

// A watch list's annotations: rows that show a line of text instead of a
// symbol (comment rows), and their "Annotations=" value.

#include "quoteboard/core/rowtexts.h"

namespace halv {

class CRowTextMap : public CRowTexts {
public:
    QString WriteAnnotations() const { return WriteEntries(); }
    // Entries with a row below 1 or an empty text are skipped.
    void ReadAnnotations(QStringView text);
};

} // namespace halv
