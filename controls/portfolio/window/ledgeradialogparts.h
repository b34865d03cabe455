#pragma once

// What the portfolio's small dialogs share: OK and Cancel under a form, and
// a list of portfolios with one chosen.

#include "platform/oledatetime.h"

#include <QDate>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QDateEdit;
class QDialog;
class QWidget;
class QFormLayout;

namespace halv::portfolio {

class CPortfolio;

// Lays the form out above OK and Cancel, which end the dialog.
void LayOutFormDialog(QDialog* dialog, QFormLayout* form);
// Lists the portfolios by name with the preselected one chosen (else the
// first); returns the chosen index, -1 for none.
int FillPortfolioBox(QComboBox* box, const std::vector<CPortfolio*>& portfolios, const CPortfolio* preselected);

// A date picker showing and reading month/day/four-digit year whatever the
// locale, with a calendar; its object name is the control id.
QDateEdit* MakeDatePicker(QWidget* parent, int id);
// The Annotation check box and its text box, which is enabled only while
// the box is checked and emptied when it is unchecked.
void MakeAnnotationBoxes(QWidget* parent, QCheckBox*& check, QLineEdit*& text);
// Shows a stored annotation in its box. One longer than can be typed (from a
// file written elsewhere) widens the box's limit to it, so that showing it
// and pressing OK never cuts it.
void ShowAnnotation(QLineEdit* box, const QString& text);
// A transaction's date for the picker: today when it has none.
QDate ToQDate(const OleDateTime& date);
OleDateTime FromQDate(const QDate& date);

} // namespace halv::portfolio
