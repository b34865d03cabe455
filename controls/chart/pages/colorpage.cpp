/*
 * Builds the Colors page and keeps its nine buttons in step with m_values. The button number ties
 * everything together: it indexes kButtonIds and m_buttons, and Field turns it into a pointer to
 * the colour being edited, so a picked colour is written straight back. The last two buttons are
 * shared by the lower studies and follow m_values.selectedStudy. The values have to be filled
 * before OnInitPage, which copies them to the buttons.
 */
#include "controls/chart/pages/colorpage.h"

#include "controls/chart/pages/buttonforcolor.h"
#include "controls/chart/pages/chartpagetexts.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace halv::chart {

namespace {

// Button ids in the order of Field(): background, grid, price label, data,
// candle up, candle down, price bar, then the study's data and label.
constexpr int kButtonIds[9] = {251, 258, 252, 253, 254, 255, 256, 264, 259};
// Buttons from this number on edit the chosen study's colours; those below it each edit one colour
// for the whole chart.
constexpr int kStudyData = 7;
constexpr int kStudyLabel = 8;

} // namespace

CColorPage::CColorPage(QWidget* parent) : PropertyPage(QString::fromLatin1(kColorPageCaption), parent)
{
    setObjectName(QStringLiteral("8302"));
    for (int i = 0; i < 9; ++i) {
        auto* button = new CButtonForColor(this);
        button->setObjectName(QString::number(kButtonIds[i]));
        button->setFixedSize(64, 22);
        m_buttons[size_t(i)] = button;
        connect(button, &CButtonForColor::clicked, this, [this, i] {
            // With no row selected the index is -1, for which Field returns null.
            if (i >= kStudyData)
                m_values.selectedStudy = m_study->currentIndex();
            std::uint32_t* field = Field(i);
            // Field's result is tested first, so no dialog opens when there is nowhere to store a
            // colour.
            if (field && m_buttons[size_t(i)]->Pick())
                *field = m_buttons[size_t(i)]->Color();
        });
    }
    m_study = new QComboBox(this);
    m_study->setObjectName(QStringLiteral("344"));
    for (const char* name : kStudyColorNames)
        m_study->addItem(QString::fromLatin1(name));

    // Builds one titled group of rows; a negative button number stands for the study list, which
    // is not in m_buttons.
    auto form = [this](const QString& title, std::initializer_list<std::pair<const char*, int>> rows) {
        auto* box = new QGroupBox(title, this);
        auto* layout = new QFormLayout(box);
        layout->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
        for (const auto& [label, button] : rows) {
            if (button < 0)
                layout->addRow(QString::fromLatin1(label), m_study);
            else
                layout->addRow(QString::fromLatin1(label), m_buttons[size_t(button)]);
        }
        return box;
    };
    QGroupBox* general = form(QStringLiteral("General colors..."), {{"&Background:", 0}, {"&Grid:", 1}});
    QGroupBox* price = form(QStringLiteral("Price colors..."), {{"&Label:", 2},
                                                                 {"&Data:", 3},
                                                                 {"Candle &up:", 4},
                                                                 {"Candle do&wn:", 5},
                                                                 {"Price Bar:", 6}});
    QGroupBox* studies = form(QStringLiteral("Lower Studies colors..."),
                              {{"Indicator:", -1}, {"&Data:", kStudyData}, {"&Label:", kStudyLabel}});
    auto* grid = new QGridLayout;
    grid->addWidget(general, 0, 0);
    grid->addWidget(studies, 1, 0);
    grid->addWidget(price, 0, 1, 2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);

    // Connected after the list is filled, because the first item added moves the index from -1 to
    // 0 and would call OnStudyChanged during construction.
    connect(m_study, &QComboBox::currentIndexChanged, this, &CColorPage::OnStudyChanged);
}

std::uint32_t* CColorPage::Field(int button)
{
    ColorPageValues& v = m_values;
    const int s = v.selectedStudy;
    // selectedStudy starts at -1, so the study arrays may be indexed only when this holds; the
    // other buttons do not depend on it.
    const bool study = s >= 0 && s < kStudyTypes;
    switch (button) {
    case 0: return &v.background;
    case 1: return &v.grid;
    case 2: return &v.priceLabel;
    case 3: return &v.priceData;
    case 4: return &v.candleUp;
    case 5: return &v.candleDown;
    case 6: return &v.priceBar;
    case kStudyData: return study ? &v.studyData[size_t(s)] : nullptr;
    case kStudyLabel: return study ? &v.studyLabel[size_t(s)] : nullptr;
    default: return nullptr;
    }
}

void CColorPage::OnInitPage()
{
    m_values.selectedStudy = 0;
    // Buttons 0 to 6 have a field whatever the study, so the pointer needs no null test.
    for (int i = 0; i < kStudyData; ++i)
        m_buttons[size_t(i)]->SetColor(*Field(i));
    // The signal would come only if the index really changed, so it is held back and the study
    // colours are shown explicitly below.
    const QSignalBlocker block(m_study);
    m_study->setCurrentIndex(0);
    ShowStudyColors();
}

void CColorPage::OnStudyChanged(int study)
{
    m_values.selectedStudy = study;
    ShowStudyColors();
}

void CColorPage::ShowStudyColors()
{
    for (int i : {kStudyData, kStudyLabel})
        if (const std::uint32_t* field = Field(i))
            m_buttons[size_t(i)]->SetColor(*field);
}

} // namespace halv::chart
