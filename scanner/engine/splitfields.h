#pragma once

#include <QString>
#include <QStringList>

namespace halv::scan {

// Empties fields; nothing more for an empty text or a negative limit. With a
// limit N above 0 the fields are N entries, the parts 0 to N-1 in place,
// missing ones empty, further ones dropped. With the limit 0 every part is
// appended, but not a final empty part (a text ending with the separator).
void SplitFields(QStringList& fields, int limit, const QString& text, QChar separator);

} // namespace halv::scan
