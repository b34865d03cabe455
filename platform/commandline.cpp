/*
 * Keeps the arguments as given and settles those that end a run early: help, version and usage
 * errors. answerHelpOrVersion reads only the stored list, while parse goes through
 * QCoreApplication::arguments() and so needs the application object to exist. Both return no value
 * when the program should carry on, otherwise its exit status: 0 after printing to stdout,
 * kUsageStatus after an error on stderr.
 */
#include "platform/commandline.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

namespace halv {

CommandLine::CommandLine(int argc, char** argv, QString usage, QString version)
    : m_usage(std::move(usage)), m_version(std::move(version))
{
    m_program = argc > 0 ? QFileInfo(QString::fromLocal8Bit(argv[0])).fileName() : QString();
    for (int i = 1; i < argc; ++i)
        m_arguments.append(QString::fromLocal8Bit(argv[i]));
}

QStringList CommandLine::programArguments() const
{
    // The options a widget application removes from its arguments, with one
    // or two dashes; those with a value take the next argument or "=value".
    static const QStringList withValue{
        QStringLiteral("platform"),  QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
        QStringLiteral("plugin"),    QStringLiteral("qwindowgeometry"),    QStringLiteral("qwindowtitle"),
        QStringLiteral("qwindowicon"), QStringLiteral("geometry"),         QStringLiteral("title"),
        QStringLiteral("icon"),      QStringLiteral("display"),            QStringLiteral("name"),
        QStringLiteral("session"),   QStringLiteral("style"),              QStringLiteral("stylesheet")};
    static const QStringList alone{QStringLiteral("reverse"), QStringLiteral("widgetcount"),
                                   QStringLiteral("testability"), QStringLiteral("nograb"),
                                   QStringLiteral("dograb"), QStringLiteral("sync")};
    QStringList own;
    for (qsizetype i = 0; i < m_arguments.size(); ++i) {
        const QString& argument = m_arguments.at(i);
        // The marker is kept along with what follows it, so a later parser still sees where the
        // options end.
        if (argument == QLatin1String("--")) {
            own += m_arguments.mid(i);
            break;
        }
        QString name = argument;
        // Dropping one of two dashes lets "--style" and "-style" take the same path; a lone "-" is
        // too short to be an option and stays.
        if (name.startsWith(QLatin1String("--")))
            name.remove(0, 1);
        if (!name.startsWith(QLatin1Char('-')) || name.size() < 2) {
            own << argument;
            continue;
        }
        name.remove(0, 1);
        if (alone.contains(name) || name.startsWith(QLatin1String("qmljsdebugger=")))
            continue;
        // "-style=fusion" carries its value, so the next argument must not be skipped.
        if (withValue.contains(name.section(QLatin1Char('='), 0, 0)) && name.contains(QLatin1Char('=')))
            continue;
        // "-style fusion" loses both arguments; as the last argument, with no value after it,
        // "-style" is kept.
        if (withValue.contains(name) && i + 1 < m_arguments.size()) {
            ++i;
            continue;
        }
        own << argument;
    }
    return own;
}

bool CommandLine::isHelp(const QString& argument)
{
    return argument == QLatin1String("--help") || argument == QLatin1String("-h");
}

bool CommandLine::isVersion(const QString& argument)
{
    return argument == QLatin1String("--version");
}

std::optional<int> CommandLine::answerHelpOrVersion() const
{
    // The first match wins: "--version --help" prints the version.
    for (const QString& argument : m_arguments) {
        if (argument == QLatin1String("--"))
            break; // what follows is never an option
        if (isHelp(argument))
            return printHelp();
        if (isVersion(argument))
            return printVersion();
    }
    return std::nullopt;
}

int CommandLine::printHelp() const
{
    QString text = m_usage;
    if (!text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
    return 0;
}

int CommandLine::printVersion() const
{
    std::printf("%s %s\n", qPrintable(m_program), qPrintable(m_version));
    std::fflush(stdout);
    return 0;
}

QString CommandLine::usageOf(const QCommandLineParser& parser)
{
    // The help text names the program as it was started, so "/usr/bin/tool" is cut to "tool".
    QString usage = parser.helpText();
    const QStringList started = QCoreApplication::arguments();
    if (!started.isEmpty())
        usage.replace(started.constFirst(), QFileInfo(started.constFirst()).fileName());
    return usage;
}

std::optional<int> CommandLine::parse(QCommandLineParser& parser, const QCommandLineOption& help,
                                      const QCommandLineOption& version) const
{
    // parse() reports failure here, where process() would print and exit by itself.
    if (!parser.parse(QCoreApplication::arguments())) {
        // The parser's own message drops the dashes: name the argument as given.
        const QStringList unknown = parser.unknownOptionNames();
        // For "--colour=red" the value and the dashes are cut, "colour" matches the unknown name,
        // and the message quotes the argument whole. Other errors, such as a missing value, match
        // nothing and use the parser's text.
        for (const QString& argument : m_arguments)
            if (!unknown.isEmpty() && argument.startsWith(QLatin1Char('-'))
                && argument.section(QLatin1Char('='), 0, 0).mid(argument.startsWith(QLatin1String("--")) ? 2 : 1)
                       == unknown.first())
                return unknownOption(argument);
        return fail(parser.errorText());
    }
    // Help is tested first, so it wins over version in whichever order they were given.
    if (parser.isSet(help))
        return printHelp();
    if (parser.isSet(version))
        return printVersion();
    return std::nullopt;
}

int CommandLine::fail(const QString& message) const
{
    QString line = message;
    // Line breaks become blanks so that an error stays on one line of stderr.
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::fprintf(stderr, "%s: %s (see --help)\n", qPrintable(m_program), qPrintable(line));
    std::fflush(stderr);
    return kUsageStatus;
}

int CommandLine::unknownOption(const QString& option) const
{
    return fail(QStringLiteral("unknown option \"%1\"").arg(option));
}

} // namespace halv
