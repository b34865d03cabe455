/*
 * Builds a property page that edits the formatting of a target: the whole list, columns, rows or a
 * block. LoadFromTable reads the document's tables into m_opening, m_current and the precision
 * members, and ShowValues puts them on the controls. After that, font and alignment choices go
 * into m_current, while colours, precision and the exchange flag live in the controls until
 * Current() merges both. OnApply compares that merged entry with the opening one and hands it to
 * the target to write. Restoring defaults skips this path and changes the document at once.
 */
#include "quoteboard/app/cellsettings.h"

#include "common/colorswatch.h"
#include "platform/dialogs.h"
#include "quoteboard/app/quoteboarddoc.h"
#include "quoteboard/core/quoteboardconstants.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace halv {

namespace {
// Index of the fourth alignment item, which follows Left, Center and Right at 0 to 2. The
// constructor adds that item only when OffersCellTypeDefaults() holds, so any other index can be
// stored directly as an alignment.
constexpr int kCellTypeDefaults = 3;

// Member pointers let the page loop over the colours by index. The order must match kSwatchIds and
// the row labels: index / 2 picks the row and an odd index is the text colour. Index 5, for
// example, is downForeground, the text colour of "Falling:".
uint32_t CSettings::SETTINGS::*const kColours[8] = {
    &CSettings::SETTINGS::background,     &CSettings::SETTINGS::foreground,
    &CSettings::SETTINGS::upBackground,   &CSettings::SETTINGS::upForeground,
    &CSettings::SETTINGS::downBackground, &CSettings::SETTINGS::downForeground,
    &CSettings::SETTINGS::annotationBackground, &CSettings::SETTINGS::annotationForeground,
};
} // namespace

CCellSettings::CCellSettings(CQuoteboardDoc& document, const CCellSettingsTarget& target, int gridLastColumn,
                             QWidget* parent)
    : PropertyPage(QStringLiteral("Cell"), parent), m_document(document), m_target(target),
      m_gridLastColumn(gridLastColumn)
{
    setObjectName(QString::number(kTemplateId));
    auto* layout = new QVBoxLayout(this);
    auto* colours = new QGroupBox(QStringLiteral("Colors"), this);
    auto* grid = new QGridLayout(colours);
    grid->addWidget(new QLabel(QStringLiteral("Background"), colours), 0, 1, Qt::AlignHCenter);
    grid->addWidget(new QLabel(QStringLiteral("Text"), colours), 0, 2, Qt::AlignHCenter);
    const char* rows[] = {"Normal:", "Rising:", "Falling:", "Annotation:"};
    // Row and column both come from i, offset by one for the headings. With i = 5 the swatch lands
    // in grid row 3, column 2, and the label is made only on the even step of each pair.
    for (int i = 0; i < 8; ++i) {
        if (i % 2 == 0)
            grid->addWidget(new QLabel(QString::fromLatin1(rows[i / 2]), colours), i / 2 + 1, 0);
        auto* swatch = new CColorSwatch(colours);
        swatch->setObjectName(QString::number(kSwatchIds[i]));
        swatch->setMinimumSize(56, 20);
        swatch->setToolTip(QStringLiteral("Double-click to choose a color"));
        connect(swatch, &CColorSwatch::colorChanged, this, [this] { SetModified(); });
        grid->addWidget(swatch, i / 2 + 1, i % 2 + 1);
        m_swatches[i] = swatch;
    }
    layout->addWidget(colours);

    auto* text = new QGroupBox(QStringLiteral("Text"), this);
    auto* form = new QGridLayout(text);
    form->addWidget(new QLabel(QStringLiteral("Font:"), text), 0, 0);
    m_font = new QLineEdit(text);
    m_font->setObjectName(QString::number(kFontId));
    m_font->setReadOnly(true);
    form->addWidget(m_font, 0, 1);
    auto* change = new QPushButton(QStringLiteral("&Change"), text);
    change->setObjectName(QString::number(kChangeFontId));
    form->addWidget(change, 0, 2);
    form->addWidget(new QLabel(QStringLiteral("Alignment:"), text), 1, 0);
    m_alignment = new QComboBox(text);
    m_alignment->setObjectName(QString::number(kAlignmentId));
    m_alignment->addItems({QStringLiteral("Left"), QStringLiteral("Center"), QStringLiteral("Right")});
    form->addWidget(m_alignment, 1, 1);
    m_exchange = new QCheckBox(QStringLiteral("Use Exchange Formatting"), text);
    m_exchange->setObjectName(QString::number(kExchangeId));
    form->addWidget(m_exchange, 2, 1);
    m_precisionLabel = new QLabel(QStringLiteral("Number Precision:"), text);
    m_precisionLabel->setObjectName(QString::number(kPrecisionLabelId));
    form->addWidget(m_precisionLabel, 3, 0);
    m_precisionCombo = new QComboBox(text);
    m_precisionCombo->setObjectName(QString::number(kPrecisionId));
    // The items run from 0 to kMaxPrecision inclusive, so an item's index is the precision itself.
    // Current() and ShowValues rely on that.
    for (int p = 0; p <= qb::kMaxPrecision; ++p)
        m_precisionCombo->addItem(QString::number(p));
    form->addWidget(m_precisionCombo, 3, 1);
    layout->addWidget(text);
    auto* restore = new QPushButton(QStringLiteral("Restore Defaults"), this);
    restore->setObjectName(QString::number(kRestoreId));
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(restore);
    layout->addLayout(bottom);
    layout->addStretch(1);

    connect(change, &QPushButton::clicked, this, &CCellSettings::OnChangeFont);
    connect(restore, &QPushButton::clicked, this, &CCellSettings::OnRestoreDefaults);
    // QComboBox::activated comes only from a choice by the user, so ShowValues can set the index
    // without marking the page modified.
    connect(m_alignment, &QComboBox::activated, this, &CCellSettings::OnAlignment);
    // QCheckBox::toggled also fires when code changes the state, which is why ShowValues blocks it
    // and sets the enabled state itself.
    connect(m_exchange, &QCheckBox::toggled, this, [this](bool on) {
        m_precisionLabel->setEnabled(!on);
        m_precisionCombo->setEnabled(!on);
        SetModified();
    });
    connect(m_precisionCombo, &QComboBox::activated, this, [this] { SetModified(); });

    // The extra item has to be there before LoadFromTable runs, because ShowValues may select
    // index 3.
    if (OffersCellTypeDefaults())
        m_alignment->addItem(QStringLiteral("Use Cell Type Defaults"));
    LoadFromTable();
}

