/*
 * Edits the settings that say when greeks are calculated and from which rate, volatility, style,
 * year length and price. OnInitPage turns the flags and texts into checked buttons and filled
 * edits, and OnApply turns them back. UpdateData carries only the three edits, so the radio
 * buttons are handled in those two methods. OnApply refuses bad input by returning false, and
 * passes on to the base page only when its checks succeed.
 */
#include "controls/optionchains/window/greekspage.h"
#include "controls/optionchains/window/controlid.h"

#include "controls/optionchains/engine/greeksconstants.h"

#include "platform/dialogs.h"
#include "platform/leadingnumber.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace halv::optionchains {

namespace {

// Radio buttons of one group; none checked is allowed, as a fresh page has.
QButtonGroup* Group(QWidget* owner, std::initializer_list<QRadioButton*> buttons)
{
    // The owner becomes the group's parent. OnInitPage finds the groups as children of the page,
    // so the page itself has to be passed here.
    auto* group = new QButtonGroup(owner);
    for (QRadioButton* b : buttons)
        group->addButton(b);
    return group;
}

// An exclusive group does not let its checked button be unchecked, so exclusivity is lifted for
// the loop and restored afterwards.
void Clear(QButtonGroup* group)
{
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons())
        b->setChecked(false);
    group->setExclusive(true);
}

} // namespace

CGreeksPage::CGreeksPage() : PropertyPage(QString::fromLatin1(kGreeksPageCaption))
{
    setObjectName(QStringLiteral("210"));
    CreateControls();
}

