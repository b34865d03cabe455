/*
 * Lays out the general page and adds the font choice and the quote-update box to what the shared
 * settings page handles. Values travel between the controls and m_model through Pull and Push,
 * with PullMore and PushMore covering the controls particular to this page. OnChooseFont works on
 * the model directly and then pushes it back to the controls.
 */
#include "controls/timesales/pages/generalpage.h"

#include "controls/history/pages/requestoptionsbox.h"
#include "controls/timesales/pages/tnspagetexts.h"
#include "platform/dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace halv::timesales {

using namespace history;

namespace {

// Gives a widget its control id as object name and returns it with its own type, so creation and
// naming fit in one expression.
template <typename W> W* named(W* widget, int id)
{
    widget->setObjectName(QString::number(id));
    return widget;
}

} // namespace

CGeneralPage::CGeneralPage(QWidget* parent)
    : CRequestSettingsPage(QString::fromLatin1(kGeneralCaption), GeneralPageRules{}, parent)
{
    setObjectName(QStringLiteral("224"));

    auto* fontBox = new QGroupBox(QStringLiteral("Font"), this);
    auto* fontButton = named(new QPushButton(QStringLiteral("Font...."), fontBox), 211);
    m_fontDescription = named(new QLabel(QStringLiteral("Static"), fontBox), 212);
    m_fontDescription->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_fontDescription->setMinimumWidth(220);
    auto* fontLayout = new QHBoxLayout(fontBox);
    fontLayout->addWidget(fontButton);
    fontLayout->addWidget(m_fontDescription, 1);

    QGroupBox* typeBox = MakeTypeBox();

    auto* displayBox = new QGroupBox(QStringLiteral("Display"), this);
    m_exchangeFormat = named(new QCheckBox(QStringLiteral("Use Exchange Formatting"), displayBox), 222);
    m_extended = named(new QCheckBox(QStringLiteral("Enable Extended Trades"), displayBox), 226);
    m_quotes = named(new QCheckBox(QStringLiteral("Enable Quote Updates"), displayBox), 227);
    auto* displayLayout = new QVBoxLayout(displayBox);
    displayLayout->addWidget(m_exchangeFormat);
    displayLayout->addWidget(m_extended);
    displayLayout->addWidget(m_quotes);

    MakeLoadBox(QStringLiteral("Calendar days"));
    QHBoxLayout* bottom = MakeSaveRow();

    auto* top = new QHBoxLayout;
    top->addWidget(fontBox, 1);
    auto* middle = new QHBoxLayout;
    middle->addWidget(typeBox, 1);
    middle->addWidget(displayBox, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle);
    layout->addWidget(m_load);
    layout->addLayout(bottom);
    layout->addStretch(1);

    connect(fontButton, &QPushButton::clicked, this, &CGeneralPage::OnChooseFont);
}

CGeneralPage::~CGeneralPage() = default;

void CGeneralPage::PullMore(GeneralPageControls& c)
{
    c.quoteUpdates = m_quotes->isChecked();
}

void CGeneralPage::PushMore(const GeneralPageControls& c)
{
    m_fontDescription->setText(c.fontDescription);
    m_quotes->setChecked(c.quoteUpdates);
}

void CGeneralPage::OnInitPage()
{
    CRequestSettingsPage::OnInitPage();
    m_dataType->setFocus();
}

void CGeneralPage::OnChooseFont()
{
    GeneralPageValues& v = m_model.values;
    QFont initial(v.fontFace);
    // A size of zero or less is no valid point size for QFont, so the font's default stays.
    // Fractions are cut off for the dialog: 9.8 opens as 9.
    if (v.pointSize > 0)
        initial.setPointSizeF(std::trunc(v.pointSize));
    initial.setWeight(v.bold ? QFont::Bold : QFont::Normal);
    initial.setItalic(v.italic);
    initial.setUnderline(v.underline);
    initial.setStrikeOut(v.strikeOut);
    const auto chosen = Dialogs::chooseFont(this, initial, CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_NOSCRIPTSEL);
    if (!chosen)
        return;
    // Takes in what the user has changed in the controls before the font is written, or the Push
    // below would put older model values back over those edits. A cancelled dialog returns earlier
    // and leaves the model alone. v refers to the model's own values, so the assignments below
    // need no copying back.
    Pull();
    m_model.SetFontFace(chosen->family());
    v.bold = chosen->weight() == QFont::Bold;
    v.italic = chosen->italic();
    v.underline = chosen->underline();
    v.strikeOut = chosen->strikeOut();
    // Rounds to a tenth of a point, halves upwards: 9.75 becomes 97.5, then 98, and is kept as
    // 9.8.
    v.pointSize = float(std::lround(chosen->pointSizeF() * 10)) / 10.0f;
    // Comes after all the font values are set and before Push, because PushMore shows the finished
    // description text.
    m_model.RebuildFontDescription();
    Push();
}

} // namespace halv::timesales
