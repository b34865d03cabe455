/*
 * Holds the messages, titles and filters of the export command, in tab and comma forms where the
 * delimiter matters.
 */
#pragma once

// Texts of the delimited export command, spelled once.

namespace halv {

inline constexpr const char* kListEmptyText = "List is empty";
inline constexpr const char* kCouldNotCreateText = "Could not create Comma Delimited file.";
// The reason of the failure replaces %1 through arg.
inline constexpr const char* kCouldNotWriteText = "Could not write the delimited file:\n%1";
inline constexpr const char* kDelimitedSavedText = "Delimited file saved";
inline constexpr const char* kTabTitle = "Where do you want tab delimited file saved ?";
inline constexpr const char* kCommaTitle = "Where do you want comma delimited file saved ?";
// Label and pattern alternate between bars, and a double bar ends the list. The delimiter's own
// type comes first.
inline constexpr const char* kTabFilter = "Text files (*.txt)|*.txt|Comma Delimited files (*.csv)|*.csv||";
inline constexpr const char* kCommaFilter = "Comma Delimited files (*.csv)|*.csv|Text files (*.txt)|*.txt||";

} // namespace halv
