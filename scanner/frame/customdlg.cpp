/*
 * Lets the user compose a scan from three rows of field, condition and values, and turns the rows
 * into one criteria text. A change in a row first adjusts which conditions the rows offer and then
 * which value boxes are visible. Run Query builds the text, checks the values, hands the text on
 * and locks the inputs; the same button stops the query and unlocks them. Building also changes
 * the grid, because the columns of the previous query go and those of the new one come. The
 * exchange mask, row count and preferreds filter are kept in members beside the controls, and
 * loading and saving work on those members.
 */
#include "scanner/frame/customdlg.h"

#include "scanner/doc/marketscandoc.h"
#include "scanner/engine/customcriteria.h"
#include "scanner/engine/scanconstants.h"
#include "scanner/engine/scanvocabulary.h"

#include "platform/dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>

namespace halv::scan {

namespace {

// These tables are indexed by criterion row and become the object names of the controls, so their
// order must match the rows.
constexpr int kFieldIds[3] = {1013, 1015, 1017};
constexpr int kConditionIds[3] = {1014, 1016, 1018};
constexpr int kValueIds[3][2] = {{1020, 1021}, {1022, 1023}, {1024, 1025}};
constexpr int kAndIds[3] = {1026, 1027, 1028};
const char* const kCriteriaTitles[3] = {"Criteria 1", "Criteria2", "Criteria 3"};

const QString kLargest = QStringLiteral("largest");
const QString kSmallest = QStringLiteral("smallest");

// Every condition but "none": list index + 1 is the condition's code.
void FillConditions(QComboBox* list)
{
    const auto& conditions = ScanVocabulary::Conditions();
    for (size_t i = 1; i < conditions.size(); ++i)
        list->addItem(QString::fromLatin1(conditions[i].label));
}

// FindCondition gives 0 for "none" and also for a text it does not know. Comparing with the "none"
// label tells the two apart: an unknown text returns -1, any other the number of value boxes its
// condition needs.
int ValueCount(const QString& condition)
{
    const int index = ScanVocabulary::FindCondition(condition);
    return index == 0 && condition != kNoneLabel ? -1 : ScanVocabulary::Conditions()[size_t(index)].valueCount;
}

} // namespace

CCustomDlg::CCustomDlg(CMarketScanDoc* doc, QWidget* parent)
    : CSettingsDialog(parent), m_builtCriteria(QString::fromLatin1(kNoCriteria))
{
    setObjectName(QStringLiteral("108"));
    SetDocument(doc);

    auto* criteria = new QGridLayout;
    criteria->setColumnStretch(1, 3);
    criteria->setColumnStretch(2, 4);
    const auto& fields = ScanVocabulary::CriteriaFields();
    for (int k = 0; k < 3; ++k) {
        Row& row = m_rows[size_t(k)];
        auto* title = new QLabel(QString::fromLatin1(kCriteriaTitles[k]), this);
        row.field = new QComboBox(this);
        row.field->setObjectName(QString::number(kFieldIds[k]));
        for (const CriteriaFieldInfo& f : fields)
            row.field->addItem(QString::fromLatin1(f.label));
        row.field->setCurrentIndex(0);
        row.condition = new QComboBox(this);
        row.condition->setObjectName(QString::number(kConditionIds[k]));
        FillConditions(row.condition);
        row.condition->setCurrentIndex(0);
        row.value1 = new QLineEdit(this);
        row.value1->setObjectName(QString::number(kValueIds[k][0]));
        row.value2 = new QLineEdit(this);
        row.value2->setObjectName(QString::number(kValueIds[k][1]));
        row.andLabel = new QLabel(QStringLiteral("- and -"), this);
        row.andLabel->setObjectName(QString::number(kAndIds[k]));
        for (QWidget* w : {static_cast<QWidget*>(row.condition), static_cast<QWidget*>(row.value1),
                           static_cast<QWidget*>(row.value2), static_cast<QWidget*>(row.andLabel)}) {
            // Hidden controls keep their place, so the rows do not jump.
            QSizePolicy keep = w->sizePolicy();
            keep.setRetainSizeWhenHidden(true);
            w->setSizePolicy(keep);
            w->hide();
        }
        criteria->addWidget(title, k, 0);
        criteria->addWidget(row.field, k, 1);
        criteria->addWidget(row.condition, k, 2);
        criteria->addWidget(row.value1, k, 3);
        criteria->addWidget(row.andLabel, k, 4);
        criteria->addWidget(row.value2, k, 5);
        // The signal activated comes only from a choice by the user. Code that calls
        // setCurrentIndex must therefore update the row itself, as SetFieldNone does.
        connect(row.field, &QComboBox::activated, this, [this, k] { OnFieldChanged(k); });
        connect(row.condition, &QComboBox::activated, this, [this, k] { OnConditionChanged(k); });
    }

    m_exchange = new QComboBox(this);
    m_exchange->setObjectName(QStringLiteral("1019"));
    for (const ExchangeInfo& e : ScanVocabulary::Exchanges())
        m_exchange->addItem(QString::fromLatin1(e.name), e.mask);
    connect(m_exchange, &QComboBox::activated, this, [this] {
        const int mask = m_exchange->currentData().toInt();
        m_exchangeMask = mask;
        if (m_pDoc)
            m_pDoc->SetExchangeMask(mask);
    });

    m_rowsSlider = new QSlider(Qt::Horizontal, this);
    m_rowsSlider->setObjectName(QStringLiteral("1029"));
    m_rowsSlider->setRange(1, kMaxRowCount);
    m_rowsSlider->setTickPosition(QSlider::TicksBelow);
    m_rowsSlider->setTickInterval(5);
    m_rowsText = new QLabel(this);
    m_rowsText->setObjectName(QStringLiteral("1031"));
    m_rowsText->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("000")));
    // Shared by both connections below, so that the row count and the number beside the slider
    // change together.
    const auto rowsChanged = [this] {
        SetRowCount(m_rowsSlider->value(), false);
        m_rowsText->setText(QString::number(m_rowsSlider->value()));
    };
    connect(m_rowsSlider, &QSlider::sliderReleased, this, rowsChanged);
    // During a drag valueChanged fires at each step and is ignored here; sliderReleased then
    // applies the final value once. Keyboard and wheel moves do not hold the slider down, so they
    // are applied at once.
    connect(m_rowsSlider, &QSlider::valueChanged, this, [this, rowsChanged] {
        if (!m_rowsSlider->isSliderDown())
            rowsChanged();
    });

    m_run = new QPushButton(QStringLiteral("Run Query"), this);
    m_run->setObjectName(QStringLiteral("1032"));
    QFont bold = m_run->font();
    bold.setWeight(QFont::Bold);
    m_run->setFont(bold);
    connect(m_run, &QPushButton::clicked, this, &CCustomDlg::OnRunQuery);

    m_filterPreferreds = new QCheckBox(QStringLiteral("Filter Preferreds"), this);
    m_filterPreferreds->setObjectName(QStringLiteral("1037"));
    // The signal clicked is not sent by setChecked, so LoadSettings can set the box without coming
    // through here.
    connect(m_filterPreferreds, &QCheckBox::clicked, this, [this](bool on) {
        m_bFilterPreferreds = on;
        if (m_pDoc)
            m_pDoc->SetFilterPreferreds(on);
    });

    auto* criteriaBox = new QGroupBox(QStringLiteral("Criteria"), this);
    criteriaBox->setLayout(criteria);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Exchanges"), this));
    bottom->addWidget(m_exchange);
    bottom->addSpacing(12);
    bottom->addWidget(new QLabel(QStringLiteral("Number of Rows"), this));
    bottom->addWidget(m_rowsSlider, 1);
    bottom->addWidget(m_rowsText);
    bottom->addSpacing(12);
    bottom->addWidget(m_filterPreferreds);
    bottom->addSpacing(12);
    bottom->addWidget(m_run);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(criteriaBox);
    layout->addLayout(bottom);
    layout->addStretch(1);
}

