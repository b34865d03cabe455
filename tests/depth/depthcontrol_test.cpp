// The depth control in a host window of its own, on fake stores: placing and
// titling the host, the symbol box, the six layouts and their switches, what
// survives a reopen, and the linked windows.
#include "common/newslauncher.h"
#include "common/popupdialog.h"
#include "controls/depth/window/imagerightheader.h"
#include "controls/depth/window/askview.h"
#include "controls/depth/window/bidview.h"
#include "controls/depth/engine/depthconstants.h"
#include "controls/depth/engine/depthstores.h"
#include "common/bkpropertysheet.h"
#include "controls/depth/pages/colorstatic.h"
#include "controls/depth/pages/l2colorpage.h"
#include "controls/depth/window/l2combobox.h"
#include "controls/depth/pages/l2genericpage.h"
#include "controls/depth/window/nbelistctrl.h"
#include "controls/depth/window/l2ctrl.h"
#include "controls/depth/window/l2frame.h"
#include "controls/depth/window/l2toolbar.h"
#include "controls/depth/engine/level1table.h"
#include "controls/depth/window/level1view.h"
#include "controls/depth/window/mmidview.h"
#include "datalayer/l2symbolrec.h"
#include "feedwire/feedsymbol.h"
#include "platform/controlhost.h"
#include "platform/controlregistry.h"
#include "platform/dialogscript.h"
#include "platform/modalwatcher.h"
#include "platform/registrystore.h"
#include "platform/windowbus.h"
#include "support/newstrace.h"
#include "support/testenv.h"
#include "support/threadedlookupfeed.h"
#include "support/urlrecorder.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QFile>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QRawFont>
#include <QSplitter>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>
#include <csignal>
#include <functional>
#include <memory>

using namespace halv;
using namespace halv::depth;

namespace {

// Taken from the control's own constant, so the tests clear and read the same registry key that
// the control saves under.
const QString kKey = depth::kSettingsKey;

// Keeps a tally where the tests need one and does nothing elsewhere. No quote or book data ever
// comes out of it, so the lists in the window stay empty unless a test writes rows itself.
class CountingStores : public CDepthStores {
public:
    int getData = 0; // every Get Data sets the trade capacity once
    // Symbols in the order they were asked for. UnwatchLevel1 does not take them out again, so a
    // symbol watched twice would show up twice.
    QStringList watched;
    void SetTradeCapacity(int) override { ++getData; }
    // The name comes as a view, so it is copied into a string of its own before it is kept. The
    // answer is true, as for a watch that succeeded.
    bool WatchLevel1(std::string_view s, Hwnd) override
    {
        watched.append(QString::fromStdString(std::string(s)));
        return true;
    }
    void UnwatchLevel1(std::string_view, Hwnd) override {}
    void SetClientNames(std::string_view) override {}
    void WatchLevel2(std::string_view, Hwnd, bool) override {}
    void UnwatchLevel2(std::string_view, Hwnd) override {}
};

// Each test starts with an open window on cleared settings. Close followed by Open plays the user
// closing the window and opening a new one: the registry and the stores carry over, while the
// widgets are new. Tests must therefore fetch pointers to views, lists and edits again after a
// reopen.
class DepthControlTest : public ::testing::Test {
protected:
    // The order matters: the settings are cleared and the ports written before Open, because the
    // control built there must already find both.
    void SetUp() override
    {
        // A fresh window: nothing kept from an earlier test in this process.
        RegistryStore::writeString(RegRoot::CurrentUser, kKey, QStringLiteral("Symbols"), QString());
        for (const RegValue& v : RegistryStore::values(RegRoot::CurrentUser, kKey))
            RegistryStore::deleteValue(RegRoot::CurrentUser, kKey, v.name);
        // Nothing here may reach a feed on the default ports.
        halvtest::writeFeedPorts(halvtest::freePort(), halvtest::freePort(), halvtest::freePort(), halvtest::freePort());
        // Last, so that the test body finds host, ctrl and frame filled in.
        Open();
    }
    void TearDown() override { Close(); }

    // Builds the host, the control inside it and the frame pointer. The same stores object is
    // passed every time, so getData and watched run on across a reopen.
    void Open()
    {
        host = std::make_unique<QWidget>();
        host->resize(640, 480);
        // The host is handed over as the parent, so the control is destroyed with it. That is why
        // ctrl is a plain pointer that nothing here deletes.
        ctrl = new CL2Ctrl(host.get(), &stores);
        ctrl->setGeometry(host->rect());
        host->show();
        frame = ctrl->Frame();
    }
    // Destroying the host takes the control and its frame along, and the two pointers are nulled
    // so that they do not dangle. Calling it twice is harmless, which TearDown relies on when a
    // test has already closed the window.
    void Close()
    {
        host.reset();
        ctrl = nullptr;
        frame = nullptr;
    }
    // Walks down from the frame on each call, so it finds the right edit after a reopen. It must
    // not be called between Close and Open, when frame is null.
    QLineEdit* Edit() const { return frame->SymbolBar()->ComboBox()->lineEdit(); }
    // Adds 1 for each view in the frame's list that is a T or derives from it. qobject_cast gives
    // null for the others, and the comparison turns that into 0.
    template <class T>
    int Count() const
    {
        int n = 0;
        for (CBaseView* v : frame->Views())
            n += qobject_cast<T*>(v) != nullptr;
        return n;
    }

