#pragma once

// What the portfolio's small dialogs share: OK and Cancel under a form, and
// a list of portfolios with one chosen.

#include <vector>

class QComboBox;
class QDialog;
class QFormLayout;

namespace halv {

class CPortfolio;

// Lays the form out above OK and Cancel, which end the dialog.
void LayOutFormDialog(QDialog* dialog, QFormLayout* form);
// Lists the portfolios by name with the preselected one chosen (else the
// first); returns the chosen index, -1 for none.
int FillPortfolioBox(QComboBox* box, const std::vector<CPortfolio*>& portfolios, const CPortfolio* preselected);

} // namespace halv
