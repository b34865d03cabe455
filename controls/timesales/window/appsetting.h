#pragma once

// The time-and-sales control's one value routine of its own; reading and
// writing its values go through common/appsetting.h with its key.

#include <QString>

namespace halv::timesales {

// Removes the value under the older application key, which nothing creates:
// the older values a load reads stay until their replacements are written.
void DeleteAppSetting(const QString& name);

} // namespace halv::timesales
