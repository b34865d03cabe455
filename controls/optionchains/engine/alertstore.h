#pragma once

// An underlying's alert records under the option chains key: the count
// "<SYM>-NumberOfAlerts" and the records "<SYM>-Alert-<i>". Records at or
// beyond the count are left as they are.

#include <QString>
#include <QStringList>

namespace halv::optionchains {

class CAlertStore {
public:
    struct Loaded {
        QStringList records; // missing ones skipped
        int enabled = 0;     // records beginning with "Y"
    };

    // symbol in capitals.
    static Loaded Load(const QString& symbol);
    // Writes the records, index 0 first; not the count.
    static void SaveRecords(const QString& symbol, const QStringList& records);
    static void SaveCount(const QString& symbol, int count);

    static QString CountName(const QString& symbol);
    static QString RecordName(const QString& symbol, int index);
    static int CountEnabled(const QStringList& records);
};

} // namespace halv::optionchains
