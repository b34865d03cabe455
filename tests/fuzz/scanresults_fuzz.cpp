// Fuzz target of the scan server's result lines and the level-1 and
// fundamental lines that fill their rows: one line per input line, its first
// byte choosing the kind (below 0x40 a result list, below 0x80 a level-1
// update, below 0xC0 a fundamental line; any other a result list with that
// byte). Checks that the ranked list never passes the row limit, that a
// watched symbol is never watched twice without an unwatch between, and that
// every listed symbol could reach a feed command.
#include "fuzzcheck.h"

#include "scanner/engine/scanconstants.h"
#include "scanner/engine/scanresults.h"
#include "scanner/engine/scanresultslistener.h"

#include "feedwire/feedsymbol.h"

#include <QSet>
#include <cstdint>
#include <string_view>

using namespace halv::scan;

namespace {

class CheckingListener : public ScanResultsListener {
public:
    void Watch(const QString& symbol) override
    {
        Check(halv::IsSafeFeedSymbol(symbol.toStdString()));
        Check(!m_watched.contains(symbol));
        m_watched.insert(symbol);
    }
    void Unwatch(const QString& symbol) override
    {
        Check(halv::IsSafeFeedSymbol(symbol.toStdString()));
        m_watched.remove(symbol);
    }
    void RowChanged(const QString&) override {}
    void AllChanged() override {}
    void FitColumns() override {}

private:
    QSet<QString> m_watched;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    ScanResults results;
    CheckingListener listener;
    results.SetRowCount(10, listener);
    std::string_view data(reinterpret_cast<const char*>(bytes), size);
    while (!data.empty()) {
        const size_t lf = data.find('\n');
        std::string_view line = data.substr(0, lf);
        data.remove_prefix(lf == std::string_view::npos ? data.size() : lf + 1);
        const unsigned char kind = line.empty() ? 0 : static_cast<unsigned char>(line.front());
        if (kind < 0xC0 && !line.empty())
            line.remove_prefix(1);
        if (kind >= 0x40 && kind < 0x80) {
            results.OnLevel1Update(line, listener);
        } else if (kind >= 0x80 && kind < 0xC0) {
            const std::string_view symbol = line.substr(0, line.find(','));
            results.OnFundamentalUpdate(QString::fromLatin1(symbol), line, listener);
        } else {
            results.OnScanResult(line, listener);
        }
        Check(results.CurrentList().size() <= kMaxRowCount);
        for (const QString& s : results.CurrentList())
            Check(s.isEmpty() || ScanResults::IsUsableSymbol(s));
        for (int column = -1; column <= kScanFieldCount; ++column)
            results.GetRowField(results.GetResultSymbol(0), column);
    }
    return 0;
}
