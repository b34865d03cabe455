/*
 * Runs a set of pages as a tabbed dialog or a wizard. Pages are collected first; the widgets are
 * built once, on the first show, DoModal or button press, so the mode has to be chosen before
 * that. Button clicks, Esc and the close box meet in OnCommand, which hands over to one handler
 * per command, and the handlers ask the pages' own hooks whether to go on. Page changes end in
 * activate, which keeps m_current, the visible page, the title and the buttons in step.
 */
#include "bkpropertysheet.h"

#include "propertypage.h"

#include "platform/dialogs.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace halv {

CBkPropertySheet::CBkPropertySheet(const QString& caption, QWidget* parent, int selectPage)
    : QDialog(parent), m_caption(caption), m_startPage(selectPage), m_activePage(selectPage)
{
    setWindowTitle(caption);
}

CBkPropertySheet::~CBkPropertySheet()
{
    // Only ends the sheet: pages that belong to the caller are handed back
    // unharmed rather than deleted with the sheet's widgets.
    for (auto& page : m_pages) {
        if (!page)
            continue;
        // Owned pages are left to m_owned, which deletes them after this body. The others must
        // lose their parent here, or the base class destructor would delete them as child widgets.
        const bool owned = std::any_of(m_owned.begin(), m_owned.end(),
                                       [&](const auto& p) { return p.get() == page.data(); });
        if (!owned) {
            page->m_sheet = nullptr;
            page->setParent(nullptr);
        }
    }
}

void CBkPropertySheet::AddPage(PropertyPage* page)
{
    if (!page)
        return;
    page->m_sheet = this;
    m_pages.emplace_back(page);
    if (m_built) {
        if (m_wizard) {
            m_stack->addWidget(page);
        } else {
            m_tabs->addTab(page, page->caption());
        }
        // Covers a sheet that was built without pages: the first one to arrive becomes active.
        if (m_current < 0)
            activate(0);
    }
}

void CBkPropertySheet::AddPage(std::unique_ptr<PropertyPage> page)
{
    PropertyPage* raw = page.get();
    if (!raw)
        return;
    // Stored before the pointer is registered; the raw copy is needed because the moved-from
    // pointer is null.
    m_owned.push_back(std::move(page));
    AddPage(raw);
}

PropertyPage* CBkPropertySheet::GetPage(int index) const
{
    // Also null for a page that was destroyed elsewhere: its QPointer clears, but the entry stays
    // and still counts, so the later indices do not shift.
    if (index < 0 || index >= GetPageCount())
        return nullptr;
    return m_pages[std::size_t(index)].data();
}

int CBkPropertySheet::GetPageIndex(const PropertyPage* page) const
{
    for (int i = 0; i < GetPageCount(); ++i) {
        if (m_pages[std::size_t(i)] == page)
            return i;
    }
    return -1;
}

void CBkPropertySheet::ShowApplyButton(bool show)
{
    m_applyShown = show;
    if (m_apply)
        m_apply->setVisible(show && !m_wizard);
}

void CBkPropertySheet::build()
{
    if (m_built)
        return;
    m_built = true;

    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto makeButton = [&](const QString& text, int id) {
        auto* b = new QPushButton(text, this);
        // The command id in decimal serves as the object name, by which the button can be looked
        // up.
        b->setObjectName(QString::number(id));
        // Otherwise a focused push button in a dialog takes over Enter; this leaves Enter to the
        // default that updateButtons picks.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
        buttons->addWidget(b);
        return b;
    };

    if (m_wizard) {
        m_stack = new QStackedWidget(this);
        layout->addWidget(m_stack, 1);
        m_back = makeButton(tr("< &Back"), ID_WIZBACK);
        m_next = makeButton(tr("&Next >"), ID_WIZNEXT);
        m_finish = makeButton(tr("Finish"), ID_WIZFINISH);
        m_cancel = makeButton(tr("Cancel"), IDCANCEL);
        for (auto& page : m_pages)
            m_stack->addWidget(page);
    } else {
        m_tabs = new QTabWidget(this);
        m_tabs->setObjectName(QStringLiteral("tabs"));
        layout->addWidget(m_tabs, 1);
        m_ok = makeButton(tr("OK"), IDOK);
        m_cancel = makeButton(tr("Cancel"), IDCANCEL);
        m_apply = makeButton(tr("&Apply"), ID_APPLY_NOW);
        m_apply->setVisible(m_applyShown);
        for (auto& page : m_pages)
            m_tabs->addTab(page, page->caption());
        // Connected after the tabs are added: the first addTab already emits currentChanged(0),
        // which would initialise page 0 even when the sheet is to start on page 2.
        connect(m_tabs, &QTabWidget::currentChanged, this, &CBkPropertySheet::onTabChanged);
    }
    for (auto& page : m_pages) {
        connect(page, &PropertyPage::captionChanged, this, [this, p = page.data()](const QString& c) {
            if (m_tabs)
                m_tabs->setTabText(GetPageIndex(p), c);
            updateTitle();
        });
    }
    layout->addLayout(buttons);

    // With three pages a start index of 7 becomes 2 and -1 becomes 0. Without pages the upper
    // bound would be -1, below the lower one, which std::clamp does not allow.
    if (!m_pages.empty())
        activate(std::clamp(m_startPage, 0, GetPageCount() - 1));
    updateButtons();
}

