#include "quoteboard/core/quoteboardfilemanager.h"

#include "feedwire/suiteconstants.h"

#include "common/halvregbase.h"
#include "common/listfileform.h"
#include "common/quoteboardreg.h"
#include "common/registrykey.h"
#include "platform/profilefile.h"
#include "quoteboard/core/listdocument.h"
#include "quoteboard/core/quoteboardconstants.h"
#include "quoteboard/core/quoteboardlog.h"
#include "quoteboard/core/skippeditems.h"
#include "quoteboard/core/valuetext.h"

#include "feedwire/linecutter.h"
#include "platform/regularfile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

namespace halv {

using namespace qb;

namespace {

const QString& kMyListsName = kMyWatchListsValue;
const QString kBackupsName = QStringLiteral("Watch List Backups");
const QString kDefaultColumnNamesName = QStringLiteral("DefaultColumnNames");

// The DWORD settings in their stored order, after the two folders.
struct DwordSetting {
    const char* name;
    uint32_t CQuoteboardFileManager::Settings::*member;
};
using S = CQuoteboardFileManager::Settings;
const DwordSetting kFirstDwords[] = {
    {"AutoBackup", &S::autoBackup}, {"UseWizard", &S::useWizard}, {"ShowTips", &S::showTips},
    {"RunCounts", &S::runCounts}, {"BackupInterval", &S::backupInterval},
};
const DwordSetting kLaterDwords[] = {
    {"LeftPosition", &S::leftPosition}, {"TopPosition", &S::topPosition}, {"Height", &S::height},
    {"Width", &S::width}, {"ShowMaximized", &S::showMaximized}, {"MoveOnReturn", &S::moveOnReturn},
    {"ShowEllipsis", &S::showEllipsis}, {"ShowGridLines", &S::showGridLines}, {"ShowShading", &S::showShading},
};

// A line of the older form that has no place in the current one: one of its
// own keys, the section that names the list, or the section of that name;
// with the mark an import keeps them behind, or without it, as an earlier
// build kept them. name: the list's name so far.
bool IsOlderOnlyLine(const QString& line, QString& name)
{
    QStringView text(line);
    if (text.startsWith(QLatin1Char(kKeptLineMark)))
        text = text.mid(1);
    if (text.startsWith(QLatin1Char('[')))
        return text == QString(QLatin1Char('[') + Text(kOlderListNameKey) + QLatin1Char(']'))
               || (!name.isEmpty() && text == QString(QLatin1Char('[') + name + QLatin1Char(']')));
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    if (equals < 0)
        return false;
    const QStringView key = text.left(equals);
    const auto is = [&](std::string_view k) { return key == QLatin1StringView(k.data(), qsizetype(k.size())); };
    if (is(kOlderListNameKey))
        name = text.mid(equals + 1).toString();
    return std::any_of(std::begin(kOlderOnlyKeys), std::end(kOlderOnlyKeys), is);
}

// A line the import keeps, behind the mark: a comment that no reader takes
// for a line of a list, its name or its form.
QString KeptOlderLine(const QString& line)
{
    return line.startsWith(QLatin1Char(kKeptLineMark)) ? line : QLatin1Char(kKeptLineMark) + line;
}

// The name of a "[name]" line (blanks around it left out); nullopt for a
// line that is no section line, an empty name for one without a name.
std::optional<QString> SectionName(QStringView line)
{
    const QStringView t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    return close > 0 ? t.mid(1, close - 1).trimmed().toString() : QString();
}

// A line's bytes as text: valid UTF-8 as such, anything else as Latin-1.
QString LineText(const char* bytes, size_t length)
{
    return ProfileFile::decodeText(QByteArray::fromRawData(bytes, qsizetype(length)));
}

// A line of the current form, or the first line of the older one.
bool IsListLine(const char* line, size_t length)
{
    return ListFileLineKind(std::string_view(line, length)) != ListFileLine::Other;
}

// The cutter's room for a file: the longest line a list may hold, or less
// when the file itself is shorter, so that a small list does not clear a
// buffer of the longest line's size on each read. The longest is a line of
// kMaxListLine bytes behind the mark an import keeps it behind.
int CutterCapacity(const QIODevice& file)
{
    const qint64 size = file.isSequential() ? -1 : file.size();
    return size < 0 || size > kMaxListLine ? kMaxListLine + 3 : int(size) + 2;
}

// Hands onLine the lines within the bound and counts the others in overlong.
// The bound is kMaxListLine bytes, the mark before a kept line not counted:
// an older line as long as the bound, kept behind its mark, reads back whole.
template <class OnLine>
auto WithinBound(OnLine& onLine, uint64_t& overlong)
{
    return [&onLine, &overlong](const char* line, size_t length) -> bool {
        const size_t mark = length > 0 && line[0] == kKeptLineMark ? 1 : 0;
        if (length > size_t(kMaxListLine) + mark) {
            ++overlong;
            return true;
        }
        return onLine(line, length);
    };
}

int LinesTooLong(const LineCutter& cutter, uint64_t overlong)
{
    return int(std::min<uint64_t>(cutter.OverlongLines() + overlong, uint64_t(std::numeric_limits<int>::max())));
}

// Cuts a file into lines: CR LF, LF or CR alone ends one, empty lines are
// dropped, and a line too long for the cutter is left out. onLine returns
// false to stop. False when the file cannot be read.
template <class OnLine>
bool CutLines(QIODevice& file, LineCutter& cutter, OnLine&& onLine)
{
    std::vector<char> chunk(static_cast<size_t>(kReadChunk));
    bool stopped = false;
    while (!stopped) {
        const qint64 n = file.read(chunk.data(), qint64(chunk.size()));
        if (n < 0)
            return false;
        if (n == 0)
            break;
        stopped = !cutter.Feed(chunk.data(), size_t(n), onLine);
    }
    return true;
}

QString Flag(bool on)
{
    return Text(on ? kTrue : kFalse);
}

bool IsTrue(QStringView text)
{
    return text == Text(kTrue);
}

// "Symbol:1000;" in front of a "Columns" value that has no Symbol column.
QString WithSymbolColumn(const QString& value)
{
    const QString item = Text(kSymbolColumnItem);
    if (value.isEmpty())
        return item;
    if (!value.contains(QStringLiteral(";Symbol:")) && value.size() >= 7 && !value.startsWith(QStringLiteral("Symbol:")))
        return item + value;
    return value;
}

// The older form's column names as the column set knows them.
QString RenamedColumns(QString names)
{
    if (names.isEmpty())
        names = QStringLiteral("Symbol;");
    names.replace(QLatin1Char(','), QLatin1Char(';'));
    if (!names.contains(QStringLiteral(";Symbol;")) && !names.startsWith(QStringLiteral("Symbol;")))
        names.prepend(QStringLiteral("Symbol;"));
    static const char* const renames[][2] = {
        {"52 Week High", "52wk High"}, {"52 Week Low", "52wk Low"}, {";Ask Volume;", ";A Size;"},
        {"Average Volume", "Avg Vol"}, {"Avg Volume", "Avg Vol"}, {"Balance Date", "Bal Date"},
        {";Bid Volume;", ";B Size;"}, {"Chg From Open", "ChgFrmOpn"}, {"Cmn Shr Out", "Shares Out"},
        {"Cur Assets", "Assets"}, {"Cur EPS", "EPS"}, {"Cur Liab", "Liabilities"}, {"Debt", "LT Debt"},
        {"Div Amount", "Div Amt"}, {"Div Exp Date", "Ex Div Date"}, {"ET Change", "ET Chg"},
        {"Expiration Date", "Exp Date"}, {"Growth %", "5yr Growth %"}, {"Leaps", "Leap Symbols"},
        {"Net Asset Value", "Tot Assets"}, {"Open Interest", "Open Int"}, {"Options", "Option Symbols"},
        {"Pay Date", "Div Pay Date"}, {"Split #1", "Split1 Date;Split1 Ratio"},
        {"Split #2", "Split2 Date;Split2 Ratio"}, {"Strike Price", "Strike"}, {";Time;", ";T Time;"},
        {"Trade Volume", "Tick Vol"}, {"UPC11830 IND", "Restricted"}, {"Years High", "Cal High"},
        {"Years Low", "Cal Low"}, {"% Change", "% Chg"},
    };
    for (const auto& [from, to] : renames)
        names.replace(QString::fromLatin1(from), QString::fromLatin1(to));
    return names;
}

// An "AlertNumber" value of the older form as a short "Alerts=" entry;
// empty when it cannot be converted.
QString ConvertedAlert(const QString& value)
{
    const qsizetype first = value.indexOf(QLatin1Char('^'));
    const QString symbol = value.left(std::max<qsizetype>(first, 0));
    if (first < 0 || symbol.isEmpty())
        return {};
    const qsizetype second = value.indexOf(QLatin1Char('^'), first + 1);
    const QString state = value.mid(first + 1, second < 0 ? -1 : second - first - 1);
    const QString rest = second < 0 ? QString() : value.mid(second + 1);
    const QString when = QStringLiteral("when the ");
    const qsizetype at = rest.indexOf(when);
    if (at < 0)
        return {};
    const qsizetype is = rest.indexOf(QStringLiteral(" is "), at + when.size());
    if (is < 0)
        return {};
    QString field = rest.mid(at + when.size(), is - at - when.size());
    QString operation = QStringLiteral("=");
    QString threshold = QStringLiteral("1");
    if (field != Text(kNewsName)) {
        if (field == QStringLiteral("Price") || field == QStringLiteral("Last Price"))
            field = QStringLiteral("Last");
        const QString condition = rest.mid(is + 1);
        const QString lessOrEqual = QStringLiteral("is less than or equal to ");
        const QString greaterOrEqual = QStringLiteral("is greater than or equal to ");
        if (condition.startsWith(lessOrEqual)) {
            operation = QStringLiteral("<=");
            threshold = condition.mid(lessOrEqual.size());
        } else if (condition.startsWith(greaterOrEqual)) {
            operation = QStringLiteral(">=");
            threshold = condition.mid(greaterOrEqual.size());
        } else {
            threshold = rest.mid(is + 4);
        }
    }
    QString entry = QStringLiteral("%1:%2,%3,%4,%5;")
                        .arg(symbol, field, operation, threshold, Flag(state == QStringLiteral("Enabled")));
    // The parts of the older value cannot hold the entry's separators.
    return entry.count(QLatin1Char(';')) == 1 && entry.count(QLatin1Char(':')) >= 1 ? entry : QString();
}

// Pairs "a,b," texts with "1,3," row numbers, as far as both go; returns
// how many texts were left without a number.
template <class Each>
int PairItems(QString texts, QString numbers, Each&& each)
{
    while (!numbers.isEmpty()) {
        const qsizetype t = texts.indexOf(QLatin1Char(','));
        const qsizetype n = numbers.indexOf(QLatin1Char(','));
        if (t < 0 || n < 0)
            break;
        const QString text = texts.left(t);
        texts.remove(0, t + 1);
        const int row = ItemInt(numbers.left(n));
        numbers.remove(0, n + 1);
        each(text, row);
    }
    return int(texts.split(QLatin1Char(','), Qt::SkipEmptyParts).size());
}

// Reads into s each setting that the open key holds in a form its reader
// takes; s keeps its own value for the others, whose names go to missing.
void ReadStoredSettings(const CRegistryKey& key, S& s, QStringList& missing)
{
    const auto text = [&](const QString& name, QString& value) {
        QString read;
        if (key.GetString(name, read) == kRegSuccess)
            value = read;
        else
            missing << name;
    };
    const auto number = [&](const DwordSetting& d) {
        uint32_t read = 0;
        const QString name = QString::fromLatin1(d.name);
        if (key.GetDword(name, read) == kRegSuccess)
            s.*d.member = read;
        else
            missing << name;
    };
    text(kMyListsName, s.myListsFolder);
    text(kBackupsName, s.backupsFolder);
    for (const auto& d : kFirstDwords)
        number(d);
    text(kDefaultColumnNamesName, s.defaultColumnNames);
    for (const auto& d : kLaterDwords)
        number(d);
}

// The values of the settings in their stored order.
QList<RegValue> SettingValues(const S& s)
{
    QList<RegValue> values{RegValue::fromString(kMyListsName, s.myListsFolder),
                           RegValue::fromString(kBackupsName, s.backupsFolder)};
    for (const auto& d : kFirstDwords)
        values << RegValue::fromDword(QString::fromLatin1(d.name), s.*d.member);
    values << RegValue::fromString(kDefaultColumnNamesName, s.defaultColumnNames);
    for (const auto& d : kLaterDwords)
        values << RegValue::fromDword(QString::fromLatin1(d.name), s.*d.member);
    return values;
}

} // namespace

CQuoteboardFileManager::Settings::Settings()
    : backupInterval(kDefaultBackupInterval), defaultColumnNames(Text(kDefaultColumnNames)),
      height(kDefaultListHeight), width(kDefaultListWidth)
{
}

CQuoteboardFileManager::CQuoteboardFileManager(bool withRegistry) : m_withRegistry(withRegistry)
{
    LoadSettings();
}

CQuoteboardFileManager::~CQuoteboardFileManager()
{
    SaveSettings();
}

void CQuoteboardFileManager::LoadSettings()
{
    if (!m_withRegistry)
        return;
    Settings s;
    QStringList missing;
    CRegistryKey key;
    if (key.Open(HKEY_CURRENT_USER, kQuoteboardKey, KeyAllAccess)) {
        ReadStoredSettings(key, s, missing);
        key.Close();
    } else {
        missing << kMyListsName << kBackupsName;
    }
    // The folders' look-ups make a missing folder and store it.
    const CQuoteboardReg reg;
    if (missing.contains(kMyListsName))
        reg.GetMyListsFolder(s.myListsFolder);
    if (missing.contains(kBackupsName))
        reg.GetBackupsFolder(s.backupsFolder);
    m_settings = s;
    m_asRead = s;
}

void CQuoteboardFileManager::SaveSettings()
{
    if (m_document) {
        m_settings.leftPosition = uint32_t(m_document->left);
        m_settings.topPosition = uint32_t(m_document->top);
        m_settings.width = uint32_t(m_document->width);
        m_settings.height = uint32_t(m_document->height);
        m_settings.showMaximized = uint32_t(m_document->maximized);
        m_settings.moveOnReturn = uint32_t(m_document->movementOnReturnKey);
        m_settings.showEllipsis = m_document->showEllipsis;
        m_settings.showGridLines = m_document->showGridLines;
    }
    CRegistryKey key;
    if (!m_withRegistry || !key.Open(HKEY_CURRENT_USER, kQuoteboardKey, KeyAllAccess))
        return;
    // Another program may have set a value since it was read here (the bar
    // its lists folder, another list its place): only what this program
    // changed goes back, and what the key lacks.
    Settings stored;
    QStringList missing;
    ReadStoredSettings(key, stored, missing);
    key.Close();
    const QList<RegValue> now = SettingValues(m_settings);
    const QList<RegValue> asRead = SettingValues(m_asRead);
    QList<RegValue> changed;
    for (qsizetype i = 0; i < now.size(); ++i)
        if (now[i].data != asRead[i].data || missing.contains(now[i].name))
            changed << now[i];
    if (changed.isEmpty())
        return;
    if (RegistryStore::writeValues(RegRoot::CurrentUser, kQuoteboardKey, changed) != kRegSuccess) {
        qCWarning(lcQuoteboard, "the watch list settings were not written: %s", qUtf8Printable(RegistryStore::lastError()));
        return;
    }
    m_asRead = m_settings;
}

void CQuoteboardFileManager::ApplyToDocument(CListDocument& document)
{
    m_document = &document;
    document.tables.columns.ApplyNameList(m_settings.defaultColumnNames);
    document.left = int(m_settings.leftPosition);
    document.top = int(m_settings.topPosition);
    document.width = int(m_settings.width);
    document.height = int(m_settings.height);
    document.maximized = int(m_settings.showMaximized);
    document.movementOnReturnKey = int(m_settings.moveOnReturn);
    document.showEllipsis = m_settings.showEllipsis != 0;
    document.showGridLines = m_settings.showGridLines != 0;
}

QString CQuoteboardFileManager::BuildListText()
{
    return WithKeptLines(ListLinesText());
}

QString CQuoteboardFileManager::WithKeptLines(QString text) const
{
    if (m_document)
        for (const QByteArray& kept : m_document->keptLines)
            text += LineText(kept.constData(), size_t(kept.size())) + Text(kCrLf);
    return text;
}

QByteArray CQuoteboardFileManager::BuildListBytes()
{
    // The list's own lines are encoded as the whole text would be; kept
    // lines go back as the file held them, whatever that is: each line is
    // read in its own encoding.
    const QString lines = ListLinesText();
    const QString all = WithKeptLines(lines);
    QByteArray bytes = EncodeListText(all) == all.toLatin1() ? lines.toLatin1() : lines.toUtf8();
    if (m_document)
        for (const QByteArray& kept : m_document->keptLines)
            bytes += kept + "\r\n";
    return bytes;
}

QString CQuoteboardFileManager::ListLinesText()
{
    if (!m_document)
        return {};
    CListDocument& d = *m_document;
    QString text;
    auto line = [&](const char* key, const QString& value) {
        text += QLatin1String(key) + QLatin1Char('=') + value + Text(kCrLf);
    };
    line("Window", QStringLiteral("%1;%2;%3;%4;%5;%6")
                       .arg(d.left)
                       .arg(d.top)
                       .arg(d.width)
                       .arg(d.height)
                       .arg(Flag(d.maximized == 1), Flag(d.alwaysOnTop == 1)));
    line("TrailingRows", QString::number(d.trailingRows));
    line("LockedColumns", QString::number(d.lockedColumns));
    line("MovementOnReturnKey", QString::number(d.movementOnReturnKey));
    line("ShowRowNumbers", Flag(d.showRowNumbers));
    line("ShowStatusBar", Flag(d.showStatusBar));
    line("ShowToolBar", Flag(d.showToolBar));
    line("ShowEllipsis", Flag(d.showEllipsis));
    line("ShowGridLines", Flag(d.showGridLines));
    line("UseGridPrecision", Flag(d.tables.settings.UseGridPrecision()));
    line("UseDefaultAlignment", Flag(d.useDefaultAlignment));
    line("Sort", QStringLiteral("%1;%2;%3;%4")
                     .arg(d.sortColumn)
                     .arg(Flag(d.sortAscending), Flag(d.autoSort))
                     .arg(d.autoSortIntervalMs / 1000));
    line("Columns", d.tables.columns.Write());
    line("Symbols", d.tables.invalidSymbols.WriteSymbolsText());
    line("Annotations", d.tables.invalidSymbols.WriteAnnotationsText());
    line("Formulas", d.formulas.WriteFormulas());
    line("Alerts", d.alerts.WriteAlerts());
    line("Notes", d.tables.notes.WriteNotes());
    line("Formatting", d.tables.settings.WriteFormatting());
    return text;
}

QByteArray CQuoteboardFileManager::EncodeListText(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() > 0xFF)
            return text.toUtf8();
    const QByteArray latin1 = text.toLatin1();
    // The reader takes a line that is valid UTF-8 as UTF-8: a line of
    // single bytes that happens to be so would read back as other text.
    qsizetype start = 0;
    while (start < latin1.size()) {
        qsizetype end = start;
        bool high = false;
        for (; end < latin1.size() && latin1[end] != '\r' && latin1[end] != '\n'; ++end)
            high |= uchar(latin1[end]) >= 0x80;
        if (high) {
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            // Converted to text at once: the decoder's result decodes only then.
            const QString decoded = utf8.decode(QByteArrayView(latin1).sliced(start, end - start));
            if (!utf8.hasError())
                return text.toUtf8();
        }
        start = end + 1;
    }
    return latin1;
}

