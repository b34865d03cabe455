#include "controls/timesales/pages/colorspage.h"

#include "common/colorswatch.h"
#include "controls/timesales/pages/tnspagetexts.h"
#include "platform/dialogs.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace halv::timesales {

namespace {

// Swatch ids in paint order, and the field each one shows.
constexpr int kSwatchIds[9] = {229, 237, 230, 231, 232, 233, 234, 235, 236};
constexpr int kSwatchWidth = 72;
constexpr int kSwatchHeight = 22;

} // namespace

CColorsPage::CColorsPage(QWidget* parent) : PropertyPage(QString::fromLatin1(kColorsCaption), parent)
{
    setObjectName(QStringLiteral("221"));
    for (int i = 0; i < 9; ++i) {
        auto* swatch = new CColorSwatch(this);
        swatch->setObjectName(QString::number(kSwatchIds[i]));
        swatch->setFixedSize(kSwatchWidth, kSwatchHeight);
        swatch->setCursor(Qt::PointingHandCursor);
        swatch->installEventFilter(this);
        m_swatches[i] = swatch;
    }
    // The two alternating backgrounds share one row, each half as high.
    Swatch(229)->setFixedSize(kSwatchWidth, kSwatchHeight / 2 + 1);
    Swatch(237)->setFixedSize(kSwatchWidth, kSwatchHeight / 2 + 1);
    Swatch(229)->setMinimumSize(kSwatchWidth, kSwatchHeight / 2 + 1);
    Swatch(237)->setMinimumSize(kSwatchWidth, kSwatchHeight / 2 + 1);

    auto group = [this](const QString& title) {
        auto* box = new QGroupBox(title, this);
        auto* form = new QFormLayout(box);
        form->setLabelAlignment(Qt::AlignRight);
        return std::pair{box, form};
    };
    auto [tradeBox, tradeForm] = group(QStringLiteral("Trade colors"));
    auto* alternating = new QVBoxLayout;
    alternating->setSpacing(0);
    alternating->addWidget(Swatch(229));
    alternating->addWidget(Swatch(237));
    tradeForm->addRow(QStringLiteral("Background (alternating):"), alternating);
    tradeForm->addRow(QStringLiteral("Text:"), Swatch(230));
    auto [tickBox, tickForm] = group(QStringLiteral("Tick change colors"));
    tickForm->addRow(QStringLiteral("Up Tick:"), Swatch(231));
    tickForm->addRow(QStringLiteral("Down Tick:"), Swatch(232));
    auto [quoteBox, quoteForm] = group(QStringLiteral("Quote colors"));
    quoteForm->addRow(QStringLiteral("Background:"), Swatch(233));
    quoteForm->addRow(QStringLiteral("Text:"), Swatch(234));
    auto [extendedBox, extendedForm] = group(QStringLiteral("Extended Trade colors"));
    extendedForm->addRow(QStringLiteral("Background:"), Swatch(235));
    extendedForm->addRow(QStringLiteral("Text:"), Swatch(236));

    auto* reset = new QPushButton(QStringLiteral("Reset to Default colors"), this);
    reset->setObjectName(QStringLiteral("248"));
    connect(reset, &QPushButton::clicked, this, &CColorsPage::OnReset);

    auto* grid = new QGridLayout;
    grid->addWidget(tradeBox, 0, 0);
    grid->addWidget(tickBox, 0, 1);
    grid->addWidget(quoteBox, 1, 0);
    grid->addWidget(extendedBox, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(reset);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->addStretch(1);
    ShowColors();
}

CColorsPage::~CColorsPage() = default;

CColorSwatch* CColorsPage::Swatch(int id) const
{
    for (int i = 0; i < 9; ++i)
        if (kSwatchIds[i] == id)
            return m_swatches[i];
    return nullptr;
}

std::uint32_t* CColorsPage::Field(int id)
{
    switch (id) {
    case 229: return &m_colors.backgroundOne;
    case 237: return &m_colors.backgroundTwo;
    case 230: return &m_colors.text;
    case 231: return &m_colors.upTick;
    case 232: return &m_colors.downTick;
    case 233: return &m_colors.quoteBackground;
    case 234: return &m_colors.quoteText;
    case 235: return &m_colors.extendedBackground;
    case 236: return &m_colors.extendedText;
    default: return nullptr;
    }
}

void CColorsPage::ShowColors()
{
    for (int id : kSwatchIds)
        Swatch(id)->SetColor(*Field(id));
}

void CColorsPage::SetColors(const TnsColors& colors)
{
    m_colors = colors;
    ShowColors();
}

bool CColorsPage::OnChooseColor(int id)
{
    std::uint32_t* field = Field(id);
    if (!field)
        return false;
    const auto chosen = Dialogs::chooseColor(this, CColorSwatch::ToQColor(*field), CC_ANYCOLOR | CC_RGBINIT);
    if (!chosen)
        return false;
    *field = CColorSwatch::ToColorRef(*chosen);
    ShowColors();
    return true;
}

void CColorsPage::OnReset()
{
    SetColors(TnsColors{});
}

bool CColorsPage::eventFilter(QObject* watched, QEvent* event)
{
    // A single click picks, as the swatches of this page always did; the
    // swatch's own double click would open the dialog a second time.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            if (event->type() == QEvent::MouseButtonPress)
                OnChooseColor(watched->objectName().toInt());
            return true;
        }
    }
    return PropertyPage::eventFilter(watched, event);
}

} // namespace halv::timesales
