/*
 * Moves watch lists out of registry keys into files, one list at a time. ConvertRegistryLists
 * opens the parent key, lets EnumerateOldLists collect the names of the subkeys that hold values,
 * and then takes each name through ReadOldList, FreeListName, ToListFile and the save, deleting
 * the subkey last. The names are complete before the loop starts, so deleting subkeys cannot
 * disturb an enumeration by index. The helpers at the top turn raw registry bytes into text,
 * numbers, colours and lists, and accept a number stored either as a DWORD or as text.
 */
#include "appbar/registrylistconverter.h"

#include "appbar/registeringcontrols.h"
#include "common/createappregistrykey.h"
#include "common/quoteboardreg.h"
#include "common/splitcommalist.h"
#include "feedwire/suiteconstants.h"
#include "platform/dialogs.h"
#include "platform/folders.h"
#include "platform/profilefile.h"

#include <QtEndian>
#include <memory>

using namespace halv;

namespace {

const QString kQuoteboards = QStringLiteral("Quoteboards");
const QString kSymbolNames = QStringLiteral("SymbolNames");

struct KeyCloser {
    void operator()(RegKeyHandle* key) const { RegCloseKey(key); }
};
using KeyPtr = std::unique_ptr<RegKeyHandle, KeyCloser>;

// Gives an empty pointer on failure, so callers test the pointer instead of an error code. An
// opened key is closed when its pointer goes out of scope, which covers the early returns and
// continues below.
KeyPtr openKey(HKEY parent, const QString& path, uint32_t access = KeyRead)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(parent, path, access, &key) != kRegSuccess)
        return {};
    return KeyPtr(key);
}

// A value's bytes as text up to the first NUL, whatever its type.
QString textOf(const QByteArray& data)
{
    const qsizetype nul = data.indexOf('\0');
    return ProfileFile::decodeText(nul < 0 ? data : data.left(nul));
}

// atoi: the leading decimal number.
int intOf(uint32_t type, const QByteArray& data)
{
    // Only a DWORD of exactly four bytes is decoded as binary; whatever else is stored goes
    // through the text path, so a string "12" gives 12.
    if (type == REG_DWORD_T && data.size() == 4)
        return int(qFromLittleEndian<quint32>(data.constData()));
    return ProfileFile::parseInt(textOf(data));
}

// strtoul, base 10: the leading digits.
ColorRef colorOf(uint32_t type, const QByteArray& data)
{
    if (type == REG_DWORD_T && data.size() == 4)
        return qFromLittleEndian<quint32>(data.constData());
    const QString text = textOf(data).trimmed();
    qsizetype end = 0;
    while (end < text.size() && text[end].isDigit())
        ++end;
    // Without leading digits the string is empty and converts to 0: "255abc" gives 255, "-1" gives
    // 0.
    return ColorRef(text.left(end).toULongLong());
}

QStringList listOf(const QByteArray& data)
{
    QStringList pieces;
    SplitCommaList(textOf(data), pieces);
    return pieces;
}

QList<quint32> numbersOf(const QByteArray& data)
{
    QList<quint32> numbers;
    // Each piece adds exactly one number, so positions in the result match positions in the split
    // list.
    for (const QString& piece : listOf(data))
        numbers.append(quint32(ProfileFile::parseInt(piece)));
    return numbers;
}

// The whole value; nullopt when missing.
std::optional<RegValue> queryValue(HKEY key, const QString& name)
{
    uint32_t type = 0, size = 0;
    // The first call passes no buffer and only asks for type and size; the second fills the
    // buffer, and the last resize trims it to the size that call reports. A failure of either
    // gives nullopt.
    if (RegQueryValueEx(key, name, &type, nullptr, &size) != kRegSuccess)
        return std::nullopt;
    RegValue value;
    value.name = name;
    value.type = type;
    value.data.resize(size);
    if (RegQueryValueEx(key, name, &type, value.data.data(), &size) != kRegSuccess)
        return std::nullopt;
    value.data.resize(size);
    return value;
}

