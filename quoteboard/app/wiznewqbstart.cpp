/*
 * Builds the name page and drives the whole wizard. This page owns the two later pages and the
 * data they edit, and DoModal shows the three in turn as modal dialogs. The page objects are
 * reused, so earlier input is still there after going back. Data also remains after a Cancel, so
 * the result of DoModal has to decide whether it is used.
 */
#include "quoteboard/app/wiznewqbstart.h"

#include "common/sponsorbanner.h"
#include "platform/dialogs.h"
#include "quoteboard/app/appconstants.h"
#include "quoteboard/app/wiznewqbcontent.h"
#include "quoteboard/app/wiznewqbfinish.h"
#include "quoteboard/core/valuetext.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace halv {

using qb::Text;

CWizNewQBStart::CWizNewQBStart(const QString& listsFolder, const CColumnMap& columns, QWidget* parent)
    : CWizNewQBPage(Text(qbapp::kWizardStartTitle), parent), m_listsFolder(listsFolder),
      m_sponsorLibrary(CSponsorBanner::DefaultLibraryPath()), m_columns(columns)
{
    setObjectName(QString::number(kTemplateId));
    auto* intro = new QLabel(Text(qbapp::kWizardStartText), this);
    intro->setWordWrap(true);
    Body()->addWidget(intro);
    Body()->addSpacing(12);
    auto* label = new QLabel(Text(qbapp::kWizardNameLabel), this);
    Body()->addWidget(label);
    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setObjectName(QString::number(kNameId));
    m_nameEdit->setMaxLength(kMaxName);
    label->setBuddy(m_nameEdit);
    Body()->addWidget(m_nameEdit);
    Body()->addStretch(1);
    // textEdited is emitted for typing but not for setText, so the correction in OnNameChanged
    // does not call itself.
    connect(m_nameEdit, &QLineEdit::textEdited, this, &CWizNewQBStart::OnNameChanged);
    connect(AddButton(Text(qbapp::kNextButton), IDOK, true), &QPushButton::clicked, this, &CWizNewQBStart::OnNext);
    connect(AddButton(Text(qbapp::kCancelButton), IDCANCEL), &QPushButton::clicked, this, &QDialog::reject);
    // Both pages keep a reference to this object and read its data when shown or clicked, not
    // while it is still being built.
    m_content = std::make_unique<CWizNewQBContent>(*this, parent);
    m_finish = std::make_unique<CWizNewQBFinish>(*this, parent);
}

// Defined here because the unique_ptr members need the complete page types to delete them.
CWizNewQBStart::~CWizNewQBStart() = default;

void CWizNewQBStart::OnNameChanged(const QString& text)
{
    int caret = m_nameEdit->cursorPosition();
    const QString kept = CNewListItems::FilterName(text, &caret);
    if (kept != text) {
        m_nameEdit->setText(kept);
        // setText moves the caret to the end, so the position passed through FilterName is set
        // again.
        m_nameEdit->setCursorPosition(caret);
    }
}

void CWizNewQBStart::OnNext()
{
    m_name = m_nameEdit->text();
    if (CNewListItems::NameRefused(m_listsFolder, m_name)) {
        messageBox(this, Text(qbapp::kWizardNameTaken), Text(qbapp::kWizardCaption), MB_OK | MB_ICONSTOP);
        m_nameEdit->setFocus();
        return;
    }
    accept();
}

int CWizNewQBStart::DoModal()
{
    QDialog* pages[] = {this, m_content.get(), m_finish.get()};
    int step = 0;
    while (step < 3) {
        // Without this reset an earlier Back would turn a later Cancel into a step back. Next,
        // Next, Back, Next, Finished runs steps 0, 1, 2, 1, 2 and leaves the loop at 3.
        m_back = false;
        if (Dialogs::execModal(*pages[step]) == QDialog::Accepted) {
            ++step;
        } else if (m_back && step > 0) {
            --step;
        } else {
            return IDCANCEL;
        }
    }
    return IDOK;
}

} // namespace halv
