#pragma once

// The lines the scanner sends, each with its line end.

#include <QString>
#include <string>

namespace halv::scan {

class ScanLines {
public:
    // The client name and the key answer, sent together.
    static std::string ClientNameAndKeyAnswer(char keyAnswer);
    static std::string Watch(const QString& symbol);
    static std::string Unwatch(const QString& symbol);
    // "<login>,<service type>,<account>,<client version>,E<fifth value>"
    static std::string Login(const QString& loginId, const QString& serviceType, const QString& account,
                             const QString& clientVersion, const QString& fifthValue);
    // "w<login>,<rows>,<exchange mask>,<direction>,<field code>,<criteria>"
    static std::string ScanRequest(const QString& loginId, int rowCount, int exchangeMask, int direction,
                                   int fieldCode, const QString& criteria);
    static std::string Logoff();
    // The Scout Board page's fixed criteria text.
    static QString ScoutboardCriteria();
    // Whether a value may go into a line: a CR, LF or comma in it would
    // end the line or its field early (empty is allowed).
    static bool IsSafeValue(const QString& value);
};

} // namespace halv::scan
