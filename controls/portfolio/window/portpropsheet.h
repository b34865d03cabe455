#pragma once

// "Ledgera Properties": the file facts, the text colours and the two column
// pages of one portfolio, without Apply. The pages edit Values(); the caller
// applies them after OK.

#include "common/bkpropertysheet.h"
#include "controls/portfolio/engine/ledgeraproperties.h"

namespace halv::portfolio {

class CColumnInfo;
class CPortfolio;
class CPropPageCol;
class CPropPageColor;
class CPropPageFile;

class CPortPropSheet : public CBkPropertySheet {
    Q_OBJECT
public:
    enum Page { kFilePage = 0, kColorPage = 1, kSummaryPage = 2, kDetailPage = 3 };

    // Opens on the page the portfolio last used; summaryDefaults and
    // detailDefaults: the window's default columns.
    CPortPropSheet(const CPortfolio& portfolio, const CColumnInfo& summaryDefaults, const CColumnInfo& detailDefaults,
                   QWidget* parent = nullptr);
    ~CPortPropSheet() override;

    // After DoModal: with the page that was active last.
    CLedgeraProperties& Values();

    CPropPageFile* FilePage() const { return m_file; }
    CPropPageColor* ColorPage() const { return m_color; }
    CPropPageCol* SummaryPage() const { return m_summary; }
    CPropPageCol* DetailPage() const { return m_detail; }

private:
    CLedgeraProperties m_values;
    CPropPageFile* m_file;
    CPropPageColor* m_color;
    CPropPageCol* m_summary;
    CPropPageCol* m_detail;
};

} // namespace halv::portfolio
