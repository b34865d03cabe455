#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nyro {

// One request line of the scan server:
//   "w<login>,<rows>,<exchange mask>,<direction>,<field code>,<criteria>"
// where the criteria are one or more groups "field code,condition,value
// 1,value 2". The line end is not part of it.
struct ScanRequest {
    // Exchange mask bits: the listed markets a scan covers, and preferred issues.
    static constexpr int kNyse = 1, kNyseAlt = 2, kNasdaq = 4, kPreferreds = 8;
    static constexpr int kMaxRows = 50;
    // Conditions of a criterion.
    enum Condition { None, AtMost, Below, Equal, Above, AtLeast, Between, Largest, Smallest };
    static constexpr int kNoField = -1;

    struct Criterion {
        int field = kNoField;
        int condition = None;
        double value1 = 0, value2 = 0;
    };

    std::string login;
    int rows = 0;
    int mask = 0;
    int direction = 0; // 0 largest first, 1 smallest first
    int field = kNoField;
    std::vector<Criterion> criteria;

    // nullopt for a line of another form, or with a field code or condition
    // the server does not know.
    static std::optional<ScanRequest> parse(std::string_view line);
    static bool knownField(int code);
};

} // namespace nyro
