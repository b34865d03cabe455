/*
 * Checks how a workspace and the recent symbols are kept in the registry. A WorkspaceInfo is
 * filled by AddApplication from entry texts and codes, written by Save as two comma-separated
 * values under a key named after the workspace, and read back by Load. Codes and parameters match
 * only by position, and the refusals of commas and backslashes protect that match and the key
 * layout. The recent symbols are numbered values under a key for their kind, newest first. Several
 * tests write raw values to see how Load copes with them.
 */
#include "appbar/recentsymbols.h"
#include "appbar/workspaceinfo.h"
#include "platform/registrystore.h"

#include <gtest/gtest.h>

using namespace halv;

namespace {

// Reads the raw value past WorkspaceInfo, so the stored format itself can be compared. The default
// text tells a missing value from an empty one.
QString stored(const QString& workspace, const QString& value)
{
    return RegistryStore::readString(RegRoot::CurrentUser,
                                     WorkspaceInfo::WorkspacesKey() + QLatin1Char('\\') + workspace, value,
                                     QStringLiteral("<missing>"));
}

} // namespace

TEST(WorkspaceInfo, SavesInTheStoredFormatAndLoadsBack)
{
    WorkspaceInfo day;
    // The third entry holds the separator twice. Only the first one ends the application name, so
    // the parameter is "Tech - Large".
    day.AddApplication(QStringLiteral("Day Trading"),
                       {QStringLiteral("SnapQuote - IBM"), QStringLiteral("Chart - MSFT"),
                        QStringLiteral("Watch list - Tech - Large"), QStringLiteral("Portfolio")},
                       {81, 83, 6, 5});
    ASSERT_TRUE(day.Save());
    // A comma follows every piece, the last one included. In the parameters the portfolio is
    // written as a blank, so both values have four pieces.
    EXPECT_EQ(stored(QStringLiteral("Day Trading"), QStringLiteral("Applications")), QStringLiteral("81,83,6,5,"));
    EXPECT_EQ(stored(QStringLiteral("Day Trading"), QStringLiteral("Params")),
              QStringLiteral("IBM,MSFT,Tech - Large, ,"));

    WorkspaceInfo other;
    other.AddApplication(QStringLiteral("Evening"), {QStringLiteral("Time & Sales - QQQ")}, {3});
    ASSERT_TRUE(other.Save());

    WorkspaceInfo loaded;
    ASSERT_EQ(loaded.Load(QStringLiteral("day trading")), 4); // key names ignore case
    EXPECT_EQ(loaded.applications, (QList<int>{81, 83, 6, 5}));
    EXPECT_EQ(loaded.params, (QStringList{"IBM", "MSFT", "Tech - Large", " "}));
    EXPECT_EQ(loaded.Parameter(0), QStringLiteral("IBM"));
    EXPECT_EQ(loaded.Parameter(3), QString()); // the blank stands for none
    // An index past the end gives an empty text, so callers need no range check of their own.
    EXPECT_EQ(loaded.Parameter(9), QString());
    EXPECT_TRUE(loaded.name.isEmpty()); // Load names nothing: a Save after it writes nothing

    EXPECT_EQ(WorkspaceInfo::WorkspaceNames(), (QStringList{"Day Trading", "Evening"}));
    EXPECT_TRUE(WorkspaceInfo::DeleteWorkspaceKey(QStringLiteral("Evening")));
    EXPECT_EQ(WorkspaceInfo::WorkspaceNames(), QStringList{"Day Trading"});
    // The object still held four applications from the earlier load. A failed Load must empty it,
    // or the old workspace would appear under the new name.
    EXPECT_EQ(loaded.Load(QStringLiteral("Evening")), 0);
    EXPECT_TRUE(loaded.applications.isEmpty());
}

