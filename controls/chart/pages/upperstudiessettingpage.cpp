/*
 * Lays out the settings page for moving averages, Bollinger bands and trendline kinds, and carries
 * values between its widgets and m_model. OnInitPage opens the model and fills the widgets. A
 * switch that affects other widgets runs Pull, a model call and Push in that order, so edits not
 * yet in the model survive the refresh. m_pushing marks a refresh in progress and keeps the width
 * and kind handlers from taking it for user input. OnApply pulls once more and lets the model
 * accept or refuse the entries.
 */
#include "controls/chart/pages/upperstudiessettingpage.h"

#include "controls/chart/pages/buttonforcolor.h"
#include "controls/chart/pages/linepicturectrl.h"
#include "controls/chart/pages/pagecontrols.h"
#include "platform/dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace halv::chart {

CUpperStudiesSettingPage::CUpperStudiesSettingPage(QWidget* parent)
    : PropertyPage(QString::fromLatin1(kUpperPageCaption), parent)
{
    setObjectName(QStringLiteral("227"));

    auto* averagesBox = new QGroupBox(QStringLiteral("Moving averages..."), this);
    m_averagesShown = Named(new QCheckBox(QStringLiteral("Show"), averagesBox), 277);
    m_exponential = Named(new QCheckBox(QStringLiteral("Exponential"), averagesBox), 276);
    // Entry k of each array belongs to row k + 1: the first average gets 239, 255 and 280. The
    // numbers don't run in step, so they can't be computed from k.
    constexpr int kSelectIds[] = {239, 237, 238};
    constexpr int kEditIds[] = {255, 256, 258};
    constexpr int kColorIds[] = {280, 281, 262};
    auto* averages = new QGridLayout(averagesBox);
    averages->addWidget(m_averagesShown, 0, 0);
    averages->addWidget(m_exponential, 0, 1, 1, 2);
    for (int k = 0; k < 3; ++k) {
        m_averageSelected[size_t(k)] =
            Named(new QCheckBox(QStringLiteral("Moving average &%1:").arg(k + 1), averagesBox), kSelectIds[k]);
        m_averagePoints[size_t(k)] = MakeSpin(averagesBox, kEditIds[k], kPeriodMin, kPeriodMax);
        // Held down, the spin steps by 1 and then faster.
        m_averagePoints[size_t(k)]->setAccelerated(true);
        m_averageColor[size_t(k)] = Named(new CButtonForColor(averagesBox), kColorIds[k]);
        averages->addWidget(m_averageSelected[size_t(k)], k + 1, 0);
        averages->addWidget(m_averagePoints[size_t(k)], k + 1, 1);
        averages->addWidget(m_averageColor[size_t(k)], k + 1, 2);
    }

    auto* bandsBox = new QGroupBox(QStringLiteral("Bollinger Bands..."), this);
    m_bandsShown = Named(new QCheckBox(QStringLiteral("Show"), bandsBox), 272);
    m_bandsPeriod = MakeSpin(bandsBox, 273, kPeriodMin, kPeriodMax);
    m_deviations = Named(new QLineEdit(bandsBox), 275);
    m_deviations->setMaximumWidth(70);
    m_bandsColor = Named(new CButtonForColor(bandsBox), 265);
    auto* bands = new QGridLayout(bandsBox);
    bands->addWidget(m_bandsShown, 0, 0);
    bands->addWidget(new QLabel(QStringLiteral("Moving Average Period:"), bandsBox), 1, 0);
    bands->addWidget(m_bandsPeriod, 1, 1);
    bands->addWidget(new QLabel(QStringLiteral("Number of deviations:"), bandsBox), 2, 0);
    bands->addWidget(m_deviations, 2, 1);
    bands->addWidget(new QLabel(QStringLiteral("Color:"), bandsBox), 3, 0);
    bands->addWidget(m_bandsColor, 3, 1);
    bands->setRowStretch(4, 1);

    auto* trendBox = new QGroupBox(QStringLiteral("Trendlines..."), this);
    m_kind = Named(new QComboBox(trendBox), 334);
    // Adding the first item moves the combo's index from -1 to 0. Its handler is connected further
    // down, so this doesn't reach the model.
    for (const char* name : kTrendlineKindNames)
        m_kind->addItem(QString::fromLatin1(name));
    m_kindColor = Named(new CButtonForColor(trendBox), 337);
    // Two digits may be typed; past the maximum the edit sets itself back.
    m_width = MakeSpin(trendBox, 320, 1, 99);
    m_extendable = Named(new QCheckBox(QStringLiteral("Extendable to right"), trendBox), 338);
    m_sample = Named(new CLinePictureCtrl(trendBox), 1001);
    for (CButtonForColor* button : {m_averageColor[0], m_averageColor[1], m_averageColor[2], m_bandsColor, m_kindColor})
        button->setFixedSize(64, 22);
    auto* trend = new QGridLayout(trendBox);
    trend->addWidget(m_kind, 0, 0, 1, 2);
    trend->addWidget(m_sample, 0, 2, 1, 3);
    auto* colorLabel = new QLabel(QStringLiteral("&Color:"), trendBox);
    colorLabel->setBuddy(m_kindColor);
    trend->addWidget(colorLabel, 1, 0);
    trend->addWidget(m_kindColor, 1, 1);
    trend->addWidget(new QLabel(QStringLiteral("Width:"), trendBox), 1, 2);
    trend->addWidget(m_width, 1, 3);
    trend->addWidget(m_extendable, 2, 0, 1, 4);
    trend->setColumnStretch(4, 1);

    auto* top = new QHBoxLayout;
    top->addWidget(averagesBox, 1);
    top->addWidget(bandsBox, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(trendBox);
    layout->addStretch(1);

    // setChecked doesn't emit clicked, so the Push in here can't re-enter the handler and
    // m_pushing needs no check. The bands' switch works the same way.
    connect(m_averagesShown, &QCheckBox::clicked, this, [this](bool on) {
        Pull();
        m_model.ShowAverages(on);
        Push();
    });
    connect(m_bandsShown, &QCheckBox::clicked, this, [this](bool on) {
        Pull();
        m_model.ShowBands(on);
        Push();
    });
    connect(m_kind, &QComboBox::currentIndexChanged, this, [this](int k) {
        if (m_pushing)
            return;
        // The combo already shows the new kind, but the colour, width and extension widgets still
        // hold the previous one's values. They must reach m_model.kind before SelectKind changes
        // the selection, or those edits would be lost.
        Pull();
        m_model.SelectKind(k);
        Push();
    });
    connect(m_width, &QSpinBox::textChanged, this, &CUpperStudiesSettingPage::OnWidthEdited);
    connect(m_deviations, &QLineEdit::textChanged, this, &CUpperStudiesSettingPage::OnDeviationsEdited);
    // A pick goes to the model at once because the sample line has to follow it. The averages' and
    // bands' buttons keep a picked colour to themselves until the next Pull.
    connect(m_kindColor, &CButtonForColor::clicked, this, [this] {
        if (!m_kindColor->Pick())
            return;
        m_model.kind.color = m_kindColor->Color();
        m_sample->SetLine(m_model.kind.color, m_model.kind.width);
    });
    for (CButtonForColor* button : m_averageColor)
        connect(button, &CButtonForColor::clicked, button, [button] { button->Pick(); });
    connect(m_bandsColor, &CButtonForColor::clicked, this, [this] { m_bandsColor->Pick(); });
}

// Leaves out the bands' period and deviations, which OnApply hands over as text, and the selected
// kind, which the combo's handler passes to SelectKind.
void CUpperStudiesSettingPage::Pull()
{
    UpperStudiesValues& v = m_model.values;
    v.averagesShown = m_averagesShown->isChecked();
    v.exponential = m_exponential->isChecked();
    for (size_t k = 0; k < 3; ++k) {
        v.averageSelected[k] = m_averageSelected[k]->isChecked();
        v.averagePoints[k] = m_averagePoints[k]->value();
        v.averageColor[k] = m_averageColor[k]->Color();
    }
    v.bandsShown = m_bandsShown->isChecked();
    v.bandsColor = m_bandsColor->Color();
    m_model.kind.color = m_kindColor->Color();
    m_model.kind.width = m_width->value();
    m_model.kind.extendable = m_extendable->isChecked();
}

void CUpperStudiesSettingPage::Push()
{
    const UpperStudiesValues& v = m_model.values;
    // setCurrentIndex and setValue below emit the signals that the kind and width handlers listen
    // to; without the flag, a refresh would start another Pull and Push halfway through.
    m_pushing = true;
    m_averagesShown->setChecked(v.averagesShown);
    m_exponential->setChecked(v.exponential);
    m_exponential->setEnabled(v.averagesShown);
    for (size_t k = 0; k < 3; ++k) {
        m_averageSelected[k]->setChecked(v.averageSelected[k]);
        m_averagePoints[k]->setValue(v.averagePoints[k]);
        m_averageColor[k]->SetColor(v.averageColor[k]);
        m_averageSelected[k]->setEnabled(v.averagesShown);
        m_averagePoints[k]->setEnabled(v.averagesShown);
    }
    m_bandsShown->setChecked(v.bandsShown);
    m_bandsPeriod->setEnabled(v.bandsShown);
    m_deviations->setEnabled(v.bandsShown);
    m_bandsColor->SetColor(v.bandsColor);
    m_kind->setCurrentIndex(v.selectedKind);
    m_kindColor->SetColor(m_model.kind.color);
    m_width->setValue(m_model.kind.width);
    m_extendable->setChecked(m_model.kind.extendable);
    m_extendable->setEnabled(m_model.kind.extendableEnabled);
    m_sample->SetBackground(v.sampleBackground);
    m_sample->SetLine(m_model.kind.color, m_model.kind.width);
    m_pushing = false;
}

void CUpperStudiesSettingPage::OnInitPage()
{
    m_model.Open();
    // Period and deviations are filled only here, since Push merely enables or disables them; a
    // later refresh therefore keeps what the user typed. Deviations of 2.0 appear as "2.00".
    m_bandsPeriod->setValue(m_model.values.bandsPeriod);
    m_deviations->setText(QString::asprintf("%.2f", m_model.values.bandsDeviations));
    Push();
}

void CUpperStudiesSettingPage::OnWidthEdited()
{
    if (m_pushing)
        return;
    // A width past the maximum comes back as the maximum.
    const int typed = m_width->cleanText().toInt();
    const int width = UpperStudiesPageModel::ClampWidth(typed);
    if (typed > kMaxTrendlineWidth) {
        // Unblocked, setValue would emit textChanged and run this handler a second time from
        // within itself.
        const QSignalBlocker block(m_width);
        m_width->setValue(width);
    }
    m_model.kind.width = width;
    m_sample->SetLine(m_model.kind.color, width);
}

void CUpperStudiesSettingPage::OnDeviationsEdited()
{
    int cut = 0;
    const QString text = m_deviations->text();
    const QString kept = UpperStudiesPageModel::FilterDeviations(text, &cut);
    // setText emits textChanged and so calls this method again; the comparison ends that recursion
    // once the filter returns its input unchanged. setText also puts the cursor at the end, hence
    // the move back to the position the filter reported.
    if (kept != text) {
        m_deviations->setText(kept);
        m_deviations->setCursorPosition(cut);
    }
}

bool CUpperStudiesSettingPage::OnApply()
{
    Pull();
    // Accept gets the period and deviations as typed, so it judges the text itself and not a
    // number the spin box has already corrected. A returned message means refusal: it is shown and
    // the caller gets false.
    if (const auto message = m_model.Accept(m_bandsPeriod->cleanText(), m_deviations->text())) {
        Dialogs::messageBox(this, *message, QString::fromLatin1(kErrorCaption), MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

} // namespace halv::chart
