/*
 * Reads and writes text values under one settings key and converts them to numbers and flags. The
 * typed readers rest on Read and assign their target only after it succeeds, so a caller can
 * preset a default and keep it when nothing is stored.
 */
#include "controls/optionchains/engine/chainstore.h"

#include "controls/optionchains/engine/optionchainsconstants.h"

#include "common/appsetting.h"
#include "platform/leadingnumber.h"

namespace halv::optionchains {

bool CChainStore::Read(const char* name, QString& text)
{
    return ReadAppSetting(kSettingsKey, QString::fromLatin1(name), text, {.nonEmpty = true});
}

void CChainStore::Write(const char* name, const QString& text)
{
    WriteAppSetting(kSettingsKey, QString::fromLatin1(name), text);
}

bool CChainStore::ReadNumber(const char* name, int& into)
{
    QString text;
    if (!Read(name, text))
        return false;
    // Stored text that does not start with a number reads as 0 and still returns true.
    into = Atoi(text);
    return true;
}

bool CChainStore::ReadFlag(const char* name, bool& into)
{
    int number = 0;
    if (!ReadNumber(name, number))
        return false;
    into = number != 0;
    return true;
}

bool CChainStore::ReadReal(const char* name, double& into)
{
    QString text;
    if (!Read(name, text))
        return false;
    into = Atof(text);
    return true;
}

QString CChainStore::Flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace halv::optionchains
