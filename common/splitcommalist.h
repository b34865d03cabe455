#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace halv {

// Empties out, then appends the pieces of text between commas, empty ones
// included; what follows the last comma is appended only when not empty, so
// "a,b," gives two pieces, ",a" gives "" and "a", and "" gives none.
void SplitCommaList(const QString& text, QStringList& out);
// The same pieces as views into text, for a line read once: nothing is
// copied, and out keeps its storage from line to line.
void SplitCommaList(QStringView text, std::vector<QStringView>& out);

} // namespace halv