// "Use Cell Type Defaults" sets a flag of the document rather than of one entry, so it is offered
// only for the whole list or for whole rows. The same test decides whether OnApply may write that
// flag.
bool CCellSettings::OffersCellTypeDefaults() const
{
    return m_target.IsWholeList() || m_target.IsWholeRows(m_gridLastColumn);
}

QString CCellSettings::FontDescription(const CSettings::SETTINGS& entry)
{
    const char* style = entry.bold ? (entry.italic ? "Bold Italic" : "Bold") : (entry.italic ? "Italic" : "Regular");
    // The first arg call fills face and style, the second the size, giving for instance "Arial;
    // Bold; 10 pt.".
    return QStringLiteral("%1; %2; %3 pt.").arg(entry.fontFace, QString::fromLatin1(style)).arg(entry.pointSize);
}

// Row 0 of the target's first column gives the opening values, with entry (0, 0) as the fallback.
// That entry is dereferenced without a test, so the table must hold it. The cell's own entry,
// where there is one, becomes the working copy; otherwise the page shows the opening values. For a
// target of several cells only the first row and column are read.
void CCellSettings::LoadFromTable()
{
    const CSettings& table = m_document.tables.settings;
    const int column = m_target.firstColumn;
    const CSettings::SETTINGS* base = table.GetEntry(0, column);
    m_opening = base ? *base : *table.GetEntry(0, 0);
    const CSettings::SETTINGS* own = table.GetEntry(m_target.firstRow, column);
    m_current = own ? *own : m_opening;
    m_precision = table.GetPrecision(m_target.firstRow, column);
    // The column map's precision, not the entry's, is what OnApply measures a change of precision
    // against.
    m_referencePrecision = m_document.tables.columns.GetPrecisionAt(column);
    m_useDefaultAlignment = m_document.useDefaultAlignment;
    ShowValues();
}

