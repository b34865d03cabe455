/*
 * Lets the user edit the depth colours on copies and hands them to the shared settings only in
 * OnOK. The list holds one row per colour, with the colour's index as item data; this index links
 * a row to its place in both copies. Selecting a row fills the two swatches, and a click on a
 * swatch opens the chooser, whose result goes into the copies and back onto the list. Leaving the
 * page without OnOK thus keeps the settings as they were.
 */
#include "controls/depth/pages/l2colorpage.h"

#include "controls/depth/pages/colorstatic.h"
#include "platform/dialogs.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace halv::depth {

// Takes the colour copies and the close-colour choice from the settings. The list stays empty
// until OnInitPage fills it.
CL2ColorPage::CL2ColorPage(CL2Settings& settings, QWidget* parent)
    : PropertyPage(QStringLiteral("Colors"), parent), m_settings(settings), m_background(settings.m_background),
      m_foreground(settings.m_foreground), m_radio(settings.GrayOut ? 0 : 1)
{
    setObjectName(QStringLiteral("249"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("283"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setToolTip(QStringLiteral("Configurable colors"));
    m_list->setMinimumWidth(170);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &CL2ColorPage::OnSelectItem);
    // A click on the row already selected changes no selection, so the click signal is needed to
    // refresh the swatches then.
    connect(m_list, &QListWidget::itemClicked, this, &CL2ColorPage::OnSelectItem);

    m_selection = new QGroupBox(QStringLiteral("Current Selection"), this);
    m_selection->setObjectName(QStringLiteral("282"));
    auto* swatches = new QFormLayout(m_selection);
    m_foregroundSwatch = new CColorStatic(m_selection);
    m_foregroundSwatch->setObjectName(QStringLiteral("252"));
    m_foregroundSwatch->setFixedSize(72, 24);
    m_backgroundSwatch = new CColorStatic(m_selection);
    m_backgroundSwatch->setObjectName(QStringLiteral("251"));
    m_backgroundSwatch->setFixedSize(72, 24);
    swatches->addRow(QStringLiteral("Foreground"), m_foregroundSwatch);
    swatches->addRow(QStringLiteral("Background:"), m_backgroundSwatch);
    connect(m_foregroundSwatch, &CColorStatic::clicked, this, &CL2ColorPage::OnForegroundColor);
    connect(m_backgroundSwatch, &CColorStatic::clicked, this, &CL2ColorPage::OnBackgroundColor);

    auto* closeBox = new QGroupBox(QStringLiteral("Close color usage"), this);
    auto* closeColumn = new QVBoxLayout(closeBox);
    m_closeAll = new QRadioButton(QStringLiteral("Use close color for all tier levels when the market is closed"));
    m_closeAll->setObjectName(QStringLiteral("285"));
    m_closeMakers = new QRadioButton(QStringLiteral("Use close color for closed market maker positions only."));
    m_closeMakers->setObjectName(QStringLiteral("286"));
    // Set before the signals are connected, so that the starting state does not mark the page as
    // modified.
    m_closeAll->setChecked(m_radio == 0);
    m_closeMakers->setChecked(m_radio == 1);
    for (QRadioButton* r : {m_closeAll, m_closeMakers}) {
        closeColumn->addWidget(r);
        // Switching fires toggled on both buttons, one going off and one on; only the one going on
        // marks the change.
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                SetModified();
        });
    }

    auto* restore = new QPushButton(QStringLiteral("Restore Default Colors"), this);
    restore->setObjectName(QStringLiteral("213"));
    connect(restore, &QPushButton::clicked, this, &CL2ColorPage::OnRestoreDefaults);

    auto* right = new QVBoxLayout;
    right->addWidget(m_selection);
    right->addStretch();
    right->addWidget(restore);
    auto* upper = new QHBoxLayout;
    upper->addWidget(m_list, 1);
    upper->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(upper, 1);
    layout->addWidget(closeBox);
}

