/*
 * Builds and fills controls that the portfolio's dialogs have in common, and converts dates
 * between the picker's type and the stored one. The functions keep no state, and the widgets they
 * create belong to the parent passed in.
 */
#include "controls/portfolio/window/ledgeradialogparts.h"

#include "controls/portfolio/engine/portfolio.h"
#include "controls/portfolio/engine/portfolioconstants.h"
#include "feedwire/exchangetime.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QVBoxLayout>

namespace halv::portfolio {

// The dialog must not have a layout yet, since Qt does not install a second one.
void LayOutFormDialog(QDialog* dialog, QFormLayout* form)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(dialog);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

// Matches by address, not by name. The index counts from the first portfolio added here, so it
// fits the box only if that was empty before the call.
int FillPortfolioBox(QComboBox* box, const std::vector<CPortfolio*>& portfolios, const CPortfolio* preselected)
{
    int chosen = portfolios.empty() ? -1 : 0;
    for (std::size_t i = 0; i < portfolios.size(); ++i) {
        box->addItem(portfolios[i]->m_name);
        if (portfolios[i] == preselected)
            chosen = int(i);
    }
    box->setCurrentIndex(chosen);
    return chosen;
}

QDateEdit* MakeDatePicker(QWidget* parent, int id)
{
    auto* picker = new QDateEdit(parent);
    picker->setObjectName(QString::number(id));
    picker->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    picker->setCalendarPopup(true);
    return picker;
}

void MakeAnnotationBoxes(QWidget* parent, QCheckBox*& check, QLineEdit*& text)
{
    check = new QCheckBox(QObject::tr("&Annotation"), parent);
    check->setObjectName(QStringLiteral("281"));
    text = new QLineEdit(parent);
    text->setObjectName(QStringLiteral("282"));
    text->setMaxLength(portfolio::kAnnotationChars);
    // The check box starts unchecked and toggled fires only on a change, so the matching disabled
    // state is set by hand.
    text->setEnabled(false);
    // The handler keeps its own copy of the pointer and does not depend on the caller's variable,
    // which text refers to.
    QLineEdit* box = text;
    QObject::connect(check, &QCheckBox::toggled, box, [box](bool on) {
        if (!on)
            box->clear();
        box->setEnabled(on);
    });
}

void ShowAnnotation(QLineEdit* box, const QString& text)
{
    // The limit comes first because setText cuts its text to the limit in force.
    box->setMaxLength(std::max(int(portfolio::kAnnotationChars), int(text.size())));
    box->setText(text);
}

QDate ToQDate(const OleDateTime& date)
{
    return date.IsValid() ? QDate(date.GetYear(), date.GetMonth(), date.GetDay()) : ExchangeTime::Today();
}

// The time is set to midnight, so a date taken through the picker and back loses its time of day.
OleDateTime FromQDate(const QDate& date)
{
    return date.isValid() ? OleDateTime(date.year(), date.month(), date.day(), 0, 0, 0) : OleDateTime::Invalid();
}

} // namespace halv::portfolio