    // Runs the settings sheet of the frame with the action inside it.
    void WithSheet(const std::function<void(CBkPropertySheet*)>& action)
    {
        // The watcher has to exist before the command is sent: the sheet is modal, so OnCommand
        // returns only once the sheet is closed, and the action must run while it is up.
        ModalWatcher watcher([&](QWidget* w) {
            auto* sheet = qobject_cast<CBkPropertySheet*>(w);
            // A failed ASSERT inside a lambda leaves only the lambda, not the test, so the lines
            // after WithSheet still run.
            ASSERT_NE(sheet, nullptr);
            action(sheet);
            // An action may have pressed OK or Cancel itself. A sheet that is still showing is
            // cancelled here, otherwise OnCommand would not come back.
            if (sheet->isVisible())
                sheet->PressButton(PSBTN_CANCEL);
        });
        frame->OnCommand(depth::ID_SETTINGS);
        // Without this check a sheet that never opened would go unnoticed, as the action and its
        // expectations would simply not run.
        EXPECT_TRUE(watcher.fired());
    }
    // Reads the stored text rather than the settings in memory, so a test can tell whether a
    // change was really written.
    static QString Reg(const char* name)
    {
        return RegistryStore::readString(RegRoot::CurrentUser, kKey, QString::fromLatin1(name));
    }
    // Saves a picture of the widget beside the binary directory and creates the folder if needed.
    // A picture that cannot be written fails the test.
    static void Shot(QWidget* w, const char* name)
    {
        const QString dir = QDir::cleanPath(QStringLiteral(HALV_BIN_DIR "/../test-output"));
        QDir().mkpath(dir);
        EXPECT_TRUE(w->grab().save(dir + u'/' + QLatin1String(name)));
    }

    // Declared before host, so it is destroyed after it: the control holds a pointer to the stores
    // for as long as it lives.
    CountingStores stores;
    std::unique_ptr<QWidget> host;
    CL2Ctrl* ctrl = nullptr;
    CL2Frame* frame = nullptr;
};

} // namespace

