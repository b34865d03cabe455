// The chart printed: the displayed panes stacked as on the screen, scaled onto
// one page under a title line.

#include "controls/chart/window/chartdlg.h"

#include "controls/chart/window/chartprintlayout.h"
#include "controls/chart/window/chartwindowconstants.h"
#include "controls/chart/window/chartwindowlog.h"
#include "outside/chart2d/chart2d.h"
#include "platform/dialogs.h"
#include "platform/printfile.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPrinter>

namespace halv::chart {

namespace {

// Image pixels per screen pixel in each direction: a pane of 400 x 100 is rendered into 1200 x
// 300.
constexpr int kPrintPixelRatio = 3;

} // namespace

// Runs the dialog, prints and passes the outcome to PrintFile. Draw Chart is disabled meanwhile
// and then returned to the state it had, not simply enabled. The focus ends in the symbol box,
// also after a cancel.
void CChartDlg::Print()
{
    QPrinter printer;
    PrintDialogOptions options;
    options.flags = PD_NOPAGENUMS | PD_NOSELECTION | PD_HIDEPRINTTOFILE;
    if (Dialogs::print(this, printer, options) != IDOK) {
        SymbolBox()->setFocus();
        return;
    }
    PrintFile file(printer);
    const bool drawChart = Command(ID_DRAW_CHART)->isEnabled();
    Command(ID_DRAW_CHART)->setEnabled(false);
    SetStatus(0, QString::fromLatin1(kPrinting));
    const bool drawn = PrintChart(printer);
    Command(ID_DRAW_CHART)->setEnabled(drawChart);
    SetStatus(0, QString::fromLatin1(kReady));
    file.Finish(this, drawn);
    SymbolBox()->setFocus();
}

// Returns false when the document cannot be started, otherwise what ending the painter reports.
bool CChartDlg::PrintChart(QPrinter& printer)
{
    printer.setDocName(QString::fromLatin1(kPrintDocument));
    QPainter painter;
    if (!painter.begin(&printer)) {
        qCWarning(lcChartWindow) << "the chart could not be printed: the document did not start";
        return false;
    }
    {
        const int panes = m_resizer.PaneCount();
        // The picture is as wide as the price pane and as high as all displayed panes together.
        QSize picture(m_panes[0]->width(), 0);
        for (int k = 0; k < panes; ++k)
            picture.rheight() += m_panes[size_t(k)]->height();
        const QRect page = painter.viewport();
        QFont font(QString::fromLatin1(kPrintFont));
        font.setStyleHint(QFont::Serif);
        font.setPointSizeF(kPrintFontPoints);
        painter.setFont(font);
        // Measured against the printer, so the height is in the page's units and not the screen's.
        const int line = QFontMetrics(font, &printer).height();
        const QString kind = m_settings.dataType == CHistChartDrawManager::Minute
                                 ? QString::fromLatin1(kMinuteChartFormat).arg(IntervalMinutes())
                                 : QString::fromLatin1(kDataKinds[size_t(m_settings.dataType)]);
        painter.drawText(QRect(page.left(), page.top(), page.width(), line), Qt::AlignHCenter | Qt::TextExpandTabs,
                         CChartPrintLayout::Title(m_symbol, kind, QDateTime::currentDateTime()));
        // Two text lines are kept free at the top, the title and a blank one: with a line of 50 on
        // a page of 3000, the chart gets 2900 from 100 down.
        const QRect area(page.left(), page.top() + 2 * line, page.width(), page.height() - 2 * line);
        const QRect target = CChartPrintLayout::Fit(picture, area);
        // A picture without width gives scale 0, which skips the loop and leaves only the title.
        const double scale = picture.width() > 0 ? double(target.width()) / picture.width() : 0;
        // Kept as a double so that rounding does not add up into gaps between the panes.
        double top = target.top();
        for (int k = 0; k < panes && scale > 0; ++k) {
            CChart2D* pane = m_panes[size_t(k)];
            const double h = pane->height() * scale;
            // Each pane renders as on the screen, finer, and is scaled onto
            // the page; its texts keep their size against the chart.
            QImage image(pane->size() * kPrintPixelRatio, QImage::Format_RGB32);
            // With the ratio set, Render draws in the pane's own coordinates and still fills the
            // larger image.
            image.setDevicePixelRatio(kPrintPixelRatio);
            {
                // The inner scope ends this painter before the image is drawn onto the page.
                QPainter p(&image);
                pane->Render(p, QRect(QPoint(0, 0), pane->size()));
            }
            painter.drawImage(QRectF(target.left(), top, target.width(), h), image);
            top += h;
        }
    }
    return painter.end();
}

} // namespace halv::chart
