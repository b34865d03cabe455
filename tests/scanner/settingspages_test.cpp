// The settings pane without a scan server: the pages' rules, what they store
// and what a restart brings back.
#include "pagecontrols.h"

#include "scanner/doc/marketscandoc.h"
#include "scanner/engine/marketscanreg.h"
#include "scanner/engine/scanconstants.h"
#include "scanner/frame/customdlg.h"
#include "scanner/frame/gridview.h"
#include "scanner/frame/mainframe.h"
#include "scanner/frame/scoutboarddlg.h"
#include "scanner/frame/settingsview.h"

#include "platform/dialogscript.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <algorithm>

using namespace halv;
using namespace halv::scan;

namespace {

using scantest::child;
using scantest::pick;

QStringList items(const QComboBox* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->itemText(i);
    return out;
}

// True only when both ranking conditions are offered; a list that has lost just one of them also
// counts as not ranking.
bool ranks(const QComboBox* list)
{
    return items(list).contains(QStringLiteral("largest")) && items(list).contains(QStringLiteral("smallest"));
}

bool shown(const std::vector<int>& columns, int column)
{
    return std::find(columns.begin(), columns.end(), column) != columns.end();
}

// A frame over a document that reached the feed (so it stores its settings
// when it goes), but has no scan server.
class SettingsPane : public testing::Test {
protected:
    void SetUp() override
    {
        doc.OnLevel1ConnectStatus(); // no server list: it says so, but the feed answered
        ASSERT_TRUE(doc.IsLevel1Ready());
    }
    // The caller owns the frame, and it works on the fixture's document, so it must go before the
    // fixture does. It is shown because isVisible is true only inside a shown window.
    std::unique_ptr<CMainFrame> newFrame()
    {
        auto frame = std::make_unique<CMainFrame>(&doc);
        frame->show();
        return frame;
    }