TEST_F(DepthControlTest, ContainerPlacesAndTitlesTheHost)
{
    // A stored place for IBM would win over the default size, so there must be none when the
    // symbol is put below.
    RegistryStore::deleteValue(RegRoot::CurrentUser, kKey, QStringLiteral("RectPosition.IBM"));
    // The title changes at once, with nothing before the dash since there is no symbol yet. The
    // placing itself waits for the symbol.
    ctrl->putProperty(kDispResizeParentWindow, true);
    EXPECT_EQ(host->windowTitle(), QStringLiteral(" - Market Depth"));
    ctrl->putProperty(kDispStockSymbol, QStringLiteral("IBM"));
    // No stored place: the default size, away from the screen's corner.
    EXPECT_EQ(host->size(), QSize(620, 460));
    EXPECT_EQ(host->windowTitle(), QStringLiteral("IBM - Market Depth"));
    // The request is used up by the placing: the flag reads false again, so it has to be put anew
    // for another placing.
    EXPECT_FALSE(ctrl->GetResizeParentWindow());
    // One entry means that the window asked for nothing while it had no symbol, and for IBM only
    // once.
    EXPECT_EQ(stores.watched, QStringList{QStringLiteral("IBM")});

    // The place is kept per symbol and comes back, pulled onto the screen.
    host->setGeometry(30, 40, 500, 300);
    Close();
    // Read after Close, since closing the window is what stores its place. The 16 bytes checked
    // below are four 32-bit numbers, the same shape as the far array further down.
    const auto stored = RegistryStore::value(RegRoot::CurrentUser, kKey, QStringLiteral("RectPosition.IBM"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->data.size(), 16);
    EXPECT_EQ(CL2Ctrl::LoadWindowRect(QStringLiteral("IBM")), QRect(30, 40, 500, 300));
    // A window opened without a symbol, as from the bar, takes the place the
    // last one closed at.
    EXPECT_EQ(CL2Ctrl::LoadWindowRect(QString()), QRect(30, 40, 500, 300));
    // A place that starts at 5000, 5000, well beyond the test's screen. Loading it has to give a
    // rectangle that lies wholly within the screen area again.
    const qint32 far[4] = {5000, 5000, 5400, 5300};
    RegValue gone{QStringLiteral("RectPosition.GONE"), REG_BINARY_T,
                  QByteArray(reinterpret_cast<const char*>(far), sizeof far)};
    RegistryStore::writeValue(RegRoot::CurrentUser, kKey, gone);
    const auto back = CL2Ctrl::LoadWindowRect(QStringLiteral("GONE"));
    // The result is empty when nothing could be loaded, so this is checked before it is
    // dereferenced.
    ASSERT_TRUE(back);
    EXPECT_TRUE(QGuiApplication::primaryScreen()->virtualGeometry().contains(*back)) << back->x() << "," << back->y();
    Open();
}

TEST_F(DepthControlTest, SymbolBoxTypingEnterAndPicking)
{
    Edit()->setFocus();
    Edit()->clear();
    QTest::keyClicks(Edit(), QStringLiteral("msft"));
    EXPECT_EQ(Edit()->text(), QStringLiteral("MSFT"));
    // The text was turned into capitals while typing. The caret must still stand behind the last
    // letter, or the next key would land in the wrong place.
    EXPECT_EQ(Edit()->cursorPosition(), 4);
    QTest::keyClick(Edit(), Qt::Key_Return);
    // Runs whatever the Enter key has posted before the count is read, so a second Get Data that
    // arrives late would be seen as well.
    QApplication::processEvents();
    EXPECT_EQ(stores.getData, 1);
    EXPECT_EQ(frame->Symbol(), QStringLiteral("MSFT"));

    // A listed symbol and Enter: still one Get Data, not the box's own pick too.
    Edit()->clear();
    QTest::keyClicks(Edit(), QStringLiteral("msft"));
    QTest::keyClick(Edit(), Qt::Key_Return);
    QApplication::processEvents();
    // The count goes from 1 to 2. A 3 would mean that Enter and the pick from the list had each
    // fetched the data.
    EXPECT_EQ(stores.getData, 2);

    // The host's Enter arrives as the message instead of the key.
    Edit()->setText(QStringLiteral("IBM"));
    // Sent, not posted: the handler has run by the time the call returns, so the count can be read
    // without running events first.
    sendMessage(ctrl->hwnd(), WM_POPUP_RETURN_KEY, 0, 0);
    EXPECT_EQ(stores.getData, 3);
    // The latest symbol comes first, and MSFT is listed once although it was entered twice.
    EXPECT_EQ(frame->SymbolBar()->Symbols(), (QStringList{QStringLiteral("IBM"), QStringLiteral("MSFT")}));

    // Picking a listed symbol shows it without Enter.
    CL2ComboBox* combo = frame->SymbolBar()->ComboBox();
    // Row 1 is MSFT, behind IBM in row 0. The signal goes out before the index is set, and the new
    // symbol is waited for instead of being read at once.
    emit combo->activated(1);
    combo->setCurrentIndex(1);
    QTRY_COMPARE_WITH_TIMEOUT(frame->Symbol(), QStringLiteral("MSFT"), halvtest::kWaitLimitMs);
    EXPECT_EQ(stores.getData, 4);

    // An empty box does nothing; a symbol that could add a feed command is refused.
    Edit()->clear();
    frame->OnGetData();
    EXPECT_EQ(stores.getData, 4);
    // From here on message boxes are answered and recorded by the script, so the refusal below
    // does not block the test.
    DialogScript script;
    Edit()->setText(QStringLiteral("IBM,wMSFT"));
    frame->OnGetData();
    EXPECT_EQ(stores.getData, 4);
    ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
    EXPECT_EQ(script.last()->text, QString::fromLatin1(kUnsafeFeedSymbolText));
    // A refused symbol leaves the shown one as it was: still MSFT, neither empty nor the typed
    // text.
    EXPECT_EQ(frame->Symbol(), QStringLiteral("MSFT"));

    // What is typed stands: "MS" is not completed to the listed "MSFT".
    Edit()->clear();
    QTest::keyClicks(Edit(), QStringLiteral("ms"));
    EXPECT_EQ(Edit()->text(), QStringLiteral("MS"));
    QTest::keyClick(Edit(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(frame->Symbol(), QStringLiteral("MS"));
}

// A new window shows the symbol the last one remembered; typing into it as
// it comes up replaces that symbol rather than adding to it.
TEST_F(DepthControlTest, ANewWindowsRememberedSymbolIsReplacedByTyping)
{
    frame->SymbolBar()->SelectSymbol(QStringLiteral("MSFT"));
    Close();
    Open();
    ASSERT_EQ(Edit()->text(), QStringLiteral("MSFT"));
    CL2ComboBox* box = frame->SymbolBar()->ComboBox();
    // Focus is dropped first because Qt sends no focus event to a widget that already has it, and
    // it is that event, with its reason, which selects the text.
    box->clearFocus();
    box->setFocus(Qt::ActiveWindowFocusReason);
    // The selection is part of the condition because it may come later than the focus. With all of
    // MSFT selected the first key replaces it; otherwise the typed letters would be added to the
    // old symbol.
    ASSERT_TRUE(QTest::qWaitFor([&] { return box->hasFocus() && Edit()->selectedText() == "MSFT"; }, halvtest::kWaitLimitMs))
        << "focus " << box->hasFocus() << " selected '" << Edit()->selectedText().toStdString() << "'";
    QTest::keyClicks(Edit(), QStringLiteral("ibm"));
    EXPECT_EQ(Edit()->text(), QStringLiteral("IBM"));

    // A click puts the caret where it lands, as usual.
    box->clearFocus();
    box->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    EXPECT_TRUE(Edit()->selectedText().isEmpty());
}

TEST_F(DepthControlTest, SixLayoutsAndTheirSwitches)
{
    // The three flags are the switches to set, and the three numbers are how many views of each
    // kind the frame must then hold.
    struct Layout {
        bool level1, trades, bidAsk;
        int bid, ask, mmid;
    };
    // With bidAsk on there is one bid and one ask view, whatever the other two say. With it off
    // one CMMIDView takes their place, or four when the other two are off as well. Neighbouring
    // rows differ in at least one switch, so each step really rebuilds something.
    const Layout layouts[] = {
        {true, true, true, 1, 1, 0},   {true, true, false, 0, 0, 1}, {true, false, true, 1, 1, 0},
        {true, false, false, 0, 0, 1}, {false, true, true, 1, 1, 0}, {false, true, false, 0, 0, 1},
        {false, false, true, 1, 1, 0}, {false, false, false, 0, 0, 4},
    };
    for (const Layout& l : layouts) {
        CL2Settings& s = frame->Settings();
        // The commands flip a setting and cannot set it to a given value, so each is sent only
        // where the setting differs from the row. From the second row to the third, for example,
        // trades and bidAsk are flipped and level1 is left alone.
        if (s.DisplayLevelOne != l.level1)
            frame->OnCommand(depth::ID_TOGGLE_LEVEL1);
        if (s.DisplayTimeAndSales != l.trades)
            frame->OnCommand(depth::ID_TOGGLE_TIMESALES);
        if (s.DisplayBidAsk != l.bidAsk)
            frame->OnCommand(depth::ID_TOGGLE_LEVEL2);
        // Names the row in a failure message: 110 is level1 and trades on with bidAsk off.
        const std::string what = std::to_string(l.level1) + std::to_string(l.trades) + std::to_string(l.bidAsk);
        EXPECT_EQ(Count<CBidView>(), l.bid) << what;
        EXPECT_EQ(Count<CAskView>(), l.ask) << what;
        EXPECT_EQ(Count<CMMIDView>(), l.mmid) << what;
        // Counts by object name among all descendants of the frame, so a second strip left over
        // from an earlier layout would show as 2.
        EXPECT_EQ(frame->findChildren<QWidget*>(QStringLiteral("Level1View")).size(), l.level1 ? 1 : 0) << what;
        EXPECT_EQ(frame->findChildren<QWidget*>(QStringLiteral("TimeAndSalesView")).size(), l.trades ? 1 : 0)
            << what;
        EXPECT_EQ(frame->Action(depth::ID_TOGGLE_LEVEL1)->isChecked(), l.level1) << what;
        EXPECT_EQ(frame->Action(depth::ID_TOGGLE_LEVEL2)->isChecked(), l.bidAsk) << what;
        EXPECT_EQ(frame->Action(depth::ID_TOGGLE_TIMESALES)->isChecked(), l.trades) << what;
        // These three belong to the bid and ask lists and are greyed out when those are not shown.
        for (unsigned id : {depth::ID_TOGGLE_PRICEBAR, depth::ID_TOGGLE_SIZEBAR, depth::ID_TOGGLE_HIGHLIGHT})
            EXPECT_EQ(frame->Action(id)->isEnabled(), l.bidAsk) << what << " " << id;
    }
    // All off: one list, which the user opens into up to 2 x 2 by the edges.
    auto* grid = frame->findChild<QSplitter*>(QStringLiteral("dynamicSplitter"));
    ASSERT_NE(grid, nullptr);
    // The last row counted four views, yet the second pane has width 0. The lists exist from the
    // start and are only folded away, so opening them is a matter of splitter sizes.
    EXPECT_EQ(grid->sizes().value(1), 0);
    grid->setSizes({200, 200});
    EXPECT_GT(grid->sizes().value(1), 0);

    // Bars and highlight switch in place, with the same action for the menu.
    frame->OnCommand(depth::ID_TOGGLE_LEVEL2);
    QAction* price = frame->Action(depth::ID_TOGGLE_PRICEBAR);
    // The menu must hold the very same QAction as the frame. Triggering it in one place then
    // updates the tick and the setting for both.
    EXPECT_TRUE(frame->ContextMenu()->actions().contains(price));
    price->trigger();
    EXPECT_FALSE(frame->Settings().DisplayPriceBar);
    EXPECT_FALSE(price->isChecked());
    EXPECT_EQ(price->objectName(), QStringLiteral("32787"));
    // Flattens the menu into one string with a dash for each separator, so texts, order and
    // grouping are compared at once. The doubled ampersand is how Qt writes a literal one in a
    // menu text.
    const QStringList menu = [&] {
        QStringList t;
        for (QAction* a : frame->ContextMenu()->actions())
            t.append(a->isSeparator() ? QStringLiteral("-") : a->text());
        return t;
    }();
    EXPECT_EQ(menu.join(u'|'), QStringLiteral("Symbol Lookup|-|Get Data|Settings|Auto size columns|-|Print|Save|-|"
                                              "Snap Quote|Chart|Time && Sales|News|-|Level 1 View|Level 2 View|"
                                              "Time && Sales|Market Maker Highlight|Price Bars|Size Bars|-|"
                                              "About Market Depth"));
}

TEST_F(DepthControlTest, SortingFollowsAcrossBookViews)
{
    CBidView* bid = frame->findChild<CBidView*>();
    CAskView* ask = frame->findChild<CAskView*>();
    ASSERT_TRUE(bid && ask);
    EXPECT_EQ(bid->BookList(), kL2BidBySizeDown);
    QHeaderView* header = bid->List()->horizontalHeader();
    // Only the bid list's header is clicked; the ask view must follow by itself. The list is
    // already sorted by size, so clicking column 2 turns the direction round, from down to up and
    // with the next click back again.
    emit header->sectionClicked(2);
    EXPECT_EQ(bid->BookList(), kL2BidBySizeUp);
    EXPECT_EQ(ask->BookList(), kL2AskBySizeUp);
    emit header->sectionClicked(2);
    EXPECT_EQ(bid->BookList(), kL2BidBySizeDown);
    EXPECT_EQ(ask->BookList(), kL2AskBySizeDown);
    // Column 6 changes the sort key from size to time, and both views move to the time order
    // together.
    emit header->sectionClicked(6);
    EXPECT_EQ(bid->BookList(), kL2BidByTimeUp);
    EXPECT_EQ(ask->BookList(), kL2AskByTimeUp);
    emit header->sectionClicked(3); // other columns do nothing
    EXPECT_EQ(ask->BookList(), kL2AskByTimeUp);

    // Settings, columns and recent symbols outlive a reopen.
    Edit()->setText(QStringLiteral("AAPL"));
    frame->OnGetData();
    Close();
    Open();
    // The two flags together stand for the order left behind above: true for time and true for
    // upwards, which is what the ask view shows again below.
    EXPECT_TRUE(frame->Settings().TierSortType);
    EXPECT_TRUE(frame->Settings().TierSortOrder);
    EXPECT_EQ(frame->SymbolBar()->Symbols().value(0), QStringLiteral("AAPL"));
    // Looked up anew, because the bid, ask and header pointers from before died with the closed
    // window.
    EXPECT_EQ(frame->findChild<CAskView*>()->BookList(), kL2AskByTimeUp);
}

TEST_F(DepthControlTest, SortMarksSitAtTheRightOfTheirOwnSection)
{
    CBidView* bid = frame->findChild<CBidView*>();
    ASSERT_TRUE(bid);
    auto* header = dynamic_cast<ImageRightHeader*>(bid->List()->horizontalHeader());
    ASSERT_TRUE(header);
    // Both sortable sections are made wide enough for the checks on their left third and right
    // half to have room.
    for (int column : {2, 6})
        header->resizeSection(column, 140);
    // Stretches the header to the sum of its sections, so that the picture taken next covers
    // columns 2 and 6 in full.
    header->resize(header->length(), header->sizeHint().height());
    const QImage image = header->grab().toImage();
    // The mark's pixels are dark; the header's face and text colour are not
    // looked at: the mark is where ImageRect says, inside its own section.
    const auto darkIn = [&](const QRect& area) {
        // Counts pixels with a grey value below 110 and skips positions outside the picture, so an
        // area that reaches over the edge does no harm.
        int dark = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (image.rect().contains(x, y) && qGray(image.pixel(x, y)) < 110)
                    ++dark;
        return dark;
    };
    for (int column : {2, 6}) {
        SCOPED_TRACE(column);
        const QRect section(header->sectionViewportPosition(column), 0, header->sectionSize(column), image.height());
        const QRect mark = header->ImageRect(section);
        EXPECT_TRUE(section.contains(mark));
        // In a section 140 wide the mark has to begin more than 70 pixels in.
        EXPECT_GT(mark.left() - section.left(), section.width() / 2);
        // The text is right-aligned beside the mark: the section's left third is empty.
        EXPECT_EQ(darkIn(QRect(section.left() + 3, 2, section.width() / 3, image.height() - 4)), 0);
    }
}

TEST_F(DepthControlTest, LinkedWindowsFollowTheSymbol)
{
    // The test control stands in for the three linked controls.
    const QString library = QStringLiteral(HALV_TEST_CONTROLS_DIR "/halv_testcontrol.so");
    ASSERT_TRUE(ControlHost::registerServer(library));
    const QString clsid = ControlRegistry::clsidOf(QStringLiteral("Halv.TestControl.1"));
    // Two names are registered and both lead to the test control. Time & Sales gets no entry, and
    // its command further down depends on that to fail.
    for (const char* progId : {"Brisko.SnapQuote.1", "Brisko.Chart.1"})
        ControlRegistry::registerClass({QString::fromLatin1(progId), clsid, QStringLiteral("stand-in")}, library);
    frame->Settings().StickyLinkNews = false;
    Edit()->setText(QStringLiteral("IBM"));
    frame->OnGetData();

    frame->OnCommand(depth::ID_SNAPQUOTE);
    frame->OnCommand(depth::ID_CHART);
    // Guarded pointers: they turn null by themselves when a popup is deleted, which the waits and
    // checks below build on.
    QPointer<CPopupDialog> snap = frame->LinkedWindow(CL2Frame::kLinkSnapQuote);
    QPointer<CPopupDialog> chart = frame->LinkedWindow(CL2Frame::kLinkChart);
    ASSERT_TRUE(snap && chart);
    EXPECT_EQ(snap->windowTitle(), QStringLiteral("SnapQuote (Market Depth)"));
    EXPECT_EQ(snap->m_nCommandId, 20081u);
    // The test control keeps a list of the properties put to it, in order. Comparing the whole
    // list also shows that the resize flag came before the symbol and that nothing else was put.
    auto received = [](CPopupDialog* p) { return p->control()->property("received").toStringList(); };
    // The resize flag goes to the snap quote's own id, the symbol to StockSymbol.
    EXPECT_EQ(received(snap), (QStringList{QStringLiteral("put 2 true"), QStringLiteral("put 1 IBM")}));

    // A new symbol retargets the sticky ones; a second command only retargets.
    Edit()->setText(QStringLiteral("MSFT"));
    frame->OnGetData();
    EXPECT_EQ(received(chart).last(), QStringLiteral("put 1 MSFT"));
    frame->OnCommand(depth::ID_SNAPQUOTE);
    // The same pointer as before, so the second command did not open another popup.
    EXPECT_EQ(frame->LinkedWindow(CL2Frame::kLinkSnapQuote), snap.data());

    // Closed by the user: the next command opens it again.
    snap->DestroyWindow();
    // The popup may be deleted only after the call returns, so the guarded pointer is waited for.
    QTRY_VERIFY_WITH_TIMEOUT(snap.isNull(), halvtest::kWaitLimitMs);
    frame->OnCommand(depth::ID_SNAPQUOTE);
    ASSERT_NE(frame->LinkedWindow(CL2Frame::kLinkSnapQuote), nullptr);
    snap = frame->LinkedWindow(CL2Frame::kLinkSnapQuote);

    // A control that is not there fails the popup's way.
    DialogScript script;
    frame->OnCommand(depth::ID_TIMESALES);
    ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
    EXPECT_TRUE(script.last()->text.startsWith(QStringLiteral("Error loading ActiveX Control: Time & Sales")));
    // A popup whose control failed to load must not be kept, or later symbols would be sent to a
    // window without a control.
    EXPECT_EQ(frame->LinkedWindow(CL2Frame::kLinkTimeSales), nullptr);

    // Closing the depth window leaves the linked ones open.
    Close();
    QApplication::processEvents();
    ASSERT_TRUE(snap && chart);
    EXPECT_TRUE(snap->isVisible());
    // The linked windows outlive the depth window, so closing the host does not remove them. The
    // test destroys them itself to keep them out of later tests.
    snap->DestroyWindow();
    chart->DestroyWindow();
    Open();
}

TEST_F(DepthControlTest, NewsOpensRetargetsAndClosesWithTheWindow)
{
    // The news window belongs to another program and is found by its caption over the bus, so
    // without a connection nothing below could work.
    ASSERT_TRUE(WindowBus::instance().isConnected());
    const halvtest::NewsTrace trace;
    auto lines = [&trace] { return trace.lines(); };
    // The process id makes the name, and with it the caption, unique, so test programs running
    // side by side do not find each other's news window.
    const QString name = QStringLiteral("LevelII %1").arg(QCoreApplication::applicationPid());
    frame->SetNewsName(name);
    Edit()->setText(QStringLiteral("IBM"));
    frame->OnGetData(); // sticky news with no news window: nothing starts
    EXPECT_EQ(CNewsLauncher::LastStartedProcess(), 0);

    frame->OnCommand(depth::ID_NEWS);
    const qint64 pid = CNewsLauncher::LastStartedProcess();
    ASSERT_NE(pid, 0);
    // A separate program has to start up first, hence the long limit. Its trace line joins symbol
    // and window name with a bar, which shows that both were passed on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return lines().contains(QStringLiteral("start IBM|") + name); }, 30000))
        << lines().join('\n').toStdString();
    const QString caption = CNewsLauncher::NewsCaption(name);
    ASSERT_TRUE(QTest::qWaitFor([&] { return WindowBus::instance().findWindow(caption) != kNoWindow; }, 30000));

    // A new symbol goes to the open news window; no second program.
    Edit()->setText(QStringLiteral("MSFT"));
    frame->OnGetData();
    EXPECT_TRUE(QTest::qWaitFor([&] { return lines().contains(QStringLiteral("symbol MSFT")); }, 30000))
        << lines().join('\n').toStdString();
    // The process id is unchanged, so the symbol went to the running program and no other one was
    // started.
    EXPECT_EQ(CNewsLauncher::LastStartedProcess(), pid);

    // Closing the depth window closes its news window.
    Close();
    // Waited for before the process is killed below: the kill would remove the window too, and a
    // close that did not work would go unnoticed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return WindowBus::instance().findWindow(caption) == kNoWindow; }, halvtest::kWaitLimitMs));
    ::kill(pid_t(pid), SIGKILL);
    Open();
}

TEST_F(DepthControlTest, MarkingNeedsHighlightAndAutoSizeFitsTheTexts)
{
    CBidView* bid = frame->findChild<CBidView*>();
    ASSERT_NE(bid, nullptr);
    // No book here: a row written straight into the list is enough to click.
    bid->List()->SetItemCount(1);
    bid->List()->SetCellText(0, 0, QStringLiteral("NITE"));
    bid->List()->SetCellText(0, 8, QStringLiteral("A MUCH LONGER DESCRIPTION TEXT"));
    const QModelIndex cell = bid->List()->model()->index(0, 0);
    frame->OnCommand(depth::ID_TOGGLE_HIGHLIGHT); // off
    emit bid->List()->clicked(cell);
    // With the highlight off, a click on a market maker's row marks nothing.
    EXPECT_TRUE(bid->Followed().empty());
    frame->OnCommand(depth::ID_TOGGLE_HIGHLIGHT); // on
    // The view is fetched again after the switch, as the earlier pointer need not be the frame's
    // current view, and the row is written once more.
    bid = frame->findChild<CBidView*>();
    bid->List()->SetItemCount(1);
    bid->List()->SetCellText(0, 0, QStringLiteral("NITE"));
    bid->List()->SetCellText(0, 8, QStringLiteral("A MUCH LONGER DESCRIPTION TEXT"));
    emit bid->List()->clicked(cell);
    // The mark is the text in column 0 of the clicked row, not the row number.
    EXPECT_EQ(bid->Followed(), std::vector<QString>{QStringLiteral("NITE")});

    bid->List()->SetItemCount(1); // the click refilled the list from the (empty) book
    bid->List()->SetCellText(0, 8, QStringLiteral("A MUCH LONGER DESCRIPTION TEXT"));
    const int before = bid->List()->columnWidth(8);
    ASSERT_TRUE(bid->List()->isVisible());
    // Calls the view directly with the auto size command and no sender. Column 8 holds the long
    // text, so its width has to grow.
    bid->OnUpdate(nullptr, depth::ID_AUTOSIZE);
    EXPECT_GT(bid->List()->columnWidth(8), before);
}

TEST_F(DepthControlTest, ColumnSharesHoldWhenTheWindowResizes)
{
    auto* book = frame->findChild<QSplitter*>(QStringLiteral("bookSplitter"));
    ASSERT_NE(book, nullptr);
    QApplication::processEvents();
    const int total = book->sizes().value(0) + book->sizes().value(1);
    ASSERT_GT(total, 100);
    // Sets a quarter to three quarters: of 600 pixels, 150 go to the left and 450 to the right.
    book->setSizes({total / 4, total - total / 4});
    ctrl->resize(ctrl->width() * 2, ctrl->height()); // as a host resizes its control
    QApplication::processEvents();
    const QList<int> after = book->sizes();
    const double share = double(after.value(0)) / (after.value(0) + after.value(1));
    // Makes sure the splitter really became wider; if it had not, the share would hold without
    // proving anything.
    EXPECT_GT(after.value(0) + after.value(1), total);
    // The sizes are whole pixels and the handle takes some room, so the share may be off by up to
    // 0.02.
    EXPECT_NEAR(share, 0.25, 0.02);
}

TEST_F(DepthControlTest, HelpKeyOpensTheDepthHelpPage)
{
    // Must be set up before the key is pressed: it records the address in place of opening a
    // browser.
    halvtest::UrlRecorder pages;
    QTest::keyClick(ctrl, Qt::Key_F1);
    ASSERT_EQ(pages.opened.size(), 1);
    EXPECT_TRUE(pages.opened[0].query().contains(QStringLiteral("L2"))) << pages.opened[0].toString().toStdString();

    // The about box names the module's version.
    DialogScript script;
    frame->OnCommand(depth::ID_ABOUT);
    ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
    EXPECT_EQ(script.last()->text, QStringLiteral("Market Depth Version 2.11.5.0"));
    EXPECT_EQ(script.last()->caption, QStringLiteral("About Market Depth"));
}

// Written without the fixture, whose SetUp would open a window on ports of its own before the
// lookup server here is in place.
TEST(DepthLookupTables, AskedForOncePerProcessNotPerPane)
{
    // Gives the same answer to any request: one table row and the line that ends a reply.
    ThreadedLookupFeed lookup(
        [](const std::string&) { return std::string("7,NYSE,New York Stock Exchange\r\n!ENDMSG!\r\n"); });
    halvtest::writeFeedPorts(halvtest::freePort(), halvtest::freePort(), lookup.port(), halvtest::freePort());
    CountingStores stores;
    // The host owns the control and the caller owns the host. The first window stays open while
    // the second is made, and stores is declared earlier, so it outlives both.
    auto open = [&] {
        auto host = std::make_unique<QWidget>();
        host->resize(640, 480);
        (new CL2Ctrl(host.get(), &stores))->setGeometry(host->rect());
        host->show();
        return host;
    };
    auto first = open();
    // (Once per process: a test run earlier in this process may have asked.)
    const std::vector<std::string> asked = lookup.requests();
    EXPECT_LE(asked.size(), 2u);
    CL2Frame* frame = first->findChild<CL2Frame*>();
    // Each round takes the Level 1 strip away and builds a new one. If panes asked for the tables
    // themselves, the request list would have grown by the time it is compared below.
    for (int i = 0; i < 2; ++i) {
        frame->OnCommand(depth::ID_TOGGLE_LEVEL1);
        frame->OnCommand(depth::ID_TOGGLE_LEVEL1);
    }
    ASSERT_NE(frame->findChild<CLevel1View*>(), nullptr);
    auto second = open();
    EXPECT_EQ(lookup.requests(), asked);

    // The strip's tick arrows are drawn in a font that has them, whatever
    // the list's face.
    const QFont arrows = CLevel1View::ArrowFont(QFont(QStringLiteral("Symbol")));
    // A raw font is one actual face without Qt's fallback to other fonts, so it tells whether this
    // face has the arrows itself. A QFont would quietly borrow them from elsewhere.
    const QRawFont raw = QRawFont::fromFont(arrows);
    for (char32_t c : {U'\u2191', U'\u2193', U'\u2022'})
        EXPECT_TRUE(raw.supportsCharacter(c)) << arrows.family().toStdString();
    // Checks the font which the list's model really hands out for the tick cell, not just what the
    // helper returns.
    const QModelIndex tick = frame->findChild<CLevel1View*>()->List()->model()->index(0, CLevel1Table::kTickColumn);
    EXPECT_TRUE(QRawFont::fromFont(tick.data(Qt::FontRole).value<QFont>()).supportsCharacter(U'\u2191'));
}

TEST_F(DepthControlTest, SettingsSheetPagesListsAndScreenshots)
{
    // The height is in tenths of a point, so 120 is shown as 12pt, and 700 with the italic flag
    // gives Bold Italic.
    frame->Settings().m_font = L2Font{120, 700, true, QStringLiteral("DejaVu Sans Mono")};
    WithSheet([&](CBkPropertySheet* sheet) {
        EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Market Depth Settings"));
        EXPECT_FALSE(sheet->HasApplyButton());
        ASSERT_EQ(sheet->GetPageCount(), 2);
        EXPECT_EQ(sheet->GetPage(0)->caption(), QStringLiteral("Generic"));
        EXPECT_EQ(sheet->GetPage(1)->caption(), QStringLiteral("Colors"));
        EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("242"))->text(),
                  QStringLiteral("DejaVu Sans Mono, 12pt Bold Italic"));
        EXPECT_TRUE(sheet->findChild<QCheckBox*>(QStringLiteral("290"))->isChecked()); // sticky snap quote
        EXPECT_FALSE(sheet->findChild<QCheckBox*>(QStringLiteral("228"))->isChecked()); // no book grid
        sheet->resize(sheet->sizeHint().expandedTo(QSize(460, 400)));
        Shot(sheet, "depth_settings_generic.png");
        sheet->SetActivePage(1);
        auto* list = sheet->findChild<QListWidget*>(QStringLiteral("283"));
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        QStringList expected = {QStringLiteral("Up Tick"), QStringLiteral("Down Tick"), QStringLiteral("Open"),
                                QStringLiteral("Close"), QStringLiteral("Marked")};
        // Five named entries come before the tiers, so Tier t is in row t + 4: Tier 1 in row 5 and
        // Tier 20 in row 24.
        for (int t = 1; t <= 20; ++t)
            expected << QStringLiteral("Tier %1").arg(t);
        EXPECT_EQ(texts, expected);
        // Each entry in its own pair of colours.
        const CL2Settings& s = frame->Settings();
        EXPECT_EQ(list->item(5)->background().color(), s.Background(kColorTier1));
        EXPECT_EQ(list->item(1)->foreground().color(), s.Foreground(kColorDownTick));
        list->setCurrentRow(6);
        EXPECT_EQ(sheet->findChild<QGroupBox*>(QStringLiteral("282"))->title(), QStringLiteral("Tier 2"));
        // Row 6 is Tier 2, and the colour arrays count tiers from 0, hence index 1.
        EXPECT_EQ(sheet->findChild<CColorStatic*>(QStringLiteral("251"))->Color(), s.m_background[1]);
        Shot(sheet, "depth_settings_colors.png");
    });
    EXPECT_EQ(frame->Settings().m_font.weight, 700); // cancelled
    // A height of 95 is cut to 9pt, not rounded to 10. The two spaces at the end stay where the
    // words for bold and italic are left empty.
    EXPECT_EQ(CL2GenericPage::FontText(L2Font{95, 400, false, QStringLiteral("Arial")}),
              QStringLiteral("Arial, 9pt  "));
}

TEST_F(DepthControlTest, SettingsSheetOkStoresColoursRuleAndFontAndRebuildsThePanes)
{
    DialogScript script;
    QFont semiBold(QStringLiteral("DejaVu Serif"));
    semiBold.setPointSize(14);
    semiBold.setWeight(QFont::DemiBold); // 600
    // The answers are used up in this order: the font for the font button, then one colour per
    // click on a swatch. The first colour reaches only the swatch, the second becomes the Tier 1
    // background and the third its foreground.
    script.answerFont(semiBold).answerColor(QColor(10, 20, 30)).answerColor(QColor(200, 100, 50))
        .answerColor(QColor(1, 2, 3));
    const QPointer<CBaseView> before = frame->Views().front();
    // GrayOut has to start out true, or finding it false at the end would not show that the radio
    // button did it.
    ASSERT_TRUE(frame->Settings().GrayOut);
    WithSheet([&](CBkPropertySheet* sheet) {
        sheet->findChild<QPushButton*>(QStringLiteral("241"))->click();
        EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("242"))->text(), QStringLiteral("DejaVu Serif, 14pt  "));
        sheet->findChild<QCheckBox*>(QStringLiteral("228"))->setChecked(true);
        sheet->SetActivePage(1);
        auto* list = sheet->findChild<QListWidget*>(QStringLiteral("283"));
        auto* background = sheet->findChild<CColorStatic*>(QStringLiteral("251"));
        auto* foreground = sheet->findChild<CColorStatic*>(QStringLiteral("252"));
        // No entry chosen: the colour only goes to the swatch.
        QTest::mouseClick(background, Qt::LeftButton);
        EXPECT_EQ(background->Color(), Rgb(10, 20, 30));
        EXPECT_FALSE(sheet->GetPage(1)->IsModified());
        list->setCurrentRow(5); // Tier 1
        QTest::mouseClick(background, Qt::LeftButton);
        QTest::mouseClick(foreground, Qt::LeftButton);
        EXPECT_EQ(list->item(5)->background().color(), QColor(200, 100, 50));
        sheet->findChild<QRadioButton*>(QStringLiteral("286"))->setChecked(true);
        // Closes the sheet from inside the action, so WithSheet finds it hidden and does not
        // cancel it.
        sheet->PressButton(PSBTN_OK);
    });
    const CL2Settings& s = frame->Settings();
    EXPECT_EQ(s.m_background[0], Rgb(200, 100, 50));
    EXPECT_EQ(s.m_foreground[0], Rgb(1, 2, 3));
    EXPECT_FALSE(s.GrayOut);
    EXPECT_TRUE(s.DisplayLevel2Grid);
    // Weight 600 is not bold.
    EXPECT_EQ(s.m_font.weight, 400);
    // 14 points are stored as 140 tenths.
    EXPECT_EQ(s.m_font.height, 140);
    EXPECT_EQ(Reg("FontFace"), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(Reg("FontBold"), QStringLiteral("0"));
    EXPECT_EQ(Reg("GrayOut"), QStringLiteral("0"));
    // The stored colours begin with Tier 1, background before foreground, as decimal numbers with
    // a comma between them.
    EXPECT_TRUE(Reg("TierColors").startsWith(QStringLiteral("%1,%2").arg(Rgb(200, 100, 50)).arg(Rgb(1, 2, 3))));
    // The panes came back in the new look.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The old views are deleted through a posted event, which is delivered explicitly just above.
    // Only then can the guarded pointer be null.
    EXPECT_TRUE(before.isNull());
    EXPECT_FALSE(frame->Views().empty());
    auto* bid = frame->findChild<CBidView*>();
    ASSERT_NE(bid, nullptr);
    EXPECT_TRUE(bid->ListCtrl()->showGrid());
    // None of the scripted answers is left over, so the font dialog and all three colour dialogs
    // did come up.
    EXPECT_EQ(script.pending(), 0);
}

