#pragma once

#include "feedwire/suiteconstants.h"
#include "nyrolink/servedday.h"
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
// own (New York, where machine times are the exchange's), and the notes a
// run leaves for the next start are forgotten before and after it.
class FeedRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tz = std::getenv("TZ");
        m_tz = tz ? std::optional<std::string>(tz) : std::nullopt;
        qputenv("TZ", "America/New_York");
        tzset();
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
    static void forgetRuns()
    {
        for (const QString& value : {halv::kDemoSessionValue, halv::kDemoStreamedValue, halv::kDemoPastSessionValue,
                                     halv::kDemoPastStreamedValue})
            halv::RegistryStore::deleteValue(halv::RegRoot::CurrentUser, halv::kFeedStartupKey, value);
        for (int slot = 1; slot <= nyro::ServedDay::kDaysKept; ++slot)
            for (const QString& value : {nyro::ServedDay::sessionValue(slot), nyro::ServedDay::streamedValue(slot)})
                halv::RegistryStore::deleteValue(halv::RegRoot::CurrentUser, halv::kFeedStartupKey, value);
    }

private:
    std::optional<std::string> m_tz;
};

} // namespace halvtest
