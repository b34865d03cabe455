#pragma once

// The two forms of a ".wat" file as every reader tells them apart: the keys
// of the current key=value form, and the older INI form's section and key
// that name the list.

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string_view>

namespace halv {

// The current form's keys, in the order they are written.
inline constexpr std::string_view kListFileKeys[] = {
    "Window", "TrailingRows", "LockedColumns", "MovementOnReturnKey", "ShowRowNumbers", "ShowStatusBar",
    "ShowToolBar", "ShowEllipsis", "ShowGridLines", "UseGridPrecision", "UseDefaultAlignment", "Sort",
    "Columns", "Symbols", "Annotations", "Formulas", "Alerts", "Notes", "Formatting",
};
// From "Columns" on, each value is items ended by ";".
inline constexpr std::size_t kFirstListFileItemKey = 12;

// The older form's section, and its key, that name the list.
inline constexpr std::string_view kOlderListNameKey = "QuoteboardName";

inline bool IsListFileKey(std::string_view key)
{
    return std::find(std::begin(kListFileKeys), std::end(kListFileKeys), key) != std::end(kListFileKeys);
}

inline bool IsListFileItemKey(std::string_view key)
{
    return std::find(std::begin(kListFileKeys) + kFirstListFileItemKey, std::end(kListFileKeys), key)
           != std::end(kListFileKeys);
}

// A line of the file that tells its form: a line of the current form (one
// of its keys before the first "="), or a line beginning with "[", which
// before any such line means the older form.
enum class ListFileLine { Other, Current, Section };

inline ListFileLine ListFileLineKind(std::string_view line)
{
    if (!line.empty() && line.front() == '[')
        return ListFileLine::Section;
    const std::size_t equals = line.find('=');
    return equals != std::string_view::npos && IsListFileKey(line.substr(0, equals)) ? ListFileLine::Current
                                                                                     : ListFileLine::Other;
}

} // namespace halv