// Adds its rows without clearing the list, so a second call would show each colour twice. The page
// is marked unmodified at the end, once everything is in place.
void CL2ColorPage::OnInitPage()
{
    // From the top: the tick and market colours, then the tiers in order.
    struct Entry {
        QString text;
        int index;
    };
    std::vector<Entry> entries = {{QStringLiteral("Up Tick"), kColorUpTick},
                                  {QStringLiteral("Down Tick"), kColorDownTick},
                                  {QStringLiteral("Open"), kColorOpen},
                                  {QStringLiteral("Close"), kColorClose},
                                  {QStringLiteral("Marked"), kColorMarked}};
    // Tier names count from 1 and indexes from kColorTier1, so "Tier 1" is kColorTier1 and "Tier
    // 20" is kColorTier1 + 19.
    for (int tier = 1; tier <= 20; ++tier)
        entries.push_back({QStringLiteral("Tier %1").arg(tier), kColorTier1 + tier - 1});
    QFont font = m_settings.m_font.toQFont();
    m_list->setFont(font);
    for (const Entry& e : entries) {
        auto* item = new QListWidgetItem(e.text, m_list);
        // The order on screen is not the order of the indexes, so each row must carry its own.
        item->setData(Qt::UserRole, e.index);
    }
    PaintItems();
    SetModified(false);
}

// Draws each row in the colours it stands for, taken from the copies, so unsaved edits show at
// once. An item whose index is outside the colour arrays keeps its look.
void CL2ColorPage::PaintItems()
{
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem* item = m_list->item(row);
        const int c = item->data(Qt::UserRole).toInt();
        if (c < 0 || c >= kColorCount)
            continue;
        item->setForeground(ToQColor(m_foreground[size_t(c)]));
        item->setBackground(ToQColor(m_background[size_t(c)]));
    }
    m_list->viewport()->update();
}

void CL2ColorPage::OnSelectItem()
{
    QListWidgetItem* item = m_list->currentItem();
    // With no current row the swatches and the title keep what they show.
    if (!item)
        return;
    const int c = item->data(Qt::UserRole).toInt();
    m_selection->setTitle(item->text());
    m_foregroundSwatch->SetColor(m_foreground[size_t(c)]);
    m_backgroundSwatch->SetColor(m_background[size_t(c)]);
}

// Serves both swatches: the caller pairs a swatch with the copy it edits, and the chooser starts
// from the swatch's present colour. Cancelling changes nothing. With no row selected the swatch
// still takes the new colour, but no copy changes and the page is not marked modified.
void CL2ColorPage::PickColor(CColorStatic* swatch, std::array<ColorRef, kColorCount>& copies)
{
    const auto chosen = Dialogs::chooseColor(this, ToQColor(swatch->Color()), CC_FULLOPEN | CC_RGBINIT);
    if (!chosen)
        return;
    const ColorRef value = Rgb(chosen->red(), chosen->green(), chosen->blue());
    swatch->SetColor(value);
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return;
    SetModified();
    for (QListWidgetItem* item : selected)
        copies[size_t(item->data(Qt::UserRole).toInt())] = value;
    // Comes after the copies are written, since the rows are painted from them.
    PaintItems();
}

void CL2ColorPage::OnBackgroundColor() { PickColor(m_backgroundSwatch, m_background); }

void CL2ColorPage::OnForegroundColor() { PickColor(m_foregroundSwatch, m_foreground); }

// Replaces the colours in the copies only, so the settings still wait for OnOK. The close-colour
// choice and the font are left alone. OnSelectItem brings the swatches in line with the new
// copies.
void CL2ColorPage::OnRestoreDefaults()
{
    SetModified();
    CL2Settings::SetDefaultColors(m_background, m_foreground);
    PaintItems();
    OnSelectItem();
}

// The settings get their new values before the save calls, which take no arguments and work on the
// settings object itself. The close-colour choice is read from its button, because m_radio holds
// only the starting state.
void CL2ColorPage::OnOK()
{
    m_settings.m_background = m_background;
    m_settings.m_foreground = m_foreground;
    m_settings.GrayOut = m_closeAll->isChecked();
    m_settings.SaveColors();
    m_settings.SaveFont();
    m_settings.SaveDisplay();
}

} // namespace halv::depth
