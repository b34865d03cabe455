#include "scanner/frame/scansaveas.h"

#include "scanner/doc/marketscandoc.h"
#include "scanner/doc/scanlog.h"
#include "scanner/engine/scanconstants.h"

#include "controls/listdialogs/csvoptionsdlg.h"
#include "controls/listdialogs/delimitedsave.h"
#include "platform/dialogs.h"

#include <QApplication>
#include <QFile>

namespace halv::scan {

ScanSaveAs::Outcome ScanSaveAs::Run(QWidget* parent, const CMarketScanDoc& doc)
{
    if (doc.RowMapSize() < 1) {
        Dialogs::afxMessageBox(kNothingToSaveText);
        return Outcome::Empty;
    }
    CCSVOptionsDlg options(parent, kExportOptionsCaption);
    if (options.DoModal() != IDOK)
        return Outcome::Cancelled;
    const bool tab = options.m_delimiter == CCSVOptionsDlg::kTab;
    const bool append = options.m_writeMode == CCSVOptionsDlg::kAppend;

    const auto path = Dialogs::getSaveFileName(
        parent, DelimitedSave::FileOptions(kExportFileStem, tab, append, tab ? kExportTabTitle : kExportCommaTitle));
    if (!path)
        return Outcome::Cancelled;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    QFile out(*path);
    const bool opened = out.open(append ? QIODevice::WriteOnly | QIODevice::Append
                                        : QIODevice::WriteOnly | QIODevice::Truncate);
    bool written = false;
    if (opened) {
        const QByteArray text = doc.ExportText(tab ? QLatin1Char('\t') : QLatin1Char(','), options.m_includeNames == 1);
        written = out.write(text) == text.size() && out.flush();
        out.close();
    }
    QApplication::restoreOverrideCursor();
    if (!opened) {
        qCWarning(lcScanner) << "export: cannot open" << *path << out.errorString();
        Dialogs::afxMessageBox(kExportOpenErrorText.arg(*path));
        return Outcome::Failed;
    }
    if (!written) {
        qCWarning(lcScanner) << "export: cannot write" << *path << out.errorString();
        return Outcome::Failed;
    }
    return Outcome::Saved;
}

} // namespace halv::scan
