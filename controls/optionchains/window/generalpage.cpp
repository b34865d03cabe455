/*
 * Lets the user edit a grid's font, colours, frozen column count, price format and alert sound,
 * with public members as the data on both sides. The constructor builds the controls, and
 * OnInitPage later copies the members into them, so the members must be filled before it runs.
 * Font and colour choices go into the members as soon as a chooser is accepted, while the check
 * boxes and the frozen column text wait for OnApply. A colour box is tied to its member by one id,
 * which serves as object name, as key in kRows and as case in ColorOf.
 */
#include "controls/optionchains/window/generalpage.h"

#include "controls/optionchains/engine/chaincommandconstants.h"
#include "controls/optionchains/engine/optionchainsconstants.h"

#include "common/colorswatch.h"
#include "platform/dialogs.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace halv::optionchains {

namespace {

// The id becomes the object name in decimal, so 229 gives "229". Swatch searches by that string
// and eventFilter turns it back into a number, so both depend on this format.
template <typename W>
W* named(W* widget, int id)
{
    widget->setObjectName(QString::number(id));
    return widget;
}

// Both sizes follow a scale of 1.5 pixels per dialog unit: 38 * 1.5 = 57, and 13 * 1.5 = 19.5,
// rounded up to 20.
constexpr int kSwatchWidth = 57;  // 38 dialog units
constexpr int kSwatchHeight = 20; // 13 dialog units

// One line of the colour grid. Zero can mark a missing background because no Box value is 0.
struct ColourRow {
    const char* label;
    int back; // 0: "N/A"
    int fore;
};
// The constructor and OnInitPage both walk this table, so a new row gets its swatches and its
// loading together. A new id also needs a case in ColorOf. Row order affects the layout only, as
// colours are found by id.
constexpr ColourRow kRows[] = {
    {"Calls/Puts Grid:", CGeneralPage::GridBack, CGeneralPage::GridFore},
    {"Upward Trend:", 0, CGeneralPage::Up},
    {"Downward Trend:", 0, CGeneralPage::Down},
    {"NYSE Alt (\"NYSEALT\") Regional Quotes:", CGeneralPage::NyseAltBack, CGeneralPage::NyseAltFore},
    {"Chicago (\"CBOE\") Regional Quotes:", CGeneralPage::ChicagoBack, CGeneralPage::ChicagoFore},
    {"International (\"ISE\") Regional Quotes:", CGeneralPage::InternationalBack, CGeneralPage::InternationalFore},
    {"Philadelphia (\"PHLX\") Regional Quotes:", CGeneralPage::PhiladelphiaBack, CGeneralPage::PhiladelphiaFore},
    {"Pacific (\"PSE\") Regional Quotes:", CGeneralPage::PacificBack, CGeneralPage::PacificFore},
};

} // namespace

