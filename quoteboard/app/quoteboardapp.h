#pragma once

// The watch list program: one list per process. Starts only while the main
// program runs, opens the list named on the command line (under the
// "Workspace - " caption the main program looks for) or the one chosen in
// the open dialog, and releases the data stores at the end.

#include "quoteboard/app/mainframe.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

namespace halv {

class CQuoteboardDoc;

// Whether the suite's main program runs for this user and suite.
bool IsMainProgramRunning();

class CQuoteboardApp : public QObject {
    Q_OBJECT
public:
    // arguments: the command line after the program name.
    explicit CQuoteboardApp(const QStringList& arguments);
    ~CQuoteboardApp() override;

    bool InitInstance();
    void OnFileSwitch();
    void RestoreWindowPlacement();
    int ExitInstance();
    // SIGTERM, SIGHUP or SIGINT: the program's own end, with nobody to
    // answer. It asks nothing, keeps the list's edits in a recovery copy,
    // closes the windows the list opened and ends within seconds.
    void OnEndSignal(int signal);

    CQuoteboardDoc* Document() const { return m_document.get(); }
    bool HasEnded() const { return m_ended; }
    CMainFrame* Frame() const { return m_frame; }
    bool StartupFlag() const { return m_startupFlag; }

signals:
    // The list's frame has closed, after every window the list opened: the
    // program ends, whatever other window may still show.
    void ended();

private:
    void OpenDocumentFile(const QString& path);
    // Another window showing the list at path, found on the window bus by
    // its caption: the user is asked, and on Yes it is raised while this one
    // closes (Shown); No, or this very window, is Declined.
    enum class OtherWindow { None, Shown, Declined };
    OtherWindow OfferOtherWindow(const QString& path);

    QString m_commandLine;
    bool m_startupFlag = false;
    bool m_ended = false;
    std::unique_ptr<CQuoteboardDoc> m_document;
    QPointer<CMainFrame> m_frame;
};

} // namespace halv
