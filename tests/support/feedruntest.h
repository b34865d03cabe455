#pragma once

#include "feedwire/suiteconstants.h"
#include "platform/registrystore.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace halvtest {

// A test of the feed as the suite runs it: the machine's zone is the test's
// own (New York by default, where machine times are the exchange's; none
// leaves the machine's own until the test sets one), and the notes a run
// leaves for the next start are forgotten before and after it.
class FeedRunTest : public ::testing::Test {
protected:
    explicit FeedRunTest(const char* zone = "America/New_York") : m_zone(zone) {}
    void SetUp() override
    {
        const char* tz = std::getenv("TZ");
        m_tz = tz ? std::optional<std::string>(tz) : std::nullopt;
        if (m_zone)
            setZone(m_zone);
        forgetRuns();
    }
    void TearDown() override
    {
        forgetRuns();
        if (m_tz)
            qputenv("TZ", QByteArray::fromStdString(*m_tz));
        else
            qunsetenv("TZ");
        tzset();
    }
    static void setZone(const char* zone)
    {
        qputenv("TZ", zone);
        tzset();
    }
    static void forgetRuns()
    {
        for (const QString& value : {halv::kDemoSessionValue, halv::kDemoStreamedValue, halv::kDemoNewsValue})
            halv::RegistryStore::deleteValue(halv::RegRoot::CurrentUser, halv::kFeedStartupKey, value);
        // The days served, in whatever slots they were kept.
        for (const QString& name : halv::RegistryStore::valueNames(halv::RegRoot::CurrentUser, halv::kFeedStartupKey))
            if (name.startsWith(halv::kDemoPastSessionValue, Qt::CaseInsensitive) ||
                name.startsWith(halv::kDemoPastStreamedValue, Qt::CaseInsensitive))
                halv::RegistryStore::deleteValue(halv::RegRoot::CurrentUser, halv::kFeedStartupKey, name);
        for (const QString& parts : {halv::kDemoStreamedPartValue, halv::kDemoNewsPartValue})
            for (int n = 1; halv::RegistryStore::deleteValue(halv::RegRoot::CurrentUser, halv::kFeedStartupKey,
                                                             parts + QString::number(n)) == halv::kRegSuccess;
                 ++n) {
            }
    }

private:
    const char* m_zone;
    std::optional<std::string> m_tz;
};

} // namespace halvtest
