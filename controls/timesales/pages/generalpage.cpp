#include "controls/timesales/pages/generalpage.h"

#include "controls/timesales/pages/tnspagetexts.h"
#include "platform/dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace halv::timesales {

namespace {

template <typename W> W* named(W* widget, int id)
{
    widget->setObjectName(QString::number(id));
    return widget;
}

} // namespace

CGeneralPage::CGeneralPage(QWidget* parent)
    : PropertyPage(QString::fromLatin1(kGeneralCaption), parent),
      m_model([this](const QString& text, const QString& caption) { Dialogs::messageBox(this, text, caption); })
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

    auto* typeBox = new QGroupBox(QStringLiteral("Data Type"), this);
    m_dataType = named(new QComboBox(typeBox), 229);
    for (int d = 0; d < kPageDataTypes; ++d)
        m_dataType->addItem(QString::fromLatin1(GeneralPageModel::DataTypeName(d)));
    m_interval = named(new QComboBox(typeBox), 243);
    m_interval->addItems({"1", "2", "3", "4", "5", "10", "15", "30", "45", "60", "120"});
    auto* typeLayout = new QFormLayout(typeBox);
    typeLayout->addRow(QStringLiteral("Data Type:"), m_dataType);
    auto* intervalLabel = named(new QLabel(QStringLiteral("Minute Interval:"), typeBox), 244);
    typeLayout->addRow(intervalLabel, m_interval);

    auto* displayBox = new QGroupBox(QStringLiteral("Display"), this);
    m_exchangeFormat = named(new QCheckBox(QStringLiteral("Use Exchange Formatting"), displayBox), 222);
    m_extended = named(new QCheckBox(QStringLiteral("Enable Extended Trades"), displayBox), 226);
    m_quotes = named(new QCheckBox(QStringLiteral("Enable Quote Updates"), displayBox), 227);
    auto* displayLayout = new QVBoxLayout(displayBox);
    displayLayout->addWidget(m_exchangeFormat);
    displayLayout->addWidget(m_extended);
    displayLayout->addWidget(m_quotes);

    m_load = new CRequestOptionsBox(QStringLiteral("Calendar days"), this);

    m_saveAsDefault = named(new QCheckBox(QStringLiteral("Save settings as default"), this), 223);
    auto* clearButton = named(new QPushButton(QStringLiteral("Clear Saved Settings"), this), 248);

    auto* top = new QHBoxLayout;
    top->addWidget(fontBox, 1);
    auto* middle = new QHBoxLayout;
    middle->addWidget(typeBox, 1);
    middle->addWidget(displayBox, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_saveAsDefault);
    bottom->addStretch(1);
    bottom->addWidget(clearButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle);
    layout->addWidget(m_load);
    layout->addLayout(bottom);
    layout->addStretch(1);

    connect(fontButton, &QPushButton::clicked, this, &CGeneralPage::OnChooseFont);
    connect(clearButton, &QPushButton::clicked, this, &CGeneralPage::OnClear);
    connect(m_load, &CRequestOptionsBox::modeClicked, this, [this](int mode) { Run([&] { m_model.SetMode(mode); }); });
    connect(m_load, &CRequestOptionsBox::filterClicked, this, [this] { Run([&] { m_model.FilterSwitch(); }); });
    connect(m_dataType, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_pushing)
            Run([&] { m_model.DataTypeChange(); });
    });
}

CGeneralPage::~CGeneralPage() = default;

template <typename Step> void CGeneralPage::Run(Step step)
{
    Pull();
    step();
    Push();
}

void CGeneralPage::Pull()
{
    GeneralPageControls& c = m_model.controls;
    c.dataTypeSel = m_dataType->currentIndex();
    c.intervalSel = m_interval->currentIndex();
    m_load->Pull(c);
    c.exchangeFormat = m_exchangeFormat->isChecked();
    c.saveAsDefault = m_saveAsDefault->isChecked();
    c.extendedTrades = m_extended->isChecked();
    c.quoteUpdates = m_quotes->isChecked();
}

void CGeneralPage::Push()
{
    const GeneralPageControls& c = m_model.controls;
    m_pushing = true;
    m_dataType->setCurrentIndex(c.dataTypeSel);
    m_interval->setCurrentIndex(c.intervalSel);
    m_fontDescription->setText(c.fontDescription);
    m_load->Push(c);
    m_exchangeFormat->setChecked(c.exchangeFormat);
    m_saveAsDefault->setChecked(c.saveAsDefault);
    m_extended->setChecked(c.extendedTrades);
    m_quotes->setChecked(c.quoteUpdates);
    m_interval->setEnabled(c.intervalEnabled);
    m_extended->setEnabled(c.extendedEnabled);
    m_pushing = false;
}

void CGeneralPage::OnInitPage()
{
    m_model.Open(QDateTime::currentDateTime());
    Push();
    m_dataType->setFocus();
}

bool CGeneralPage::OnApply()
{
    Pull();
    return m_model.Apply();
}

void CGeneralPage::OnClear()
{
    Run([&] { m_model.Clear(QDate::currentDate()); });
}

void CGeneralPage::OnChooseFont()
{
    GeneralPageValues& v = m_model.values;
    QFont initial(v.fontFace);
    if (v.pointSize > 0)
        initial.setPointSizeF(std::trunc(v.pointSize));
    initial.setWeight(v.bold ? QFont::Bold : QFont::Normal);
    initial.setItalic(v.italic);
    initial.setUnderline(v.underline);
    initial.setStrikeOut(v.strikeOut);
    const auto chosen = Dialogs::chooseFont(this, initial, CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_NOSCRIPTSEL);
    if (!chosen)
        return;
    Pull();
    m_model.SetFontFace(chosen->family());
    v.bold = chosen->weight() == QFont::Bold;
    v.italic = chosen->italic();
    v.underline = chosen->underline();
    v.strikeOut = chosen->strikeOut();
    v.pointSize = float(std::lround(chosen->pointSizeF() * 10)) / 10.0f;
    m_model.RebuildFontDescription();
    Push();
}

} // namespace halv::timesales
