#include "scanner/frame/scansaveas.h"

#include "scanner/doc/marketscandoc.h"
#include "scanner/doc/scanlog.h"
#include "scanner/engine/scanconstants.h"

#include "controls/listdialogs/csvoptionsdlg.h"
#include "controls/listdialogs/exporttexts.h"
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

    FileDialogOptions file;
    file.defaultExt = tab ? QStringLiteral("txt") : QStringLiteral("csv");
    file.fileName = kExportFileStem + QLatin1Char('.') + file.defaultExt;
    file.filter = QString::fromLatin1(tab ? kTabFilter : kCommaFilter);
    file.title = tab ? kExportTabTitle : kExportCommaTitle;
    file.flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY
                 | (append ? OFN_FILEMUSTEXIST : OFN_OVERWRITEPROMPT);
    const auto path = Dialogs::getSaveFileName(parent, file);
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
