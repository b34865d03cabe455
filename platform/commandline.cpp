#include "platform/commandline.h"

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

int CommandLine::fail(const QString& message) const
{
    QString line = message;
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
