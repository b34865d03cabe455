/*
 * Calculates the fair value, greeks and implied volatility of one option from typed texts. The
 * text members stand between the controls and the arithmetic: UpdateData moves them in either
 * direction, and ReadInputs turns the input texts into numbers or refuses them. OnInitDialog has
 * to run after the members are filled, since the constructor only builds the controls. Calculate
 * then saves the fields, reads the inputs, computes, stores the result texts and shows them. The
 * combo boxes bypass the text members and are read by index, so the order of their items matters.
 */
#include "controls/optionchains/window/greekscalcdlg.h"
#include "controls/optionchains/window/controlid.h"

#include "controls/optionchains/engine/greeksconstants.h"
#include "controls/optionchains/engine/greekscalcinput.h"

#include "platform/dialogs.h"
#include "platform/leadingnumber.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <variant>

namespace halv::optionchains {

namespace {

// An edit with a "%" label after it.
QWidget* WithPercent(QLineEdit* edit, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout makes row the parent of the edit, so the edit and its sign move as one field of
    // the form.
    layout->addWidget(edit);
    layout->addWidget(new QLabel(QStringLiteral("%"), row));
    return row;
}

// The stretch of 1 gives spare width to the value, so the percent sign keeps its natural size at
// the right.
QWidget* OutputWithPercent(QLabel* label, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label, 1);
    layout->addWidget(new QLabel(QStringLiteral("%"), row));
    return row;
}

// Looks like a field but cannot be edited. Mouse selection is switched on so that a result can be
// copied.
QLabel* Output(int id, QWidget* parent)
{
    auto* label = named(new QLabel(parent), id);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setMinimumWidth(90);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// findText gives -1 for a text that is not in the list, and the current selection then stays.
void SelectText(QComboBox* box, const QString& text)
{
    const int index = box->findText(text);
    if (index >= 0)
        box->setCurrentIndex(index);
}

} // namespace

// Closing deletes the object, so it must be created with new and no pointer to it may be used
// after the close. Without a parent it is a window of its own.
CGreeksCalcDlg::CGreeksCalcDlg() : QDialog(nullptr)
{
    setObjectName(QStringLiteral("211"));
    setWindowTitle(QString::fromLatin1(kGreeksCalcCaption));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    CreateControls();
}

void CGreeksCalcDlg::CreateControls()
{
    auto* top = new QHBoxLayout(this);

    auto* inputBox = new QGroupBox(QStringLiteral("Greeks Input"), this);
    auto* inputs = new QFormLayout(inputBox);
    m_daysInYearBox = named(new QComboBox(inputBox), IDC_CALC_DAYS_IN_YEAR);
    // "365" must stay at index 0, because DaysInYear tests the index and not the text.
    m_daysInYearBox->addItems({QStringLiteral("365"), QStringLiteral("253")});
    m_styleBox = named(new QComboBox(inputBox), IDC_CALC_STYLE);
    // Calculate treats any index other than 0 as American, so "European" has to come first.
    m_styleBox->addItems({QStringLiteral("European"), QStringLiteral("American")});
    m_callPutBox = named(new QComboBox(inputBox), IDC_CALC_CALL_PUT);
    // The index goes to the calculation as the option type: 0 for a call, 1 for a put.
    m_callPutBox->addItems({QStringLiteral("Call"), QStringLiteral("Put")}); // sorted
    m_stockPriceEdit = named(new QLineEdit(inputBox), IDC_CALC_STOCK_PRICE);
    m_strikeEdit = named(new QLineEdit(inputBox), IDC_CALC_STRIKE);
    m_rateEdit = named(new QLineEdit(inputBox), IDC_CALC_RATE);
    m_volatilityEdit = named(new QLineEdit(inputBox), IDC_CALC_VOLATILITY);
    m_daysEdit = named(new QLineEdit(inputBox), IDC_CALC_DAYS);
    m_optionPriceEdit = named(new QLineEdit(inputBox), IDC_CALC_OPTION_PRICE);
    inputs->addRow(QStringLiteral("Days In Year:"), m_daysInYearBox);
    inputs->addRow(QStringLiteral("Euro/American:"), m_styleBox);
    inputs->addRow(QStringLiteral("Call/Put Indicator:"), m_callPutBox);
    inputs->addRow(QStringLiteral("Stock Price:"), m_stockPriceEdit);
    inputs->addRow(QStringLiteral("Strike Price:"), m_strikeEdit);
    inputs->addRow(QStringLiteral("Interest Rate:"), WithPercent(m_rateEdit, inputBox));
    inputs->addRow(QStringLiteral("Historical Volatility:"), WithPercent(m_volatilityEdit, inputBox));
    inputs->addRow(QStringLiteral("Days to Expiration:"), m_daysEdit);
    inputs->addRow(QStringLiteral("Option Price:"), m_optionPriceEdit);
    top->addWidget(inputBox);

    auto* right = new QVBoxLayout;
    auto* outputBox = new QGroupBox(QStringLiteral("Greeks Output"), this);
    auto* outputs = new QFormLayout(outputBox);
    m_fairValueText = Output(IDC_CALC_FAIR_VALUE, outputBox);
    m_deltaText = Output(IDC_CALC_DELTA, outputBox);
    m_gammaText = Output(IDC_CALC_GAMMA, outputBox);
    m_thetaText = Output(IDC_CALC_THETA, outputBox);
    m_vegaText = Output(IDC_CALC_VEGA, outputBox);
    m_rhoText = Output(IDC_CALC_RHO, outputBox);
    m_impliedVolatilityText = Output(IDC_CALC_IMPLIED_VOLATILITY, outputBox);
    outputs->addRow(QStringLiteral("FairValue:"), m_fairValueText);
    outputs->addRow(QStringLiteral("Delta:"), m_deltaText);
    outputs->addRow(QStringLiteral("Gamma:"), m_gammaText);
    outputs->addRow(QStringLiteral("Theta:"), m_thetaText);
    outputs->addRow(QStringLiteral("Vega:"), m_vegaText);
    outputs->addRow(QStringLiteral("Rho:"), m_rhoText);
    outputs->addRow(QStringLiteral("Implied Volatility:"), OutputWithPercent(m_impliedVolatilityText, outputBox));
    right->addWidget(outputBox);
    auto* calculate = named(new QPushButton(QStringLiteral("Calculate Greeks"), this), IDC_CALC_CALCULATE);
    // As the default button it also answers the Enter key, so the user can type a value and
    // recalculate without the mouse.
    calculate->setDefault(true);
    connect(calculate, &QPushButton::clicked, this, &CGreeksCalcDlg::Calculate);
    right->addWidget(calculate);
    right->addStretch(1);
    top->addLayout(right);
}

// A flag counts only when it is exactly 1. With all three left at 0 the dialog opens on Call, 253
// days and European.
void CGreeksCalcDlg::OnInitDialog()
{
    SelectText(m_callPutBox, m_put == 1 ? QStringLiteral("Put") : QStringLiteral("Call"));
    SelectText(m_daysInYearBox, m_days365 == 1 ? QStringLiteral("365") : QStringLiteral("253"));
    SelectText(m_styleBox, m_american == 1 ? QStringLiteral("American") : QStringLiteral("European"));
    UpdateData(false);
}

void CGreeksCalcDlg::UpdateData(bool save)
{
    struct Edit {
        QLineEdit* edit;
        QString* text;
    };
    // Each edit is paired with its member, so one loop serves both directions. A new text input
    // has to be added here, or it would be neither saved nor shown.
    const Edit edits[] = {{m_stockPriceEdit, &m_stockPrice}, {m_strikeEdit, &m_strike},
                          {m_rateEdit, &m_interestRate},     {m_volatilityEdit, &m_volatility},
                          {m_daysEdit, &m_days},             {m_optionPriceEdit, &m_optionPrice}};
    for (const Edit& e : edits) {
        if (save)
            *e.text = e.edit->text();
        else
            e.edit->setText(*e.text);
    }
    // The results are labels the user cannot change, so there is nothing to save from them.
    if (save)
        return;
    m_fairValueText->setText(m_fairValue);
    m_deltaText->setText(m_delta);
    m_gammaText->setText(m_gamma);
    m_thetaText->setText(m_theta);
    m_vegaText->setText(m_vega);
    m_rhoText->setText(m_rho);
    m_impliedVolatilityText->setText(m_impliedVolatility);
}

// The message box blocks until it is dismissed, and only then does the field get the focus.
bool CGreeksCalcDlg::Refuse(QLineEdit* field, const QString& message)
{
    Dialogs::messageBox(this, message, QString(), MB_OK);
    field->setFocus();
    return false;
}

// The values are matched by position, and this order differs from the one on screen. Keep it in
// step with the fields array in ReadInputs.
CGreeksCalcInput::Texts CGreeksCalcDlg::InputTexts() const
{
    return {m_days, m_interestRate, m_optionPrice, m_stockPrice, m_strike, m_volatility};
}

// Works on the text members and not on the edits, so UpdateData(true) must run first if the user
// may have typed something.
std::optional<CGreeksCalcInput::Values> CGreeksCalcDlg::ReadInputs()
{
    auto read = CGreeksCalcInput::Read(InputTexts());
    if (const auto* refusal = std::get_if<CGreeksCalcInput::Refusal>(&read)) {
        // Indexed by the refusal's field number: 0 is the days, 3 the stock price, 5 the
        // volatility. A changed order would put the focus on the wrong edit.
        QLineEdit* const fields[] = {m_daysEdit, m_rateEdit, m_optionPriceEdit,
                                     m_stockPriceEdit, m_strikeEdit, m_volatilityEdit};
        Refuse(fields[refusal->field], refusal->message);
        return std::nullopt;
    }
    return std::get<CGreeksCalcInput::Values>(std::move(read));
}

// Not a silent test: a refusal shows its message and moves the focus. It judges the texts as last
// saved.
bool CGreeksCalcDlg::ValidateInputs()
{
    return ReadInputs().has_value();
}

double CGreeksCalcDlg::DaysInYear() const
{
    return m_daysInYearBox->currentIndex() == 0 ? kDaysInYear : kTradingDaysInYear;
}

// DaysInYear returns a double, so the division keeps its fraction: "73" days in a year of 365
// gives 0.2. The days come from the last saved text, the year from the combo box as it stands now.
double CGreeksCalcDlg::YearFraction() const
{
    return Atoi(QStringView(m_days)) / DaysInYear();
}

// The fields are saved first because ReadInputs sees only the members. A refused input returns
// before any result is touched, so the previous results stay on display.
void CGreeksCalcDlg::Calculate()
{
    UpdateData(true);
    const std::optional<CGreeksCalcInput::Values> values = ReadInputs();
    if (!values)
        return;
    const int type = m_callPutBox->currentIndex();
    const bool american = m_styleBox->currentIndex() != 0;
    // Result codes and impossible values show as "NA", never as a price.
    const CGreeksCalcInput::Outputs out = CGreeksCalcInput::Calculate(*values, DaysInYear(), type, american);
    m_fairValue = out.fairValue;
    m_delta = out.delta;
    m_gamma = out.gamma;
    m_theta = out.theta;
    m_vega = out.vega;
    m_rho = out.rho;
    m_impliedVolatility = out.impliedVolatility;
    // This writes the input texts back as well; they are unchanged since the save above.
    UpdateData(false);
}

} // namespace halv::optionchains
