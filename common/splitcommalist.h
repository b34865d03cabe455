#pragma once

#include <QString>
#include <QStringList>

namespace halv {

// Empties out, then appends the pieces of text between commas, empty ones
// included; what follows the last comma is appended only when not empty, so
// "a,b," gives two pieces, ",a" gives "" and "a", and "" gives none.
void SplitCommaList(const QString& text, QStringList& out);

} // namespace halv