TEST(WorkspaceInfo, LoadsWhatIsStoredTheWayTheOlderReleasesDid)
{
    // The values are written by hand because Save would not produce most of these forms.
    const QString key = WorkspaceInfo::WorkspacesKey() + QStringLiteral("\\Old");
    struct Case {
        QString applications;
        QString params;
        QList<int> codes;
        QStringList expectedParams;
    } cases[] = {
        {"81,6,83,", "IBM,Tech,MSFT,", {81, 6, 83}, {"IBM", "Tech", "MSFT"}},
        {"81,83", "IBM,MSFT", {81, 83}, {"IBM", "MSFT"}},      // no trailing comma
        {" 81,x,", "IBM,,", {81, 0}, {"IBM", ""}},              // atoi of each piece
        {"", "", {}, {}},
        {QString(520, QLatin1Char('1')), "A,", {}, {"A"}},      // too long for the buffer
    };
    for (const Case& c : cases) {
        // All cases use the same key, so both values have to be rewritten each time or a case
        // would see the parameters of the one before.
        RegistryStore::writeString(RegRoot::CurrentUser, key, QStringLiteral("Applications"), c.applications);
        RegistryStore::writeString(RegRoot::CurrentUser, key, QStringLiteral("Params"), c.params);
        WorkspaceInfo info;
        // The result counts the codes, not the parameters. With " 81,x," the x becomes code 0 and
        // still counts, giving 2. The overlong row gives 0 codes, although its parameter "A" is
        // read.
        EXPECT_EQ(info.Load(QStringLiteral("Old")), c.codes.size()) << c.applications.toStdString();
        EXPECT_EQ(info.applications, c.codes) << c.applications.toStdString();
        EXPECT_EQ(info.params, c.expectedParams) << c.applications.toStdString();
    }
    WorkspaceInfo none;
    EXPECT_EQ(none.Load(QString()), 0);
    EXPECT_EQ(none.Load(QStringLiteral("Nowhere")), 0);
}

TEST(WorkspaceInfo, EntryTexts)
{
    EXPECT_EQ(WorkspaceInfo::EntryText(81, QStringLiteral("IBM")), QStringLiteral("SnapQuote - IBM"));
    // A blank parameter means none, so the text is the bare application name without a separator.
    EXPECT_EQ(WorkspaceInfo::EntryText(5, QStringLiteral(" ")), QStringLiteral("Portfolio"));
    EXPECT_EQ(WorkspaceInfo::EntryParameter(QStringLiteral("Watch list - Tech")), QStringLiteral("Tech"));
    EXPECT_EQ(WorkspaceInfo::EntryParameter(QStringLiteral("Chart - A - B")), QStringLiteral("A - B"));
    // Without a separator the result is the blank that gets stored. An entry that ends right after
    // the separator, as in the next line, gives an empty text instead.
    EXPECT_EQ(WorkspaceInfo::EntryParameter(QStringLiteral("Portfolio")), QStringLiteral(" "));
    EXPECT_EQ(WorkspaceInfo::EntryParameter(QStringLiteral("Chart - ")), QString());
}

TEST(WorkspaceInfo, RefusesNamesAndParametersThatCannotBeStored)
{
    // A backslash would make nested keys; a comma would shift later parameters.
    EXPECT_FALSE(WorkspaceInfo::NameProblem(QStringLiteral("Day\\Night")).isEmpty());
    EXPECT_FALSE(WorkspaceInfo::NameProblem(QStringLiteral("\\")).isEmpty());
    // A problem text that is empty means the name is accepted. Commas are harmless in a name,
    // since it becomes a key and not a piece of a list.
    EXPECT_TRUE(WorkspaceInfo::NameProblem(QStringLiteral("Day/Night, late")).isEmpty());
    EXPECT_FALSE(WorkspaceInfo::ParameterProblem(QStringLiteral("A,B")).isEmpty());
    // The backslash is allowed here for the opposite reason: a parameter is part of a value, where
    // only the comma separates.
    EXPECT_TRUE(WorkspaceInfo::ParameterProblem(QStringLiteral("Tech - Large\\x")).isEmpty());

    WorkspaceInfo nested;
    nested.AddApplication(QStringLiteral("Day\\Night"), {QStringLiteral("Chart - IBM")}, {83});
    EXPECT_FALSE(nested.Save());
    WorkspaceInfo comma;
    // Stored as it is, "IBM,MSFT" would load as two pieces, and the snap quote at position 1 would
    // get MSFT instead of QQQ.
    comma.AddApplication(QStringLiteral("Day"), {QStringLiteral("Chart - IBM,MSFT"), QStringLiteral("SnapQuote - QQQ")},
                         {83, 81});
    EXPECT_FALSE(comma.Save());
    EXPECT_TRUE(WorkspaceInfo::WorkspaceNames().isEmpty());
    // The refusal has to come before the key is created; otherwise an empty workspace named Day
    // would be left in the list.
    EXPECT_FALSE(RegistryStore::keyExists(RegRoot::CurrentUser, WorkspaceInfo::WorkspacesKey() + QStringLiteral("\\Day")));

    // Deleting by such a name never reaches the list key or another workspace's keys.
    WorkspaceInfo kept;
    kept.AddApplication(QStringLiteral("Kept"), {QStringLiteral("Portfolio")}, {5});
    ASSERT_TRUE(kept.Save());
    // A key below a workspace, written directly, gives the nested name in the deletion below
    // something real that it must not remove.
    RegistryStore::writeString(RegRoot::CurrentUser, WorkspaceInfo::WorkspacesKey() + QStringLiteral("\\Kept\\Inner"),
                               QStringLiteral("x"), QStringLiteral("y"));
    EXPECT_FALSE(WorkspaceInfo::DeleteWorkspaceKey(QString()));
    EXPECT_FALSE(WorkspaceInfo::DeleteWorkspaceKey(QStringLiteral("Kept\\Inner")));
    EXPECT_TRUE(RegistryStore::keyExists(RegRoot::CurrentUser, WorkspaceInfo::WorkspacesKey() + QStringLiteral("\\Kept\\Inner")));
    EXPECT_EQ(WorkspaceInfo::WorkspaceNames(), QStringList{"Kept"});
}

