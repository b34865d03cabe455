/*
 * Builds the widgets for choosing and ordering lower studies and passes their state to and from
 * m_model, which makes the decisions. List selections, the buttons beside the lists and the Show,
 * Show average and period choices go through Run: Pull copies the controls into m_model.panel, one
 * model step runs, and Push redraws the page from the model. Colour buttons write straight into
 * the model instead. Push raises m_pushing so that the row changes it causes are not taken for the
 * user's. OnInitPage opens the model before the first Push, and OnApply pulls once more before the
 * model accepts or refuses.
 */
#include "controls/chart/pages/lowerstudiessettingpage.h"

#include "controls/chart/pages/buttonforcolor.h"
#include "controls/chart/pages/chartpagetexts.h"
#include "controls/chart/pages/pagecontrols.h"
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

#include <algorithm>

namespace halv::chart {

namespace {

// Rebuilds the list in the order given. Each study number indexes kStudyListNames directly, so it
// must be a valid index there. Clearing and refilling can change the current row, which is why
// Push calls this with m_pushing set.
void Fill(QListWidget* list, const std::vector<int>& studies)
{
    list->clear();
    for (int s : studies) {
        // Giving the list to the constructor appends the item and hands over its ownership, so no
        // addItem call follows.
        auto* item = new QListWidgetItem(QString::fromLatin1(kStudyListNames[size_t(s)]), list);
        item->setData(Qt::UserRole, s);
    }
}

// Object names by position: entry i here goes to m_presets[i], and entry i of the next two arrays
// to colour row i.
constexpr int kPresetIds[] = {202, 203, 204};
constexpr int kColorIds[] = {292, 293, 297, 300};
constexpr int kColorLabelIds[] = {288, 289, 290, 291};

} // namespace

CLowerStudiesSettingPage::CLowerStudiesSettingPage(QWidget* parent)
    : PropertyPage(QString::fromLatin1(kLowerPageCaption), parent)
{
    setObjectName(QStringLiteral("237"));
    m_available = Named(new QListWidget(this), 328);
    m_displayed = Named(new QListWidget(this), 329);
    m_add = Named(new QPushButton(QStringLiteral("Add"), this), 330);
    m_up = Named(new QPushButton(QStringLiteral("Up"), this), 331);
    m_down = Named(new QPushButton(QStringLiteral("Down"), this), 332);
    m_remove = Named(new QPushButton(QStringLiteral("Remove"), this), 340);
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

    m_panel = Named(new QGroupBox(this), 335);
    m_panel->setMinimumWidth(260);
    m_show = Named(new QCheckBox(QStringLiteral("Show"), m_panel), 336);
    m_periodLabel = Named(new QLabel(m_panel), 287);
    // The button ids are the model's choice values: 1 to 3 for the presets, 0 for custom. Pull
    // stores the checked id and Push finds the button by it, so the numbers must stay in step with
    // Choose. The group is also what keeps the radios exclusive, since each ends up under a
    // different row widget.
    m_choices = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        m_presets[size_t(i)] = Named(new QRadioButton(m_panel), kPresetIds[i]);
        m_choices->addButton(m_presets[size_t(i)], i + 1);
    }
    m_custom = Named(new QRadioButton(m_panel), 294);
    m_choices->addButton(m_custom, 0);
    m_signalLabel = new QLabel(QStringLiteral("signal:"), m_panel);
    m_customPeriod = MakeSpin(m_panel, 269, kPeriodMin, kPeriodMax);
    m_shortLabel = new QLabel(QStringLiteral("short:"), m_panel);
    m_short = MakeSpin(m_panel, 270, kLevelMin, kLevelMax);
    m_longLabel = new QLabel(QStringLiteral("long:"), m_panel);
    m_long = MakeSpin(m_panel, 272, kLevelMin, kLevelMax);
    // A group of its own, so that picking a speed does not uncheck the period choice.
    auto* speed = new QButtonGroup(this);
    m_slow = Named(new QRadioButton(QStringLiteral("Slow"), m_panel), 295);
    m_fast = Named(new QRadioButton(QStringLiteral("Fast"), m_panel), 296);
    speed->addButton(m_slow);
    speed->addButton(m_fast);
    m_showAverage = Named(new QCheckBox(QStringLiteral("Show average:"), m_panel), 339);
    m_upper = MakeSpin(m_panel, 282, kLevelMin, kLevelMax);
    m_lower = MakeSpin(m_panel, 285, kLevelMin, kLevelMax);
    for (int i = 0; i < 4; ++i) {
        m_colorLabels[size_t(i)] = Named(new QLabel(m_panel), kColorLabelIds[i]);
        m_colors[size_t(i)] = Named(new CButtonForColor(m_panel), kColorIds[i]);
        m_colors[size_t(i)]->setFixedSize(48, 20);
    }

