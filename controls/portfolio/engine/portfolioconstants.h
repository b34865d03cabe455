/*
 * Supplies the fixed texts, numbers and ids that the rest of the portfolio code works with, and
 * holds no logic of its own. Everything is an inline constant, so the header can be included
 * widely and still yield one object per name. Many strings are patterns whose %1, %2 and so on are
 * filled by QString::arg before use. Others, such as section names, keys and settings values, are
 * stored outside the program, so altering their spelling cuts the link to data already saved.
 * Several groups must agree with each other: transaction types with their texts, default column
 * lists with column titles, and message fragments with the sentence that takes them in.
 */
#pragma once

// Texts and numbers of the portfolio: transaction types, the ".prt" file's
// sections, keys and defaults, the column lists and the feed messages.

#include "feedwire/suiteconstants.h"
#include "feedwire/suitecontrols.h"
#include "platform/windowmessages.h"

#include <QString>
#include <QStringList>
#include <array>

namespace halv::portfolio {

// The values count up from 0 without a gap because they line up with the positions in
// kTransTypeTexts. The two cash types come last, as 4 and 5; the first four concern shares.
enum TransType { kBuy = 0, kSell = 1, kShortBuy = 2, kShortSell = 3, kDeposit = 4, kWithdrawal = 5 };
// Entry n is the text of the type with value n: kShortSell is 3 and entry 3 is "Short Sell". A new
// type needs the array size raised as well as a text at its own position; a size raised without a
// text compiles and leaves an empty string there.
inline const std::array<QString, 6> kTransTypeTexts = {
    QStringLiteral("Buy"),        QStringLiteral("Sell"),    QStringLiteral("Short Buy"),
    QStringLiteral("Short Sell"), QStringLiteral("Deposit"), QStringLiteral("Withdrawal")};

// A strftime pattern, not one of Qt's own date formats, where the letters mean other things. Month
// and day are padded to two digits, so the seventh of March starts "03/07/", and the year has four
// digits.
inline const char* const kDateFormat = "%m/%d/%Y";
inline const char* const kStampFormat = "%A, %B %d, %Y %I:%M:%S %p";

// Values are read whole; a symbol that a 256-character read buffer would
// cut is no symbol the feed knows, and its investment is left out.
inline constexpr int kValueBuffer = 256;

// Section "Portfolio Name".
inline const QString kNameSection = QStringLiteral("Portfolio Name");
// The same text as the section's name but in another role: the section "[Portfolio Name]" holds a
// key that is also called "Portfolio Name".
inline const QString kKeyName = QStringLiteral("Portfolio Name");
inline const QString kKeyShowFraction = QStringLiteral("Show Fraction");
// Settings for the two lists come in pairs that differ in "Top" and "Btm"; a setting added for one
// list needs its own key for the other.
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
// The keys of this section are run together without spaces, unlike those of the section before it.
// Both spellings are part of the file format and must stay as they are.
inline const QString kKeyCurrentBalance = QStringLiteral("CurrentBalance");
inline const QString kKeyPortfolioType = QStringLiteral("PortfolioType");
inline const QString kKeyTracksBalance = QStringLiteral("TracksBalance");
inline const QString kKeyOpeningBalance = QStringLiteral("OpeningBalance");
inline const QString kKeyRealPL = QStringLiteral("RealPL");
inline const QString kKeyTotalShares = QStringLiteral("TotalShares");
inline const QString kKeyTotalSharesPurch = QStringLiteral("TotalSharesPurch");
inline const QString kKeyTotalSharesSold = QStringLiteral("TotalSharesSold");
// Because this stands for the active investments, it can be lower than the size of
// CPortfolio::m_investments and is no substitute for it.
inline const QString kKeyNumOfInvs = QStringLiteral("NumOfInvs");
inline const QString kKeyNumOfAllTrans = QStringLiteral("NumOfAllTrans");
inline const QString kKeyNumOfCashTrans = QStringLiteral("NumOfCashTrans");

// Investment sections: "Investment #n" and "Investment #n Info".
inline const QString kInvestmentSection = QStringLiteral("Investment #%1");
// An investment's two sections carry the same number: investment 3 has "Investment #3" and
// "Investment #3 Info".
inline const QString kInvestmentInfoSection = QStringLiteral("Investment #%1 Info");
// This value also ties the investment to its transactions, whose sections are named by symbol and
// not by investment number. With the symbol "ABC", the second transaction is in "ABC: Transaction
// #2", so a changed symbol changes the names of those sections too.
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
// Has no symbol in it, since a cash transaction belongs to the portfolio and not to an investment.
// The number is the sole thing that tells one such section from another, as in "CashTransaction
// #2".
inline const QString kCashSection = QStringLiteral("CashTransaction #%1");
// From here on the keys serve both kinds of transaction section; the section's name, not its keys,
// tells an investment's transaction from a cash one.
inline const QString kKeyTransName = QStringLiteral("TransName");
inline const QString kKeyAnnotation = QStringLiteral("Annotation");
inline const QString kKeyTransDate = QStringLiteral("TransDate");
// The file holds the type as text, such as "Deposit", not as the TransType number. The enum can
// therefore be renumbered together with kTransTypeTexts, but a changed text would no longer match
// files already written.
inline const QString kKeyTransType = QStringLiteral("TransType");
inline const QString kKeyNumShares = QStringLiteral("NumShares");
inline const QString kKeyPrice = QStringLiteral("Price");
inline const QString kKeyTotalTransValue = QStringLiteral("TotalTransValue");
inline const QString kKeyCommission = QStringLiteral("Commission");

inline const QString kDefaultText = QStringLiteral("Default");
inline const QString kRegular = QStringLiteral("Regular");
inline const QString kWatch = QStringLiteral("Watch");
// Yes-or-no values have three pairs of texts: YES and NO, TRUE and FALSE, T and F. They are
// different strings, so a comparison with one pair does not accept another: "T" is not equal to
// "TRUE".
inline const QString kYes = QStringLiteral("YES");
inline const QString kNo = QStringLiteral("NO");
inline const QString kTrue = QStringLiteral("TRUE");
inline const QString kFalse = QStringLiteral("FALSE");
inline const QString kT = QStringLiteral("T");
inline const QString kF = QStringLiteral("F");

// Titles are separated by a bare comma, so splitting at commas gives each title without stray
// spaces. Each must equal its column constant character for character, for example "Net Position"
// and kNetPositionColumn, or a lookup by title misses it. No title may contain a comma itself.
inline const QString kDefaultSummaryColumns =
    QStringLiteral("Symbol,Net Position,Cost Basis,Current Price,Market Value,Realized P/L,Unrealized P/L");
inline const QString kDefaultDetailColumns = QStringLiteral("Date,Symbol,Transaction,Shares,Price,Commission,Total");
// A sort key is a column's title. Both defaults name a column of the matching default list, so a
// list with default columns has the column it is sorted by.
inline const QString kDefaultSummarySortKey = QStringLiteral("Symbol");
inline const QString kDefaultDetailSortKey = QStringLiteral("Date");
// This title and the next two belong together: market value and unrealized profit or loss both
// follow from the current price, so a new quote affects all three.
inline const QString kCurrentPriceColumn = QStringLiteral("Current Price");
inline const QString kMarketValueColumn = QStringLiteral("Market Value");
inline const QString kUnrealizedColumn = QStringLiteral("Unrealized P/L");
inline constexpr int kDefaultColumnWidth = 60;

// The save dialog and its checks.
inline const QString kExtension = QStringLiteral("prt");
// Description and pattern are separated by a bar and the list ends with two bars, the form of the
// Windows common dialogs as MFC takes it. Qt's file dialogs expect "Name (*.ext)" entries joined
// by two semicolons, so the text has to be converted for them.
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
// What a read of a file refused or left out.
inline const QString kRefusedFileText = QStringLiteral("The file %1 was not opened: %2");
// This and the next two are endings for %2 of kRefusedFileText, hence the small first letter and
// the full stop. Put together: "The file a.prt was not opened: it holds no portfolio (no
// "[Portfolio Info]" section)."
inline const QString kUnreadableFileText = QStringLiteral("it cannot be read (%1).");
// The info section decides whether a file counts as a portfolio at all. A missing "[Portfolio
// Name]" section is merely reported, with defaults in its place.
inline const QString kNoPortfolioText = QStringLiteral("it holds no portfolio (no \"[Portfolio Info]\" section).");
// A bad opening balance refuses the whole file, whereas a bad number in a transaction costs just
// the investment or cash transaction it belongs to. %1 quotes the text found, so the user can look
// for it in the file.
inline const QString kNoBalanceNumberText =
    QStringLiteral("its opening balance \"%1\" is no number.");
// %2 takes the descriptions of what was left out, which is why the texts from kNoNameSectionText
// on start small and end without a full stop. A path may itself contain "%2": chained arg calls
// would replace that as well, while one arg call with both strings fills them in a single pass.
inline const QString kPartlyReadText = QStringLiteral(
    "The file %1 was read in part. What was left out stays in the file as it is:\n%2");
// Ends a list that was cut at kLeftOutShown entries. With 23 things left out, 20 are listed and %1
// is 3.
inline const QString kLeftOutMoreText = QStringLiteral("and %1 more");
inline constexpr int kLeftOutShown = 20;
inline const QString kNoNameSectionText =
    QStringLiteral("the section \"[Portfolio Name]\" is missing: the name and list settings are the defaults");
inline const QString kLeftOutSymbolText =
    QStringLiteral("investment #%1: the symbol \"%2\" cannot be used; that investment was not read");
// %2 is the length limit, not the symbol, so the message stays short however long the symbol is.
inline const QString kLeftOutLongSymbolText =
    QStringLiteral("investment #%1: its symbol is longer than %2 characters; that investment was not read");
// The investment with the lower claim is %1 with its symbol %2; the one it clashes with is %3 with
// %4. If #2 is "ABC" and #4 is "abc", #4 is left out. Transaction sections are told apart by
// symbol, so two symbols that differ in case alone could be taken for the same sections.
inline const QString kLeftOutCaseText = QStringLiteral(
    "investment #%1: \"%2\" is investment #%3's symbol \"%4\" in other case; that investment was not read");
// %2 stands twice, and arg replaces each occurrence of a marker. The range runs from the first
// missing section to the expected count: with 6 expected and 3 found it reads "investments #4 to
// #6 of 6".
inline const QString kMissingInvestmentsText =
    QStringLiteral("investments #%1 to #%2 of %2: their sections are missing");
// %2 is how many were read before the gap, and %4 is the section that was not there: "4 of 9
// transactions read; the section of transaction #5 is missing". Here the investment is kept with
// the transactions read so far.
inline const QString kMissingTransText =
    QStringLiteral("investment \"%1\": %2 of %3 transactions read; the section of transaction #%4 is missing");
// One unreadable number drops the whole investment, unlike a missing section, which keeps the
// transactions before it. The arguments are the investment's number, the transaction's number, the
// text found and the name of the value, in that order.
inline const QString kLeftOutNumberText = QStringLiteral(
    "investment #%1: its transaction #%2 holds \"%3\" for %4, which is no number; that investment was not read");
// Of the six texts in kTransTypeTexts, the last two are valid for a cash transaction; "Buy", for
// instance, is reported here. The one entry is left out and the other cash transactions are not
// affected.
inline const QString kLeftOutCashText = QStringLiteral(
    "cash transaction #%1: its type \"%2\" is neither \"Deposit\" nor \"Withdrawal\"; it was not read");
inline const QString kLeftOutCashNumberText = QStringLiteral(
    "cash transaction #%1 holds \"%2\" for %3, which is no number; it was not read");
inline const QString kMissingCashText =
    QStringLiteral("cash transactions #%1 to #%2 of %2: their sections are missing");
// A save over a file that changed since it was read.
inline const QString kChangedOnDiskText = QStringLiteral(
    "The file %1 has changed since this portfolio was read or saved, in another window or program. "
    "Overwrite it with this portfolio?");
// A close the window cannot stop (the bar's exit) after a save the user asked
// for did not happen: the edits go to a copy beside the file.
inline const QString kRecoveryKeptText = QStringLiteral(
    "Ledgera \"%1\" closes without its changes saved. They are kept in \"%2\"; its own file was not changed.");
// For the case where the copy could not be written either. %2 is then the reason for the failure,
// while in kRecoveryKeptText it is the name of the copy, so the two texts cannot be swapped with
// the same arguments.
inline const QString kRecoveryLostText = QStringLiteral(
    "Ledgera \"%1\" closes without its changes saved, and they could not be kept in another file either: %2");

// Feed requests and their reply messages.
inline const char* const kClientNameRequest = "S,SET CLIENT NAME,HalvNyro Ledgera\n";
// The newline that ends the request is already in the text, here and in kClientNameRequest; a
// sender that adds its own would send an empty line after it.
inline const char* const kEndRequest = "e\n";
// The ids of this group lie in the range from 0x8000 that Windows leaves to applications. They
// must differ from each other and from other messages that reach the same window, since the number
// is what tells them apart.
inline constexpr MsgId WM_FEED_CLIENT_NAME_REPLY = 0x8018;
inline constexpr MsgId WM_FEED_END_REPLY = 0x8017;
inline constexpr MsgId WM_FEED_CHECKED_SYMBOLS = 0x8019;
inline const QString kInvalidSymbolsText =
    QStringLiteral("The following symbols are invalid: %1\n\nThey will not be shown with a current price.");
// Kept apart from kInvalidSymbolsText because the symbols do exist and the user's rights are what
// is lacking. Either way the consequence is a missing current price, not a removed investment.
inline const QString kNoRightsSymbolsText = QStringLiteral(
    "The following symbols are unavailable because you do not have rights to their exchange(s): %1\n\n"
    "They will not be shown with a current price.");

// The control and its registration.
inline constexpr const char* kProgId = SuiteControls::entry(SuiteControl::Portfolio).progId;
// The class id under which COM finds the control, in the registry's braced form. A different value
// would make it another class to programs and registrations that hold this one.
inline constexpr char kClsid[] = "{6C1D52A4-3F0B-4E7A-9B51-2D84E0A7C3F9}";
inline constexpr char kTypeName[] = "Halv Ledgera Control";
// Lies in the same range as the feed's reply messages above and must not collide with them.
inline constexpr MsgId WM_LEDGERA_WINDOW_CLOSED = 0x8054;
inline const QString kOneCopyText = QStringLiteral("You can only have one copy of Ledgera running at a time!");

// The window's settings under the applications key.
inline const QString kSettingsKey = kApplicationsKey + QStringLiteral("\\Ledgera");
inline const QString kValueUseWizard = QStringLiteral("UseWizard");
inline const QString kValueTreeWidth = QStringLiteral("TreeWidth");
// The stored name is "TopWidthHeight" although the constant speaks of a height. Tidying the text
// would make a saved height go unfound and bring back the default.
inline const QString kValueTopHeight = QStringLiteral("TopWidthHeight");
inline const QString kValueWindowRect = QStringLiteral("WindowRect");
inline const QString kValueTopColumns = QStringLiteral("ListTopCols");
inline const QString kValueBtmColumns = QStringLiteral("ListBtmCols");
inline const QString kValueFileCount = QStringLiteral("# of Files");
// The number is filled in to give names such as "File #2". The count in "# of Files" and these
// entries have to be written in step, or a reader going by the count looks for entries that are
// not there or misses some.
inline const QString kValueFileFormat = QStringLiteral("File #%1");
inline constexpr int kDefaultUseWizard = 1;
inline constexpr int kDefaultTreeWidth = 150;
inline constexpr int kDefaultTopHeight = 150;
// Read through buffers of these sizes (with the terminating zero).
inline constexpr int kColumnsBuffer = 256;
// The terminating zero leaves 511 characters for a path, and kColumnsBuffer likewise leaves 255
// for a column list. The default summary list takes 85 of those.
inline constexpr int kFilePathBuffer = 512;

// The feed link's questions and messages.
inline const QString kRetryText = QStringLiteral("Connection attempt #%1 failed!  Would you like to retry?");
inline const QString kCannotConnectText =
    QStringLiteral("Cannot connect to servers (Error number: %1)\n\nPlease contact Technical Support.");
inline constexpr int kConnectAttempts = 3;
inline const QString kLoginText = QStringLiteral("Please log in before using Ledgera.");
inline const QString kLoginCaption = QStringLiteral("Login Verification Error");
inline const QString kSocketErrorText = QStringLiteral("Error Creating a New Socket");
inline const QString kSaveOnCloseText = QStringLiteral("Save changes before closing Ledgera %1?");
inline const QString kSelectToSaveText = QStringLiteral("Select a Ledgera to save.");
inline const QString kOpenTitle = QStringLiteral("Open Ledgera from File...");

// An annotation holds at most this many characters.
inline constexpr int kAnnotationChars = 120;

// The commands' questions and refusals.
inline const QString kConfirmCloseCaption = QStringLiteral("Confirm Close");
inline const QString kConfirmDeleteCaption = QStringLiteral("Confirm Delete");
inline const QString kNameInUseCaption = QStringLiteral("Name In Use");
inline const QString kSelectToCloseText = QStringLiteral("Select a Ledgera to close.");
inline const QString kSelectToDeleteText = QStringLiteral("Select the Ledgera to be deleted.");
inline const QString kSelectNameText = QStringLiteral("Select a Ledgera name to edit.");
inline const QString kDeletePortfolioText = QStringLiteral("Ledgera %1 will be permanently deleted! Continue?");
// A question, not a refusal: two portfolios may share a name, so code must not use the name to
// identify one.
inline const QString kDuplicateNameText =
    QStringLiteral("A Ledgera named %1 already exists.  Do you want to create another Ledgera named %1?");
// Within one portfolio a second investment of the same name is refused, unlike a second portfolio
// of the same name. The file relies on this, since transaction sections are told apart by the
// symbol.
inline const QString kInvestmentInUseText =
    QStringLiteral("An investment named %1 already exists for this Ledgera.  Please select a different name.");
// A symbol whose sections in the file hold an investment the read left out.
inline const QString kLeftOutSymbolInUseText = QStringLiteral(
    "The file of this Ledgera holds an investment %1 that was left out when it was read; it stays in the file "
    "as it is.  Please select a different name.");
// %2 stands twice and one arg fills both places. Besides the source of live updates, the symbol
// also decides the names of the investment's transaction sections in the file.
inline const QString kSymbolChangeText = QStringLiteral(
    "You have changed the symbol %1 to %2.\nAll live updates will now be retrieved for %2. Continue?");
inline const QString kSelectInvestmentEditText = QStringLiteral("Select an investment name to edit.");
inline const QString kSelectInvestmentDeleteText = QStringLiteral("Select an investment name to delete.");
inline const QString kSelectInvestmentRemoveText = QStringLiteral("Select an investment name to remove.");
inline const QString kDeleteInvestmentAllText = QStringLiteral("Delete Investment %1 and all its transactions?");
inline const QString kDeleteInvestmentText = QStringLiteral("Delete Investment %1?");
inline const QString kDeleteAllInvestmentsText =
    QStringLiteral("Delete ALL investments and their transactions from Ledgera %1?");
inline const QString kListEmptyText = QStringLiteral("The list is currently empty.");
inline const QString kNoTransToEditText = QStringLiteral("Transactions must be in list to be edited.");
inline const QString kNoTransToDeleteText = QStringLiteral("Transactions must be in list to be deleted.");
inline const QString kSelectTransEditText = QStringLiteral("Select the transaction in list to be edited.");
inline const QString kSelectCashEditText = QStringLiteral("Select the cash transaction in list to be edited.");
inline const QString kSelectTransDeleteText = QStringLiteral("Select the transaction in list to be deleted.");
inline const QString kSelectCashDeleteText = QStringLiteral("Select the cash transaction in list to be deleted.");
inline const QString kDeleteTransText = QStringLiteral("Are you sure you want to delete this transaction?");
inline const QString kDeleteCashText = QStringLiteral("Are you sure you want to delete this cash transaction?");
inline const QString kZeroOpeningText = QStringLiteral("Ledgera %1 has an opening balance of $0.00. Continue?");

// The lists: special rows, the added column and their texts.
inline constexpr quint64 kBlankRow = 8888;
// The special rows carry these numbers in place of a value that stands for an investment or
// transaction. They must stay distinct, and a row's value has to be checked against them before it
// is used as anything else.
inline constexpr quint64 kTotalsRow = 9999;
inline constexpr quint64 kOpeningRow = 7777;
inline const QString kTotalsText = QStringLiteral("Totals");
inline const QString kOpeningText = QStringLiteral("Opening Balance");
// In neither default column list, because it is added separately. CPortfolio::m_cashBalanceColumn
// starts at -1, which is no valid column index, until there is a position to record.
inline const QString kCashBalanceColumn = QStringLiteral("Cash Balance");
inline const QString kErrorText = QStringLiteral("Error");
inline const QString kSymbolColumn = QStringLiteral("Symbol");
// Also absent from both default lists, so a list built from the defaults has no such column.
inline const QString kNameColumn = QStringLiteral("Name");
inline const QString kNetPositionColumn = QStringLiteral("Net Position");
inline const QString kCostBasisColumn = QStringLiteral("Cost Basis");
inline const QString kRealizedColumn = QStringLiteral("Realized P/L");
inline const QString kDateColumn = QStringLiteral("Date");
inline const QString kTransactionColumn = QStringLiteral("Transaction");
inline const QString kSharesColumn = QStringLiteral("Shares");
inline const QString kPriceColumn = QStringLiteral("Price");
inline const QString kCommissionColumn = QStringLiteral("Commission");
inline const QString kTotalColumn = QStringLiteral("Total");
inline constexpr int kNetPositionExtra = 25;
inline constexpr int kHeaderExtra = 15;
inline constexpr int kMarkWidening = 50;
inline constexpr int kInvestmentMarkWidening = 20;

// The printed report.
inline const QString kReportDocument = QStringLiteral("Ledgera Report");
inline const QString kReportHeader = QStringLiteral("Ledgera Report for Ledgera: %1");
inline const QString kSummaryHeading = QStringLiteral("Summary Information");
inline const QString kDetailHeading = QStringLiteral("Detail Information");
inline const QString kEmptyListsText = QStringLiteral("The lists are currently empty.");
inline const QString kReportFace = QStringLiteral("Times New Roman");
// Faces with Times New Roman's metrics, for a desktop without it.
inline const QStringList kReportFallbackFaces = {QStringLiteral("Liberation Serif"), QStringLiteral("Tinos"),
                                                 QStringLiteral("Nimbus Roman"), QStringLiteral("serif")};
inline constexpr int kPortraitLines = 53;
// A page turned on its side is shorter and takes fewer lines. Fifty lines fit on one portrait page
// but need two in landscape, 39 and then 11.
inline constexpr int kLandscapeLines = 39;

// Window ids: object names of the views and the toolbar's commands.
inline constexpr int IDC_TREE = 203;
inline constexpr int IDC_SUMMARY_LIST = 204;
inline constexpr int IDC_DETAIL_LIST = 206;
inline constexpr int IDC_REBAR = 101;
inline constexpr int IDC_TOOLBAR = 310;
inline constexpr int IDC_VERTICAL_BAR = 30102;
inline constexpr int IDC_HORIZONTAL_BAR = 30101;
// A command is known by its number, so no two may be equal. The numbers are neither in order nor
// without gaps, and the list goes on below the help topic; check a new one against the whole of
// it.
inline constexpr int ID_ADD_NEW = 32768;
inline constexpr int ID_OPEN = 32828;
inline constexpr int ID_SAVE = 32822;
inline constexpr int ID_PRINT_REPORT = 32832;
inline constexpr int ID_PROPERTIES = 32821;
inline constexpr int ID_RECORD_INVESTMENT = 32818;
inline constexpr int ID_RECORD_CASH = 32807;
inline constexpr int ID_CLOSE = 32824;
inline constexpr int ID_SAVE_AS = 32825;
inline constexpr int ID_EDIT_NAME = 32809;
inline constexpr int ID_DELETE = 32810;
inline constexpr int ID_CHANGE_OPENING = 32808;
inline constexpr int ID_HELP = 57670;
// The help topic of F1 and the Help items.
inline const QString kHelpTopic = QStringLiteral("portfolio");
// Not the same command as ID_RECORD_TRANSACTION below, despite the similar name: the numbers are
// 32804 and 32812, and handling one does not handle the other.
inline constexpr int ID_INV_RECORD_TRANSACTION = 32804;
inline constexpr int ID_EDIT_INVESTMENT_NAME = 32805;
inline constexpr int ID_DELETE_INVESTMENT = 32806;
inline constexpr int ID_RECORD_TRANSACTION = 32812;
inline constexpr int ID_EDIT_TRANSACTION = 32813;
inline constexpr int ID_DELETE_TRANSACTION = 32814;
inline constexpr int ID_TRANS_ANNOTATION = 32831;
// Distinct from ID_RECORD_CASH, so both numbers need handling where both can arrive.
inline constexpr int ID_CASH_RECORD_CASH = 32815;
inline constexpr int ID_EDIT_CASH = 32816;
inline constexpr int ID_DELETE_CASH = 32817;
inline constexpr int ID_CASH_ANNOTATION = 32833;
// The same holds for this one and ID_CHANGE_OPENING: the names are near mirror images but the
// numbers differ, 32829 and 32808.
inline constexpr int ID_OPENING_CHANGE = 32829;

} // namespace halv::portfolio