// The save has to start here: once the base destructor runs, a virtual call no longer reaches this
// class's SaveSettings. The child controls still exist at this point, as QWidget deletes them
// later.
CCustomDlg::~CCustomDlg()
{
    SaveOnClose();
}

// Reads the row as it stands, hidden controls included. A row whose field is "none" can still
// carry old condition and value texts.
CriterionInput CCustomDlg::Input(int k) const
{
    const Row& row = m_rows[size_t(k)];
    return {GetComboSelText(row.field), GetComboSelText(row.condition), row.value1->text(), row.value2->text()};
}

void CCustomDlg::SetFieldNone(int k)
{
    m_rows[size_t(k)].field->setCurrentIndex(0);
    UpdateRow(k);
}

// Choosing "none" also resets the rows after this one. With k = 1, Criteria 3 is reset while
// Criteria 1 keeps its field.
void CCustomDlg::OnFieldChanged(int k)
{
    if (IsComboSelection(m_rows[size_t(k)].field, kNoneLabel)) {
        for (int later = k + 1; later < 3; ++later)
            SetFieldNone(later);
        RestoreRanking();
    }
    UpdateRow(k);
}

void CCustomDlg::OnConditionChanged(int k)
{
    KeepRankingExclusive(k);
    UpdateRow(k);
}

