// The cell cache behind the depth lists, and the columns a view keeps.
#include "controls/depth/window/askview.h"
#include "controls/depth/engine/depthconstants.h"
#include "controls/depth/engine/l2settings.h"
#include "controls/depth/engine/quicklistmodel.h"
#include "platform/registrystore.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace halv;
using namespace halv::depth;

// Exercises the cell model alone and then a whole ask view that keeps its columns and its followed
// names in the registry. The model announces a cell only when its content differs, which the
// signal spies count. For the view, one instance is changed and saved, then new ones are created
// from the same key, so that what Create reads back is compared with what SaveColumns wrote.
TEST(QuickList, AnUnchangedCellSignalsNothing)
{
    CQuickListModel model;
    model.SetColumns({"A", "B"}, {Qt::AlignLeft, Qt::AlignRight});
    model.SetItemCount(3);
    // The spies come after the first SetItemCount, so setting up the model is not counted.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    EXPECT_TRUE(model.SetCellText(1, 1, QStringLiteral("10.0000")));
    EXPECT_FALSE(model.SetCellText(1, 1, QStringLiteral("10.0000")));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model.SignalledCells(), 1);
    EXPECT_EQ(model.data(model.index(1, 1), Qt::DisplayRole).toString(), QStringLiteral("10.0000"));

    model.SetItemCount(3); // same count: no reset
    EXPECT_EQ(reset.count(), 0);
    model.SetRowAttribute(2, 5);
    model.SetRowAttribute(2, 5);
    // Two in all: one for the cell text and one for the first of the two equal attributes.
    EXPECT_EQ(changed.count(), 2);

    // Far past the 255 rows a fixed cache held.
    model.SetItemCount(400);
    EXPECT_TRUE(model.SetCellText(399, 1, QStringLiteral("last")));
    EXPECT_EQ(model.GetCellText(399, 1), QStringLiteral("last"));
    EXPECT_EQ(model.rowCount(), 400);

    QString id;
    model.SetCellText(0, 0, QStringLiteral("ABCDEFGHIJKL"));
    // Twelve letters go in and nine come out; the return value is the length copied.
    EXPECT_EQ(model.CopyCellText(0, 0, id), 9);
    EXPECT_EQ(id, QStringLiteral("ABCDEFGHI"));
}

TEST(QuickList, ColumnsComeBackAndJunkGivesTheDefaultOrder)
{
    const QString key = depth::kSettingsKey + QStringLiteral("\\AskView");
    RegistryStore::writeDword(RegRoot::CurrentUser, key, "Column000", 0); // make the key
    for (const RegValue& v : RegistryStore::values(RegRoot::CurrentUser, key))
        RegistryStore::deleteValue(RegRoot::CurrentUser, key, v.name);
    CL2Settings settings;
    {
        CAskView view(&settings, nullptr, nullptr);
        view.Create();
        QHeaderView* header = view.List()->horizontalHeader();
        EXPECT_EQ(header->logicalIndex(0), 0);
        EXPECT_GT(header->sectionSize(8), header->sectionSize(4)); // "Description" is wider than "Cond"
        // moveSection takes visual positions and resizeSection a logical index, so column 5 is
        // translated first.
        header->moveSection(header->visualIndex(5), 0);
        header->resizeSection(1, 77);
        view.SaveColumns();
    }
    EXPECT_EQ(RegistryStore::readDword(RegRoot::CurrentUser, key, "Column000"), 5u);
    {
        CAskView view(&settings, nullptr, nullptr);
        view.Create();
        QHeaderView* header = view.List()->horizontalHeader();
        EXPECT_EQ(header->logicalIndex(0), 5);
        EXPECT_EQ(header->sectionSize(1), 77);
    }
    // Two positions naming the same column: not an order, so the default.
    RegistryStore::writeDword(RegRoot::CurrentUser, key, "Column001", 5);
    {
        CAskView view(&settings, nullptr, nullptr);
        view.Create();
        QHeaderView* header = view.List()->horizontalHeader();
        // The saved order began 5, 0, 1; with 5 written over the 0 the whole order is given up,
        // not just the second place.
        for (int i = 0; i < header->count(); ++i)
            EXPECT_EQ(header->logicalIndex(i), i);
    }
}

TEST(QuickList, FollowedMarketMakersAreCappedToWhatIsReadBack)
{
    CL2Settings settings;
    const QString key = depth::kSettingsKey;
    {
        CAskView view(&settings, nullptr, nullptr);
        view.Create();
        // Four characters a name: less the one unmarked below, the list would need 1494 bytes with
        // its commas.
        for (int i = 0; i < 300; ++i)
            view.ToggleFollowed(QStringLiteral("M%1").arg(i, 3, 10, QChar(u'0')));
        view.ToggleFollowed(QStringLiteral("M000")); // a second click unmarks
        view.SaveColumns();
    }
    const QString saved = RegistryStore::readString(RegRoot::CurrentUser, key, QString::fromLatin1(depth::kFollowAskValue));
    EXPECT_LT(saved.toUtf8().size(), depth::kListTextBytes);
    EXPECT_TRUE(saved.startsWith(QStringLiteral("M001,M002")));
    CAskView view(&settings, nullptr, nullptr);
    view.Create();
    // As many names are read back as the saved text has pieces, so nothing written is lost on
    // reading.
    EXPECT_EQ(int(view.Followed().size()), int(saved.split(u',').size()));
}
