/*
 * Closes the wizard: it offers a file to save to, shows the choice and holds the name, path and
 * check box state for the caller to read. It reaches the other pages through the sheet by index,
 * and a page that is not of the expected type is treated as absent.
 */
#include "controls/portfolio/window/portwizfinish.h"

#include "common/bkpropertysheet.h"
#include "common/halvregbase.h"
#include "controls/portfolio/engine/portfiledialog.h"
#include "controls/portfolio/window/portwizholdings.h"
#include "controls/portfolio/window/portwizstart.h"
#include "controls/portfolio/window/portwizsymbols.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace halv::portfolio {

CPortWizFinish::CPortWizFinish(QWidget* parent)
    : CPortWizPage(tr("Add Ledgera Wizard - Finish"), kTemplateId, parent)
{
    auto* intro = new QLabel(tr("The Ledgera is ready to be created.\n\nSave it to a file now, or later with Save "
                                "Ledgera. Press Finish to create it."),
                             this);
    intro->setWordWrap(true);
    Body()->addWidget(intro);
    Body()->addSpacing(10);
    auto* row = new QHBoxLayout;
    m_save = new QPushButton(tr("&Save..."), this);
    m_save->setObjectName(QString::number(kSaveId));
    // Keeps Enter from pressing Save instead of the sheet's default button.
    m_save->setAutoDefault(false);
    row->addWidget(m_save);
    m_where = new QLabel(this);
    m_where->setObjectName(QStringLiteral("savedTo"));
    m_where->setWordWrap(true);
    row->addWidget(m_where, 1);
    Body()->addLayout(row);
    Body()->addStretch(1);
    m_dontShow = new QCheckBox(tr("Do not show this wizard the next time you add a Ledgera"), this);
    m_dontShow->setObjectName(QString::number(kDontShowId));
    Body()->addWidget(m_dontShow);
    connect(m_save, &QPushButton::clicked, this, &CPortWizFinish::OnSave);
}

bool CPortWizFinish::DontShowAgain() const
{
    return m_dontShow->isChecked();
}

// Runs whenever the page becomes active, so a name changed after going back is picked up, while a
// path chosen earlier is kept.
bool CPortWizFinish::OnSetActive()
{
    sheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
    if (auto* start = qobject_cast<CPortWizStart*>(sheet()->GetPage(kStartPage)))
        m_name = start->Name();
    m_where->setText(m_path.isEmpty() ? tr("Not saved to a file yet.") : m_path);
    return true;
}

// Also works without a sheet, with no open portfolios to pass on. The result replaces the earlier
// path even when it is empty, and the label follows.
void CPortWizFinish::OnSave()
{
    auto* start = qobject_cast<CPortWizStart*>(sheet() ? sheet()->GetPage(kStartPage) : nullptr);
    const std::vector<CPortfolio*> open = start ? start->Portfolios() : std::vector<CPortfolio*>{};
    m_path = CPortFileDialog::AskSaveFileName(m_name, CHalvRegBase().GetBaseFolder(), open, this);
    m_where->setText(m_path.isEmpty() ? tr("Not saved to a file yet.") : m_path);
}

// With no symbols there is nothing to hold, so Back goes past the holdings page to page 1.
int CPortWizFinish::OnWizardBack()
{
    auto* symbols = qobject_cast<CPortWizSymbols*>(sheet()->GetPage(kSymbolsPage));
    return symbols && symbols->NoSymbols() ? kSymbolsPage : kHoldingsPage;
}

// The holdings page drops stale holdings only when it is shown. Holdings recorded before the user
// went back and chose no symbols are therefore cleared here.
bool CPortWizFinish::OnWizardFinish()
{
    auto* symbols = qobject_cast<CPortWizSymbols*>(sheet()->GetPage(kSymbolsPage));
    auto* holdings = qobject_cast<CPortWizHoldings*>(sheet()->GetPage(kHoldingsPage));
    if (symbols && holdings && symbols->NoSymbols())
        holdings->Holdings().Clear();
    return true;
}

} // namespace halv::portfolio
