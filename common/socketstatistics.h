#pragma once

// Counters and state of one feed socket, for display next to its label.

#include "platform/oledatetime.h"

#include <cstdint>
#include <string>

struct SocketCounter {
    std::int64_t value = 0; // 64 bits: a day of feed passes 2 GB
    const char* label;
};

struct SocketStatusEntry {
    std::string value;
    const char* label;
};

class CSocketStatistics {
public:
    static constexpr const char* kConnected = "Connected";
    static constexpr const char* kNotConnected = "Not Connected";

    // Connect time = now, status "Connected".
    void MarkConnected();
    // Status "Not Connected"; times and counters stay.
    void MarkDisconnected();
    bool IsConnected() const { return status.value == kConnected; }

    halv::OleDateTime connectTime = halv::OleDateTime::Invalid();     // until the first connect
    halv::OleDateTime lastMessageTime = halv::OleDateTime::Invalid(); // until the first line
    SocketCounter bytesSent{0, "BytesSent"};
    SocketCounter bytesReceived{0, "BytesReceived"};
    SocketCounter messagesSent{0, "MessagesSent"};
    SocketCounter messagesReceived{0, "MessagesReceived"};
    SocketStatusEntry status{kNotConnected, "Status"};
};
