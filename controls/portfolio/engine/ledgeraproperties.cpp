/*
 * Moves the settings of the properties sheet between a portfolio and a plain value object. Read
 * copies them out, the sheet edits the copy, and ApplyTo reads the portfolio again, notes what
 * differs and writes the copy back. The two list views go through ViewOf and Store, which keep the
 * column names, the sort and the check box together.
 */
#include "controls/portfolio/engine/ledgeraproperties.h"

#include "controls/portfolio/engine/portfolio.h"
#include "controls/portfolio/engine/portfolioconstants.h"

namespace halv::portfolio {

namespace {

CLedgeraProperties::ListView ViewOf(const CColumnInfo& columns, const QString& key, bool ascending, bool check)
{
    // The braces fill ListView in its member order: columns, sort key, direction, check.
    return {columns.m_names, key, ascending, check};
}

void Store(const CLedgeraProperties::ListView& view, CColumnInfo& columns, QString& key, bool& ascending, bool& check,
           QString& checkText)
{
    // The flag and its file text change together here, because CPortfolio::UpdateTexts does not
    // refresh the texts of these two check boxes before a save.
    check = view.check;
    checkText = view.check ? portfolio::kTrue : portfolio::kFalse;
    key = view.sortKey;
    ascending = view.ascending;
    columns.m_names = view.columns;
    columns.RebuildColumnText();
    // There must be one sort flag for every counted column. When the new column set has another
    // size, the old flags fit no longer and are reset before the sort column's flag is set.
    if (columns.m_ascending.size() != std::size_t(columns.m_count))
        columns.ClearSortFlags();
    columns.SetSortAscending(key, ascending);
}

} // namespace

CLedgeraProperties CLedgeraProperties::Read(const CPortfolio& p)
{
    CLedgeraProperties read;
    read.fractional = p.m_fractionalPrices;
    read.treeColor = p.m_treeColor;
    read.summaryColor = p.m_summaryColor;
    read.detailColor = p.m_detailColor;
    read.summary = ViewOf(*p.m_summaryColumns, p.m_summarySortKey, p.m_summaryAscending, p.m_showTotals);
    read.detail = ViewOf(*p.m_detailColumns, p.m_detailSortKey, p.m_detailAscending, p.m_showCash);
    read.lastPage = p.m_propertiesPage;
    return read;
}

CLedgeraProperties::Changes CLedgeraProperties::ApplyTo(CPortfolio& p) const
{
    // Taken before the first assignment below; read any later, it would already hold the new
    // values and nothing would count as changed.
    const CLedgeraProperties before = Read(p);
    Changes changes;
    changes.fractional = fractional != before.fractional;
    changes.treeColor = treeColor != before.treeColor;
    changes.summaryColor = summaryColor != before.summaryColor;
    changes.detailColor = detailColor != before.detailColor;
    changes.summary = !(summary == before.summary);
    changes.detail = !(detail == before.detail);
    p.m_fractionalPrices = fractional;
    p.m_treeColor = treeColor;
    p.m_summaryColor = summaryColor;
    p.m_detailColor = detailColor;
    // An unchanged list is left alone, so its columns are not rebuilt and its other sort flags
    // survive.
    if (changes.summary)
        Store(summary, *p.m_summaryColumns, p.m_summarySortKey, p.m_summaryAscending, p.m_showTotals,
              p.m_showTotalsText);
    if (changes.detail)
        Store(detail, *p.m_detailColumns, p.m_detailSortKey, p.m_detailAscending, p.m_showCash, p.m_showCashText);
    // The page is stored without a mark in Changes, as it gives the window nothing to rebuild.
    p.m_propertiesPage = lastPage;
    return changes;
}

} // namespace halv::portfolio
