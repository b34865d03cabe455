// Every reader of the feed's start-up ports, through its public entry, over
// one table of stored values: a reader that drifts from the rule fails here.
#include "common/halvports.h"
#include "common/listedmarkets.h"
#include "datalayer/l1datastore.h"
#include "datalayer/l2datastore.h"
#include "feedwire/feedports.h"
#include "feedwire/suiteconstants.h"
#include "nyrolink/feedoptions.h"
#include "nyrolink/startupports.h"
#include "outside/corewell/corewell.h"
#include "outside/news/newsfeed.h"
#include "outside/symbollookup/symbollookupserver.h"
#include "platform/registrystore.h"
#include "support/threadedlookupfeed.h"
#include "support/testenv.h"

#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <optional>
#include <tuple>

using namespace halv;

namespace {

// Stores one registry value after another for a feed port and checks that the readers of that port
// agree on the answer and on what they leave in the registry. kReaders wraps each public entry in
// the same call, storedCases lists the values with the port each must give, and the parameterized
// test runs each reader against each value. Readers that return no port are tested apart: they
// connect, and a local feed must receive their request. The tests share the start-up key under the
// current user, so each step writes the value it needs before it reads.
struct Reader {
    const char* name;
    std::vector<FeedPort> ports; // the ports this reader reads
    std::function<quint16(FeedPort)> read;
};

// nyrolink refuses to start on port 0; its answer counts as 0 then.
quint16 readByFeedOptions(FeedPort port)
{
    nyro::FeedOptions options;
    QString error;
    // The four ports are read together and one refusal fails them all, so the answer for one port
    // means something only while the other three are readable. The test below stores 7000 in them
    // for that reason.
    if (!options.readRegistryPorts(&error))
        return 0;
    const quint16 ports[] = {options.level1Port, options.level2Port, options.lookupPort, options.adminPort};
    // The port is used as an index, so this order must follow the values of FeedPort.
    return ports[size_t(port)];
}

const std::vector<FeedPort> kAll = {FeedPort::Level1, FeedPort::Level2, FeedPort::Lookup, FeedPort::Admin};

// A new reader needs only a row here, as the test rows are counted from this array. Corewell and
// SymbolLookupServer ignore the argument, because they read one port and list only that one.
const Reader kReaders[] = {
    {"FeedPorts", kAll, [](FeedPort p) { return FeedPorts::read(p); }},
    {"CHalvPorts", kAll,
     [](FeedPort p) {
         const FeedPorts::Entry& e = FeedPorts::entry(p);
         // The default goes in both as text and as number. The named QByteArray keeps the text
         // alive while GetPort uses the pointer.
         const QByteArray text = QByteArray::number(e.defaultPort);
         return quint16(CHalvPorts().GetPort(e.valueName, text.constData(), e.defaultPort));
     }},
    {"StartupPorts", kAll,
     [](FeedPort p) {
         const FeedPorts::Entry& e = FeedPorts::entry(p);
         return nyro::StartupPorts::read(QString::fromLatin1(e.valueName), e.defaultPort);
     }},
    {"FeedOptions", kAll, readByFeedOptions},
    {"Corewell", {FeedPort::Level1}, [](FeedPort) { return Corewell::GetLevel1Port(); }},
    {"NewsFeed", {FeedPort::Level1, FeedPort::Lookup}, [](FeedPort p) { return NewsFeed::port(p); }},
    {"SymbolLookupServer", {FeedPort::Lookup}, [](FeedPort) { return SymbolLookupServer::lookupPort(); }},
};

struct Stored {
    const char* what; // the row's name
    std::optional<RegValue> value; // nothing: missing
    int port;                      // -1: the default
    bool keeps;                    // the stored value is left as it was
};

// A text is read as its leading number, 0 if it has none, and then cut to 16 bits: 70000 - 65536
// gives 4464, and -1 gives 65535. A wrong type, a missing NUL or too many bytes gives the default
// instead, which is also written back. The limit is 255 bytes with the NUL: 4 digits, 250 blanks
// and the NUL still pass. The name is a parameter because each RegValue carries the name it is
// stored under.
std::vector<Stored> storedCases(const QString& name)
{
    // Holds a plausible port, so a reader that ignored the type and used the four bytes would
    // return 6000 instead of the default.
    const uint32_t number = 6000;
    return {
        {"Missing", std::nullopt, -1, false},
        {"EmptyText", RegValue::fromString(name, ""), 0, true},
        {"Zero", RegValue::fromString(name, "0"), 0, true},
        {"TrailingLetter", RegValue::fromString(name, "9101x"), 9101, true},
        {"Past16Bits", RegValue::fromString(name, "70000"), 4464, true},
        {"LeadingBlank", RegValue::fromString(name, " 5009"), 5009, true},
        {"Negative", RegValue::fromString(name, "-1"), 65535, true},
        {"NotANumber", RegValue::fromString(name, "abc"), 0, true},
        {"ExpandableText", RegValue::fromString(name, "6101", REG_EXPAND_SZ_T), 6101, true},
        {"Bytes255", RegValue{name, REG_SZ_T, QByteArray("9201") + QByteArray(250, ' ') + '\0'}, 9201, true},
        {"Dword", RegValue{name, REG_DWORD_T, QByteArray(reinterpret_cast<const char*>(&number), 4)}, -1, false},
        {"Binary", RegValue{name, REG_BINARY_T, QByteArray("6000", 5)}, -1, false},
        {"NoNul", RegValue{name, REG_SZ_T, QByteArray("6000", 4)}, -1, false},
        {"LongerThan255Bytes", RegValue{name, REG_SZ_T, QByteArray(300, '1') + '\0'}, -1, false},
    };
}

} // namespace

