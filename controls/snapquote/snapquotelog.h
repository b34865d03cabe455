#pragma once

// The snap quote library's logging category.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcSnapQuote)
