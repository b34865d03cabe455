#pragma once

// The "Grid" page of the "Settings" sheet: the backup rules and folder, the
// wizard and print shading (program settings), and the open list's grid
// options.

#include "common/propertypage.h"

class QCheckBox;
class QGridLayout;
class QLineEdit;

namespace halv {

class CQuoteboardDoc;

class CGridSettings : public PropertyPage {
    Q_OBJECT
public:
    enum ControlId {
        kTemplateId = 217,
        kAutoBackupId = 1024,
        kReminderId = 1025,
        kIntervalId = 1027,
        kFolderId = 272,
        kBrowseId = 1069,
        kEllipsisId = 1008,
        kMovementId = 1009,
        kGridLinesId = 1005,
        kWizardId = 1006,
        kLockedId = 271,
        kTrailingId = 273,
        kShadingId = 1010,
    };

    explicit CGridSettings(CQuoteboardDoc& document, QWidget* parent = nullptr);

    // The numbers' range checks; false, with the message, keeps the page.
    bool OnKillActive() override;
    bool OnApply() override;
    void OnBrowse();

private:
    void EnableBackupControls();
    QLineEdit* Number(const char* label, int id, int value, QGridLayout* grid, int row);
    bool CheckNumber(QLineEdit* edit, int low, int high);

    CQuoteboardDoc& m_document;
    QCheckBox* m_autoBackup = nullptr;
    QCheckBox* m_reminder = nullptr;
    QLineEdit* m_interval = nullptr;
    QLineEdit* m_folder = nullptr;
    QCheckBox* m_ellipsis = nullptr;
    QCheckBox* m_movement = nullptr;
    QCheckBox* m_gridLines = nullptr;
    QCheckBox* m_wizard = nullptr;
    QLineEdit* m_locked = nullptr;
    QLineEdit* m_trailing = nullptr;
    QCheckBox* m_shading = nullptr;
};

} // namespace halv