TEST(RecentSymbols, KeepsTwentyMostRecentFirstWithoutDuplicates)
{
    // Adds S0 to S24. With room for twenty, the oldest five, S0 to S4, fall out, which leaves S24
    // first and S5 last.
    for (int i = 0; i < 25; ++i)
        RecentSymbols::Add(RecentSymbols::SnapQuote, QStringLiteral("S%1").arg(i));
    QStringList list = RecentSymbols::Load(RecentSymbols::SnapQuote);
    ASSERT_EQ(list.size(), 20);
    EXPECT_EQ(list.first(), QStringLiteral("S24"));
    EXPECT_EQ(list.last(), QStringLiteral("S5"));

    // S10 is already in the list, so it moves to the front and nothing drops off the end.
    list = RecentSymbols::Add(RecentSymbols::SnapQuote, QStringLiteral("S10"));
    EXPECT_EQ(list.size(), 20);
    EXPECT_EQ(list.first(), QStringLiteral("S10"));
    EXPECT_EQ(list.count(QStringLiteral("S10")), 1);
    EXPECT_EQ(RecentSymbols::Load(RecentSymbols::SnapQuote), list);
    EXPECT_EQ(RegistryStore::readString(RegRoot::CurrentUser,
                                        QStringLiteral("Software\\Halv\\HalvNyro\\Applications\\SnapQuote"),
                                        QStringLiteral("SQ0")),
              QStringLiteral("S10"));

    // Chart and time and sales share one history; the snap quote's is its own.
    RecentSymbols::Add(RecentSymbols::Chart, QStringLiteral("IBM"));
    // The symbol was added under Chart and is read under TimeAndSales.
    EXPECT_EQ(RecentSymbols::Load(RecentSymbols::TimeAndSales), QStringList{"IBM"});
    EXPECT_EQ(RecentSymbols::KeyOf(RecentSymbols::Chart), RecentSymbols::KeyOf(RecentSymbols::TimeAndSales));
    EXPECT_NE(RecentSymbols::KeyOf(RecentSymbols::MarketDepth), RecentSymbols::KeyOf(RecentSymbols::OptionChains));
}

// The values are read from SQ0 upwards until one is unusable, and later ones are not looked at.
// Ten characters are the longest that is accepted: the eleven of the first SQ1 hide MSFT behind
// it, while its ten-character replacement is read. The removed SQ2 then hides QQQ in SQ3.
TEST(RecentSymbols, ReadingStopsAtAMissingOrTooLongValue)
{
    const QString key = RecentSymbols::KeyOf(RecentSymbols::Chart);
    RegistryStore::writeString(RegRoot::CurrentUser, key, QStringLiteral("SQ0"), QStringLiteral("IBM"));
    RegistryStore::writeString(RegRoot::CurrentUser, key, QStringLiteral("SQ1"), QStringLiteral("ELEVENCHARS"));
    RegistryStore::writeString(RegRoot::CurrentUser, key, QStringLiteral("SQ2"), QStringLiteral("MSFT"));
    EXPECT_EQ(RecentSymbols::Load(RecentSymbols::Chart), QStringList{"IBM"});
    RegistryStore::writeString(RegRoot::CurrentUser, key, QStringLiteral("SQ1"), QStringLiteral("TENCHARSXX"));
    RegistryStore::deleteValue(RegRoot::CurrentUser, key, QStringLiteral("SQ2"));
    RegistryStore::writeString(RegRoot::CurrentUser, key, QStringLiteral("SQ3"), QStringLiteral("QQQ"));
    EXPECT_EQ(RecentSymbols::Load(RecentSymbols::Chart), (QStringList{"IBM", "TENCHARSXX"}));
}
