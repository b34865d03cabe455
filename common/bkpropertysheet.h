#pragma once

// The suite's property sheet: pages on tabs with OK, Cancel and Apply, or in
// wizard mode one page at a time with Back, Next and Finish. Every command
// first records the index of the active page, so that the owner can reopen
// the sheet on the same page after it has closed.

#include "platform/dialogs.h"

#include <QDialog>
#include <QPointer>
#include <memory>
#include <vector>

class QHBoxLayout;
class QPushButton;
class QStackedWidget;
class QTabWidget;

namespace halv {

class PropertyPage;

// Command ids of the sheet's buttons (OK and Cancel are IDOK and IDCANCEL).
inline constexpr int ID_APPLY_NOW = 0x3021;
inline constexpr int ID_WIZBACK = 0x3023;
inline constexpr int ID_WIZNEXT = 0x3024;
inline constexpr int ID_WIZFINISH = 0x3025; // also DoModal's result on Finish

// Wizard button states.
inline constexpr unsigned PSWIZB_BACK = 0x1;
inline constexpr unsigned PSWIZB_NEXT = 0x2;
inline constexpr unsigned PSWIZB_FINISH = 0x4;
inline constexpr unsigned PSWIZB_DISABLEDFINISH = 0x8;

// Buttons for PressButton.
inline constexpr int PSBTN_BACK = 0;
inline constexpr int PSBTN_NEXT = 1;
inline constexpr int PSBTN_FINISH = 2;
inline constexpr int PSBTN_OK = 3;
inline constexpr int PSBTN_APPLYNOW = 4;
inline constexpr int PSBTN_CANCEL = 5;

class CBkPropertySheet : public QDialog {
    Q_OBJECT
public:
    explicit CBkPropertySheet(const QString& caption, QWidget* parent = nullptr, int selectPage = 0);
    ~CBkPropertySheet() override;

    // The sheet does not own a page added by pointer (pages are usually
    // members or locals of the caller); it owns one handed over.
    void AddPage(PropertyPage* page);
    void AddPage(std::unique_ptr<PropertyPage> page);

    int GetPageCount() const { return int(m_pages.size()); }
    PropertyPage* GetPage(int index) const;
    int GetPageIndex(const PropertyPage* page) const;
    PropertyPage* GetActivePage() const { return GetPage(m_current); }
    int GetActiveIndex() const { return m_current; }
    // Leaves the active page (which may refuse) and shows the given one.
    bool SetActivePage(int index);
    bool SetActivePage(PropertyPage* page) { return SetActivePage(GetPageIndex(page)); }

    // The page shown first by DoModal.
    void SetStartPage(int index) { m_startPage = index; }
    // The index of the page that was active at the last command.
    int LastActivePage() const { return m_activePage; }

    // Before DoModal.
    void SetWizardMode() { m_wizard = true; }
    bool IsWizardMode() const { return m_wizard; }
    void ShowApplyButton(bool show);
    bool HasApplyButton() const { return m_applyShown; }

    void SetWizardButtons(unsigned flags);
    unsigned wizardButtons() const { return m_wizardButtons; }

    // IDOK, IDCANCEL or, in wizard mode, ID_WIZFINISH.
    int DoModal();
    // As a click on the button, if it is there and enabled.
    void PressButton(int button);
    void EndDialog(int result);

    QPushButton* button(int commandId) const;

    // Called by a page whose modified state changed.
    void updateButtons();

    void setVisible(bool visible) override;

protected:
    // Records the active page, then carries out the command; false for an
    // unknown command.
    virtual bool OnCommand(int id);

    void reject() override;

private:
    void build();
    void activate(int index);
    void onTabChanged(int index);
    bool applyPages();
    void onOk();
    void onApplyNow();
    void onCancel();
    void onBack();
    void onNext();
    void onFinish();
    void updateTitle();

    QString m_caption;
    std::vector<QPointer<PropertyPage>> m_pages;
    std::vector<std::unique_ptr<PropertyPage>> m_owned;
    int m_startPage = 0;
    int m_current = -1;
    int m_activePage = 0;
    bool m_wizard = false;
    bool m_applyShown = true;
    bool m_built = false;
    unsigned m_wizardButtons = PSWIZB_BACK | PSWIZB_NEXT;

    QTabWidget* m_tabs = nullptr;
    QStackedWidget* m_stack = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_finish = nullptr;
};

} // namespace halv