CGeneralPage::CGeneralPage(QWidget* parent) : PropertyPage(QString::fromLatin1(kGeneralCaption), parent)
{
    setObjectName(QStringLiteral("224"));

    auto* fontBox = new QGroupBox(QStringLiteral("Font"), this);
    auto* fontButton = named(new QPushButton(QStringLiteral("Font...."), fontBox), 211);
    m_fontLabel = named(new QLabel(fontBox), 212);
    m_fontLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_fontLabel->setMinimumWidth(240);
    auto* fontRow = new QHBoxLayout(fontBox);
    fontRow->addWidget(fontButton);
    fontRow->addWidget(m_fontLabel, 1);
    connect(fontButton, &QPushButton::clicked, this, &CGeneralPage::OnChooseFont);

    auto* colours = new QGroupBox(QStringLiteral("Colors"), this);
    auto* grid = new QGridLayout(colours);
    grid->addWidget(new QLabel(QStringLiteral("Background:"), colours), 0, 1, Qt::AlignHCenter);
    grid->addWidget(new QLabel(QStringLiteral("Foreground:"), colours), 0, 2, Qt::AlignHCenter);
    // The first colour is the member's default, since the members are initialised before the
    // constructor body runs; OnInitPage replaces it later. Without the event filter a single click
    // would not reach OnChooseColor.
    auto swatch = [this, colours](int id) {
        auto* s = named(new CColorSwatch(colours, ColorOf(id)), id);
        s->setFixedSize(kSwatchWidth, kSwatchHeight);
        s->installEventFilter(this);
        return s;
    };
    int row = 1;
    for (const ColourRow& r : kRows) {
        grid->addWidget(new QLabel(QString::fromLatin1(r.label), colours), row, 0);
        if (r.back)
            grid->addWidget(swatch(r.back), row, 1, Qt::AlignHCenter);
        else
            grid->addWidget(new QLabel(QStringLiteral("N/A"), colours), row, 1, Qt::AlignHCenter);
        grid->addWidget(swatch(r.fore), row, 2, Qt::AlignHCenter);
        ++row;
    }
    grid->setColumnStretch(0, 1);

    auto* frozenBox = new QGroupBox(QStringLiteral("Frozen Leading Columns"), this);
    m_frozenEdit = named(new QLineEdit(frozenBox), 247);
    m_frozenEdit->setMaximumWidth(60);
    auto* frozenRow = new QHBoxLayout(frozenBox);
    frozenRow->addWidget(new QLabel(QStringLiteral("Number of frozen columns:"), frozenBox));
    frozenRow->addWidget(m_frozenEdit);
    frozenRow->addStretch(1);

    auto* priceBox = new QGroupBox(QStringLiteral("Price Display Format"), this);
    m_decimalBox = named(new QCheckBox(QStringLiteral("Display All Prices in Decimal"), priceBox), 268);
    (new QHBoxLayout(priceBox))->addWidget(m_decimalBox);
    auto* soundBox = new QGroupBox(QStringLiteral("Alert Sound"), this);
    m_soundBox = named(new QCheckBox(QStringLiteral("Play Sound on Alert"), soundBox), 310);
    (new QHBoxLayout(soundBox))->addWidget(m_soundBox);

    auto* options = new QHBoxLayout;
    options->addWidget(priceBox);
    options->addWidget(soundBox);
    auto* top = new QVBoxLayout(this);
    top->addWidget(fontBox);
    top->addWidget(colours);
    top->addWidget(frozenBox);
    top->addLayout(options);
    top->addStretch(1);
}

// Returns a reference so that OnChooseColor can assign through it. Backgrounds sit at even indexes
// of m_regional and foregrounds at the odd index after them. PhiladelphiaFore is served by the
// default branch, which also takes any id not listed, so pass Box values only.
std::uint32_t& CGeneralPage::ColorOf(int box)
{
    switch (box) {
    case GridBack: return m_gridBack;
    case GridFore: return m_gridFore;
    case Up: return m_up;
    case Down: return m_down;
    case NyseAltBack: return m_regional[0];
    case NyseAltFore: return m_regional[1];
    case ChicagoBack: return m_regional[2];
    case ChicagoFore: return m_regional[3];
    case InternationalBack: return m_regional[4];
    case InternationalFore: return m_regional[5];
    case PacificBack: return m_regional[6];
    case PacificFore: return m_regional[7];
    case PhiladelphiaBack: return m_regional[8];
    default: return m_regional[9];
    }
}

// The search is recursive, which it has to be because the swatches are children of the "Colors"
// box and not of the page. The result is null when no swatch carries the id.
CColorSwatch* CGeneralPage::Swatch(int box) const
{
    return findChild<CColorSwatch*>(QString::number(box));
}

// A style word appears only when its flag is exactly 1. For example, face "Tahoma" with italic and
// underline set and size 10 gives "Tahoma,Italic,Underline,Size: 10".
QString CGeneralPage::FontText(const QString& face, int bold, int italic, int underline, int strikeOut, int size)
{
    QString text = face + QLatin1Char(',');
    if (bold == 1)
        text += QLatin1String("BOLD,");
    if (italic == 1)
        text += QLatin1String("Italic,");
    if (underline == 1)
        text += QLatin1String("Underline,");
    if (strikeOut == 1)
        text += QLatin1String("StrikeOut,");
    return text + QLatin1String("Size: ") + QString::number(size);
}

