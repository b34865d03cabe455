/*
 * Decides whether a typed file name can be saved to, and hands back the completed path with the
 * box to show, without showing it. The extension is settled first, since the checks for a file in
 * use and for an existing file must see the final path.
 */
#include "controls/portfolio/engine/portfoliosavename.h"

#include "controls/portfolio/engine/portfolioconstants.h"
#include "controls/portfolio/engine/portfoliolookup.h"
#include "platform/dialogs.h"

#include <QFileInfo>

namespace halv::portfolio {

PortfolioSaveName CheckPortfolioSaveName(const QString& path, const std::vector<CPortfolio*>& portfolios,
                                         const CPortfolio* except)
{
    PortfolioSaveName out;
    out.path = path;
    const QString fileName = QFileInfo(path).fileName();
    // Only the last dot counts: "a.b.prt" has the extension "prt", while "fund.old" has "old" and
    // is refused. The comparison is case-sensitive, so "fund.PRT" is refused too.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : fileName.mid(dot + 1);
    if (!extension.isEmpty() && extension != kExtension) {
        out.verdict = PortfolioSaveName::Refuse;
        out.text = kExtensionText;
        out.caption = kCaption;
        out.flags = MB_OK | MB_ICONINFORMATION;
        return out;
    }
    // Both "fund" and "fund." become "fund.prt".
    if (extension.isEmpty())
        out.path += path.endsWith(QLatin1Char('.')) ? kExtension : QLatin1Char('.') + kExtension;
    if (IsPortfolioFileOpen(portfolios, out.path, except)) {
        out.verdict = PortfolioSaveName::Refuse;
        out.text = kSaveInUseText.arg(out.path);
        out.caption = kInUseCaption;
        out.flags = MB_OK | MB_ICONEXCLAMATION;
        return out;
    }
    if (QFileInfo::exists(out.path)) {
        out.verdict = PortfolioSaveName::AskOverwrite;
        out.text = kExistsText.arg(out.path);
        out.caption = kReplaceCaption;
        out.flags = MB_YESNO | MB_ICONQUESTION;
    }
    return out;
}

} // namespace halv::portfolio
