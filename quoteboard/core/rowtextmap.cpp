/*
 * Stores parsed entries as row texts; of two for one row, the later wins.
 */
#include "quoteboard/core/rowtextmap.h"

namespace halv {

void CRowTextMap::ReadAnnotations(QStringView text)
{
    for (auto& [row, annotation] : ReadEntries(text, "Annotations"))
        if (!annotation.isEmpty())
            SetText(row, annotation);
}

} // namespace halv
