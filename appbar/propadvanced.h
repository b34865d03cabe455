#pragma once

// The Properties sheet's "Advanced" page: the re-registration flag, colour
// printing for the whole suite, the My Watch Lists folder and the message
// of the day at start-up.
//
// "UseColorPrinting" is stored on Apply, "Register" at once, the folder by
// the sheet's owner on OK, and "ShowMOTDAtStartup" when the page goes away,
// after OK and Cancel alike: the user was warned about switching the message
// off, and Cancel does not take that back.

#include "common/propertypage.h"

#include <QString>

class QCheckBox;
class QLineEdit;
class QPushButton;

class CPropAdvanced : public halv::PropertyPage {
    Q_OBJECT
public:
    explicit CPropAdvanced(QWidget* parent = nullptr);
    ~CPropAdvanced() override;

    // Before the sheet is shown.
    void SetUseColorPrinting(bool on) { m_colorPrinting = on; }
    void SetFolder(const QString& folder) { m_folder = folder; }

    bool UseColorPrinting() const { return m_colorPrinting; }
    QString Folder() const { return m_folder; }
    bool ShowMotdAtStartup() const { return m_showMotd; }

    // Writes "My Watch Lists" under "Software\Halv\HalvNyro\Applications\Quoteboard".
    static void SetMyListsFolder(const QString& folder);

    void OnInitPage() override;
    bool OnApply() override;

    // The buttons' commands.
    void OnReRegister();
    void OnBrowse();
    void OnShowMotdNow();

private:
    void BuildControls();
    void OnMotdToggled(bool checked);
    void Gather();
    static bool ReadShowMotd();
    void StoreShowMotd() const;

    bool m_colorPrinting = false;
    QString m_folder;
    bool m_showMotd = false;

    QCheckBox* m_colorBox = nullptr;
    QLineEdit* m_folderEdit = nullptr;
    QCheckBox* m_motdBox = nullptr;
    QPushButton* m_reRegister = nullptr;
    QPushButton* m_browse = nullptr;
    QPushButton* m_motdNow = nullptr;
};
