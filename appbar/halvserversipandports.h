#pragma once

// The service's server list as the feed client sends it to the main program:
// "address port" entries between commas, kept under HKEY_CURRENT_USER
// "Software\Halv\NyroFeed\ServersIPAndPorts\ServerNN" ("IP" and "Port"),
// where other programs read them (entry 6 is the mail relay).

#include <QString>
#include <QStringList>

class CHalvServersIPAndPorts {
public:
    virtual ~CHalvServersIPAndPorts() = default;

    static const QString& KeyPath();

    // Fills the lists from a server list text. A token with a blank is an
    // entry: the address before the first blank, the port from that blank on
    // (the blank kept). Other tokens, such as the line's type fields, are
    // skipped and take no number.
    void Parse(const QString& text);
    // Writes entry i as Server(i + 1) with "IP" and "Port". Keys of higher
    // numbers left from a longer list are removed, so that no stale server
    // (a mail relay that moved) outlives the list; an empty list writes and
    // removes nothing.
    void Save() const;

    // "Server%02d" of index + 1.
    static QString GetServerKeyName(int index);

    const QStringList& Addresses() const { return m_addresses; }
    const QStringList& Ports() const { return m_ports; }

private:
    QStringList m_addresses;
    QStringList m_ports;
};
