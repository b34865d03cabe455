/*
 * Lays out the general chart settings and copies them between the widgets and m_model.values. Pull
 * reads all the controls into the values, and Push writes them back and sets which controls are
 * enabled. The grid check and the scale and scrolling radios run Pull and then Push at once,
 * because other controls depend on them; the remaining controls are read at the next Pull.
 * OnInitPage opens the model before pushing, and OnApply pulls before the model's check.
 */
#include "controls/chart/pages/settingpage.h"

#include "controls/chart/pages/chartpagetexts.h"
#include "controls/chart/pages/pagecontrols.h"
#include "platform/dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace halv::chart {

namespace {

// The position of a text in the array is the number that Pull stores, so reordering such an array
// changes the meaning of values already held.
template <size_t N> QComboBox* combo(QWidget* parent, int id, const std::array<const char*, N>& items)
{
    auto* box = Named(new QComboBox(parent), id);
    for (const char* item : items)
        box->addItem(QString::fromLatin1(item));
    return box;
}

} // namespace

CSettingPage::CSettingPage(QWidget* parent) : PropertyPage(QString::fromLatin1(kGeneralPageCaption), parent)
{
    setObjectName(QStringLiteral("205"));
    auto* chartBox = new QGroupBox(QStringLiteral("Chart"), this);
    m_chartType = combo(chartBox, 231, kChartTypes);
    m_dataPoints = combo(chartBox, 232, kDataPointTexts);
    m_axisSide = combo(chartBox, 308, kAxisSides);
    auto* chartForm = new QFormLayout(chartBox);
    chartForm->addRow(QStringLiteral("&Chart Type:"), m_chartType);
    chartForm->addRow(QStringLiteral("&Data points:"), m_dataPoints);
    chartForm->addRow(QStringLiteral("Y axis orientation:"), m_axisSide);

    auto* gridBox = new QGroupBox(QStringLiteral("Grid"), this);
    m_showGrid = Named(new QCheckBox(QStringLiteral("Sho&w -"), gridBox), 233);
    m_gridStyle = combo(gridBox, 230, kGridStyles);
    auto* gridForm = new QFormLayout(gridBox);
    gridForm->addRow(m_showGrid);
    gridForm->addRow(QStringLiteral("&Grid style:"), m_gridStyle);

    auto* scaleBox = new QGroupBox(QStringLiteral("Scale"), this);
    m_scale = new QButtonGroup(this);
    auto* flexible = Named(new QRadioButton(QStringLiteral("Flexible scale"), scaleBox), 309);
    auto* fixed = Named(new QRadioButton(QStringLiteral("Fixed scale"), scaleBox), 310);
    // The ids are the numbers kept in values.scale. ResetNowEnabled and SetScale compare with 1,
    // so fixed must keep that id.
    m_scale->addButton(flexible, 0);
    m_scale->addButton(fixed, 1);
    m_resetNow = Named(new QCheckBox(QStringLiteral(" Reset now"), scaleBox), 311);
    auto* scaleLayout = new QGridLayout(scaleBox);
    scaleLayout->addWidget(flexible, 0, 0);
    scaleLayout->addWidget(fixed, 1, 0);
    scaleLayout->addWidget(m_resetNow, 1, 1);
    scaleLayout->setColumnStretch(2, 1);

    auto* scrollBox = new QGroupBox(QStringLiteral("Scrolling"), this);
    m_scrollMode = new QButtonGroup(this);
    auto* byPercent = Named(new QRadioButton(QStringLiteral("by % of screen"), scrollBox), 300);
    auto* byTime = Named(new QRadioButton(QStringLiteral("by time"), scrollBox), 301);
    // These ids become values.scrollMode, which decides whether the percent or the increments box
    // is enabled.
    m_scrollMode->addButton(byPercent, 0);
    m_scrollMode->addButton(byTime, 1);
    m_percent = Named(new QSpinBox(scrollBox), 304);
    m_percent->setRange(kScrollPercentMin, kScrollPercentMax);
    m_increments = Named(new QSpinBox(scrollBox), 302);
    m_increments->setRange(kScrollItemsMin, kScrollItemsMax);
    auto* scrollLayout = new QGridLayout(scrollBox);
    scrollLayout->addWidget(byPercent, 0, 0);
    scrollLayout->addWidget(m_percent, 0, 1);
    scrollLayout->addWidget(byTime, 1, 0);
    scrollLayout->addWidget(m_increments, 1, 1);
    scrollLayout->addWidget(new QLabel(QStringLiteral("increments"), scrollBox), 1, 2);
    scrollLayout->setColumnStretch(3, 1);

    auto* grid = new QGridLayout;
    grid->addWidget(chartBox, 0, 0);
    grid->addWidget(gridBox, 0, 1);
    grid->addWidget(scaleBox, 1, 0);
    grid->addWidget(scrollBox, 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);

    // Pull comes first because Push rewrites all the controls: without it, a combo or spin box
    // changed since the last Pull would jump back to its old value.
    connect(m_showGrid, &QCheckBox::clicked, this, [this] {
        Pull();
        Push();
    });
    connect(m_scrollMode, &QButtonGroup::idClicked, this, [this] {
        Pull();
        Push();
    });
    // SetScale must run after Pull. It sets resetNow to match the new scale, and a later Pull
    // would overwrite that with the check box's old state. Choosing fixed (1) thus checks the box
    // and enables it; choosing flexible (0) unchecks and disables it.
    connect(m_scale, &QButtonGroup::idClicked, this, [this](int scale) {
        Pull();
        m_model.SetScale(scale);
        Push();
    });
}