bool CQuoteboardFileManager::ReadListLine(const QString& line)
{
    if (!m_document)
        return false;
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0)
        return false;
    CListDocument& d = *m_document;
    const QString key = line.left(equals);
    // The long values go to their readers uncopied.
    const QStringView rest = QStringView(line).mid(equals + 1);
    if (key == QLatin1String("Window")) {
        const QString value = rest.toString();
        const QStringList parts = value.split(QLatin1Char(';'));
        auto number = [&](int i) { return i < parts.size() ? ItemInt(parts[i]) : 0; };
        d.left = number(0);
        d.top = number(1);
        d.width = number(2);
        d.height = number(3);
        d.maximized = parts.size() > 4 && IsTrue(parts[4]);
        d.alwaysOnTop = parts.size() > 5 && IsTrue(value.section(QLatin1Char(';'), 5));
        m_settings.leftPosition = uint32_t(d.left);
        m_settings.topPosition = uint32_t(d.top);
        m_settings.width = uint32_t(d.width);
        m_settings.height = uint32_t(d.height);
        m_settings.showMaximized = uint32_t(d.maximized);
    } else if (key == QLatin1String("TrailingRows")) {
        // The Grid page's range: the grid never grows without bound.
        d.trailingRows = std::clamp(ItemInt(rest), 0, kMaxTrailingRows);
    } else if (key == QLatin1String("LockedColumns")) {
        d.lockedColumns = ItemInt(rest);
    } else if (key == QLatin1String("MovementOnReturnKey")) {
        d.movementOnReturnKey = ItemInt(rest);
        m_settings.moveOnReturn = uint32_t(d.movementOnReturnKey);
    } else if (key == QLatin1String("ShowRowNumbers")) {
        d.showRowNumbers = IsTrue(rest);
    } else if (key == QLatin1String("ShowStatusBar")) {
        d.showStatusBar = IsTrue(rest);
    } else if (key == QLatin1String("ShowToolBar")) {
        d.showToolBar = IsTrue(rest);
    } else if (key == QLatin1String("ShowEllipsis")) {
        d.showEllipsis = IsTrue(rest);
        m_settings.showEllipsis = d.showEllipsis;
    } else if (key == QLatin1String("ShowGridLines")) {
        d.showGridLines = IsTrue(rest);
        m_settings.showGridLines = d.showGridLines;
    } else if (key == QLatin1String("UseGridPrecision")) {
        d.tables.settings.SetUseGridPrecision(IsTrue(rest));
    } else if (key == QLatin1String("UseDefaultAlignment")) {
        d.useDefaultAlignment = IsTrue(rest);
    } else if (key == QLatin1String("Sort")) {
        const QString value = rest.toString();
        const QStringList parts = value.split(QLatin1Char(';'));
        auto part = [&](int i) { return i < parts.size() ? parts[i] : QString(); };
        d.sortColumn = ItemInt(part(0));
        d.sortAscending = IsTrue(part(1));
        d.autoSort = IsTrue(part(2));
        const int64_t ms = int64_t(ItemInt(part(3))) * 1000;
        d.autoSortIntervalMs = int(std::clamp<int64_t>(ms, 0, std::numeric_limits<int>::max()));
    } else if (key == QLatin1String("Columns")) {
        d.tables.columns.Read(WithSymbolColumn(rest.toString()));
    } else if (key == QLatin1String("Symbols")) {
        d.tables.symbols.ParseSymbols(rest);
    } else if (key == QLatin1String("Annotations")) {
        d.tables.invalidSymbols.ReadAnnotationsText(rest);
    } else if (key == QLatin1String("Formulas")) {
        d.formulas.ReadFormulas(rest);
    } else if (key == QLatin1String("Alerts")) {
        d.alerts.ReadAlerts(rest);
    } else if (key == QLatin1String("Notes")) {
        d.tables.notes.ReadNotes(rest);
    } else if (key == QLatin1String("Formatting")) {
        d.tables.settings.ReadFormatting(rest);
    } else {
        return false;
    }
    return true;
}

