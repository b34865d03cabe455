// A chain on view and its lookup link against a peer the test plays: what
// comes on the link with no request out (random bytes, history lines, a
// second chain) leaves the chain as it is; the next request, on a new link,
// is answered.
#include "controls/optionchains/window/callsgrid.h"
#include "controls/optionchains/window/optchainsmaindlg.h"
#include "controls/optionchains/window/putsgrid.h"

#include "feedwire/feedports.h"
#include "feedwire/suiteconstants.h"
#include "platform/registrystore.h"
#include "support/testenv.h"

#include <QComboBox>
#include <QLabel>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <utility>

using namespace halv;
using namespace halv::optionchains;

namespace {

QStringList rowSymbols(CGridCtrl* grid)
{
    QStringList symbols;
    for (int row = 1; row < grid->GetRowCount(); ++row)
        symbols << grid->GetItemText(row, 0);
    return symbols;
}

class ChainUnasked : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The level-1 link goes to a peer that stays silent.
        for (auto [server, port] : {std::pair{&lookup, FeedPort::Lookup}, std::pair{&level1, FeedPort::Level1}}) {
            ASSERT_TRUE(server->listen(QHostAddress::LocalHost, 0));
            RegistryStore::writeString(RegRoot::CurrentUser, kFeedStartupKey,
                                       QString::fromLatin1(FeedPorts::entry(port).valueName),
                                       QString::number(server->serverPort()));
        }
        chain = std::make_unique<COptChainsMainDlg>();
        chain->resize(900, 480);
        chain->show();
    }
    // Get Data for the symbol; the peer reads the request and answers it.
    void request(const QString& symbol, const QByteArray& reply)
    {
        chain->SymbolBox()->setEditText(symbol);
        chain->GetData();
        if (!link) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return lookup.hasPendingConnections(); }, halvtest::kWaitLimitMs));
            link.reset(lookup.nextPendingConnection());
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return link->canReadLine(); }, halvtest::kWaitLimitMs));
        EXPECT_TRUE(link->readLine().contains(symbol.toLatin1()));
        send(reply + "!ENDMSG!\n");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !chain->IsWaitCursor(); }, halvtest::kWaitLimitMs));
    }
    void send(const QByteArray& bytes)
    {
        link->write(bytes);
        link->flush();
    }

    QTcpServer lookup;
    QTcpServer level1;
    std::unique_ptr<QTcpSocket> link;
    std::unique_ptr<COptChainsMainDlg> chain;
};

} // namespace

TEST_F(ChainUnasked, BytesAndLinesNobodyAskedForLeaveTheChainShown)
{
    request(QStringLiteral("XYZ"), "XYZ260116C10,XYZ260116C20,:,XYZ260116P10,\n");
    const QStringList calls = rowSymbols(chain->CallsGrid());
    const QStringList puts = rowSymbols(chain->PutsGrid());
    ASSERT_EQ(calls, (QStringList{"XYZ260116C10", "XYZ260116C20"}));
    ASSERT_EQ(puts, QStringList{"XYZ260116P10"});
    const QString status = chain->StatusPart(0)->text();

    // A megabyte of random bytes, history lines, another chain and an end marker.
    QByteArray noise(1 << 20, Qt::Uninitialized);
    QRandomGenerator random(74);
    for (char& c : noise)
        c = char(random.bounded(256));
    send(noise + "\n");
    send("2024-01-05 10:00:00,122.05,100,5000,122.00,122.10,1,a,\n");
    send("ABC260116C10,:,ABC260116P10,\n!ENDMSG!\n");
    // The peer closes the link after all that: the window hears of the
    // close after every line that came before it.
    link->disconnectFromHost();
    ASSERT_TRUE(QTest::qWaitFor([&] { return chain->LookupSocket().Owner() == nullptr; }, halvtest::kWaitLimitMs));
    link.reset();

    EXPECT_EQ(rowSymbols(chain->CallsGrid()), calls);
    EXPECT_EQ(rowSymbols(chain->PutsGrid()), puts);
    EXPECT_EQ(chain->CallsRows().size(), 2);
    EXPECT_FALSE(chain->StatusPart(0)->text().startsWith(QStringLiteral("0 Calls 0 Puts")));
    EXPECT_EQ(chain->StatusPart(0)->text(), status);

    // The next request is answered as ever.
    request(QStringLiteral("ABC"), "ABC260116C10,:,ABC260116P10,ABC260116P20,\n");
    EXPECT_EQ(rowSymbols(chain->CallsGrid()), QStringList{"ABC260116C10"});
    EXPECT_EQ(rowSymbols(chain->PutsGrid()), (QStringList{"ABC260116P10", "ABC260116P20"}));
}
