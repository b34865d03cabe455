#include "common/quoteboardreg.h"

#include "common/listfileform.h"
#include "common/splitcommalist.h"
#include "feedwire/suiteconstants.h"
#include "platform/dialogs.h"
#include "platform/folders.h"
#include "platform/profilefile.h"
#include "platform/regularfile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {

const QString kMyListsValue = halv::kQuoteboardKey + QLatin1Char('\\') + halv::kMyWatchListsValue;
const QString kBackupsValue = halv::kQuoteboardKey + QStringLiteral("\\Watch List Backups");
const QString kBackupsSubFolder = QStringLiteral("/Backups");
const QString kNameSection = QString::fromLatin1(halv::kOlderListNameKey.data(), qsizetype(halv::kOlderListNameKey.size()));
const QString kSymbolsDefault = QStringLiteral("INDU,");
const QString kDefaultName = QStringLiteral("Default");
const QString kTrue = QStringLiteral("TRUE");
const QString kFalse = QStringLiteral("FALSE");
// The profile reads of the older releases used a buffer of this size.
constexpr qsizetype kMaxValue = 299999;

QString flag(bool on)
{
    return on ? kTrue : kFalse;
}

QString joinWithCommas(const QStringList& items)
{
    QString text;
    for (const QString& item : items)
        text += item + QLatin1Char(',');
    return text;
}

QString joinNumbers(const QList<quint32>& numbers)
{
    QString text;
    for (quint32 n : numbers)
        text += QString::number(qint32(n)) + QLatin1Char(',');
    return text;
}

QList<quint32> splitNumbers(const QString& text)
{
    QStringList pieces;
    halv::SplitCommaList(text, pieces);
    QList<quint32> numbers;
    for (const QString& piece : pieces)
        numbers.append(quint32(halv::ProfileFile::parseInt(piece)));
    return numbers;
}

QString alertKey(int index)
{
    return QStringLiteral("AlertNumber%1").arg(index);
}

// The older INI form: a line beginning with "[" before any line of the
// current form, as the watch list tells the two apart. A file of the current
// form may hold such lines after its own (kept by an earlier build's import
// of an older list); they do not make it one of the older form.
bool IsOlderForm(const QByteArray& text)
{
    qsizetype from = 0;
    while (from < text.size()) {
        qsizetype end = from;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        switch (halv::ListFileLineKind(std::string_view(text.constData() + from, size_t(end - from)))) {
        case halv::ListFileLine::Section:
            return true;
        case halv::ListFileLine::Current:
            return false;
        case halv::ListFileLine::Other:
            break;
        }
        from = end + 1;
    }
    return false;
}

// "Default", or the file name without folder and extension.
QString nameFromPath(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return kDefaultName;
    const QString fileName = path.mid(slash + 1);
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? kDefaultName : fileName.left(dot);
}

} // namespace

QString& CQuoteboardReg::GetMyListsFolder(QString& out) const
{
    out = GetFolderSetting(kMyListsValue, QString()).trimmed();
    if (!out.endsWith(QLatin1Char('/')))
        out.append(QLatin1Char('/'));
    WriteRegString(kMyListsValue, out);
    return out;
}

QString& CQuoteboardReg::GetBackupsFolder(QString& out) const
{
    out = GetFolderSetting(kBackupsValue, kBackupsSubFolder);
    WriteRegString(kBackupsValue, out);
    return out;
}

std::optional<QString> CQuoteboardReg::SymbolsFromListText(const QByteArray& text)
{
    const QByteArray key("Symbols=");
    const qsizetype at = text.indexOf(key);
    if (at < 0)
        return std::nullopt;
    const qsizetype start = at + key.size();
    const qsizetype lf = text.indexOf('\n', start);
    if (lf < 0)
        return std::nullopt;
    // Only a CR is part of the line end; a file with bare LF ends have none.
    qsizetype end = lf;
    if (end > start && text[end - 1] == '\r')
        --end;
    const QString line = halv::ProfileFile::decodeText(text.mid(start, end - start));

    // Entries are "symbol:rest;"; text after the last ';' is no entry.
    QString symbols;
    qsizetype pos = 0;
    for (qsizetype semi; (semi = line.indexOf(QLatin1Char(';'), pos)) >= 0; pos = semi + 1) {
        const QString entry = line.mid(pos, semi - pos);
        const qsizetype colon = entry.indexOf(QLatin1Char(':'));
        symbols += (colon < 0 ? QString() : entry.left(colon)) + QLatin1Char(',');
    }
    return symbols;
}

