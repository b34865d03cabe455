#pragma once

// The two replies of the upgrade check.
//
// The upgrade host sends some lines and closes; the sixth line (index 5,
// lines cut at LF) carries the version server's address in the service's
// scrambled form, at least 19 characters:
//
//   columns 0-2, 4-6, 8-10, 12-14: four groups of three characters
//   columns 3, 7, 11, 15:          separators, ignored
//   column 16 to the end:          the port, as decimal text (atoi)
//
// The service's rearrangement: the group at column 4 * j holds address byte
// kAddressGroupOrder[j] (bytes counted from the left of the dotted address), written
// as three digits with leading zeros and then reversed. So 10.200.34.5 on
// port 5020 is "430-010-500-002-5020". The rebuilt bytes lose their leading
// zeros ("0" stays when nothing is left).
//
// The version server answers "v,halvnyro\r\n" with one line; the version is
// the text after its first "," (from the start when it has none) up to the
// first LF.

#include <QByteArray>
#include <QString>
#include <optional>

struct CUpgradeReply {
    static constexpr int kAddressLine = 5;
    static constexpr int kMinimumLineLength = 19;

    struct Address {
        QString host; // dotted IPv4
        unsigned short port = 0;
    };

    // nullopt when the reply has no sixth line of the frame's length, or
    // what it gives is no IPv4 address and port.
    static std::optional<Address> VersionServer(const QByteArray& reply);
    // The unscrambled dotted address of one sixth line, without checks.
    static QString UnscrambleAddress(const QByteArray& line);
    static QString Version(const QByteArray& reply);
};