void CGreeksPage::CreateControls()
{
    auto* top = new QVBoxLayout(this);

    auto* whenBox = new QGroupBox(QStringLiteral("When to Calculate Greeks"), this);
    auto* when = new QVBoxLayout(whenBox);
    when->addWidget(new QLabel(QStringLiteral("(Delta, Gamma, Theta, Vega, Rho, Implied Volatility, Fair Value, Diff etc.)"),
                               whenBox));
    m_onRequestButton = named(new QRadioButton(QStringLiteral("Calculate Greeks on request"), whenBox), IDC_GREEKS_ON_REQUEST);
    m_alwaysButton = named(
        new QRadioButton(QStringLiteral("Calculate Greeks every time stock price or option price changes"), whenBox),
        IDC_GREEKS_ALWAYS);
    m_timerButton = named(new QRadioButton(QStringLiteral("Calculate Greeks every"), whenBox), IDC_GREEKS_TIMER);
    m_minutesEdit = named(new QLineEdit(whenBox), IDC_GREEKS_MINUTES);
    // The validator limits typing to digits but lets 0 and an empty field through; OnApply refuses
    // both when the timer is chosen.
    m_minutesEdit->setValidator(new QIntValidator(0, 99999, m_minutesEdit)); // numbers only
    m_minutesEdit->setMaximumWidth(50);
    when->addWidget(m_onRequestButton);
    when->addWidget(m_alwaysButton);
    auto* timerRow = new QHBoxLayout;
    timerRow->addWidget(m_timerButton);
    timerRow->addWidget(m_minutesEdit);
    timerRow->addWidget(new QLabel(QStringLiteral("minute(s)"), whenBox));
    timerRow->addStretch(1);
    when->addLayout(timerRow);
    // The group spans all three buttons although the third sits in a row layout with the minutes,
    // so choosing one releases the others.
    Group(this, {m_onRequestButton, m_alwaysButton, m_timerButton});
    top->addWidget(whenBox);

    auto* dataBox = new QGroupBox(QStringLiteral("Required Data for calculations"), this);
    auto* data = new QGridLayout(dataBox);
    m_rateEdit = named(new QLineEdit(dataBox), IDC_INTEREST_RATE);
    m_volatilityEdit = named(new QLineEdit(dataBox), IDC_GREEKS_VOLATILITY);
    data->addWidget(new QLabel(QStringLiteral("Interest Rate:"), dataBox), 0, 0);
    data->addWidget(m_rateEdit, 0, 1);
    data->addWidget(new QLabel(QStringLiteral("1 for 1 %, 5 for 5 % etc."), dataBox), 0, 2);
    data->addWidget(new QLabel(QStringLiteral("Historical Volatility:"), dataBox), 1, 0);
    data->addWidget(m_volatilityEdit, 1, 1);
    data->addWidget(new QLabel(QStringLiteral("20 for 20 % etc."), dataBox), 1, 2);
    top->addWidget(dataBox);

    auto* lower = new QHBoxLayout;
    auto* styleBox = new QGroupBox(QStringLiteral("Style of Calculations"), this);
    auto* style = new QVBoxLayout(styleBox);
    m_americanButton = named(new QRadioButton(QStringLiteral("Use American Style Calculations"), styleBox), IDC_AMERICAN_STYLE);
    m_europeanButton = named(new QRadioButton(QStringLiteral("Use European Style Calculations"), styleBox), IDC_EUROPEAN_STYLE);
    style->addWidget(m_americanButton);
    style->addWidget(m_europeanButton);
    Group(this, {m_americanButton, m_europeanButton});
    lower->addWidget(styleBox);

    auto* yearBox = new QGroupBox(QStringLiteral("Days in Year"), this);
    auto* year = new QVBoxLayout(yearBox);
    m_days365Button = named(new QRadioButton(QStringLiteral("365 days"), yearBox), IDC_365_DAYS);
    m_days253Button = named(new QRadioButton(QStringLiteral("253 days"), yearBox), IDC_253_DAYS);
    year->addWidget(m_days365Button);
    year->addWidget(m_days253Button);
    Group(this, {m_days365Button, m_days253Button});
    lower->addWidget(yearBox);
    top->addLayout(lower);

    auto* priceBox = new QGroupBox(QStringLiteral("Price to use in calculating Greeks"), this);
    auto* price = new QGridLayout(priceBox);
    m_lastButton = named(new QRadioButton(QStringLiteral("Use Option Last"), priceBox), IDC_USE_LAST);
    m_bidButton = named(new QRadioButton(QStringLiteral("Use Bid"), priceBox), IDC_USE_BID);
    m_askButton = named(new QRadioButton(QStringLiteral("Use Ask"), priceBox), IDC_USE_ASK);
    m_meanButton = named(new QRadioButton(QStringLiteral("Use mean of Bid and Ask"), priceBox), IDC_USE_MEAN);
    price->addWidget(m_lastButton, 0, 0);
    price->addWidget(m_bidButton, 0, 1);
    price->addWidget(m_askButton, 1, 0);
    price->addWidget(m_meanButton, 1, 1);
    // None of the four is checked at this point. OnInitPage picks one from m_priceChoice.
    Group(this, {m_lastButton, m_bidButton, m_askButton, m_meanButton});
    top->addWidget(priceBox);
    top->addStretch(1);
}

void CGreeksPage::OnInitPage()
{
    // Starting from empty groups matters for the price: if m_priceChoice matches no known text, no
    // button is checked, instead of one left over from before.
    for (QButtonGroup* group : findChildren<QButtonGroup*>())
        Clear(group);
    // The first flag equal to 1 wins, in the order on request, always, timer. With none set the
    // page falls back to on request, so this group always ends with one button checked.
    if (m_onRequest == 1)
        m_onRequestButton->setChecked(true);
    else if (m_always == 1)
        m_alwaysButton->setChecked(true);
    else if (m_timer == 1)
        m_timerButton->setChecked(true);
    else
        m_onRequestButton->setChecked(true);
    // Minutes mean something only with the timer, so an old number is dropped. This has to come
    // before UpdateData(false), which would otherwise show it.
    if (m_timer != 1)
        m_minutes.clear();
    (m_american == 1 ? m_americanButton : m_europeanButton)->setChecked(true);
    (m_days365 == 1 ? m_days365Button : m_days253Button)->setChecked(true);
    // A text that matches none of the four constants leaves the group blank, and OnApply then
    // stores kPriceLast.
    if (m_priceChoice == QLatin1String(kPriceLast))
        m_lastButton->setChecked(true);
    else if (m_priceChoice == QLatin1String(kPriceBid))
        m_bidButton->setChecked(true);
    else if (m_priceChoice == QLatin1String(kPriceAsk))
        m_askButton->setChecked(true);
    else if (m_priceChoice == QLatin1String(kPriceMean))
        m_meanButton->setChecked(true);
    UpdateData(false);
}

