/*
 * Answers who already holds a file, a name or a symbol, by scanning the caller's portfolios and
 * keeping no state of its own. Paths are compared only after both sides go through
 * CanonicalPortfolioPath, symbols only after case folding, names exactly as typed. A closed
 * portfolio never counts as holding a file or a name.
 */
#include "controls/portfolio/engine/portfoliolookup.h"

#include "controls/portfolio/engine/portfolio.h"
#include "feedwire/feedsymbol.h"

#include <QDir>
#include <QFileInfo>

namespace halv::portfolio {

QString CanonicalPortfolioPath(const QString& path)
{
    if (path.isEmpty())
        return {};
    // canonicalFilePath gives an empty text for a file that does not exist, so a new file is
    // resolved through its folder and gets its own name back.
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (!folder.isEmpty())
        return QDir(folder).filePath(info.fileName());
    return QDir::cleanPath(info.absoluteFilePath());
}

SymbolHolder SymbolHolderOf(const CPortfolio& p, const QString& symbol, const CInvestment* except)
{
    const QString folded = symbol.toCaseFolded();
    for (const auto& investment : p.m_investments)
        if (investment.get() != except && investment->m_active && investment->m_symbol.toCaseFolded() == folded)
            return SymbolHolder::Investment;
    // Left-out investments still own sections in the file. An empty symbol there means the
    // sections belong to an investment that was read, so it must not match.
    for (const PrtKeptParts::Investment& kept : p.m_kept.m_investments)
        if (!kept.symbol.isEmpty() && kept.symbol.toCaseFolded() == folded)
            return SymbolHolder::LeftOut;
    return SymbolHolder::None;
}

bool IsPortfolioFileOpen(const std::vector<CPortfolio*>& portfolios, const QString& path, const CPortfolio* except)
{
    const QString wanted = CanonicalPortfolioPath(path);
    for (const CPortfolio* p : portfolios)
        if (p && p != except && p->m_open && !p->m_filePath.isEmpty()
            && CanonicalPortfolioPath(p->m_filePath) == wanted)
            return true;
    return false;
}

CPortfolio* FindPortfolioByName(const std::vector<CPortfolio*>& portfolios, const QString& name)
{
    for (CPortfolio* p : portfolios)
        if (p && p->m_open && p->m_name == name)
            return p;
    return nullptr;
}

bool IsUsableSymbol(const QString& symbol)
{
    const QByteArray bytes = symbol.toUtf8();
    // A "]" would end a section name early.
    return IsSafeFeedSymbol(std::string_view(bytes.constData(), std::size_t(bytes.size())))
           && !symbol.contains(QLatin1Char(']'));
}

} // namespace halv::portfolio
