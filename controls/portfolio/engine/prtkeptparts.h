#pragma once

// What a read of a ".prt" file left out, line for line as the file held it,
// so that the next save puts it back instead of writing over it.

#include "platform/profilefile.h"

#include <utility>
#include <vector>

namespace halv::portfolio {

class PrtKeptParts {
public:
    // An investment the reader could not use: its "Investment #n" and
    // "Investment #n Info" sections, and its transaction sections by name.
    struct Investment {
        ProfileFile::KeptLines symbolLines;
        ProfileFile::KeptLines infoLines;
        std::vector<std::pair<QString, ProfileFile::KeptLines>> transactions;
        // The symbol that names its transaction sections; empty when they
        // are an investment's that was read (its symbol in other case).
        QString symbol;
    };

    bool IsEmpty() const { return m_investments.empty() && m_cash.empty(); }

    std::vector<Investment> m_investments;      // in file order
    std::vector<ProfileFile::KeptLines> m_cash; // "CashTransaction #k" sections, in file order
};

} // namespace halv::portfolio
