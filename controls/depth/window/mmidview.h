#pragma once

// The book as one list, a row per market maker with its bid and its ask,
// ordered by market-maker id and striped in the Close and Open colours.

#include "controls/depth/window/tierview.h"

namespace halv::depth {

class CMMIDView : public CTierView {
    Q_OBJECT
public:
    CMMIDView(CL2Settings* settings, CDepthDocument* document, CL2Frame* frame, QWidget* parent = nullptr)
        : CTierView(Both, settings, document, frame, parent)
    {
    }

    QString GetViewName() const override { return QStringLiteral("MMIDView"); }
    void FillList() override;
    void FillRowsFrom(const CL2SymbolRec* record, int64_t serverTime, bool marketOpen) override;

protected:
    QStringList Headers() const override;
    std::vector<Qt::Alignment> Alignments() const override;
    QString WidthSample(int column) const override;
};

} // namespace halv::depth
