#include "newsoptions.h"

NewsOptions NewsOptions::parse(const QStringList& args)
{
    NewsOptions options;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        const bool hasValue = i + 1 < args.size();
        if (arg == QLatin1String("-s") && hasValue)
            options.symbol = args.at(++i);
        else if (arg == QLatin1String("-n") && hasValue)
            options.name = args.at(++i);
    }
    return options;
}
