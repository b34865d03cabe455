/*
 * Builds the notice of one fired alert and reports the user's answer through a signal. The
 * constructor lays out the sentence, the check box and OK; accept() then emits alertReset with the
 * box's state and the record kept since construction. Closing by the title bar goes through
 * reject, so no signal is sent then.
 */
#include "controls/optionchains/window/alerttriggereddlg.h"

#include "controls/optionchains/engine/alertconstants.h"
#include "controls/optionchains/engine/optionalertrecord.h"
#include "controls/optionchains/window/controlid.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace halv::optionchains {

CAlertTriggeredDlg::CAlertTriggeredDlg(QWidget* owner, const QString& record)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint)
    , m_record(record)
{
    setObjectName(QString::number(IDD_ALERT_TRIGGERED));
    // Qt deletes the dialog once it closes, so it must be created with new, and a plain pointer to
    // it dangles afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromLatin1(kAlertTriggeredCaption));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QString::fromLatin1(kAlertTriggeredText), this));
    m_sheet = named(new QLabel(OptionAlertRecord::Sentence(record), this), IDC_ALERT_SHEET);
    // A label leaves its background to the parent by default; without this the blue would not be
    // painted.
    m_sheet->setAutoFillBackground(true);
    QPalette look = m_sheet->palette();
    look.setColor(QPalette::Window, QColor(0, 0, 255));
    look.setColor(QPalette::WindowText, Qt::white);
    m_sheet->setPalette(look);
    m_sheet->setFrameShape(QFrame::Box);
    m_sheet->setMargin(3);
    m_sheet->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_sheet);
    auto* row = new QHBoxLayout;
    m_resetAlert = named(new QCheckBox(QString::fromLatin1(kResetAlertText), this), IDC_RESET_ALERT);
    row->addWidget(m_resetAlert);
    row->addStretch();
    // Trading from the notice is not offered.
    m_tradeNow = named(new QPushButton(QString::fromLatin1(kTradeNowText), this), IDC_TRADE_NOW);
    m_tradeNow->hide();
    row->addWidget(m_tradeNow);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CAlertTriggeredDlg::accept);
    row->addWidget(buttons);
    layout->addLayout(row);
    setMinimumWidth(460);
}

void CAlertTriggeredDlg::accept()
{
    // The owner's handler is gone with it: nothing is sent then.
    emit alertReset(m_resetAlert->isChecked() ? QChar(u'Y') : QChar(u'N'), m_record);
    // Closing comes last, as it also schedules the deletion.
    QDialog::accept();
}

} // namespace halv::optionchains
