/*
 * Runs the dialog that picks a chain's security type, sides, expirations and filters, and saves
 * the choice. m_values holds the choice while the dialog is open, and UpdateData copies between it
 * and part of the controls: true reads the controls, false writes them. The type buttons, month
 * boxes and filter buttons are outside that exchange, and OnOK reads them itself. The constructor
 * just builds the controls, so OnInitDialog must run before the dialog is used. From then on the
 * click handlers adjust values and enabled states, until OnOK checks, encodes and saves.
 */
#include "controls/optionchains/window/criteriadialog.h"

#include "controls/optionchains/engine/chaincriteria.h"
#include "controls/optionchains/engine/optionchainsconstants.h"

#include "platform/dialogs.h"
#include "platform/leadingnumber.h"
#include "platform/oledatetime.h"
#include "feedwire/exchangetime.h"

#include <QCheckBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace halv::optionchains {

namespace {

// The index is the month throughout: the same 0 to 11 picks a name, a box in m_months and a letter
// in the month tables, so the order must match in all three.
constexpr const char* kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

template <class W>
W* named(W* widget, int id)
{
    widget->setObjectName(QString::number(id));
    return widget;
}

QString text(const char* latin1)
{
    return QString::fromLatin1(latin1);
}

} // namespace

CCriteriaDialog::CCriteriaDialog(QWidget* window) : QDialog(nullptr)
{
    Q_UNUSED(window); // the dialog has no owner window
    setObjectName(QStringLiteral("226"));
    setWindowTitle(text(kCriteriaCaption));
    CreateControls();
}

