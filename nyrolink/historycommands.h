#pragma once

// History on the lookup port: the ten request lines HTX ... HMX. Each reply
// echoes the request's id (its last field) verbatim at the start of every
// line, lists rows oldest first for direction "1" (newest first for "0"),
// and ends with "<id>,!ENDMSG!,"; an unknown symbol or a bad field answers
// "<id>,E,<text>," first. Replies are streamed a piece at a time.
//
// Rows: ticks "<id>,YYYY-MM-DD HH:MM:SS.ffffff,last,size,volume,bid,ask,
// tickid,basis,market,conditions(hex),"; interval bars "<id>,YYYY-MM-DD
// HH:MM:SS,high,low,open,close,total volume,period volume,"; daily, weekly and
// monthly bars "<id>,YYYY-MM-DD,high,low,open,close,volume,open interest,".
// Datapoints 0 means all; days are calendar days, 1 = today; filter times are
// "HHMMSS"; date-times "YYYYMMDD HHMMSS".

#include "nyrolink/lookupserver.h"

#include <memory>
#include <unordered_map>
#include <string>
#include <string_view>

namespace nyro {

class FeedService;
class HistorySource;

class HistoryCommands {
public:
    // Adds the ten commands to the service's lookup port.
    static void install(FeedService& service);

    HistoryCommands(FeedService& service);
    ~HistoryCommands();

    // holds: the bytes the reply keeps until it is sent.
    LookupServer::ReplyStream reply(std::string_view line, size_t& holds);

    static constexpr size_t kMaxCachedDays = 512;

    // The rows alive now (in the cache or kept by replies under way) and
    // the source's made days.
    size_t heldBytes() const;
    // Lets go of the caches; rows replies still keep stay.
    void dropCaches();

private:
    struct DayRows;
    // seconds 0: the day's ticks; else its bars of that many seconds.
    std::shared_ptr<const DayRows> dayRows(int index, int64_t day, int seconds);

    FeedService& service_;
    HistorySource& source_; // the service's
    std::unordered_map<uint64_t, std::shared_ptr<const DayRows>> cache_;
    std::shared_ptr<size_t> liveRowBytes_ = std::make_shared<size_t>(0);
};

} // namespace nyro
