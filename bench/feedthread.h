#pragma once

// nyrolink's service on a thread of its own, for benchmarks that read it over
// loopback, every port a free one of its own: the feed's four, the servers
// of its list (mail relay, scan login) and the upgrade hosts, so a run
// beside a running suite takes none of the suite's.

#include "bench/loopback.h"
#include "feedwire/suiteconstants.h"
#include "nyrolink/feedservice.h"
#include "platform/registrystore.h"

#include <QSemaphore>
#include <QThread>

#include <benchmark/benchmark.h>

#include <functional>

namespace benchloop {

class FeedThread : public QThread {
public:
    explicit FeedThread(const std::function<void(nyro::FeedOptions&)>& setup)
    {
        const std::vector<quint16> ports = freePorts(8);
        m_options.level1Port = ports[0];
        m_options.level2Port = ports[1];
        m_options.adminPort = ports[2];
        m_options.lookupPort = ports[3];
        m_options.serverPorts[halv::kMailRelayServerEntry] = ports[4];
        m_options.serverPorts[halv::kScanLoginServerEntry] = ports[5];
        // The upgrade hosts read theirs from the run's own settings file.
        halv::RegistryStore::writeString(halv::RegRoot::CurrentUser, halv::kSuiteUpgradeKey,
                                         halv::kUpgradeFirstPortValue, QString::number(ports[6]));
        halv::RegistryStore::writeString(halv::RegRoot::CurrentUser, halv::kSuiteUpgradeKey,
                                         halv::kUpgradeSecondPortValue, QString::number(ports[7]));
        m_options.newsInterval = 0;
        setup(m_options);
    }

    ~FeedThread() override
    {
        quit();
        wait();
    }

    const nyro::FeedOptions& options() const { return m_options; }

    // Starts the service and waits until it listens; false when it could not
    // (a benchmark that went on would wait for lines that never come).
    bool startListening()
    {
        start();
        m_ready.acquire();
        return m_listening;
    }

    // Starts the service and connects a blocking socket to one of its ports;
    // -1, with the run marked as failed, when either does not happen.
    int startAndConnect(benchmark::State& state, quint16 nyro::FeedOptions::*port)
    {
        if (!startListening()) {
            state.SkipWithError("the feed did not start");
            return -1;
        }
        const int fd = connectTo(m_options.*port);
        if (fd < 0)
            state.SkipWithError("no connection to the feed");
        return fd;
    }

    void run() override
    {
        nyro::FeedService service(m_options);
        m_listening = service.start() == nyro::FeedService::StartResult::Ok;
        m_ready.release();
        if (m_listening)
            exec();
    }

private:
    nyro::FeedOptions m_options;
    QSemaphore m_ready;
    bool m_listening = false;
};

} // namespace benchloop
