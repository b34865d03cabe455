/*
 * Keeps the snap quote's settings in the current user's registry. The constructor opens the key
 * and the destructor closes it; Load and Save do nothing unless that opening succeeded, yet they
 * reach the values by path through RegistryStore, not through the handle. The static methods need
 * no instance, and of these only ReadWindowSettings works on a handle, which stays its caller's.
 * Display settings are stored as text, numbers and colours in decimal, while a window has a binary
 * rectangle and a DWORD flag.
 */
#include "controls/snapquote/snapquotesettingskey.h"

#include "common/hostplacement.h"
#include "controls/snapquote/snapquotelog.h"
#include "platform/colortext.h"
#include "platform/dialogs.h"
#include "platform/leadingnumber.h"
#include "platform/registrystore.h"


namespace halv::snapquote {

namespace {

constexpr int kRectBytes = 16;
constexpr uint32_t kDataBuffer = 1024;

QString name(const char* text)
{
    return QString::fromLatin1(text);
}

void writeText(const char* valueName, const QString& text)
{
    RegistryStore::writeString(RegRoot::CurrentUser, SnapQuoteSettingsKey::KeyPath(), name(valueName), text);
}

QString recentName(int index)
{
    return name(kRecentValuePrefix) + QString::number(index);
}

} // namespace

SnapQuoteSettingsKey::SnapQuoteSettingsKey()
{
    RegDisposition disposition{};
    if (RegCreateKeyEx(HKEY_CURRENT_USER, KeyPath(), KeyAllAccess, &m_hKey, &disposition) != kRegSuccess) {
        // m_bOpen stays false, so Load and Save become no-ops and the destructor closes nothing.
        m_hKey = nullptr;
        qCWarning(lcSnapQuote) << "settings key cannot be opened";
        return;
    }
    if (disposition == RegDisposition::CreatedNew || disposition == RegDisposition::OpenedExisting) {
        m_bOpen = true;
        return;
    }
    // The call succeeded, so a handle is open here. It is closed at once because m_bOpen stays
    // false and the destructor would skip it.
    Dialogs::messageBox(nullptr, QStringLiteral("SnapQuote Registry key unknown error"), QString(), MB_OK);
    RegCloseKey(m_hKey);
    m_hKey = nullptr;
}

SnapQuoteSettingsKey::~SnapQuoteSettingsKey()
{
    if (m_bOpen)
        RegCloseKey(m_hKey);
}

// DeleteWindowSettings finds a window's values by this text, so a changed format would leave
// values stored under the old one behind.
QString SnapQuoteSettingsKey::HostCaption(const QString& symbol)
{
    return QString::fromLatin1(kCaptionFormat).arg(symbol);
}

bool SnapQuoteSettingsKey::Load(SnapQuoteDisplaySettings& s)
{
    // The result is true here as well, so it does not tell the caller whether anything was read.
    if (!m_bOpen || !RegistryStore::keyExists(RegRoot::CurrentUser, KeyPath()))
        return true;
    // Must come after the check above, so that without a key the caller's price mode stays. The
    // constructor creates a missing key, so a first run also arrives here and ends with false
    // unless the value read last says otherwise.
    s.rawPrices = false;
    // A value that is missing, not a string or too long for the buffer keeps its default.
    const auto text = [this](const char* valueName) {
        return RegistryStore::readText(RegRoot::CurrentUser, KeyPath(), name(valueName), {kDataBuffer});
    };
    if (const auto font = text(kFontName))
        s.fontName = *font;
    // apply runs only when the value was read, so a missing one leaves the setting as the caller
    // passed it in.
    const auto number = [&](const char* valueName, auto apply) {
        if (const auto t = text(valueName))
            apply(Atoul(*t));
    };
    // A colour that does not read as one keeps its default.
    const auto colour = [&](const char* valueName, uint32_t& into) {
        if (const auto t = text(valueName))
            if (const auto c = ColorFromText(*t))
                into = *c;
    };
    number(kFontSize, [&](uint32_t n) { s.fontSize = float(n); });
    number(kUnderline, [&](uint32_t n) { s.underline = n != 0; });
    number(kStrikeOut, [&](uint32_t n) { s.strikeOut = n != 0; });
    number(kBold, [&](uint32_t n) { s.bold = n != 0; });
    number(kItalic, [&](uint32_t n) { s.italic = n != 0; });
    colour(kUpTickColor, s.colors.upward);
    colour(kDownTickColor, s.colors.downward);
    colour(kBackColor, s.colors.background);
    colour(kForeColor, s.colors.foreground);
    number(kDisplayDecimal, [&](uint32_t n) { s.rawPrices = n != 0; });
    return true;
}

void SnapQuoteSettingsKey::Save(const SnapQuoteDisplaySettings& s)
{
    if (!m_bOpen)
        return;
    const auto number = [](qulonglong n) { return QString::number(n); };
    writeText(kFontName, s.fontName);
    // A negative float cannot be converted to an unsigned type with a defined result, hence the
    // floor at 0. The fraction is dropped: 9.75 is stored as "9".
    writeText(kFontSize, number(qulonglong(s.fontSize < 0 ? 0 : s.fontSize)));
    writeText(kUnderline, number(s.underline));
    writeText(kStrikeOut, number(s.strikeOut));
    writeText(kBold, number(s.bold));
    writeText(kItalic, number(s.italic));
    // Colours go out as decimal text, so 0x00FF00 becomes "65280"; ColorFromText in Load has to
    // keep accepting that form.
    writeText(kUpTickColor, number(s.colors.upward));
    writeText(kDownTickColor, number(s.colors.downward));
    writeText(kForeColor, number(s.colors.foreground));
    writeText(kBackColor, number(s.colors.background));
    writeText(kDisplayDecimal, number(s.rawPrices));
}

// On the key the caller holds open. A rectangle is taken only at its full 16
// bytes and the flag only as a DWORD: anything else keeps the defaults.
bool SnapQuoteSettingsKey::ReadWindowSettings(const QString& windowName, QRect& rect,
                                              bool& showFundamentals, HKEY key, bool* rectRead)
{
    bool found = false;
    if (rectRead)
        *rectRead = false;
    uint32_t type = 0;
    QByteArray corners(kRectBytes, '\0');
    uint32_t size = kRectBytes;
    if (RegQueryValueEx(key, name(kRectValuePrefix) + windowName, &type, corners.data(), &size) == kRegSuccess) {
        // Cuts the zero-filled buffer to the size reported, so a shorter value is judged at its
        // real length and not as a rectangle padded with zeros.
        corners.truncate(size);
        if (const auto stored = RegValue{QString(), type, corners}.rect()) {
            rect = *stored;
            found = true;
            if (rectRead)
                *rectRead = true;
        }
    }
    uint32_t flag = 0;
    // The first query may have overwritten size, so it has to be set again to the 4 bytes of the
    // flag.
    size = sizeof flag;
    if (RegQueryValueEx(key, name(kShowFundamentalsValuePrefix) + windowName, &type, &flag, &size) == kRegSuccess
        && type == REG_DWORD_T && size == sizeof flag) {
        showFundamentals = flag != 0;
        found = true;
    }
    return found;
}

void SnapQuoteSettingsKey::WriteWindowSettings(const QString& windowName, const QRect& rect,
                                               bool showFundamentals)
{
    // The flag is written only once the rectangle has been; if the flag then fails, the new
    // rectangle stays. Either failure gives the one warning.
    if (!HostPlacement::WriteRect(KeyPath(), name(kRectValuePrefix) + windowName, rect) ||
        RegistryStore::writeDword(RegRoot::CurrentUser, KeyPath(), name(kShowFundamentalsValuePrefix) + windowName,
                                  showFundamentals ? 1 : 0) != kRegSuccess)
        qCWarning(lcSnapQuote) << "window values of" << windowName << "not saved";
}

void SnapQuoteSettingsKey::DeleteWindowSettings(const QString& symbol)
{
    // Two names with two values each make four deletions, and a failed one does not stop the rest.
    for (const QString& windowName : {symbol, HostCaption(symbol)}) {
        RegistryStore::deleteValue(RegRoot::CurrentUser, KeyPath(), name(kRectValuePrefix) + windowName);
        RegistryStore::deleteValue(RegRoot::CurrentUser, KeyPath(), name(kShowFundamentalsValuePrefix) + windowName);
    }
}

QStringList SnapQuoteSettingsKey::LoadRecentSymbols()
{
    QStringList symbols;
    // Room for the longest recent symbol (30 characters) and a NUL the stored
    // values need not have.
    const RegistryStore::TextBuffer buffer{kRecentSymbolMaxLength + 1};
    for (int i = 0; i < kRecentSymbolCount; ++i) {
        const auto symbol = RegistryStore::readText(RegRoot::CurrentUser, KeyPath(), recentName(i), buffer);
        // Skipped slots leave no gap, so a list index need not match the value's number. With "A",
        // an empty text, "A" and "B" in slots 0 to 3 the result is "A", "B": the first of two
        // equal symbols keeps its place.
        if (!symbol || symbol->isEmpty() || symbol->size() > kRecentSymbolMaxLength || symbols.contains(*symbol))
            continue;
        symbols.append(*symbol);
    }
    return symbols;
}

void SnapQuoteSettingsKey::SaveRecentSymbols(const QStringList& symbols)
{
    bool saved = true;
    for (int i = 0; i < kRecentSymbolCount; ++i) {
        // Slots past the end of the list are deleted, or a shortened list would get its old
        // symbols back on the next load. Symbols beyond kRecentSymbolCount are not stored.
        if (i >= symbols.size()) {
            RegistryStore::deleteValue(RegRoot::CurrentUser, KeyPath(), recentName(i));
            continue;
        }
        // Stored without a NUL, as the bar's prompt also reads them.
        const RegValue symbol{recentName(i), REG_SZ_T, symbols[i].toUtf8()};
        // The write stands left of && so that it still runs after an earlier one failed; the other
        // way round, the first failure would skip the remaining symbols.
        saved = RegistryStore::writeValue(RegRoot::CurrentUser, KeyPath(), symbol) == kRegSuccess && saved;
    }
    if (!saved)
        qCWarning(lcSnapQuote) << "recent symbols not saved";
}

} // namespace halv::snapquote