void CCellSettings::ShowValues()
{
    for (int i = 0; i < 8; ++i) {
        // Filling the swatch must not reach SetModified through colorChanged, or the page would
        // count as edited as soon as it opens.
        const QSignalBlocker blocker(m_swatches[i]);
        m_swatches[i]->SetColor(m_current.*kColours[i]);
    }
    m_font->setText(FontDescription(m_current));
    // The document's flag counts only where the fourth item exists. Otherwise the stored alignment
    // is shown, clamped to 0 to 2, so a stored 7 would show as "Right".
    const bool defaults = OffersCellTypeDefaults() && m_useDefaultAlignment;
    m_alignment->setCurrentIndex(defaults ? kCellTypeDefaults : qBound(0, m_current.alignment, 2));
    // With toggled blocked, its handler does not run, so the label and the combo are enabled or
    // disabled by hand below.
    const QSignalBlocker blocker(m_exchange);
    m_exchange->setChecked(m_current.useExchangeFormatting);
    m_precisionLabel->setEnabled(!m_current.useExchangeFormatting);
    m_precisionCombo->setEnabled(!m_current.useExchangeFormatting);
    m_precisionCombo->setCurrentIndex(qBound(0, m_precision, qb::kMaxPrecision));
}

// Choosing the defaults leaves m_current.alignment as it was, and Current() then passes that
// earlier alignment on.
void CCellSettings::OnAlignment(int index)
{
    if (index == kCellTypeDefaults) {
        m_useDefaultAlignment = true;
    } else {
        m_current.alignment = index;
        m_useDefaultAlignment = false;
    }
    SetModified();
}

void CCellSettings::OnChangeFont()
{
    QFont initial(m_current.fontFace, m_current.pointSize);
    initial.setBold(m_current.bold);
    initial.setItalic(m_current.italic);
    const auto chosen = Dialogs::chooseFont(this, initial, CF_SCREENFONTS | CF_NOSCRIPTSEL | CF_INITTOLOGFONTSTRUCT);
    if (!chosen)
        return;
    m_current.fontFace = chosen->family();
    // The entry has only a bold flag, so the weight is cut at Bold: DemiBold is stored as not
    // bold, Black as bold.
    m_current.bold = chosen->weight() >= QFont::Bold;
    m_current.italic = chosen->italic();
    // QFont::pointSize() is -1 for a font sized in pixels; the lower limit turns that into 1.
    m_current.pointSize = qMax(1, chosen->pointSize());
    // Only the font line is refreshed. Calling ShowValues here would reset colours and precision
    // that so far exist only in the controls.
    m_font->setText(FontDescription(m_current));
    SetModified();
}

// Starts from m_current for the font and overlays what the controls hold. With "Use Cell Type
// Defaults" selected, index 3 is no alignment, so the one in m_current stays.
CSettings::SETTINGS CCellSettings::Current() const
{
    CSettings::SETTINGS entry = m_current;
    for (int i = 0; i < 8; ++i)
        entry.*kColours[i] = m_swatches[i]->Color();
    entry.useExchangeFormatting = m_exchange->isChecked();
    entry.precision = m_precisionCombo->currentIndex();
    if (m_alignment->currentIndex() < kCellTypeDefaults)
        entry.alignment = m_alignment->currentIndex();
    return entry;
}

// Takes effect in the document immediately, without waiting for OnApply. Reloading afterwards
// drops edits on the page that were not applied yet.
void CCellSettings::OnRestoreDefaults()
{
    CCellSettingsTarget::RestoreDefaults(m_document.tables.settings);
    m_document.useDefaultAlignment = true;
    LoadFromTable();
    m_document.RedrawCells();
}

bool CCellSettings::OnApply()
{
    const CSettings::SETTINGS entry = Current();
    // Unchanged: the opening values, precision aside, and the column's own precision.
    CSettings::SETTINGS opening = m_opening;
    // Copying the precision across takes it out of the comparison, and it is then tested on its
    // own. With an opening precision of 2 and a column precision of 4, choosing 4 counts as
    // unchanged and choosing 2 does not.
    opening.precision = entry.precision;
    const bool unchanged = entry == opening && entry.precision == m_referencePrecision;
    // For blocks and columns the document's flag is left alone, since the page did not offer the
    // choice.
    if (OffersCellTypeDefaults())
        m_document.useDefaultAlignment = m_alignment->currentIndex() == kCellTypeDefaults;
    m_target.Apply(m_document.tables.settings, m_document.tables.annotations, m_gridLastColumn, entry, unchanged);
    return PropertyPage::OnApply();
}

} // namespace halv
