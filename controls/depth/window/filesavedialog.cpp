/*
 * Takes the user's delimiter and write mode, asks for a target file, and writes the symbol's book
 * and trades to it. accept gathers the choices and the path, then Export fetches the data from the
 * two stores and reports a failure in a message box. Export reads the option members, so they must
 * be set before it runs.
 */
#include "controls/depth/window/filesavedialog.h"

#include "common/delimitedtextfile.h"
#include "controls/depth/engine/depthdelimitedexport.h"
#include "controls/depth/engine/depthlog.h"
#include "controls/listdialogs/exporttexts.h"
#include "datalayer/l1datastore.h"
#include "datalayer/l1symbolrec.h"
#include "datalayer/l2datastore.h"
#include "platform/dialogs.h"

#include <QIODevice>

namespace halv::depth {

namespace {
// Says "Comma Delimited" for tab files too: the text users know.
constexpr char kWriteFailed[] = "Error creating Comma Delimited file.";
} // namespace

CFileSaveDialog::CFileSaveDialog(const QString& symbol, QWidget* parent) : CCSVOptionsDlg(parent), m_symbol(symbol)
{
}

// Symbol ABC gives ABCTS.txt for tabs and ABCTS.csv for any other delimiter.
QString CFileSaveDialog::ProposedName(const QString& symbol, int delimiter)
{
    return symbol + QStringLiteral("TS") + (delimiter == kTab ? QStringLiteral(".txt") : QStringLiteral(".csv"));
}

void CFileSaveDialog::accept()
{
    CCSVOptionsDlg::accept(); // the choices into the members
    const bool tab = m_delimiter == kTab;
    FileDialogOptions options;
    options.fileName = ProposedName(m_symbol, m_delimiter);
    options.defaultExt = tab ? QStringLiteral("txt") : QStringLiteral("csv");
    options.filter = QString::fromLatin1(tab ? kTabFilter : kCommaFilter);
    options.title = QString::fromLatin1(tab ? kTabTitle : kCommaTitle);
    // Appending needs a file that exists and asks no overwrite question; otherwise only the folder
    // must exist, and replacing a file is confirmed first.
    options.flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR |
                    (m_writeMode == kAppend ? OFN_FILEMUSTEXIST : OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT);
    // Cancelling the file dialog yields no path, and nothing is written.
    if (const auto path = Dialogs::getSaveFileName(this, options))
        Export(*path);
}

bool CFileSaveDialog::Export(const QString& path)
{
    const std::string symbol = m_symbol.toStdString();
    CL2SymbolRec* book = nullptr;
    CL2DataStore::Instance().LookupSymbol(symbol, book);
    CL1SymbolRec* level1 = nullptr;
    std::vector<sTimeAndSalesRec> trades;
    // A symbol unknown to the level-1 store passes null to the writer, while a known one without
    // trades passes an empty list, so the two cases stay distinct.
    const bool haveTrades = CL1DataStore::Instance().LookupSymbol(symbol, level1) && level1;
    if (haveTrades)
        trades = level1->Trades();
    const DepthDelimitedExport format(m_delimiter == kTab ? DepthDelimitedExport::Tab : DepthDelimitedExport::Comma,
                                      m_includeNames != 0);
    QString why;
    // The lambda runs inside Write, so the references it captures to the book and trades are still
    // valid.
    const auto result = DelimitedTextFile::Write(
        path, m_writeMode == kAppend ? DelimitedTextFile::Mode::Append : DelimitedTextFile::Mode::Overwrite,
        [&](QIODevice& out) { return format.Write(out, book, haveTrades ? &trades : nullptr); }, lcDepth(), &why,
        DelimitedTextFile::Encoding::Latin1);
    if (result == DelimitedTextFile::Result::Ok)
        return true;
    // A write that fails says why (a full disk), a target that is no file
    // what it is; the file is as it was.
    messageBox(this,
               result == DelimitedTextFile::Result::OpenFailed ? QString::fromLatin1(kCouldNotCreateText)
               : result == DelimitedTextFile::Result::Refused
                   ? why
                   : QString::fromLatin1(kWriteFailed) + QStringLiteral("\n") + why,
               windowTitle(), MB_OK);
    return false;
}

} // namespace halv::depth