std::optional<QRect> rectOf(const std::optional<RegValue>& value)
{
    // A missing value and one that yields no rectangle both end as nullopt, so the caller keeps
    // its default in either case.
    return value ? value->rect() : std::nullopt;
}

} // namespace

const QString& CRegistryListConverter::QuoteboardsKey()
{
    static const QString key = kApplicationsKey + QLatin1Char('\\') + kQuoteboards;
    return key;
}

void CRegistryListConverter::EnumerateOldLists(HKEY key, QStringList& entries, QStringList* names)
{
    // The index counts subkeys, not collected lists, so a skipped subkey still moves the walk on.
    // A failing enumeration call is also how the normal end of the subkeys shows.
    for (uint32_t index = 0;; ++index) {
        QString name;
        if (RegEnumKeyEx(key, index, &name) != kRegSuccess)
            return;
        const KeyPtr list = openKey(key, name);
        if (!list)
            return;
        uint32_t subKeys = 0, values = 0;
        if (RegQueryInfoKey(list.get(), &subKeys, &values) != kRegSuccess)
            return;
        // A subkey without values is not a list: it gets no entry and is not counted as found.
        if (values == 0)
            continue;
        // A key "Tech" with symbols "IBM,MSFT" gives "Tech,IBM,MSFT"; without a symbols value it
        // gives "Tech,", so the comma is there in both cases.
        QString entry = name + QLatin1Char(',');
        if (const auto symbols = queryValue(list.get(), kSymbolNames))
            entry += textOf(symbols->data);
        entries.append(entry);
        if (names)
            names->append(name);
    }
}

// Resets the record first and then overwrites only the fields whose values turn up, so a value
// that is absent leaves its default. One pass over the value names fills the simple fields; the
// rectangles, the maximized flag and the alerts are asked for by name afterwards, because they
// need a check of their shape or a count.
bool CRegistryListConverter::ReadOldList(HKEY key, const QString& name, OldListInfo& info)
{
    info = OldListInfo();
    info.name = name;
    const KeyPtr list = openKey(key, name);
    if (!list)
        return false;

    for (uint32_t index = 0;; ++index) {
        QString valueName;
        uint32_t type = 0, size = 0;
        if (RegEnumValue(list.get(), index, &valueName, &type, nullptr, &size) != kRegSuccess)
            break;
        // Values are read whole: a long symbol list must not be cut short
        // before its key is deleted.
        const auto value = queryValue(list.get(), valueName);
        if (!value)
            continue;
        const QByteArray& d = value->data;
        const uint32_t t = value->type;
        if (valueName == QLatin1String("ColumnNames"))
            info.columnNames = listOf(d);
        else if (valueName == QLatin1String("ColumnWidths"))
            info.columnWidths = listOf(d);
        else if (valueName == kSymbolNames)
            info.symbols = listOf(d);
        else if (valueName == QLatin1String("AnnotationLines"))
            info.annotations = listOf(d);
        else if (valueName == QLatin1String("RowNumbersOfSymbols"))
            info.symbolRows = numbersOf(d);
        else if (valueName == QLatin1String("RowNumbersOfAnnotationLines"))
            info.annotationRows = numbersOf(d);
        else if (valueName == QLatin1String("GridBackgroundColor"))
            info.gridBackColor = colorOf(t, d);
        else if (valueName == QLatin1String("GridForegroundColor"))
            info.gridForeColor = colorOf(t, d);
        else if (valueName == QLatin1String("VerticalGridLinesDisplayed"))
            info.verticalGridLines = intOf(t, d);
        else if (valueName == QLatin1String("HorizaontalGridLinesDisplayed"))
            info.horizontalGridLines = intOf(t, d);
        else if (valueName == QLatin1String("FontName"))
            info.fontName = textOf(d);
        else if (valueName == QLatin1String("FontPointSize"))
            info.fontSize = intOf(t, d);
        else if (valueName == QLatin1String("Underline"))
            info.underline = intOf(t, d);
        else if (valueName == QLatin1String("StrikeOut"))
            info.strikeOut = intOf(t, d);
        else if (valueName == QLatin1String("Bold"))
            info.bold = intOf(t, d);
        else if (valueName == QLatin1String("Italic"))
            info.italic = intOf(t, d);
        else if (valueName == QLatin1String("UpTickColor"))
            info.upTickColor = ColorRef(intOf(t, d));
        else if (valueName == QLatin1String("DownTickColor"))
            info.downTickColor = ColorRef(intOf(t, d));
        else if (valueName == QLatin1String("AnnotationForeColor"))
            info.annoForeColor = ColorRef(intOf(t, d));
        else if (valueName == QLatin1String("AnnotationBackColor"))
            info.annoBackColor = ColorRef(intOf(t, d));
        else if (valueName == QLatin1String("ForeColor"))
            info.foreColor = ColorRef(intOf(t, d));
        else if (valueName == QLatin1String("BackColor"))
            info.backColor = ColorRef(intOf(t, d));
        else if (valueName == QLatin1String("LockedColumns"))
            info.lockedColumns = intOf(t, d);
    }

    if (const auto rect = rectOf(queryValue(list.get(), QStringLiteral("RectPosition"))))
        info.windowRect = *rect;
    if (const auto rect = rectOf(queryValue(list.get(), QStringLiteral("ScrollingNewsRectPosition"))))
        info.newsRect = *rect;
    // The size check comes before the decoding because four bytes are read from the buffer; a
    // value of another size leaves the default.
    if (const auto maximized = queryValue(list.get(), QStringLiteral("Maximized"));
        maximized && maximized->data.size() == 4)
        info.maximized = qFromLittleEndian<quint32>(maximized->data.constData()) != 0;

    // Alerts: "Alerts" counts the "AlertNumber%d" values; missing ones are
    // passed over. A count past the key's values can only find missing ones.
    uint32_t subKeys = 0, values = 0;
    // The total is used as an upper bound for the alert loop; it starts at 0 so that it is never
    // read uninitialised.
    RegQueryInfoKey(list.get(), &subKeys, &values);
    quint32 count = 0;
    if (const auto stored = queryValue(list.get(), QStringLiteral("Alerts"));
        stored && stored->data.size() == 4)
        count = qFromLittleEndian<quint32>(stored->data.constData());
    // A count of 3 asks for AlertNumber0 to AlertNumber2. A damaged count of 4000000000 in a key
    // with 30 values stops after 30 lookups.
    for (quint32 i = 0; i < count && i < values; ++i) {
        const auto alert = queryValue(list.get(), QStringLiteral("AlertNumber%1").arg(i));
        if (alert)
            info.alerts.append(textOf(alert->data));
    }
    return true;
}

