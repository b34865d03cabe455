#pragma once

// nyrolink's service on a thread of its own, for benchmarks that read it over
// loopback; every port free unless the setup gives one.

#include "bench/loopback.h"
#include "nyrolink/feedservice.h"

#include <QThread>

#include <functional>

namespace benchloop {

class FeedThread : public QThread {
public:
    explicit FeedThread(std::function<void(nyro::FeedOptions&)> setup) : m_setup(std::move(setup)) {}

    void run() override
    {
        nyro::FeedOptions o;
        o.level1Port = freePort();
        o.level2Port = freePort();
        o.adminPort = freePort();
        o.lookupPort = freePort();
        o.newsInterval = 0;
        m_setup(o);
        nyro::FeedService service(o);
        if (service.start() != nyro::FeedService::StartResult::Ok)
            return;
        exec();
    }

private:
    std::function<void(nyro::FeedOptions&)> m_setup;
};

} // namespace benchloop
