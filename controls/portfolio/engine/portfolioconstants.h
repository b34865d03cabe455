#pragma once

// Texts and numbers of the portfolio: transaction types, the ".prt" file's
// sections, keys and defaults, the column lists and the feed messages.

#include "platform/windowmessages.h"

#include <QString>
#include <array>

namespace halv::portfolio {

enum TransType { kBuy = 0, kSell = 1, kShortBuy = 2, kShortSell = 3, kDeposit = 4, kWithdrawal = 5 };
inline const std::array<QString, 6> kTransTypeTexts = {
    QStringLiteral("Buy"),        QStringLiteral("Sell"),    QStringLiteral("Short Buy"),
    QStringLiteral("Short Sell"), QStringLiteral("Deposit"), QStringLiteral("Withdrawal")};

inline const char* const kDateFormat = "%m/%d/%Y";
inline const char* const kStampFormat = "%A, %B %d, %Y %I:%M:%S %p";

// Every value is read as through a 256-character buffer.
inline constexpr int kValueBuffer = 256;

// Section "Portfolio Name".
inline const QString kNameSection = QStringLiteral("Portfolio Name");
inline const QString kKeyName = QStringLiteral("Portfolio Name");
inline const QString kKeyShowFraction = QStringLiteral("Show Fraction");
inline const QString kKeySortAscTop = QStringLiteral("Sort Asc Top");
inline const QString kKeySortAscBtm = QStringLiteral("Sort Asc Btm");
inline const QString kKeySortKeyTop = QStringLiteral("Sort Key Top");
inline const QString kKeySortKeyBtm = QStringLiteral("Sort Key Btm");
inline const QString kKeyTreeText = QStringLiteral("Tree Text");
inline const QString kKeyTopText = QStringLiteral("Top Text");
inline const QString kKeyBtmText = QStringLiteral("Btm Text");
inline const QString kKeyTopColumns = QStringLiteral("Top Columns");
inline const QString kKeyBtmColumns = QStringLiteral("Btm Columns");
inline const QString kKeyShowTotals = QStringLiteral("Show Totals");
inline const QString kKeyShowCash = QStringLiteral("Show Cash");
inline const QString kKeyCreated = QStringLiteral("Created");
inline const QString kKeySaved = QStringLiteral("Saved");
inline const QString kKeyChanged = QStringLiteral("Changed");

// Section "Portfolio Info".
inline const QString kInfoSection = QStringLiteral("Portfolio Info");
inline const QString kKeyCurrentBalance = QStringLiteral("CurrentBalance");
inline const QString kKeyPortfolioType = QStringLiteral("PortfolioType");
inline const QString kKeyTracksBalance = QStringLiteral("TracksBalance");
inline const QString kKeyOpeningBalance = QStringLiteral("OpeningBalance");
inline const QString kKeyRealPL = QStringLiteral("RealPL");
inline const QString kKeyTotalShares = QStringLiteral("TotalShares");
inline const QString kKeyTotalSharesPurch = QStringLiteral("TotalSharesPurch");
inline const QString kKeyTotalSharesSold = QStringLiteral("TotalSharesSold");
inline const QString kKeyNumOfInvs = QStringLiteral("NumOfInvs");
inline const QString kKeyNumOfAllTrans = QStringLiteral("NumOfAllTrans");
inline const QString kKeyNumOfCashTrans = QStringLiteral("NumOfCashTrans");

// Investment sections: "Investment #n" and "Investment #n Info".
inline const QString kInvestmentSection = QStringLiteral("Investment #%1");
inline const QString kInvestmentInfoSection = QStringLiteral("Investment #%1 Info");
inline const QString kKeySymbol = QStringLiteral("Investment Symbol");
inline const QString kKeyInvestmentName = QStringLiteral("Investment Name");
inline const QString kKeyLongPosition = QStringLiteral("LongPosition");
inline const QString kKeyShortPosition = QStringLiteral("ShortPosition");
inline const QString kKeyNetPosition = QStringLiteral("NetPosition");
inline const QString kKeyPrevLongPosition = QStringLiteral("PrevLongPosition");
inline const QString kKeyPrevShortPosition = QStringLiteral("PrevShortPosition");
inline const QString kKeyNumOfTrans = QStringLiteral("NumOfTrans");
inline const QString kKeyRealizedPL = QStringLiteral("RealizedPL");
inline const QString kKeyLongCostBasis = QStringLiteral("LongCostBasis");
inline const QString kKeyShortCostBasis = QStringLiteral("ShortCostBasis");

// Transaction sections: "<symbol>: Transaction #m" and "CashTransaction #k".
inline const QString kTransactionSection = QStringLiteral("%1: Transaction #%2");
inline const QString kCashSection = QStringLiteral("CashTransaction #%1");
inline const QString kKeyTransName = QStringLiteral("TransName");
inline const QString kKeyAnnotation = QStringLiteral("Annotation");
inline const QString kKeyTransDate = QStringLiteral("TransDate");
inline const QString kKeyTransType = QStringLiteral("TransType");
inline const QString kKeyNumShares = QStringLiteral("NumShares");
inline const QString kKeyPrice = QStringLiteral("Price");
inline const QString kKeyTotalTransValue = QStringLiteral("TotalTransValue");
inline const QString kKeyCommission = QStringLiteral("Commission");

inline const QString kDefaultText = QStringLiteral("Default");
inline const QString kRegular = QStringLiteral("Regular");
inline const QString kWatch = QStringLiteral("Watch");
inline const QString kYes = QStringLiteral("YES");
inline const QString kNo = QStringLiteral("NO");
inline const QString kTrue = QStringLiteral("TRUE");
inline const QString kFalse = QStringLiteral("FALSE");
inline const QString kT = QStringLiteral("T");
inline const QString kF = QStringLiteral("F");

inline const QString kDefaultSummaryColumns =
    QStringLiteral("Symbol,Net Position,Cost Basis,Current Price,Market Value,Realized P/L,Unrealized P/L");
inline const QString kDefaultDetailColumns = QStringLiteral("Date,Symbol,Transaction,Shares,Price,Commission,Total");
inline const QString kDefaultSummarySortKey = QStringLiteral("Symbol");
inline const QString kDefaultDetailSortKey = QStringLiteral("Date");
inline const QString kCurrentPriceColumn = QStringLiteral("Current Price");
inline const QString kMarketValueColumn = QStringLiteral("Market Value");
inline const QString kUnrealizedColumn = QStringLiteral("Unrealized P/L");
inline constexpr int kDefaultColumnWidth = 60;

// The save dialog and its checks.
inline const QString kExtension = QStringLiteral("prt");
inline const QString kFileFilter = QStringLiteral("Ledgera Files (*.prt)|*.prt||");
inline const QString kSaveTitle = QStringLiteral("Save Ledgera to File");
inline const QString kCaption = QStringLiteral("Ledgera");
inline const QString kInUseCaption = QStringLiteral("File In Use");
inline const QString kReplaceCaption = QStringLiteral("Confirm File Replace");
inline const QString kOpenInUseText =
    QStringLiteral("The file %1 is currently open. Only one instance can be open per session.");
inline const QString kSaveInUseText = QStringLiteral(
    "The file %1 is currently open.  Select a different name, or change the location to save this Ledgera.");
inline const QString kExtensionText = QStringLiteral("Filenames must end with the extension \".prt\"");
inline const QString kExistsText = QStringLiteral("File %1 already exists. Overwrite existing file?");
// A symbol that cannot go into a feed request or a section name.
inline const QString kBadSymbolText =
    QStringLiteral("The symbol \"%1\" cannot be used: a symbol holds no commas, \"]\" or control characters.");
inline const QString kBadFileSymbolText =
    QStringLiteral("The file %1 holds the symbol \"%2\", which cannot be used; that investment was not read.");

// Feed requests and their reply messages.
inline const char* const kClientNameRequest = "S,SET CLIENT NAME,HalvNyro Ledgera\n";
inline const char* const kEndRequest = "e\n";
inline constexpr MsgId WM_FEED_CLIENT_NAME_REPLY = 0x8018;
inline constexpr MsgId WM_FEED_END_REPLY = 0x8017;
inline constexpr MsgId WM_FEED_CHECKED_SYMBOLS = 0x8019;
inline const QString kInvalidSymbolsText =
    QStringLiteral("The following symbols are invalid: %1\n\nThey will not be shown with a current price.");
inline const QString kNoRightsSymbolsText = QStringLiteral(
    "The following symbols are unavailable because you do not have rights to their exchange(s): %1\n\n"
    "They will not be shown with a current price.");

} // namespace halv::portfolio
