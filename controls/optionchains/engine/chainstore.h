#pragma once

// The option chains key's text values as the control reads and writes them:
// a value that is missing or empty counts as not stored, and leaves the
// target as it was; numbers read as the C runtime's atoi and atof read them.

#include <QString>

namespace halv::optionchains {

class CChainStore {
public:
    static bool Read(const char* name, QString& text);
    static void Write(const char* name, const QString& text);
    static bool ReadNumber(const char* name, int& into);
    // Any number but 0 is on.
    static bool ReadFlag(const char* name, bool& into);
    static bool ReadReal(const char* name, double& into);
    // "1" or "0".
    static QString Flag(bool on);
};

} // namespace halv::optionchains
