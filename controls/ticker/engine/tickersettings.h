#pragma once

// The ticker's global values under its key, shared by every ticker window,
// and the readers and writers of its per-list key.

#include "controls/ticker/engine/tickerconstants.h"

#include <QRect>
#include <QString>

#include <optional>

namespace halv::ticker {

class CTickerSettings {
public:
    int numberLines = 4;
    int appState = ticker::kDefaultAppState;
    int direction = ticker::kDefaultDirection; // 1 left to right, 2 right to left
    int colWidth = 17;
    int rowOffset = 2;
    int fractionOffset = 0;
    int largeFonts = 0;
    int displayDecimal = ticker::kDefaultDisplayDecimal;
    int tickerShift = ticker::kDefaultTickerShift;     // pixels per step, at least 1
    int timerInterval = ticker::kDefaultTimerInterval; // ms per step, at least 1
    quint32 backColor = ticker::kDefaultBackColor;
    quint32 symbolColor = ticker::kDefaultSymbolColor;
    quint32 volumeColor = ticker::kDefaultVolumeColor;
    quint32 upColor = ticker::kDefaultUpColor;
    quint32 downColor = ticker::kDefaultDownColor;
    quint32 NeutralColor() const { return symbolColor; }

    // Missing or empty values keep what the members hold.
    void LoadSettings();
    void SaveSettings() const;
    // The layout's derived values from appState (an appState outside 1 to 8 is 1).
    void ApplyAppState();

    static QString ListKey(const QString& listName);
    // The text of a value of key (up to 4096 bytes); true only when read and not empty.
    static bool ReadTickerSetting(const QString& key, const QString& name, QString& text);
    static void WriteTickerSetting(const QString& key, const QString& name, const QString& text);

    // "ResynchWarning": the flag, 0 when absent; nullopt when the key cannot be opened.
    static std::optional<int> ReadResynchWarning();
    static void WriteResynchWarning(bool dontShowAgain);

    // The host window's rectangle and on-top state kept for a list.
    static std::optional<QRect> ReadPosition(const QString& listName);
    static bool ReadOnTop(const QString& listName);
    static void WritePosition(const QString& listName, const QRect& rect, bool onTop);
};

} // namespace halv::ticker