// Boxes and buttons are connected through clicked, which a user's click sends but setChecked does
// not. That lets the init code and UpdateData set them without running a handler. The spin boxes
// use valueChanged, which setValue sends too, so code that sets them needs a QSignalBlocker.
void CCriteriaDialog::CreateControls()
{
    auto* top = new QVBoxLayout(this);
    auto* upper = new QHBoxLayout;
    top->addLayout(upper);

    auto* typeBox = new QGroupBox(QStringLiteral("Type"), this);
    auto* typeRows = new QVBoxLayout(typeBox);
    // The four buttons exclude each other because they share typeBox as parent. The filter buttons
    // have filterBox, so the two groups do not disturb one another.
    m_equityOptions = named(new QRadioButton(QStringLiteral("Equity Options"), typeBox), 314);
    m_futures = named(new QRadioButton(QStringLiteral("Futures"), typeBox), 315);
    m_futuresOptions = named(new QRadioButton(QStringLiteral("Futures Options"), typeBox), 316);
    m_futuresSpreads = named(new QRadioButton(QStringLiteral("Futures Spreads"), typeBox), 317);
    for (QRadioButton* b : {m_equityOptions, m_futures, m_futuresOptions, m_futuresSpreads})
        typeRows->addWidget(b);
    upper->addWidget(typeBox);

    auto* generateBox = new QGroupBox(QStringLiteral("Generate"), this);
    auto* generateRows = new QVBoxLayout(generateBox);
    m_calls = named(new QCheckBox(QStringLiteral("Calls"), generateBox), 322);
    m_puts = named(new QCheckBox(QStringLiteral("Puts"), generateBox), 323);
    generateRows->addWidget(m_calls);
    generateRows->addWidget(m_puts);
    generateRows->addStretch(1);
    upper->addWidget(generateBox);

    auto* yearBox = new QGroupBox(QStringLiteral("Expiration Year"), this);
    auto* yearGrid = new QGridLayout(yearBox);
    m_startYearLabel = named(new QLabel(QStringLiteral("Starting year:"), yearBox), 352);
    m_startYear = named(new QSpinBox(yearBox), 339);
    m_endYearLabel = named(new QLabel(QStringLiteral("Ending year:"), yearBox), 353);
    m_endYear = named(new QSpinBox(yearBox), 340);
    for (QSpinBox* spin : {m_startYear, m_endYear}) {
        spin->setWrapping(true);
        spin->setGroupSeparatorShown(false);
    }
    yearGrid->addWidget(m_startYearLabel, 0, 0);
    yearGrid->addWidget(m_startYear, 0, 1);
    yearGrid->addWidget(m_endYearLabel, 1, 0);
    yearGrid->addWidget(m_endYear, 1, 1);
    upper->addWidget(yearBox);

    auto* monthBox = new QGroupBox(QStringLiteral("Expiration Month(s)"), this);
    auto* monthGrid = new QGridLayout(monthBox);
    m_allMonths = named(new QCheckBox(QStringLiteral("All Months"), monthBox), 325);
    monthGrid->addWidget(m_allMonths, 0, 0, 1, 2);
    for (int m = 0; m < 12; ++m) {
        // Ids run from 327 to 338 in month order. The boxes fill two columns of six: September, m
        // = 8, gets id 335, row 3 and column 1.
        m_months[size_t(m)] = named(new QCheckBox(text(kMonthNames[m]), monthBox), 327 + m);
        monthGrid->addWidget(m_months[size_t(m)], 1 + m % 6, m / 6);
    }
    m_nearMonths = named(new QCheckBox(QStringLiteral("Near Months"), monthBox), 324);
    m_nearCountLabel = named(new QLabel(QStringLiteral("# of near months:"), monthBox), 357);
    m_nearCount = named(new QLineEdit(monthBox), 356);
    // The validator limits typing to 0 to 99, and the field can still be left empty; OnOK holds
    // the count to the real limits.
    m_nearCount->setValidator(new QIntValidator(0, 99, m_nearCount));
    m_nearCount->setMaximumWidth(40);
    m_nearCountSpin = named(new QSpinBox(monthBox), 355);
    m_nearCountSpin->setRange(kMinNearMonths, kMaxNearMonths);
    m_nearCountSpin->setWrapping(true);
    m_nearCountSpin->setMaximumWidth(20);
    // This goes one way: the arrows write the text, and UpdateData reads the count from the text,
    // not from this spin box.
    connect(m_nearCountSpin, &QSpinBox::valueChanged, this,
            [this](int value) { m_nearCount->setText(QString::number(value)); });
    monthGrid->addWidget(m_nearMonths, 7, 0, 1, 2);
    auto* nearRow = new QHBoxLayout;
    nearRow->addWidget(m_nearCountLabel);
    nearRow->addWidget(m_nearCount);
    nearRow->addWidget(m_nearCountSpin);
    monthGrid->addLayout(nearRow, 8, 0, 1, 2);
    top->addWidget(monthBox);

    auto* filterBox = new QGroupBox(QStringLiteral("Filters"), this);
    auto* filterGrid = new QGridLayout(filterBox);
    m_binaryOptions = named(new QCheckBox(QStringLiteral("Filter Binary Options"), filterBox), 358);
    m_noFilter = named(new QRadioButton(QStringLiteral("No Filter"), filterBox), 341);
    m_strikeRange = named(new QRadioButton(QStringLiteral("Strike Range"), filterBox), 342);
    m_moneyness = named(new QRadioButton(QStringLiteral("In/Out Of The Money"), filterBox), 343);
    m_fromLabel = named(new QLabel(QStringLiteral("From:"), filterBox), 359);
    m_from = named(new QLineEdit(filterBox), 345);
    m_toLabel = named(new QLabel(QStringLiteral("To:"), filterBox), 360);
    m_to = named(new QLineEdit(filterBox), 344);
    m_inTheMoneyLabel = named(new QLabel(QStringLiteral("# of In The Money contracts:"), filterBox), 361);
    m_inTheMoney = named(new QLineEdit(filterBox), 346);
    m_outOfTheMoneyLabel = named(new QLabel(QStringLiteral("# of Out Of The Money contracts:"), filterBox), 362);
    m_outOfTheMoney = named(new QLineEdit(filterBox), 347);
    for (QLineEdit* e : {m_from, m_to})
        e->setValidator(new QDoubleValidator(e));
    for (QLineEdit* e : {m_inTheMoney, m_outOfTheMoney})
        e->setValidator(new QIntValidator(0, 9999, e));
    filterGrid->addWidget(m_binaryOptions, 0, 0, 1, 4);
    filterGrid->addWidget(m_noFilter, 1, 0);
    filterGrid->addWidget(m_strikeRange, 2, 0);
    filterGrid->addWidget(m_fromLabel, 2, 1);
    filterGrid->addWidget(m_from, 2, 2);
    filterGrid->addWidget(m_toLabel, 2, 3);
    filterGrid->addWidget(m_to, 2, 4);
    filterGrid->addWidget(m_moneyness, 3, 0);
    filterGrid->addWidget(m_inTheMoneyLabel, 3, 1, 1, 3);
    filterGrid->addWidget(m_inTheMoney, 3, 4);
    filterGrid->addWidget(m_outOfTheMoneyLabel, 4, 1, 1, 3);
    filterGrid->addWidget(m_outOfTheMoney, 4, 4);
    top->addWidget(filterBox);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* save = named(new QPushButton(QStringLiteral("&Save as Default"), this), 1);
    auto* cancel = named(new QPushButton(QStringLiteral("&Cancel"), this), 2);
    save->setDefault(true);
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    top->addLayout(buttons);

    connect(save, &QPushButton::clicked, this, &CCriteriaDialog::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_equityOptions, &QRadioButton::clicked, this, &CCriteriaDialog::OnEquityOptions);
    connect(m_futures, &QRadioButton::clicked, this, &CCriteriaDialog::OnFutures);
    connect(m_futuresSpreads, &QRadioButton::clicked, this, &CCriteriaDialog::OnFutures);
    connect(m_futuresOptions, &QRadioButton::clicked, this, &CCriteriaDialog::OnFuturesOptions);
    connect(m_calls, &QCheckBox::clicked, this, [this](bool on) { m_values.calls = on; });
    connect(m_puts, &QCheckBox::clicked, this, [this](bool on) { m_values.puts = on; });
    connect(m_allMonths, &QCheckBox::clicked, this, &CCriteriaDialog::OnAllMonths);
    for (QCheckBox* month : m_months)
        connect(month, &QCheckBox::clicked, this, &CCriteriaDialog::OnMonth);
    connect(m_nearMonths, &QCheckBox::clicked, this, &CCriteriaDialog::OnNearMonths);
    connect(m_binaryOptions, &QCheckBox::clicked, this, [this] { UpdateData(true); });
    connect(m_noFilter, &QRadioButton::clicked, this, &CCriteriaDialog::OnNoFilter);
    connect(m_strikeRange, &QRadioButton::clicked, this, &CCriteriaDialog::OnStrikeRangeFilter);
    connect(m_moneyness, &QRadioButton::clicked, this, &CCriteriaDialog::OnMoneynessFilter);
    connect(m_startYear, &QSpinBox::valueChanged, this, [this] { UpdateData(true); });
    connect(m_endYear, &QSpinBox::valueChanged, this, [this] { UpdateData(true); });
}

