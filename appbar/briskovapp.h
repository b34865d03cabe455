#pragma once

// The main program's start: one instance only, the socket and component
// layers, a start for embedding or automation, and otherwise the bar, run as
// a modal dialog for the whole life of the program.

#include <QStringList>

class CBriskovApp {
public:
    explicit CBriskovApp(const QStringList& arguments);
    virtual ~CBriskovApp() = default;

    // False after a normal run and on every failure; true only for a start
    // for embedding or automation, which shows no window and starts no feed
    // client.
    bool InitInstance();
    // The code a quit request during the bar's run carried (-1 after a
    // version mismatch); 0 otherwise.
    int ExitCode() const { return m_exitCode; }

    // "-Embedding" / "/Embedding" and "-Automation" / "/Automation", in any case.
    static bool IsEmbeddingStart(const QStringList& arguments);
    static bool IsAutomationStart(const QStringList& arguments);
    // The first argument that is none of those switches; empty when all are.
    static QString UnknownArgument(const QStringList& arguments);
    // The text of "--help".
    static QString UsageText();

protected:
    // Another instance of the main program runs (Corewell's check with 0).
    virtual bool IsSuiteRunning();
    virtual bool SocketInit();
    virtual bool OleInit();
    // Runs the bar modally; returns the quit code or 0.
    virtual int RunBar();

private:
    QStringList m_arguments;
    int m_exitCode = 0;
};
