// The portfolio window's two sheets: the new-portfolio wizard that Add New
// runs, and the Properties of the selected portfolio.

#include "controls/portfolio/window/mainpopup.h"

#include "controls/portfolio/engine/newportfolio.h"
#include "controls/portfolio/engine/portfolio.h"
#include "controls/portfolio/engine/portfolioconstants.h"
#include "controls/portfolio/engine/portfoliolog.h"
#include "controls/portfolio/window/portpropsheet.h"
#include "controls/portfolio/window/porttreectrl.h"
#include "controls/portfolio/window/portwizard.h"
#include "controls/portfolio/window/portwizfinish.h"
#include "controls/portfolio/window/portwizholdings.h"
#include "controls/portfolio/window/portwizstart.h"
#include "controls/portfolio/window/portwizsymbols.h"
#include "platform/dialogs.h"

#include <QTreeWidgetItem>

namespace halv::portfolio {

void MainPopUp::RunNewPortfolioWizard(const QString& name, const QString& balanceText)
{
    CPortWizard wizard(OpenPortfolioList(), this);
    // The start page is preset only when the caller has something to offer.
    if (!name.isEmpty() || !balanceText.isEmpty())
        wizard.StartPage()->Preset(name, balanceText);
    // Any other way out creates nothing and leaves the wizard setting as it was.
    if (wizard.DoModal() != ID_WIZFINISH)
        return;
    m_settings.m_useWizard = !wizard.FinishPage()->DontShowAgain();
    // A choice of no symbols overrides whatever is still entered on the symbols page: an empty
    // list is passed on.
    const CPortWizSymbols* symbols = wizard.SymbolsPage();
    std::unique_ptr<CPortfolio> created =
        CreateNewPortfolio(wizard.StartPage()->Name(), wizard.StartPage()->BalanceText(),
                           symbols->NoSymbols() ? QStringList() : symbols->Symbols(), wizard.HoldingsPage()->Holdings());
    // The plain pointer is taken before the move, because created is empty afterwards. From then
    // on m_portfolios owns the portfolio.
    CPortfolio* p = created.get();
    m_portfolios.push_back(std::move(created));
    p->m_fileInfo->MarkChanged();
    // The portfolio's node has to exist before it can be made the current item through m_treeItem.
    AddPortfolioToTree(p);
    AddInvestmentsToTree(p);
    m_tree->setCurrentItem(static_cast<QTreeWidgetItem*>(p->m_treeItem));
    EnablePortfolioButtons(true);
    const QString path = wizard.FinishPage()->FilePath();
    QString error;
    // An empty path means no file was asked for. A failed save is logged and shown, but the new
    // portfolio stays open in the window.
    if (!path.isEmpty() && !p->Save(path, &error)) {
        qCWarning(lcPortfolio) << "cannot save" << path << error;
        messageBox(this, error, kCaption, MB_OK | MB_ICONSTOP);
    }
    ValidateSymbols();
}

void MainPopUp::ShowProperties()
{
    CPortfolio* p = m_current;
    if (!p)
        return;
    CPortPropSheet sheet(*p, m_defaultSummary, m_defaultDetail, this);
    if (sheet.DoModal() != IDOK)
        return;
    // ApplyTo writes the sheet's values into the portfolio and reports what differed, so the tree
    // and the lists are redrawn only where needed.
    const CLedgeraProperties::Changes changes = sheet.Values().ApplyTo(*p);
    p->m_fileInfo->MarkChanged();
    if (changes.treeColor) {
        auto* item = static_cast<QTreeWidgetItem*>(p->m_treeItem);
        if (item) {
            const CPortTreeCtrl::TextStyle style{p->m_treeColor, font()};
            // The style goes to the portfolio's node and its direct children, so the whole branch
            // shows one colour.
            m_tree->SetItemStyle(item, style);
            for (int i = 0; i < item->childCount(); ++i)
                m_tree->SetItemStyle(item->child(i), style);
        }
    }
    // The lists are built again from the portfolio: columns, colours, rows
    // and sort.
    if (changes.AnyColor() || changes.summary || changes.detail)
        OnTreeSelChanged();
}

} // namespace halv::portfolio
