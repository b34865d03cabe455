/*
 * Edits five colours through clickable swatches. OnInitPage copies the public members to the
 * swatches and OnApply copies them back, so a picked colour lives only in its swatch until the
 * page is applied. The swatches have no click handling of the page's own: the page installs itself
 * as their event filter and opens the chooser from there.
 */
#include "controls/ticker/pages/colorspage.h"

#include "common/colorswatch.h"
#include "controls/ticker/engine/tickerconstants.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace halv::ticker {

namespace {

// The caption as the page's template reads it.
const QString kCaption = QStringLiteral("Colors") + QString(14, QLatin1Char(' '));
// The ids, the labels and m_swatches share one index, so they must stay in the same order. The ids
// have a gap at 233: 234 is at index 4, which is why Swatch searches instead of subtracting.
constexpr int kIds[] = {229, 230, 231, 232, 234};
const char* const kLabels[] = {"Background:", "Symbol:", "Up Tick:", "Down Tick:", "Volume:"};

} // namespace

CColorsPage::CColorsPage(QWidget* parent) : PropertyPage(kCaption, parent)
{
    setObjectName(QStringLiteral("221"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    for (int i = 0; i < 5; ++i) {
        grid->addWidget(new QLabel(QString::fromLatin1(kLabels[i]), this), i, 0);
        auto* swatch = m_swatches[size_t(i)] = new CColorSwatch(this);
        swatch->setObjectName(QString::number(kIds[i]));
        swatch->setFixedSize(80, 22);
        swatch->setCursor(Qt::PointingHandCursor);
        // Without the filter the clicks on the swatch would not reach eventFilter.
        swatch->installEventFilter(this);
        grid->addWidget(swatch, i, 1);
    }
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);
    auto* defaults = new QPushButton(QStringLiteral("Default Colors"), this);
    defaults->setObjectName(QStringLiteral("219"));
    connect(defaults, &QPushButton::clicked, this, &CColorsPage::OnDefaultColors);
    layout->addWidget(defaults, 0, Qt::AlignLeft);
    layout->addStretch(1);
}

// Gives nullptr for an id outside kIds. The page's own calls use the result unchecked, so the ids
// they pass must stay in that table.
CColorSwatch* CColorsPage::Swatch(int id) const
{
    for (int i = 0; i < 5; ++i)
        if (kIds[i] == id)
            return m_swatches[size_t(i)];
    return nullptr;
}

void CColorsPage::OnInitPage()
{
    Swatch(229)->SetColor(m_backColor);
    Swatch(230)->SetColor(m_symbolColor);
    Swatch(231)->SetColor(m_upColor);
    Swatch(232)->SetColor(m_downColor);
    Swatch(234)->SetColor(m_volumeColor);
}

// Reads the swatches before the base class does its part, so the members are already current when
// that runs.
bool CColorsPage::OnApply()
{
    m_backColor = Swatch(229)->Color();
    m_symbolColor = Swatch(230)->Color();
    m_upColor = Swatch(231)->Color();
    m_downColor = Swatch(232)->Color();
    m_volumeColor = Swatch(234)->Color();
    return PropertyPage::OnApply();
}

// Changes the swatches only; the members follow in OnApply, so cancelling the sheet still keeps
// the former colours.
void CColorsPage::OnDefaultColors()
{
    Swatch(229)->SetColor(ticker::kDefaultBackColor);
    Swatch(230)->SetColor(ticker::kDefaultSymbolColor);
    Swatch(231)->SetColor(ticker::kDefaultUpColor);
    Swatch(232)->SetColor(ticker::kDefaultDownColor);
    Swatch(234)->SetColor(ticker::kDefaultVolumeColor);
}

bool CColorsPage::eventFilter(QObject* watched, QEvent* event)
{
    // One click opens the chooser; the swatch's own double click is not used.
    if (auto* swatch = qobject_cast<CColorSwatch*>(watched)) {
        // Acts on the release of the left button alone. Returning true ends the event here, so the
        // swatch does not see it as well.
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            swatch->OnPickColor();
            return true;
        }
        if (event->type() == QEvent::MouseButtonDblClick)
            return true;
    }
    return PropertyPage::eventFilter(watched, event);
}

} // namespace halv::ticker
