/*
 * Shows a modal warning before a re-sync and reports whether the user wants to be spared it in
 * future. The caller runs exec() and, after OK, reads m_dontShowAgain.
 */
#include "controls/ticker/window/resynchwarningdlg.h"

#include <QCheckBox>
#include "controls/ticker/window/okcancelbuttons.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace halv::ticker {

CResynchWarningDlg::CResynchWarningDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("205"));
    setWindowTitle(QStringLiteral("Ticker - Re-Sync Warning"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Information warning..."), this);
    auto* groupLayout = new QVBoxLayout(group);
    auto* text = new QLabel(
        QStringLiteral("Re-Sync will bring your ticker up to date but you will lose any of the ticks that have been "
                       "stored in the ticker\nqueue.\n\nThe number of Ticks Queued will be set to zero and the ticker "
                       "will start scrolling with the next tick received."),
        group);
    text->setWordWrap(true);
    groupLayout->addWidget(text);
    layout->addWidget(group);
    layout->addWidget(new QLabel(QStringLiteral("Do you want to continue?"), this));
    m_check = new QCheckBox(QStringLiteral("&Don't show this warning again"), this);
    m_check->setObjectName(QStringLiteral("202"));
    layout->addWidget(m_check);
    QDialogButtonBox* buttons = OkCancelButtons(this);
    layout->addWidget(buttons);
    // The box is read before accept(), since accept() ends exec() and the caller may look at the
    // result at once. Only OK writes m_dontShowAgain; leaving the dialog another way keeps its
    // earlier value.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        m_dontShowAgain = m_check->isChecked();
        accept();
    });
    setFixedWidth(420);
}

int CResynchWarningDlg::exec()
{
    // The dialog object can be run more than once, so a tick left from an earlier run is removed
    // first.
    m_check->setChecked(false);
    return QDialog::exec();
}

} // namespace halv::ticker
