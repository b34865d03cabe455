#pragma once

// The wizard's last page: where to save the new portfolio, and whether Add
// New runs the wizard next time.

#include "controls/portfolio/window/portwizpage.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace halv::portfolio {

class CPortWizFinish : public CPortWizPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 305;
    static constexpr int kDontShowId = 1061;
    static constexpr int kSaveId = 307;
    static constexpr int kStartPage = 0;
    static constexpr int kSymbolsPage = 1;
    static constexpr int kHoldingsPage = 2;

    explicit CPortWizFinish(QWidget* parent = nullptr);

    QString Name() const { return m_name; }
    // The chosen file, empty when none.
    QString FilePath() const { return m_path; }
    bool DontShowAgain() const;
    QCheckBox* DontShowBox() const { return m_dontShow; }
    QPushButton* SaveButton() const { return m_save; }

    void OnSave();

    bool OnSetActive() override;
    int OnWizardBack() override;
    bool OnWizardFinish() override;

private:
    QString m_name;
    QString m_path;
    QLabel* m_where = nullptr;
    QCheckBox* m_dontShow = nullptr;
    QPushButton* m_save = nullptr;
};

} // namespace halv::portfolio
