#pragma once

// The snap quote's per-user settings: the display settings all windows
// share, the recent symbols "SQ0".."SQ19" (shared with the bar's symbol
// prompt), and per-window values named after the host window's caption.

#include "controls/snapquote/snapquoteconstants.h"
#include "controls/snapquote/snapquoteformatter.h"
#include "feedwire/suiteconstants.h"
#include "platform/registrystore.h"

#include <QRect>
#include <QString>
#include <QStringList>

namespace halv::snapquote {

struct SnapQuoteDisplaySettings {
    SnapQuoteColors colors;
    QString fontName = QString::fromLatin1(kDefaultFontName);
    float fontSize = kDefaultFontSize;
    bool underline = false;
    bool strikeOut = false;
    bool bold = false;
    bool italic = false;
    bool rawPrices = true;
};

class SnapQuoteSettingsKey {
public:
    // Creates or opens the key with all access.
    SnapQuoteSettingsKey();
    ~SnapQuoteSettingsKey();
    SnapQuoteSettingsKey(const SnapQuoteSettingsKey&) = delete;
    SnapQuoteSettingsKey& operator=(const SnapQuoteSettingsKey&) = delete;

    bool IsOpen() const { return m_bOpen; }
    HKEY Key() const { return m_hKey; }

    // Every known value over the settings; a stored key means exchange
    // formatting unless "DisplayDecimal" says otherwise. Nothing changes
    // while the key is not open.
    bool Load(SnapQuoteDisplaySettings& settings);
    void Save(const SnapQuoteDisplaySettings& settings);

    static QString KeyPath() { return kApplicationsKey + QLatin1Char('\\') + QLatin1String(kSettingsSubkey); }
    static QString HostCaption(const QString& symbol);

    // The two values of a window name; a missing or malformed one leaves its
    // reference as it was. True when either was read; rectRead says whether
    // the rectangle was.
    static bool ReadWindowSettings(const QString& name, QRect& rect, bool& showFundamentals, HKEY key,
                                   bool* rectRead = nullptr);
    static void WriteWindowSettings(const QString& name, const QRect& rect, bool showFundamentals);
    // Both the caption form the values are written under and the bare symbol.
    static void DeleteWindowSettings(const QString& symbol);

    static QStringList LoadRecentSymbols();
    static void SaveRecentSymbols(const QStringList& symbols);

private:
    bool m_bOpen = false;
    HKEY m_hKey = nullptr;
};

} // namespace halv::snapquote
