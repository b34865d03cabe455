// The ticker's dialogs in a running ticker: the filter with its storage per
// list, the settings sheet with its live preview, and the re-sync warning.
#include "controls/ticker/engine/tickerconstants.h"
#include "controls/ticker/pages/settingspropsheet.h"
#include "controls/ticker/pages/tickerpreview.h"
#include "controls/ticker/window/filterdlg.h"
#include "controls/ticker/window/resynchwarningdlg.h"
#include "platform/dialogscript.h"
#include "platform/modalwatcher.h"
#include "platform/registrystore.h"
#include "tickerhost.h"
#include "tickerlines.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>

using namespace halv;
using namespace halv::ticker;
using namespace tickertest;

namespace {

// Adds to TickerHost what the dialog tests share: a ticker whose queue stands still so it can be
// counted, trades pushed in without a socket, and filter rows filled through the controls' object
// names.
class TickerDialogs : public TickerHost {
protected:
    // A ticker whose strip does not take ticks from its queue within a test.
    CBrxTicker2Ctrl* OpenHeld()
    {
        // Must be written before Open(), so that the ticker already starts with the long interval.
        RegistryStore::writeString(RegRoot::CurrentUser, ticker::kTickerKey, QStringLiteral("TimerInterval"),
                                   QStringLiteral("600000"));
        CBrxTicker2Ctrl* t = Open(QStringLiteral("Tech"));
        if (t) {
            // Waits until the tape has its first records, so a test's own trades come after them.
            // A timeout is recorded as a failure but the ticker is still returned; null means that
            // Open() itself failed.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !t->Tape().Records().empty(); }, kLimitMs));
        }
        return t;
    }
    // A trade handed to the ticker as its socket hands lines over.
    static void Trade(CBrxTicker2Ctrl* t, const char* size, const char* time)
    {
        // The qualifier is needed because inside this class the plain name Trade means this method
        // and not the struct.
        tickertest::Trade trade;
        trade.size = QString::fromLatin1(size);
        trade.time = QString::fromLatin1(time);
        const QByteArray line = QuoteLine(trade).toLatin1();
        // The message carries a bare pointer into line, which lives only until this method
        // returns, so it has to be sent and not posted.
        sendMessage(t->hwnd(), WM_FEED_QUOTE_LINE, 0, reinterpret_cast<LParam>(line.constData()));
    }
    static void SetRow(QWidget* dialog, int row, const char* column, const char* op, const char* value)
    {
        // Object names of the controls by row, 0 to 4. The operator names do not run in order: row
        // 0 uses "218", "208" and "223", row 1 uses "219", "206" and "224".
        constexpr const char* kColumns[] = {"218", "219", "220", "221", "222"};
        constexpr const char* kOperators[] = {"208", "206", "205", "209", "207"};
        constexpr const char* kValues[] = {"223", "224", "225", "226", "227"};
        auto* columns = dialog->findChild<QComboBox*>(kColumns[row]);
        // findText() gives -1 for a text the box does not offer, which leaves it with no
        // selection; the column must be spelled as the dialog shows it.
        columns->setCurrentIndex(columns->findText(QString::fromLatin1(column)));
        auto* ops = dialog->findChild<QComboBox*>(kOperators[row]);
        ops->setCurrentIndex(ops->findText(QString::fromLatin1(op)));
        dialog->findChild<QLineEdit*>(kValues[row])->setText(QString::fromLatin1(value));
    }
};

// Sets a filter through the dialog, checks which trades reach the queue, then opens the list again
// to see that the filter was stored, and finally clears it.
TEST_F(TickerDialogs, SizeAbove500LetsOnlyLargeTradesThroughAndStaysWithTheList)
{
    CBrxTicker2Ctrl* t = OpenHeld();
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->IsCommandEnabled(ticker::ID_UNDO_FILTERING));
    // The handler is set up before OnCommand(), because the command returns only after the modal
    // dialog has closed.
    ModalWatcher::onNextModal([&](QWidget* dialog) {
        ASSERT_NE(qobject_cast<CFilterDlg*>(dialog), nullptr);
        dialog->findChild<QRadioButton*>(QStringLiteral("213"))->setChecked(true);
        SetRow(dialog, 0, "Size", ">", "500");
        Shot(dialog, QStringLiteral("ticker-filter.png"));
        dialog->findChild<QPushButton*>(QStringLiteral("1"))->click();
    });
    t->OnCommand(ticker::ID_FILTER_LISTS);
    EXPECT_EQ(t->Filter().mode, 1);
    EXPECT_TRUE(t->IsCommandEnabled(ticker::ID_UNDO_FILTERING));

