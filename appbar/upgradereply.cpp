/*
 * Takes the two upgrade replies apart: the scrambled address line of the upgrade host and the
 * one-line answer of the version server. UnscrambleAddress only rearranges characters, and
 * VersionServer decides whether the outcome is a usable address and port.
 */
#include "appbar/upgradereply.h"
#include "feedwire/suiteconstants.h"
#include "platform/leadingnumber.h"

#include <QHostAddress>
#include <QList>
#include <algorithm>
#include <array>
#include <cstdlib>

QString CUpgradeReply::UnscrambleAddress(const QByteArray& line)
{
    std::array<QByteArray, 4> bytes;
    for (int j = 0; j < 4; ++j) {
        // For the group "430", the reversal gives "034" and dropping one zero leaves "34". The
        // loop stops before the last character, so "000" becomes "0" and not an empty byte.
        QByteArray group = line.mid(4 * j, 3);
        std::reverse(group.begin(), group.end());
        qsizetype zeros = 0;
        while (zeros < group.size() - 1 && group[zeros] == '0')
            ++zeros;
        bytes[size_t(halv::kAddressGroupOrder[j])] = group.mid(zeros);
    }
    return QString::fromLatin1(bytes[0] + '.' + bytes[1] + '.' + bytes[2] + '.' + bytes[3]);
}

std::optional<CUpgradeReply::Address> CUpgradeReply::VersionServer(const QByteArray& reply)
{
    const QList<QByteArray> lines = reply.split('\n');
    // Index 5 needs at least six pieces. Text ending in its fifth LF also has six, but the last is
    // empty and fails the length check below.
    if (lines.size() <= kAddressLine)
        return std::nullopt;
    const QByteArray& line = lines[kAddressLine];
    if (line.size() < kMinimumLineLength)
        return std::nullopt;
    Address address;
    address.host = UnscrambleAddress(line);
    // The length check above guarantees at least three characters from column 16 on, so the
    // subtraction cannot go below zero.
    const long port = halv::Strtol(std::string_view(line.constData() + 16, size_t(line.size() - 16)));
    // The rebuilt text may hold anything the line held, so letters or a byte such as 999 are
    // refused here.
    QHostAddress parsed;
    if (port <= 0 || port > 65535 || !parsed.setAddress(address.host)
        || parsed.protocol() != QAbstractSocket::IPv4Protocol)
        return std::nullopt;
    address.port = static_cast<unsigned short>(port);
    return address;
}

QString CUpgradeReply::Version(const QByteArray& reply)
{
    const qsizetype comma = reply.indexOf(',');
    const qsizetype start = comma < 0 ? 0 : comma + 1;
    const qsizetype lineEnd = reply.indexOf('\n');
    // Covers a reply without LF (-1) and one whose first comma comes after the first LF. For
    // "v,4.2\n" the start is 2 and the LF is at 5, which gives "4.2".
    if (lineEnd < start)
        return QString();
    return QString::fromLatin1(reply.mid(start, lineEnd - start));
}
