#pragma once

// Finding open portfolios by file and by name, and the symbol check.

#include <QString>
#include <vector>

namespace halv::portfolio {

class CPortfolio;

// The file's path with links and "." / ".." resolved, also for a file that
// does not exist yet (through its folder); the absolute path otherwise.
QString CanonicalPortfolioPath(const QString& path);
// An open portfolio other than except has the same file, compared by
// canonical path, so a relative path or a link cannot open one file twice.
bool IsPortfolioFileOpen(const std::vector<CPortfolio*>& portfolios, const QString& path, const CPortfolio* except);
// The first open portfolio with exactly that name, or null.
CPortfolio* FindPortfolioByName(const std::vector<CPortfolio*>& portfolios, const QString& name);
// A symbol that can go into "w<symbol>\n" and into a section name.
bool IsUsableSymbol(const QString& symbol);

} // namespace halv::portfolio
