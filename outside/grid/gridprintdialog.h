#pragma once

// The print dialog of a grid: the standard print settings with a "Scaling"
// group below ("Fit to page", "100%", "75%", "50%"). It runs through the
// platform's dialog facade, so tests answer it with a PDF file and a scale.

#include <QString>
#include <QStringList>

class QPrinter;
class QWidget;

namespace halv {

class CGridCtrl;

class CGridPrintDialog {
public:
    enum Scaling { FitToPage = 0, Percent100 = 1, Percent75 = 2, Percent50 = 3 };
    static constexpr int kFirstScalingId = 1001;

    explicit CGridPrintDialog(QWidget* parent = nullptr);

    // IDOK once a printer is chosen (the scaling choice then set), else
    // IDCANCEL.
    int DoModal(QPrinter& printer);

    // The grid's print scale for the choice: fit to the page's width, or a
    // fixed scale of the grid's own size.
    static void ApplyScaling(int scaling, CGridCtrl& grid);
    void ApplyScaling(CGridCtrl& grid) const { ApplyScaling(m_nScaling, grid); }

    static QStringList ScalingNames();

    int m_nScaling = FitToPage;

private:
    QWidget* m_parent;
};

} // namespace halv