// Looks the labels up by text, because removing one entry shifts the positions of those after it.
// A label that is already gone is skipped, so repeated calls do no harm.
void CCustomDlg::RemoveRanking(QComboBox* list)
{
    for (const QString& label : {kLargest, kSmallest}) {
        const int index = list->findText(label);
        if (index >= 0)
            list->removeItem(index);
    }
}

// The two ranking labels are added and removed as a pair, so finding "largest" is enough to know
// that both are there. Testing first prevents duplicates.
void CCustomDlg::RestoreRanking()
{
    for (Row& row : m_rows) {
        if (!ComboHasString(row.condition, kLargest)) {
            row.condition->addItem(kLargest);
            row.condition->addItem(kSmallest);
        }
    }
}

// When row k ranks, the other two lists lose both ranking labels. When it changes to a condition
// that does not rank, they get them back, provided row k's own list still has them. Example:
// "largest" in Criteria 1 strips lists 2 and 3, and a later change of Criteria 1 to another
// condition refills them. If row k's list lacks the pair, another row took it, and nothing is
// given back.
void CCustomDlg::KeepRankingExclusive(int k)
{
    QComboBox* changed = m_rows[size_t(k)].condition;
    const bool ranks = CustomCriteria::IsRanking(GetComboSelText(changed));
    for (int other = 0; other < 3; ++other) {
        if (other == k)
            continue;
        QComboBox* list = m_rows[size_t(other)].condition;
        if (ranks) {
            RemoveRanking(list);
        } else if (ComboHasString(changed, kLargest) && !ComboHasString(list, kLargest)) {
            list->addItem(kLargest);
            list->addItem(kSmallest);
        }
    }
}

// Matches the visible controls to the field and condition chosen. A condition with one value shows
// the first box only and empties the second; one with two values shows both and the "- and -"
// between them.
void CCustomDlg::UpdateRow(int k)
{
    Row& row = m_rows[size_t(k)];
    if (IsComboSelection(row.field, kNoneLabel)) {
        for (QWidget* w : {static_cast<QWidget*>(row.condition), static_cast<QWidget*>(row.value1),
                           static_cast<QWidget*>(row.value2), static_cast<QWidget*>(row.andLabel)})
            w->hide();
        return;
    }
    row.condition->show();
    const int count = ValueCount(GetComboSelText(row.condition));
    // For a condition that is not in the table the value boxes stay as they are.
    if (count < 0)
        return;
    row.value1->setVisible(count >= 1);
    row.andLabel->setVisible(count == 2);
    row.value2->setVisible(count == 2);
    // A box that gets hidden is emptied too, otherwise Input would still pass its old number to
    // the query.
    if (count < 1)
        row.value1->clear();
    if (count < 2)
        row.value2->clear();
}

