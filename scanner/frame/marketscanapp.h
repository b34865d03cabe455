#pragma once

#include <QObject>
#include <memory>

namespace halv::scan {

class CMainFrame;
class CMarketScanDoc;

// The scanner program: one document and its frame. The program ends when
// the frame closes or when the document asks to end it.
class CMarketScanApp : public QObject {
    Q_OBJECT
public:
    CMarketScanApp();
    ~CMarketScanApp() override;

    // False when the settings cannot be used or the level-1 link could not
    // be made: the program ends.
    bool InitInstance();
    // InitInstance, the event loop and the end; the exit status.
    int Run();

    CMainFrame* Frame() const { return m_frame.get(); }
    CMarketScanDoc* Document() const { return m_doc.get(); }

    // SIGTERM, SIGHUP or SIGINT: the program's own end, with nobody to
    // answer. Every loop unwinds and the windows save their settings as at
    // their close; the status is 0.
    void OnEndSignal(int signal);

private:
    void Exit(int code);

    std::unique_ptr<CMarketScanDoc> m_doc;
    std::unique_ptr<CMainFrame> m_frame;
    bool m_exitRequested = false;
    int m_status = 0;
};

} // namespace halv::scan