bool CQuoteboardFileManager::IsListFile(const QString& path, QString& why)
{
    QFile file(path);
    if (!OpenRegularFile(file, &why))
        return false;
    LineCutter cutter(CutterCapacity(file), LineCutter::EmptyLines::Drop);
    bool found = false;
    uint64_t overlong = 0;
    const auto isList = [&](const char* line, size_t length) { return !(found = IsListLine(line, length)); };
    const auto onLine = WithinBound(isList, overlong);
    if (!CutLines(file, cutter, onLine)) {
        why = file.errorString();
        return false;
    }
    // The last line, when it has no line end.
    const char end = '\n';
    if (!found && cutter.Kept() > 0)
        cutter.Feed(&end, 1, onLine);
    if (found)
        return true;
    const int tooLong = LinesTooLong(cutter, overlong);
    why = tooLong == 0 ? QStringLiteral("It holds no line of a watch list; it was left as it is.")
                       : QStringLiteral("It holds no line of a watch list that could be read (%1 line(s) longer than %2 "
                                        "bytes); it was left as it is.")
                             .arg(tooLong)
                             .arg(kMaxListLine);
    return false;
}

QString CQuoteboardFileManager::LossText(const QString& path) const
{
    if (!m_lastRead.HasLosses())
        return {};
    QStringList parts;
    if (m_lastRead.itemsSkipped > 0)
        parts << QStringLiteral("%1 item(s) not understood or beyond row %2").arg(m_lastRead.itemsSkipped).arg(kMaxRow);
    if (!m_lastRead.cutLine.isEmpty())
        parts << QStringLiteral("the unfinished last item of the last line, \"%1\", which is cut short")
                     .arg(m_lastRead.cutLine);
    QStringList kept;
    if (m_lastRead.linesNotUnderstood > 0)
        kept << QStringLiteral("%1 line(s) not understood").arg(m_lastRead.linesNotUnderstood);
    if (!m_lastRead.alertsKept.isEmpty()) {
        // Named, a few of them: a list may hold thousands.
        constexpr qsizetype kNamed = 3;
        QStringList named;
        for (const QString& entry : m_lastRead.alertsKept.mid(0, kNamed))
            named << QLatin1Char('"') + entry.left(kMaxNamedAlert) + QLatin1Char('"');
        QString text = QStringLiteral("%1 alert(s) with a field that is not of its kind (%2")
                           .arg(m_lastRead.alertsKept.size())
                           .arg(named.join(QStringLiteral(", ")));
        if (m_lastRead.alertsKept.size() > kNamed)
            text += QStringLiteral(" and %1 more").arg(m_lastRead.alertsKept.size() - kNamed);
        kept << text + QLatin1Char(')');
    }
    QString text;
    if (m_lastRead.linesTooLong > 0)
        text = QStringLiteral("The watch list \"%1\" holds %2 line(s) longer than %3 bytes, which could not be read and "
                              "are not shown. So that they are not lost, the list is not saved over that file: save it "
                              "under another name.")
                   .arg(path)
                   .arg(m_lastRead.linesTooLong)
                   .arg(kMaxListLine);
    if (!parts.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral(" "))
                + QStringLiteral("Parts of the watch list \"%1\" could not be read and are not shown: %2. "
                                 "Saving the list stores it without them.")
                      .arg(path, parts.join(QStringLiteral(", ")));
    if (!kept.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral(" "))
                + QStringLiteral("The watch list \"%1\" holds %2, not in use; saving the list keeps them as they are.")
                      .arg(path, kept.join(QStringLiteral(" and ")));
    return text;
}

