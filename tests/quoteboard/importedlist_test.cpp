// An older list the watch list imported, in the lists folder under a name of
// its own: the ticker's and the bar's list choice offer it under its file's
// name, and the ticker takes it by that name. So does a list an earlier
// build imported, which kept the older form's name lines after the list's.
#include "appbar/selectquoteboardname.h"
#include "common/quoteboardreg.h"
#include "controls/ticker/engine/tickerlists.h"
#include "quoteboard/core/listdocument.h"
#include "quoteboard/core/quoteboardfilemanager.h"

#include <QComboBox>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace halv;
using ticker::TickerLists;

namespace {

QString DataPath(const char* name)
{
    return QStringLiteral(HALV_QUOTEBOARD_TEST_DATA "/") + QLatin1String(name);
}

} // namespace

TEST(ImportedList, IsOfferedAndTakenUnderItsFileName)
{
    QString folder;
    CQuoteboardReg().GetListsFolder(folder);
    ASSERT_TRUE(QDir().mkpath(folder));
    // The older list "Tech", opened and saved as Growth2 by the watch list.
    {
        CListDocument document;
        CQuoteboardFileManager files(false);
        files.ApplyToDocument(document);
        document.Reset();
        ASSERT_TRUE(files.ReadListFile(DataPath("older_list.wat")));
        ASSERT_TRUE(files.WriteListFile(folder + QStringLiteral("Growth2.wat")));
    }
    ASSERT_TRUE(QFile::copy(DataPath("older_imported_earlier.wat"), folder + QStringLiteral("Growth3.wat")));

    QStringList offered = TickerLists::CollectListNames();
    offered.sort();
    EXPECT_EQ(offered, (QStringList{"Growth2", "Growth3"}));
    CSelectQuoteboardName barChoice;
    QStringList barOffered;
    for (int i = 0; i < barChoice.combo()->count(); ++i)
        barOffered << barChoice.combo()->itemText(i);
    barOffered.sort();
    EXPECT_EQ(barOffered, offered);

    for (const QString& name : offered) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(TickerLists::IsListName(name));
        QStringList symbols;
        EXPECT_TRUE(TickerLists::ReadListSymbols(name, symbols));
        EXPECT_EQ(symbols, (QStringList{"IBM", "DELL", "MSFT"}));
    }
    EXPECT_FALSE(TickerLists::IsListName(QStringLiteral("Tech")));
}

// Two files whose lists both call themselves "Tech", beside a real Tech.wat:
// each is offered under its own file's name, once, and opens its own file.
TEST(ImportedList, EachFileIsOfferedOnceUnderANameThatOpensIt)
{
    QString folder;
    CQuoteboardReg().GetListsFolder(folder);
    ASSERT_TRUE(QDir().mkpath(folder));
    auto write = [&](const QString& fileName, const QByteArray& bytes) {
        QFile file(folder + fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write(QStringLiteral("Tech, Growth.wat"), "Window=0;0;500;384;FALSE;FALSE\r\nSymbols=NVDA:1,;\r\n");
    write(QStringLiteral("Old Tech.wat"),
          "[QuoteboardName]\r\nQuoteboardName=Tech\r\n[Tech]\r\nSymbols=IBM,\r\nSymbolNumbers=1,\r\n");
    // The same name with ".wat" in two cases: offered once.
    write(QStringLiteral("Twice.WAT"), "Symbols=GE:1,;\r\n");
    write(QStringLiteral("Twice.wat"), "Symbols=F:1,;\r\n");

    auto sorted = [](QStringList names) {
        names.sort();
        return names;
    };
    auto barNames = [&] {
        CSelectQuoteboardName barChoice;
        QStringList names;
        for (int i = 0; i < barChoice.combo()->count(); ++i)
            names << barChoice.combo()->itemText(i);
        return sorted(names);
    };
    const QStringList expected{"Old Tech", "Tech, Growth", "Twice"};
    EXPECT_EQ(sorted(TickerLists::CollectListNames()), expected);
    EXPECT_EQ(barNames(), expected);
    EXPECT_FALSE(TickerLists::IsListName(QStringLiteral("Tech")));

    const std::pair<const char*, QStringList> opens[] = {
        {"Old Tech", {"IBM"}}, {"Tech, Growth", {"NVDA"}}, {"Twice", {"F"}}};
    for (const auto& [name, symbols] : opens) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(TickerLists::IsListName(QString::fromUtf8(name)));
        QStringList read;
        EXPECT_TRUE(TickerLists::ReadListSymbols(QString::fromUtf8(name), read));
        EXPECT_EQ(read, symbols);
    }

    // Once Tech.wat is there, "Tech" is its name alone.
    write(QStringLiteral("Tech.wat"), "Symbols=MSFT:1,;\r\n");
    EXPECT_EQ(sorted(TickerLists::CollectListNames()), (QStringList{"Old Tech", "Tech", "Tech, Growth", "Twice"}));
    QStringList tech;
    EXPECT_TRUE(TickerLists::ReadListSymbols(QStringLiteral("Tech"), tech));
    EXPECT_EQ(tech, QStringList{"MSFT"});
}
