// The alert editor: "Symbol Alerts" over a working copy, and "Add New Alert".
#include "quoteboard/app/alertsdlg.h"
#include "quoteboard/app/newalertdlg.h"
#include "quoteboard/core/columnmap.h"

#include "support/testenv.h"

#include "feedwire/suiteconstants.h"
#include "platform/dialogs.h"
#include "platform/dialogscript.h"
#include "platform/registrystore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace halv;

namespace {

// Last (catalogue row 1), Bid, and the News column.
const std::vector<int> kIds = {1, 7, 142};
// Runs parallel to kIds: the name at a position belongs to the id at the same position. The field
// box keeps this order, so index 0 picks Last, 1 Bid and 2 News. A change to one list must be made
// in the other.
const QStringList kNames = {QStringLiteral("Last"), QStringLiteral("Bid"), QStringLiteral("News")};
const QStringList kSymbols = {QStringLiteral("MSFT"), QStringLiteral("IBM"), QStringLiteral("DELL")};

// Sets skipZeroValues, which is what adds "(Do NOT fire alert for zero values)" to the lines
// expected below.
CAlertsMap::A_INFO Price(int field, int op, double threshold, bool enabled = true)
{
    CAlertsMap::A_INFO a;
    a.field = field;
    a.operation = op;
    a.threshold = threshold;
    a.enabled = enabled;
    a.skipZeroValues = true;
    a.sound = 1;
    return a;
}

template <class T>
T* Child(QWidget& w, const char* name)
{
    // The controls are looked up by object name, many of which are numbers. The result is null if
    // there is no child of that name and type.
    return w.findChild<T*>(QString::fromLatin1(name));
}

// Answers the next "Add New Alert" with what fill does to it.
void AnswerNewAlert(const std::function<void(CNewAlertDlg&)>& fill)
{
    // The dialog does not exist yet when this is called, so the call must come before the one that
    // opens it; the zero timer then fires in the modal loop. The lambda holds fill by value
    // because this function has returned by that time.
    QTimer::singleShot(0, [fill] {
        auto* dialog = qobject_cast<CNewAlertDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        fill(*dialog);
    });
}

} // namespace

