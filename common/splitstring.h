#pragma once

#include <QString>
#include <QStringList>

namespace halv {

// Empties fields, then appends the pieces of text between separators, empty
// ones included; what follows the last separator is appended only when not
// empty, so "a,b," gives two pieces, ",a" gives "" and "a", and "" gives none.
// Feed lines are cut without copies by SplitHistoryFields instead.
void SplitString(QChar separator, const QString& text, QStringList& fields);

// Empties text, then appends every field followed by the separator (none when
// the separator is the zero character); dropLast cuts the trailing one.
void JoinStrings(QChar separator, const QStringList& fields, QString& text, bool dropLast);

} // namespace halv
