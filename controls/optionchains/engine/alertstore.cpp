/*
 * Reads and writes an underlying's alert list as separate settings, one for the count and one per
 * record. Load reads the count first and uses it to decide how many record names to try. Saving is
 * split in two, so a caller that changes the list's length must call SaveCount as well as
 * SaveRecords.
 */
#include "controls/optionchains/engine/alertstore.h"

#include "controls/optionchains/engine/alertconstants.h"
#include "controls/optionchains/engine/optionchainsconstants.h"
#include "controls/optionchains/engine/optionchainslog.h"

#include "common/appsetting.h"
#include "platform/leadingnumber.h"

namespace halv::optionchains {

QString CAlertStore::CountName(const QString& symbol)
{
    return symbol + QLatin1String(kAlertCountSuffix);
}

QString CAlertStore::RecordName(const QString& symbol, int index)
{
    return QString::asprintf(kAlertValueFormat, symbol.toUtf8().constData(), index);
}

int CAlertStore::CountEnabled(const QStringList& records)
{
    int count = 0;
    for (const QString& record : records)
        if (record.startsWith(u'Y'))
            ++count;
    return count;
}

CAlertStore::Loaded CAlertStore::Load(const QString& symbol)
{
    Loaded loaded;
    QString text;
    if (!ReadAppSetting(kSettingsKey, CountName(symbol), text))
        return loaded;
    int count = Atoi(text);
    if (count > kMaxAlerts) {
        qCWarning(lcOptionChains) << CountName(symbol) << "reads" << text << "- only the first" << kMaxAlerts
                                  << "records are loaded";
        // A stored 1500 is read as 1000; the settings themselves are not changed. A count of zero
        // or below makes the loop load nothing.
        count = kMaxAlerts;
    }
    for (int i = 0; i < count; ++i) {
        // A missing record closes the gap: if 0 and 2 exist under a count of 3, record 2 lands at
        // list index 1. List indexes can therefore differ from the stored numbers until the list
        // is saved again.
        if (ReadAppSetting(kSettingsKey, RecordName(symbol, i), text))
            loaded.records.append(text);
    }
    loaded.enabled = CountEnabled(loaded.records);
    return loaded;
}

void CAlertStore::SaveRecords(const QString& symbol, const QStringList& records)
{
    for (int i = 0; i < records.size(); ++i)
        WriteAppSetting(kSettingsKey, RecordName(symbol, i), records[i]);
}

void CAlertStore::SaveCount(const QString& symbol, int count)
{
    WriteAppSetting(kSettingsKey, CountName(symbol), QString::asprintf("%d", count));
}

} // namespace halv::optionchains
