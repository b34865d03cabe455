/*
 * Cuts a text at a separator and, for a limit above 0, brings the list to exactly that length.
 */
#include "scanner/engine/splitfields.h"

#include "common/splitstring.h"

namespace halv::scan {

void SplitFields(QStringList& fields, int limit, const QString& text, QChar separator)
{
    fields.clear();
    if (text.isEmpty() || limit < 0)
        return;
    SplitString(separator, text, fields);
    if (limit == 0)
        return;
    // With the limit 3, "a,b,c,d" loses d here.
    if (fields.size() > limit)
        fields.erase(fields.begin() + limit, fields.end());
    while (fields.size() < limit)
        fields.append(QString());
}

} // namespace halv::scan
