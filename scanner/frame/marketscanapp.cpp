#include "scanner/frame/marketscanapp.h"

#include "scanner/frame/mainframe.h"
#include "scanner/doc/marketscandoc.h"
#include "scanner/engine/errortext.h"
#include "scanner/engine/scanconstants.h"

#include "platform/dialogs.h"
#include "platform/endsignals.h"
#include "platform/processend.h"
#include "platform/registrystore.h"

#include <QApplication>
#include <QPointer>

#include <cstdio>
#include <cstring>

namespace halv::scan {

CMarketScanApp::CMarketScanApp() = default;

CMarketScanApp::~CMarketScanApp()
{
    // The frame goes first: it saves its settings while the document still
    // knows whether the feed acknowledged us.
    m_frame.reset();
    m_doc.reset();
}

bool CMarketScanApp::InitInstance()
{
    // A damaged or unreadable settings file is named with its cause before
    // anything reads defaults from it; the program cannot start.
    QString problem;
    if (!RegistryStore::check(&problem)) {
        Dialogs::afxMessageBox(QStringLiteral("Scan cannot use its settings.\n\n%1.\n\n%2")
                                   .arg(problem, RegistryStore::problemAdvice()),
                               MB_OK | MB_ICONERROR);
        m_exitRequested = true;
        m_status = kCannotStartStatus;
        return false;
    }
    m_doc = std::make_unique<CMarketScanDoc>();
    connect(m_doc.get(), &CMarketScanDoc::exitRequested, this, &CMarketScanApp::Exit);
    if (!m_doc->OnNewDocument())
        return false;
    m_frame = std::make_unique<CMainFrame>(m_doc.get());
    m_frame->show();
    m_frame->setWindowTitle(QString::fromLatin1(kFrameCaption));
    return true;
}

int CMarketScanApp::Run()
{
    // A session's end, a closed terminal or Ctrl+C: the program's own end.
    // The signals stay caught while the application lives, so a second one
    // while the windows save is no default end that kills them.
    new EndSignals(
        [scan = QPointer<CMarketScanApp>(this)](int signal) {
            if (scan)
                scan->OnEndSignal(signal);
        },
        qApp);
    if (!InitInstance() && !m_exitRequested)
        return 0;
    if (m_exitRequested)
        return m_status;
    const int status = QApplication::exec();
    return m_exitRequested ? m_status : status;
}

void CMarketScanApp::OnEndSignal(int signal)
{
    std::printf("%s: SIG%s received: end\n", kProgramName, sigabbrev_np(signal));
    std::fflush(stdout);
    // What a lost link or a closing socket would ask now goes to the log.
    ProcessEnd::Begin(ProcessEnd::Kind::Unattended);
    Dialogs::endAllQuestions();
    if (m_exitRequested)
        return;
    m_exitRequested = true;
    m_status = 0;
    // A question open now ends with its loop; the frame and its pages save
    // their settings as the program ends.
    QApplication::exit(0);
}

void CMarketScanApp::Exit(int code)
{
    if (m_exitRequested)
        return;
    m_exitRequested = true;
    m_status = ExitStatusFor(code);
    if (m_status != code)
        std::fprintf(stderr, "%s: ended on socket error %d\n", kProgramName, code);
    // Every loop unwinds, nested ones too; the documents close after the main one.
    QApplication::exit(m_status);
}

} // namespace halv::scan
