/*
 * Ties CTierView to the bid side: the constructor passes Bid, and FillRowsFrom hands its arguments
 * unchanged to FillSideRows.
 */
#pragma once

// The bid side of the book in price tiers, best price first.

#include "controls/depth/window/tierview.h"

namespace halv::depth {

class CBidView : public CTierView {
    Q_OBJECT
public:
    CBidView(CL2Settings* settings, CDepthDocument* document, CL2Frame* frame, QWidget* parent = nullptr)
        : CTierView(Bid, settings, document, frame, parent)
    {
    }

    // CBaseView::ColumnsKey ends in this name, so renaming it would leave the stored columns
    // behind.
    QString GetViewName() const override { return QStringLiteral("BidView"); }
    void FillRowsFrom(const CL2SymbolRec* record, int64_t serverTime, bool marketOpen) override
    {
        FillSideRows(record, serverTime, marketOpen);
    }

protected:
    QStringList Headers() const override;
    std::vector<Qt::Alignment> Alignments() const override;
    QString FollowValueName() const override;
};

} // namespace halv::depth
