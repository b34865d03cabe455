// The portfolio window's context menus: which one a right-click gets and
// which of its items are enabled.
#include "controls/portfolio/engine/portfoliomenus.h"
#include "controls/portfolio/engine/portfolioconstants.h"

#include <gtest/gtest.h>
#include <set>

using namespace halv;
using namespace halv::portfolio;
using M = CPortfolioMenus;

namespace {

TEST(PortfolioMenus, MenuForEachPlace)
{
    using P = M::Place;
    using R = M::Row;
    struct Row {
        P place;
        R row;
        M::Menu menu;
    };
    for (const Row& r : {Row{P::Tree, R::Portfolio, M::kMainMenu}, Row{P::Tree, R::Investment, M::kInvestmentMenu},
                         Row{P::SummaryList, R::Investment, M::kInvestmentMenu},
                         Row{P::SummaryList, R::Blank, M::kMainMenu}, Row{P::SummaryList, R::None, M::kMainMenu},
                         Row{P::DetailList, R::None, M::kMainMenu},
                         Row{P::DetailList, R::OpeningBalance, M::kOpeningMenu},
                         Row{P::DetailList, R::CashTransaction, M::kCashMenu},
                         Row{P::DetailList, R::ShareTransaction, M::kTransactionMenu},
                         Row{P::Elsewhere, R::None, M::kMainMenu}}) {
        EXPECT_EQ(M::MenuFor(r.place, r.row), r.menu) << int(r.place) << " " << int(r.row);
    }
}

TEST(PortfolioMenus, Enabling)
{
    const std::set<int> alwaysOn{portfolio::ID_ADD_NEW, portfolio::ID_OPEN, portfolio::ID_HELP};
    struct Row {
        const char* name;
        bool open, onNode;
        bool allEnabled;
    };
    for (const Row& r : {Row{"nothing open", false, false, false}, Row{"some open", true, false, true},
                         Row{"portfolio node", true, true, true}}) {
        for (const M::Item& item : M::Items(M::kMainMenu)) {
            if (item.id == 0)
                continue;
            const bool expected = r.allEnabled || alwaysOn.count(item.id);
            EXPECT_EQ(M::IsEnabled(M::kMainMenu, item.id, r.open, r.onNode), expected)
                << r.name << " " << item.text.toStdString();
        }
    }
    for (M::Menu menu : {M::kInvestmentMenu, M::kTransactionMenu, M::kCashMenu, M::kOpeningMenu})
        for (const M::Item& item : M::Items(menu))
            EXPECT_TRUE(M::IsEnabled(menu, item.id, true, false)) << menu << " " << item.id;
}

TEST(PortfolioMenus, EveryMenuHasHelpAndNoDuplicateIds)
{
    for (M::Menu menu : {M::kMainMenu, M::kInvestmentMenu, M::kTransactionMenu, M::kCashMenu, M::kOpeningMenu}) {
        const std::vector<M::Item> items = M::Items(menu);
        ASSERT_FALSE(items.empty());
        std::set<int> ids;
        bool sawHelp = false;
        for (const M::Item& item : items) {
            if (item.id == 0)
                continue;
            EXPECT_TRUE(ids.insert(item.id).second) << menu << " " << item.id;
            EXPECT_FALSE(item.text.isEmpty());
            sawHelp |= item.id == portfolio::ID_HELP;
        }
        EXPECT_TRUE(sawHelp) << menu;
    }
    EXPECT_EQ(M::Items(M::kMainMenu).back().id, portfolio::ID_PROPERTIES);
}

} // namespace