bool CQuoteboardReg::ReadListFile(const QString& path, ListFileInfo& info)
{
    QFile file(path);
    const bool opened = halv::OpenRegularFile(file);
    const QByteArray bytes = opened ? file.readAll() : QByteArray();
    file.close();
    // From the current form only the symbols are taken (below) and the name
    // is the file's: its other values, and any older lines it keeps, are not
    // this record's.
    const halv::ProfileFile ini = IsOlderForm(bytes) ? halv::ProfileFile::fromText(bytes) : halv::ProfileFile();

    QString name = ini.value(kNameSection, kNameSection, kDefaultName).left(kMaxValue);
    if (name == kDefaultName)
        name = nameFromPath(path);
    info.listName = name;

    auto text = [&](const QString& key, const QString& defaultText) {
        return ini.value(name, key, defaultText).left(kMaxValue);
    };
    auto number = [&](const QString& key, int defaultValue) {
        return ini.intValue(name, key, defaultValue);
    };
    auto isTrue = [&](const QString& key, const QString& defaultText) {
        return text(key, defaultText) == kTrue;
    };

    info.fontName = text(QStringLiteral("Font"), QStringLiteral("Arial"));
    info.bold = isTrue(QStringLiteral("IsBold"), kFalse);
    info.italic = isTrue(QStringLiteral("IsItalic"), kFalse);
    info.underline = isTrue(QStringLiteral("IsUnderline"), kFalse);
    info.strikeOut = isTrue(QStringLiteral("IsStrikeOut"), kFalse);
    info.fontSize = number(QStringLiteral("FontSize"), 8);
    info.backColor = ColorRef(number(QStringLiteral("Background"), 0));
    info.textColor = ColorRef(number(QStringLiteral("Foreground"), 16777215));
    info.upTickColor = ColorRef(number(QStringLiteral("UpTick"), 49152));
    info.downTickColor = ColorRef(number(QStringLiteral("DownTick"), 192));
    info.annoBackColor = ColorRef(number(QStringLiteral("AnnoBackground"), 12632256));
    info.annoTextColor = ColorRef(number(QStringLiteral("AnnoForeground"), 0));
    info.lockedColumns = number(QStringLiteral("LockColumns"), 0);
    info.windowRect = QRect(number(QStringLiteral("RectLeft"), 0), number(QStringLiteral("RectTop"), 0),
                            number(QStringLiteral("RectWidth"), 500),
                            number(QStringLiteral("RectHeight"), 384));
    info.maximized = number(QStringLiteral("Maximized"), 0) != 0;

    QString columns = text(QStringLiteral("ColumnNames"),
                           QStringLiteral("News,Symbol,Tick Trend,Change,Last,Volume,Bid,Ask,High,Low,"
                                          "Bid Volume,Ask Volume,Trade Volume,Time,"));
    columns.replace(QStringLiteral("Execution Date"), QStringLiteral("Expiration Date"));
    halv::SplitCommaList(columns, info.columnNames);
    halv::SplitCommaList(text(QStringLiteral("ColumnWidths"),
                              QStringLiteral("1.625,5.875,5.875,7.5,7.125,7.125,7.125,7.25,7.25,7.25,"
                                             "7.625,8.0,6.0,4.75,")),
                         info.columnWidths);
    halv::SplitCommaList(text(QStringLiteral("Annotations"), QString()), info.annotations);
    info.symbolNumbers = splitNumbers(text(QStringLiteral("SymbolNumbers"), QStringLiteral("1,")));
    info.annoNumbers = splitNumbers(text(QStringLiteral("AnnoNumbers"), QString()));
    info.showHighlight = isTrue(QStringLiteral("ShowHighlight"), kFalse);
    info.showDecimal = isTrue(QStringLiteral("ShowDecimal"), kTrue);

    info.alertCount = number(QStringLiteral("Alerts"), 0);
    info.alerts.clear();
    // Keys past the section's own count can only be missing, so a huge count
    // in a damaged file does not make millions of empty alerts.
    const int alertsToRead = std::min<qsizetype>(info.alertCount, ini.keys(name).size());
    for (int i = 0; i < alertsToRead; ++i)
        info.alerts.append(text(alertKey(i), QString()));
    info.alwaysOnTop = isTrue(QStringLiteral("AlwaysOnTop"), kFalse);

    // A file of the key=value form has no such key; its symbols are in its
    // "Symbols=" line. So is a list holding just INDU, which therefore reads
    // back with no symbols.
    QString symbols = text(QStringLiteral("Symbols"), kSymbolsDefault);
    if (symbols == kSymbolsDefault) {
        if (!opened)
            halv::afxMessageBox(QStringLiteral("Error opening one of the Quoteboards. Please close the "
                                               "application and try again."),
                                halv::MB_OK | halv::MB_ICONSTOP);
        else if (const auto found = SymbolsFromListText(bytes))
            symbols = *found;
    }
    halv::SplitCommaList(symbols, info.symbols);
    return opened;
}

bool CQuoteboardReg::ReadListFileByName(const QString& name, ListFileInfo& info) const
{
    QString folder;
    GetListsFolder(folder);
    return ReadListFile(folder + name + QStringLiteral(".wat"), info);
}

bool CQuoteboardReg::WriteListFile(const QString& path, const ListFileInfo& info)
{
    // Keys this writer does not write (alerts past the count) stay, so the
    // file is read first; one that exists but cannot be read is left alone.
    halv::ProfileFile ini;
    if (QFileInfo::exists(path) && !ini.load(path))
        return false;
    return WriteInto(ini, path, info);
}

