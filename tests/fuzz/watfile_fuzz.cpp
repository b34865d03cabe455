// Fuzz target of the list file. The first byte picks the reader: the
// document's reading loop (and with it every line's reader), the older INI
// form, a formula, or "Alerts="; the rest is the input. Whatever is read
// writes a file of 19 lines and the lines it kept, which reads back to the
// same text and keeps the same lines.
#include "fuzzcheck.h"
#include "quoteboard/listfixture.h"
#include "quoteboard/core/listdocument.h"
#include "quoteboard/core/quoteboardfilemanager.h"

#include <QBuffer>
#include <QString>

#include <cstdint>

using namespace halv;

namespace {

using halvtest::List;

void CheckWrittenFile(List& list)
{
    const QByteArray bytes = list.files.BuildListBytes();
    Check(bytes.count("\r\n") >= 19);
    List again;
    again.Read(bytes);
    // What was kept comes back as it was kept, and is told alike.
    Check(again.doc.keptLines == list.doc.keptLines);
    Check(again.files.LastRead().linesNotUnderstood == list.files.LastRead().linesNotUnderstood);
    Check(again.files.LastRead().olderLinesKept == list.files.LastRead().olderLinesKept);
    const QString second = again.files.BuildListText();
    List third;
    third.Read(again.files.BuildListBytes());
    Check(third.files.BuildListText() == second);
    Check(third.files.BuildListBytes() == again.files.BuildListBytes());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray data(reinterpret_cast<const char*>(bytes) + 1, qsizetype(size - 1));
    List list;
    switch (bytes[0] % 4) {
    case 0:
        list.Read(data);
        CheckWrittenFile(list);
        break;
    case 1:
        list.files.ImportIniText(data);
        CheckWrittenFile(list);
        break;
    case 2: {
        list.doc.tables.symbols.ParseSymbols(u"IBM:1,;MSFT:2,;");
        list.doc.tables.columns.ApplyNameList(u"Symbol;Last;Bid;Mine;");
        const QString formula = QString::fromLatin1(data);
        list.doc.formulas.SetFormula(3, 2, formula);
        list.doc.formulas.SetFormula(3, 4, formula);
        const int status = list.doc.formulas.GetStatus(3, 2);
        Check(status >= 0 && status <= 5);
        Check(!list.doc.formulas.GetFormulaCellText(3, 2, 2).isEmpty());
        list.doc.formulas.ShiftFormulaRows(1, true, 2);
        list.doc.formulas.MoveFormulaRow(5, 1);
        Check(list.doc.formulas.HasFormulaAt(1, 2) && list.doc.formulas.HasFormulaAt(1, 4));
        break;
    }
    default: {
        list.doc.alerts.ReadAlerts(QString::fromLatin1(data));
        const QString written = list.doc.alerts.WriteAlerts();
        List again;
        again.doc.alerts.ReadAlerts(written);
        Check(again.doc.alerts.WriteAlerts() == written);
        break;
    }
    }
    return 0;
}
