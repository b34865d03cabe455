#pragma once

// A depth list on its own cell cache (CQuickListModel): refills write cell by
// cell, and only changed cells reach the view.

#include "controls/depth/window/nbelistctrl.h"
#include "controls/depth/engine/quicklistmodel.h"

namespace halv::depth {

class CQuickListCtrl : public CNBEListCtrl {
    Q_OBJECT
public:
    explicit CQuickListCtrl(QWidget* parent = nullptr);

    CQuickListModel* Model() const { return m_model; }
    void SetItemCount(int rows) { m_model->SetItemCount(rows); }
    int ItemCount() const { return m_model->ItemCount(); }
    bool SetCellText(int row, int column, const QString& text) { return m_model->SetCellText(row, column, text); }
    QString GetCellText(int row, int column) const { return m_model->GetCellText(row, column); }
    int CopyCellText(int row, int column, QString& out) const { return m_model->CopyCellText(row, column, out); }

private:
    CQuickListModel* m_model;
};

} // namespace halv::depth
