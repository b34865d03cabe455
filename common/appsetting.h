#pragma once

// Named text values under a control's application key (below the suite's
// applications key), as the controls read and write their settings.
// Converting numbers, colours and lists is the caller's business.

#include <QString>

namespace halv {

struct AppSettingRead {
    // The reader's buffer, terminating zero included.
    qsizetype bytes = 4096;
    // An empty value counts as missing.
    bool nonEmpty = false;
};

// False (and an empty text) when the value is missing or needs more than
// the buffer with its terminating zero; a value of any type is read as text,
// cut at its first NUL.
bool ReadAppSetting(const QString& key, const QString& name, QString& text, AppSettingRead how = {});
// Creates the key when missing; a failed write is logged and otherwise ignored.
void WriteAppSetting(const QString& key, const QString& name, const QString& text);

} // namespace halv
