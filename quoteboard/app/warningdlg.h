#pragma once

// "Watch List - Backup Reminder": asks before an automatic backup, with the
// choice to be reminded again. "&Yes" runs the folder dialog; the reminder
// closes with OK only when that one does.

#include <QDialog>

class QCheckBox;

namespace halv {

class CQuoteboardFileManager;

class CWarningDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 10105;
    static constexpr int kRemindId = 206;

    explicit CWarningDlg(CQuoteboardFileManager& files, QWidget* parent = nullptr);

    bool Remind() const;
    void OnYes();

private:
    CQuoteboardFileManager& m_files;
    QCheckBox* m_remind = nullptr;
};

} // namespace halv