    // The panel is a column of rows; a study's unused rows are hidden whole.
    auto* panel = new QVBoxLayout(m_panel);
    panel->setSpacing(4);
    const int indent = fontMetrics().horizontalAdvance(QLatin1Char('M')) * 2;
    // Adding a widget to the row's layout also makes it a child of the row, so hiding the row
    // hides its whole content. The stretch must stay the last item: Push inserts the period box
    // just before it.
    const auto row = [&](int left, std::initializer_list<QWidget*> widgets) {
        auto* line = new QWidget(m_panel);
        auto* h = new QHBoxLayout(line);
        h->setContentsMargins(left, 0, 0, 0);
        for (QWidget* w : widgets)
            h->addWidget(w);
        h->addStretch(1);
        panel->addWidget(line);
        return line;
    };
    row(0, {m_show});
    m_showAverageRow = row(0, {m_showAverage});
    m_periodRow = row(0, {m_periodLabel});
    for (size_t i = 0; i < 3; ++i)
        m_presetRows[i] = row(indent, {m_presets[i]});
    m_customRow = row(indent, {m_custom, m_customPeriod});
    m_macdRows[0] = row(2 * indent, {m_shortLabel, m_short});
    m_macdRows[1] = row(2 * indent, {m_longLabel, m_long});
    // Starts with the label alone; Push moves m_customPeriod in here when the MACD rows are shown.
    m_macdRows[2] = row(2 * indent, {m_signalLabel});
    m_speedRow = row(indent, {m_slow, m_fast});
    // One width for all four labels, taken from the longest of these texts plus 8 pixels, so that
    // the controls after them line up from row to row.
    int labelWidth = 0;
    for (const char* text : {"Color of %D line:", "Signal line color:", "Positive Flow color:", "Negative Flow color:"})
        labelWidth = std::max(labelWidth, fontMetrics().horizontalAdvance(QString::fromLatin1(text)) + 8);
    for (size_t i = 0; i < 4; ++i) {
        m_colorLabels[i]->setMinimumWidth(labelWidth);
        // Only the first two colour rows carry a level box: upper in row 0, lower in row 1.
        QWidget* level = i == 0 ? m_upper : i == 1 ? m_lower : nullptr;
        m_colorRows[i] = level ? row(0, {m_colorLabels[i], level, m_colors[i]}) : row(0, {m_colorLabels[i], m_colors[i]});
    }
    panel->addStretch(1);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(lists);
    layout->addWidget(m_panel, 1);

    // A row of -1 means that nothing is current, as after the list is cleared, and is no selection
    // to pass on.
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
    // No model step is needed: the Pull inside Run already takes the new check state, and Push
    // redraws from it.
    connect(m_showAverage, &QCheckBox::clicked, this, [this] { Run([] {}); });
    connect(m_choices, &QButtonGroup::idClicked, this, [this](int choice) { Run([&] { m_model.Choose(choice); }); });
    for (int i = 0; i < 4; ++i)
        connect(m_colors[size_t(i)], &CButtonForColor::clicked, this, [this, i] {
            // A null slot means the study has no colour i, and the picker is then not opened. The
            // colour goes into the model at once, so Pull has no colours to read.
            std::uint32_t* slot = m_model.ColorSlot(m_model.values.currentStudy, i);
            if (slot && m_colors[size_t(i)]->Pick())
                *slot = m_colors[size_t(i)]->Color();
        });
}

// The order matters. Push rewrites the short, long and level boxes from the panel's texts, so
// edits that were not pulled first would be lost.
template <typename Step> void CLowerStudiesSettingPage::Run(Step step)
{
    Pull();
    step();
    Push();
}