bool CQuoteboardFileManager::ChangedOnDisk(const QString& path) const
{
    if (m_stamp.IsEmpty() || !QFileInfo::exists(path)
        || QFileInfo(path).absoluteFilePath() != QFileInfo(m_stampPath).absoluteFilePath())
        return false;
    return !(CListFileStamp::Of(path) == m_stamp);
}

bool CQuoteboardFileManager::GoneFromDisk(const QString& path) const
{
    return !m_stamp.IsEmpty() && !QFileInfo::exists(path)
           && QFileInfo(path).absoluteFilePath() == QFileInfo(m_stampPath).absoluteFilePath();
}

bool CQuoteboardFileManager::ReadListFile(const QString& path, QString* why)
{
    QFile file(path);
    QString cause;
    if (!OpenRegularFile(file, &cause) || !ReadListStream(file, path)) {
        if (cause.isEmpty())
            cause = file.errorString();
        qCWarning(lcQuoteboard, "cannot read %s: %s", qUtf8Printable(path), qUtf8Printable(cause));
        if (why)
            *why = cause;
        return false;
    }
    m_stampPath = path;
    m_stamp = CListFileStamp::Of(path);
    return true;
}

bool CQuoteboardFileManager::ReadListStream(QIODevice& file, const QString& path)
{
    if (!m_document)
        return false;
    CListDocument& d = *m_document;
    d.showStatusBar = d.showToolBar = d.showRowNumbers = d.useDefaultAlignment = true;
    d.trailingRows = 1;
    d.alwaysOnTop = 0;
    m_lastRead = {};
    m_olderName.clear();
    const qsizetype alertsKeptBefore = d.alerts.KeptEntries().size();
    CSkippedItems skipped;
    // Lines end in CR LF; files from other tools may end them in LF or CR alone.
    LineCutter cutter(CutterCapacity(file), LineCutter::EmptyLines::Drop);
    bool older = false;
    bool understood = false;
    bool lastLine = false;
    uint64_t overlong = 0;
    auto eachLine = [&](const char* line, size_t length) {
        // Only a file that starts so is of the older form; later, such a
        // line is one not understood.
        if (length > 0 && line[0] == '[' && !understood)
            return !(older = true);
        const size_t used = lastLine ? WithoutCutItem(line, length) : length;
        const QString text = LineText(line, used);
        if (ReadListLine(text))
            understood = true;
        else
            KeepLine(text, QByteArray(line, qsizetype(used)));
        return true;
    };
    const auto onLine = WithinBound(eachLine, overlong);
    bool read = CutLines(file, cutter, onLine);
    // A last line without its line end: a file cut short, or one from a
    // tool that ends its last line so.
    if (read && !older && cutter.Kept() > 0) {
        lastLine = true;
        const char end = '\n';
        read = cutter.Feed(&end, 1, onLine) || older;
    }
    m_lastRead.linesTooLong = LinesTooLong(cutter, overlong);
    if (read && older) {
        // The import reads the whole file again in its own way: from the
        // same open file where it can, so it reads what the check saw.
        m_lastRead = {};
        m_olderName.clear();
        d.keptLines.clear();
        read = !file.isSequential() && file.seek(0) ? ImportIniStream(file) : ImportIniList(path);
    }
    m_lastRead.itemsSkipped = skipped.Count();
    m_lastRead.alertsKept = d.alerts.KeptEntries().mid(alertsKeptBefore);
    // The cutter keeps no line longer than it holds, so such lines cannot be
    // written back: the file that has them is not saved over.
    m_overlongLines = m_lastRead.linesTooLong;
    m_overlongPath = m_overlongLines > 0 ? QFileInfo(path).canonicalFilePath() : QString();
    if (m_lastRead.linesTooLong > 0)
        qCWarning(lcQuoteboard, "%s: %d line(s) too long, left out", qUtf8Printable(path), m_lastRead.linesTooLong);
    if (m_lastRead.linesNotUnderstood > 0)
        qCWarning(lcQuoteboard, "%s: %d line(s) not understood, kept", qUtf8Printable(path),
                  m_lastRead.linesNotUnderstood);
    return read;
}

