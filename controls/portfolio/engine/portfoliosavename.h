#pragma once

// The rules for the name a portfolio is saved under, apart from the dialog.

#include <QString>
#include <vector>

namespace halv::portfolio {

class CPortfolio;

struct PortfolioSaveName {
    enum Verdict { Accept, Refuse, AskOverwrite };
    Verdict verdict = Accept;
    QString path;    // completed with ".prt" where it had no extension
    QString text;    // the box to show for Refuse and AskOverwrite
    QString caption;
    unsigned flags = 0;
};

// Extension "prt" only (exactly), ".prt" added to a name without one, not a
// file another open portfolio has, and a question before replacing a file.
PortfolioSaveName CheckPortfolioSaveName(const QString& path, const std::vector<CPortfolio*>& portfolios,
                                         const CPortfolio* except);

} // namespace halv::portfolio