// Passes the three rows through CustomCriteria::Build and applies the result to the page and the
// grid. This happens even if OnRunQuery then refuses the query, so it is more than a plain getter.
QString CCustomDlg::BuildCriteria()
{
    m_builtCriteria = QString::fromLatin1(kNoCriteria);
    // Must come before m_addedColumns is overwritten below, or the columns of the previous query
    // could no longer be found and would stay in the grid.
    if (!m_addedColumns.empty())
        RemoveAddedColumns();
    const CustomQuery query = CustomCriteria::Build({Input(0), Input(1), Input(2)});
    if (query.taken > 0) {
        SetDirection(query.direction, false);
        SetScanField(query.fieldCode, false);
    }
    // The values go back into the boxes in the form Build returned them, for the rows it took.
    // OnRunQuery reads the boxes again afterwards and so checks these texts.
    for (int k = 0; k < query.taken; ++k) {
        m_rows[size_t(k)].value1->setText(query.value1[size_t(k)]);
        m_rows[size_t(k)].value2->setText(query.value2[size_t(k)]);
    }
    m_addedColumns = query.columns;
    ShowAddedColumns();
    m_builtCriteria = query.text;
    return m_builtCriteria;
}

void CCustomDlg::RemoveAddedColumns()
{
    for (int column : m_addedColumns) {
        // The list is a copy of the query's columns and may name default ones. Those belong to the
        // grid whatever the query and are left in place.
        const bool isDefault = std::find(std::begin(kDefaultColumns), std::end(kDefaultColumns), column)
                               != std::end(kDefaultColumns);
        if (!isDefault && IsColumnDisplayed(column))
            RemoveColumn(column);
    }
    m_addedColumns.clear();
}

void CCustomDlg::ShowAddedColumns()
{
    for (int column : m_addedColumns)
        if (!IsColumnDisplayed(column))
            AddColumn(column);
}

// The run button is left out, because it has to stay usable as the stop button while the other
// controls are locked.
void CCustomDlg::EnableControls(bool enable)
{
    for (Row& row : m_rows)
        for (QWidget* w : {static_cast<QWidget*>(row.field), static_cast<QWidget*>(row.condition),
                           static_cast<QWidget*>(row.value1), static_cast<QWidget*>(row.value2)})
            w->setEnabled(enable);
    for (QWidget* w : {static_cast<QWidget*>(m_exchange), static_cast<QWidget*>(m_rowsSlider),
                       static_cast<QWidget*>(m_filterPreferreds)})
        w->setEnabled(enable);
}

// Works as a switch on m_bRunning: a running query is stopped, otherwise a new one is built and
// started. Both refusals return before m_bRunning is set, so the controls stay open for
// correction.
void CCustomDlg::OnRunQuery()
{
    if (m_bRunning) {
        // Stopped before the first login, there is no link to make again yet.
        if (m_pDoc && m_pDoc->KnowsScanServer())
            m_pDoc->RestartScanServer();
        m_run->setText(QStringLiteral("Run Query"));
        EnableControls(true);
        m_bRunning = false;
        // The result grid listens to this signal and repaints itself.
        if (m_pDoc)
            emit m_pDoc->allChanged();
        return;
    }
    if (BuildCriteria() == QLatin1String(kNoCriteria)) {
        Dialogs::afxMessageBox(kCustomQueryErrorText);
        return;
    }
    // The row index counts from 0 and -1 means that nothing is missing. The message adds 1 to
    // match the row titles, so index 1 reads "Criteria 2".
    if (const int missing = CustomCriteria::FirstMissingValue({Input(0), Input(1), Input(2)}); missing >= 0) {
        Dialogs::afxMessageBox(QStringLiteral("Operation Error - Criteria %1 needs a number in each of its value "
                                              "boxes to begin a custom scan query!")
                                   .arg(missing + 1));
        return;
    }
    m_bRunning = true;
    SetCriteria(m_builtCriteria, true);
    m_run->setText(QStringLiteral("Stop Query"));
    EnableControls(false);
}

