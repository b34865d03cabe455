/*
 * Moves the option chains settings between members and text values in the store. One table pairs
 * each stored name with a typed pointer to its member, and loading and saving both walk it, so an
 * entry added there is handled in both directions. The recent symbols and the column layout are
 * handled after the table because they need trimming or checking. The constructor's defaults are
 * what remains where nothing is stored. The column widths go through a static pair of their own
 * and touch no member.
 */
#include "controls/optionchains/engine/optionchainssettings.h"

#include "controls/optionchains/engine/chainstore.h"
#include "controls/optionchains/engine/optionchainsconstants.h"

#include "common/appsetting.h"
#include "common/splitcommalist.h"
#include "platform/leadingnumber.h"

#include <cmath>
#include <cstdio>
#include <variant>

namespace halv::optionchains {

namespace {

// Marks an unsigned member as a colour, so that the visitors parse it with Strtol and write it as
// a decimal number.
struct Colour {
    std::uint32_t* value;
};
struct Real {
    double* value;
};
using Field = std::variant<bool*, int*, Real, QString*, QStringList*, Colour>;
// Points into the settings object the table was built from, so an entry must not outlive that
// object.
struct Entry {
    const char* name;
    Field field;
};

// The stored values up to the colours, in the order both directions take.
std::vector<Entry> table(COptionChainsSettings& s)
{
    return {
        {kFontFace, &s.fontFace},
        {kFontBold, &s.fontBold},
        {kFontItalic, &s.fontItalic},
        {kFontUnderline, &s.fontUnderline},
        {kFontStrikeOut, &s.fontStrikeOut},
        {kFontSize, &s.fontSize},
        {kPlayAlertSound, &s.playAlertSound},
        {kDisplayLevelOne, &s.displayLevelOne},
        {kDisplayZeroVolCalls, &s.displayZeroVolCalls},
        {kDisplayZeroVolPuts, &s.displayZeroVolPuts},
        {kDisplayCallsPutsHeader, &s.displayCallsPutsHeader},
        {kNumberOfFrozenCols, &s.numberOfFrozenCols},
        {kDisplayDecimal, &s.displayDecimal},
        {kGreeksInterestRate, Real{&s.greeksInterestRate}},
        {kGreeksHistoricalVolatility, Real{&s.greeksHistoricalVolatility}},
        {kGreeksCalcOnRequest, &s.greeksCalcOnRequest},
        {kGreeksCalcAlways, &s.greeksCalcAlways},
        {kGreeksCalcTimer, &s.greeksCalcTimer},
        {kGreeksTimerMinutes, &s.greeksTimerMinutes},
        {kGreeksUseAmericanStyle, &s.greeksUseAmericanStyle},
        {kGreeks365DaysInYear, &s.greeks365DaysInYear},
        {kUseBidAskMeanPrice, &s.useBidAskMeanPrice},
        {kDisplayCallsGrid, &s.displayCallsGrid},
        {kDisplayPutsGrid, &s.displayPutsGrid},
        {kSortApplyToCalls, &s.sortApplyToCalls},
        {kSortApplyToPuts, &s.sortApplyToPuts},
        {kSortColArray, &s.sortColumns},
        {kSortOrderArray, &s.sortOrders},
        {kFilterCallsChkVal, &s.filterCalls},
        {kFilterPutsChkVal, &s.filterPuts},
        {kFilterANDVal, &s.filterAnd},
        {kFilterColArray, &s.filterColumns},
        {kFilterOpArray, &s.filterOperators},
        {kFilterValueArray, &s.filterValues},
        {kGridBackColor, Colour{&s.gridBackColor}},
        {kGridForeColor, Colour{&s.gridForeColor}},
        {kUpTickColor, Colour{&s.upTickColor}},
        {kDownTickColor, Colour{&s.downTickColor}},
    };
}

// Joins one lambda per field type into a single visitor. A type added to Field without a lambda in
// both visitors does not compile.
template <class... F>
struct Overload : F... {
    using F::operator()...;
};
// Clang 14 does not deduce an aggregate's arguments from its initialisers.
template <class... F>
Overload(F...) -> Overload<F...>;

// The text "a,,b," gives four entries, the second and the last empty, so lists that belong
// together by position stay aligned.
QStringList pieces(const QString& text)
{
    // Every comma cuts, a trailing one too: an empty piece is an empty entry.
    return text.split(u',');
}

} // namespace

QStringList COptionChainsSettings::Catalogue()
{
    QStringList names;
    for (const char* name : kCatalogue)
        names.append(QString::fromLatin1(name));
    return names;
}

COptionChainsSettings::COptionChainsSettings()
    : fontFace(QString::fromLatin1(kDefaultFontFace)), fontSize(kDefaultFontSize),
      greeksInterestRate(kDefaultInterestRate), greeksTimerMinutes(QString::fromLatin1(kDefaultTimerMinutes)),
      useBidAskMeanPrice(QString::fromLatin1(kDefaultPriceChoice)), gridBackColor(kDefaultBackColor),
      gridForeColor(kDefaultForeColor), upTickColor(kDefaultUpColor), downTickColor(kDefaultDownColor),
      columnList(Catalogue()), numVisibleColumns(kCatalogueCount), unchangedColor(kDefaultForeColor)
{
    // Each default sort column gets its own ascending entry, so the two lists start with equal
    // length.
    for (const char* name : kDefaultSortColumns) {
        sortColumns.append(QString::fromLatin1(name));
        sortOrders.append(QString::fromLatin1(kAscending));
    }
}

void COptionChainsSettings::Load()
{
    const auto read = &CChainStore::Read;
    const auto write = &CChainStore::Write;
    QString text;
    for (const Entry& e : table(*this)) {
        if (!read(e.name, text))
            continue;
        // The pointer type held by the entry picks the conversion. A flag is true for any number
        // but zero, so a stored "2" reads as true.
        std::visit(Overload{
                       [&](bool* v) { *v = Atoi(text) != 0; },
                       [&](int* v) { *v = Atoi(text); },
                       [&](Real r) { *r.value = Atof(text); },
                       [&](QString* v) { *v = text; },
                       [&](QStringList* v) { *v = pieces(text); },
                       [&](Colour c) { *c.value = std::uint32_t(Strtol(text.toStdString())); },
                   },
                   e.field);
    }
    // Only a stored condition list fills the list; loading never clears the flag.
    if (!filterColumns.isEmpty())
        filterApplied = true;
    // Set after the table has run, so that it follows a stored foreground colour; Save does not
    // write it.
    unchangedColor = gridForeColor;

    // Cleared first, so a second load without stored symbols does not keep those of the first.
    symbols.clear();
    if (read(kSymbols, text))
        symbols = pieces(text).mid(0, kRecentSymbolCount);

    if (read(kCallsPutsColumnList, text)) {
        const QStringList stored = pieces(text);
        // The stored list replaces the member only when it has one entry per catalogue column.
        if (stored.size() == kCatalogueCount) {
            columnList = stored;
        } else {
            // The member still holds the list in force here. List, visible count and widths are
            // rewritten together because widths saved for another set of columns would not fit
            // this one.
            write(kCallsPutsColumnList, columnList.join(u','));
            numVisibleColumns = kCatalogueCount;
            write(kNumVisibleCallsPutsCols, QString::number(numVisibleColumns));
            write(kCallsPutsColumnWidths, QString());
        }
    }
    // Read last: if the layout was just rewritten, the old stored count has already been replaced
    // and cannot override the new one.
    if (read(kNumVisibleCallsPutsCols, text))
        numVisibleColumns = Atoi(text);
}

void COptionChainsSettings::Save(const QStringList& symbolBox) const
{
    const auto write = &CChainStore::Write;
    const auto flag = &CChainStore::Flag;
    // The table needs a mutable object because loading writes through its pointers. The visitor
    // here only reads through them, so the cast changes nothing in the object.
    for (const Entry& e : table(const_cast<COptionChainsSettings&>(*this))) {
        const QString text = std::visit(Overload{
                                            [&](bool* v) { return flag(*v); },
                                            [&](int* v) { return QString::number(*v); },
                                            [&](Real r) { return FormatReal(*r.value); },
                                            [&](QString* v) { return *v; },
                                            [&](QStringList* v) { return v->join(u','); },
                                            [&](Colour c) { return QString::number(*c.value); },
                                        },
                                        e.field);
        write(e.name, text);
    }
    // The box is cut to the limit before blanks are dropped, so a blank uses up a place: with a
    // limit of ten and two blanks among the first ten entries, eight symbols are stored.
    QStringList recent;
    for (const QString& symbol : symbolBox.mid(0, kRecentSymbolCount))
        if (!symbol.isEmpty())
            recent.append(symbol);
    write(kSymbols, recent.join(u','));
    write(kCallsPutsColumnList, columnList.join(u','));
    write(kNumVisibleCallsPutsCols, QString::number(numVisibleColumns));
}

QStringList COptionChainsSettings::LoadColumnWidths(int columnCount)
{
    QString text;
    ReadAppSetting(kSettingsKey, QString::fromLatin1(kCallsPutsColumnWidths), text);
    QStringList widths;
    SplitCommaList(text, widths);
    // The list is lengthened but not cut: three widths for five columns get two defaults, while
    // seven widths for five columns come back as seven.
    while (widths.size() < columnCount)
        widths.append(QString::number(kDefaultColumnWidth));
    return widths;
}

void COptionChainsSettings::SaveColumnWidths(const std::vector<int>& widths)
{
    const auto write = &CChainStore::Write;
    // Widths are stored by position alone, so the vector must be in the order in which the loaded
    // widths are later applied.
    QStringList texts;
    for (int width : widths)
        texts.append(QString::number(width));
    write(kCallsPutsColumnWidths, texts.join(u','));
}

QString COptionChainsSettings::FormatReal(double value)
{
    // Infinity and NaN have no digits to put a point after, so they are written as Qt spells them.
    if (!std::isfinite(value))
        return QString::number(value);
    QString text = QString::fromStdString(CFormat("%.7g", value));
    // An e means that %g chose the exponent form. 12345678 prints as "1.234568e+07" and leaves
    // here as "1.234568e+007".
    const qsizetype e = text.indexOf(u'e');
    if (e < 0)
        return text.contains(u'.') ? text : text + u'.';
    // The exponent form: a point in the mantissa, three exponent digits.
    QString mantissa = text.left(e);
    // A mantissa of one digit has no point yet: 0.00001 prints as "1e-05" and becomes "1.e-005".
    if (!mantissa.contains(u'.'))
        mantissa += u'.';
    // The sign is parsed with the digits, then written separately so that the padding to three
    // digits applies to the absolute value.
    const int exponent = text.mid(e + 1).toInt();
    return mantissa + QString::asprintf("e%c%03d", exponent < 0 ? '-' : '+', std::abs(exponent));
}

} // namespace halv::optionchains
