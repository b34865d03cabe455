/*
 * Holds the rules for averages, bands and trendline styles. Edits to the selected trendline kind
 * live in the separate member kind: Open loads them from values.kinds, and SaveSelectedItem stores
 * them when another kind is selected or Accept succeeds.
 */
#include "controls/chart/pages/upperstudiespagemodel.h"

#include "platform/leadingnumber.h"

#include <algorithm>

namespace halv::chart {

void UpperStudiesPageModel::Open()
{
    values.selectedKind = std::clamp(values.selectedKind, 0, kTrendlineKinds - 1);
    const TrendlineStyle& style = values.kinds[size_t(values.selectedKind)];
    kind.color = style.color;
    kind.width = ClampWidth(style.width);
    kind.extendableEnabled = IsExtendableKind(values.selectedKind);
    // Kinds without the option show it as on, whatever their stored flag says.
    kind.extendable = kind.extendableEnabled ? style.extendable : true;
}

// Turning one group on turns the other off, but turning it off does not bring the other back.
void UpperStudiesPageModel::ShowAverages(bool on)
{
    values.averagesShown = on;
    if (on && values.bandsShown)
        values.bandsShown = false;
}

void UpperStudiesPageModel::ShowBands(bool on)
{
    values.bandsShown = on;
    if (on && values.averagesShown)
        values.averagesShown = false;
}

void UpperStudiesPageModel::SaveSelectedItem()
{
    TrendlineStyle& style = values.kinds[size_t(values.selectedKind)];
    style.color = kind.color;
    style.width = ClampWidth(kind.width);
    // For other kinds the control holds a forced true, which must not replace the stored flag.
    if (IsExtendableKind(values.selectedKind))
        style.extendable = kind.extendable;
}

void UpperStudiesPageModel::SelectKind(int k)
{
    if (k < 0 || k >= kTrendlineKinds)
        return;
    // Saving must come before the index changes, or the edits would land in the new kind.
    SaveSelectedItem();
    values.selectedKind = k;
    Open();
}

int UpperStudiesPageModel::ClampWidth(int width)
{
    return std::clamp(width, 1, kMaxTrendlineWidth);
}

// For "1.2.3" the second point stops the scan at 3, giving "1.2" and a cut of 3.
QString UpperStudiesPageModel::FilterDeviations(const QString& text, int* cut)
{
    bool point = false;
    int i = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('.') && !point)
            point = true;
        else if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            break;
    }
    if (cut)
        *cut = i;
    return text.left(i);
}

// Nothing is stored until both numbers pass, so a refusal leaves the values unchanged.
std::optional<QString> UpperStudiesPageModel::Accept(const QString& periodText, const QString& deviationsText)
{
    const int period = Atoi(QStringView(periodText));
    if (period < kPeriodMin || period > kPeriodMax)
        return QString::fromLatin1(kBandsPeriodRange);
    if (deviationsText == QLatin1String("."))
        return QString::fromLatin1(kNoDeviations);
    const double deviations = Atof(QStringView(deviationsText));
    if (deviations < kDeviationsMin || deviations > kDeviationsMax)
        return QString::fromLatin1(kDeviationsRange);
    values.bandsPeriod = period;
    values.bandsDeviations = deviations;
    SaveSelectedItem();
    return std::nullopt;
}

} // namespace halv::chart
