#include "controls/ticker/engine/tickerlists.h"

#include "common/listfoldernames.h"
#include "common/quoteboardreg.h"
#include "controls/ticker/engine/tickerlog.h"


namespace halv::ticker {

QStringList TickerLists::CollectListNames()
{
    // By file name: the names inside older lists may repeat, or name
    // another file, and the name chosen is the file opened.
    return ListFolderNames::Names(ListsFolder());
}

bool TickerLists::IsListName(const QString& name)
{
    if (ListFolderNames::FileOf(ListsFolder(), name))
        return true;
    qCInfo(lcTicker) << "a list name that names no list of the lists folder was refused:" << name;
    return false;
}

bool TickerLists::ReadListSymbols(const QString& name, QStringList& symbols)
{
    ListFileInfo info;
    const QString folder = ListsFolder();
    const std::optional<QString> file = ListFolderNames::FileOf(folder, name);
    // A name that names no list reads as a missing file does: the reader
    // says so and gives its default symbol. Nothing outside the folder is read.
    const bool read = CQuoteboardReg::ReadListFile(file ? folder + *file : QString(), info);
    symbols = info.symbols;
    return read;
}

QString TickerLists::ListsFolder()
{
    QString folder;
    CQuoteboardReg().GetListsFolder(folder);
    return folder;
}

} // namespace halv::ticker
