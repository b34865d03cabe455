/*
 * Reads the arguments from left to right into an options value, stopping at the first error or the
 * first request for help or the version. An error therefore counts only when it stands before such
 * a request, and the caller then gets none of the options read so far.
 */
#include "newsoptions.h"

#include "platform/commandline.h"

std::optional<NewsOptions> NewsOptions::parse(const QStringList& args, QString* error)
{
    auto fail = [error](const QString& message) -> std::optional<NewsOptions> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    NewsOptions options;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        const bool hasValue = i + 1 < args.size();
        // The next argument is taken whatever it looks like: "-s -n" sets the symbol to "-n". The
        // ++i below steps over it, so the loop does not read it again as an option.
        if (arg == QLatin1String("-s") || arg == QLatin1String("-n")) {
            if (!hasValue)
                return fail(QStringLiteral("%1 needs a value").arg(arg));
            (arg == QLatin1String("-s") ? options.symbol : options.name) = args.at(++i);
        } else if (halv::CommandLine::isHelp(arg)) {
            // What follows is not looked at, so "--help -x" is no error.
            options.helpAsked = true;
            return options;
        } else if (halv::CommandLine::isVersion(arg)) {
            options.versionAsked = true;
            return options;
        } else if (arg.startsWith(QLatin1Char('-'))) {
            return fail(QStringLiteral("unknown option \"%1\"").arg(arg));
        } else {
            return fail(QStringLiteral("unexpected argument \"%1\"").arg(arg));
        }
    }
    return options;
}

QString NewsOptions::usageText()
{
    return QStringLiteral("Usage: news [-s SYMBOL] [-n NAME]\n"
                          "Shows the news headlines of the local feed client, for one symbol or all.\n"
                          "\n"
                          "  -s SYMBOL    the symbol whose headlines to show (all when missing)\n"
                          "  -n NAME      the window's name; another start with the same name hands\n"
                          "               its symbol to the running window\n"
                          "  -h, --help   this text\n"
                          "  --version    the version\n");
}
