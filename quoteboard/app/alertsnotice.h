#pragma once

// The notice of a fired alert: its text, the sound (once, or looped until
// the notice closes) and the e-mail, both started before it first shows.
// "Reset Alert" asks for a new value and posts it to the reset target.
// Modeless: the frame keeps running while notices stand open.

#include "quoteboard/core/firedalert.h"

#include "platform/windowmessages.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace halv {

class CAlertsNotice : public QDialog {
    Q_OBJECT
public:
    // The program's own alert sound.
    static QString AlertSound();

    CAlertsNotice(const FiredAlert& alert, Hwnd resetTarget, QWidget* parent = nullptr);
    ~CAlertsNotice() override;

    // The account values the e-mail request carries (the level-1 store's).
    void SetAccount(const QString& statsValue, const QString& custValue);
    QString NoticeText() const { return m_text; }
    QString Subject() const { return m_subject; }
    const FiredAlert& Alert() const { return m_alert; }

    // Sound and e-mail; once, before the notice first shows.
    void OnInitDialog();
    void OnResetAlert();

signals:
    // "Read Story" of a news alert.
    void readStory(const QString& symbol);

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void StopSound();

    FiredAlert m_alert;
    Hwnd m_resetTarget;
    QString m_text;
    QString m_subject;
    QString m_statsValue;
    QString m_custValue;
    bool m_initialized = false;
    bool m_looping = false;
    QPushButton* m_trade;
};

} // namespace halv
