/*
 * Cuts a text at a separator into a list, and joins a list back into a text.
 */
#include "common/splitstring.h"

namespace halv {

void SplitString(QChar separator, const QString& text, QStringList& fields)
{
    fields.clear();
    qsizetype start = 0;
    for (qsizetype at = text.indexOf(separator); at >= 0; at = text.indexOf(separator, start)) {
        fields.append(text.mid(start, at - start));
        // For "a,b," the last step sets start to 4, the text's size, so no further piece is
        // appended below.
        start = at + 1;
    }
    if (start < text.size())
        fields.append(text.mid(start));
}

void JoinStrings(QChar separator, const QStringList& fields, QString& text, bool dropLast)
{
    text.clear();
    for (const QString& field : fields) {
        text += field;
        if (separator != QChar(0))
            text += separator;
    }
    if (dropLast && !text.isEmpty())
        text.chop(1);
}

} // namespace halv