// m_fontText is derived from the other font members, so call this after changing any of them. The
// label must follow too, because OnApply reads the text back from it.
void CGeneralPage::UpdateFontText()
{
    m_fontText = FontText(m_fontFace, m_bold, m_italic, m_underline, m_strikeOut, m_fontSize);
    m_fontLabel->setText(m_fontText);
}

void CGeneralPage::OnInitPage()
{
    UpdateFontText();
    m_soundBox->setChecked(m_playSound == 1);
    m_decimalBox->setChecked(m_decimal == 1);
    m_frozenEdit->setText(m_frozenText);
    // Swatch's result is used without a null check. That holds because the constructor made a
    // swatch for each nonzero id of this same table.
    for (const ColourRow& r : kRows)
        for (int id : {r.back, r.fore})
            if (id)
                Swatch(id)->SetColor(ColorOf(id));
}

// Colours and font parts need no copying here, because the choosers have already stored them.
bool CGeneralPage::OnApply()
{
    m_playSound = m_soundBox->isChecked() ? 1 : 0;
    m_decimal = m_decimalBox->isChecked() ? 1 : 0;
    m_fontText = m_fontLabel->text();
    m_frozenText = m_frozenEdit->text();
    return PropertyPage::OnApply();
}

// Cancelling leaves every member as it was. On acceptance the point size is rounded to tenths and
// then cut to whole points: 10.5 becomes 105 and then 10, while 9.96 becomes 100 and then 10.
void CGeneralPage::OnChooseFont()
{
    QFont initial(m_fontFace.left(kMaxFaceChars));
    // QFont::setPointSize needs a value above 0, so with an unset size the chooser starts from the
    // font's default size.
    if (m_fontSize > 0)
        initial.setPointSize(m_fontSize);
    initial.setWeight(m_bold == 1 ? QFont::Bold : QFont::Normal);
    initial.setItalic(m_italic == 1);
    initial.setUnderline(m_underline == 1);
    initial.setStrikeOut(m_strikeOut == 1);
    const auto chosen = Dialogs::chooseFont(this, initial, CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_NOSCRIPTSEL);
    if (!chosen)
        return;
    m_fontFace = chosen->family();
    // Only a weight equal to QFont::Bold counts as bold; other weights are stored as 0.
    m_bold = chosen->weight() == QFont::Bold ? 1 : 0;
    m_italic = chosen->italic() ? 1 : 0;
    m_underline = chosen->underline() ? 1 : 0;
    m_strikeOut = chosen->strikeOut() ? 1 : 0;
    // The dialog's size in tenths of a point, divided by 10.
    m_fontSize = int(std::lround(chosen->pointSizeF() * 10)) / 10;
    UpdateFontText();
}

void CGeneralPage::OnChooseColor(int box)
{
    CColorSwatch* swatch = Swatch(box);
    if (!swatch)
        return;
    const auto chosen = Dialogs::chooseColor(this, CColorSwatch::ToQColor(ColorOf(box)),
                                             CC_RGBINIT | CC_ANYCOLOR | CC_PREVENTFULLOPEN);
    if (!chosen)
        return;
    // The member is written first and the swatch is then painted from it, so the two cannot
    // differ.
    ColorOf(box) = CColorSwatch::ToColorRef(*chosen);
    swatch->SetColor(ColorOf(box));
    swatch->repaint();
}

bool CGeneralPage::eventFilter(QObject* watched, QEvent* event)
{
    // A click on a box opens the chooser (the swatch itself wants a double click).
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        auto* swatch = qobject_cast<CColorSwatch*>(watched);
        if (swatch && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // Qt reports a double click as a press followed by a double-click event. The press has
            // already opened the chooser, so the second event is only swallowed; returning true
            // keeps it from the swatch, which would otherwise react as well.
            if (event->type() == QEvent::MouseButtonPress)
                OnChooseColor(swatch->objectName().toInt());
            return true;
        }
    }
    return PropertyPage::eventFilter(watched, event);
}

} // namespace halv::optionchains