int CCriteriaDialog::CurrentYear() const
{
    return ExchangeTime::Today().year();
}

// A handler that changes m_values must write it back with UpdateData(false). Otherwise the next
// UpdateData(true), which a year change also triggers, reads the old control state over it: a box
// still ticked on screen would set its value again.
void CCriteriaDialog::UpdateData(bool save)
{
    CCriteriaValues& v = m_values;
    if (save) {
        v.startYear = m_startYear->value();
        v.endYear = m_endYear->value();
        v.nearMonthCount = Atoi(m_nearCount->text());
        v.inTheMoney = Atoi(m_inTheMoney->text());
        v.outOfTheMoney = Atoi(m_outOfTheMoney->text());
        v.strikeTo = Atof(m_to->text());
        v.strikeFrom = Atof(m_from->text());
        v.calls = m_calls->isChecked();
        v.puts = m_puts->isChecked();
        v.allMonths = m_allMonths->isChecked();
        v.binaryOptions = m_binaryOptions->isChecked();
        v.nearMonths = m_nearMonths->isChecked();
        return;
    }
    // setValue would send valueChanged, whose handler calls UpdateData(true). That would read the
    // old texts and ticks of the controls not yet written into m_values, and the rest of this
    // function would then show those.
    const QSignalBlocker a(m_startYear);
    const QSignalBlocker b(m_endYear);
    m_startYear->setValue(v.startYear);
    m_endYear->setValue(v.endYear);
    m_nearCount->setText(QString::number(v.nearMonthCount));
    m_inTheMoney->setText(QString::number(v.inTheMoney));
    m_outOfTheMoney->setText(QString::number(v.outOfTheMoney));
    // Fifteen significant digits keep a strike as entered; the default of six would turn 1234.567
    // into 1234.57.
    m_to->setText(QString::number(v.strikeTo, 'g', 15));
    m_from->setText(QString::number(v.strikeFrom, 'g', 15));
    m_calls->setChecked(v.calls);
    m_puts->setChecked(v.puts);
    m_allMonths->setChecked(v.allMonths);
    m_binaryOptions->setChecked(v.binaryOptions);
    m_nearMonths->setChecked(v.nearMonths);
}