// Spin boxes are read as text, without prefix or suffix. The Show check is left out on purpose:
// ToggleShow changes that state in the model, and Push sets the check from ShowChecked. With no
// radio checked, choice becomes -1.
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
    // Stays set until the end of the method, because refilling the lists and restoring the row
    // both emit currentRowChanged, which would otherwise start another Run from inside this one.
    m_pushing = true;
    const int s = m_model.values.currentStudy;
    const StudyPanel& look = LowerStudiesPageModel::Panel(s);
    const LowerPanelControls& p = m_model.panel;
    const bool selectedDisplayed = m_model.SelectedList() == LowerStudiesPageModel::kDisplayed;

    // Both lists are refilled before the row is restored, and only the list that holds the
    // selection gets a current row.
    Fill(m_available, m_model.Available());
    Fill(m_displayed, m_model.Displayed());
    (selectedDisplayed ? m_displayed : m_available)->setCurrentRow(m_model.SelectedRow());
    m_add->setEnabled(m_model.AddEnabled());
    m_remove->setEnabled(m_model.RemoveEnabled());
    m_up->setEnabled(m_model.UpDownEnabled());
    m_down->setEnabled(m_model.UpDownEnabled());

    m_panel->setTitle(QString::fromLatin1(look.title));
    m_show->setChecked(m_model.ShowChecked());
    m_periodRow->setVisible(look.periodLabel != nullptr);
    m_periodLabel->setText(look.periodLabel ? QString::fromLatin1(look.periodLabel) : QString());
    for (size_t i = 0; i < 3; ++i)
        m_presets[i]->setText(look.presets[i] ? QString::fromLatin1(look.presets[i]) : QString());
    // The colon is added only while custom is chosen, when the period box is visible to follow it.
    const bool custom = p.choice == 0;
    m_custom->setText(QString::fromLatin1(look.customText) + (custom ? QStringLiteral(":") : QString()));
    // A choice without a button, such as -1, gives null here and leaves the radios as they are.
    if (QAbstractButton* b = m_choices->button(p.choice))
        b->setChecked(true);
    for (size_t i = 0; i < 3; ++i)
        m_presetRows[i]->setVisible(look.presets[i] != nullptr);
    // The range comes before the value, because setValue limits to the current range: a period
    // above the previous study's maximum would be cut if it were set first.
    m_customPeriod->setRange(kPeriodMin, look.customMax);
    m_customPeriod->setValue(m_model.values.customPeriod[size_t(s)]);
    // MACD's custom period is its signal period, under short and long.
    const bool macd = look.macdPeriods && custom;
    for (QWidget* macdRow : m_macdRows)
        macdRow->setVisible(macd);
    // One period box serves two rows. Inserting it into the other row's layout takes it out of the
    // old one. The index count() - 1 is the stretch's place: the signal row holds a label and a
    // stretch, so the count is 2 and the box goes in at 1, between them.
    QWidget* periodRow = macd ? m_macdRows[2] : m_customRow;
    if (m_customPeriod->parentWidget() != periodRow) {
        auto* h = static_cast<QHBoxLayout*>(periodRow->layout());
        h->insertWidget(h->count() - 1, m_customPeriod);
    }
    // Must follow the move, since a widget is hidden when its parent changes.
    m_customPeriod->setVisible(custom);
    // Text that is not a number converts to 0, which the box then limits to its own range.
    m_short->setValue(p.shortText.toInt());
    m_long->setValue(p.longText.toInt());

    m_speedRow->setVisible(look.slowFast);
    (p.fast ? m_fast : m_slow)->setChecked(true);
    m_showAverageRow->setVisible(look.showAverage);
    m_showAverage->setChecked(p.showAverage);

    m_upper->setVisible(look.levels);
    m_lower->setVisible(look.levels);
    m_upper->setValue(p.upperText.toInt());
    m_lower->setValue(p.lowerText.toInt());
    // A missing label marks the colour as unused by this study, and its row is hidden with the
    // level box in it, if there is one.
    for (size_t i = 0; i < 4; ++i) {
        const bool used = look.colorLabels[i] != nullptr;
        m_colorRows[i]->setVisible(used);
        m_colorLabels[i]->setText(used ? QString::fromLatin1(look.colorLabels[i]) : QString());
        if (const std::uint32_t* slot = m_model.ColorSlot(s, int(i)))
            m_colors[i]->SetColor(*slot);
    }

    // The period choices and their boxes are enabled together, while the level boxes follow a test
    // of their own.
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

// The values must be filled in through values() before this runs, because Open works on them and
// Push shows the result.
void CLowerStudiesSettingPage::OnInitPage()
{
    m_model.Open();
    Push();
}

// The spin boxes have no handlers of their own, so this Pull is what brings in numbers typed since
// the last click. False reports that the model refused the values, after its message has been
// shown.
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
