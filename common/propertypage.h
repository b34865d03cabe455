#pragma once

// One page of a CBkPropertySheet. Pages override the hooks they need; the
// sheet calls them as the user moves between pages and presses its buttons.

#include <QString>
#include <QWidget>

namespace halv {

class CBkPropertySheet;

class PropertyPage : public QWidget {
    Q_OBJECT
public:
    // Results of OnWizardBack / OnWizardNext besides a page index.
    static constexpr int kWizardStay = -1;    // keep this page
    static constexpr int kWizardDefault = -2; // the page before or after

    explicit PropertyPage(const QString& caption = {}, QWidget* parent = nullptr);
    ~PropertyPage() override;

    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);

    CBkPropertySheet* sheet() const { return m_sheet; }

    // A changed page enables the sheet's Apply button.
    void SetModified(bool changed = true);
    bool IsModified() const { return m_modified; }
    // Whether OnInitPage has run: the page has been shown once.
    bool IsInitialised() const { return m_initialised; }

    // Once, before the page is first shown.
    virtual void OnInitPage() {}
    // The page becomes the current page.
    virtual bool OnSetActive() { return true; }
    // The page is about to be left (another page, OK, Apply, Next); false keeps it.
    virtual bool OnKillActive() { return true; }
    // OK or Apply, for every page that has been shown; false keeps the sheet open on it.
    virtual bool OnApply();
    virtual void OnOK() {}
    // Cancel, for every page that has been shown.
    virtual void OnCancel() {}
    // Cancel pressed on this page; false keeps the sheet open.
    virtual bool OnQueryCancel() { return true; }
    // Wizard buttons: the page to go to, kWizardDefault or kWizardStay.
    virtual int OnWizardBack() { return kWizardDefault; }
    virtual int OnWizardNext() { return kWizardDefault; }
    // False keeps the wizard open.
    virtual bool OnWizardFinish() { return true; }

signals:
    void captionChanged(const QString& caption);

private:
    friend class CBkPropertySheet;

    QString m_caption;
    CBkPropertySheet* m_sheet = nullptr;
    bool m_modified = false;
    bool m_initialised = false;
};

} // namespace halv
