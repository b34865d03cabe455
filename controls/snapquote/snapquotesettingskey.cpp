#include "controls/snapquote/snapquotesettingskey.h"

#include "controls/snapquote/snapquotelog.h"
#include "platform/colortext.h"
#include "platform/dialogs.h"
#include "platform/leadingnumber.h"
#include "platform/registrystore.h"

#include <cstdlib>
#include <cstring>

namespace halv::snapquote {

namespace {

constexpr int kRectBytes = 16;
constexpr uint32_t kDataBuffer = 1024;

QString name(const char* text)
{
    return QString::fromLatin1(text);
}

void writeText(HKEY key, const char* valueName, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    RegSetValueEx(key, name(valueName), REG_SZ_T, bytes.constData(), uint32_t(bytes.size() + 1));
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
        m_hKey = nullptr;
        qCWarning(lcSnapQuote) << "settings key cannot be opened";
        return;
    }
    if (disposition == RegDisposition::CreatedNew || disposition == RegDisposition::OpenedExisting) {
        m_bOpen = true;
        return;
    }
    Dialogs::messageBox(nullptr, QStringLiteral("SnapQuote Registry key unknown error"), QString(), MB_OK);
    RegCloseKey(m_hKey);
    m_hKey = nullptr;
}

SnapQuoteSettingsKey::~SnapQuoteSettingsKey()
{
    if (m_bOpen)
        RegCloseKey(m_hKey);
}

QString SnapQuoteSettingsKey::HostCaption(const QString& symbol)
{
    return QString::fromLatin1(kCaptionFormat).arg(symbol);
}

bool SnapQuoteSettingsKey::Load(SnapQuoteDisplaySettings& s)
{
    uint32_t subKeys = 0;
    uint32_t values = 0;
    if (!m_bOpen || RegQueryInfoKey(m_hKey, &subKeys, &values) != kRegSuccess)
        return true;
    s.rawPrices = false;
    // A value that is missing, not a string or too long for the buffer keeps its default.
    const auto text = [this](const char* valueName) {
        return RegistryStore::readText(RegRoot::CurrentUser, KeyPath(), name(valueName), {kDataBuffer});
    };
    if (const auto font = text(kFontName))
        s.fontName = *font;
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
    writeText(m_hKey, kFontName, s.fontName);
    writeText(m_hKey, kFontSize, number(qulonglong(s.fontSize < 0 ? 0 : s.fontSize)));
    writeText(m_hKey, kUnderline, number(s.underline));
    writeText(m_hKey, kStrikeOut, number(s.strikeOut));
    writeText(m_hKey, kBold, number(s.bold));
    writeText(m_hKey, kItalic, number(s.italic));
    writeText(m_hKey, kUpTickColor, number(s.colors.upward));
    writeText(m_hKey, kDownTickColor, number(s.colors.downward));
    writeText(m_hKey, kForeColor, number(s.colors.foreground));
    writeText(m_hKey, kBackColor, number(s.colors.background));
    writeText(m_hKey, kDisplayDecimal, number(s.rawPrices));
}

bool SnapQuoteSettingsKey::ReadWindowSettings(const QString& windowName, QRect& rect,
                                              bool& showFundamentals, HKEY key, bool* rectRead)
{
    bool found = false;
    if (rectRead)
        *rectRead = false;
    uint32_t type = 0;
    qint32 corners[4] = {};
    uint32_t size = sizeof corners;
    if (RegQueryValueEx(key, name(kRectValuePrefix) + windowName, &type, corners, &size) == kRegSuccess
        && type == REG_BINARY_T && size == kRectBytes) {
        rect = QRect(QPoint(corners[0], corners[1]), QPoint(corners[2] - 1, corners[3] - 1));
        found = true;
        if (rectRead)
            *rectRead = true;
    }
    uint32_t flag = 0;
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
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, KeyPath(), KeyWrite, &key) != kRegSuccess) {
        qCWarning(lcSnapQuote) << "window values of" << windowName << "not saved";
        return;
    }
    const qint32 corners[4] = {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
    RegSetValueEx(key, name(kRectValuePrefix) + windowName, REG_BINARY_T, corners, kRectBytes);
    const uint32_t flag = showFundamentals ? 1 : 0;
    RegSetValueEx(key, name(kShowFundamentalsValuePrefix) + windowName, REG_DWORD_T, &flag, sizeof flag);
    RegCloseKey(key);
}

void SnapQuoteSettingsKey::DeleteWindowSettings(const QString& symbol)
{
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, KeyPath(), KeyWrite, &key) != kRegSuccess)
        return;
    for (const QString& windowName : {symbol, HostCaption(symbol)}) {
        RegDeleteValue(key, name(kRectValuePrefix) + windowName);
        RegDeleteValue(key, name(kShowFundamentalsValuePrefix) + windowName);
    }
    RegCloseKey(key);
}

QStringList SnapQuoteSettingsKey::LoadRecentSymbols()
{
    QStringList symbols;
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, KeyPath(), KeyRead, &key) != kRegSuccess)
        return symbols;
    for (int i = 0; i < kRecentSymbolCount; ++i) {
        char data[kRecentSymbolMaxLength + 2] = {};
        uint32_t type = 0;
        uint32_t size = kRecentSymbolMaxLength + 1;
        if (RegQueryValueEx(key, recentName(i), &type, data, &size) != kRegSuccess
            || (type != REG_SZ_T && type != REG_EXPAND_SZ_T))
            continue;
        const QString symbol = QString::fromUtf8(data, qsizetype(strnlen(data, size)));
        if (symbol.isEmpty() || symbol.size() > kRecentSymbolMaxLength || symbols.contains(symbol))
            continue;
        symbols.append(symbol);
    }
    RegCloseKey(key);
    return symbols;
}

void SnapQuoteSettingsKey::SaveRecentSymbols(const QStringList& symbols)
{
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, KeyPath(), KeyAllAccess, &key) != kRegSuccess) {
        qCWarning(lcSnapQuote) << "recent symbols not saved";
        return;
    }
    for (int i = 0; i < kRecentSymbolCount; ++i) {
        if (i < symbols.size()) {
            // Stored without a NUL, as the bar's prompt also reads them.
            const QByteArray bytes = symbols[i].toUtf8();
            RegSetValueEx(key, recentName(i), REG_SZ_T, bytes.constData(), uint32_t(bytes.size()));
        } else {
            RegDeleteValue(key, recentName(i));
        }
    }
    RegCloseKey(key);
}

} // namespace halv::snapquote
