/*
 * Gathers a symbol's level-1 and level-2 records into one DepthReportData, has DepthReportHtml
 * turn it into HTML and prints that. Print runs the chain: dialog, BuildHtml, PrintHtml, then
 * PrintFile, which turns the outcome into the result. The settings are held by reference and must
 * outlive this object, while the colour choice is read once, at construction.
 */
#include "controls/depth/window/l2reportprinter.h"

#include "common/usecolorprinting.h"
#include "controls/depth/engine/depthreporthtml.h"
#include "datalayer/l1datastore.h"
#include "datalayer/l1symbolrec.h"
#include "datalayer/l2datastore.h"
#include "platform/dialogs.h"
#include "platform/printfile.h"

#include <QPrinter>
#include <QTextDocument>

namespace halv::depth {

CL2ReportPrinter::CL2ReportPrinter(const CL2Settings& settings)
    : m_settings(settings), m_colorPrinting(ReadUseColorPrinting())
{
}

QString CL2ReportPrinter::BuildHtml(const QString& symbol) const
{
    const std::string key = symbol.toStdString();
    DepthReportData data;
    data.symbol = symbol;
    sQuoteRec quote;
    sFundamentalRec fundamentals;
    std::vector<sTimeAndSalesRec> trades;
    CL1SymbolRec* level1 = nullptr;
    CL1DataStore& l1 = CL1DataStore::Instance();
    if (l1.LookupSymbol(key, level1) && level1) {
        l1.GetQuote(key, quote);
        l1.GetFundamentals(key, fundamentals);
        trades = level1->Trades();
        // These pointers lead to locals of this method, which stay alive until Build has returned
        // its HTML. They are set only when a level-1 record was found.
        data.quote = &quote;
        data.fundamentals = &fundamentals;
        data.trades = &trades;
    }
    CL2DataStore& l2 = CL2DataStore::Instance();
    CL2SymbolRec* book = nullptr;
    if (l2.LookupSymbol(key, book))
        data.book = book;
    data.serverTime = l2.GetServerTime();
    data.marketOpen = l2.IsMarketOpen();
    return DepthReportHtml::Build(data, m_settings, m_colorPrinting);
}

bool CL2ReportPrinter::PrintHtml(const QString& html, QPrinter& printer)
{
    QTextDocument document;
    document.setHtml(html);
    document.print(&printer);
    // QTextDocument::print returns nothing, so a failure can only be read from the printer's state
    // afterwards.
    return printer.printerState() != QPrinter::Error;
}

bool CL2ReportPrinter::Print(const QString& symbol, QWidget* parent)
{
    m_symbol = symbol;
    if (m_symbol.isEmpty())
        return true;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_symbol + QStringLiteral(" Market Depth"));
    PrintDialogOptions options;
    options.flags = PD_NOSELECTION | PD_NOPAGENUMS;
    if (Dialogs::print(parent, printer, options) != IDOK)
        return true;
    PrintFile file(printer);
    return file.Finish(parent, PrintHtml(BuildHtml(m_symbol), printer), QStringLiteral("Market Depth"));
}

} // namespace halv::depth