    // Of 300, 1000 and 20 only 1000 is above 500, so exactly one trade is queued, shown with its
    // thousands comma.
    Trade(t, "300", "23:59:01t");
    Trade(t, "1000", "23:59:02t");
    Trade(t, "20", "23:59:03t");
    ASSERT_EQ(t->Tape().Queued(), 1);
    EXPECT_EQ(t->Tape().Queue().front().size, QStringLiteral("1,000"));
    EXPECT_EQ(t->StatusText(0), QStringLiteral("IBM 20 @ 121.50    (0.25)")); // the latest trade, passed or not

    // The first ticker is closed and the same list opened in a new one, so the conditions checked
    // next can only come from storage.
    Close(t);
    CBrxTicker2Ctrl* again = OpenHeld();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Filter().columns, (QStringList{"Size"}));
    EXPECT_EQ(again->Filter().operators, (QStringList{">"}));
    EXPECT_EQ(again->Filter().values, (QStringList{"500"}));
    EXPECT_EQ(again->Filter().andFlag, 1);
    EXPECT_EQ(again->Filter().mode, 1);

    // Clear ALL and Done: no condition is left and filtering is off.
    ModalWatcher::onNextModal([&](QWidget* dialog) {
        dialog->findChild<QPushButton*>(QStringLiteral("232"))->click();
        dialog->findChild<QPushButton*>(QStringLiteral("1"))->click();
    });
    again->OnCommand(ticker::ID_FILTER_LISTS);
    EXPECT_EQ(again->Filter().mode, 0);
    EXPECT_TRUE(again->Filter().columns.isEmpty());
}

// Drives the filter dialog without showing it: OnInitDialog() and OnOK() are called directly, and
// the script takes the message box that would otherwise wait for a user.
TEST_F(TickerDialogs, AFilterValueWithACommaIsRefused)
{
    DialogScript script;
    CFilterDlg dialog;
    // The column names go in before OnInitDialog(), so that SetRow() can find "Size" among them.
    dialog.m_columnNames = ticker::kFilterColumns;
    dialog.OnInitDialog();
    SetRow(&dialog, 0, "Size", ">", "1,000");
    dialog.OnOK();
    ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
    EXPECT_EQ(script.last()->text, QStringLiteral("A value cannot hold a comma (\",\")."));
    // The refusal must leave the dialog unaccepted and usable: the same object takes the corrected
    // value 1000 next.
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    SetRow(&dialog, 0, "Size", ">", "1000");
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_conditions.m_values, (QStringList{"1000"}));
}