void CBkPropertySheet::activate(int index)
{
    PropertyPage* page = GetPage(index);
    if (!page)
        return;
    if (!page->m_initialised) {
        // Set before the call, so that a page change made inside OnInitPage cannot initialise the
        // page twice. During OnInitPage m_current still names the previous page.
        page->m_initialised = true;
        page->OnInitPage();
    }
    m_current = index;
    if (m_tabs) {
        const QSignalBlocker block(m_tabs);
        m_tabs->setCurrentIndex(index);
    } else if (m_stack) {
        m_stack->setCurrentIndex(index);
    }
    page->OnSetActive();
    updateTitle();
    updateButtons();
}

void CBkPropertySheet::onTabChanged(int index)
{
    if (index == m_current)
        return;
    PropertyPage* old = GetActivePage();
    // The tab widget has already switched when this runs, so a refusal by the old page means
    // switching it back, with signals blocked.
    if (old && !old->OnKillActive()) {
        const QSignalBlocker block(m_tabs);
        m_tabs->setCurrentIndex(m_current);
        return;
    }
    activate(index);
}

bool CBkPropertySheet::SetActivePage(int index)
{
    if (!GetPage(index))
        return false;
    // Nothing is on show yet, so no page is asked; the index is just kept for build.
    if (!m_built) {
        m_startPage = index;
        return true;
    }
    if (index == m_current)
        return true;
    PropertyPage* old = GetActivePage();
    if (old && !old->OnKillActive())
        return false;
    activate(index);
    return true;
}

void CBkPropertySheet::updateTitle()
{
    // A wizard is titled by its page.
    if (!m_wizard)
        return;
    PropertyPage* page = GetActivePage();
    setWindowTitle(page && !page->caption().isEmpty() ? page->caption() : m_caption);
}

void CBkPropertySheet::SetWizardButtons(unsigned flags)
{
    m_wizardButtons = flags;
    updateButtons();
}

void CBkPropertySheet::updateButtons()
{
    if (!m_built)
        return;
    if (m_wizard) {
        // Either flag puts Finish in Next's place, but only PSWIZB_FINISH enables it: PSWIZB_BACK
        // | PSWIZB_DISABLEDFINISH (0x9) shows a grey Finish beside a working Back.
        const bool finish = m_wizardButtons & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH);
        m_back->setEnabled(m_wizardButtons & PSWIZB_BACK);
        m_next->setEnabled(m_wizardButtons & PSWIZB_NEXT);
        // Finish takes Next's place when a page asks for it.
        m_next->setHidden(finish);
        m_finish->setHidden(!finish);
        m_finish->setEnabled(m_wizardButtons & PSWIZB_FINISH);
        (finish ? m_finish : m_next)->setDefault(true);
        (finish ? m_next : m_finish)->setDefault(false);
        return;
    }
    m_ok->setDefault(true);
    bool modified = false;
    for (auto& page : m_pages)
        modified = modified || (page && page->IsModified());
    m_apply->setEnabled(modified);
}

QPushButton* CBkPropertySheet::button(int commandId) const
{
    switch (commandId) {
    case IDOK: return m_ok;
    case IDCANCEL: return m_cancel;
    case ID_APPLY_NOW: return m_apply;
    case ID_WIZBACK: return m_back;
    case ID_WIZNEXT: return m_next;
    case ID_WIZFINISH: return m_finish;
    default: return nullptr;
    }
}

