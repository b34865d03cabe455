// Fuzz target of the snap quote's display formatting: the first line is
// taken as the feed's field-name reply, every other line goes to a window
// of IBM, prices through the suite's own price texts. Checks that writes
// stay inside the 41 x 4 grid and the tick history inside its ten arrows.
#include "controls/snapquote/snapquoteformatter.h"
#include "fuzzcheck.h"
#include "outside/corewell/corewell.h"

#include <QString>
#include <cstdint>
#include <string_view>
#include <vector>

using namespace halv::snapquote;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    CSnapQuoteFormatter formatter([](double v, int code) { return Corewell::FormatPrice(v, code); },
                                  [](unsigned code) { return QString::number(code); });
    formatter.SetSymbol(QStringLiteral("IBM"));
    formatter.SetRawPrices(size % 2 == 0);
    const std::string_view all(reinterpret_cast<const char*>(bytes), size);
    size_t start = 0;
    bool first = true;
    std::vector<SnapQuoteCellWrite> writes;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string_view::npos)
            end = all.size();
        const QString line = QString::fromLatin1(all.data() + start, qsizetype(end - start));
        start = end + 1;
        if (first) {
            first = false;
            for (const auto& [row, column] : formatter.RemapFieldPositions(line))
                Check(row >= 0 && row < kGridRows && column >= 0 && column < kGridColumns);
            continue;
        }
        writes.clear();
        formatter.OnFeedLine(line, writes);
        // A cell may be written twice in a line (a name listed twice); the
        // cache holds the last text written.
        QString last[kGridRows][kGridColumns];
        bool written[kGridRows][kGridColumns] = {};
        for (const SnapQuoteCellWrite& w : writes) {
            Check(w.row >= 0 && w.row < kGridRows && w.column >= 0 && w.column < kGridColumns);
            if (w.text) {
                last[w.row][w.column] = *w.text;
                written[w.row][w.column] = true;
            }
        }
        for (int r = 0; r < kGridRows; ++r)
            for (int c = 0; c < kGridColumns; ++c)
                Check(!written[r][c] || formatter.CachedText(r, c) == last[r][c]);
        Check(formatter.TickHistory().size() <= CSnapQuoteFormatter::kMaxTicks);
    }
    return 0;
}