// Walks the three pages of the settings sheet while it runs modally, changes values, presses OK,
// and then checks both the registry and the running ticker.
TEST_F(TickerDialogs, TheSettingsSheetsPagesTheLivePreviewAndTheFastestSpeed)
{
    CBrxTicker2Ctrl* t = Open(QStringLiteral("Tech"));
    ASSERT_NE(t, nullptr);
    DialogScript script;
    t->SetSheetRunner([&](CSettingsPropSheet& sheet) {
        // Queued before DoModal() blocks, so this code runs inside the sheet's own event loop.
        // With the sheet as context, it is dropped should the sheet go first.
        QTimer::singleShot(0, &sheet, [&] {
            EXPECT_EQ(sheet.GetPage(1)->caption(), QStringLiteral("Colors              "));
            EXPECT_EQ(sheet.button(ID_APPLY_NOW) == nullptr || !sheet.button(ID_APPLY_NOW)->isVisible(), true);
            const char* const shots[] = {"ticker-settings-general.png", "ticker-settings-colors.png",
                                         "ticker-settings-speed.png"};
            for (int page = 0; page < 3; ++page) {
                sheet.SetActivePage(page);
                if (page == 1) {
                    sheet.m_colors.findChild<QPushButton*>(QStringLiteral("219"))->click();
                    // The answer has to be in place before the click, since the click asks for the
                    // colour straight away.
                    script.answerColor(QColor(0x20, 0x20, 0x60)); // the background, by a click on its swatch
                    QWidget* swatch = sheet.m_colors.findChild<QWidget*>(QStringLiteral("229"));
                    QTest::mouseClick(swatch, Qt::LeftButton);
                }
                if (page == 2) {
                    CTickerPreview* preview = sheet.m_speed.Preview();
                    // Taking the count first and waiting for more than five further frames shows
                    // that the preview is moving now, not merely that it once drew something.
                    const int frames = preview->Frames();
                    EXPECT_TRUE(QTest::qWaitFor([&] { return preview->Frames() > frames + 5; }, kLimitMs));
                    EXPECT_TRUE(QTest::qWaitFor([&] { return preview->Offset() > 0; }, kLimitMs));
                }
                Shot(&sheet, QString::fromLatin1(shots[page]));
            }
            // The top speed must reach the preview at once, as interval 1, before OK stores
            // anything.
            sheet.m_speed.Speed()->setValue(100);
            EXPECT_EQ(sheet.m_speed.Preview()->Interval(), 1);
            sheet.m_speed.Smoothness()->setValue(7);
            sheet.m_general.findChild<QRadioButton*>(QStringLiteral("214"))->setChecked(true);
            sheet.m_general.findChild<QRadioButton*>(QStringLiteral("218"))->setChecked(true);
            // Ends DoModal(), and with it the OnCommand() call below, so the stored values are
            // read only after the sheet has closed.
            sheet.PressButton(PSBTN_OK);
        });
        return sheet.DoModal();
    });
    t->OnCommand(ticker::ID_SETTINGS);
    auto stored = [](const char* name) {
        return RegistryStore::readString(RegRoot::CurrentUser, ticker::kTickerKey, QString::fromLatin1(name));
    };
    EXPECT_EQ(stored("TimerInterval"), QStringLiteral("1"));
    EXPECT_EQ(stored("TickerShift"), QStringLiteral("7"));
    EXPECT_EQ(stored("AppState"), QStringLiteral("8"));
    EXPECT_EQ(stored("NumberLinesDisplayed"), QStringLiteral("2"));
    EXPECT_EQ(stored("LargeFontsInUse"), QStringLiteral("1"));
    // Colours are stored with blue in the high byte: red 0x20, green 0x20 and blue 0x60 give
    // 0x602020. By the same order 16777215 is white and 16776960, or 0xFFFF00, is cyan.
    EXPECT_EQ(stored("BackColor"), QString::number(0x602020));
    EXPECT_EQ(stored("SymbolColor"), QStringLiteral("16777215"));
    EXPECT_EQ(stored("VolumeColor"), QStringLiteral("16776960"));
    // The open ticker must have taken the new settings too, without being opened again.
    EXPECT_EQ(t->Settings().tickerShift, 7);
    EXPECT_EQ(t->Painter().Layout().cellChars, 23);
}

