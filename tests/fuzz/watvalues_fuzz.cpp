// Fuzz target of the list file's value readers. The first byte picks the
// value ("Symbols=", "Columns=", "Formatting=", "Annotations=", "Notes="); the
// rest is its text. Whatever is read must write back to a text that reads
// into the same tables.
#include "fuzzcheck.h"
#include "quoteboard/core/listtables.h"
#include "quoteboard/core/quoteboardconstants.h"

#include <QString>

#include <cstdint>
#include <utility>

using namespace halv;

namespace {

// once: the text written after one read reads back to the same text.
// Otherwise from the second write on (hidden row numbers are not written).
template <class Read, class Write>
void CheckRoundTrip(const QString& text, Read&& read, Write&& write, bool once = true)
{
    QString written = text;
    QString previous;
    for (int pass = 0; pass < 3; ++pass) {
        CListTables tables;
        read(tables, written);
        previous = std::exchange(written, write(tables));
        if (pass == 1 && once)
            Check(written == previous);
    }
    Check(written == previous);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size == 0)
        return 0;
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(bytes) + 1, qsizetype(size - 1));
    switch (bytes[0] % 5) {
    case 0:
        CheckRoundTrip(
            text, [](CListTables& t, const QString& s) { t.symbols.ParseSymbols(s); },
            [](CListTables& t) {
                for (const auto& [row, symbol] : t.symbols.RowIndex())
                    Check(row >= 1 && row <= qb::kMaxRow && !symbol.isEmpty());
                return t.symbols.FormatSymbols();
            });
        break;
    case 1:
        CheckRoundTrip(
            text, [](CListTables& t, const QString& s) { t.columns.Read(s); },
            [](CListTables& t) {
                for (int p = 0; p < t.columns.GetCount(); ++p)
                    Check(t.columns.GetPosition(t.columns.GetIdAt(p)) == p);
                return t.columns.Write();
            },
            false);
        break;
    case 2:
        CheckRoundTrip(
            text, [](CListTables& t, const QString& s) { t.settings.ReadFormatting(s); },
            [](CListTables& t) {
                Check(t.settings.MaxRow() <= qb::kMaxRow && t.settings.MaxColumn() <= qb::kMaxColumn);
                Check(t.settings.GetPrecision(0, 0) >= 0 && t.settings.GetPrecision(0, 0) <= qb::kMaxPrecision);
                return t.settings.WriteFormatting();
            });
        break;
    case 3:
        CheckRoundTrip(
            text, [](CListTables& t, const QString& s) { t.invalidSymbols.ReadAnnotationsText(s); },
            [](CListTables& t) {
                for (const auto& [row, text] : t.annotations.Texts())
                    Check(row >= 1 && row <= qb::kMaxRow && !text.isEmpty());
                return t.annotations.WriteAnnotations();
            });
        break;
    default:
        CheckRoundTrip(
            text, [](CListTables& t, const QString& s) { t.notes.ReadNotes(s); },
            [](CListTables& t) { return t.notes.WriteNotes(); });
        break;
    }
    return 0;
}
