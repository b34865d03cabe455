#pragma once

// The process's holder of the chart request thread: started with the first
// chart, stopped with the last. The windows add, send, remove and release
// their records through it; it reports a lost feed link once per thread, for
// the windows to show their data as stale.

#include <QObject>

#include <memory>

namespace halv::chart {

class CChartHistRequest;
class CChartRequestManagerThread;

class CChartRequestManager : public QObject {
    Q_OBJECT
public:
    explicit CChartRequestManager(QObject* parent = nullptr);
    ~CChartRequestManager() override;

    // The one manager of the process.
    static CChartRequestManager& Instance();

    // Ports in place of the registry's for the next thread; 0 keeps the registry's.
    void SetPorts(unsigned short level1, unsigned short lookup);

    // Creates and starts the thread when there is none.
    void StartThread();
    // Asks the thread to end until it has, then forgets it; the records
    // released to it are freed.
    void StopThread();
    bool HasThread() const { return m_thread != nullptr; }
    CChartRequestManagerThread* Thread() const { return m_thread.get(); }

    // Forwarded to the thread; nothing without one.
    void SendHistoryRequest(CChartHistRequest* record);
    void AddRequest(CChartHistRequest* record);
    void RemoveRequest(CChartHistRequest* record);
    // The window is done with its record (and has removed it): the thread
    // frees it, or this call when no thread runs.
    void Release(CChartHistRequest* record);

    // The thread's links failed or were lost; false again with a new thread.
    bool IsLinkLost() const;

signals:
    void LinkLost();

private:
    std::unique_ptr<CChartRequestManagerThread> m_thread;
    unsigned short m_level1Port = 0, m_lookupPort = 0;
};

} // namespace halv::chart
