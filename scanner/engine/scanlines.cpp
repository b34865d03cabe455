/*
 * Builds the text lines the scanner sends, as plain byte strings with the line end already on
 * them, and keeps no state between calls. None of the builders checks its arguments, so whoever
 * supplies a login, account or similar value must pass it through IsSafeValue first. The criteria
 * argument of ScanRequest is the exception: it holds several fields, so its commas are wanted.
 */
#include "scanner/engine/scanlines.h"

#include "scanner/engine/scanconstants.h"

#include <QStringList>

namespace halv::scan {

std::string ScanLines::ClientNameAndKeyAnswer(char keyAnswer)
{
    // Two complete lines in one string, so a single send delivers the name before the key answer.
    std::string s = "S,SET CLIENT NAME,";
    s += kClientName;
    s += "\nS,KEY,";
    s += keyAnswer;
    s += '\n';
    return s;
}

std::string ScanLines::Watch(const QString& symbol) { return 'w' + symbol.toStdString() + '\n'; }

std::string ScanLines::Unwatch(const QString& symbol) { return 'r' + symbol.toStdString() + '\n'; }

std::string ScanLines::Login(const QString& loginId, const QString& serviceType, const QString& account,
                             const QString& clientVersion, const QString& fifthValue)
{
    return QStringLiteral("%1,%2,%3,%4,E%5\n")
        .arg(loginId, serviceType, account, clientVersion, fifthValue)
        .toStdString();
}

std::string ScanLines::ScanRequest(const QString& loginId, int rowCount, int exchangeMask, int direction,
                                   int fieldCode, const QString& criteria)
{
    // One substitution: a "%2" in the login id stays text.
    return QStringLiteral("w%1,%2,%3,%4,%5,%6\n")
        .arg(loginId, QString::number(rowCount), QString::number(exchangeMask), QString::number(direction),
             QString::number(fieldCode), criteria)
        .toStdString();
}

std::string ScanLines::Logoff() { return "x\n"; }

QString ScanLines::ScoutboardCriteria()
{
    // Gives "37,4,0,0,14,5,2,0" without a line end, ready to be ScanRequest's last argument.
    QStringList parts;
    for (int v : kScoutboardCriteria)
        parts << QString::number(v);
    return parts.join(QLatin1Char(','));
}

bool ScanLines::IsSafeValue(const QString& value)
{
    // Tab and DEL are refused too, while a blank passes.
    for (const QChar c : value)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == QLatin1Char(','))
            return false;
    return true;
}

} // namespace halv::scan
