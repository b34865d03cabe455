/*
 * Ties CTierView to the ask side: the constructor passes Ask, and FillRowsFrom hands its arguments
 * unchanged to FillSideRows.
 */
#pragma once

// The ask side of the book in price tiers, best price first.

#include "controls/depth/window/tierview.h"

namespace halv::depth {

class CAskView : public CTierView {
    Q_OBJECT
public:
    CAskView(CL2Settings* settings, CDepthDocument* document, CL2Frame* frame, QWidget* parent = nullptr)
        : CTierView(Ask, settings, document, frame, parent)
    {
    }

    // CBaseView::ColumnsKey ends in this name, so renaming it would leave the stored columns
    // behind.
    QString GetViewName() const override { return QStringLiteral("AskView"); }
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
