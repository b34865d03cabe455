/*
 * Edits three text colours and the price display flag directly in the caller's CLedgeraProperties.
 * The swatches and the Fractional radio write through as they change, without waiting for OK. The
 * constructor therefore keeps the opening values, and OnCancel puts them back. The referenced
 * object must outlive the page.
 */
#include "controls/portfolio/window/proppagecolor.h"

#include "common/colorswatch.h"
#include "controls/portfolio/engine/ledgeraproperties.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace halv::portfolio {

CPropPageColor::CPropPageColor(CLedgeraProperties& values, QWidget* parent)
    : PropertyPage(tr("Text Preferences"), parent), m_values(values), m_openTree(values.treeColor),
      m_openSummary(values.summaryColor), m_openDetail(values.detailColor), m_openFractional(values.fractional)
{
    setObjectName(QString::number(kTemplateId));
    auto* layout = new QVBoxLayout(this);
    auto* colors = new QGroupBox(tr("Report text colors (double-click a color to change it)"), this);
    auto* grid = new QGridLayout(colors);
    auto swatch = [&](int id, const QString& label, unsigned color, unsigned& target, int row) {
        auto* s = new CColorSwatch(colors, color);
        s->setObjectName(QString::number(id));
        s->setMinimumSize(90, 22);
        auto* text = new QLabel(label, colors);
        text->setBuddy(s);
        grid->addWidget(text, row, 0);
        grid->addWidget(s, row, 1);
        // target is bound to a field of the caller's object, not to a local, so the captured
        // reference stays good after the constructor returns.
        connect(s, &CColorSwatch::colorChanged, this, [&target](std::uint32_t c) { target = c; });
        return s;
    };
    m_tree = swatch(kTreeId, tr("&Tree report text color:"), values.treeColor, values.treeColor, 0);
    m_summary = swatch(kSummaryId, tr("&Summary report text color:"), values.summaryColor, values.summaryColor, 1);
    m_detail = swatch(kDetailId, tr("&Detail report text color:"), values.detailColor, values.detailColor, 2);
    grid->setColumnStretch(2, 1);
    auto* restore = new QPushButton(tr("&Restore Defaults"), colors);
    restore->setObjectName(QString::number(kRestoreId));
    restore->setAutoDefault(false);
    grid->addWidget(restore, 3, 1);
    layout->addWidget(colors);

    // The price display: kept as the template keeps it, out of sight.
    auto* prices = new QGroupBox(tr("Price preferences..."), this);
    auto* priceRow = new QHBoxLayout(prices);
    priceRow->addWidget(new QLabel(tr("Show &current price as:"), prices));
    m_fractional = new QRadioButton(tr("&Fractional"), prices);
    m_fractional->setObjectName(QString::number(kFractionalId));
    m_decimal = new QRadioButton(tr("&Decimal"), prices);
    m_decimal->setObjectName(QString::number(kDecimalId));
    priceRow->addWidget(m_fractional);
    priceRow->addWidget(m_decimal);
    m_fractional->setChecked(values.fractional);
    m_decimal->setChecked(!values.fractional);
    prices->setVisible(false);
    layout->addWidget(prices);
    layout->addStretch(1);
    // One connection serves both radios. They share a parent and exclude each other, so choosing
    // Decimal switches Fractional off and writes false.
    connect(m_fractional, &QRadioButton::toggled, this, [this](bool on) { m_values.fractional = on; });
    connect(restore, &QPushButton::clicked, this, &CPropPageColor::OnRestoreDefaults);
}

void CPropPageColor::OnRestoreDefaults()
{
    m_decimal->setChecked(true);
    // Set directly as well, because toggled is not emitted when Decimal was already chosen.
    m_values.fractional = false;
    for (CColorSwatch* s : {m_tree, m_summary, m_detail})
        s->SetColor(0);
}

// Puts back the values held when the page was built, whatever was changed or restored to defaults
// since. The swatches and radios themselves are not reset, so they may still show the abandoned
// choice.
void CPropPageColor::OnCancel()
{
    m_values.treeColor = m_openTree;
    m_values.summaryColor = m_openSummary;
    m_values.detailColor = m_openDetail;
    m_values.fractional = m_openFractional;
}

} // namespace halv::portfolio
