#include "quoteboard/app/quoteboardapp.h"

#include "common/quoteboardreg.h"
#include "datalayer/l1datastore.h"
#include "datalayer/l2datastore.h"
#include "outside/corewell/corewell.h"
#include "platform/dialogs.h"
#include "platform/processend.h"
#include "platform/windowbus.h"
#include "quoteboard/app/appconstants.h"
#include "quoteboard/app/mainframe.h"
#include "quoteboard/app/quoteboarddoc.h"
#include "quoteboard/core/quoteboardlog.h"
#include "quoteboard/core/valuetext.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace halv {

using namespace qbapp;
using qb::Text;

bool IsMainProgramRunning()
{
    return Corewell::IsSuiteRunning(1);
}

CQuoteboardApp::CQuoteboardApp(const QStringList& arguments) : m_commandLine(arguments.join(QLatin1Char(' ')))
{
}

CQuoteboardApp::~CQuoteboardApp()
{
    delete m_frame.data();
}

bool CQuoteboardApp::InitInstance()
{
    if (!IsMainProgramRunning()) {
        messageBox(nullptr, Text(kLoginText), Text(kLoginCaption), MB_OK | MB_ICONSTOP);
        return false;
    }
    m_document = std::make_unique<CQuoteboardDoc>();
    m_frame = new CMainFrame(*m_document);
    connect(m_frame, &CMainFrame::switchRequested, this, &CQuoteboardApp::OnFileSwitch);
    connect(m_frame, &CMainFrame::closed, this, [this] {
        m_ended = true;
        emit ended();
    });
    if (!m_document->OnNewDocument())
        return false;
    m_frame->show();
    m_startupFlag = true;
    OnFileSwitch();
    return true;
}

void CQuoteboardApp::OpenDocumentFile(const QString& path)
{
    if (m_document->OnOpenDocument(path))
        m_frame->UpdateCaption();
}

void CQuoteboardApp::OnFileSwitch()
{
    if (!m_frame)
        return;
    RestoreWindowPlacement();
    if (m_startupFlag && !m_commandLine.isEmpty()) {
        // Two processes on one list overwrite each other's saves: the user is
        // told, and a No opens it here as asked (a save checks the file).
        if (OfferOtherWindow(m_commandLine) == OtherWindow::Shown) {
            m_startupFlag = false;
            return;
        }
        OpenDocumentFile(m_commandLine);
        RestoreWindowPlacement();
        m_frame->SetWorkspaceCaption(true);
        m_startupFlag = false;
        return;
    }
    FileDialogOptions options;
    options.filter = Text(kListFilter);
    options.flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    CQuoteboardReg().GetMyListsFolder(options.initialDir);
    options.cancelLabel = Text(kNewButton);
    options.extraButton = Text(m_startupFlag ? kExitButton : kCancelButton);
    QString path;
    const int answer = Dialogs::openFileWithButtons(m_frame, options, path);
    // A close that ended the dialog reads as its Cancel, which here is "New":
    // a list that closes makes no new one, and the one made at start-up is
    // not worth a question.
    if (m_frame && m_frame->IsClosing()) {
        if (m_startupFlag)
            m_document->SetModifiedFlag(false);
        m_startupFlag = false;
        return;
    }
    if (answer == kFileOpen) {
        if (OfferOtherWindow(path) == OtherWindow::None && m_document->SaveModified()) {
            OpenDocumentFile(path);
            RestoreWindowPlacement();
        }
    } else if (answer == kFileCancel) {
        if (m_document->SaveModified())
            m_document->OnNewDocument();
    } else if (answer == kFileExtraButton && m_startupFlag) {
        // Ends the program without the save question, as at the end of a session.
        m_document->SetModifiedFlag(false);
        m_frame->close();
    }
    m_startupFlag = false;
}

