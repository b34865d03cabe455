/*
 * Builds a small non-modal window with two labels and repaints it from inside the setters, so that
 * a caller which does not return to the event loop can still show how far it is. Each setter
 * changes its label and then calls Flush, which runs pending events only while the window is
 * visible.
 */
#include "appbar/registeringcontrols.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

CRegisteringControls::CRegisteringControls(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(QStringLiteral("Configuring System..."));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    m_waitText = new QLabel(this);
    m_waitText->setObjectName(QString::number(IDC_WAIT_TEXT));
    m_waitText->setWordWrap(true);
    m_progress = new QLabel(this);
    m_progress->setObjectName(QString::number(IDC_PROGRESS));
    layout->addWidget(m_waitText);
    layout->addWidget(m_progress);
    setMinimumWidth(420);
}

void CRegisteringControls::SetWaitText(const QString& text)
{
    m_waitText->setText(text.left(kMaxText));
    Flush();
}

void CRegisteringControls::SetProgress(const QString& line)
{
    m_progress->setText(line);
    Flush();
}

QString CRegisteringControls::WaitText() const
{
    return m_waitText->text();
}

QString CRegisteringControls::Progress() const
{
    return m_progress->text();
}

void CRegisteringControls::Flush()
{
    // User input and socket events stay queued, so neither can start other work in the middle of
    // the caller's.
    if (isVisible())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents
                                        | QEventLoop::ExcludeSocketNotifiers);
}
