#pragma once

// The portfolio window's five context menus as data: ids, texts, which menu
// a right-click gets, and which items are enabled. The window builds its
// QMenus from this; tests read it without one.

#include <QString>
#include <vector>

namespace halv::portfolio {

class CPortfolioMenus {
public:
    enum Menu { kMainMenu = 170, kInvestmentMenu = 280, kTransactionMenu = 260, kCashMenu = 261, kOpeningMenu = 273 };

    struct Item {
        int id = 0; // 0: separator
        QString text;
    };

    // Where the right-click landed and what it found there.
    enum class Place { Tree, SummaryList, DetailList, Elsewhere };
    enum class Row { None, Portfolio, Investment, Blank, OpeningBalance, ShareTransaction, CashTransaction };

    static std::vector<Item> Items(Menu menu);
    static Menu MenuFor(Place place, Row row);
    // The Main menu opened on a portfolio node has everything enabled; opened
    // elsewhere it follows whether any portfolio is open. Other menus are
    // always fully enabled.
    static bool IsEnabled(Menu menu, int id, bool somePortfolioOpen, bool onPortfolioNode);
    // The five toolbar buttons after New and Open, enabled together.
    static const std::vector<int>& PortfolioButtons();
};

} // namespace halv::portfolio
