/*
 * Builds a small modal box whose version and server lines are filled once, and whose two counters
 * are rewritten by a timer for as long as the box lives. The constructor and timerEvent share
 * ShowCounters, so the figures are there before the first tick. The document supplies the servers
 * and counters, while the version text comes from the program file through VersionText.
 */
#include "scanner/frame/aboutdlg.h"

#include "scanner/doc/level1socket.h"
#include "scanner/doc/marketscandoc.h"

#include "platform/productversion.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace halv::scan {

namespace {

constexpr int kRefreshMs = 2000;

QLabel* addLabel(QVBoxLayout* layout, const char* id, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(id));
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    return label;
}

} // namespace

CAboutDlg::CAboutDlg(CMarketScanDoc* doc, QWidget* parent) : QDialog(parent), m_pDoc(doc)
{
    setObjectName(QStringLiteral("100"));
    setWindowTitle(QStringLiteral("About Scout Board"));
    auto* outer = new QHBoxLayout(this);
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    outer->addWidget(icon);
    auto* texts = new QVBoxLayout;
    outer->addLayout(texts, 1);
    m_version = addLabel(texts, "1039", QStringLiteral("Scout Board Version 1.0"), this);
    texts->addSpacing(8);
    m_level1Server = addLabel(texts, "1036", QString(), this);
    m_scanServer = addLabel(texts, "1035", QString(), this);
    texts->addSpacing(8);
    m_scanCount = addLabel(texts, "1040", QString(), this);
    m_level1Count = addLabel(texts, "1041", QString(), this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, Qt::Vertical, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    outer->addWidget(buttons, 0, Qt::AlignTop);

    // Without a document the fixed version text stays, the other labels remain blank and the timer
    // is not started.
    if (m_pDoc) {
        m_version->setText(QStringLiteral("Scout Board Version ") + GetFileVersionText());
        m_level1Server->setText(QStringLiteral("Level1 Server\t: %1").arg(m_pDoc->GetLevel1ServerText()));
        m_scanServer->setText(QStringLiteral("Scan Server\t: %1").arg(m_pDoc->GetScanServerText()));
        m_timerId = startTimer(kRefreshMs);
    }
    ShowCounters();
}

QString CAboutDlg::GetFileVersionText()
{
    // The running program's own file, wherever it was started from.
    return VersionText(ProductVersion::ofRunningProgram());
}

QString CAboutDlg::GetFileVersionText(const QString& programPath)
{
    return VersionText(ProductVersion::ofFile(programPath));
}

QString CAboutDlg::VersionText(const std::optional<QString>& version)
{
    if (!version || version->isEmpty())
        return QStringLiteral("Unknown");
    // The cut comes before the clean-up, so the 250 characters include the blanks that are dropped
    // afterwards.
    QString text = version->left(250);
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    text.remove(QLatin1Char(' '));
    return text;
}

void CAboutDlg::ShowCounters()
{
    if (!m_pDoc)
        return;
    // The counter is padded with zeros to ten digits: 42 shows as 0000000042.
    m_scanCount->setText(QString::asprintf("Scan Msg Cnt\t: %010d", m_pDoc->ScanMessageCount()));
    // The document may have no Level1 socket; the line count then reads 0.
    const int lines = m_pDoc->Level1Socket() ? m_pDoc->Level1Socket()->LineCount() : 0;
    m_level1Count->setText(QString::asprintf("Level1 Msg Cnt\t: %010d", lines));
}

void CAboutDlg::timerEvent(QTimerEvent* event)
{
    // Other timers of the dialog must not rewrite the counters; their events still reach the base
    // class below.
    if (event->timerId() == m_timerId)
        ShowCounters();
    QDialog::timerEvent(event);
}

} // namespace halv::scan