// Puts the stored values into the controls, the members and the document. Most control signals
// used here react to the user only, so each of the three has to be set explicitly.
void CCustomDlg::LoadSettings()
{
    int exchange = 0, rows = 0, filter = 0;
    m_reg.LoadCustomSettings(exchange, rows, filter);
    {
        // The slider is the exception: setValue would send valueChanged and run rowsChanged. It is
        // silenced, and the row count and its text are set by hand below.
        const QSignalBlocker quiet(m_rowsSlider);
        m_rowsSlider->setValue(rows);
    }
    SetRowCount(rows, false);
    m_rowsText->setText(QString::number(rows));
    // A mask missing from the list leaves no entry selected, but m_exchangeMask keeps the stored
    // value and SaveSettings writes it back.
    m_exchange->setCurrentIndex(m_exchange->findData(exchange));
    m_exchangeMask = exchange;
    m_bFilterPreferreds = filter != 0;
    m_filterPreferreds->setChecked(m_bFilterPreferreds);
    if (m_pDoc) {
        m_pDoc->SetExchangeMask(exchange);
        m_pDoc->SetFilterPreferreds(m_bFilterPreferreds);
    }

    for (int k = 0; k < 3; ++k) {
        Row& row = m_rows[size_t(k)];
        QString field, condition, value1, value2;
        m_reg.LoadCriteria(k, field, condition, value1, value2);
        // A label no longer in the table reads as "none".
        row.field->setCurrentIndex(std::max(0, row.field->findText(field)));
        row.value1->setText(value1);
        row.value2->setText(value2);
        // Rows load in order and a ranking one strips the later lists. With "largest" stored for
        // Criteria 1, a "smallest" stored for Criteria 3 is no longer found here, gives -1, and
        // that row keeps the condition its list already shows.
        const int conditionIndex = row.condition->findText(condition);
        if (IsComboSelection(row.field, kNoneLabel) || conditionIndex < 0) {
            UpdateRow(k);
            continue;
        }
        row.condition->show();
        // Counts by the stored condition, since the list is only moved to it below. Unlike
        // UpdateRow, this path does not empty hidden boxes.
        const int count = ValueCount(condition);
        row.value1->setVisible(count >= 1);
        row.andLabel->setVisible(count == 2);
        row.value2->setVisible(count == 2);
        row.condition->setCurrentIndex(conditionIndex);
        if (CustomCriteria::IsRanking(condition))
            for (int other = 0; other < 3; ++other)
                if (other != k)
                    RemoveRanking(m_rows[size_t(other)].condition);
    }
    ShowAddedColumns();
}

// Writes the members for the general settings and the current control texts for the rows.
void CCustomDlg::SaveSettings()
{
    m_reg.SaveCustomSettings(m_exchangeMask, m_rowCount, m_bFilterPreferreds ? 1 : 0);
    for (int k = 0; k < 3; ++k) {
        const CriterionInput in = Input(k);
        // Index 0 means no usable field. Such a row is written as "none" with blank values, so
        // that leftovers in its hidden boxes do not return at the next load.
        if (ScanVocabulary::FindCriteriaField(in.field) == 0)
            m_reg.SaveCriteria(k, kNoneLabel, kNoneLabel, QString(), QString());
        else
            m_reg.SaveCriteria(k, in.field, in.condition, in.value1, in.value2);
    }
}

} // namespace halv::scan
