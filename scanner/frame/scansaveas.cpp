/*
 * Writes the document's result rows to a text file the user picks. The row check comes first, then
 * the options dialog, whose delimiter and write mode shape the file dialog after it; then the
 * whole text is built in memory and written in one go. Every way out returns an Outcome, and a
 * failure has shown its message box by then.
 */
#include "scanner/frame/scansaveas.h"

#include "scanner/doc/marketscandoc.h"
#include "scanner/doc/scanlog.h"
#include "scanner/engine/scanconstants.h"

#include "common/delimitedtextfile.h"
#include "controls/listdialogs/csvoptionsdlg.h"
#include "controls/listdialogs/delimitedsave.h"
#include "platform/dialogs.h"

#include <QApplication>
#include <QIODevice>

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

    // Overwriting replaces the file only once the new one is whole.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QByteArray text = doc.ExportText(tab ? QLatin1Char('\t') : QLatin1Char(','), options.m_includeNames == 1);
    QString why;
    // The callback reports success only if the device took every byte; a short write or the -1 of
    // an error gives false.
    const auto result = DelimitedTextFile::Write(
        *path, append ? DelimitedTextFile::Mode::AppendExisting : DelimitedTextFile::Mode::Overwrite,
        [&text](QIODevice& out) { return out.write(text) == text.size(); }, lcScanner(), &why,
        DelimitedTextFile::Encoding::Latin1);
    // The wait cursor is set and restored once, with no return in between, and is gone before a
    // message box asks for a click.
    QApplication::restoreOverrideCursor();
    if (result == DelimitedTextFile::Result::OpenFailed) {
        Dialogs::afxMessageBox(kExportOpenErrorText.arg(*path));
        return Outcome::Failed;
    }
    if (result == DelimitedTextFile::Result::Refused) {
        Dialogs::afxMessageBox(why, MB_OK | MB_ICONEXCLAMATION);
        return Outcome::Failed;
    }
    if (result != DelimitedTextFile::Result::Ok) {
        Dialogs::afxMessageBox(kExportWriteErrorText.arg(*path, why));
        return Outcome::Failed;
    }
    return Outcome::Saved;
}

} // namespace halv::scan
