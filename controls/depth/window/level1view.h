#pragma once

// The level-1 strip above the book: one row of 77 columns, the shown
// symbol's quote and then its fundamentals, each cell coloured by its
// value's last change. Refilled on every level-1 paint; only changed cells
// reach the list.

#include "controls/depth/window/baseview.h"

namespace halv {
struct sFundamentalRec;
struct sQuoteRec;
} // namespace halv

namespace halv::depth {


class CLevel1View : public CBaseView {
    Q_OBJECT
public:
    using CBaseView::CBaseView;
    QString GetViewName() const override { return QStringLiteral("Level1View"); }

    void Create() override;
    void Refill() override { FillList(); }
    // The row from the level-1 store's record of the document's symbol.
    virtual void FillList();
    // The row from these records; null: no data (an empty row).
    void FillRowFrom(const sQuoteRec* quote, const sFundamentalRec* fundamentals);

    // A font of the list's size that has the tick arrows and dot.
    static QFont ArrowFont(const QFont& listFont);

protected:
    QStringList Headers() const override;
    std::vector<Qt::Alignment> Alignments() const override;
    QString WidthSample(int column) const override;
};

} // namespace halv::depth