// With save the edits overwrite the members, without it the members overwrite the edits. The texts
// are carried over unchecked; OnApply does the checking.
void CGreeksPage::UpdateData(bool save)
{
    if (save) {
        m_interestRate = m_rateEdit->text();
        m_volatility = m_volatilityEdit->text();
        m_minutes = m_minutesEdit->text();
    } else {
        m_rateEdit->setText(m_interestRate);
        m_volatilityEdit->setText(m_volatility);
        m_minutesEdit->setText(m_minutes);
    }
}

// Selecting the text lets the next keystroke replace the refused entry. The result is always
// false, so OnApply can return it directly as its own refusal.
bool CGreeksPage::Refuse(QLineEdit* field, const char* message)
{
    Dialogs::messageBox(this, QString::fromLatin1(message), QString(), MB_OK);
    field->setFocus();
    field->selectAll();
    return false;
}

// The members are written before the checks, so after a refusal they already hold the new texts
// and flags. Only a return of true means that the whole set was accepted.
bool CGreeksPage::OnApply()
{
    UpdateData(true);
    // Everything is reset first, so the chain below sets at most one of the three timing flags,
    // and a choice dropped by the user cannot survive.
    m_onRequest = m_always = m_timer = m_american = m_days365 = 0;
    // Preset because the branches at the end cover only bid, ask and mean; "Use Option Last" and a
    // blank group both keep this value.
    m_priceChoice = QString::fromLatin1(kPriceLast);
    if (m_onRequestButton->isChecked())
        m_onRequest = 1;
    else if (m_alwaysButton->isChecked())
        m_always = 1;
    else if (m_timerButton->isChecked())
        m_timer = 1;
    m_american = m_americanButton->isChecked() ? 1 : 0;
    m_days365 = m_days365Button->isChecked() ? 1 : 0;

    // An empty rate has its own message, separate from the one for a negative rate.
    if (m_interestRate.isEmpty()) {
        Dialogs::messageBox(this, QString::fromLatin1(kRateRequired), QString(), MB_OK);
        m_rateEdit->setFocus();
        return false;
    }
    // Only values below zero are refused: "0" passes and "-1" does not.
    if (Atof(QStringView(m_interestRate)) < 0)
        return Refuse(m_rateEdit, kRateNotPositive);
    // Empty and negative volatility share one message, and zero is accepted here too.
    if (m_volatility.isEmpty() || Atof(QStringView(m_volatility)) < 0)
        return Refuse(m_volatilityEdit, kVolatilityNotPositive);
    // The minutes count only when the timer is chosen, and must then be at least 1: "0" is refused
    // and "5" passes. For the other two choices the member and the edit are both emptied, so no
    // unused number is stored or shown.
    if (m_timerButton->isChecked()) {
        if (m_minutes.isEmpty() || Atoi(QStringView(m_minutes)) <= 0)
            return Refuse(m_minutesEdit, kMinutesNotPositive);
    } else {
        m_minutes.clear();
        m_minutesEdit->clear();
    }
    // Reached only after the checks, so a refused page still holds kPriceLast here even if another
    // price button is checked.
    if (m_bidButton->isChecked())
        m_priceChoice = QString::fromLatin1(kPriceBid);
    else if (m_askButton->isChecked())
        m_priceChoice = QString::fromLatin1(kPriceAsk);
    else if (m_meanButton->isChecked())
        m_priceChoice = QString::fromLatin1(kPriceMean);
    // The base class comes last, so its own apply step never runs for refused input.
    return PropertyPage::OnApply();
}

} // namespace halv::optionchains