// A combo without a selection and a group without a checked radio both give -1. Check relies on
// this to notice a missing data-points or grid-style choice.
void CSettingPage::Pull()
{
    SettingPageValues& v = m_model.values;
    v.chartType = m_chartType->currentIndex();
    v.dataPoints = m_dataPoints->currentIndex();
    v.showGrid = m_showGrid->isChecked();
    v.gridStyle = m_gridStyle->currentIndex();
    v.yAxisSide = m_axisSide->currentIndex();
    v.scale = m_scale->checkedId();
    v.resetNow = m_resetNow->isChecked();
    v.scrollMode = m_scrollMode->checkedId();
    v.scrollPercent = m_percent->value();
    v.scrollIncrements = m_increments->value();
}

// No guard against re-entry is needed: the page listens to clicked and idClicked, which setChecked
// does not emit. An index of -1 leaves a combo with nothing selected.
void CSettingPage::Push()
{
    const SettingPageValues& v = m_model.values;
    m_chartType->setCurrentIndex(v.chartType);
    m_dataPoints->setCurrentIndex(v.dataPoints);
    m_showGrid->setChecked(v.showGrid);
    m_gridStyle->setCurrentIndex(v.gridStyle);
    m_gridStyle->setEnabled(m_model.GridStyleEnabled());
    m_axisSide->setCurrentIndex(v.yAxisSide);
    // Null for an id that no radio has, such as the initial -1; the radios then keep their state.
    if (QAbstractButton* b = m_scale->button(v.scale))
        b->setChecked(true);
    m_resetNow->setChecked(v.resetNow);
    m_resetNow->setEnabled(m_model.ResetNowEnabled());
    if (QAbstractButton* b = m_scrollMode->button(v.scrollMode))
        b->setChecked(true);
    // The box limits the number to its range, so one outside it would show changed and be pulled
    // back that way. Open has already clamped both numbers.
    m_percent->setValue(v.scrollPercent);
    m_increments->setValue(v.scrollIncrements);
    m_percent->setEnabled(m_model.PercentEnabled());
    m_increments->setEnabled(m_model.IncrementsEnabled());
}

void CSettingPage::OnInitPage()
{
    m_model.Open();
    Push();
}

// Pull is needed here because the combos and spin boxes are not connected to any handler. After a
// refusal the pulled values stay in the model, matching what the page still shows.
bool CSettingPage::OnApply()
{
    Pull();
    if (const auto message = m_model.Check()) {
        Dialogs::messageBox(this, *message, QString::fromLatin1(kErrorCaption), MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

} // namespace halv::chart
