#pragma once

// The trades pane at the right of the book: the shown symbol's trades as the
// level-1 store keeps them, newest first, coloured by the price's change
// from the trade before; a bid or ask at the trade price is marked "<<".
// A refill only adds the trades newer than the top row.

#include "controls/depth/window/baseview.h"

namespace halv::depth {

class CTradeListModel;

class CTimeAndSalesView : public CBaseView {
    Q_OBJECT
public:
    using CBaseView::CBaseView;
    QString GetViewName() const override { return QStringLiteral("TimeAndSalesView"); }

    void Create() override;
    void LoadColumns() override;
    void Refill() override { FillList(); }
    void FillList();

    CTradeListModel* Model() const { return m_model; }
    QString ShownSymbol() const { return m_shownSymbol; }

protected:
    CNBEListCtrl* CreateList() override;
    QStringList Headers() const override;
    std::vector<Qt::Alignment> Alignments() const override;
    QString WidthSample(int column) const override;

private:
    CTradeListModel* m_model = nullptr;
    QString m_shownSymbol;
};

} // namespace halv::depth
