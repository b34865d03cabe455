#pragma once

// Texts, numbers and names of the watch list program.

#include "platform/windowmessages.h"

#include <string_view>
#include <utility>

namespace halv::qbapp {

inline constexpr std::string_view kProgramName = "quoteboard";
inline constexpr std::string_view kAppTitle = "Watch List";
inline constexpr std::string_view kCaptionSuffix = " - Watch List";
inline constexpr std::string_view kUntitled = "Untitled";
inline constexpr std::string_view kWorkspaceCaption = "Workspace - %1";
inline constexpr std::string_view kListExtension = ".wat";
inline constexpr std::string_view kListFilter = "Watch Lists (*.wat)|*.wat||";
inline constexpr std::string_view kReady = "Ready";
// After the no-link text of every feed window: what it means for a list.
inline constexpr std::string_view kNotWatchedTail = "; its symbols are not watched.";
inline constexpr std::string_view kOpening = "Opening Watch List";
inline constexpr std::string_view kSaving = "Saving Watch List \"%1\"";
inline constexpr std::string_view kCreating = "Creating New Document";
inline constexpr std::string_view kSymbolCount = "Symbols:  %1";
inline constexpr std::string_view kSymbolCountWidest = "Symbols:  WWWW  ";
inline constexpr std::string_view kClientName = "HalvNyro QUOTEBOARD";
inline constexpr std::string_view kNewsName = "Quoteboard";
inline constexpr std::string_view kHelpTopic = "quotebrd";

inline constexpr std::string_view kLoginText = "Please log into Halv.Nyro before using Quoteboard.";
inline constexpr std::string_view kLoginCaption = "Login Verification Error";
inline constexpr std::string_view kAlreadyOpen = "\"%1\" is already open. Would to like to view it?";
// Asked of another list's frame with a file's key (CQuoteboardDoc::FileKey):
// it answers 1 when it holds that file. Lists of one name in two folders
// share a caption, so the caption alone does not tell.
inline constexpr std::string_view kHoldsFileMessageName = "HALVMDS_WATCH_LIST_HOLDS_FILE";
inline constexpr int kHoldsFileWaitMs = 3000;
// How long an end by a signal waits for the list's close before it ends
// without it: a session's end kills what is left a few seconds later.
inline constexpr int kSignalEndLimitMs = 5000;
inline MsgId HoldsFileMessage()
{
    static const MsgId id = registerWindowMessage(
        QString::fromLatin1(kHoldsFileMessageName.data(), qsizetype(kHoldsFileMessageName.size())));
    return id;
}
inline constexpr std::string_view kNewButton = "New";
inline constexpr std::string_view kExitButton = "Exit";
inline constexpr std::string_view kCancelButton = "Cancel";
inline constexpr std::string_view kSaveChanges = "Save changes to %1?";
inline constexpr std::string_view kSaveFailed = "The watch list could not be saved to \"%1\".\n\n%2";
inline constexpr std::string_view kOpenFailed = "The watch list \"%1\" could not be opened.";
inline constexpr std::string_view kOpenRefused = "The watch list \"%1\" could not be opened.\n\n%2";
inline constexpr std::string_view kChangedOnDisk =
    "The watch list \"%1\" was changed by another program since it was opened or last saved here.\n\n"
    "Save this list over it? The other program's changes will be lost.";
inline constexpr std::string_view kGoneFromDisk =
    "The watch list \"%1\" was moved or deleted since it was opened or last saved here.\n\n"
    "Save this list there again? A moved copy is left as it is.";
// A close the list cannot stop (the main program's, or its link's) after a
// save that failed or was cancelled: the edits go to a copy beside the list.
inline constexpr std::string_view kRecoveryKept =
    "The watch list \"%1\" closes without its changes saved. They are kept in \"%2\"; the list's own file was "
    "not changed.";
inline constexpr std::string_view kRecoveryLost =
    "The watch list \"%1\" closes without its changes saved, and they could not be kept in another file "
    "(\"%2\"): %3";
inline constexpr std::string_view kNewsStartFailed = "Failed to Start News Application";
inline constexpr std::string_view kNewsCloseFailed = "Failed to Close News Application";
inline constexpr std::string_view kAlwaysOnTop = "&Always On Top";
inline constexpr std::string_view kTradeIntegration = "Trade Integration";

// Refusals of typed text.
inline constexpr std::string_view kReservedForSymbolData = "This cell is reserved for Symbol Data.";
inline constexpr std::string_view kNoAnnotationsInSymbolRows = "Annotations may not be placed in Symbol Rows.";
inline constexpr std::string_view kReservedForFormulaData = "This cell is reserved for Formula Data.";
inline constexpr std::string_view kPasteRowsLeftOut = "%1 pasted line(s) were left out: a watch list holds at most %2 rows.";

// Editing commands.
inline constexpr std::string_view kDeleteWithAutoSort =
    "The selection may not be deleted if the Auto Sort is turned on.\n\nWould you like to turn off Auto Sort?";
inline constexpr std::string_view kTurnOffAutoSort = "Turn Off Auto Sort";
inline constexpr std::string_view kReplaceRowText =
    "Would you like to replace the contents of the row with symbol information for \"%1\"?";
inline constexpr std::string_view kReplaceRowCaption = "Replace Row?";
inline constexpr std::string_view kAutoSortSet = "An auto sort has been set for column \"%1,\" it may not be manually sorted.";
inline constexpr std::string_view kAutoSortSetClicked =
    "The \"%1\" column may not be sorted because an Auto Sort has been set for the \"%2\" column.";
inline constexpr std::string_view kManualSortQuestion =
    "Would you like to manually sort the \"%1\" column for the selection?";
inline constexpr std::string_view kManualSortOrder =
    "The manual sort is set for \"%1.\"\n\nTo sort the selection in \"%1\" order, click \"Yes.\"  "
    "Otherwise, click \"No\" to sort the selection in \"%2\" order.";
inline constexpr std::string_view kAscending = "Ascending";
inline constexpr std::string_view kDescending = "Descending";
inline constexpr std::string_view kSortNoColumn = "Please select a column to sort the Watch List.";
inline constexpr std::string_view kSortBadTime =
    "Please select time between:  5 - 36000 Seconds; 1 - 600 Minute(s); or 1 - 10 Hour(s)";
inline constexpr int kMinSortSeconds = 5;
inline constexpr int kMaxSortSeconds = 36000;
inline constexpr int kDefaultSortMs = 5000;
// The copy-quote text puts this between cells.
inline constexpr std::string_view kQuoteSeparator = ", ";

// The editing commands' status texts, the tool tip after the line break.
inline constexpr std::pair<std::string_view, std::string_view> kCommandTips[] = {
    {"Settings...", "Opens a Settings window\nSettings"},
    {"AutoSort...", "Launch a window to set the Auto Sort setttings\nAuto Sort"},
    {"Sort Selection", "Sort the selected rows for the selected column\nSort Selection"},
    {"Auto Size Columns", "Resize the visible columns to fit the data\nAuto Size Columns"},
    {"Insert", "Inserts a row/column at the selected position\nInsert"},
    {"Delete", "Deletes the selection\nDelete"},
    {"Insert Regionals", "Insert Regionals for the selected symbol(s)\nInsert Regionals"},
    {"Symbol Lookup...", "Lookup a Symbol\nSymbol Lookup"},
    {"Copy Quote", "Copy the selected symbol's visible data and put it on the Clipboard\nCopy Quote"},
    {"Export To File...", "Export the entire Watch List to a text file\nExport To File"},
    {"Backup...", "Backup all Watch Lists form the My Watch List directory\nBackup"},
    {"Alerts...", "Launch the Alerts window to modify the Watch List Alerts\nModify Alerts"},
};

// The toolbar's toggles.
inline constexpr std::string_view kMovementOnReturnTip = "Move the cursor when the enter key is hit\nMovement On Return";
inline constexpr std::string_view kShowEllipsisTip = "Show Ellipsis\nShow Ellipsis";
inline constexpr std::string_view kShowGridLinesTip = "Show the Watch List Gridlines\nShow Gridlines";
inline constexpr std::string_view kRowNumbersTip = "Toggle row numbers on or off\nToggle Row Numbers";

inline constexpr unsigned kAlwaysOnTopId = 10101;
inline constexpr int kRecentFiles = 4;

// Launch commands.
inline constexpr int kSnapQuoteCommand = 32773;
inline constexpr int kChartsCommand = 32774;
inline constexpr int kNewsCommand = 32775;
inline constexpr int kTimeSalesCommand = 32776;
// A chart or time and sales without a chosen row gets one blank.
inline constexpr std::string_view kNoSymbol = " ";

// The view's timers and its column-width message.
inline constexpr TimerId kRefreshTimer = 1030;
inline constexpr unsigned kRefreshMs = 250;
// The longest one refresh runs before the window paints and it goes on.
inline constexpr int kRefreshSliceMs = 40;
inline constexpr TimerId kAutoSortTimer = 1027;
inline constexpr MsgId kColumnWidthMessage = WM_USER + 1;
// Private messages to the frame.
inline constexpr MsgId WM_QB_LAUNCH_NEWS = WM_USER + 5;
inline constexpr MsgId WM_ALERT_RESET = WM_USER + 8;

// The grid's control id, and the smallest width a column resize stores.
inline constexpr int kGridId = 1000;
inline constexpr int kMinColumnWidth = 10;
// Grid rows beyond the last used one: TrailingRows, then 2; at least 3.
inline constexpr int kExtraRows = 2;
inline constexpr int kMinRows = 3;

// Cell change states, as the quote records keep them.
inline constexpr int kStateForce = -1;
inline constexpr int kStateNone = 0;
inline constexpr int kStateDown = 1;
inline constexpr int kStateSame = 2;
inline constexpr int kStateUp = 3;

// The new-list wizard.
inline constexpr std::string_view kWizardCaption = "Add Watch List Wizard";
inline constexpr std::string_view kWizardStartTitle = "Add Watch List Wizard - Start";
inline constexpr std::string_view kWizardContentTitle = "Add Watch List Wizard - Modify Watch List";
inline constexpr std::string_view kWizardFinishTitle = "Add Watch List Wizard - Finish";
inline constexpr std::string_view kWizardStartText =
    "This wizard creates a new watch list. Name the list, fill it with symbols and annotations, "
    "and choose its columns. The finished list is saved in your \"My Watch Lists\" folder.";
inline constexpr std::string_view kWizardNameLabel = "Watch List &Name:";
inline constexpr std::string_view kWizardNameTaken =
    "A Watch List by this name already exists!\n\nPlease enter a new name before continuing.";
inline constexpr std::string_view kWizardContentText =
    "Type a symbol or an annotation and press Add. Move the rows into order, and choose the "
    "list's columns with Modify.";
inline constexpr std::string_view kWizardFinishText =
    "The new watch list is ready.\n\nPress Finished to save it and start watching its symbols, "
    "or Back to change it.";
inline constexpr std::string_view kNextButton = "&Next >";
inline constexpr std::string_view kBackButton = "< &Back";
inline constexpr std::string_view kFinishedButton = "&Finished";

inline constexpr std::string_view kSymbolColumnStays =
    "The \"Symbol\" column may not be removed from the Watch List.";

// Backups and exports.
inline constexpr std::string_view kBackupReminderTitle = "Watch List - Backup Reminder";
inline constexpr std::string_view kBackupReminderText =
    "Your watch lists have not been backed up for a while.\n\nWould you like to back up all of your "
    "watch lists now?";
inline constexpr std::string_view kBackupFolderTitle = "Backup Watch Lists";
inline constexpr std::string_view kBrowseBackupTitle = "Browse for a path for My Watch Lists";
inline constexpr std::string_view kInvalidBackupFolder =
    "The directory location is invalid, please choose or type another.";
inline constexpr std::string_view kBackingUp = "Backing Up Watch Lists";
inline constexpr std::string_view kBackupFailed = "The watch lists could not be backed up to \"%1\".\n\n%2";
inline constexpr std::string_view kExportFailed = "The watch list could not be exported to \"%1\".\n\n%2";

// The "Settings" sheet.
inline constexpr std::string_view kSettingsTitle = "Settings";
inline constexpr std::string_view kNumberRange = "Please enter an integer between %1 and %2.";
inline constexpr std::string_view kInvalidBackupSetting =
    "The backup directory location is invalid.\nThe backup directory will be reset to the previous default.";

} // namespace halv::qbapp
