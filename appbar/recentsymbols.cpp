/*
 * Keeps a short symbol history per prompt kind in the current user's registry, one numbered value
 * per symbol. Load walks the values until the first one it cannot use; Add starts from Load's
 * result, moves the symbol to the front and rewrites the values from index 0. Nothing is cached
 * between calls, so the registry is the only state they share.
 */
#include "appbar/recentsymbols.h"

#include "feedwire/suiteconstants.h"
#include "platform/registrystore.h"

using namespace halv;

namespace {

QString valueName(int index)
{
    return QStringLiteral("SQ%1").arg(index);
}

} // namespace

QString RecentSymbols::KeyOf(int kind)
{
    const QString apps = kApplicationsKey + QLatin1Char('\\');
    switch (kind) {
    case SnapQuote:
        return apps + QStringLiteral("SnapQuote");
    case MarketDepth:
        return apps + QStringLiteral("MarketDepth");
    case OptionChains:
        return apps + QStringLiteral("OptionChains");
    case Chart:
    case TimeAndSales:
    default:
        return apps + QStringLiteral("Chart");
    }
}

QStringList RecentSymbols::Load(int kind)
{
    QStringList symbols;
    const QString key = KeyOf(kind);
    for (int i = 0; i < kMaxSymbols; ++i) {
        const auto value = RegistryStore::value(RegRoot::CurrentUser, key, valueName(i));
        if (!value || (value->type != REG_SZ_T && value->type != REG_EXPAND_SZ_T))
            break;
        const QString text = value->text();
        if (text.size() > kMaxLength)
            break;
        symbols.append(text);
    }
    return symbols;
}

QStringList RecentSymbols::Add(int kind, const QString& symbol)
{
    QStringList symbols = Load(kind);
    symbols.removeAll(symbol);
    // Makes room before the prepend: a full list of 20 loses its oldest entry, but only if the
    // symbol was not already in it, since removeAll has then left 19.
    while (symbols.size() >= kMaxSymbols)
        symbols.removeLast();
    symbols.prepend(symbol);
    const QString key = KeyOf(kind);
    // A refused write is logged by the registry store; the list in hand is still right.
    for (int i = 0; i < symbols.size(); ++i)
        RegistryStore::writeString(RegRoot::CurrentUser, key, valueName(i), symbols[i]);
    return symbols;
}
