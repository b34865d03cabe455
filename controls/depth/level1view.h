#pragma once

// The level-1 pane above the book. Its columns are here; filling them from
// the level-1 store is still to come, so the pane shows no rows yet.

#include "controls/depth/baseview.h"

namespace halv {

class CLevel1View : public CBaseView {
    Q_OBJECT
public:
    using CBaseView::CBaseView;
    QString GetViewName() const override { return QStringLiteral("Level1View"); }
    // Nothing stored until the pane's columns are final.
    void SaveColumns() override {}

protected:
    QStringList Headers() const override;
    std::vector<Qt::Alignment> Alignments() const override;
};

} // namespace halv