QString CRegistryListConverter::FileSafeName(const QString& listName)
{
    QString name = listName;
    // Characters are replaced one for one, so different names can fall together: "A/B" and "A:B"
    // both become "A-B". FreeListName keeps them apart, giving the second one "A-B -- Old Entry"
    // once the first is saved.
    for (QChar c : QStringLiteral("/\\*?:<>|\""))
        name.replace(c, QLatin1Char('-'));
    return name;
}

QString CRegistryListConverter::FreeListName(const QString& folder, const QString& name)
{
    // The folder is listed once per call and compared without regard to case, so "Tech" counts as
    // taken when "TECH.wat" exists. The name found is not reserved: the caller has to save its
    // file before asking for the next name.
    const QStringList existing = Folders::filesWithExtension(folder, QStringLiteral(".wat"));
    auto taken = [&](const QString& candidate) {
        return existing.contains(candidate + QStringLiteral(".wat"), Qt::CaseInsensitive);
    };
    if (!taken(name))
        return name;
    const QString old = name + QStringLiteral(" -- Old Entry");
    if (!taken(old))
        return old;
    // Ends because the folder holds a finite number of files, so some number is free.
    for (int n = 2;; ++n)
        if (!taken(old + QLatin1Char(' ') + QString::number(n)))
            return old + QLatin1Char(' ') + QString::number(n);
}

