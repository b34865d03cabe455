#pragma once

// The scanner's typed registry operations. Each takes the full path of a
// value (key path, '\', value name) under HKEY_CURRENT_USER; a missing
// value reads as the default and nothing is written back on reading.

#include <QString>

namespace halv::scan {

void SetRegString(const QString& path, const QString& value);
int GetRegInt(const QString& path, int defaultValue);
void SetRegInt(const QString& path, int value);

// The user's login id: the feed's start-up "Login", or the suite's when that
// is empty or missing; empty when both are.
QString ReadLoginId();

} // namespace halv::scan
