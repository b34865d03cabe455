#include "controls/chart/pages/lowerstudiessettingpage.h"

#include "controls/chart/pages/buttonforcolor.h"
#include "controls/chart/pages/chartpagetexts.h"
#include "platform/dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace halv::chart {

namespace {

template <typename W> W* named(W* widget, int id)
{
    widget->setObjectName(QString::number(id));
    return widget;
}

QSpinBox* spin(QWidget* parent, int id, int min, int max)
{
    auto* box = named(new QSpinBox(parent), id);
    box->setRange(min, max);
    box->setMinimumWidth(70);
    return box;
}

void Fill(QListWidget* list, const std::vector<int>& studies)
{
    list->clear();
    for (int s : studies) {
        auto* item = new QListWidgetItem(QString::fromLatin1(kStudyListNames[size_t(s)]), list);
        item->setData(Qt::UserRole, s);
    }
}

constexpr int kPresetIds[] = {202, 203, 204};
constexpr int kColorIds[] = {292, 293, 297, 300};
constexpr int kColorLabelIds[] = {288, 289, 290, 291};

} // namespace

CLowerStudiesSettingPage::CLowerStudiesSettingPage(QWidget* parent)
    : PropertyPage(QString::fromLatin1(kLowerPageCaption), parent)
{
    setObjectName(QStringLiteral("237"));
    m_available = named(new QListWidget(this), 328);
    m_displayed = named(new QListWidget(this), 329);
    m_add = named(new QPushButton(QStringLiteral("Add"), this), 330);
    m_up = named(new QPushButton(QStringLiteral("Up"), this), 331);
    m_down = named(new QPushButton(QStringLiteral("Down"), this), 332);
    m_remove = named(new QPushButton(QStringLiteral("Remove"), this), 340);
    for (QListWidget* list : {m_available, m_displayed})
        list->setMinimumWidth(fontMetrics().horizontalAdvance(QString::fromLatin1(kStudyListNames[4])) + 24);

    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("Available indicators:"), this), 0, 0);
    lists->addWidget(m_available, 1, 0);
    lists->addWidget(m_add, 1, 1, Qt::AlignTop);
    lists->addWidget(new QLabel(QStringLiteral("Displayed indicators:"), this), 2, 0);
    lists->addWidget(m_displayed, 3, 0);
    auto* moves = new QVBoxLayout;
    moves->addWidget(m_up);
    moves->addWidget(m_down);
    moves->addWidget(m_remove);
    moves->addStretch(1);
    lists->addLayout(moves, 3, 1);

    m_panel = named(new QGroupBox(this), 335);
    m_panel->setMinimumWidth(260);
    m_show = named(new QCheckBox(QStringLiteral("Show"), m_panel), 336);
    m_periodLabel = named(new QLabel(m_panel), 287);
    m_choices = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        m_presets[size_t(i)] = named(new QRadioButton(m_panel), kPresetIds[i]);
        m_choices->addButton(m_presets[size_t(i)], i + 1);
    }
    m_custom = named(new QRadioButton(m_panel), 294);
    m_choices->addButton(m_custom, 0);
    m_signalLabel = new QLabel(QStringLiteral("signal:"), m_panel);
    m_customPeriod = spin(m_panel, 269, kPeriodMin, kPeriodMax);
    m_shortLabel = new QLabel(QStringLiteral("short:"), m_panel);
    m_short = spin(m_panel, 270, kLevelMin, kLevelMax);
    m_longLabel = new QLabel(QStringLiteral("long:"), m_panel);
    m_long = spin(m_panel, 272, kLevelMin, kLevelMax);
    auto* speed = new QButtonGroup(this);
    m_slow = named(new QRadioButton(QStringLiteral("Slow"), m_panel), 295);
    m_fast = named(new QRadioButton(QStringLiteral("Fast"), m_panel), 296);
    speed->addButton(m_slow);
    speed->addButton(m_fast);
    m_showAverage = named(new QCheckBox(QStringLiteral("Show average:"), m_panel), 339);
    m_upper = spin(m_panel, 282, kLevelMin, kLevelMax);
    m_lower = spin(m_panel, 285, kLevelMin, kLevelMax);
    for (int i = 0; i < 4; ++i) {
        m_colorLabels[size_t(i)] = named(new QLabel(m_panel), kColorLabelIds[i]);
        m_colors[size_t(i)] = named(new CButtonForColor(m_panel), kColorIds[i]);
        m_colors[size_t(i)]->setFixedSize(48, 20);
    }

    auto* panel = new QGridLayout(m_panel);
    panel->setColumnMinimumWidth(0, 16);
    int row = 0;
    panel->addWidget(m_show, row++, 0, 1, 3);
    panel->addWidget(m_showAverage, row++, 0, 1, 3);
    panel->addWidget(m_periodLabel, row++, 0, 1, 3);
    for (QRadioButton* preset : m_presets)
        panel->addWidget(preset, row++, 1, 1, 2);
    m_customRow = row;
    panel->addWidget(m_custom, row, 1);
    panel->addWidget(m_customPeriod, row++, 2);
    panel->addWidget(m_shortLabel, row, 1, Qt::AlignRight);
    panel->addWidget(m_short, row++, 2);
    panel->addWidget(m_longLabel, row, 1, Qt::AlignRight);
    panel->addWidget(m_long, row++, 2);
    panel->addWidget(m_signalLabel, row, 1, Qt::AlignRight);
    m_signalRow = row++;
    panel->addWidget(m_slow, row, 1);
    panel->addWidget(m_fast, row++, 2);
    panel->addWidget(m_colorLabels[0], row, 0, 1, 2);
    panel->addWidget(m_upper, row, 2);
    panel->addWidget(m_colors[0], row++, 3);
    panel->addWidget(m_colorLabels[1], row, 0, 1, 2);
    panel->addWidget(m_lower, row, 2);
    panel->addWidget(m_colors[1], row++, 3);
    for (int i = 2; i < 4; ++i) {
        panel->addWidget(m_colorLabels[size_t(i)], row, 0, 1, 3);
        panel->addWidget(m_colors[size_t(i)], row++, 3);
    }
    panel->setRowStretch(row, 1);
    panel->setColumnStretch(4, 1);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(lists);
    layout->addWidget(m_panel, 1);

    connect(m_available, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_pushing && row >= 0)
            Run([&] { m_model.Select(LowerStudiesPageModel::kAvailable, row); });
    });
    connect(m_displayed, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_pushing && row >= 0)
            Run([&] { m_model.Select(LowerStudiesPageModel::kDisplayed, row); });
    });
    connect(m_add, &QPushButton::clicked, this, [this] { Run([&] { m_model.Add(); }); });
    connect(m_remove, &QPushButton::clicked, this, [this] { Run([&] { m_model.Remove(); }); });
    connect(m_up, &QPushButton::clicked, this, [this] { Run([&] { m_model.Up(); }); });
    connect(m_down, &QPushButton::clicked, this, [this] { Run([&] { m_model.Down(); }); });
    connect(m_show, &QCheckBox::clicked, this, [this] { Run([&] { m_model.ToggleShow(); }); });
    connect(m_showAverage, &QCheckBox::clicked, this, [this] { Run([] {}); });
    connect(m_choices, &QButtonGroup::idClicked, this, [this](int choice) { Run([&] { m_model.Choose(choice); }); });
    for (int i = 0; i < 4; ++i)
        connect(m_colors[size_t(i)], &CButtonForColor::clicked, this, [this, i] {
            std::uint32_t* slot = m_model.ColorSlot(m_model.values.currentStudy, i);
            if (slot && m_colors[size_t(i)]->Pick())
                *slot = m_colors[size_t(i)]->Color();
        });
}

