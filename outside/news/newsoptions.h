#pragma once

// The news program's command line: "-s <symbol>" and "-n <window name>",
// each value an argument of its own; both optional, in any order. Unknown
// arguments are ignored, as a later option wins over an earlier one.

#include <QString>
#include <QStringList>

struct NewsOptions {
    QString symbol;
    QString name;

    // The arguments after the program name.
    static NewsOptions parse(const QStringList& args);
};
