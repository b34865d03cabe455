#include "controls/ticker/engine/tickerlists.h"

#include "common/quoteboardreg.h"
#include "controls/ticker/engine/tickerlog.h"

#include <algorithm>

namespace halv::ticker {

QStringList TickerLists::CollectListNames()
{
    QStringList entries;
    CQuoteboardReg().ScanListFolder(entries);
    QStringList names;
    for (const QString& entry : entries) {
        const qsizetype comma = entry.indexOf(QLatin1Char(','));
        if (comma >= 0)
            names << entry.left(comma);
    }
    return names;
}

bool TickerLists::IsListName(const QString& name)
{
    const bool pathLike = name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
                          || name.contains(QLatin1String(".."))
                          || std::any_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x20; });
    if (!pathLike) {
        QStringList entries, fileNames;
        CQuoteboardReg().ReadListFolder(entries, fileNames);
        const QString fileName = name + QStringLiteral(".wat");
        for (const QString& f : fileNames)
            if (f.compare(fileName, Qt::CaseInsensitive) == 0)
                return true;
    }
    qCInfo(lcTicker) << "a list name that names no list of the lists folder was refused:" << name;
    return false;
}

bool TickerLists::ReadListSymbols(const QString& name, QStringList& symbols)
{
    ListFileInfo info;
    const bool read = CQuoteboardReg().ReadListFileByName(name, info);
    symbols = info.symbols;
    return read;
}

} // namespace halv::ticker
