#pragma once

// A fixture hosting nyrolink's service in the test process on free ports,
// on a manual clock without headlines.

#include "support/testenv.h"

#include "nyrolink/feedservice.h"

#include <gtest/gtest.h>

#include <memory>

class ManualFeedTest : public ::testing::Test {
protected:
    void Start(const QString& start = {}, uint64_t seed = 1, qint64 maxQueue = 8 << 20)
    {
        opts.level1Port = halvtest::freePort();
        opts.level2Port = halvtest::freePort();
        opts.adminPort = halvtest::freePort();
        opts.lookupPort = halvtest::freePort();
        opts.manualClock = true;
        opts.newsInterval = 0;
        opts.start = start;
        opts.seed = seed;
        opts.maxQueue = maxQueue;
        service = std::make_unique<nyro::FeedService>(opts);
        ASSERT_EQ(service->start(), nyro::FeedService::StartResult::Ok);
    }

    nyro::FeedOptions opts;
    std::unique_ptr<nyro::FeedService> service;
};
