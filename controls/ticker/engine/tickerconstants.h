#pragma once

// The ticker's identity, its numbered messages and timers, and the names and
// defaults of its settings. Spelled here only.

#include "controls/linesocket/linesocketmessages.h"
#include "feedwire/suiteconstants.h"
#include "feedwire/suitecontrols.h"

#include <QString>
#include <QStringList>

namespace halv::ticker {

inline constexpr const char* kProgId = SuiteControls::entry(SuiteControl::Ticker).progId;
inline constexpr char kClsid[] = "{5C2D7E4A-91B3-4F0C-A6E2-3D8B1F7C0A54}";
inline constexpr char kTypeName[] = "Streamlet Control";
inline constexpr int kDispHiColor = 2;
inline constexpr int kDispLoColor = 3;
inline constexpr int kDispVolColor = 4;
inline constexpr int kDispResizeParentWindow = SuiteControls::entry(SuiteControl::Ticker).resizeDispId;
inline constexpr quint32 kDefaultHiColor = 0x0000FF00;
inline constexpr quint32 kDefaultLoColor = 0x000000FF;
inline constexpr quint32 kDefaultVolColor = 0x00FFFF00;

// Messages and timers of the control's window.
inline constexpr MsgId WM_FEED_CONNECTED = WM_FEED_TICKER_CONNECT_RESULT; // 0x8003
inline constexpr MsgId WM_FEED_IGNORED_LINE = 0x8004;
inline constexpr MsgId WM_TICKER_SCROLL_STEP = 0x801D;
inline constexpr MsgId WM_TICKER_LINES_WAITING = 0x801E; // wParam the socket: lines to take
inline constexpr MsgId kNoResponse = 0xFFFFFFFF; // no window handles it: replies are dropped
inline constexpr unsigned kScrollTimer = 32969;
inline constexpr int kPreviewTimer = 32979;

// Commands of the context menu (menu 202).
inline constexpr int ID_OPEN_LIST = 40005;
inline constexpr int ID_SETTINGS = 32772;
inline constexpr int ID_FILTER_LISTS = 32770;
inline constexpr int ID_UNDO_FILTERING = 32771;
inline constexpr int ID_RESYNC = 32769;
inline constexpr int ID_HELP = 57670;

// Texts the feed reads.
inline constexpr char kStopLine[] = "t\n";
inline constexpr char kEndLine[] = "e\n";

// The status bar: four parts whose right edges are these, then the window's.
inline constexpr int kStatusEdges[] = {200, 350, 500};
inline constexpr int kStatusHeight = 20;
inline constexpr int kStripHeight = 99;

// Ticks on screen are cut back to this many; the queue holds at most
// kMaxQueuedTicks, dropping its oldest, and none that waited longer than
// kMaxQueuedMs while a newer one waits: a ticker shows what trades now.
inline constexpr int kMaxDisplayTicks = 30;
inline constexpr int kMaxQueuedTicks = 2000;
inline constexpr qint64 kMaxQueuedMs = 5000;

// The settings.
inline const QString kTickerKey = kApplicationsKey + QStringLiteral("\\Ticker");
inline const QString kListKeySuffix = QStringLiteral("-QUOTEBOARD");
inline const QString kFilterAndVal = QStringLiteral("FilterAndVal");
inline const QString kLocalFiltering = QStringLiteral("LocalFiltering");
inline const QString kFilterColArray = QStringLiteral("FilterColArray");
inline const QString kFilterOpArray = QStringLiteral("FilterOpArray");
inline const QString kFilterValueArray = QStringLiteral("FilterValueArray");
inline const QString kTickerRectPosition = QStringLiteral("TickerRectPosition");
inline const QString kOnTop = QStringLiteral("OnTop");
inline const QString kResynchWarning = QStringLiteral("ResynchWarning");
// The list shown last, which a ticker opened without one shows again.
inline const QString kLastList = QStringLiteral("LastList");
inline constexpr int kSettingBytes = 4096;

// Defaults of the global values.
inline constexpr int kDefaultAppState = 1;
inline constexpr int kDefaultDirection = 2; // right to left
inline constexpr int kDefaultDisplayDecimal = 1;
inline constexpr int kDefaultTickerShift = 4;
inline constexpr int kDefaultTimerInterval = 50;
inline constexpr quint32 kDefaultBackColor = 0;
inline constexpr quint32 kDefaultSymbolColor = 0xFFFFFF;
inline constexpr quint32 kDefaultVolumeColor = 0xFFFF00;
inline constexpr quint32 kDefaultUpColor = 0x00FF00;
inline constexpr quint32 kDefaultDownColor = 0x0000FF;

// The filter's columns, in the dialog's order.
inline const QStringList kFilterColumns = {QStringLiteral("Symbol"), QStringLiteral("Size"),
                                           QStringLiteral("Price"), QStringLiteral("Change")};

// Direction texts of a tick.
inline const QString kUp = QStringLiteral("UP");
inline const QString kDown = QStringLiteral("DOWN");
inline const QString kSame = QStringLiteral("SAME");
inline const QString kUnchanged = QStringLiteral("UNCH.");

} // namespace halv::ticker
