/*
 * Decides which enabled alerts of a list fire after an option's update. Check parses each record,
 * fetches the cells it names through the caller's lookup, and compares them according to the alert
 * type. HasValue keeps blank or priceless cells out of the comparisons, and Threshold works out
 * the moved price for percent alerts. Nothing is stored between calls: fired indexes and the
 * status text go back in the result, and disabling a fired alert is left to the caller.
 */
#include "controls/optionchains/engine/alertcheck.h"

#include "controls/optionchains/engine/alertconstants.h"
#include "controls/optionchains/engine/chainfilter.h"
#include "controls/optionchains/engine/optionalertrecord.h"
#include "controls/optionchains/engine/optionchainslog.h"
#include "controls/pricetext/pricetext.h"

#include "platform/leadingnumber.h"

namespace halv::optionchains {

bool CAlertCheck::HasValue(const QString& cell, const QString& column)
{
    if (cell.isEmpty())
        return false;
    // A number column's "NA" or a text that is no price reads as the
    // no-value mark, which would stand below every price.
    return CChainFilter::getDataType(column) != CChainFilter::Number || CPriceText(cell).HasValue();
}

std::optional<QString> CAlertCheck::Threshold(const QString& percent, const QString& op, const QString& watched,
                                              const QString& other)
{
    const bool up = op == QLatin1String(">=");
    // Only the two inclusive operators shift the price; for others the percent is ignored and no
    // price check is made here.
    if (!up && op != QLatin1String("<="))
        return other;
    // The fraction keeps the six decimals "%f" leaves it.
    const double fraction = Atof(QString::asprintf("%f", Atof(percent) / 100.0));
    const CPriceText a(watched);
    const CPriceText b(other);
    // A threshold from the no-value sentinel means nothing.
    if (!a.HasValue() || !b.HasValue())
        return std::nullopt;
    // The percent is taken of the watched price but applied to the other one. With 10 percent,
    // watched 5 and other 4, the margin is 0.5, so ">=" gives "4.500000" and "<=" gives
    // "3.500000".
    const double margin = fraction * a.Value();
    return QString::asprintf("%f", up ? b.Value() + margin : b.Value() - margin);
}

CAlertCheck::Result CAlertCheck::Check(const QStringList& records, const QString& symbol,
                                       const AlertFieldPositions& at, const CellLookup& cell)
{
    Result result;
    const auto notDisplayed = [&](const QString& option) { result.status = option + QLatin1String(kAlertNotDisplayed); };
    for (int i = 0; i < records.size(); ++i) {
        const QString& text = records[i];
        // Disabled records are dropped before parsing, so an unreadable one among them sets no
        // status.
        if (text.startsWith(u'N'))
            continue;
        OptionAlertRecord r;
        if (!OptionAlertRecord::Parse(text, at, r)) {
            qCWarning(lcOptionChains) << "unreadable alert record skipped:" << text;
            result.status = QLatin1String(kAlertUnreadable) + text;
            continue;
        }
        const QString watchedSymbol = OptionAlertRecord::OptionSymbol(r.watchedOption);
        const std::optional<QString> watched =
            cell(OptionAlertRecord::Grid(r.watchedOption), watchedSymbol, r.watchedColumn);
        // This comes before the symbol is compared, so a missing watched row sets the status even
        // when the update was for another option.
        if (!watched) {
            notDisplayed(watchedSymbol);
            continue;
        }
        // An alert waits for a value: firing disables it, so firing on an
        // empty cell would leave the user's real condition unwatched.
        const bool watchedHasValue = HasValue(*watched, r.watchedColumn);
        bool fires = false;
        // Type 4 compares with a fixed amount and has no second option, so only an update of the
        // watched option can fire it.
        if (r.type == u'4') {
            fires = symbol == watchedSymbol && watchedHasValue
                    && CChainFilter::CompareCell(*watched, r.watchedColumn, r.op, r.amount);
        } else {
            const QString otherSymbol = OptionAlertRecord::OptionSymbol(r.otherOption);
            // The other types depend on two cells, so an update of either option is a reason to
            // evaluate them.
            if (symbol != watchedSymbol && symbol != otherSymbol)
                continue;
            const std::optional<QString> other =
                cell(OptionAlertRecord::Grid(r.otherOption), otherSymbol, r.otherColumn);
            if (!other) {
                notDisplayed(otherSymbol);
                continue;
            }
            if (!watchedHasValue || !HasValue(*other, r.otherColumn))
                continue;
            if (r.type == u'1') {
                fires = CChainFilter::CompareCell(*watched, r.otherColumn, r.op, *other);
            } else if (r.type == u'2') {
                // HasValue accepts any non-empty text in a column that is not numeric, so
                // Threshold can still find no price here; the alert then does not fire.
                const std::optional<QString> threshold = Threshold(r.amount, r.op, *watched, *other);
                fires = threshold && CChainFilter::CompareCell(*watched, r.otherColumn, r.op, *threshold);
            } else {
                // Two conditions must hold at once: the watched cell equals the fixed amount, and
                // it also stands in the chosen relation to the other cell.
                fires = CChainFilter::CompareCell(*watched, r.watchedColumn, QStringLiteral("="), r.amount)
                        && CChainFilter::CompareCell(*watched, r.otherColumn, r.op, *other);
            }
        }
        if (fires)
            result.fired.push_back(i);
    }
    return result;
}

} // namespace halv::optionchains
