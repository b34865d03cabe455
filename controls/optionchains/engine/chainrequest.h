#pragma once

// The chain request line sent on the lookup port for a security type, and
// the status texts that go with requesting and with an empty answer.

#include <QByteArray>
#include <QString>

namespace halv::optionchains {

class CChainCriteria;

class CChainRequest {
public:
    // The request line, CR LF ended, for the symbol in capitals; empty for a
    // security type that has no request.
    static QByteArray Build(const CChainCriteria& criteria, const QString& symbol);
    // "Requesting ... Symbols..." for the type; empty for another type.
    static QString RequestingText(const QString& securityType);
    // "No symbols found in ..." for the type; empty for another type.
    static QString NoSymbolsText(const QString& securityType);
};

} // namespace halv::optionchains
