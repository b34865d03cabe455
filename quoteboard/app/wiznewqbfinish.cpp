/*
 * Builds the wizard's last page, a text with Back, Finished and Cancel, and turns the buttons into
 * dialog results for the start page's DoModal loop.
 */
#include "quoteboard/app/wiznewqbfinish.h"

#include "platform/dialogs.h"
#include "quoteboard/app/appconstants.h"
#include "quoteboard/app/wiznewqbstart.h"
#include "quoteboard/core/valuetext.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace halv {

using qb::Text;

CWizNewQBFinish::CWizNewQBFinish(CWizNewQBStart& start, QWidget* parent)
    : CWizNewQBPage(Text(qbapp::kWizardFinishTitle), parent), m_start(start)
{
    setObjectName(QString::number(kTemplateId));
    auto* text = new QLabel(Text(qbapp::kWizardFinishText), this);
    text->setWordWrap(true);
    Body()->addWidget(text);
    Body()->addStretch(1);
    connect(AddButton(Text(qbapp::kBackButton), kBackId), &QPushButton::clicked, this, [this] {
        // Back and Cancel both reject; the flag set here is what makes DoModal go back one page.
        m_start.SetBack();
        reject();
    });
    connect(AddButton(Text(qbapp::kFinishedButton), IDOK, true), &QPushButton::clicked, this, &QDialog::accept);
    connect(AddButton(Text(qbapp::kCancelButton), IDCANCEL), &QPushButton::clicked, this, &QDialog::reject);
}

void CWizNewQBFinish::showEvent(QShowEvent* event)
{
    // Read at show time, since the library path can change after this page is built.
    LoadBanner(m_start.SponsorLibrary());
    CWizNewQBPage::showEvent(event);
}

} // namespace halv
