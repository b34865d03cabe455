// The properties sheet's pages offscreen: a column page emptied of columns,
// Restore on both kinds of page.
#include "common/colorswatch.h"
#include "controls/portfolio/engine/portfolio.h"
#include "controls/portfolio/engine/portfolioconstants.h"
#include "controls/portfolio/window/portpropsheet.h"
#include "controls/portfolio/window/proppagecol.h"
#include "controls/portfolio/window/proppagecolor.h"
#include "controls/portfolio/window/proppagefile.h"
#include "platform/dialogs.h"
#include "platform/dialogscript.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <gtest/gtest.h>

using namespace halv;
using namespace halv::portfolio;

namespace {

// Drives the properties sheet and its pages against a small portfolio built anew for each test.
// SetUp fills the portfolio and both default column sets, then creates the sheet from them and
// shows it. The tests call page handlers and press OK, then read the controls back, while the
// dialog script counts message boxes. The color test also carries the sheet's values into the
// portfolio through ApplyTo.
class PropertyPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        p.m_name = QStringLiteral("Pages");
        // Three different colors, none of them black, so that restoring black changes each one.
        p.m_treeColor = 0x0000FF;
        p.m_summaryColor = 0x00FF00;
        p.m_detailColor = 0xFF0000;
        defaultsSummary.SetColumns(kDefaultSummaryColumns);
        defaultsDetail.SetColumns(kDefaultDetailColumns);
        sheet = std::make_unique<CPortPropSheet>(p, defaultsSummary, defaultsDetail);
        sheet->show();
    }

    // Members are destroyed in reverse order: the sheet goes first, while the portfolio, the
    // defaults and this script still exist.
    DialogScript script;
    CPortfolio p;
    CColumnInfo defaultsSummary{true}, defaultsDetail{false};
    std::unique_ptr<CPortPropSheet> sheet;
};

TEST_F(PropertyPages, AnUnsavedPortfolioSaysSoAndTheModifiedTimeFallsBackToTheCreatedOne)
{
    p.m_created = QStringLiteral("Monday, March 02, 2026 09:15:00 AM");
    // A page of its own, built after m_created is set; the fixture's sheet was created before
    // that.
    CPropPageFile page(p);
    // Labels are found by object name, which is the control id in decimal. An id without a label
    // would dereference null here.
    auto text = [&](int id) { return page.findChild<QLabel*>(QString::number(id))->text(); };
    EXPECT_EQ(text(CPropPageFile::kPathId), QStringLiteral("This document has not yet been saved."));
    EXPECT_EQ(text(CPropPageFile::kSavedId), QStringLiteral("This document has not yet been saved."));
    EXPECT_EQ(text(CPropPageFile::kModifiedId), p.m_created);
}

TEST_F(PropertyPages, AColumnPageWithoutColumnsDisablesItsOptionsAndOkAsksForOne)
{
    sheet->SetActivePage(CPortPropSheet::kDetailPage);
    CPropPageCol* page = sheet->DetailPage();
    page->DisplayedList()->selectAll();
    page->OnRemove();
    EXPECT_TRUE(page->Choice().IsEmpty());
    EXPECT_FALSE(page->Group()->isEnabled());
    EXPECT_FALSE(page->SortBy()->isEnabled());
    EXPECT_FALSE(page->CheckBox()->isChecked());
    // With no column chosen, OK must leave the sheet open and raise exactly one message box.
    sheet->PressButton(PSBTN_OK);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(script.count(DialogKind::MessageBox), 1);

    page->OnRestore();
    EXPECT_EQ(page->Choice().DisplayedNames(), defaultsDetail.m_names);
    EXPECT_TRUE(page->Group()->isEnabled());
    EXPECT_TRUE(page->CheckBox()->isEnabled()) << "sorted by Date ascending";
}

TEST_F(PropertyPages, RestoreDefaultsTurnsTheSwatchesBlack)
{
    sheet->SetActivePage(CPortPropSheet::kColorPage);
    CPropPageColor* page = sheet->ColorPage();
    // Shows that the swatch starts from the portfolio's color, so the black below comes from the
    // restore.
    EXPECT_EQ(page->TreeSwatch()->Color(), 0x0000FFu);
    page->OnRestoreDefaults();
    for (CColorSwatch* s : {page->TreeSwatch(), page->SummarySwatch(), page->DetailSwatch()})
        EXPECT_EQ(s->Color(), 0u);
    sheet->PressButton(PSBTN_OK);
    EXPECT_FALSE(sheet->isVisible());
    // ApplyTo writes to the portfolio and reports which colors changed; all three do, since SetUp
    // chose none black.
    const CLedgeraProperties::Changes changes = sheet->Values().ApplyTo(p);
    EXPECT_TRUE(changes.treeColor && changes.summaryColor && changes.detailColor);
    EXPECT_EQ(p.m_treeColor, 0u);
    EXPECT_EQ(sheet->Values().lastPage, int(CPortPropSheet::kColorPage));
}

} // namespace
