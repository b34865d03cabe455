#pragma once

// What every program and tool of the suite does with its command line first:
// "--help" and "-h" print the usage, "--version" prints the version, each on
// stdout with status 0 and nothing else done (no window, no feed client, no
// settings touched). A wrong option or argument gets one line on stderr and
// status 2. Runs before the application object exists, so a help request
// never needs a display.

#include <QString>
#include <QStringList>
#include <optional>

class QCommandLineParser;
class QCommandLineOption;

namespace halv {

class CommandLine {
public:
    static constexpr int kUsageStatus = 2;

    // usage: the full help text; version: the program's version text.
    CommandLine(int argc, char** argv, QString usage, QString version);

    // The arguments after the program name.
    const QStringList& arguments() const { return m_arguments; }
    // The arguments without the toolkit's own (-platform NAME, -display NAME,
    // -style=NAME, -reverse, ...), which the application object takes for
    // itself: the program's own, read before that object exists, so that a
    // wrong option is told without a display.
    QStringList programArguments() const;
    // The program's file name, for messages.
    const QString& program() const { return m_program; }

    // For a program none of whose options takes a value: when an argument
    // asks for the help or the version, prints it and returns 0, the status
    // to exit with at once; nullopt otherwise.
    std::optional<int> answerHelpOrVersion() const;
    // For programs that read their options themselves: print and return 0.
    int printHelp() const;
    int printVersion() const;

    // Prints "<program>: <message> (see --help)" on stderr; returns kUsageStatus.
    int fail(const QString& message) const;
    int unknownOption(const QString& option) const;

    // For programs on QCommandLineParser, made with help and version options
    // of their own: the parser's help text with the program named by its
    // file name, not the path it was started with.
    static QString usageOf(const QCommandLineParser& parser);
    // Parses; answers help, version and a wrong option as above and returns
    // the status to exit with, or nullopt to go on.
    std::optional<int> parse(QCommandLineParser& parser, const QCommandLineOption& help,
                             const QCommandLineOption& version) const;

    static bool isHelp(const QString& argument);
    static bool isVersion(const QString& argument);

private:
    QString m_program;
    QStringList m_arguments;
    QString m_usage;
    QString m_version;
};

} // namespace halv
