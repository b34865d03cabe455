#pragma once

// The history conversation on the lookup port, shared by the time-and-sales
// and chart request threads: the ten request lines, the request id, the kinds
// of reply lines and the readers of their fields.
//
// The id is the request type digit followed by a request number. The number
// is a process-wide counter, new for every request, so a receiver that asks
// again drops the rest of its earlier reply, and two receivers never share
// one however their addresses look.

#include "platform/oledatetime.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace halv {

inline constexpr std::string_view kSetProtocolLine = "S,SET PROTOCOL,5.2\n";
inline constexpr std::string_view kEndMessage = "!ENDMSG!";

// Request types 0-9, by their command.
enum HistoryRequestType : int {
    kHTX = 0, kHTD, kHTT, kHIX, kHID, kHIT, kHDX, kHDT, kHWX, kHMX, kHistoryRequestTypes
};

enum class HistoryGroup { None, Ticks, Intervals, Days };
HistoryGroup GroupOfType(int type);

// The parameters one request line is made of; texts go in as they stand.
struct HistoryRequestParams {
    int type = -1;
    std::string symbol;
    int maxDatapoints = 0;
    int interval = 0; // seconds
    int days = 0;
    std::string direction = "0";
    std::string beginDate, beginTime, beginFilterTime;
    std::string endDate, endTime, endFilterTime;
};

// Whether a request of this type takes live updates: always for the
// datapoints forms, while its end texts are empty for the ranges, never for
// weeks and months.
bool IsOpenEndedRequest(int type, const HistoryRequestParams& params);

// The request line with its LF, empty for a type outside 0-9.
std::string FormatHistoryRequest(const HistoryRequestParams& params, uint64_t number);

// Request numbers stay below this, so "<digit><number>" never overflows.
inline constexpr uint64_t kMaxRequestNumber = 999'999'999'999'999'999ULL;

struct HistoryId {
    int type = -1;
    uint64_t number = 0;
};
// field 0 of a reply line: a type digit and a decimal number without sign;
// false for anything else, an overflowing number included.
bool ParseHistoryId(std::string_view field, HistoryId& id);

enum class HistoryLineKind { Ignored, End, Notice, Data };
// Empty lines and lines starting with "E" or "S" are Ignored; field 1
// starting with "!" or "E" is End when it holds "!ENDMSG!", else Notice.
HistoryLineKind ClassifyHistoryLine(std::string_view line, std::string_view field1);

// Cuts a line at every ","; empty fields count, and the text after the last
// "," is a field only when it is not empty.
void SplitHistoryFields(std::string_view line, std::vector<std::string_view>& fields);

// The display code of the first price of a reply: 10 plus its decimals, at
// least 11; "25" gives 12 as the feed's own rule has it.
int DisplayCodeFromPrice(std::string_view priceText);

// A signed 64-bit decimal as the feed's readers take it: leading digits
// count, the rest is ignored, an overflow gives the largest value.
int64_t ReadFeedInt64(std::string_view text);

// Up to four one-byte condition codes of a hexadecimal text, lowest byte first,
// ending at the first zero byte. Returns the count.
int ParseConditionCodes(std::string_view hexText, std::array<uint8_t, 4>& codes);

struct HistoryStamp {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, microseconds = 0;
};
// "YYYY-MM-DD HH:MM:SS.ffffff" (parts: Time with fraction), "YYYY-MM-DD
// HH:MM:SS" (Time) or "YYYY-MM-DD" (Date); the separators are not read, the
// digits must be digits. Range checks are the date type's.
enum class StampForm { TimeWithFraction, Time, Date };
bool ParseHistoryStamp(std::string_view text, StampForm form, HistoryStamp& stamp);

// Level-1 trade date: month/day/year as a feed writes it ("12/16/2026",
// "1/5/2026", "12/16/26"), blanks around it aside; a year below 50 is 20YY,
// 50 to 99 19YY. False unless it is three numbers and two slashes; whether
// they make a day is the caller's to check.
bool ParseTradeDate(std::string_view mdy, int& year, int& month, int& day);
// The trade date as a day (00:00:00) from 1900 on; false otherwise.
bool ParseTradeDay(std::string_view mdy, OleDateTime& day);
// The day a live trade is dated: its date when that reads as a day, else
// (blank, or no day) the session's trading day by the feed's clock, so the
// trade is kept all the same.
OleDateTime LiveTradeDay(std::string_view mdy);

} // namespace halv