TEST_F(DepthControlTest, SettingsSheetRestoreDefaultsThenCancelChangesNothing)
{
    CL2Settings& s = frame->Settings();
    s.m_background[3] = Rgb(9, 9, 9);
    // Written to the registry first, so that the text read next already holds the changed colour
    // and can be compared after the cancel.
    s.SaveColors();
    const QString stored = Reg("TierColors");
    const QPointer<CBaseView> before = frame->Views().front();
    WithSheet([&](CBkPropertySheet* sheet) {
        sheet->SetActivePage(1);
        auto* list = sheet->findChild<QListWidget*>(QStringLiteral("283"));
        EXPECT_EQ(list->item(8)->background().color(), QColor(9, 9, 9)); // Tier 4
        // Restoring the defaults changes only what the sheet shows. Settings and registry stay
        // untouched until OK, so Cancel has nothing to undo.
        sheet->findChild<QPushButton*>(QStringLiteral("213"))->click();
        EXPECT_NE(list->item(8)->background().color(), QColor(9, 9, 9));
        sheet->PressButton(PSBTN_CANCEL);
    });
    EXPECT_EQ(s.m_background[3], Rgb(9, 9, 9));
    EXPECT_EQ(Reg("TierColors"), stored);
    // Rebuilt all the same.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(before.isNull());
    EXPECT_FALSE(frame->Views().empty());
}
