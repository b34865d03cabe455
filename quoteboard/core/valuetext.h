#pragma once

// Reading the items of a list file's values: "item;item;" with fields split
// by "," and ":". Separators are never escaped.

#include <QString>
#include <QStringView>

#include <optional>
#include <string_view>

namespace halv::qb {

// The text before the first sep; text continues after it. An item without its
// closing sep runs to the end of the text.
QStringView TakeItem(QStringView& text, QChar sep);

// atoi of an item: leading blanks, a sign and digits; anything else ends the
// number, no digits give 0, and values beyond the int range are clamped.
int ItemInt(QStringView item);

// atof of an item.
double ItemDouble(QStringView item);

// The item when it is one finite number (C locale) and nothing else; a
// decimal comma, a unit or blanks around it are no number.
std::optional<double> WholeDouble(QStringView item);
// The item when it is one whole number in the int range and nothing else.
std::optional<int> WholeInt(QStringView item);

// A constant text of the tables as a QString.
inline QString Text(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// True when the number is a row a list may hold.
bool IsListRow(int row);

} // namespace halv::qb