// One row per reader and stored value; each reader reads every port it knows.
class StoredPortValue : public ::testing::TestWithParam<std::tuple<size_t, size_t>> {};

TEST_P(StoredPortValue, EveryReaderReadsItAlike)
{
    const Reader& reader = kReaders[std::get<0>(GetParam())];
    for (const FeedPort port : reader.ports) {
        const FeedPorts::Entry& e = FeedPorts::entry(port);
        const QString name = QString::fromLatin1(e.valueName);
        // Copied, not bound by reference, because the vector it comes from is gone at the end of
        // the statement.
        const Stored c = storedCases(name)[std::get<1>(GetParam())];
        const char* label = e.valueName;
        // The first case also finds no key at all.
        RegDeleteTree(HKEY_CURRENT_USER, kFeedStartupKey);
        // Every other port readable, so that only this value decides.
        for (const FeedPorts::Entry& other : FeedPorts::entries())
            RegistryStore::writeString(RegRoot::CurrentUser, kFeedStartupKey, QString::fromLatin1(other.valueName),
                                       QStringLiteral("7000"));
        if (c.value)
            ASSERT_EQ(RegistryStore::writeValue(RegRoot::CurrentUser, kFeedStartupKey, *c.value), kRegSuccess)
                << label;
        else
            RegistryStore::deleteValue(RegRoot::CurrentUser, kFeedStartupKey, name);

        EXPECT_EQ(reader.read(port), c.port < 0 ? e.defaultPort : quint16(c.port)) << label;
        const auto after = RegistryStore::value(RegRoot::CurrentUser, kFeedStartupKey, name);
        // A value must exist after the read even in the Missing row, since the reader is expected
        // to store the default there.
        ASSERT_TRUE(after) << label;
        // A value that was used must keep its exact bytes, odd ones such as "9101x" included.
        // Otherwise the default must stand there as decimal text with its NUL.
        if (c.keeps)
            EXPECT_EQ(after->data, c.value->data) << label;
        else
            EXPECT_EQ(after->data, QByteArray::number(e.defaultPort) + '\0') << label;
        // Expandable text that was used keeps its type, while a replaced DWORD or binary value
        // turns into plain text.
        EXPECT_EQ(after->type, c.keeps ? c.value->type : uint32_t(REG_SZ_T)) << label;
    }
}

// Crosses the readers with the stored values. The empty name given to storedCases does no harm, as
// only the number of rows and their labels are used here; a row is then called, for example,
// Corewell_Dword.
INSTANTIATE_TEST_SUITE_P(Rows, StoredPortValue,
                         ::testing::Combine(::testing::Range<size_t>(0, std::size(kReaders)),
                                            ::testing::Range<size_t>(0, storedCases(QString()).size())),
                         [](const ::testing::TestParamInfo<std::tuple<size_t, size_t>>& info) {
                             return std::string(kReaders[std::get<0>(info.param)].name) + "_"
                                    + storedCases(QString())[std::get<1>(info.param)].what;
                         });

// The readers that only show their port by connecting to it: each must reach
// a feed on the port that the rule gives for a text with a leading blank, a
// trailing letter or more than 16 bits.
TEST(FeedPortReaders, ConnectingReadersReachThePortTheRuleGives)
{
    // The feed answers any request with an end message, so a lookup that waits for its reply can
    // finish.
    ThreadedLookupFeed feed([](const std::string&) { return std::string("!ENDMSG!,\r\n"); });
    const quint16 port = feed.port();
    ASSERT_NE(port, 0);
    struct Connecting {
        const char* name;
        FeedPort port;
        std::function<void()> connect;
    };
    // Each call builds a new object, so no link or port from the text before is carried over.
    const Connecting readers[] = {
        {"CL1DataStore", FeedPort::Level1, [] { CL1DataStore().Connect(); }},
        {"CL2DataStore", FeedPort::Level2, [] {
             CL2DataStore store;
             store.Connect();
         }},
        {"CLookupSystemInfo", FeedPort::Lookup, [] { CListedMarkets().GetShortName(5); }},
    };
    // If the feed listened on 40000, the texts would be " 40000", "40000x" and "105536", and the
    // last gives 40000 again once cut to 16 bits.
    const QString texts[] = {QStringLiteral(" %1").arg(port), QStringLiteral("%1x").arg(port),
                             QString::number(int(port) + 65536)};
    size_t connections = 0;
    for (const Connecting& reader : readers) {
        for (const QString& text : texts) {
            RegistryStore::writeString(RegRoot::CurrentUser, kFeedStartupKey,
                                       QString::fromLatin1(FeedPorts::entry(reader.port).valueName), text);
            reader.connect();
            // What is counted is requests, not accepted links, so a reader passes only when it has
            // also sent something to the feed.
            EXPECT_TRUE(QTest::qWaitFor([&] { return feed.requests().size() > connections; }, halvtest::kWaitLimitMs))
                << reader.name << " \"" << text.toStdString() << "\"";
            // Taken afresh from the feed, because one reader may send several requests and these
            // must not count for the next step.
            connections = feed.requests().size();
        }
    }
}
