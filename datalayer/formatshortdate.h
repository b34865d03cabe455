#pragma once

#include <string>

namespace halv {

// A whole day number (as book entries carry it) as "%m/%d/%y"; the empty text
// for day 0 or a day that does not format.
void FormatShortDate(int day, std::string& out);

} // namespace halv
