/*
 * Connects the shared widgets of a request settings page to its model. User actions that change
 * the model's state go through Run, which pulls the widgets into the controls, performs one step
 * and pushes the result back. Opening only pushes, and applying only pulls before it hands over to
 * the model. Pull and Push use every shared widget, so a page must have called the Make steps and
 * created m_extended and m_exchangeFormat before either runs.
 */
#include "controls/history/pages/requestsettingspage.h"

#include "controls/history/pages/requestoptionsbox.h"
#include "platform/dialogs.h"
#include "feedwire/exchangetime.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace halv::history {

namespace {

template <typename W> W* named(W* widget, int id)
{
    widget->setObjectName(QString::number(id));
    return widget;
}

} // namespace

CRequestSettingsPage::CRequestSettingsPage(const QString& caption, GeneralPageRules rules, QWidget* parent)
    : PropertyPage(caption, parent),
      m_model([this](const QString& text, const QString& title) { Dialogs::messageBox(this, text, title); }, rules)
{
}

QGroupBox* CRequestSettingsPage::MakeTypeBox()
{
    auto* typeBox = new QGroupBox(QStringLiteral("Data Type"), this);
    m_dataType = named(new QComboBox(typeBox), 229);
    // Items are added in DataType order, so the list's index is the data type itself.
    for (int d = 0; d < kPageDataTypes; ++d)
        m_dataType->addItem(QString::fromLatin1(GeneralPageModel::DataTypeName(d)));
    m_interval = named(new QComboBox(typeBox), 243);
    // The model receives the index and not the number shown: index 4 is "5" and index 5 is "10".
    // Reordering or inserting entries changes what a kept index means.
    m_interval->addItems({"1", "2", "3", "4", "5", "10", "15", "30", "45", "60", "120"});
    auto* typeLayout = new QFormLayout(typeBox);
    typeLayout->addRow(QStringLiteral("Data Type:"), m_dataType);
    typeLayout->addRow(named(new QLabel(QStringLiteral("Minute Interval:"), typeBox), 244), m_interval);
    // This signal also fires when code changes the index. Connecting after the items are added
    // keeps the filling silent, and m_pushing stops Push from re-entering Run, whose Pull would
    // read widgets that are only partly updated.
    connect(m_dataType, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_pushing)
            Run([&] { m_model.DataTypeChange(); });
    });
    return typeBox;
}

CRequestOptionsBox* CRequestSettingsPage::MakeLoadBox(const QString& daysText)
{
    m_load = new CRequestOptionsBox(daysText, this);
    connect(m_load, &CRequestOptionsBox::modeClicked, this, [this](int mode) { Run([&] { m_model.SetMode(mode); }); });
    connect(m_load, &CRequestOptionsBox::filterClicked, this, [this] { Run([&] { m_model.FilterSwitch(); }); });
    return m_load;
}

QHBoxLayout* CRequestSettingsPage::MakeSaveRow()
{
    m_saveAsDefault = named(new QCheckBox(QStringLiteral("Save settings as default"), this), 223);
    auto* clearButton = named(new QPushButton(QStringLiteral("Clear Saved Settings"), this), 248);
    connect(clearButton, &QPushButton::clicked, this, &CRequestSettingsPage::OnClear);
    auto* row = new QHBoxLayout;
    row->addWidget(m_saveAsDefault);
    row->addStretch(1);
    row->addWidget(clearButton);
    return row;
}

void CRequestSettingsPage::Pull()
{
    GeneralPageControls& c = m_model.controls;
    c.dataTypeSel = m_dataType->currentIndex();
    c.intervalSel = m_interval->currentIndex();
    m_load->Pull(c);
    c.exchangeFormat = m_exchangeFormat->isChecked();
    c.saveAsDefault = m_saveAsDefault->isChecked();
    c.extendedTrades = m_extended->isChecked();
    PullMore(c);
}

void CRequestSettingsPage::Push()
{
    const GeneralPageControls& c = m_model.controls;
    m_pushing = true;
    m_dataType->setCurrentIndex(c.dataTypeSel);
    m_interval->setCurrentIndex(c.intervalSel);
    m_load->Push(c);
    m_exchangeFormat->setChecked(c.exchangeFormat);
    m_saveAsDefault->setChecked(c.saveAsDefault);
    m_extended->setChecked(c.extendedTrades);
    m_interval->setEnabled(c.intervalEnabled);
    m_extended->setEnabled(c.extendedEnabled);
    // Still under m_pushing, so a page's own additions cannot set off a data type step either.
    PushMore(c);
    m_pushing = false;
}

void CRequestSettingsPage::OnInitPage()
{
    // No Pull here: the window has supplied the values, and the widgets hold nothing of the user's
    // yet.
    m_model.Open(ExchangeTime::Now());
    Push();
}

bool CRequestSettingsPage::OnApply()
{
    // Typing in an edit, spin box or picker runs no step, so this Pull is what brings the last
    // edits into the model.
    Pull();
    return m_model.Apply();
}

void CRequestSettingsPage::OnClear()
{
    Run([&] { m_model.Clear(ExchangeTime::Today()); });
}

} // namespace halv::history
