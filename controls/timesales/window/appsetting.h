#pragma once

// The time-and-sales control's named text values under its application key.
// Converting numbers, colours and lists is the caller's business.

#include <QString>

namespace halv {

// False (and an empty text) when the value is missing or needs more than
// 4,096 bytes with its terminating zero.
bool ReadAppSetting(const QString& name, QString& text);
// Creates the key when missing; a failed write is logged and otherwise ignored.
void WriteAppSetting(const QString& name, const QString& text);
// Removes the value under the older application key, which nothing creates:
// the older values a load reads stay until their replacements are written.
void DeleteAppSetting(const QString& name);

} // namespace halv
