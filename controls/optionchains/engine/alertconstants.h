#pragma once

// The option alerts' fixed value names, record words, texts, ids and
// message number, spelled once.

namespace halv::optionchains {

// Stored per underlying under the option chains key.
inline constexpr char kAlertCountSuffix[] = "-NumberOfAlerts";
inline constexpr char kAlertValueFormat[] = "%s-Alert-%d";
// Every record is checked on every update line: a stored count past this
// is read as this many, and the list takes no more.
inline constexpr int kMaxAlerts = 1000;
inline constexpr char kAlertListFull[] = "The alert list is full: delete an alert to add another.";

// The fixed words of a record, each with its trailing blank.
inline constexpr char kAlertEnabled[] = "Y";
inline constexpr char kAlertDisabled[] = "N";
inline constexpr char kAlertCallPrefix[] = "Call ";
inline constexpr char kAlertPutPrefix[] = "Put ";
inline constexpr char kAlertWhenValueOf[] = "When the value of ";
inline constexpr char kAlertIs[] = "is ";
inline constexpr char kAlertTheValueOf[] = "the value of ";
inline constexpr char kAlertIsTheValue[] = "is the value ";
inline constexpr char kAlertAndIs[] = "AND is ";
inline constexpr char kAlertTheValue[] = "the value ";

// Status pane 0.
inline constexpr char kAlertStatusFormat[] = "%d Calls %d Puts %d Enabled Alerts";
inline constexpr char kAlertNotDisplayed[] = " part of an alert, is not displayed";
inline constexpr char kAlertUnreadable[] = "An alert record is unreadable and was skipped: ";

// The chain window's re-arm message (wParam the flag, lParam the record);
// the watch list has its own message of the same name.
inline constexpr int WM_ALERT_RESET = 0x80EE;

// Fired notices step 20 pixels down and right, back to 0 at 200.
inline constexpr int kAlertCascadeStep = 20;
inline constexpr int kAlertCascadeWrap = 200;

// WAVE 224, a resource of the control.
inline constexpr int IDR_ALERT_SOUND = 224;
inline constexpr char kAlertSoundFile[] = ":/optionchains/alertsound.wav";

// The triggered-alert window (223).
inline constexpr int IDD_ALERT_TRIGGERED = 223;
inline constexpr int IDC_ALERT_SHEET = 248;
inline constexpr int IDC_RESET_ALERT = 308;
inline constexpr int IDC_TRADE_NOW = 309;
inline constexpr char kAlertTriggeredCaption[] = "Option Chains Alert Triggered";
inline constexpr char kAlertTriggeredText[] = "An enabled alert has been triggered. See details below:";
inline constexpr char kResetAlertText[] = "Reset Alert";
inline constexpr char kTradeNowText[] = "Trade Now";

// The alert list (220) and its menu (224).
inline constexpr int IDD_ALERT_LIST = 220;
inline constexpr int IDR_ALERT_MENU = 224;
inline constexpr int ID_ADD_ALERT = 32883;
inline constexpr int ID_EDIT_ALERT = 32884;
inline constexpr int ID_DELETE_ALERT = 32885;
inline constexpr int ID_TOGGLE_ALERT = 32886;
inline constexpr int ID_ENABLE_ALL_ALERTS = 32887;
inline constexpr int ID_DISABLE_ALL_ALERTS = 32888;
inline constexpr int ID_PRINT_ALERT_LIST = 32889;
inline constexpr int ID_DELETE_ALL_ALERTS = 32890;
inline constexpr char kAlertListCaption[] = "Alert List";
inline constexpr char kAlertListHint[] = "Right Click to Add/Configure Option Chain Alerts";
inline constexpr char kAlertListEnabledHeader[] = "Enabled";
inline constexpr char kAlertListTypeHeader[] = "Type";
inline constexpr char kAlertListAlertHeader[] = "Alert";
inline constexpr char kAddAlertItem[] = "Add Alert...";
inline constexpr char kEditAlertItem[] = "Edit Alert...";
inline constexpr char kDeleteAlertItem[] = "Delete Alert";
inline constexpr char kToggleAlertItem[] = "Toggle Enabled/Disabled Status";
inline constexpr char kEnableAllItem[] = "Enable ALL Alerts";
inline constexpr char kDisableAllItem[] = "Disable ALL Alerts";
inline constexpr char kDeleteAllItem[] = "Delete ALL Alerts";
inline constexpr char kPrintListItem[] = "Print Alert List";
inline constexpr char kMustSelectEdit[] = "Must select an alert row to edit";
inline constexpr char kMustSelectDelete[] = "Must select an alert row to delete";
inline constexpr char kMustSelectToggle[] = "Must select an alert row to toggle enabled status";
inline constexpr char kListEmpty[] = "List is empty";
inline constexpr char kDuplicateAlerts[] = "Duplicate alerts in list.";
inline constexpr char kAlertPrintJob[] = "Printing Option Chains Alerts";
inline constexpr char kAlertPrintTitle[] = "Option Chains Alerts for ";
inline constexpr char kAlertPrintFooter[] = "Page: /p";
// Duplicates are marked white on blue (OLE colours).
inline constexpr unsigned kAlertMarkBack = 0xFF0000;
inline constexpr unsigned kAlertMarkFore = 0xFFFFFF;

// The add/edit dialog (217) and its controls.
inline constexpr int IDD_ADD_EDIT_ALERT = 217;
inline constexpr int IDC_WATCHED_OPTION = 221;
inline constexpr int IDC_WATCHED_COLUMN = 304;
inline constexpr int IDC_ALERT_ENABLED = 231;
inline constexpr int IDC_ALERT_PICTURE = 213;
inline constexpr int IDC_TYPE_ONE = 298;
inline constexpr int IDC_TYPE_TWO = 299;
inline constexpr int IDC_TYPE_THREE = 300;
inline constexpr int IDC_TYPE_FOUR = 302;
inline constexpr int IDC_TYPE1_OPERATOR = 275;
inline constexpr int IDC_TYPE1_OPTION = 280;
inline constexpr int IDC_TYPE1_COLUMN = 281;
inline constexpr int IDC_TYPE2_PERCENT = 276;
inline constexpr int IDC_TYPE2_OPERATOR = 284;
inline constexpr int IDC_TYPE2_OPTION = 285;
inline constexpr int IDC_TYPE2_COLUMN = 286;
inline constexpr int IDC_TYPE3_VALUE = 279;
inline constexpr int IDC_TYPE3_OPERATOR = 289;
inline constexpr int IDC_TYPE3_OPTION = 290;
inline constexpr int IDC_TYPE3_COLUMN = 291;
inline constexpr int IDC_TYPE4_OPERATOR = 294;
inline constexpr int IDC_TYPE4_VALUE = 297;
inline constexpr char kAddAlertCaption[] = "Add Alert";
inline constexpr char kEditAlertCaption[] = "Edit Alert";
inline constexpr char kAlertFrameText[] = "Trigger Alert for value of a Symbol and Column based on selected conditions";
inline constexpr char kMustSelectSymbol[] = "Must select symbol";
inline constexpr char kMustSelectAnColumn[] = "Must select an column";
inline constexpr char kMustSelectOperator[] = "Must select an operator";
inline constexpr char kMustSelectColumn[] = "Must select column";
inline constexpr char kMustEnterPercent[] = "Must enter percent";
inline constexpr char kMustEnterValue[] = "Must enter value";
// A comma would cut the stored record.
inline constexpr char kNoCommaInValue[] = "A percent or value must not contain a comma";

// Columns the alert dialogs do not offer.
inline constexpr const char* kAlertHiddenColumns[] = {"Symbol", "Exp Date", "Strike", "T Time", "Days to Exp"};

} // namespace halv::optionchains