// Copies the old record field by field, turning the stored integers into flags, where any non-zero
// value means on. The grid colours, the grid line settings and the news rectangle of the old
// record are not carried over.
ListFileInfo CRegistryListConverter::ToListFile(const OldListInfo& old, const QString& listName)
{
    ListFileInfo info;
    info.listName = listName;
    info.fontName = old.fontName;
    info.fontSize = old.fontSize;
    info.underline = old.underline != 0;
    info.strikeOut = old.strikeOut != 0;
    info.bold = old.bold != 0;
    info.italic = old.italic != 0;
    info.upTickColor = old.upTickColor;
    info.downTickColor = old.downTickColor;
    info.annoTextColor = old.annoForeColor;
    info.annoBackColor = old.annoBackColor;
    info.backColor = old.backColor;
    info.textColor = old.foreColor;
    info.lockedColumns = old.lockedColumns;
    info.windowRect = old.windowRect;
    info.maximized = old.maximized;
    info.columnNames = old.columnNames;
    info.columnWidths = old.columnWidths;
    info.symbols = old.symbols;
    info.annotations = old.annotations;
    info.symbolNumbers = old.symbolRows;
    info.annoNumbers = old.annotationRows;
    info.showHighlight = false;
    info.showDecimal = true;
    info.alerts = old.alerts;
    // Taken from the alerts actually read, not from the stored count: a stored 3 with one alert
    // missing gives 2, which matches the list.
    info.alertCount = int(old.alerts.size());
    return info;
}

CRegistryListConverter::Result CRegistryListConverter::ConvertRegistryLists(QWidget* parent)
{
    Result result;
    {
        HKEY product = nullptr;
        // Called only to make sure the suite's key exists, hence the immediate close. A failure is
        // shown to the user but does not stop the conversion.
        if (RegCreateKeyEx(HKEY_CURRENT_USER, halv::kSuiteKey, KeyAllAccess, &product) != kRegSuccess)
            afxMessageBox(QStringLiteral("Brisko Registry key unknown error"), MB_OK);
        else
            RegCloseKey(product);
    }
    HKEY created = nullptr;
    if (CreateAppRegistryKey(&created))
        RegCloseKey(created);

    const CQuoteboardReg lists;
    QString folder;
    lists.GetListsFolder(folder);

    const KeyPtr quoteboards = openKey(HKEY_CURRENT_USER, QuoteboardsKey(), KeyAllAccess);
    // Without the key there is nothing to convert, and the result goes back with all counts at
    // zero and no window shown.
    if (!quoteboards)
        return result;
    QStringList entries, names;
    EnumerateOldLists(quoteboards.get(), entries, &names);
    result.found = int(names.size());
    if (names.isEmpty())
        return result;

    CRegisteringControls progress(parent);
    // Set before show(), so the window already has its text when it first paints; the setter
    // processes no events while the window is hidden.
    progress.SetWaitText(QStringLiteral("Converting Watch Lists..."));
    progress.show();
    progress.raise();
    result.progressShown = true;

    // By key name: a list name may hold a comma, which the entry text cannot tell.
    for (const QString& name : names) {
        OldListInfo old;
        if (!ReadOldList(quoteboards.get(), name, old)) {
            // Each name ends in exactly one of the two counters, so converted plus kept equals
            // found after the loop.
            ++result.kept;
            continue;
        }
        // A save may have moved the lists folder (the user chose another one).
        lists.GetListsFolder(folder);
        // Unsafe characters go first, so that the search compares the name the file will really
        // get. The search is repeated for each list because a file saved earlier in this loop may
        // have taken the name.
        const QString listName = FreeListName(folder, FileSafeName(name));
        const ListFileInfo info = ToListFile(old, listName);
        // The list leaves the registry only once its file is written.
        if (!lists.SaveListFileAs(listName, info)) {
            ++result.kept;
            continue;
        }
        // The list is safe in its file; a refused delete is logged by the
        // registry store and the next start finds the file already there.
        RegDeleteKey(quoteboards.get(), name);
        ++result.converted;
        result.files.append(listName + QStringLiteral(".wat"));
    }

    // RegDeleteKey takes a name relative to an open key, so removing the Quoteboards key itself
    // needs its parent opened.
    if (const KeyPtr applications = openKey(HKEY_CURRENT_USER, kApplicationsKey, KeyAllAccess))
        RegDeleteKey(applications.get(), kQuoteboards);
    return result;
}
