/*
 * Moves one depth window's settings between memory and the current user's registry key. Two tables
 * tie value names to flags and to colour slots, so loading and saving walk the same rows and
 * cannot drift apart. Each load first puts its group back to the defaults and then lays the stored
 * values over them, while each save writes its whole group. The display, colour and font groups
 * use separate values and can be loaded or saved in any order.
 */
#include "controls/depth/engine/l2settings.h"

#include "controls/depth/engine/depthconstants.h"
#include "controls/depth/engine/registrytext.h"
#include "platform/colortext.h"
#include "platform/registrystore.h"
#include "platform/leadingnumber.h"

#include <QGuiApplication>
#include <QPalette>

namespace halv::depth {

namespace {

const QString kKey = depth::kSettingsKey;
// A control character can't occur in the decimal numbers it separates, nor be mistaken for the
// comma inside a pair.
constexpr QChar kTierSeparator(0x05);

// One stored switch. The pointer to member lets a single loop read or write any of the flags, so a
// new flag needs a row here and a field in the class.
struct FlagValue {
    const char* name;
    bool CL2Settings::*member;
    // The letter or digit that stands for true. OneZero and Sticky are written alike but read
    // differently: OneZero is on unless the text starts with 0, Sticky is on only if it starts
    // with 1.
    enum Form { OneZero, AscDesc, TimeSize, Sticky } form;
};

// In the order they are written.
const FlagValue kFlags[] = {
    {"DisplayBidAsk", &CL2Settings::DisplayBidAsk, FlagValue::OneZero},
    {"DisplayLevelOne", &CL2Settings::DisplayLevelOne, FlagValue::OneZero},
    {"DisplayMMIDHighlight", &CL2Settings::DisplayMMIDHighlight, FlagValue::OneZero},
    {"DisplayPriceBar", &CL2Settings::DisplayPriceBar, FlagValue::OneZero},
    {"DisplaySizeBar", &CL2Settings::DisplaySizeBar, FlagValue::OneZero},
    {"DisplayLevel1Grid", &CL2Settings::DisplayLevel1Grid, FlagValue::OneZero},
    {"DisplayLevel2Grid", &CL2Settings::DisplayLevel2Grid, FlagValue::OneZero},
    {"DisplayTimeAndSalesGrid", &CL2Settings::DisplayTimeAndSalesGrid, FlagValue::OneZero},
    {"DisplayTimeAndSales", &CL2Settings::DisplayTimeAndSales, FlagValue::OneZero},
    {"GrayOut", &CL2Settings::GrayOut, FlagValue::OneZero},
    {"TierSortOrder", &CL2Settings::TierSortOrder, FlagValue::AscDesc},
    {"TierSortType", &CL2Settings::TierSortType, FlagValue::TimeSize},
    {"MMIDSortOrder", &CL2Settings::MMIDSortOrder, FlagValue::AscDesc},
    {"StickyLinkSnapQuote", &CL2Settings::StickyLinkSnapQuote, FlagValue::Sticky},
    {"StickyLinkTimeAndSales", &CL2Settings::StickyLinkTimeAndSales, FlagValue::Sticky},
    {"StickyLinkChart", &CL2Settings::StickyLinkChart, FlagValue::Sticky},
    {"StickyLinkNews", &CL2Settings::StickyLinkNews, FlagValue::Sticky},
};

// One half of a colour pair stored as a number of its own. Tier colours are not in this table;
// they share the single TierColors text.
struct ColorValue {
    const char* name;
    int index;
    bool background;
};

const ColorValue kColorValues[] = {
    {"MarketOpenBackground", kColorOpen, true},   {"MarketOpenForeground", kColorOpen, false},
    {"MarketCloseBackground", kColorClose, true}, {"MarketCloseForeground", kColorClose, false},
    {"UpTickBackground", kColorUpTick, true},     {"UpTickForeground", kColorUpTick, false},
    {"DownTickBackground", kColorDownTick, true}, {"DownTickForeground", kColorDownTick, false},
    {"MarkerBackground", kColorMarked, true},     {"MarkerForeground", kColorMarked, false},
};

// Any transparency is dropped, as a ColorRef carries only red, green and blue.
ColorRef FromQColor(const QColor& c) { return Rgb(c.red(), c.green(), c.blue()); }

// The desktop's window colours, or plain white and black without a desktop.
ColorRef SystemColor(QPalette::ColorRole role, ColorRef fallback)
{
    // The palette belongs to the GUI application. With no application object, or one that is not a
    // GUI application, the cast gives null and the fallback is used.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return fallback;
    return FromQColor(QGuiApplication::palette().color(QPalette::Active, role));
}

} // namespace

// Red sits in the lowest byte, the reverse of the usual RRGGBB order: 0x0000C0FF becomes red 255,
// green 192, blue 0.
QColor ToQColor(ColorRef c) { return QColor(int(c & 0xff), int((c >> 8) & 0xff), int((c >> 16) & 0xff)); }

QFont L2Font::toQFont() const
{
    QFont f(face);
    // Height 100 becomes 10.0 points. Zero or a negative height also becomes 10, because Qt
    // refuses point sizes that are not positive.
    f.setPointSizeF(height / 10.0 > 0 ? height / 10.0 : 10.0);
    f.setWeight(weight >= 700 ? QFont::Bold : QFont::Normal);
    f.setItalic(italic);
    // If the named face is not installed, the hint makes Qt prefer a fixed-pitch font, which keeps
    // the list's digits lined up.
    f.setStyleHint(QFont::TypeWriter);
    return f;
}

// Only the colours need code here; flags and font have their initial values in the class. Nothing
// is read from the registry until a load is called.
CL2Settings::CL2Settings() { SetDefaultColors(m_background, m_foreground); }

// Overwrites the tier pairs and the five named pairs, so nothing of the arrays' earlier content
// shows through. The result depends on the desktop palette at the time of the call.
void CL2Settings::SetDefaultColors(std::array<ColorRef, kColorCount>& background,
                                   std::array<ColorRef, kColorCount>& foreground)
{
    const ColorRef window = SystemColor(QPalette::Base, Rgb(255, 255, 255));
    const ColorRef windowText = SystemColor(QPalette::Text, Rgb(0, 0, 0));
    const ColorRef windowFrame = SystemColor(QPalette::WindowText, Rgb(0, 0, 0));
    const ColorRef tiers[5] = {Rgb(255, 255, 0), Rgb(0, 255, 0), Rgb(0, 255, 255), Rgb(255, 0, 0), Rgb(0, 0, 255)};
    for (int i = 0; i < depth::kTierCount; ++i) {
        // The first five tiers have fixed colours, and later ones look like the plain window. Text
        // is black on the first four and white on the fifth, whose blue is too dark for black.
        background[size_t(i)] = i < 5 ? tiers[i] : window;
        foreground[size_t(i)] = i < 4 ? Rgb(0, 0, 0) : i == 4 ? Rgb(255, 255, 255) : windowText;
    }
    background[kColorClose] = Rgb(192, 192, 192);
    foreground[kColorClose] = Rgb(0, 0, 0);
    background[kColorOpen] = window;
    foreground[kColorOpen] = windowFrame;
    // Marked rows are the window's colours swapped, so they stand out under light and dark
    // palettes alike.
    background[kColorMarked] = windowText;
    foreground[kColorMarked] = window;
    background[kColorUpTick] = Rgb(255, 255, 255);
    foreground[kColorUpTick] = Rgb(0, 192, 0);
    background[kColorDownTick] = Rgb(255, 255, 255);
    foreground[kColorDownTick] = Rgb(192, 0, 0);
}

void CL2Settings::LoadDisplay()
{
    // A fresh object supplies the defaults. Without this reset, a flag whose value is absent would
    // keep what the window had before the load.
    const CL2Settings defaults;
    for (const FlagValue& f : kFlags)
        this->*f.member = defaults.*f.member;
    for (const FlagValue& f : kFlags) {
        const auto text = ReadRegistryText(kKey, QString::fromLatin1(f.name), depth::kFlagTextBytes);
        if (!text)
            continue;
        // Only the first character counts. An empty text gives the null character, which turns a
        // OneZero flag on and the other forms off.
        const QChar first = text->isEmpty() ? QChar() : text->at(0);
        switch (f.form) {
        case FlagValue::OneZero: this->*f.member = first != u'0'; break;
        case FlagValue::AscDesc: this->*f.member = first == u'A'; break;
        case FlagValue::TimeSize: this->*f.member = first == u'T'; break;
        case FlagValue::Sticky: this->*f.member = first == u'1'; break;
        }
    }
}

void CL2Settings::SaveDisplay() const
{
    for (const FlagValue& f : kFlags) {
        const bool on = this->*f.member;
        QString text;
        switch (f.form) {
        case FlagValue::OneZero:
        case FlagValue::Sticky: text = on ? QStringLiteral("1") : QStringLiteral("0"); break;
        case FlagValue::AscDesc: text = on ? QStringLiteral("A") : QStringLiteral("D"); break;
        case FlagValue::TimeSize: text = on ? QStringLiteral("T") : QStringLiteral("S"); break;
        }
        RegistryStore::writeString(RegRoot::CurrentUser, kKey, QString::fromLatin1(f.name), text);
    }
}

// Colours are written as decimal numbers. The default first tier, yellow with black text, becomes
// "65535,0", since Rgb(255, 255, 0) is 0x00FFFF.
QString CL2Settings::FormatTierColors(const std::array<ColorRef, kColorCount>& background,
                                      const std::array<ColorRef, kColorCount>& foreground)
{
    QStringList pieces;
    for (int i = 0; i < depth::kTierCount; ++i)
        pieces.append(QStringLiteral("%1,%2").arg(int(background[size_t(i)])).arg(int(foreground[size_t(i)])));
    return pieces.join(kTierSeparator);
}

void CL2Settings::ParseTierColors(const QString& text, std::array<ColorRef, kColorCount>& background,
                                  std::array<ColorRef, kColorCount>& foreground)
{
    // The extra separator ends the last piece like the others, so the loop needs no special case.
    // An empty text is then one piece without a comma and changes nothing.
    const QString all = text + kTierSeparator;
    qsizetype start = 0;
    for (int tier = 0; tier < depth::kTierCount; ++tier) {
        const qsizetype end = all.indexOf(kTierSeparator, start);
        if (end < 0)
            break;
        const QStringView piece = QStringView(all).mid(start, end - start);
        // Step on before the piece is checked: a bad piece still uses up its tier, and the pieces
        // after it stay with their own tiers.
        start = end + 1;
        // A piece that is not two numbers leaves its tier as it was.
        const qsizetype comma = piece.indexOf(u',');
        const auto back = comma < 0 ? std::nullopt : ColorFromText(piece.left(comma));
        const auto fore = comma < 0 ? std::nullopt : ColorFromText(piece.mid(comma + 1));
        // Both numbers must be readable before either is stored, so a tier never mixes a new
        // background with an old foreground.
        if (!back || !fore)
            continue;
        background[size_t(tier)] = *back;
        foreground[size_t(tier)] = *fore;
    }
}

void CL2Settings::LoadColors()
{
    SetDefaultColors(m_background, m_foreground);
    for (const ColorValue& c : kColorValues) {
        const auto v = RegistryStore::value(RegRoot::CurrentUser, kKey, QString::fromLatin1(c.name));
        // A value of another registry type leaves the default in place. The mask below clears the
        // top byte, which is not part of the colour.
        if (!v || v->type != REG_DWORD_T || !v->dword())
            continue;
        (c.background ? m_background : m_foreground)[size_t(c.index)] = *v->dword() & 0x00ffffffu;
    }
    // The tier text fills only the tier slots and the table above only the named ones, so neither
    // undoes the other.
    if (const auto tiers = ReadRegistryText(kKey, QStringLiteral("TierColors"), depth::kListTextBytes))
        ParseTierColors(*tiers, m_background, m_foreground);
}

void CL2Settings::SaveColors() const
{
    for (const ColorValue& c : kColorValues)
        RegistryStore::writeDword(RegRoot::CurrentUser, kKey, QString::fromLatin1(c.name),
                                  (c.background ? m_background : m_foreground)[size_t(c.index)]);
    RegistryStore::writeString(RegRoot::CurrentUser, kKey, QStringLiteral("TierColors"),
                               FormatTierColors(m_background, m_foreground));
}

void CL2Settings::LoadFont()
{
    // Start from the default font, so each value that is absent falls back on its own.
    m_font = L2Font();
    if (const auto face = ReadRegistryText(kKey, QStringLiteral("FontFace"), depth::kListTextBytes))
        m_font.face = face->left(kFaceMax); // a longer face is cut, as the face field holds no more
    // Stored in whole points, held in tenths: "12" becomes 120. A size of 0 is kept as 0 here, and
    // toQFont then shows it at 10 points.
    if (const auto size = ReadRegistryText(kKey, QStringLiteral("FontSize"), depth::kListTextBytes))
        m_font.height = int(Atoi(*size) * 10);
    if (const auto bold = ReadRegistryText(kKey, QStringLiteral("FontBold"), depth::kListTextBytes))
        m_font.weight = Atoi(*bold) != 0 ? 700 : 400;
    if (const auto italic = ReadRegistryText(kKey, QStringLiteral("FontItalic"), depth::kListTextBytes))
        m_font.italic = Atoi(*italic) != 0;
}

void CL2Settings::SaveFont() const
{
    // The face is a public field and may have been set longer than LoadFont allows, so it is cut
    // here too.
    RegistryStore::writeString(RegRoot::CurrentUser, kKey, QStringLiteral("FontFace"), m_font.face.left(kFaceMax));
    RegistryStore::writeString(RegRoot::CurrentUser, kKey, QStringLiteral("FontSize"),
                               QString::number(m_font.height / 10));
    RegistryStore::writeString(RegRoot::CurrentUser, kKey, QStringLiteral("FontBold"),
                               m_font.weight == 700 ? QStringLiteral("1") : QStringLiteral("0"));
    RegistryStore::writeString(RegRoot::CurrentUser, kKey, QStringLiteral("FontItalic"),
                               m_font.italic ? QStringLiteral("1") : QStringLiteral("0"));
}

void CL2Settings::LoadAll()
{
    LoadDisplay();
    LoadColors();
    LoadFont();
}

void CL2Settings::SaveAll() const
{
    SaveDisplay();
    SaveColors();
    SaveFont();
}

} // namespace halv::depth
