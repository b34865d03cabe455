#pragma once

// Registration of the suite's controls: every control library in the
// program's control folder runs its own registration, under the progress
// window. It runs at the first start, when the user asked for it with the
// "Register" flag, and when a popup cannot create its control.

#include <QString>
#include <QStringList>

class QWidget;

class CControlRegistration {
public:
    // "Register" and "DefaultSponsor" live here.
    static const QString& LoginKey();
    static constexpr quint32 kDefaultSponsor = 9;

    // Reads the start-up values; when "Register" is 1 or missing, writes it 0
    // and registers the controls. True when it registered.
    bool ReadStartupValues(QWidget* parent);

    // Registers every control library of the folder (default: ControlsFolder)
    // and records each progress line.
    void RegisterControls(QWidget* parent, const QString& folder = {});

    // <program folder>/../lib/halv/controls
    static QString ControlsFolder();
    // The library files the registration visits, by name.
    static QStringList ControlFiles(const QString& folder);
    // The wait text, with the sponsor's product name when there is one.
    static QString WaitText(const QString& productName = {});

    bool registerFlag() const { return m_register; }
    quint32 sponsor() const { return m_sponsor; }
    // The progress lines of the last registration, in order.
    const QStringList& progressLines() const { return m_lines; }

private:
    bool m_register = true;
    quint32 m_sponsor = kDefaultSponsor;
    QStringList m_lines;
};
