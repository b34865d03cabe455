#pragma once

// The trades pane at the right of the book. Its columns are here; filling
// them from the level-1 store's trades is still to come.

#include "controls/depth/baseview.h"

namespace halv {

class CTimeAndSalesView : public CBaseView {
    Q_OBJECT
public:
    using CBaseView::CBaseView;
    QString GetViewName() const override { return QStringLiteral("TimeAndSalesView"); }
    void SaveColumns() override {}

protected:
    QStringList Headers() const override;
    std::vector<Qt::Alignment> Alignments() const override;
};

} // namespace halv
