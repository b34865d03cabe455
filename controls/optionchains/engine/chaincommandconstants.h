#pragma once

// The chain window's commands beside the chain itself: the chain menu, the
// filter and sort commands, export, settings, popups and news. Ids, texts
// and the popup table, spelled once.

#include "controls/optionchains/engine/optionchainsconstants.h"
#include "feedwire/suitecontrols.h"

#include <array>

namespace halv::optionchains {

// Menu 230 and its commands (the toolbar ones are in optionchainsconstants.h).
inline constexpr int IDR_CHAIN_MENU = 230;
inline constexpr int ID_GREEKS_CALCULATOR = 32881;
inline constexpr int ID_FILTER_LISTS = 32769;
inline constexpr int ID_UNDO_FILTERING = 32770;
inline constexpr int ID_SORT_LISTS = 32771;
inline constexpr int ID_HIDE_SELECTED_ROWS = 32772;
inline constexpr int ID_ALERTS = 32882;
inline constexpr int ID_MENU_NEWS = 32891;


// Filter.
inline constexpr char kInvalidColumnText[] = "getDataType invalid col";
inline constexpr char kVolumeColumn[] = "Volume";
inline constexpr char kAskColumn[] = "Ask";
inline constexpr char kBidColumn[] = "Bid";
inline constexpr char kLastColumn[] = "Last";
inline constexpr char kStrikeColumn[] = "Strike";
inline constexpr char kBlankOperator[] = "BLANK";
inline constexpr char kNotBlankOperator[] = "NOT BLANK";

// Sort.
inline constexpr char kSortCaption[] = "Sort Selection (Sort done ONCE)";
inline constexpr std::array<const char*, 2> kResetSortColumns{"Exp Date", "Strike"};
inline constexpr std::array<const char*, 3> kResetSortOrders{"A", "A", "A"};
inline constexpr char kDescending[] = "D";
inline constexpr char kFirstSortKey[] = "Symbol";

// Export.
inline constexpr char kGridEmptyText[] = "Grid is empty";
inline constexpr char kExportStemSuffix[] = "TS";


// Settings sheet.
inline constexpr char kSettingsCaption[] = "Settings";
inline constexpr char kGeneralCaption[] = "General";
inline constexpr char kGreeksCaption[] = "Greeks";
inline constexpr char kColumnOrderCaption[] = "Column Order";

// Print.
inline constexpr char kGridsEmptyText[] = "The grids are empty.";
inline constexpr char kPrintTitlePrefix[] = "Option Chains:   Base Symbol: ";

// News.
inline constexpr char kNewsWindowName[] = "OptionChain";

// The host popups of the selected option. The ProgID, command id and help
// topic are the control table's; the chains' time and sales popup opens
// without a help topic.
struct ChainPopup {
    const char* caption;
    SuiteControl control;
    bool withHelpTopic;
};
inline constexpr ChainPopup kSnapQuotePopup{"SnapQuote (Option Chains)", SuiteControl::SnapQuote, true};
inline constexpr ChainPopup kChartPopup{"Chart (Option Chains)", SuiteControl::Chart, true};
inline constexpr ChainPopup kTimeSalesPopup{"Time & Sales (Option Chains)", SuiteControl::TimeAndSales, false};

} // namespace halv::optionchains
