#pragma once

// Feed lines and helpers for the level-1 store tests.

#include "datalayer/l1fieldtables.h"
#include "datalayer/l1nameresolver.h"
#include "platform/windowhandle.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace l1test {

// "kind," and each value followed by ",".
inline std::string JoinLine(char kind, const std::vector<std::string>& values)
{
    std::string line(1, kind);
    line += ',';
    for (const std::string& v : values) {
        line += v;
        line += ',';
    }
    return line;
}

// A line of the given kind with count fields, the named update fields set
// (by their names in the field selection) and every other field empty.
inline std::string UpdateLine(char kind, const std::string& symbol,
                              std::initializer_list<std::pair<std::string_view, std::string>> fields,
                              size_t count = halv::kL1UpdateFieldCount)
{
    std::vector<std::string> values(count);
    if (count > 0)
        values[0] = symbol;
    for (const auto& [name, value] : fields)
        for (size_t i = 0; i < halv::L1UpdateFields.size() && i < count; ++i)
            if (halv::L1UpdateFields[i] == name)
                values[i] = value;
    return JoinLine(kind, values);
}

// A line of count fields by position (0 is the symbol), ending with ",".
inline std::string FieldLine(char kind, std::initializer_list<std::pair<size_t, std::string>> fields, size_t count)
{
    std::vector<std::string> values(count);
    for (const auto& [index, value] : fields)
        values.at(index) = value;
    return JoinLine(kind, values);
}

// The market ids of the simulated feed.
class FakeNames : public halv::CL1NameResolver {
public:
    std::string_view ListedMarketName(long id) const override
    {
        switch (id) {
        case 5: return "NASDAQ";
        case 7: return "NYSE";
        case 8: return "CHX";
        case 9: return "PSE";
        case 10: return "BSE";
        default: return {};
        }
    }
    std::string_view SecurityTypeName(long id) const override { return id == 1 ? "EQUITY" : ""; }
};

struct Posted {
    halv::MsgId msg;
    halv::WParam wParam;
    halv::LParam lParam;
};

// A window that records the messages it gets.
class RecordingWindow {
public:
    RecordingWindow()
        : m_handle([this](halv::MsgId msg, halv::WParam w, halv::LParam l) {
              got.push_back({msg, w, l});
              return halv::LResult(0);
          })
    {
    }
    halv::Hwnd hwnd() const { return m_handle.hwnd(); }
    // How many messages of this id arrived.
    int count(halv::MsgId msg) const
    {
        int n = 0;
        for (const Posted& p : got)
            n += p.msg == msg;
        return n;
    }
    std::vector<Posted> of(halv::MsgId msg) const
    {
        std::vector<Posted> out;
        for (const Posted& p : got)
            if (p.msg == msg)
                out.push_back(p);
        return out;
    }
    std::vector<Posted> got;

private:
    halv::WindowHandle m_handle;
};

} // namespace l1test
