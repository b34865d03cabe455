/*
 * Leads the user from the empty check through the options and file dialogs to the written file,
 * and reports what went wrong. The list form of Run wraps its cells in a writer and hands over to
 * the general form, which does the asking and writing. Nothing is written, and neither hook runs,
 * when the user cancels.
 */
#include "controls/listdialogs/delimitedsave.h"

#include "controls/listdialogs/csvoptionsdlg.h"
#include "controls/listdialogs/exporttexts.h"
#include "platform/dialogs.h"

namespace halv {

FileDialogOptions DelimitedSave::FileOptions(const QString& fileStem, bool tab, bool append, const QString& title)
{
    FileDialogOptions file;
    file.defaultExt = tab ? QStringLiteral("txt") : QStringLiteral("csv");
    // The stem "IBMTS" becomes "IBMTS.txt" for tab and "IBMTS.csv" for comma.
    file.fileName = fileStem + QLatin1Char('.') + file.defaultExt;
    file.filter = QString::fromLatin1(tab ? kTabFilter : kCommaFilter);
    file.title = !title.isEmpty() ? title : QString::fromLatin1(tab ? kTabTitle : kCommaTitle);
    // Append demands an existing file, to match the exporter's AppendExisting mode. Overwrite
    // needs just an existing folder and asks before replacing a file.
    file.flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR
                 | (append ? OFN_FILEMUSTEXIST : OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT);
    return file;
}

DelimitedSave::Outcome DelimitedSave::Run(QWidget* parent, const QString& fileStem, const QStringList& names,
                                          int rowCount, const DelimitedExport::CellText& cell,
                                          const Hooks& hooks)
{
    return Run(parent, fileStem, rowCount, QString::fromLatin1(kListEmptyText),
               [&](QIODevice& out, const DelimitedExport& format) {
                   // The list may have grown while the dialogs were open: rowCount may say 100 and
                   // freeze 103, and then 103 rows are written. Without the hook, rowCount stands.
                   const int rows = hooks.freeze ? hooks.freeze() : rowCount;
                   const bool ok = format.WriteTo(out, names, rows, cell);
                   // Runs after a failed write as well, so the list does not stay frozen.
                   if (hooks.thaw)
                       hooks.thaw();
                   return ok;
               });
}

DelimitedSave::Outcome DelimitedSave::Run(QWidget* parent, const QString& fileStem, int rowCount,
                                          const QString& emptyText, const DelimitedExport::Writer& writer)
{
    // Checked first, so the user is not led through two dialogs for an empty list.
    if (rowCount < 1) {
        Dialogs::afxMessageBox(emptyText);
        return Outcome::Empty;
    }
    CCSVOptionsDlg options(parent);
    if (options.DoModal() != IDOK)
        return Outcome::Cancelled;
    const bool tab = options.m_delimiter == CCSVOptionsDlg::kTab;
    const bool append = options.m_writeMode == CCSVOptionsDlg::kAppend;

    const auto path = Dialogs::getSaveFileName(parent, FileOptions(fileStem, tab, append));
    if (!path)
        return Outcome::Cancelled;

    // The name is used as given: a plain file path, never a command.
    const DelimitedExport exporter(options.m_delimiter, options.m_includeNames == 1, append);
    QString why;
    // Refused and WriteFailed show the reason in why, while OpenFailed has a fixed text.
    switch (exporter.Write(*path, writer, &why)) {
    case DelimitedExport::Result::Ok:
        return Outcome::Saved;
    case DelimitedExport::Result::OpenFailed:
        Dialogs::afxMessageBox(QString::fromLatin1(kCouldNotCreateText));
        return Outcome::Failed;
    case DelimitedExport::Result::Refused:
        Dialogs::afxMessageBox(why, MB_OK | MB_ICONEXCLAMATION);
        return Outcome::Failed;
    case DelimitedExport::Result::WriteFailed:
        Dialogs::afxMessageBox(QString::fromLatin1(kCouldNotWriteText).arg(why), MB_OK | MB_ICONEXCLAMATION);
        return Outcome::Failed;
    }
    // Reached only by a value outside the four cases, and keeps a result on every path.
    return Outcome::Failed;
}

} // namespace halv