    // Declared before the document, so it is built first and destroyed last and covers the
    // document's whole life.
    DialogScript script;
    CMarketScanDoc doc;
};

TEST_F(SettingsPane, OnlyOneCriterionRanks)
{
    auto frame = newFrame();
    CCustomDlg* page = frame->SettingsView()->Custom();
    // Fields and conditions sit on alternating ids, so the same index in both arrays is one
    // criterion: index 1 is field 1015 with condition 1016.
    QComboBox* fields[3] = {child<QComboBox>(page, 1013), child<QComboBox>(page, 1015), child<QComboBox>(page, 1017)};
    QComboBox* conditions[3] = {child<QComboBox>(page, 1014), child<QComboBox>(page, 1016),
                                child<QComboBox>(page, 1018)};
    // isHidden asks about the control itself. isVisible would also be false for a control whose
    // tab is not the current one.
    EXPECT_TRUE(conditions[0]->isHidden());
    for (int k = 0; k < 3; ++k)
        pick(fields[k], QStringLiteral("Volume"));
    EXPECT_FALSE(conditions[1]->isHidden());
    EXPECT_EQ(conditions[1]->count(), 8);

    // The criterion that ranks keeps both ranking choices, so it can still switch between them;
    // the other two lose them until it picks something else.
    pick(conditions[1], QStringLiteral("largest"));
    EXPECT_FALSE(ranks(conditions[0]));
    EXPECT_TRUE(ranks(conditions[1]));
    EXPECT_FALSE(ranks(conditions[2]));
    pick(conditions[1], QStringLiteral("<= (less than or equal)"));
    for (QComboBox* c : conditions)
        EXPECT_TRUE(ranks(c));
    // A comparison takes one value, so only the first edit of criterion 2 shows; "between" needs
    // the second one, 1023, as well.
    EXPECT_FALSE(child<QLineEdit>(page, 1022)->isHidden());
    EXPECT_TRUE(child<QLineEdit>(page, 1023)->isHidden());

    // The first criterion back to "none" clears the others and gives ranking back.
    pick(conditions[2], QStringLiteral("smallest"));
    EXPECT_FALSE(ranks(conditions[0]));
    pick(fields[0], QStringLiteral("none"));
    EXPECT_EQ(fields[1]->currentText(), QStringLiteral("none"));
    EXPECT_EQ(fields[2]->currentText(), QStringLiteral("none"));
    EXPECT_TRUE(conditions[2]->isHidden());
    for (QComboBox* c : conditions)
        EXPECT_TRUE(ranks(c));
}

TEST_F(SettingsPane, AQueryWithAGapIsRefused)
{
    auto frame = newFrame();
    CCustomDlg* page = frame->SettingsView()->Custom();
    // Criteria 1 and 3 get a field while criterion 2 stays at "none", which is the gap.
    pick(child<QComboBox>(page, 1013), QStringLiteral("Volume"));
    pick(child<QComboBox>(page, 1017), QStringLiteral("Last"));
    // SetUp has already caused a message, so boxes are counted from here and not from zero.
    const auto before = script.shown(DialogKind::MessageBox).size();
    child<QPushButton>(page, 1032)->click();
    const auto boxes = script.shown(DialogKind::MessageBox);
    ASSERT_EQ(boxes.size(), before + 1);
    EXPECT_EQ(boxes.back().text, kCustomQueryErrorText);
    EXPECT_FALSE(page->IsRunning());
    EXPECT_EQ(child<QPushButton>(page, 1032)->text(), QStringLiteral("Run Query"));
    // A refused query must not leave its first criterion in the document. In this text 37 is
    // Volume, followed by the condition code and two zero values.
    EXPECT_NE(doc.Criteria(), QStringLiteral("37,4,0.000000,0.000000"));
}

TEST_F(SettingsPane, AnEmptyValueIsRefusedWithAMessage)
{
    auto frame = newFrame();
    CCustomDlg* page = frame->SettingsView()->Custom();
    pick(child<QComboBox>(page, 1013), QStringLiteral("Volume"));
    pick(child<QComboBox>(page, 1014), QStringLiteral("> (greater than)"));
    ASSERT_FALSE(child<QLineEdit>(page, 1020)->isHidden());
    child<QLineEdit>(page, 1020)->clear();
    const auto before = script.shown(DialogKind::MessageBox).size();
    child<QPushButton>(page, 1032)->click();
    const auto boxes = script.shown(DialogKind::MessageBox);
    ASSERT_EQ(boxes.size(), before + 1);
    EXPECT_TRUE(boxes.back().text.startsWith(QStringLiteral("Operation Error - Criteria 1 needs a number")))
        << boxes.back().text.toStdString();
    EXPECT_FALSE(page->IsRunning());
    EXPECT_EQ(child<QPushButton>(page, 1032)->text(), QStringLiteral("Run Query"));

    // With the number typed the query runs.
    child<QLineEdit>(page, 1020)->setText(QStringLiteral("1000"));
    child<QPushButton>(page, 1032)->click();
    // The count still includes the earlier refusal, so an unchanged number means that this run
    // raised no message.
    EXPECT_EQ(script.shown(DialogKind::MessageBox).size(), before + 1);
    EXPECT_TRUE(page->IsRunning());
}

TEST_F(SettingsPane, ATabChosenBeforeTheLoginStaysAndEndsNothing)
{
    auto frame = newFrame();
    CSettingsView* view = frame->SettingsView();
    const auto before = script.shown(DialogKind::MessageBox).size();
    // The tab change is handled inside this call, so a message it caused would already be counted
    // on the next line.
    view->findChild<QTabWidget*>(QStringLiteral("1019"))->setCurrentIndex(CSettingsView::kCustomTab);
    EXPECT_EQ(script.shown(DialogKind::MessageBox).size(), before);
    // Called by hand, since no server is there to log in to. The login must not move the user back
    // to the other tab.
    view->OnLoggedIn();
    EXPECT_EQ(view->SelectedTab(), CSettingsView::kCustomTab);
}

// One stored setting and the buttons it should check. Field and direction together choose the scan
// button, the exchange mask alone the other: "%Chg" with direction 1 and mask 4 gives 1005 and
// 1010.
struct StoredScoutboard {
    const char* name;
    const char* field;
    int direction;
    int exchange;
    int scanButton;     // 0: none checked
    int exchangeButton; // 0: none checked
};

class ScoutboardLoads : public SettingsPane, public testing::WithParamInterface<StoredScoutboard> {};

TEST_P(ScoutboardLoads, ChecksTheStoredScanAndExchange)
{
    const StoredScoutboard& s = GetParam();
    // Stored before the frame is made, because the page takes its settings while the frame is
    // being built.
    CMarketScanReg().SaveScoutboardSettings(QString::fromLatin1(s.field), s.direction, s.exchange, 25);
    auto frame = newFrame();
    CScoutboardDlg* page = frame->SettingsView()->Scoutboard();
    // Each button is compared, so a second checked one fails too. An expected 0 equals no id in
    // the range and so demands that none is checked.
    for (int id = 1003; id <= 1008; ++id)
        EXPECT_EQ(child<QRadioButton>(page, id)->isChecked(), id == s.scanButton) << id;
    for (int id = 1009; id <= 1012; ++id)
        EXPECT_EQ(child<QRadioButton>(page, id)->isChecked(), id == s.exchangeButton) << id;
    // The mask is kept even when no button stands for it: 3 checks nothing, yet must come back as
    // 3.
    EXPECT_EQ(page->ExchangeMask(), s.exchange);
    EXPECT_EQ(child<QSlider>(page, 1029)->value(), 25);
    EXPECT_EQ(child<QLabel>(page, 1031)->text(), QStringLiteral("25"));
    EXPECT_EQ(page->RowCount(), 25);
    EXPECT_EQ(page->Criteria(), QStringLiteral("37,4,0,0,14,5,2,0"));
    // Loading leaves "% Chg" hidden, whatever the scan.
    EXPECT_FALSE(shown(frame->GridView()->DisplayedColumns(), kPercentChangeColumn));
}

// The masks 1, 4 and 2 have a button each, and 7, their sum, has the one for all exchanges. Volume
// has a button only with direction 0, so the same field with direction 1 checks none.
const StoredScoutboard kStored[] = {
    {"MostActivesOnNyse", "Volume", 0, 1, 1003, 1009},
    {"LosersOnNasdaq", "%Chg", 1, 4, 1005, 1010},
    {"VolatilityOnNyseAlt", "EVolatility", 0, 2, 1006, 1011},
    {"GainersOnChangeEverywhere", "Change", 0, 7, 1007, 1012},
    {"MaskOfTwoExchangesChecksNone", "Change", 1, 3, 1008, 0},
    {"PairOfNoButton", "Volume", 1, 7, 0, 1012},
    {"UnknownLabelReadsAsNone", "Shoe size", 0, 7, 0, 1012},
};

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ScoutboardLoads, testing::ValuesIn(kStored),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsPane, RowCountsAboveFiftyAreRefused)
{
    auto frame = newFrame();
    CScoutboardDlg* page = frame->SettingsView()->Scoutboard();
    EXPECT_TRUE(page->SetRowCount(50, false));
    EXPECT_FALSE(page->SetRowCount(51, false));
    EXPECT_FALSE(page->SetRowCount(-1, false));
    // The refused 51 and -1 leave the last accepted count in place.
    EXPECT_EQ(page->RowCount(), 50);
    EXPECT_FALSE(page->SetCriteria(QString(), false));
}