void CCriteriaDialog::SetYearRanges()
{
    const int year = CurrentYear();
    for (QSpinBox* spin : {m_startYear, m_endYear}) {
        // setRange moves a value that lies outside into the range and would report it. With the
        // signal blocked, the year in m_values stays as loaded until UpdateData next reads the
        // controls.
        const QSignalBlocker block(spin);
        spin->setRange(year, year + kYearSpan);
    }
    const QSignalBlocker block(m_nearCountSpin);
    // The block keeps the bounded count out of the text field, which gets the stored count from
    // UpdateData(false).
    m_nearCountSpin->setValue(qBound(kMinNearMonths, m_values.nearMonthCount, kMaxNearMonths));
}

void CCriteriaDialog::OnInitDialog()
{
    // Emptied before Load, so that a type, month string or filter from an earlier run of the
    // dialog cannot remain when Load returns false.
    m_values.securityType.clear();
    m_values.monthCodes.clear();
    m_values.yearDigits.clear();
    m_values.useMonthString = false;
    m_values.filterType = 0;
    if (m_values.Load(CurrentYear()))
        InitFromCriteria();
    else
        InitDefaults();
    UpdateData(false);
}

// The type decides first which groups can be used; months, near months and filters follow. A type
// that matches none of the four checks no type button and goes on as a non-equity type.
void CCriteriaDialog::InitFromCriteria()
{
    const QString& type = m_values.securityType;
    const bool options = type == QLatin1String(kEquityOptions);
    if (options) {
        m_equityOptions->setChecked(true);
        EnableCallsPuts(true);
        EnableYears(false);
        m_binaryOptions->setEnabled(true);
    } else if (type == QLatin1String(kFutures) || type == QLatin1String(kFuturesSpreads)) {
        (type == QLatin1String(kFutures) ? m_futures : m_futuresSpreads)->setChecked(true);
        EnableCallsPuts(false);
        EnableYears(true);
        m_binaryOptions->setEnabled(false);
    } else if (type == QLatin1String(kFuturesOptions)) {
        m_futuresOptions->setChecked(true);
        EnableCallsPuts(true);
        EnableYears(true);
        m_binaryOptions->setEnabled(false);
    }
    SetYearRanges();
    // For equity options a month has a letter in the put table and one in the call table. Each
    // wanted side is looked up in its own table, and a match in either ticks the box. The other
    // types share one table.
    if (m_values.useMonthString) {
        if (options && m_values.puts)
            CheckMonths(kPutMonthLetters);
        if (options && m_values.calls)
            CheckMonths(kCallMonthLetters);
        if (!options)
            CheckMonths(kFutureMonthLetters);
    }
    EnableNearMonthCount(m_values.nearMonths);
    if (m_values.nearMonths)
        EnableYears(false);
    if (options) {
        // EnableFilters checks No Filter and switches both field groups off, so the saved filter
        // has to be set after it. A filterType other than 0, 1 or 2 therefore ends as No Filter.
        EnableFilters(true);
        switch (m_values.filterType) {
        case 0:
            m_noFilter->setChecked(true);
            EnableStrikeRange(false);
            EnableMoneyness(false);
            break;
        case 1:
            m_strikeRange->setChecked(true);
            EnableStrikeRange(true);
            EnableMoneyness(false);
            break;
        case 2:
            m_moneyness->setChecked(true);
            EnableStrikeRange(false);
            EnableMoneyness(true);
            break;
        default:
            break;
        }
    } else {
        EnableFilters(false);
    }
}

// The choice when Load fails is equity options, both sides, and one near month in the current
// year. SetYearRanges reads nearMonthCount, so the count is set before it.
void CCriteriaDialog::InitDefaults()
{
    m_equityOptions->setChecked(true);
    EnableCallsPuts(true);
    m_values.calls = m_values.puts = true;
    m_values.startYear = m_values.endYear = CurrentYear();
    m_values.nearMonths = true;
    m_values.nearMonthCount = 1;
    SetYearRanges();
    EnableYears(false);
    EnableNearMonthCount(true);
    m_binaryOptions->setEnabled(true);
    EnableFilters(true);
    EnableStrikeRange(false);
    EnableMoneyness(false);
}

