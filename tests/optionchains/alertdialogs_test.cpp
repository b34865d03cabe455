// The alert list and the add/edit dialog offscreen: add, edit, delete and
// toggle through menu 224, its greying on an empty list, duplicates marked
// and refused, the add/edit checks, OK storing the list through the chain
// window, and the printout. Screenshots of the list and the edit dialog.
#include "chainregistry.h"

#include "controls/optionchains/engine/alertconstants.h"
#include "controls/optionchains/window/addeditdlg.h"
#include "controls/optionchains/window/alertlistdlg.h"
#include "controls/optionchains/window/callsgrid.h"
#include "controls/optionchains/window/chaincommands.h"
#include "controls/optionchains/window/putsgrid.h"
#include "controls/optionchains/window/optchainsmaindlg.h"
#include "outside/spreadsheet/spreadsheet.h"

#include "common/usecolorprinting.h"
#include "feedwire/suiteconstants.h"
#include "platform/dialogscript.h"
#include "platform/registrystore.h"
#include "support/testenv.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPdfDocument>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <gtest/gtest.h>

#include <memory>

using namespace halv;
using namespace halv::optionchains;

namespace {

// The options carry the grid word that a record uses, so they can be matched to its fields as they
// stand. In the list's sheet the flag, the type and the rest of a record are columns 1, 2 and 3;
// mid(4) on a record cuts off the flag and type to give column 3.
const QStringList kOptions{"Call IBMAE", "Call IBMAF", "Put IBMME"};
const QStringList kColumns{"Last", "Bid", "Ask"};
const QString kType4 = "Y,4,When the value of ,Call IBMAE,Last,is ,>=,the value ,2.5";
const QString kType1 = "N,1,When the value of ,Call IBMAE,Last,is ,>,the value of ,Put IBMME,Bid";

// Controls carry their id in decimal as their object name. The result is null when the id belongs
// to another kind of widget, which the refusal test uses to tell a list from an edit field.
template <class W>
W* find(QWidget& dialog, int id)
{
    return dialog.findChild<W*>(QString::number(id));
}

void pick(QWidget& dialog, int id, const QString& text)
{
    // A text that is not in the list gives index -1, which clears the choice; a misspelt one
    // therefore shows up later as a refusal and not here.
    QComboBox* box = find<QComboBox>(dialog, id);
    box->setCurrentIndex(box->findText(text));
}

// Fills the add/edit dialog as a type-4 alert and answers OK.
int answerType4(CAddEditDlg& dialog, const QString& op, const QString& value)
{
    pick(dialog, IDC_WATCHED_OPTION, "Call IBMAF");
    pick(dialog, IDC_WATCHED_COLUMN, "Bid");
    find<QRadioButton>(dialog, IDC_TYPE_FOUR)->setChecked(true);
    pick(dialog, IDC_TYPE4_OPERATOR, op);
    find<QLineEdit>(dialog, IDC_TYPE4_VALUE)->setText(value);
    // accept is called without exec, so no modal loop runs. If a check refuses, the dialog's
    // result stays as it was, not Accepted, and the caller sees that.
    dialog.accept();
    return dialog.result();
}

QStringList enabledItems(QMenu& menu)
{
    QStringList items;
    for (QAction* a : menu.actions())
        if (!a->isSeparator() && a->isEnabled())
            items << a->text();
    return items;
}

TEST(AlertList, MenuOfAnEmptyListOffersOnlyAddAndDeleteAll)
{
    CAlertListDlg list(nullptr, kOptions, kColumns, {}, {}, "IBM");
    // The caller deletes the menu that BuildMenu returns.
    std::unique_ptr<QMenu> menu(list.BuildMenu(1));
    EXPECT_EQ(enabledItems(*menu), QStringList({"Add Alert...", "Delete ALL Alerts"}));
    EXPECT_EQ(menu->actions().size(), 12); // eight items, four separators
    DialogScript script;
    // Sent straight to the handler, past the greyed menu items, so edit and print have to guard
    // against an empty list themselves.
    list.OnCommand(ID_EDIT_ALERT);
    list.OnCommand(ID_PRINT_ALERT_LIST);
    ASSERT_EQ(script.count(DialogKind::MessageBox), 2);
    EXPECT_EQ(script.shown(DialogKind::MessageBox)[0].text, "Must select an alert row to edit");
    EXPECT_EQ(script.last()->text, "List is empty");
}

TEST(AlertList, AddEditToggleDeleteAndOk)
{
    CAlertListDlg list(nullptr, kOptions, kColumns, {kType4}, {}, "IBM");
    spreadsheet::CSpreadSheet& sheet = *list.Sheet();
    EXPECT_EQ(sheet.CellText(3, 1), kType4.mid(4));
    std::unique_ptr<QMenu> menu(list.BuildMenu(1));
    EXPECT_EQ(enabledItems(*menu).size(), 8);

    // Takes the place of running the dialog: the list reads the returned result as the answer.
    list.runAddEdit = [](CAddEditDlg& dialog) { return answerType4(dialog, "<", "1.25"); };
    list.OnCommand(ID_ADD_ALERT);
    EXPECT_EQ(sheet.GetUsedRowCount(), 2);
    EXPECT_EQ(sheet.CellText(1, 2) + "," + sheet.CellText(2, 2) + "," + sheet.CellText(3, 2),
              "Y,4,When the value of ,Call IBMAF,Bid,is ,<,the value ,1.25");

    // Editing row 1 unchanged keeps its record; the dialog shows it.
    list.BuildMenu(1)->deleteLater();
    list.runAddEdit = [](CAddEditDlg& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Edit Alert");
        EXPECT_TRUE(find<QRadioButton>(dialog, IDC_TYPE_FOUR)->isChecked());
        EXPECT_EQ(find<QLineEdit>(dialog, IDC_TYPE4_VALUE)->text(), "2.5");
        EXPECT_EQ(find<QComboBox>(dialog, IDC_WATCHED_OPTION)->currentText(), "Call IBMAE");
        dialog.accept();
        return dialog.result();
    };
    // The commands from here to the delete act on row 1, the row given to BuildMenu above; the
    // menu itself is not used.
    list.OnCommand(ID_EDIT_ALERT);
    EXPECT_EQ(sheet.CellText(1, 1) + "," + sheet.CellText(2, 1) + "," + sheet.CellText(3, 1), kType4);

    // Toggle twice restores; disable all, enable all.
    list.OnCommand(ID_TOGGLE_ALERT);
    EXPECT_EQ(sheet.CellText(1, 1), "N");
    list.OnCommand(ID_TOGGLE_ALERT);
    EXPECT_EQ(sheet.CellText(1, 1), "Y");
    list.OnCommand(ID_DISABLE_ALL_ALERTS);
    // Row 2 is read because the toggles worked on row 1, so a command that changed just the
    // current row would show.
    EXPECT_EQ(sheet.CellText(1, 2), "N");
    list.OnCommand(ID_ENABLE_ALL_ALERTS);
    EXPECT_EQ(sheet.CellText(1, 2), "Y");

    sheet.resize(720, 300);
    list.grab().save(halvtest::outputDir() + QStringLiteral("/optionchains-alert-list.png"));

    // Row 1 goes and the added alert moves up into its place, so the next check reads row 1 again.
    list.OnCommand(ID_DELETE_ALERT);
    EXPECT_EQ(sheet.GetUsedRowCount(), 1);
    EXPECT_EQ(sheet.CellText(3, 1), "When the value of ,Call IBMAF,Bid,is ,<,the value ,1.25");
    list.accept();
    EXPECT_EQ(list.result(), QDialog::Accepted);
    EXPECT_EQ(list.Records(), QStringList({"Y,4,When the value of ,Call IBMAF,Bid,is ,<,the value ,1.25"}));
}

TEST(AlertList, DuplicatesDifferingInTheirFlagAreMarkedAndRefused)
{
    QString disabled = kType1;
    // kType1 starts with N, so this copy differs from it in the flag alone. Duplicates are judged
    // on what follows the flag, since two such alerts test the same thing.
    disabled[0] = u'Y';
    CAlertListDlg list(nullptr, kOptions, kColumns, {kType1, kType4, disabled}, {}, "IBM");
    DialogScript script;
    list.accept();
    EXPECT_NE(list.result(), QDialog::Accepted);
    ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
    EXPECT_EQ(script.last()->text, "Duplicate alerts in list.");
    const QColor blue(0, 0, 255);
    // Both of the pair are marked, rows 1 and 3, and kType4 between them is left out of it.
    EXPECT_EQ(list.Sheet()->CellBackColor(1, 1), blue);
    EXPECT_EQ(list.Sheet()->CellBackColor(1, 3), blue);
    EXPECT_NE(list.Sheet()->CellBackColor(1, 2), blue);

    // Delete all leaves an empty list, stored as 0 alerts.
    list.OnCommand(ID_DELETE_ALL_ALERTS);
    // The same dialog is asked again after its refusal, so a refused OK must leave it usable.
    list.accept();
    EXPECT_EQ(list.result(), QDialog::Accepted);
    EXPECT_TRUE(list.Records().isEmpty());
}

// The list shows an alert as the sentence it is, on screen and on paper;
// the cell keeps the stored form for OK.
TEST(AlertList, AlertsShowAsSentencesNotTheirStoredForm)
{
    CAlertListDlg list(nullptr, kOptions, kColumns, {kType4}, {}, "IBM");
    spreadsheet::CSpreadSheet& sheet = *list.Sheet();
    // The delegate and model count columns from 0 and CellText from 1: model index (0, 2) is
    // CellText(3, 1), the alert's text.
    const auto* shown = qobject_cast<const QStyledItemDelegate*>(sheet.itemDelegateForColumn(2));
    ASSERT_NE(shown, nullptr);
    // Sentence alone leaves two blanks after phrases that end in one; what is shown has single
    // blanks.
    EXPECT_EQ(shown->displayText(sheet.model()->index(0, 2).data(), QLocale()),
              "When the value of Call IBMAE Last is >= the value 2.5");
    EXPECT_EQ(sheet.CellText(3, 1), kType4.mid(4));
    list.resize(760, 200);
    list.show();
    EXPECT_TRUE(list.grab().save(halvtest::outputDir() + QStringLiteral("/optionchains-alert-list.png")));

    const QString pdf = halvtest::outputDir() + QStringLiteral("/optionchains-alert-list-words.pdf");
    DialogScript script;
    // The print dialog is answered with a file, so the page can be read back as a PDF.
    script.answerPrint(pdf);
    list.OnCommand(ID_PRINT_ALERT_LIST);
    QPdfDocument document;
    ASSERT_EQ(document.load(pdf), QPdfDocument::Error::None);
    const QString text = document.getAllText(0).text();
    EXPECT_FALSE(text.contains(",Call IBMAE,")) << text.toStdString();
    EXPECT_TRUE(text.contains("Call IBMAE Last")) << text.toStdString();
}

TEST(AlertList, PrintoutCarriesTheTitleAndPageFooter)
{
    CAlertListDlg list(nullptr, kOptions, kColumns, {kType4, kType1}, {}, "IBM");
    const QString pdf = halvtest::outputDir() + QStringLiteral("/optionchains-alert-list.pdf");
    DialogScript script;
    script.answerPrint(pdf);
    list.OnCommand(ID_PRINT_ALERT_LIST);
    ASSERT_EQ(script.count(DialogKind::Print), 1);
    QPdfDocument document;
    ASSERT_EQ(document.load(pdf), QPdfDocument::Error::None);
    const QString text = document.getAllText(0).text();
    EXPECT_TRUE(text.contains("Option Chains Alerts for IBM")) << text.toStdString();
    EXPECT_TRUE(text.contains("Page: 1")) << text.toStdString();
    EXPECT_TRUE(text.contains("Call IBMAE")) << text.toStdString();
}

TEST(AlertList, ColourPrintingReadsTheLoginTextOne)
{
    const QString name = QStringLiteral("UseColorPrinting");
    RegistryStore::writeString(RegRoot::CurrentUser, kLoginKey, name, "1");
    EXPECT_TRUE(ReadUseColorPrinting());
    RegistryStore::writeString(RegRoot::CurrentUser, kLoginKey, name, "0");
    EXPECT_FALSE(ReadUseColorPrinting());
    EXPECT_EQ(RegistryStore::readString(RegRoot::CurrentUser, kLoginKey, name), "0"); // left as stored
    // The same value as a number in place of the text: both kinds have to read as on.
    RegistryStore::writeDword(RegRoot::CurrentUser, kLoginKey, name, 1);
    EXPECT_TRUE(ReadUseColorPrinting());
}

// fill is applied in order before OK; message is the one box expected, and focus the id of the
// control that has to be left ready for input.
struct RefusalCase {
    const char* name;
    int radio;
    std::vector<std::pair<int, const char*>> fill; // list or edit id, text
    const char* message;
    int focus;
};

void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

class AddEditRefuses : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(AddEditRefuses, FirstFailingCheck)
{
    const RefusalCase& c = GetParam();
    CAddEditDlg dialog(nullptr, kOptions, kColumns);
    dialog.show();
    find<QRadioButton>(dialog, c.radio)->setChecked(true);
    for (const auto& [id, text] : c.fill) {
        if (QComboBox* box = find<QComboBox>(dialog, id))
            box->setCurrentIndex(box->findText(text));
        else
            find<QLineEdit>(dialog, id)->setText(text);
    }
    // Made after the filling, so the one box it counts comes from accept.
    DialogScript script;
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
    EXPECT_EQ(script.last()->text, c.message);
    // For a window, focusWidget is the child that would get the focus once it is active, so this
    // holds offscreen, where the window may not be.
    EXPECT_EQ(dialog.focusWidget() ? dialog.focusWidget()->objectName() : QString(),
              QString::number(c.focus));
}

// The watched option and column are checked first, then the fields of the chosen type, and the
// first failure ends it. Type2NoPercent has no operator either, yet the percent is what is asked
// for, so it comes first; type 4 asks for the operator ahead of the value. A comma is refused
// because it separates the fields of a record: 1,000 would be read back as two.
INSTANTIATE_TEST_SUITE_P(
    Table, AddEditRefuses,
    ::testing::Values(
        RefusalCase{"NoSymbol", IDC_TYPE_ONE, {}, "Must select symbol", IDC_WATCHED_OPTION},
        RefusalCase{"NoColumn", IDC_TYPE_ONE, {{IDC_WATCHED_OPTION, "Call IBMAE"}}, "Must select an column",
                    IDC_WATCHED_COLUMN},
        RefusalCase{"Type1NoOperator", IDC_TYPE_ONE, {{IDC_WATCHED_OPTION, "Call IBMAE"}, {IDC_WATCHED_COLUMN, "Last"}},
                    "Must select an operator", IDC_TYPE1_OPERATOR},
        RefusalCase{"Type1NoOtherColumn", IDC_TYPE_ONE,
                    {{IDC_WATCHED_OPTION, "Call IBMAE"}, {IDC_WATCHED_COLUMN, "Last"}, {IDC_TYPE1_OPERATOR, ">"},
                     {IDC_TYPE1_OPTION, "Put IBMME"}},
                    "Must select column", IDC_TYPE1_COLUMN},
        RefusalCase{"Type2NoPercent", IDC_TYPE_TWO, {{IDC_WATCHED_OPTION, "Call IBMAE"}, {IDC_WATCHED_COLUMN, "Last"}},
                    "Must enter percent", IDC_TYPE2_PERCENT},
        RefusalCase{"Type3NoValue", IDC_TYPE_THREE, {{IDC_WATCHED_OPTION, "Call IBMAE"}, {IDC_WATCHED_COLUMN, "Last"}},
                    "Must enter value", IDC_TYPE3_VALUE},
        RefusalCase{"Type4CommaInValue", IDC_TYPE_FOUR,
                    {{IDC_WATCHED_OPTION, "Call IBMAE"}, {IDC_WATCHED_COLUMN, "Last"}, {IDC_TYPE4_OPERATOR, ">"},
                     {IDC_TYPE4_VALUE, "1,000"}},
                    "A percent or value must not contain a comma", IDC_TYPE4_VALUE},
        RefusalCase{"Type4NoOperator", IDC_TYPE_FOUR, {{IDC_WATCHED_OPTION, "Call IBMAE"}, {IDC_WATCHED_COLUMN, "Last"}},
                    "Must select an operator", IDC_TYPE4_OPERATOR}));

TEST(AddEdit, EditShowsTheRecordAndItsPicture)
{
    const QString record =
        "N,3,When the value of ,Put IBMME,Bid,is the value ,1.95,AND is ,<,the value of ,Call IBMAE,Last";
    CAddEditDlg dialog(nullptr, kOptions, kColumns, record);
    EXPECT_EQ(dialog.windowTitle(), "Edit Alert");
    EXPECT_FALSE(find<QCheckBox>(dialog, IDC_ALERT_ENABLED)->isChecked());
    EXPECT_FALSE(dialog.IsEnabledPicture());
    EXPECT_EQ(find<QLineEdit>(dialog, IDC_TYPE3_VALUE)->text(), "1.95");
    EXPECT_EQ(find<QComboBox>(dialog, IDC_TYPE3_OPTION)->currentText(), "Call IBMAE");
    // The picture follows the box while the dialog is open, not just when a record is loaded.
    find<QCheckBox>(dialog, IDC_ALERT_ENABLED)->click();
    EXPECT_TRUE(dialog.IsEnabledPicture());
    dialog.show();
    dialog.grab().save(halvtest::outputDir() + QStringLiteral("/optionchains-alert-edit.png"));
    // The loaded record filled each field that type 3 checks, so OK passes without further input.
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    QString enabled = record;
    enabled[0] = u'Y';
    EXPECT_EQ(dialog.Alert().Text(), enabled);
}

TEST(AlertList, OkThroughTheChainWindowStoresCountAndRecords)
{
    COptChainsMainDlg window;
    QString symbol = "IBM";
    window.SetSymbol(symbol);
    // The window makes the options it offers from the Symbol column of its two grids. Without
    // IBMAF among the calls, answerType4 would have no Call IBMAF to pick.
    for (auto [grid, names] : {std::pair<COptionChainsGrid*, QStringList>{window.CallsGrid(), {"IBMAE", "IBMAF"}},
                               std::pair<COptionChainsGrid*, QStringList>{window.PutsGrid(), {"IBMME"}}}) {
        // Names go in from row 1, so the grid needs one row more than there are names.
        grid->SetRowCount(int(names.size()) + 1);
        for (int r = 0; r < names.size(); ++r)
            grid->SetItemText(r + 1, CChainCommands::FindGridColumn(*grid, "Symbol"), names[r]);
    }
    // Two identical alerts are added, then a toggle on row 2 makes them differ in the flag. accept
    // refuses them, list.result() is not Accepted, and OnAlerts stores nothing.
    window.runAlertList = [](CAlertListDlg& list) {
        list.runAddEdit = [](CAddEditDlg& dialog) { return answerType4(dialog, ">", "3"); };
        list.OnCommand(ID_ADD_ALERT);
        list.OnCommand(ID_ADD_ALERT);
        list.BuildMenu(2)->deleteLater();
        list.OnCommand(ID_TOGGLE_ALERT);
        list.accept();
        return list.result();
    };
    window.OnAlerts();
    // Two equal alerts apart from the flag: refused, nothing stored.
    EXPECT_EQ(chaintest::text("IBM-NumberOfAlerts"), "<missing>");

    // The refused run left nothing behind, so this list starts empty and one add gives a count of
    // 1 under key number 0.
    window.runAlertList = [](CAlertListDlg& list) {
        list.runAddEdit = [](CAddEditDlg& dialog) { return answerType4(dialog, ">", "3"); };
        list.OnCommand(ID_ADD_ALERT);
        list.accept();
        return list.result();
    };
    window.OnAlerts();
    EXPECT_EQ(chaintest::text("IBM-NumberOfAlerts"), "1");
    EXPECT_EQ(chaintest::text("IBM-Alert-0"), "Y,4,When the value of ,Call IBMAF,Bid,is ,>,the value ,3");
    EXPECT_EQ(window.Alerts().size(), 1);
}

} // namespace
