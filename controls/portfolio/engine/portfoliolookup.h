#pragma once

// Finding open portfolios by file and by name, and the symbol check.

#include <QString>
#include <vector>

namespace halv::portfolio {

class CInvestment;
class CPortfolio;

// The file's path with links and "." / ".." resolved, also for a file that
// does not exist yet (through its folder); the absolute path otherwise.
QString CanonicalPortfolioPath(const QString& path);
// An open portfolio other than except has the same file, compared by
// canonical path, so a relative path or a link cannot open one file twice.
bool IsPortfolioFileOpen(const std::vector<CPortfolio*>& portfolios, const QString& path, const CPortfolio* except);
// The first open portfolio with exactly that name, or null.
CPortfolio* FindPortfolioByName(const std::vector<CPortfolio*>& portfolios, const QString& name);
// Who holds the transaction sections that symbol would name in p's file,
// compared as section names compare (case-blind): an active investment other
// than except, an investment the read left out (kept in the file as it was),
// or no one. A new or renamed investment takes only a symbol no one holds.
enum class SymbolHolder { None, Investment, LeftOut };
SymbolHolder SymbolHolderOf(const CPortfolio& p, const QString& symbol, const CInvestment* except = nullptr);
// A symbol that can go into "w<symbol>\n" and into a section name.
bool IsUsableSymbol(const QString& symbol);

} // namespace halv::portfolio
