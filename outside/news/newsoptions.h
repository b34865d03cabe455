#pragma once

// The news program's command line: "-s <symbol>" and "-n <window name>",
// each value an argument of its own (never taken for an option); both
// optional, in any order, a later one winning. "--help"/"-h" and "--version"
// in an option's place ask for the usage or the version.

#include <QString>
#include <QStringList>
#include <optional>

struct NewsOptions {
    QString symbol;
    QString name;
    bool helpAsked = false;
    bool versionAsked = false;

    // The arguments after the program name; nullopt with a one-line message
    // for an unknown option, a stray argument or a missing value.
    static std::optional<NewsOptions> parse(const QStringList& args, QString* error = nullptr);
    static QString usageText();
};
