#pragma once

// Level-1 lines as the feed sends them to the chart's selection of fields.

#include <string>

namespace charttest {

struct TradeLine {
    char kind = 'Q';
    std::string symbol = "IBM";
    std::string date = "01/05/2024";
    std::string time = "10:04:59.000000";
    std::string price = "100.50";
    std::string size = "100";
    std::string volume = "5000";
    std::string contents = "C";
    std::string high = "101.00", low = "99.00", open = "99.50";
    std::string bid = "100.40";
    std::string tickId = "9001";

    std::string Text() const
    {
        // Fields 1-22 in the selection's order.
        return std::string(1, kind) + "," + symbol + "," + volume + "," + size + "," + high + "," + low
               + "," + bid + ",100.60,300,400," + time + ",77," + open + ",99.00," + date + "," + price + ",14," + tickId + ",7,7,7,"
               + contents + ",1,";
    }
};

} // namespace charttest
