// Fuzz target of the level-1 line dispatch: bytes go through the socket's
// line assembly into a store that watches a few symbols. The first byte sets
// the receive size, so lines are cut at every place. Checks that the kept
// bytes stay inside the buffer and that the watched records keep sound
// states and their own symbols.
#include "datalayer/l1datastore.h"
#include "fuzzcheck.h"
#include "fuzznames.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>

using namespace halv;

namespace {

// The key answer is a setting: read it from a scratch registry, never the user's.
const bool g_scratchRegistry = [] {
    char dir[] = "/tmp/halv-fuzz-XXXXXX";
    if (mkdtemp(dir))
        setenv("HALV_REGISTRY", (std::string(dir) + "/registry.db").c_str(), 1);
    return true;
}();

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size == 0)
        return 0;
    static const FuzzNames names;
    CL1DataStore store;
    store.Socket().SetNameResolver(&names);
    store.SetPaintPoster([](Hwnd, MsgId, WParam, LParam) {});
    const std::string keyOk = "S,KEYOK\n"; // watches without a link
    store.Socket().AssembleLines(keyOk.data(), keyOk.size());
    store.SetTradeCapacity(bytes[0] & 0x80 ? 3 : 0);
    const char* const watched[] = {"IBM", "IBM--CHX", "MSFT"};
    for (size_t i = 0; i < std::size(watched); ++i)
        store.Watch(watched[i], Hwnd{0x100u + i});

    const size_t piece = 1 + (bytes[0] & 0x7f) * 37;
    const char* data = reinterpret_cast<const char*>(bytes) + 1;
    size_t left = size - 1;
    while (left > 0) {
        const size_t n = left < piece ? left : piece;
        store.Socket().AssembleLines(data, n);
        Check(store.Socket().KeptBytes() >= 0 && store.Socket().KeptBytes() < CL1DataSocket::kBufferSize);
        data += n;
        left -= n;
    }
    for (const char* symbol : {"IBM", "MSFT"}) {
        CL1SymbolRec* record = nullptr;
        Check(store.LookupSymbol(symbol, record));
        Check(record->symbol() == symbol);
        const sQuoteRec& q = record->Quote();
        Check(q.tick.value.size() <= 10);
        CheckState(q.bid);
        CheckState(q.change);
        CheckState(q.tickDirection);
        Check(record->TradeCount() <= record->TradeCapacity());
        Check(record->HasWindows());
    }
    return 0;
}