void CCriteriaDialog::OnEquityOptions()
{
    EnableCallsPuts(true);
    m_values.calls = m_values.puts = true;
    UpdateData(false);
    EnableYears(false);
    // This also goes back to No Filter, so a filter chosen earlier has to be chosen again after
    // this click.
    EnableFilters(true);
    m_binaryOptions->setEnabled(true);
}

// Serves Futures and Futures Spreads. The calls and puts boxes keep their ticks while disabled,
// and OnOK skips its test for them by looking at the enabled state.
void CCriteriaDialog::OnFutures()
{
    EnableCallsPuts(false);
    EnableYears(!m_values.nearMonths);
    EnableFilters(false);
    m_binaryOptions->setEnabled(false);
}

void CCriteriaDialog::OnFuturesOptions()
{
    EnableCallsPuts(true);
    m_values.calls = m_values.puts = true;
    UpdateData(false);
    EnableYears(!m_values.nearMonths);
    m_binaryOptions->setEnabled(false);
    EnableFilters(false);
}

// The box has already changed when clicked arrives, so UpdateData(true) first brings in its new
// state. The twelve boxes then follow it both ways: unticking All Months clears them all. Near
// months goes off in either case, since it and the month boxes exclude each other.
void CCriteriaDialog::OnAllMonths()
{
    UpdateData(true);
    m_values.nearMonths = false;
    EnableNearMonthCount(false);
    if (!m_equityOptions->isChecked())
        EnableYears(true);
    SetAllMonthChecks(m_values.allMonths);
    if (m_values.securityType == QLatin1String(kFuturesOptions)) {
        m_moneyness->setEnabled(false);
        EnableMoneyness(false);
    }
    UpdateData(false);
}

// All Months is worked out from the twelve boxes: ticking the last open one ticks it, and
// unticking one clears it. Near months goes off even when the click removed a tick.
void CCriteriaDialog::OnMonth()
{
    m_values.nearMonths = false;
    EnableNearMonthCount(false);
    m_values.allMonths = AllMonthsChecked();
    UpdateData(false);
}

void CCriteriaDialog::OnNearMonths()
{
    UpdateData(true);
    // Near months replaces the picked months, so their ticks go whether the box was ticked or
    // unticked. After unticking, no month is chosen, and OnOK asks for one.
    m_values.allMonths = false;
    SetAllMonthChecks(false);
    // The count goes with the box: a count the user cannot reach is no choice.
    EnableNearMonthCount(m_values.nearMonths);
    if (m_values.nearMonths) {
        EnableYears(true);
        m_values.startYear = CurrentYear();
        m_values.endYear = CurrentYear() + 1;
    } else {
        EnableYears(!m_equityOptions->isChecked());
    }
    UpdateData(false);
}

// The three filter handlers set just the enabled states; OnOK finds out from the buttons which
// filter is on.
void CCriteriaDialog::OnNoFilter()
{
    EnableStrikeRange(false);
    EnableMoneyness(false);
}

void CCriteriaDialog::OnStrikeRangeFilter()
{
    EnableStrikeRange(true);
    EnableMoneyness(false);
}

void CCriteriaDialog::OnMoneynessFilter()
{
    EnableStrikeRange(false);
    EnableMoneyness(true);
}