void CBkPropertySheet::PressButton(int which)
{
    build();
    // Ordered by the PSBTN_ values, which index it: PSBTN_OK is 3 and gives IDOK.
    static constexpr int ids[] = {ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH, IDOK, ID_APPLY_NOW, IDCANCEL};
    if (which < 0 || which >= int(std::size(ids)))
        return;
    QPushButton* b = button(ids[which]);
    if (b && b->isEnabled() && !b->isHidden())
        b->click();
}

int CBkPropertySheet::DoModal()
{
    build();
    return Dialogs::execModal(*this);
}

void CBkPropertySheet::EndDialog(int result)
{
    // Calls done rather than reject, because reject is overridden to send IDCANCEL and would lead
    // back into onCancel.
    done(result);
}

void CBkPropertySheet::setVisible(bool visible)
{
    // Built before showing, so the buttons and pages are shown with the sheet.
    if (visible)
        build();
    QDialog::setVisible(visible);
}

void CBkPropertySheet::reject()
{
    // Esc and the window's close box are the Cancel command.
    OnCommand(IDCANCEL);
}

bool CBkPropertySheet::OnCommand(int id)
{
    // Recorded before the handler runs, since that may close the sheet or move to another page.
    // With no active page the earlier value stays.
    if (m_current >= 0)
        m_activePage = m_current;
    switch (id) {
    case IDOK: onOk(); return true;
    case ID_APPLY_NOW: onApplyNow(); return true;
    case IDCANCEL: onCancel(); return true;
    case ID_WIZBACK: onBack(); return true;
    case ID_WIZNEXT: onNext(); return true;
    case ID_WIZFINISH: onFinish(); return true;
    default: return false;
    }
}

// Applies page by page in index order and stops at the first refusal. If page 1 of 0 to 2 refuses,
// page 0 stays applied and unmodified, page 1 is brought forward and page 2 is not asked.
bool CBkPropertySheet::applyPages()
{
    PropertyPage* active = GetActivePage();
    if (active && !active->OnKillActive())
        return false;
    for (int i = 0; i < GetPageCount(); ++i) {
        PropertyPage* page = GetPage(i);
        if (!page || !page->IsInitialised())
            continue; // never shown: nothing of it to apply
        if (!page->OnApply()) {
            if (i != m_current)
                activate(i);
            return false;
        }
        page->m_modified = false;
    }
    updateButtons();
    return true;
}

void CBkPropertySheet::onOk()
{
    if (applyPages())
        EndDialog(IDOK);
}

void CBkPropertySheet::onApplyNow()
{
    applyPages();
}

void CBkPropertySheet::onCancel()
{
    // Only the active page can veto the cancel; after that each initialised page is told of it.
    PropertyPage* active = GetActivePage();
    if (active && !active->OnQueryCancel())
        return;
    for (auto& page : m_pages) {
        if (page && page->IsInitialised())
            page->OnCancel();
    }
    EndDialog(IDCANCEL);
}

void CBkPropertySheet::onBack()
{
    PropertyPage* page = GetActivePage();
    if (!page)
        return;
    // The page answers with a target index, kWizardStay or kWizardDefault, the last meaning the
    // neighbouring page. On page 0 that gives -1, which GetPage rejects, so nothing happens.
    // Unlike Next, Back does not ask OnKillActive.
    int target = page->OnWizardBack();
    if (target == PropertyPage::kWizardStay)
        return;
    if (target == PropertyPage::kWizardDefault)
        target = m_current - 1;
    if (GetPage(target))
        activate(target);
}

void CBkPropertySheet::onNext()
{
    PropertyPage* page = GetActivePage();
    if (!page)
        return;
    int target = page->OnWizardNext();
    if (target == PropertyPage::kWizardStay)
        return;
    if (target == PropertyPage::kWizardDefault)
        target = m_current + 1;
    // The target is checked first, so OnKillActive is not run when there is no page to go to, as
    // after the last one.
    if (GetPage(target) && page->OnKillActive())
        activate(target);
}

void CBkPropertySheet::onFinish()
{
    // Finish does not pass through applyPages: OnWizardFinish is the page's one chance here to act
    // or refuse.
    PropertyPage* page = GetActivePage();
    if (page && !page->OnWizardFinish())
        return;
    EndDialog(ID_WIZFINISH);
}

} // namespace halv
