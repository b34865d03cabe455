#pragma once

// What the time-and-sales fuzz targets share: fixed names in place of the
// feed's tables, and the application object the request thread's messages need.

#include "controls/timesales/engine/tnsnamesource.h"
#include "controls/timesales/engine/tnsrequestmanagerthread.h"
#include "fuzzlines.h"

class FixedNames : public halv::timesales::CTNSNameSource {
public:
    std::string_view MarketName(long id) override { return id == 7 ? "NYSE" : ""; }
    std::string ConditionName(unsigned code) override { return code == 1 ? "REGULAR" : ""; }
};

// The request thread's messages need an application object; its names come
// from the fixed table.
inline void PrepareFuzzThread(halv::timesales::CTNSRequestManagerThread& thread)
{
    PrepareFuzzApplication();
    static FixedNames names;
    thread.SetNameSource(&names);
}
