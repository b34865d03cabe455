/*
 * Shows the news ticker control in a small modeless dialog, or a centred message in its place when
 * the control cannot be created. The constructor settles which of the two exists, and resizeEvent
 * keeps that one fitted to the dialog.
 */
#include "appbar/newstickerdlg.h"

#include "outside/newscontrols/newscontrolids.h"
#include "platform/controlhost.h"

#include <QLabel>
#include <QResizeEvent>

CNewsTickerDlg::CNewsTickerDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("395"));
    setWindowTitle(QStringLiteral("News Ticker"));
    setModal(false);
    resize(520, 34);

    const halv::ControlCreation made =
        halv::ControlHost::createControl(QString::fromLatin1(kNewsTickerProgId), this);
    // Just one branch runs, so either the control or the label is made here, and the failure's
    // name appears in the label's text.
    if (made) {
        m_control = made.control;
        m_control->setObjectName(QString::number(kControlId));
        m_control->setGeometry(rect());
        m_control->show();
    } else {
        m_missing = new QLabel(QStringLiteral("The news ticker is not available (%1).")
                                   .arg(halv::ControlHost::errorName(made.error)),
                               this);
        m_missing->setObjectName(QStringLiteral("missing"));
        m_missing->setAlignment(Qt::AlignCenter);
        m_missing->setGeometry(rect());
    }
}

void CNewsTickerDlg::resizeEvent(QResizeEvent* event)
{
    // No layout manages the child, so its geometry is set by hand at each resize.
    QDialog::resizeEvent(event);
    // The control always covers the whole client area.
    if (m_control)
        m_control->setGeometry(QRect(QPoint(0, 0), event->size()));
    if (m_missing)
        m_missing->setGeometry(QRect(QPoint(0, 0), event->size()));
}
