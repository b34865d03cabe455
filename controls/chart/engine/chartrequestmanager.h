#pragma once

// The process's holder of the chart request threads: a thread starts with
// the first chart and stops with the last chart opened on it; a chart opened
// while the current thread's links are down gets a new one (its links are
// never made again), and the old one keeps serving the charts opened on it.
// The windows add, send, remove and release their records through it, each
// on its own thread; a thread reports a lost feed link once, for its windows
// to show their data as stale.

#include "controls/history/requestthreadroster.h"

#include <QObject>

#include <unordered_map>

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

    // A chart window's thread, counted for it: the current one, or a new one
    // when there is none or its links are down. Null when none could start.
    CChartRequestManagerThread* JoinThread();
    // The window has released its record: its thread's last window ends it.
    void LeaveThread(CChartRequestManagerThread* thread);
    // The record's calls go to that thread from now on.
    void Bind(const CChartHistRequest* record, CChartRequestManagerThread* thread);

    // For a user that is no window (a tool): makes the current thread when
    // there is none or its links are down.
    void StartThread();
    // Asks every thread to end until it has, then forgets it; the records
    // released to them are freed.
    void StopThread();
    bool HasThread() const { return m_threads.Count() > 0; }
    int ThreadCount() const { return m_threads.Count(); }
    // The newest thread, which the next chart joins while its links hold;
    // null when none runs.
    CChartRequestManagerThread* Thread() const;

    // Forwarded to the record's thread (or the current one); nothing without one.
    void SendHistoryRequest(CChartHistRequest* record);
    void AddRequest(CChartHistRequest* record);
    void RemoveRequest(CChartHistRequest* record);
    // The window is done with its record (and has removed it): its thread
    // frees it, or this call when there is none.
    void Release(CChartHistRequest* record);

    // The current thread's links failed or were lost; false again with a new thread.
    bool IsLinkLost() const;
    // The links of the record's thread (or the current one) failed or were lost.
    bool IsLinkLost(const CChartHistRequest* record) const;
    // Seconds the feed of the current thread (or the record's) has left a
    // question unanswered; 0 while it answers.
    int QuietSeconds(const CChartHistRequest* record = nullptr) const;

signals:
    // A thread's links failed or were lost (once per thread).
    void LinkLost();
    // A thread's feed left its question unanswered, or answers again.
    void QuietChanged();

private:
    CChartRequestManagerThread* ThreadOf(const CChartHistRequest* record) const;
    std::unique_ptr<CFeedRequestThread> MakeThread();

    CRequestThreadRoster m_threads;
    std::unordered_map<const CChartHistRequest*, CChartRequestManagerThread*> m_bound;
    unsigned short m_level1Port = 0, m_lookupPort = 0;
};

} // namespace halv::chart