TEST(AlertsDialog, ListsEditsDeletesAndSearchesTheWorkingCopy)
{
    CAlertsMap alerts;
    alerts.AddAlert(QStringLiteral("MSFT"), Price(1, kGreaterOrEqual, 21.5), CAlertsMap::kLive);
    // This alert starts disabled, so that ticking its box later shows a difference between the two
    // tables.
    alerts.AddAlert(QStringLiteral("IBM"), Price(7, kLessThan, 100, false), CAlertsMap::kLive);
    CAlertsMap::A_INFO news;
    news.field = 142;
    news.enabled = true;
    alerts.AddAlert(QStringLiteral("IBM"), news, CAlertsMap::kLive);
    // The dialog works on the edit table, so the copy must be made before the dialog is built, or
    // its list would lack these alerts.
    alerts.CopyAlerts(CAlertsMap::kEdit);

    CAlertsDlg dialog(alerts, kIds, kNames, kSymbols);
    QListWidget* list = dialog.List();
    ASSERT_EQ(list->count(), 3);
    // The lines are ordered by their text and not by when they were added: after "IBM" when, the
    // quote before News sorts ahead of the word "the". The MSFT line comes last.
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("\"IBM\" when \"News\" is received"));
    EXPECT_EQ(list->item(1)->text(),
              QStringLiteral("\"IBM\" when the \"Bid\" is less than 100.000000 (Do NOT fire alert for zero values)"));
    EXPECT_EQ(list->item(1)->checkState(), Qt::Unchecked);
    dialog.show();
    dialog.grab().save(QDir(halvtest::outputDir()).filePath(QStringLiteral("quoteboard-symbol-alerts.png")));

    // Letters jump to the next alert of a symbol with that letter, wrapping.
    list->setCurrentRow(0);
    QTest::keyClick(list, Qt::Key_M);
    EXPECT_EQ(list->currentRow(), 2);
    QTest::keyClick(list, Qt::Key_I);
    EXPECT_EQ(list->currentRow(), 0);

    // A check box enables its alert in the copy only.
    list->item(1)->setCheckState(Qt::Checked);
    // Row 1 of the list is IBM's alert 0: the Bid alert was added before the news one, yet its
    // line sorts after it. A list row must not be taken for an alert index.
    EXPECT_TRUE(alerts.Alert(QStringLiteral("IBM"), 0, CAlertsMap::kEdit)->enabled);
    EXPECT_FALSE(alerts.Alert(QStringLiteral("IBM"), 0, CAlertsMap::kLive)->enabled);

    // Edit keeps the line in order and selects it again.
    list->setCurrentRow(2);
    AnswerNewAlert([](CNewAlertDlg& d) {
        Child<QLineEdit>(d, "269")->setText(QStringLiteral("22 1/2"));
        d.accept();
    });
    // Returns after the scripted answer has closed the inner dialog. The typed "22 1/2" becomes
    // 22.5 and is shown with six decimals.
    dialog.OnEdit();
    EXPECT_EQ(list->currentItem()->text(),
              QStringLiteral("\"MSFT\" when the \"Last\" is greater than or equal to 22.500000 (Do NOT fire alert for zero values)"));
    // The edited alert takes the place of the old one. A count of 2 would mean that the old
    // threshold had been left behind.
    EXPECT_EQ(alerts.GetAlertCount(QStringLiteral("MSFT"), CAlertsMap::kEdit), 1);

    // Deleting the last line selects the new last; deleting everything disables the buttons.
    dialog.OnDelete();
    // Three lines became two and row 2 is gone, so the selection moves to row 1. The next delete
    // relies on there being a selection.
    EXPECT_EQ(list->currentRow(), 1);
    dialog.OnDelete();
    dialog.OnDelete();
    EXPECT_EQ(list->count(), 0);
    EXPECT_FALSE(Child<QPushButton>(dialog, "editAlert")->isEnabled());
    // Emptying the edit table leaves the live one as it was.
    EXPECT_EQ(alerts.GetAlertCount(QStringLiteral("MSFT"), CAlertsMap::kLive), 1);
}

