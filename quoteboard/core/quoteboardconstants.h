#pragma once

// Names, texts and limits of the watch list's tables and of its file values.

#include "common/listfileform.h"

#include <cstdint>
#include <string_view>

namespace halv::qb {

// Grid rows a list may use. A formula key holds the row in 16 bits, and a
// file must not make the grid grow without bound.
inline constexpr int kMaxRow = 65535;
// Grid columns a cell setting may name, for the same reason.
inline constexpr int kMaxColumn = 65535;

// Column ids.
inline constexpr int kRowNumbersId = 0;
inline constexpr int kFirstQuoteId = 1;
inline constexpr int kQuoteCatalogRows = 90;
inline constexpr int kUsedQuoteRows = 74;
inline constexpr int kFirstFundamentalId = 91;
inline constexpr int kFundamentalCatalogRows = 49;
inline constexpr int kAlertsId = 140;
inline constexpr int kNotesId = 141;
inline constexpr int kNewsId = 142;
inline constexpr int kLatestHeadlineId = 143;
inline constexpr int kFirstUserId = 144;
inline constexpr int kDescriptionCount = 143;

inline constexpr std::string_view kRowNumbersName = " ";
inline constexpr std::string_view kAlertsName = "Alerts";
inline constexpr std::string_view kNotesName = "Notes";
inline constexpr std::string_view kNewsName = "News";
inline constexpr std::string_view kLatestHeadlineName = "Latest Headline";
inline constexpr std::string_view kSymbolName = "Symbol";
inline constexpr std::string_view kTickTrendName = "Tick Trend";
inline constexpr std::string_view kBidTickName = "Bid Tick";

// Column widths: the row numbers, a new catalogue column, a new user column.
inline constexpr int kRowNumbersWidth = 30;
inline constexpr int kCatalogWidth = 100;
// A column under a name of the user's own: as wide as a catalogue column.
inline constexpr int kUserColumnWidth = kCatalogWidth;
// "Columns=" stores widths as ten times the pixels.
inline constexpr int kWidthScale = 10;
inline constexpr std::string_view kRowNumbersKey = "RowNumbers";

// Precision of a column that CDataInfo does not name, and the range of a
// cell setting's precision.
inline constexpr int kDefaultPrecision = 6;
inline constexpr int kMaxPrecision = 6;

// The longest cell text.
inline constexpr int kMaxCellText = 254;
// The most of a text a grid cell is given to draw: a file's annotation or
// symbol may be megabytes long, far more than any cell shows.
inline constexpr int kMaxShownText = 4096;

inline constexpr std::string_view kNotFound = "Not Found";
inline constexpr std::string_view kSummary = "SUMMARY";

// File flags.
inline constexpr std::string_view kTrue = "TRUE";
inline constexpr std::string_view kFalse = "FALSE";

// Alignments as "Formatting=" writes them.
inline constexpr std::string_view kAlignLeft = "Left";
inline constexpr std::string_view kAlignCenter = "Center";
inline constexpr std::string_view kAlignRight = "Right";
enum Alignment : int { kLeft = 0, kCenter = 1, kRight = 2 };

// The built-in global cell entry (COLORREF: blue in the high byte).
inline constexpr uint32_t kDefaultBackground = 0xFFFFFF;
inline constexpr uint32_t kDefaultForeground = 0x000000;
inline constexpr uint32_t kDefaultUpBackground = 0xFFFFFF;
inline constexpr uint32_t kDefaultUpForeground = 0x008000;
inline constexpr uint32_t kDefaultDownBackground = 0xFFFFFF;
inline constexpr uint32_t kDefaultDownForeground = 0x0000FF;
inline constexpr uint32_t kDefaultAnnotationBackground = 0xFF0000;
inline constexpr uint32_t kDefaultAnnotationForeground = 0xFFFFFF;
inline constexpr std::string_view kDefaultFontFace = "Arial";
inline constexpr int kDefaultPointSize = 10;
inline constexpr int kPointsPerInch = 72;
inline constexpr int kRowHeightPadding = 5;
inline constexpr int kDefaultLogPixelsY = 96;

// Note texts carry line breaks as this pair in the file.
inline constexpr std::string_view kNoteLineBreak = "::";
inline constexpr std::string_view kCrLf = "\r\n";
// Characters a note never holds: they separate the file's items.
inline constexpr std::string_view kNoteSeparators = ";:,";

// Invalid symbols: the row text, and the placeholder the grid uses for a
// typed symbol that holds a comma.
inline constexpr std::string_view kInvalidSymbolFormat = "#\"%1\" is an Invalid Symbol.";
inline constexpr std::string_view kInvalidSymbolTail = "\" is an Invalid Symbol.";
inline constexpr std::string_view kCommaSymbol = "ERR_COMMA_SYMBOL";
inline constexpr std::string_view kCommaSymbolText = "Symbols cannot contain commas.";
// A pasted line is cut to this many characters.
inline constexpr int kPasteLineLength = 30;

// The program's settings.
inline constexpr std::string_view kDefaultColumnNames =
    "Symbol;Name;Last;Tick Vol;Tick Trend;Volume;Change;Trade Time;Trade Date;Open Int;Ask;A Size;Bid;B Size;"
    "Open;High;Low;Close;Delay;";
inline constexpr int kDefaultListWidth = 500;
inline constexpr int kDefaultListHeight = 380;
inline constexpr int kDefaultBackupInterval = 10;

// The list file: its chunks when read, its longest line (a longer one is
// left out and counted, so memory stays bounded; the mark before a kept line
// is not counted, so a line kept behind it reads back), and the Symbol
// column it always has.
inline constexpr int kReadChunk = 64 * 1024;
inline constexpr int kMaxListLine = 16 * 1024 * 1024;
// A file whose lines longer than that were left out is never saved over,
// which would lose them: the save is refused with this reason, and the list
// can be saved under another name.
inline constexpr std::string_view kOverlongSaveRefused =
    "It holds %1 line(s) longer than %2 bytes, which could not be read and would be lost: it is not saved over. "
    "Save the list under another name.";
// The characters of an alert not understood that a message names.
inline constexpr int kMaxNamedAlert = 80;
inline constexpr std::string_view kSymbolColumnItem = "Symbol:1000;";
// The older form's keys that the current form has no place for: the list's
// name, font, colours, column widths, two display flags and the count of
// its alerts. An import keeps them behind kKeptLineMark, after the list's
// lines, and a later read knows them; the section that names the list too.
inline constexpr std::string_view kOlderOnlyKeys[] = {
    kOlderListNameKey, "Font",          "IsBold",       "IsItalic",      "IsUnderline", "IsStrikeOut",
    "FontSize",       "Background",     "Foreground",   "UpTick",        "DownTick",    "AnnoBackground",
    "AnnoForeground", "ColumnWidths",   "ShowHighlight", "ShowDecimal",  "Alerts",
};
// What an import keeps of the older form goes back behind this mark, as a
// comment line, so that no reader takes it for a line of the list, for the
// list's name or for a sign of the older form.
inline constexpr char kKeptLineMark = ';';

// New lists, backups and exports.
// Characters a list name never holds: it names a file in the lists folder.
inline constexpr std::string_view kListNameForbidden = "\\/:*?\"<>|";
inline constexpr char kAnnotationMark = '#';
// Lists opened or started before this many events of a process do not
// count toward the automatic backup.
inline constexpr int kUncountedListEvents = 2;
inline constexpr std::string_view kListFileSuffix = ".wat";
inline constexpr std::string_view kLinkFormula = "=NyroBridge|'%1'!'%2'";
inline constexpr int kMinBackupInterval = 1;
inline constexpr int kMaxBackupInterval = 500;
inline constexpr int kMaxTrailingRows = 500;

} // namespace halv::qb