// A failed check shows its message, moves the focus to the control in question and returns, so the
// dialog stays open and nothing is saved. The codes are built after the checks have passed.
void CCriteriaDialog::OnOK()
{
    UpdateData(true);
    CCriteriaValues& v = m_values;
    if (m_calls->isEnabled() && !v.calls && !v.puts) {
        Dialogs::messageBox(this, text(kSelectCallsPuts), QString(), MB_OK);
        m_calls->setFocus();
        return;
    }
    if (!v.allMonths && !v.nearMonths && !AnyMonthChecked()) {
        Dialogs::messageBox(this, text(kSelectMonth), QString(), MB_OK);
        m_allMonths->setFocus();
        return;
    }
    // Needed because a typed or empty count can lie outside the spin box's limits. With near
    // months off the count is not tested.
    if (v.nearMonths && (v.nearMonthCount < kMinNearMonths || v.nearMonthCount > kMaxNearMonths)) {
        Dialogs::messageBox(this, text(kNearMonthRange), QString(), MB_OK);
        m_nearCount->setFocus();
        return;
    }
    if (m_equityOptions->isChecked())
        v.securityType = text(kEquityOptions);
    else if (m_futures->isChecked())
        v.securityType = text(kFutures);
    else if (m_futuresOptions->isChecked())
        v.securityType = text(kFuturesOptions);
    else if (m_futuresSpreads->isChecked())
        v.securityType = text(kFuturesSpreads);
    v.yearDigits = CChainCriteria::BuildYearDigits(v.startYear, v.endYear);
    v.monthCodes.clear();
    // OnAllMonths ticks all twelve boxes, so that choice is stored as letters too. OnNearMonths
    // clears them, which leaves the codes empty.
    v.useMonthString = AnyMonthChecked();
    if (v.useMonthString) {
        // Puts come before calls: January and March with both sides give four letters, the two put
        // letters first. The other types get one letter a month, futures options too, whatever
        // sides are ticked.
        if (v.securityType == QLatin1String(kEquityOptions)) {
            if (v.puts)
                v.monthCodes += AppendMonthCodes(kPutMonthLetters);
            if (v.calls)
                v.monthCodes += AppendMonthCodes(kCallMonthLetters);
        } else {
            v.monthCodes = AppendMonthCodes(kFutureMonthLetters);
        }
    }
    // For the types without filters, EnableFilters(false) has already gone back to No Filter, so 0
    // is stored.
    if (m_noFilter->isChecked())
        v.filterType = 0;
    else if (m_strikeRange->isChecked())
        v.filterType = 1;
    else if (m_moneyness->isChecked())
        v.filterType = 2;
    v.Save();
    accept();
}

void CCriteriaDialog::EnableCallsPuts(bool on)
{
    m_calls->setEnabled(on);
    m_puts->setEnabled(on);
}

void CCriteriaDialog::EnableYears(bool on)
{
    // The list type is spelled out because labels and spin boxes give no single type to deduce
    // from the braces.
    for (QWidget* w : std::initializer_list<QWidget*>{m_startYearLabel, m_startYear, m_endYearLabel, m_endYear})
        w->setEnabled(on);
}

void CCriteriaDialog::EnableNearMonthCount(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{m_nearCountLabel, m_nearCount, m_nearCountSpin})
        w->setEnabled(on);
}

void CCriteriaDialog::EnableStrikeRange(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{m_fromLabel, m_from, m_toLabel, m_to})
        w->setEnabled(on);
}

void CCriteriaDialog::EnableMoneyness(bool on)
{
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_inTheMoneyLabel, m_inTheMoney, m_outOfTheMoneyLabel, m_outOfTheMoney})
        w->setEnabled(on);
}

// With either value of on, the choice goes back to No Filter with both field groups off, so a
// caller that wants another filter sets it afterwards. The binary options box is left to the
// callers.
void CCriteriaDialog::EnableFilters(bool on)
{
    for (QRadioButton* b : {m_noFilter, m_strikeRange, m_moneyness})
        b->setEnabled(on);
    m_noFilter->setChecked(true);
    EnableStrikeRange(false);
    EnableMoneyness(false);
}

// Adds ticks and removes none, so a call for puts and one for calls build up together. letters
// must hold twelve characters in month order.
void CCriteriaDialog::CheckMonths(const char* letters)
{
    for (int m = 0; m < 12; ++m)
        if (m_values.monthCodes.contains(QLatin1Char(letters[m])))
            m_months[size_t(m)]->setChecked(true);
}

// The letters come in calendar order, whatever order the boxes were ticked in, and an empty result
// means no month is ticked.
QString CCriteriaDialog::AppendMonthCodes(const char* letters) const
{
    QString codes;
    for (int m = 0; m < 12; ++m)
        if (m_months[size_t(m)]->isChecked())
            codes += QLatin1Char(letters[m]);
    return codes;
}

bool CCriteriaDialog::AllMonthsChecked() const
{
    return std::all_of(m_months.begin(), m_months.end(), [](const QCheckBox* b) { return b->isChecked(); });
}

bool CCriteriaDialog::AnyMonthChecked() const
{
    return std::any_of(m_months.begin(), m_months.end(), [](const QCheckBox* b) { return b->isChecked(); });
}

// setChecked sends no clicked signal, so OnMonth does not run for these changes; it would switch
// near months off and work out All Months again at each box.
void CCriteriaDialog::SetAllMonthChecks(bool checked)
{
    for (QCheckBox* b : m_months)
        b->setChecked(checked);
}

} // namespace halv::optionchains
