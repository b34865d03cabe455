/*
 * Describes the context menus as plain lists and answers which one a click gets and what in it can
 * be chosen. A caller first turns the place and row of the click into a menu with MenuFor, then
 * takes that menu's items, then asks IsEnabled for each id. Nothing is stored between these calls,
 * so the caller passes in the state that decides.
 */
#include "controls/portfolio/engine/portfoliomenus.h"

#include "controls/portfolio/engine/portfolioconstants.h"

namespace halv::portfolio {

namespace {

using M = CPortfolioMenus;

// The default id 0 makes this a separator; the lists below copy it wherever a line is wanted.
const M::Item kSep{};
const M::Item kHelpItem{portfolio::ID_HELP, QStringLiteral("&Help\tF1")};

} // namespace

// The list is in display order, and each call builds a new one that the caller owns. In the texts
// "&" marks the access key and what follows the tab is the shortcut shown beside the item; the tab
// text alone does not bind the key.
std::vector<CPortfolioMenus::Item> CPortfolioMenus::Items(Menu menu)
{
    switch (menu) {
    case kMainMenu:
        return {{portfolio::ID_ADD_NEW, QStringLiteral("&Add New Ledgera...")},
                {portfolio::ID_OPEN, QStringLiteral("&Open Ledgera...")},
                {portfolio::ID_CLOSE, QStringLiteral("&Close Ledgera")},
                kSep,
                {portfolio::ID_SAVE, QStringLiteral("&Save Ledgera")},
                {portfolio::ID_SAVE_AS, QStringLiteral("Sa&ve Ledgera As...")},
                kSep,
                {portfolio::ID_EDIT_NAME, QStringLiteral("&Edit Ledgera Name...")},
                {portfolio::ID_DELETE, QStringLiteral("&Delete Ledgera...")},
                kSep,
                {portfolio::ID_PRINT_REPORT, QStringLiteral("P&rint Report...")},
                kSep,
                {portfolio::ID_RECORD_INVESTMENT, QStringLiteral("Record &New Investment...")},
                {portfolio::ID_RECORD_CASH, QStringLiteral("Record &Cash Transaction...")},
                {portfolio::ID_CHANGE_OPENING, QStringLiteral("C&hange Opening Balance...")},
                kSep,
                kHelpItem,
                kSep,
                {portfolio::ID_PROPERTIES, QStringLiteral("&Properties...")}};
    case kInvestmentMenu:
        return {{portfolio::ID_INV_RECORD_TRANSACTION, QStringLiteral("&Record Transaction...")},
                kSep,
                {portfolio::ID_EDIT_INVESTMENT_NAME, QStringLiteral("&Edit Investment Name...")},
                {portfolio::ID_DELETE_INVESTMENT, QStringLiteral("&Delete Investment...")},
                kSep,
                kHelpItem};
    case kTransactionMenu:
        return {{portfolio::ID_RECORD_TRANSACTION, QStringLiteral("&Record Transaction...")},
                {portfolio::ID_EDIT_TRANSACTION, QStringLiteral("&Edit Transaction...")},
                {portfolio::ID_DELETE_TRANSACTION, QStringLiteral("&Delete Transaction...")},
                kSep,
                {portfolio::ID_TRANS_ANNOTATION, QStringLiteral("&View / Edit Annotation...")},
                kSep,
                kHelpItem};
    case kCashMenu:
        return {{portfolio::ID_CASH_RECORD_CASH, QStringLiteral("&Record Cash Transaction...")},
                {portfolio::ID_EDIT_CASH, QStringLiteral("&Edit Cash Transaction...")},
                {portfolio::ID_DELETE_CASH, QStringLiteral("&Delete Cash Transaction...")},
                kSep,
                {portfolio::ID_CASH_ANNOTATION, QStringLiteral("&View / Edit Annotation...")},
                kSep,
                kHelpItem};
    case kOpeningMenu:
        return {{portfolio::ID_OPENING_CHANGE, QStringLiteral("&Change Opening Balance...")}, kSep, kHelpItem};
    }
    // Reached only by a value that is none of the enumerators; a menu added to the enum without a
    // case above would come out empty here.
    return {};
}

// The same row can lead to different menus, because the place is looked at first. A
// CashTransaction row gives the cash menu in the detail list but the Main menu in the tree, where
// only Investment has a menu of its own. Whatever has no special menu falls back to the Main menu,
// so a click is never left without one.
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

// With no portfolio open and the click off a portfolio node, ID_SAVE gives false and ID_OPEN gives
// true; with one open, both give true. A separator's id 0 gives false in the first case, so its
// answer says nothing about an item.
bool CPortfolioMenus::IsEnabled(Menu menu, int id, bool somePortfolioOpen, bool onPortfolioNode)
{
    if (menu != kMainMenu || onPortfolioNode || somePortfolioOpen)
        return true;
    return id == portfolio::ID_ADD_NEW || id == portfolio::ID_OPEN || id == portfolio::ID_HELP;
}

// Built on the first call and kept until the program ends, so the reference stays valid.
const std::vector<int>& CPortfolioMenus::PortfolioButtons()
{
    static const std::vector<int> buttons{portfolio::ID_SAVE, portfolio::ID_PRINT_REPORT, portfolio::ID_PROPERTIES, portfolio::ID_RECORD_INVESTMENT, portfolio::ID_RECORD_CASH};
    return buttons;
}

} // namespace halv::portfolio