template <typename Step> void CLowerStudiesSettingPage::Run(Step step)
{
    Pull();
    step();
    Push();
}

void CLowerStudiesSettingPage::Pull()
{
    LowerPanelControls& p = m_model.panel;
    p.choice = m_choices->checkedId();
    p.customText = m_customPeriod->cleanText();
    p.upperText = m_upper->cleanText();
    p.lowerText = m_lower->cleanText();
    p.shortText = m_short->cleanText();
    p.longText = m_long->cleanText();
    p.fast = m_fast->isChecked();
    p.showAverage = m_showAverage->isChecked();
}

void CLowerStudiesSettingPage::Push()
{
    m_pushing = true;
    const int s = m_model.values.currentStudy;
    const StudyPanel& look = LowerStudiesPageModel::Panel(s);
    const LowerPanelControls& p = m_model.panel;
    const bool selectedDisplayed = m_model.SelectedList() == LowerStudiesPageModel::kDisplayed;

    Fill(m_available, m_model.Available());
    Fill(m_displayed, m_model.Displayed());
    (selectedDisplayed ? m_displayed : m_available)->setCurrentRow(m_model.SelectedRow());
    m_add->setEnabled(m_model.AddEnabled());
    m_remove->setEnabled(m_model.RemoveEnabled());
    m_up->setEnabled(m_model.UpDownEnabled());
    m_down->setEnabled(m_model.UpDownEnabled());

    m_panel->setTitle(QString::fromLatin1(look.title));
    m_show->setChecked(m_model.ShowChecked());
    m_periodLabel->setVisible(look.periodLabel != nullptr);
    m_periodLabel->setText(look.periodLabel ? QString::fromLatin1(look.periodLabel) : QString());
    for (size_t i = 0; i < 3; ++i) {
        m_presets[i]->setVisible(look.presets[i] != nullptr);
        m_presets[i]->setText(look.presets[i] ? QString::fromLatin1(look.presets[i]) : QString());
    }
    const bool custom = p.choice == 0;
    m_custom->setText(QString::fromLatin1(look.customText) + (custom ? QStringLiteral(":") : QString()));
    if (QAbstractButton* b = m_choices->button(p.choice))
        b->setChecked(true);
    m_customPeriod->setRange(kPeriodMin, look.customMax);
    m_customPeriod->setValue(m_model.values.customPeriod[size_t(s)]);
    m_customPeriod->setVisible(custom);
    const bool macd = look.macdPeriods && custom;
    for (QWidget* w : std::initializer_list<QWidget*>{m_shortLabel, m_short, m_longLabel, m_long, m_signalLabel})
        w->setVisible(macd);
    m_short->setValue(p.shortText.toInt());
    m_long->setValue(p.longText.toInt());
    // MACD's custom period sits on the signal row, the others next to their radio.
    auto* grid = static_cast<QGridLayout*>(m_panel->layout());
    grid->removeWidget(m_customPeriod);
    grid->addWidget(m_customPeriod, macd ? m_signalRow : m_customRow, 2);

    m_slow->setVisible(look.slowFast);
    m_fast->setVisible(look.slowFast);
    (p.fast ? m_fast : m_slow)->setChecked(true);
    m_showAverage->setVisible(look.showAverage);
    m_showAverage->setChecked(p.showAverage);

    m_upper->setVisible(look.levels);
    m_lower->setVisible(look.levels);
    m_upper->setValue(p.upperText.toInt());
    m_lower->setValue(p.lowerText.toInt());
    for (size_t i = 0; i < 4; ++i) {
        const bool used = look.colorLabels[i] != nullptr;
        m_colorLabels[i]->setVisible(used);
        m_colors[i]->setVisible(used);
        m_colorLabels[i]->setText(used ? QString::fromLatin1(look.colorLabels[i]) : QString());
        if (const std::uint32_t* slot = m_model.ColorSlot(s, int(i)))
            m_colors[i]->SetColor(*slot);
    }

    const bool choices = m_model.PresetsEnabled();
    for (QAbstractButton* b : m_choices->buttons())
        b->setEnabled(choices);
    m_customPeriod->setEnabled(choices);
    m_short->setEnabled(choices);
    m_long->setEnabled(choices);
    m_upper->setEnabled(m_model.LevelsEnabled());
    m_lower->setEnabled(m_model.LevelsEnabled());
    m_showAverage->setEnabled(m_model.ShowChecked());
    m_pushing = false;
}

void CLowerStudiesSettingPage::OnInitPage()
{
    m_model.Open();
    Push();
}

bool CLowerStudiesSettingPage::OnApply()
{
    Pull();
    if (const auto message = m_model.Accept()) {
        Dialogs::messageBox(this, *message, QString::fromLatin1(kErrorCaption), MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

} // namespace halv::chart
