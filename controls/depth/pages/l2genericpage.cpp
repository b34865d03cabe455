/*
 * The page edits a font copy and a set of check boxes, and the shared settings change only in
 * OnOK. The constructor builds the widgets and the m_boxes table, OnInitPage shows the current
 * values, and OnSelectFont changes m_font alone. The user's edits reach SetModified, while loading
 * the page ends by clearing that mark.
 */
#include "controls/depth/pages/l2genericpage.h"

#include "platform/dialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace halv::depth {

namespace {

// The box is made without a parent; adding it to the layout of a group box hands it to that group
// box, which then owns it. The id becomes the object name, so a box can be found by its number.
QCheckBox* AddBox(QLayout* layout, int id, const char* text)
{
    auto* box = new QCheckBox(QString::fromUtf8(text));
    box->setObjectName(QString::number(id));
    layout->addWidget(box);
    return box;
}

} // namespace

CL2GenericPage::CL2GenericPage(CL2Settings& settings, QWidget* parent)
    : PropertyPage(QStringLiteral("Generic"), parent), m_settings(settings), m_font(settings.m_font)
{
    setObjectName(QStringLiteral("221"));
    auto* fontBox = new QGroupBox(QStringLiteral("Font"), this);
    auto* fontRow = new QHBoxLayout(fontBox);
    m_fontText = new QLabel(fontBox);
    m_fontText->setObjectName(QStringLiteral("242"));
    m_fontText->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_fontText->setMinimumWidth(220);
    auto* select = new QPushButton(QStringLiteral("Select Font"), fontBox);
    select->setObjectName(QStringLiteral("241"));
    fontRow->addWidget(m_fontText, 1);
    fontRow->addWidget(select);
    connect(select, &QPushButton::clicked, this, &CL2GenericPage::OnSelectFont);

    auto* gridBox = new QGroupBox(QStringLiteral("Gridlines"), this);
    auto* gridColumn = new QVBoxLayout(gridBox);
    auto* stickyBox = new QGroupBox(QStringLiteral("Enable 'sticky' linking"), this);
    stickyBox->setObjectName(QStringLiteral("294"));
    auto* stickyColumn = new QVBoxLayout(stickyBox);
    // Each row ties a settings flag to its box, and OnInitPage and OnOK both walk this table, so a
    // new option needs just a row here. Braces evaluate from left to right, so the boxes appear in
    // their columns in row order.
    m_boxes = {
        {227, &CL2Settings::DisplayLevel1Grid, AddBox(gridColumn, 227, "Level 1")},
        {228, &CL2Settings::DisplayLevel2Grid, AddBox(gridColumn, 228, "Level 2 Windows")},
        {225, &CL2Settings::DisplayTimeAndSalesGrid, AddBox(gridColumn, 225, "Time && Sales")},
        {292, &CL2Settings::StickyLinkChart, AddBox(stickyColumn, 292, "Charts")},
        {290, &CL2Settings::StickyLinkSnapQuote, AddBox(stickyColumn, 290, "SnapQuote")},
        {291, &CL2Settings::StickyLinkTimeAndSales, AddBox(stickyColumn, 291, "Time && Sales")},
        {293, &CL2Settings::StickyLinkNews, AddBox(stickyColumn, 293, "News")},
    };
    gridColumn->addStretch();
    stickyColumn->addStretch();
    for (const Box& b : m_boxes)
        connect(b.box, &QCheckBox::toggled, this, [this] { SetModified(); });

    auto* lower = new QHBoxLayout;
    lower->addWidget(gridBox);
    lower->addWidget(stickyBox);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fontBox);
    layout->addLayout(lower);
    layout->addStretch();
}

// Heights are in tenths of a point and the division drops the rest: 98 shows as 9pt. Missing
// styles leave their blanks, so bold without italic ends in a space.
QString CL2GenericPage::FontText(const L2Font& font)
{
    return QString::asprintf("%s, %dpt %s %s", font.face.toUtf8().constData(), font.height / 10,
                             font.weight == 700 ? "Bold" : "", font.italic ? "Italic" : "");
}

void CL2GenericPage::OnInitPage()
{
    m_fontText->setText(FontText(m_font));
    for (const Box& b : m_boxes) {
        // Loading a stored flag is not an edit, so toggled is held back here.
        const QSignalBlocker quiet(b.box);
        b.box->setChecked(m_settings.*b.flag);
    }
    SetModified(false);
}

void CL2GenericPage::OnSelectFont()
{
    const auto chosen = Dialogs::chooseFont(this, m_font.toQFont(),
                                            CF_SCREENFONTS | CF_SCALABLEONLY | CF_NOSCRIPTSEL | CF_INITTOLOGFONTSTRUCT);
    if (!chosen)
        return;
    m_font.face = chosen->family().left(CL2Settings::kFaceMax);
    // Only a true bold counts; semi-bold and heavier weights are stored plain.
    m_font.weight = chosen->weight() == QFont::Bold ? 700 : 400;
    m_font.italic = chosen->italic();
    // Points become tenths, rounded to the nearest: 9.75 gives 98.
    m_font.height = int(chosen->pointSizeF() * 10 + 0.5);
    m_fontText->setText(FontText(m_font));
    SetModified();
}

void CL2GenericPage::OnOK()
{
    // SaveFont takes no font, so the copy must be in the settings before the call.
    m_settings.m_font = m_font;
    m_settings.SaveFont();
    for (const Box& b : m_boxes)
        m_settings.*b.flag = b.box->isChecked();
}

} // namespace halv::depth
