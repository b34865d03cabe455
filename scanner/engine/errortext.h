#pragma once

#include <QString>

namespace halv::scan {

// The description of a socket error number as the scanner shows it: empty
// for 0, the table's text, or "Unsupported error description. CSocket error
// code %d" for a number not in it.
QString ErrorText(int code);

// The exit status for a code the program ends with: the code itself when it
// fits (0 to 255), kSocketErrorStatus for a socket error number.
int ExitStatusFor(int code);

} // namespace halv::scan