// Follows the warning through its three outcomes: cancelled, confirmed with the box ticked, and
// then no longer shown. The held strip keeps the queue counts exact.
TEST_F(TickerDialogs, ReSyncWarnsUntilToldNotToAndEmptiesTheQueue)
{
    CBrxTicker2Ctrl* t = OpenHeld();
    ASSERT_NE(t, nullptr);
    // With nothing queued there is nothing to skip, so the command is disabled until a trade
    // arrives.
    EXPECT_FALSE(t->IsCommandEnabled(ticker::ID_RESYNC));
    Trade(t, "100", "23:59:01t");
    Trade(t, "200", "23:59:02t");
    ASSERT_EQ(t->Tape().Queued(), 2);
    EXPECT_TRUE(t->IsCommandEnabled(ticker::ID_RESYNC));

    // Cancel keeps the queue and writes nothing.
    ModalWatcher::onNextModal([](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); });
    t->OnCommand(ticker::ID_RESYNC);
    EXPECT_EQ(t->Tape().Queued(), 2);
    // An empty string here means that the value was never written, so the warning will be shown
    // again.
    EXPECT_TRUE(RegistryStore::readString(RegRoot::CurrentUser, ticker::kTickerKey, "ResynchWarning").isEmpty());

    ModalWatcher::onNextModal([](QWidget* dialog) {
        ASSERT_NE(qobject_cast<CResynchWarningDlg*>(dialog), nullptr);
        // Ticking the box alone stores nothing to check yet; the button click below closes the
        // dialog and lets the command go on.
        dialog->findChild<QCheckBox*>(QStringLiteral("202"))->setChecked(true);
        Shot(dialog, QStringLiteral("ticker-resync.png"));
        dialog->findChild<QPushButton*>(QStringLiteral("1"))->click();
    });
    t->OnCommand(ticker::ID_RESYNC);
    EXPECT_EQ(t->Tape().Queued(), 0);
    EXPECT_EQ(t->StatusText(3), QStringLiteral("Ticks Queued: 0"));
    EXPECT_EQ(RegistryStore::readString(RegRoot::CurrentUser, ticker::kTickerKey, "ResynchWarning"),
              QStringLiteral("1"));

    // From now on no warning: the queue is emptied at once.
    Trade(t, "300", "23:59:03t");
    ASSERT_EQ(t->Tape().Queued(), 1);
    // Should the warning appear after all, the watcher rejects it, so the test fails instead of
    // hanging in a modal loop.
    auto* watcher = new ModalWatcher([](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); }, 500);
    t->OnCommand(ticker::ID_RESYNC);
    EXPECT_FALSE(watcher->fired());
    delete watcher;
    // A rejected warning would have left the one trade queued, so 0 also shows that the command
    // really ran.
    EXPECT_EQ(t->Tape().Queued(), 0);
}

// Builds the menu without opening it and compares texts, order, default entry and disabled
// entries.
TEST_F(TickerDialogs, TheContextMenuHasItsCommandsWithTheirGreying)
{
    CBrxTicker2Ctrl* t = OpenHeld();
    ASSERT_NE(t, nullptr);
    const std::unique_ptr<QMenu> menu = t->ContextMenu();
    QStringList texts;
    // Separators have no text of their own, so "-" stands for them and their places are compared
    // as well.
    for (QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(texts, (QStringList{"&Open Quoteboard...", "-", "&Settings...", "-", "&Filter Lists...", "&Undo Filtering",
                                  "-", "Re-&Sync", "-", "&Help..."}));
    EXPECT_EQ(menu->defaultAction()->objectName(), QStringLiteral("40005"));
    // Actions carry their command id in decimal as object name. This ticker has no filter and an
    // empty queue, the state in which the other tests find undo and re-sync disabled.
    EXPECT_FALSE(menu->findChild<QAction*>(QStringLiteral("32771"))->isEnabled());
    EXPECT_FALSE(menu->findChild<QAction*>(QStringLiteral("32769"))->isEnabled());
    // hiColor, loColor and volColor are kept but draw nothing.
    EXPECT_EQ(t->putProperty(ticker::kDispHiColor, 0x123456), S_OK);
    // The property reads back as set while the up colour in the settings keeps its default, so the
    // value was not passed on to it.
    EXPECT_EQ(t->hiColor(), 0x123456u);
    EXPECT_EQ(t->Settings().upColor, ticker::kDefaultUpColor);
}

} // namespace
