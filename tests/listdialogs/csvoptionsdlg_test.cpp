// "CSV Options": every opening starts from comma, overwrite and no names;
// OK reads the controls, Cancel keeps the members.
#include "controls/listdialogs/csvoptionsdlg.h"
#include "platform/dialogs.h"
#include "platform/modalwatcher.h"
#include "support/testenv.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace halv;

namespace {

template <typename W> W* child(QWidget* dialog, int id)
{
    auto* widget = dialog->findChild<W*>(QString::number(id));
    EXPECT_TRUE(widget) << id;
    return widget;
}

} // namespace

TEST(CSVOptionsDlg, OpensAtTheDefaultsEveryTimeAndTakesTheChoice)
{
    CCSVOptionsDlg dlg;
    EXPECT_EQ(dlg.m_delimiter, -1);
    EXPECT_EQ(dlg.m_writeMode, -1);
    EXPECT_EQ(dlg.m_includeNames, 0);
    for (int round = 0; round < 2; ++round) {
        ModalWatcher watcher([&](QWidget* dialog) {
            EXPECT_TRUE(child<QRadioButton>(dialog, 258)->isChecked());
            EXPECT_TRUE(child<QRadioButton>(dialog, 261)->isChecked());
            EXPECT_FALSE(child<QCheckBox>(dialog, 262)->isChecked());
            if (round == 0) {
                child<QRadioButton>(dialog, 259)->click();
                child<QRadioButton>(dialog, 260)->click();
                child<QCheckBox>(dialog, 262)->click();
                QWidget* widget = dialog;
                widget->grab().save(halvtest::outputDir() + "/csvoptions_dialog.png");
            }
            child<QPushButton>(dialog, IDOK)->click();
        });
        ASSERT_EQ(dlg.DoModal(), IDOK);
        if (round == 0) {
            EXPECT_EQ(dlg.m_delimiter, CCSVOptionsDlg::kTab);
            EXPECT_EQ(dlg.m_writeMode, CCSVOptionsDlg::kAppend);
            EXPECT_EQ(dlg.m_includeNames, 1);
        } else {
            EXPECT_EQ(dlg.m_delimiter, CCSVOptionsDlg::kComma);
            EXPECT_EQ(dlg.m_writeMode, CCSVOptionsDlg::kOverwrite);
            EXPECT_EQ(dlg.m_includeNames, 0);
        }
    }
}

TEST(CSVOptionsDlg, CancelKeepsTheMembers)
{
    CCSVOptionsDlg dlg;
    ModalWatcher watcher([&](QWidget* dialog) {
        child<QRadioButton>(dialog, 259)->click();
        child<QPushButton>(dialog, IDCANCEL)->click();
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // The opening's defaults, not the tab chosen before Cancel.
    EXPECT_EQ(dlg.m_delimiter, CCSVOptionsDlg::kComma);
}
