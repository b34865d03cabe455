#pragma once

// The watch list library's logging category.

#include <QLoggingCategory>

namespace halv {

Q_DECLARE_LOGGING_CATEGORY(lcQuoteboard)

// One line for the items of a list file's value that were not understood.
void LogSkippedItems(const char* value, int count);

} // namespace halv