TEST_F(SettingsPane, ScoutboardScansShowPercentChangeButMostActives)
{
    auto frame = newFrame();
    CScoutboardDlg* page = frame->SettingsView()->Scoutboard();
    // Held by reference, so the checks after each click see the view's current columns and not
    // those from before it.
    const auto& columns = frame->GridView()->DisplayedColumns();
    child<QRadioButton>(page, 1004)->click();
    EXPECT_TRUE(shown(columns, kPercentChangeColumn));
    EXPECT_EQ(doc.ScanFieldCode(), 0);
    child<QRadioButton>(page, 1008)->click();
    EXPECT_EQ(doc.ScanFieldCode(), 13);
    EXPECT_EQ(doc.Direction(), 1);
    // The column was already there from the scan before, and a second scan that wants it must not
    // add it twice.
    EXPECT_EQ(std::count(columns.begin(), columns.end(), kPercentChangeColumn), 1);
    child<QRadioButton>(page, 1003)->click();
    EXPECT_FALSE(shown(columns, kPercentChangeColumn));
    EXPECT_EQ(doc.ScanFieldCode(), 37);
    EXPECT_EQ(doc.Direction(), 0);
}

TEST_F(SettingsPane, ARestartBringsBackTheTabBothPagesAndThePosition)
{
    {
        // The inner block ends this frame before the next one is made. Settings are stored as a
        // frame goes, so without the block the second would load too early.
        auto frame = newFrame();
        frame->setGeometry(40, 50, 700, 560);
        CScoutboardDlg* scout = frame->SettingsView()->Scoutboard();
        child<QRadioButton>(scout, 1005)->click();
        child<QRadioButton>(scout, 1011)->click();
        child<QSlider>(scout, 1029)->setValue(20);

        CCustomDlg* custom = frame->SettingsView()->Custom();
        // Criterion 1 takes two values and criterion 2 ranks, so the restart has to bring back
        // both edits and the rule that only one criterion ranks.
        pick(child<QComboBox>(custom, 1013), QStringLiteral("Last"));
        pick(child<QComboBox>(custom, 1014), QStringLiteral("between"));
        child<QLineEdit>(custom, 1020)->setText(QStringLiteral("5"));
        child<QLineEdit>(custom, 1021)->setText(QStringLiteral("10"));
        pick(child<QComboBox>(custom, 1015), QStringLiteral("%Chg"));
        pick(child<QComboBox>(custom, 1016), QStringLiteral("largest"));
        pick(child<QComboBox>(custom, 1019), QStringLiteral("NASDAQ"));
        child<QCheckBox>(custom, 1037)->click();
        // Both pages have a slider 1029. The different values, 20 and 30, would show a mix-up
        // between their stored settings.
        child<QSlider>(custom, 1029)->setValue(30);
        frame->SettingsView()->ShowPage(CSettingsView::kCustomTab);
    }

    auto frame = newFrame();
    CSettingsView* view = frame->SettingsView();
    view->OnLoggedIn(); // the Custom tab sends nothing
    EXPECT_EQ(view->SelectedTab(), CSettingsView::kCustomTab);
    EXPECT_EQ(frame->normalGeometry(), QRect(40, 50, 700, 560));

    CScoutboardDlg* scout = view->Scoutboard();
    EXPECT_TRUE(child<QRadioButton>(scout, 1005)->isChecked());
    EXPECT_TRUE(child<QRadioButton>(scout, 1011)->isChecked());
    EXPECT_EQ(child<QSlider>(scout, 1029)->value(), 20);
    EXPECT_EQ(scout->ExchangeMask(), 2);

    CCustomDlg* custom = view->Custom();
    EXPECT_EQ(child<QComboBox>(custom, 1013)->currentText(), QStringLiteral("Last"));
    EXPECT_EQ(child<QComboBox>(custom, 1014)->currentText(), QStringLiteral("between"));
    EXPECT_EQ(child<QLineEdit>(custom, 1020)->text(), QStringLiteral("5"));
    EXPECT_EQ(child<QLineEdit>(custom, 1021)->text(), QStringLiteral("10"));
    // isVisible can be used here because the Custom tab is the current one in a shown frame.
    EXPECT_TRUE(child<QLineEdit>(custom, 1021)->isVisible());
    EXPECT_FALSE(child<QLabel>(custom, 1027)->isVisible());
    EXPECT_EQ(child<QComboBox>(custom, 1016)->currentText(), QStringLiteral("largest"));
    // Criterion 2 came back with "largest", so the loaded lists of criteria 1 and 3 must lack the
    // ranking choices, just as after a pick by hand.
    EXPECT_FALSE(ranks(child<QComboBox>(custom, 1014)));
    EXPECT_FALSE(ranks(child<QComboBox>(custom, 1018)));
    // Criterion 3 was left without a field, so its condition stays hidden after loading too.
    EXPECT_FALSE(child<QComboBox>(custom, 1018)->isVisible());
    EXPECT_EQ(child<QComboBox>(custom, 1019)->currentText(), QStringLiteral("NASDAQ"));
    EXPECT_TRUE(child<QCheckBox>(custom, 1037)->isChecked());
    EXPECT_EQ(child<QSlider>(custom, 1029)->value(), 30);
    // The Custom page loads last: its exchanges, rows and preferreds are the document's.
    EXPECT_EQ(doc.ExchangeMask(), 4);
    // The Scout Board's own values, mask 2 and 20 rows, would show here if the pages loaded in the
    // other order.
    EXPECT_EQ(doc.RowCount(), 30);
    EXPECT_TRUE(doc.FilterPreferreds());
}

} // namespace