void CQuoteboardFileManager::KeepLine(const QString& line, const QByteArray& bytes)
{
    if (IsOlderOnlyLine(line, m_olderName))
        ++m_lastRead.olderLinesKept;
    else
        ++m_lastRead.linesNotUnderstood;
    if (m_document)
        m_document->keptLines << bytes;
}

size_t CQuoteboardFileManager::WithoutCutItem(const char* line, size_t length)
{
    // Cut in bytes, before the line is decoded: a cut inside a character of
    // several bytes would make the whole line read as Latin-1. ";" and "="
    // are never part of such a character.
    const std::string_view text(line, length);
    const size_t equals = text.find('=');
    if (equals == std::string_view::npos || !IsListFileItemKey(text.substr(0, equals)) || length == equals + 1
        || text.back() == ';')
        return length;
    // Each item ends with ";": what follows the last one is an item cut short.
    m_lastRead.cutLine = LineText(line, equals);
    qCWarning(lcQuoteboard, "the last line, \"%s\", ends inside an item; the item is left out",
              qUtf8Printable(m_lastRead.cutLine));
    const size_t semicolon = text.rfind(';');
    return (semicolon == std::string_view::npos ? equals : std::max(semicolon, equals)) + 1;
}

std::optional<QString> CQuoteboardFileManager::OlderListSection(QIODevice& file)
{
    // As the other programs read an older list: the section that names the
    // list names its section, else the file's name does. A file without a
    // section of that name has its first other section taken.
    const QString nameSection = Text(kOlderListNameKey);
    QString named;
    bool inNameSection = false;
    bool nameSectionSeen = false;
    QStringList sections;
    LineCutter cutter(CutterCapacity(file), LineCutter::EmptyLines::Drop);
    uint64_t overlong = 0;
    const auto eachLine = [&](const char* text, size_t length) {
        const QString line = LineText(text, length);
        if (const std::optional<QString> section = SectionName(line)) {
            inNameSection = !nameSectionSeen && section->compare(nameSection, Qt::CaseInsensitive) == 0;
            nameSectionSeen = nameSectionSeen || inNameSection;
            if (!section->isEmpty())
                sections << *section;
            return true;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (inNameSection && named.isNull() && equals > 0
            && QStringView(line).left(equals).trimmed().compare(nameSection, Qt::CaseInsensitive) == 0)
            named = ProfileFile::readForm(QStringView(line).mid(equals + 1));
        return true;
    };
    const auto onLine = WithinBound(eachLine, overlong);
    if (!CutLines(file, cutter, onLine))
        return std::nullopt;
    const char end = '\n';
    if (cutter.Kept() > 0)
        cutter.Feed(&end, 1, onLine);

    const QString defaultName = QStringLiteral("Default");
    QString name = named.isNull() ? defaultName : named;
    if (name == defaultName) {
        const auto* onDisk = qobject_cast<const QFile*>(&file);
        const QFileInfo info(onDisk ? onDisk->fileName() : QString());
        if (!info.fileName().isEmpty() && info.fileName().contains(QLatin1Char('.')))
            name = info.completeBaseName();
    }
    for (const QString& section : sections)
        if (section.compare(name, Qt::CaseInsensitive) == 0)
            return section;
    for (const QString& section : sections)
        if (section.compare(nameSection, Qt::CaseInsensitive) != 0)
            return section;
    return std::nullopt;
}

bool CQuoteboardFileManager::ImportIniList(const QString& path)
{
    QFile file(path);
    QString cause;
    if (!m_document || !OpenRegularFile(file, &cause) || !ImportIniStream(file)) {
        qCWarning(lcQuoteboard, "cannot import %s: %s", qUtf8Printable(path),
                  qUtf8Printable(cause.isEmpty() ? file.errorString() : cause));
        return false;
    }
    return true;
}

void CQuoteboardFileManager::ImportIniText(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (buffer.open(QIODevice::ReadOnly))
        ImportIniStream(buffer);
}

bool CQuoteboardFileManager::ImportIniStream(QIODevice& file)
{
    if (!m_document)
        return false;
    if (file.isSequential()) {
        // The list's section is found before the lines are applied: a
        // stream that cannot go back is read whole first.
        QBuffer whole;
        whole.setData(file.readAll());
        return whole.open(QIODevice::ReadOnly) && ImportIniStream(whole);
    }
    const qint64 start = file.pos();
    const std::optional<QString> listSection = OlderListSection(file);
    if (!file.seek(start))
        return false;

    CListDocument& d = *m_document;
    const CSettings::SETTINGS kept = *d.tables.settings.GetEntry(0, 0);
    QString symbols, symbolNumbers, annotations, annotationNumbers;
    // Only the list's own section is the list: the lines before it, other
    // sections and a second one of its name are kept as comments, so that a
    // key of theirs never stands in for the list's.
    bool inList = false;
    bool listSeen = false;
    // Lines are cut as the current form's are, so that a line kept here
    // reads back as the same line.
    LineCutter cutter(CutterCapacity(file), LineCutter::EmptyLines::Drop);
    uint64_t overlong = 0;
    const auto eachLine = [&](const char* text, size_t length) {
        const QString line = LineText(text, length);
        // Kept behind the mark as its bytes: a save writes it back as it stood.
        const auto keep = [&] {
            QByteArray bytes(text, qsizetype(length));
            if (!bytes.startsWith(kKeptLineMark))
                bytes.prepend(kKeptLineMark);
            KeepLine(KeptOlderLine(line), bytes);
        };
        if (const std::optional<QString> section = SectionName(line)) {
            inList = !listSeen && listSection && section->compare(*listSection, Qt::CaseInsensitive) == 0;
            listSeen = listSeen || inList;
            keep();
            return true;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        const QString key = line.left(std::max<qsizetype>(equals, 0));
        const QString value = line.mid(equals + 1);
        if (equals < 0 || !inList) {
            // Comments and the like, and every line not of the list's section.
            keep();
        } else if (key == QLatin1String("RectLeft")) {
            d.left = ItemInt(value);
        } else if (key == QLatin1String("RectTop")) {
            d.top = ItemInt(value);
        } else if (key == QLatin1String("RectWidth")) {
            d.width = ItemInt(value);
        } else if (key == QLatin1String("RectHeight")) {
            d.height = ItemInt(value);
        } else if (key == QLatin1String("Maximized")) {
            // The INI writer stores 0 or 1.
            d.maximized = IsTrue(value) || ItemInt(value) != 0;
        } else if (key == QLatin1String("AlwaysOnTop")) {
            d.alwaysOnTop = IsTrue(value);
        } else if (key == QLatin1String("ColumnNames")) {
            d.tables.columns.ApplyNameList(RenamedColumns(value));
        } else if (key == QLatin1String("Symbols")) {
            symbols = value;
        } else if (key == QLatin1String("SymbolNumbers")) {
            symbolNumbers = value;
        } else if (key == QLatin1String("Annotations")) {
            annotations = value;
            if (!annotations.isEmpty()) {
                annotations = QLatin1Char('#') + annotations.replace(QLatin1Char(','), QStringLiteral(",#"));
                annotations.replace(QStringLiteral(",##"), QStringLiteral(",#"));
                if (annotations.endsWith(QStringLiteral(",#")))
                    annotations.chop(1);
            }
        } else if (key == QLatin1String("AnnoNumbers")) {
            annotationNumbers = value;
        } else if (key == QLatin1String("LockColumns")) {
            d.lockedColumns = ItemInt(value);
        } else if (key == QLatin1String("Formatting")) {
            d.tables.settings.ReadFormatting(value);
        } else if (const QString entry = key.startsWith(QLatin1String("AlertNumber")) ? ConvertedAlert(value) : QString();
                   !entry.isEmpty()) {
            d.alerts.ReadAlerts(entry);
        } else {
            // The older form's own keys, and keys the current form reads,
            // which are not the list's own here.
            keep();
        }
        return true;
    };
    const auto onLine = WithinBound(eachLine, overlong);
    if (!CutLines(file, cutter, onLine))
        return false;
    const char end = '\n';
    if (cutter.Kept() > 0)
        cutter.Feed(&end, 1, onLine);
    m_lastRead.linesTooLong = LinesTooLong(cutter, overlong);
    // Texts without a number or with no row of a list are told, not kept:
    // the current form has their place, and the user sees what it lacks.
    int unplaced = 0;
    unplaced += PairItems(symbols, symbolNumbers, [&](const QString& symbol, int row) {
        if (IsListRow(row))
            d.tables.symbols.AddSymbol(symbol, row, false);
        else
            ++unplaced;
    });
    d.tables.symbols.RebuildRowIndex();
    unplaced += PairItems(annotations, annotationNumbers, [&](const QString& text, int row) {
        if (IsListRow(row))
            d.tables.annotations.SetText(row, text);
        else
            ++unplaced;
    });
    LogSkippedItems("older form's Symbols and Annotations", unplaced);

    // The older file's formatting leaves the list's colours and font alone.
    CSettings::SETTINGS global = *d.tables.settings.GetEntry(0, 0);
    global.background = kept.background;
    global.foreground = kept.foreground;
    global.upBackground = kept.upBackground;
    global.upForeground = kept.upForeground;
    global.downBackground = kept.downBackground;
    global.downForeground = kept.downForeground;
    global.annotationBackground = kept.annotationBackground;
    global.annotationForeground = kept.annotationForeground;
    global.fontFace = kept.fontFace;
    global.pointSize = kept.pointSize;
    global.bold = kept.bold;
    global.italic = kept.italic;
    d.tables.settings.SetEntry(0, 0, global);
    return true;
}

bool CQuoteboardFileManager::WriteListFile(const QString& path)
{
    // The shared save: a temporary file renamed over the old one once every
    // byte is written (a full disk refuses the save), and never over a file
    // marked read-only.
    if (!m_overlongPath.isEmpty() && QFileInfo(path).canonicalFilePath() == m_overlongPath) {
        m_lastError = Text(kOverlongSaveRefused).arg(m_overlongLines).arg(kMaxListLine);
        qCWarning(lcQuoteboard, "%s not saved over: %d line(s) too long to read would be lost", qUtf8Printable(path),
                  m_overlongLines);
        return false;
    }
    ProfileFile file;
    if (!file.saveText(path, BuildListBytes())) {
        m_lastError = file.errorString();
        qCWarning(lcQuoteboard, "cannot write %s: %s", qUtf8Printable(path), qUtf8Printable(m_lastError));
        return false;
    }
    m_lastError.clear();
    m_stampPath = path;
    m_stamp = CListFileStamp::Of(path);
    return true;
}

bool CQuoteboardFileManager::SaveListFile(const QString& path)
{
    if (!WriteListFile(path))
        return false;
    if (!m_withRegistry)
        return true;
    const QString folder = QFileInfo(path).absolutePath() + QLatin1Char('/');
    CHalvRegBase::WriteRegString(kQuoteboardKey + QStringLiteral("\\") + kMyListsName, folder);
    m_settings.myListsFolder = folder;
    // Written before they are read again, so nothing changed since the start is lost.
    SaveSettings();
    LoadSettings();
    return true;
}

} // namespace halv
