/*
 * Offers the grid's scalings in the print dialog and turns the chosen index into the grid's two
 * scale settings. ScalingNames, the Scaling values and kScales share one order and must change
 * together. ApplyScaling has to run before the grid lays out its pages.
 */
#include "outside/grid/gridprintdialog.h"

#include "outside/grid/gridctrl.h"
#include "platform/dialogs.h"

#include <QObject>

namespace halv {

CGridPrintDialog::CGridPrintDialog(QWidget* parent) : m_parent(parent) {}

QStringList CGridPrintDialog::ScalingNames()
{
    return {QObject::tr("Fit to page"), QObject::tr("100%"), QObject::tr("75%"), QObject::tr("50%")};
}

int CGridPrintDialog::DoModal(QPrinter& printer)
{
    PrintDialogOptions options;
    options.title = QObject::tr("Print");
    options.flags = PD_NOSELECTION | PD_NOPAGENUMS | PD_USEDEVMODECOPIES | PD_HIDEPRINTTOFILE
                    | PD_ENABLEPRINTTEMPLATE;
    options.minPage = 1;
    options.maxPage = 65535;
    options.choiceGroup = QObject::tr("Scaling");
    options.choices = ScalingNames();
    options.choice = m_nScaling;
    options.firstChoiceId = kFirstScalingId;
    options.hideCollatePicture = true;
    const int result = Dialogs::print(m_parent, printer, options);
    // Cancelling keeps the earlier choice.
    if (result == IDOK)
        m_nScaling = options.choice;
    return result;
}

void CGridPrintDialog::ApplyScaling(int scaling, CGridCtrl& grid)
{
    static constexpr double kScales[] = {1.0, 1.0, 0.75, 0.5};
    // An unknown value becomes FitToPage before it can index the table; Percent75, for example,
    // gives a fixed scale of 0.75.
    const int choice = scaling >= FitToPage && scaling <= Percent50 ? scaling : FitToPage;
    grid.SetPrintFixedScale(choice != FitToPage);
    grid.SetPrintScaleFactor(kScales[choice]);
}

} // namespace halv