TEST(AlertsDialog, NewAlertRulesMessagesAndSoundFiles)
{
    DialogScript script;
    CAlertsMap::A_INFO fresh;
    fresh.enabled = fresh.skipZeroValues = true;
    fresh.sound = 1;
    // The empty symbol means that none is preselected, which the first step below depends on.
    CNewAlertDlg dialog(kSymbols, kIds, kNames, QString(), fresh, false);
    dialog.show();
    dialog.grab().save(QDir(halvtest::outputDir()).filePath(QStringLiteral("quoteboard-new-alert.png")));

    struct Step {
        std::function<void()> change;
        const char* message;
    };
    auto* symbol = Child<QComboBox>(dialog, "270");
    auto* field = Child<QComboBox>(dialog, "267");
    auto* op = Child<QComboBox>(dialog, "268");
    auto* value = Child<QLineEdit>(dialog, "269");
    auto* email = Child<QCheckBox>(dialog, "278");
    auto* address = Child<QLineEdit>(dialog, "1051");
    // The steps build on each other: each change settles the complaint before it, so that accept()
    // gets as far as its next check. The order is therefore symbol, field, operation, mail
    // address, value, and moving a step would bring up a different message.
    const Step steps[] = {
        {[] {}, "Please select a Symbol."},
        {[&] { symbol->setCurrentIndex(1); }, "Please select a Field Name."},
        {[&] { field->setCurrentIndex(0); }, "Please select an Operation."},
        {[&] { op->setCurrentIndex(2); email->setChecked(true); },
         "Please provide an E-Mail Address or Deselect the E-Mail Operation."},
        {[&] { address->setText(QStringLiteral("a@b.com;c@d.com")); }, "An E-Mail Address may not hold \",\" or \";\"."},
        {[&] { address->setText(QStringLiteral("me@example.com")); value->setText(QStringLiteral("1/0")); },
         "The Value entered was invalid.\n\nPlease enter a new Value."},
    };
    for (const Step& s : steps) {
        s.change();
        // The box opens inside accept(), so its answer must be waiting. After each message the
        // dialog must not count as accepted.
        script.answerMessageBox(IDOK);
        dialog.accept();
        ASSERT_NE(script.last(), nullptr);
        EXPECT_EQ(script.last()->text, QString::fromLatin1(s.message));
        EXPECT_NE(dialog.result(), QDialog::Accepted);
    }
    value->setText(QStringLiteral("-12 3/8"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Symbol(), QStringLiteral("IBM")); // the list is sorted
    // The sign covers the fraction as well: -(12 + 3/8) = -12.375.
    EXPECT_DOUBLE_EQ(dialog.Alert().threshold, -12.375);
    // Index 2 in the operation box gives kGreaterOrEqual.
    EXPECT_EQ(dialog.Alert().operation, kGreaterOrEqual);
    EXPECT_TRUE(dialog.Alert().sendEmail);

    // "News" takes "is received" and hides the value; another field clears the operation.
    field->setCurrentIndex(2);
    EXPECT_EQ(op->currentText(), QStringLiteral("is received"));
    EXPECT_FALSE(op->isEnabled());
    EXPECT_FALSE(value->isVisible());
    field->setCurrentIndex(1);
    // Leaving News drops the chosen operation along with the "is received" entry, so an operation
    // must be picked again before the next accept().
    EXPECT_EQ(op->currentIndex(), -1);
    EXPECT_EQ(op->findText(QStringLiteral("is received")), -1);

    // Eleven wave files: the ten newest stay, the newest first, and are written back.
    for (int i = 1; i <= 11; ++i)
        dialog.AddSoundFile(QStringLiteral("/snd/%1.wav").arg(i));
    const QStringList files = dialog.SoundFiles();
    // Files 1 to 11 are added in turn and the newest goes to the front. The eleventh pushes out
    // the oldest, 1.wav, which leaves 11 down to 2.
    ASSERT_EQ(files.size(), 10);
    EXPECT_EQ(files.front(), QStringLiteral("/snd/11.wav"));
    EXPECT_EQ(files.back(), QStringLiteral("/snd/2.wav"));
    value->setText(QStringLiteral("5"));
    op->setCurrentIndex(0);
    dialog.accept();
    // The alert started with sound 1; adding wave files has switched it to 2.
    EXPECT_EQ(dialog.Alert().sound, 2);
    // The stored names are numbered from 1, so the tenth entry is the last file of the list.
    EXPECT_EQ(RegistryStore::readString(RegRoot::CurrentUser, kQuoteboardKey, QStringLiteral("SoundFile10")),
              QStringLiteral("/snd/2.wav"));
}

// Another list stores its wave files while this dialog is open: an alert
// accepted without a new wave file leaves them as they are.
TEST(AlertsDialog, UnchangedSoundFilesAreNotWrittenBack)
{
    // This value must be in the registry before the dialog is built, so that the dialog starts out
    // with a.wav.
    RegistryStore::writeString(RegRoot::CurrentUser, kQuoteboardKey, QStringLiteral("SoundFile1"), QStringLiteral("/snd/a.wav"));
    DialogScript script;
    CAlertsMap::A_INFO fresh;
    fresh.sound = 1;
    CNewAlertDlg dialog(kSymbols, kIds, kNames, QString(), fresh, false);
    // Changed behind the open dialog's back. If accept() wrote its own list regardless, a.wav
    // would come back and overwrite b.wav.
    RegistryStore::writeString(RegRoot::CurrentUser, kQuoteboardKey, QStringLiteral("SoundFile1"), QStringLiteral("/snd/b.wav"));
    // The four entries from here on are what accept() asks for: a symbol, a field, an operation
    // and a value. With one of them missing a message box would open, and no answer is scripted
    // for it.
    Child<QComboBox>(dialog, "270")->setCurrentIndex(1);
    Child<QComboBox>(dialog, "267")->setCurrentIndex(0);
    Child<QComboBox>(dialog, "268")->setCurrentIndex(0);
    Child<QLineEdit>(dialog, "269")->setText(QStringLiteral("5"));
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(RegistryStore::readString(RegRoot::CurrentUser, kQuoteboardKey, QStringLiteral("SoundFile1")),
              QStringLiteral("/snd/b.wav"));
}
