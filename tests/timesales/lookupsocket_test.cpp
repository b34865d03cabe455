#include "controls/history/nyflookupsocket.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace halv;

namespace {

// Bytes go in as receives would hand them over, a buffer's room at a time.
class RecordingLookupSocket : public CNYFLookupSocket {
public:
    void OnMessage(const char* line) override { lines.emplace_back(line); }
    void Feed(std::string_view bytes)
    {
        while (!bytes.empty()) {
            const size_t n = std::min(size_t(m_lines.Room()), bytes.size());
            std::memcpy(m_lines.ReceiveAt(), bytes.data(), n);
            ProcessReceivedData(int(n));
            bytes.remove_prefix(n);
        }
    }
    int Kept() const { return m_lines.Kept(); }
    std::vector<std::string> lines;
};

} // namespace

TEST(LookupSocket, CutsAtEveryCrAndLfAndKeepsTheTail)
{
    RecordingLookupSocket socket;
    EXPECT_EQ(socket.GetBufferCapacity(), CNYFLookupSocket::kMaxReplyLine + 2);
    socket.Feed("a\r\nb");
    EXPECT_EQ(socket.lines, std::vector<std::string>{"a"}); // the empty line between CR and LF is no line
    EXPECT_EQ(socket.Kept(), 1);
    socket.Feed("\n\rc\r");
    EXPECT_EQ(socket.lines, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(socket.Kept(), 0);
}

TEST(LookupSocket, KeepsLinesLongerThanTheStreamBufferAndSkipsOverlongOnes)
{
    RecordingLookupSocket socket;
    const std::string longLine(100000, 'x'); // past the old 64 KB: a large chain reply
    socket.Feed(longLine + "\n");
    ASSERT_EQ(socket.lines.size(), 1u);
    EXPECT_EQ(socket.lines[0], longLine);

    // A line past the bound fills the buffer: it is dropped, counted, and the
    // link reads on from its end.
    socket.lines.clear();
    socket.Feed(std::string(CNYFLookupSocket::kMaxReplyLine + 1, 'y'));
    socket.Feed(std::string(5000, 'y') + "\nnext\n");
    EXPECT_EQ(socket.lines, std::vector<std::string>{"next"});
    EXPECT_EQ(socket.GetOverlongLines(), 1);
}
