/*
 * Edits the scroll direction, font size, line format and decimal setting through eight radio
 * buttons and a check box. Font size and line format together make one layout number from 1 to 8,
 * which OnInitPage takes apart to check the buttons and OnApply puts together again. The button
 * ids, the text table and the button array run in the same order, and the id arithmetic throughout
 * relies on that.
 */
#include "controls/ticker/pages/generalpage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace halv::ticker {

namespace {

constexpr int kFirstRadio = 211;
// The ids run without a gap from 211 to 218 in the order of the texts and of m_radios. A new entry
// in the middle would shift the ones after it.
enum Id { RightToLeft = 211, LeftToRight, SmallFonts, LargeFonts, Four, Three, Two, SpecialTwo };

QLabel* sample(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("QLabel { background: black; color: white; padding: 2px 6px; }"));
    return label;
}

} // namespace

CGeneralPage::CGeneralPage(QWidget* parent) : PropertyPage(QStringLiteral("General"), parent)
{
    setObjectName(QStringLiteral("224"));
    const char* const texts[] = {"Scroll Right to Left", "Scroll Left to Right", "Use Small Fonts", "Use Large Fonts",
                                 "Four lines",           "Three lines",          "Two lines",       "Special two lines"};
    for (int i = 0; i < 8; ++i) {
        m_radios[size_t(i)] = new QRadioButton(QString::fromLatin1(texts[i]), this);
        m_radios[size_t(i)]->setObjectName(QString::number(kFirstRadio + i));
    }
    // Three groups of radios on one page, each one choice.
    int g = 0;
    // Each pair is a first index and a count: {2, 2} takes the buttons 2 and 3, the two font
    // sizes. OnInitPage needs the groups to lift the one-choice rule while it clears them.
    for (const auto& [first, count] : {std::pair{0, 2}, std::pair{2, 2}, std::pair{4, 4}}) {
        auto* group = m_groups[size_t(g++)] = new QButtonGroup(this);
        for (int i = first; i < first + count; ++i)
            group->addButton(m_radios[size_t(i)]);
    }
    m_forceDecimal = new QCheckBox(QStringLiteral("Force Prices To Decimal"), this);
    m_forceDecimal->setObjectName(QStringLiteral("240"));

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* direction = new QGroupBox(QStringLiteral("Direction"), this);
    auto* directionLayout = new QVBoxLayout(direction);
    directionLayout->addWidget(Radio(RightToLeft));
    directionLayout->addWidget(Radio(LeftToRight));
    auto* fonts = new QGroupBox(QStringLiteral("Fonts"), this);
    auto* fontsLayout = new QVBoxLayout(fonts);
    fontsLayout->addWidget(Radio(SmallFonts));
    fontsLayout->addWidget(Radio(LargeFonts));
    top->addWidget(direction);
    top->addWidget(fonts);
    layout->addLayout(top);

    auto* formats = new QGroupBox(QStringLiteral("Line Format"), this);
    auto* grid = new QGridLayout(formats);
    grid->addWidget(Radio(Four), 0, 0);
    grid->addWidget(Radio(Three), 0, 1);
    grid->addWidget(Radio(Two), 0, 2);
    grid->addWidget(Radio(SpecialTwo), 0, 3);
    // In the order of the line formats, so that each sample stands under its own button.
    const QString samples[] = {QStringLiteral("IBM\n2000\n121 7/8\n+ 1/2"), QStringLiteral("IBM\n2000\n121 7/8"),
                               QStringLiteral("IBM\n121 7/8"), QStringLiteral("IBM\n2000 @ 121 7/8")};
    for (int i = 0; i < 4; ++i)
        grid->addWidget(sample(samples[i], formats), 1, i, Qt::AlignTop | Qt::AlignLeft);
    layout->addWidget(formats);
    layout->addWidget(m_forceDecimal);
    layout->addStretch(1);
}

// The id is not checked against the range; it has to be one of 211 to 218.
QRadioButton* CGeneralPage::Radio(int id) const
{
    return m_radios[size_t(id - kFirstRadio)];
}

// Both two-line formats give 2, so the number of lines alone does not tell them apart; the layout
// number does.
int CGeneralPage::LinesFor(LineFormat format)
{
    constexpr int kLines[] = {4, 3, 2, 2};
    return kLines[format];
}

void CGeneralPage::OnInitPage()
{
    // Every button unchecked first: a layout outside 1 to 8 checks none.
    for (QButtonGroup* group : m_groups)
        group->setExclusive(false);
    for (QRadioButton* radio : m_radios)
        radio->setChecked(false);
    if (m_direction == 2)
        Radio(RightToLeft)->setChecked(true);
    else if (m_direction == 1)
        Radio(LeftToRight)->setChecked(true);
    if (m_appState >= 1 && m_appState <= 8) {
        // The inverse of AppStateFor: layout 7 is above 4, so large fonts, and (7 - 1) % 4 = 2
        // gives the third format, two lines.
        Radio(m_appState <= 4 ? SmallFonts : LargeFonts)->setChecked(true);
        Radio(Four + (m_appState - 1) % 4)->setChecked(true);
    }
    m_forceDecimal->setChecked(m_decimal == 1);
    for (QButtonGroup* group : m_groups)
        group->setExclusive(true);
}

bool CGeneralPage::OnApply()
{
    // These values stand wherever no button is checked, as after an unknown layout or direction. A
    // line format counts only together with a font size.
    m_decimal = 1;
    m_largeFonts = 0;
    m_lines = 4;
    m_appState = 1;
    m_direction = 2;
    if (Radio(RightToLeft)->isChecked())
        m_direction = 2;
    if (Radio(LeftToRight)->isChecked())
        m_direction = 1;
    const bool small = Radio(SmallFonts)->isChecked();
    const bool large = Radio(LargeFonts)->isChecked();
    if (small || large) {
        m_largeFonts = large ? 1 : 0;
        for (int format = FourLines; format <= SpecialTwoLines; ++format) {
            if (Radio(Four + format)->isChecked()) {
                // Large fonts with three lines give 5 + 1 = 6 and 3 lines.
                m_appState = AppStateFor(large, LineFormat(format));
                m_lines = LinesFor(LineFormat(format));
            }
        }
    }
    if (!m_forceDecimal->isChecked())
        m_decimal = 0;
    return PropertyPage::OnApply();
}

} // namespace halv::ticker
