/*
 * Shows one fired alert, sounds it, mails it and lets the user reset it. Text and subject are
 * fixed at construction; the first show starts the sound and the e-mail, so SetAccount() has to
 * come before it. A looping sound ends through StopSound(), called on reset, on closing and on
 * destruction. An accepted reset posts the new value to the target window and closes the notice.
 */
#include "quoteboard/app/alertsnotice.h"

#include "quoteboard/app/appconstants.h"
#include "quoteboard/app/resetalert.h"
#include "quoteboard/core/alertemailsocket.h"
#include "quoteboard/core/quoteboardlog.h"

#include "platform/dialogs.h"
#include "platform/soundplayer.h"
#include "platform/windowbus.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace halv {

QString CAlertsNotice::AlertSound()
{
    return QStringLiteral(":/quoteboard/alertsound.wav");
}

CAlertsNotice::CAlertsNotice(const FiredAlert& alert, Hwnd resetTarget, QWidget* parent)
    : QDialog(parent), m_alert(alert), m_resetTarget(resetTarget), m_text(alert.NoticeText(QDateTime::currentDateTime())),
      m_subject(alert.Subject()), m_trade(new QPushButton(alert.IsNews() ? QStringLiteral("Read Story")
                                                                         : QStringLiteral("Trade Now"), this))
{
    setObjectName(QStringLiteral("alertNotice"));
    setWindowTitle(QStringLiteral("Alert Notification"));
    auto* group = new QGroupBox(QStringLiteral("Alert notification..."), this);
    auto* icon = new QLabel(group);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    auto* text = new QPlainTextEdit(group);
    text->setObjectName(QStringLiteral("276"));
    text->setReadOnly(true);
    // Only the displayed copy gets plain line feeds; the e-mail is sent m_text with its line ends
    // unchanged.
    text->setPlainText(QString(m_text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    auto* inner = new QHBoxLayout(group);
    inner->addWidget(icon);
    inner->addWidget(text, 1);

    m_trade->setObjectName(QStringLiteral("286"));
    // Only a news alert's button has something to open.
    m_trade->setEnabled(alert.IsNews());
    connect(m_trade, &QPushButton::clicked, this, [this] { emit readStory(m_alert.symbol); });
    auto* reset = new QPushButton(QStringLiteral("Reset Alert"), this);
    reset->setObjectName(QStringLiteral("287"));
    connect(reset, &QPushButton::clicked, this, &CAlertsNotice::OnResetAlert);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_trade);
    buttons->addStretch();
    buttons->addWidget(reset);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    resize(420, 260);
}

// Covers a notice destroyed without passing through done(), for example along with its parent; its
// loop would otherwise play on.
CAlertsNotice::~CAlertsNotice()
{
    StopSound();
}

// Only stored here and read when the e-mail is sent, so values set after the first show have no
// effect.
void CAlertsNotice::SetAccount(const QString& statsValue, const QString& custValue)
{
    m_statsValue = statsValue;
    m_custValue = custValue;
}

void CAlertsNotice::showEvent(QShowEvent* event)
{
    if (!m_initialized)
        OnInitDialog();
    QDialog::showEvent(event);
}

void CAlertsNotice::OnInitDialog()
{
    // This method can also be called directly, before the show. Whichever call comes first does
    // the work, and showing a hidden notice again neither sounds nor mails.
    if (m_initialized)
        return;
    m_initialized = true;
    // 1 is the program's own sound, 2 the alert's file; other values, or an empty file name, stay
    // silent.
    const QString file = m_alert.sound == 1 ? AlertSound() : m_alert.sound == 2 ? m_alert.soundFile : QString();
    if (!file.isEmpty()) {
        const SoundPlay how = m_alert.repeatSound ? SoundPlay::Loop : SoundPlay::Wait;
        // True only for a loop that really started, so a sound played once or one that failed is
        // never stopped from here.
        m_looping = SoundPlayer::instance().play(file, how) && how == SoundPlay::Loop;
    }
    // Leaving out the body still sends the subject.
    if (m_alert.sendEmail && !m_alert.emailAddress.isEmpty())
        SendAlertEmail(m_subject, m_alert.omitEmailBody ? QString() : m_text, m_alert.emailAddress, m_statsValue,
                       m_custValue);
}

// The player is shared. Clearing the flag makes a second call, as from done() and then the
// destructor, do nothing, so it cannot cut off a sound another notice has started since.
void CAlertsNotice::StopSound()
{
    if (m_looping) {
        m_looping = false;
        SoundPlayer::instance().stop();
    }
}

// Accept, reject and closing the window all come through here.
void CAlertsNotice::done(int result)
{
    StopSound();
    QDialog::done(result);
}

// The loop stops as soon as a reset is begun and does not resume if the user cancels.
void CAlertsNotice::OnResetAlert()
{
    StopSound();
    // On the heap: a close of the list while it is open takes it with us.
    QPointer<CAlertsNotice> self(this);
    QPointer<CResetAlert> reset =
        new CResetAlert(m_alert.symbol, m_alert.fieldName, m_alert.threshold, m_alert.OtherThresholds(), this);
    const int answer = Dialogs::execModal(*reset);
    // The notice was destroyed while the dialog ran, and the dialog, its child, with it; no member
    // may be touched now.
    if (!self)
        return;
    if (answer == QDialog::Accepted && reset) {
        // Symbol, alert index and new value, such as ABC,2,15.250000. The number always has a
        // decimal point, never a comma, so it adds no separator.
        const QString text = QStringLiteral("%1,%2,%3").arg(m_alert.symbol).arg(m_alert.index).arg(
            QString::number(reset->NewValue(), 'f', 6));
        // A failed post is only logged; the notice closes all the same.
        if (!WindowBus::instance().postText(m_resetTarget, qbapp::WM_ALERT_RESET, text))
            qCWarning(lcQuoteboard, "alert reset of %s not delivered", qUtf8Printable(m_alert.symbol));
        delete reset;
        accept();
        return;
    }
    // After a cancel the notice stays open. Without this each cancelled dialog would remain as its
    // child until the notice goes; if the dialog is already gone the pointer is null and nothing
    // happens.
    delete reset;
}

} // namespace halv
