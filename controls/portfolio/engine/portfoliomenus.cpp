#include "controls/portfolio/engine/portfoliomenus.h"

namespace halv {

namespace {

using M = CPortfolioMenus;

const M::Item kSep{};
const M::Item kHelpItem{M::kHelp, QStringLiteral("&Help\tF1")};

} // namespace

std::vector<CPortfolioMenus::Item> CPortfolioMenus::Items(Menu menu)
{
    switch (menu) {
    case kMainMenu:
        return {{kAddNew, QStringLiteral("&Add New Ledgera...")},
                {kOpen, QStringLiteral("&Open Ledgera...")},
                {kClose, QStringLiteral("&Close Ledgera")},
                kSep,
                {kSave, QStringLiteral("&Save Ledgera")},
                {kSaveAs, QStringLiteral("Sa&ve Ledgera As...")},
                kSep,
                {kEditName, QStringLiteral("&Edit Ledgera Name...")},
                {kDelete, QStringLiteral("&Delete Ledgera...")},
                kSep,
                {kPrintReport, QStringLiteral("P&rint Report...")},
                kSep,
                {kRecordNewInvestment, QStringLiteral("Record &New Investment...")},
                {kRecordCash, QStringLiteral("Record &Cash Transaction...")},
                {kChangeOpening, QStringLiteral("C&hange Opening Balance...")},
                kSep,
                kHelpItem,
                kSep,
                {kProperties, QStringLiteral("&Properties...")}};
    case kInvestmentMenu:
        return {{kInvRecordTransaction, QStringLiteral("&Record Transaction...")},
                kSep,
                {kEditInvestmentName, QStringLiteral("&Edit Investment Name...")},
                {kDeleteInvestment, QStringLiteral("&Delete Investment...")},
                kSep,
                kHelpItem};
    case kTransactionMenu:
        return {{kRecordTransaction, QStringLiteral("&Record Transaction...")},
                {kEditTransaction, QStringLiteral("&Edit Transaction...")},
                {kDeleteTransaction, QStringLiteral("&Delete Transaction...")},
                kSep,
                {kTransAnnotation, QStringLiteral("&View / Edit Annotation...")},
                kSep,
                kHelpItem};
    case kCashMenu:
        return {{kRecordCashTrans, QStringLiteral("&Record Cash Transaction...")},
                {kEditCash, QStringLiteral("&Edit Cash Transaction...")},
                {kDeleteCash, QStringLiteral("&Delete Cash Transaction...")},
                kSep,
                {kCashAnnotation, QStringLiteral("&View / Edit Annotation...")},
                kSep,
                kHelpItem};
    case kOpeningMenu:
        return {{kOpeningChange, QStringLiteral("&Change Opening Balance...")}, kSep, kHelpItem};
    }
    return {};
}

CPortfolioMenus::Menu CPortfolioMenus::MenuFor(Place place, Row row)
{
    switch (place) {
    case Place::Tree:
        return row == Row::Investment ? kInvestmentMenu : kMainMenu;
    case Place::SummaryList:
        return row == Row::Investment ? kInvestmentMenu : kMainMenu;
    case Place::DetailList:
        switch (row) {
        case Row::OpeningBalance:
            return kOpeningMenu;
        case Row::CashTransaction:
            return kCashMenu;
        case Row::ShareTransaction:
            return kTransactionMenu;
        default:
            return kMainMenu;
        }
    case Place::Elsewhere:
        break;
    }
    return kMainMenu;
}

bool CPortfolioMenus::IsEnabled(Menu menu, int id, bool somePortfolioOpen, bool onPortfolioNode)
{
    if (menu != kMainMenu || onPortfolioNode || somePortfolioOpen)
        return true;
    return id == kAddNew || id == kOpen || id == kHelp;
}

const std::vector<int>& CPortfolioMenus::PortfolioButtons()
{
    static const std::vector<int> buttons{kSave, kPrintReport, kProperties, kRecordNewInvestment, kRecordCash};
    return buttons;
}

} // namespace halv