bool CQuoteboardReg::ReplaceListFile(const QString& path, const ListFileInfo& info)
{
    // A target that is no file (a folder) is refused as the merging write refuses it.
    if (QFileInfo::exists(path) && !QFileInfo(path).isFile())
        return false;
    halv::ProfileFile ini;
    return WriteInto(ini, path, info);
}

bool CQuoteboardReg::WriteInto(halv::ProfileFile& ini, const QString& path, const ListFileInfo& info)
{
    const QString& name = info.listName;
    bool ok = ini.setValue(kNameSection, kNameSection, name);
    auto put = [&](const QString& key, const QString& value) { ok = ok && ini.setValue(name, key, value); };
    auto putNumber = [&](const QString& key, qint64 n) { put(key, QString::number(n)); };

    put(QStringLiteral("Font"), info.fontName);
    put(QStringLiteral("IsBold"), flag(info.bold));
    put(QStringLiteral("IsItalic"), flag(info.italic));
    put(QStringLiteral("IsUnderline"), flag(info.underline));
    put(QStringLiteral("IsStrikeOut"), flag(info.strikeOut));
    putNumber(QStringLiteral("FontSize"), info.fontSize);
    putNumber(QStringLiteral("Background"), qint32(info.backColor));
    putNumber(QStringLiteral("Foreground"), qint32(info.textColor));
    putNumber(QStringLiteral("UpTick"), qint32(info.upTickColor));
    putNumber(QStringLiteral("DownTick"), qint32(info.downTickColor));
    putNumber(QStringLiteral("AnnoBackground"), qint32(info.annoBackColor));
    putNumber(QStringLiteral("AnnoForeground"), qint32(info.annoTextColor));
    putNumber(QStringLiteral("LockColumns"), info.lockedColumns);
    putNumber(QStringLiteral("RectLeft"), info.windowRect.left());
    putNumber(QStringLiteral("RectTop"), info.windowRect.top());
    putNumber(QStringLiteral("RectWidth"), info.windowRect.width());
    putNumber(QStringLiteral("RectHeight"), info.windowRect.height());
    putNumber(QStringLiteral("Maximized"), info.maximized ? 1 : 0);
    put(QStringLiteral("ColumnNames"), joinWithCommas(info.columnNames));
    put(QStringLiteral("ColumnWidths"), joinWithCommas(info.columnWidths));
    put(QStringLiteral("Symbols"), joinWithCommas(info.symbols));
    put(QStringLiteral("Annotations"), joinWithCommas(info.annotations));
    put(QStringLiteral("SymbolNumbers"), joinNumbers(info.symbolNumbers));
    put(QStringLiteral("AnnoNumbers"), joinNumbers(info.annoNumbers));
    put(QStringLiteral("ShowHighlight"), flag(info.showHighlight));
    put(QStringLiteral("ShowDecimal"), flag(info.showDecimal));
    putNumber(QStringLiteral("Alerts"), info.alertCount);
    for (int i = 0; i < info.alertCount && i < info.alerts.size(); ++i)
        put(alertKey(i), info.alerts[i]);
    put(QStringLiteral("AlwaysOnTop"), flag(info.alwaysOnTop));

    return ok && ini.save(path);
}

bool CQuoteboardReg::SaveListFileAs(const QString& fileName, const ListFileInfo& info) const
{
    // The name must stay a name inside the folder.
    if (fileName.contains(QLatin1Char('/')) || fileName.contains(QChar(u'\0')))
        return false;

    QString folder;
    GetListsFolder(folder);
    if (QFileInfo(folder).isDir())
        return WriteListFile(folder + fileName + QStringLiteral(".wat"), info);

    halv::FileDialogOptions options;
    options.defaultExt = QStringLiteral("wat");
    options.fileName = fileName;
    options.filter = QStringLiteral("Watch List Files (*.wat)|*.wat||");
    options.flags = halv::OFN_OVERWRITEPROMPT;
    const std::optional<QString> chosen = halv::Dialogs::getSaveFileName(nullptr, options);
    if (!chosen || chosen->isEmpty()) {
        halv::afxMessageBox(QStringLiteral("Wrong or Non-Existing Path Path. Your watch list is NOT saved."),
                            halv::MB_OK | halv::MB_ICONSTOP);
        return false;
    }
    WriteRegString(kMyListsValue, chosen->left(chosen->lastIndexOf(QLatin1Char('/'))));
    // The dialog asked before a file was chosen over: what it held goes.
    return ReplaceListFile(*chosen, info);
}

bool CQuoteboardReg::ReadListFolder(QStringList& entries, QStringList& fileNames) const
{
    QString folder;
    GetListsFolder(folder);
    for (const QString& fileName : halv::Folders::filesWithExtension(folder, QStringLiteral(".wat"))) {
        ListFileInfo info;
        ReadListFile(folder + fileName, info);
        entries.append(info.listName + QLatin1Char(',') + joinWithCommas(info.symbols));
        fileNames.append(fileName);
    }
    return !entries.isEmpty();
}

bool CQuoteboardReg::ScanListFolder(QStringList& entries) const
{
    QStringList fileNames;
    return ReadListFolder(entries, fileNames);
}
