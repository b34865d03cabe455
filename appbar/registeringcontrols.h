#pragma once

// "Configuring System...": the small topmost window that shows a wait text
// and one progress line while the bar registers its controls or converts
// old watch lists.

#include <QDialog>

class QLabel;

class CRegisteringControls : public QDialog {
    Q_OBJECT
public:
    enum ControlId { IDC_WAIT_TEXT = 1046, IDC_PROGRESS = 1054 };
    static constexpr int kMaxText = 255;

    explicit CRegisteringControls(QWidget* parent = nullptr);

    void SetWaitText(const QString& text);
    void SetProgress(const QString& line);
    QString WaitText() const;
    QString Progress() const;

private:
    // Lets the window paint while its owner keeps the thread busy.
    void Flush();

    QLabel* m_waitText = nullptr;
    QLabel* m_progress = nullptr;
};
