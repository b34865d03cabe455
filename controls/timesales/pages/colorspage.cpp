/*
 * Builds the colour page and keeps its swatches in step with one working copy, m_colors. A control
 * id ties the parts together: it is the swatch's object name, its place in kSwatchIds and its case
 * in Field. A left press travels from eventFilter to OnChooseColor, which writes the chosen colour
 * through Field and repaints with ShowColors. SetColors and OnReset replace the whole copy and end
 * in the same repaint.
 */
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
    // m_swatches[i] belongs to kSwatchIds[i], and Swatch relies on the two sharing an index. The
    // object name has to be the plain decimal id, because eventFilter turns it back into a number
    // to learn which swatch was pressed.
    for (int i = 0; i < 9; ++i) {
        auto* swatch = new CColorSwatch(this);
        swatch->setObjectName(QString::number(kSwatchIds[i]));
        swatch->setFixedSize(kSwatchWidth, kSwatchHeight);
        swatch->setCursor(Qt::PointingHandCursor);
        swatch->installEventFilter(this);
        m_swatches[i] = swatch;
    }
    // The two alternating backgrounds share one row, each half as high.
    for (int id : {229, 237}) {
        Swatch(id)->setMinimumSize(kSwatchWidth, kSwatchHeight / 2 + 2);
        // 22 / 2 + 2 gives 13 pixels for each, so the stacked pair is 26 high against 22 for a
        // single swatch. This has to come after the loop above, which fixes all nine at full
        // height.
        Swatch(id)->setFixedSize(kSwatchWidth, kSwatchHeight / 2 + 2);
        Swatch(id)->setLineWidth(1);
    }

    // Labels of a column share one width, so the swatches line up across groups.
    const int leftLabels = fontMetrics().horizontalAdvance(QStringLiteral("Background (alternating):")) + 6;
    // Each width is measured on the longest label of its column in the page's font, plus 6 pixels.
    // The left column holds the trade and quote groups, the right one the tick and extended
    // groups. A longer label added to a group needs its column measured anew, or its swatch will
    // no longer line up with those of the other group.
    const int rightLabels = fontMetrics().horizontalAdvance(QStringLiteral("Background:")) + 6;
    struct Group {
        QGroupBox* box;
        QFormLayout* form;
        int labelWidth;
        void addRow(const QString& text, QWidget* field) const { form->addRow(label(text), field); }
        void addRow(const QString& text, QLayout* field) const { form->addRow(label(text), field); }
        QLabel* label(const QString& text) const
        {
            auto* l = new QLabel(text, box);
            l->setMinimumWidth(labelWidth);
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            return l;
        }
    };
    auto group = [this](const QString& title, int labelWidth) {
        auto* box = new QGroupBox(title, this);
        // Group is returned by value but holds plain pointers. The box is a child of the page and
        // the form belongs to the box, so the copies own nothing.
        return Group{box, new QFormLayout(box), labelWidth};
    };
    const Group trade = group(QStringLiteral("Trade colors"), leftLabels);
    auto* alternating = new QVBoxLayout;
    alternating->setSpacing(0);
    alternating->addWidget(Swatch(229));
    alternating->addWidget(Swatch(237));
    trade.addRow(QStringLiteral("Background (alternating):"), alternating);
    trade.addRow(QStringLiteral("Text:"), Swatch(230));
    const Group tick = group(QStringLiteral("Tick change colors"), rightLabels);
    tick.addRow(QStringLiteral("Up Tick:"), Swatch(231));
    tick.addRow(QStringLiteral("Down Tick:"), Swatch(232));
    const Group quote = group(QStringLiteral("Quote colors"), leftLabels);
    quote.addRow(QStringLiteral("Background:"), Swatch(233));
    quote.addRow(QStringLiteral("Text:"), Swatch(234));
    const Group extended = group(QStringLiteral("Extended Trade colors"), rightLabels);
    extended.addRow(QStringLiteral("Background:"), Swatch(235));
    extended.addRow(QStringLiteral("Text:"), Swatch(236));

    auto* reset = new QPushButton(QStringLiteral("Reset to Default colors"), this);
    reset->setObjectName(QStringLiteral("248"));
    connect(reset, &QPushButton::clicked, this, &CColorsPage::OnReset);

    auto* grid = new QGridLayout;
    grid->addWidget(trade.box, 0, 0);
    grid->addWidget(tick.box, 0, 1);
    grid->addWidget(quote.box, 1, 0);
    grid->addWidget(extended.box, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(reset);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->addStretch(1);
    // Has to follow the creation of all swatches, since it looks up each one. Until SetColors is
    // called the page shows the defaults of TnsColors.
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

// The pointer leads into m_colors itself, so writing through it changes the page's copy. SetColors
// assigns in place, which keeps such a pointer valid but changes the value behind it.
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
    // Neither lookup is tested for null here, so each id in kSwatchIds needs a case in Field. An
    // id added to one of them alone would crash the page as it is built.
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
    // The dialog opens on the current colour. Cancelling gives no value, and the field and swatch
    // stay as they were.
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
            // Left presses and left double clicks both end here, so the swatch itself sees
            // neither. A double click arrives as a press followed by a double-click event: the
            // first opens the dialog, the second is only swallowed. Other buttons go on to the
            // base class.
            return true;
        }
    }
    return PropertyPage::eventFilter(watched, event);
}

} // namespace halv::timesales