CQuoteboardApp::OtherWindow CQuoteboardApp::OfferOtherWindow(const QString& path)
{
    // A window with the list's caption is a candidate; it holds this list
    // only when it holds this very file (one name in two folders shares the
    // caption), which it is asked. A hard link has a name of its own, so
    // then every other list's window is asked.
    const QString caption = CMainFrame::CaptionFor(CQuoteboardDoc::TitleOf(path));
    const WParam key = CQuoteboardDoc::FileKey(path);
    WindowBus& bus = WindowBus::instance();
    const Hwnd own = m_frame->GetSafeHwnd();
    QList<Hwnd> asked;
    const auto holder = [&](const QList<Hwnd>& windows) {
        for (const Hwnd window : windows) {
            if (asked.contains(window))
                continue;
            asked.append(window);
            LResult holds = 0;
            if (window == own)
                holds = CQuoteboardDoc::FileKey(m_document->GetPathName()) == key ? 1 : 0;
            else if (!sendMessageTimeout(window, HoldsFileMessage(), key, 0, kHoldsFileWaitMs, &holds))
                holds = 0;
            if (holds == 1)
                return window;
        }
        return kNoWindow;
    };
    Hwnd found = kNoWindow;
    for (const QString& title : {caption, Text(kWorkspaceCaption).arg(caption)})
        if ((found = holder(bus.findWindows(title))) != kNoWindow)
            break;
    if (found == kNoWindow) {
        const QString suffix = Text(kCaptionSuffix);
        found = holder(bus.findWindows([&](const QString& title) { return title.endsWith(suffix); }));
    }
    if (found == kNoWindow)
        return OtherWindow::None;
    if (found == own)
        return OtherWindow::Declined;
    const int yes = messageBox(nullptr, Text(kAlreadyOpen).arg(path), Text(kAppTitle), MB_YESNO | MB_ICONQUESTION);
    if (yes != IDYES)
        return OtherWindow::Declined;
    bus.showWindow(found, ShowCommand::Restore);
    bus.bringToFront(found);
    // This process ends; its fresh list is not worth a question.
    m_document->SetModifiedFlag(false);
    postMessage(own, WM_CLOSE, 0, 0);
    return OtherWindow::Shown;
}

void CQuoteboardApp::RestoreWindowPlacement()
{
    if (!m_frame || !m_document)
        return;
    if (!m_document->maximized || !m_frame->isMaximized())
        m_frame->showNormal();
    m_frame->ApplyDocumentPlacement();
    m_frame->show();
}

void CQuoteboardApp::OnEndSignal(int signal)
{
    std::printf("quoteboard: SIG%s received: end\n", sigabbrev_np(signal));
    std::fflush(stdout);
    ProcessEnd::Begin(ProcessEnd::Kind::Unattended);
    if (!m_frame) {
        m_ended = true;
        QCoreApplication::exit(0);
        return;
    }
    // A question open now ends unanswered, one the list's own close asks (a
    // lost link may have begun it) too: the list keeps its edits.
    Dialogs::endAllQuestions();
    // As the main program's close of every list: the list's windows close
    // with their own close first, then the list keeps what it has.
    m_frame->OnCloseAllQuoteboards();
    QTimer::singleShot(kSignalEndLimitMs, this, [this] {
        if (m_ended)
            return;
        qCCritical(lcQuoteboard, "the list had not closed %d ms after the signal; the program ends without it",
                   kSignalEndLimitMs);
        if (m_frame && !m_frame->IsCloseFinished() && m_document)
            m_document->KeepRecoveryCopy();
        m_ended = true;
        // Every loop unwinds, a question's too.
        QCoreApplication::exit(0);
    });
}

int CQuoteboardApp::ExitInstance()
{
    if (m_document) {
        m_document->Files().SaveSettings();
        if (m_document->feedThreadId != 0)
            CL1DataStore::Instance().Release();
        m_document->feedThreadId = 0;
    }
    CL2DataStore::Instance().Release();
    return 0;
}

} // namespace halv
