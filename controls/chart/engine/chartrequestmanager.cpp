/*
 * Passes each chart record's calls on to the request thread that serves it. JoinThread takes a
 * thread from m_threads, which makes new ones through MakeThread, and Bind ties a record to it;
 * later calls find the thread in m_bound, or use the current one for an unbound record. Release
 * ends the tie and gives the record away. No lock guards m_bound here, so these methods belong on
 * one thread.
 */
#include "controls/chart/engine/chartrequestmanager.h"

#include "controls/chart/engine/charthistrequest.h"
#include "controls/chart/engine/chartconstants.h"
#include "controls/chart/engine/chartrequestmanagerthread.h"

namespace halv::chart {

CChartRequestManager::CChartRequestManager(QObject* parent)
    : QObject(parent), m_threads([this] { return MakeThread(); }, chart::kStopWaitMs)
{
}

CChartRequestManager::~CChartRequestManager() { StopThread(); }

CChartRequestManager& CChartRequestManager::Instance()
{
    // Never destroyed: a chart left open when the program ends would have its
    // thread stopped after the application's message queues are gone, and
    // that wait would never end. The process's end takes the thread.
    static auto* manager = new CChartRequestManager;
    return *manager;
}

void CChartRequestManager::SetPorts(unsigned short level1, unsigned short lookup)
{
    // MakeThread reads the ports, so they must be set before a thread is made; this call does not
    // pass them to threads already running.
    m_level1Port = level1;
    m_lookupPort = lookup;
}

std::unique_ptr<CFeedRequestThread> CChartRequestManager::MakeThread()
{
    auto thread = std::make_unique<CChartRequestManagerThread>();
    thread->SetPorts(m_level1Port, m_lookupPort);
    connect(thread.get(), &CChartRequestManagerThread::LinkLost, this, &CChartRequestManager::LinkLost);
    connect(thread.get(), &CChartRequestManagerThread::QuietChanged, this, &CChartRequestManager::QuietChanged);
    // Started last, so that the ports are in place when it runs and none of its signals is sent
    // before the connections exist.
    thread->start();
    return thread;
}

CChartRequestManagerThread* CChartRequestManager::JoinThread()
{
    // The cast holds because MakeThread, the maker given to m_threads, builds only this class.
    return static_cast<CChartRequestManagerThread*>(m_threads.Join());
}

void CChartRequestManager::LeaveThread(CChartRequestManagerThread* thread)
{
    // Bindings to the thread stay in m_bound; only Release and StopThread take entries out.
    m_threads.Leave(thread);
}

void CChartRequestManager::Bind(const CChartHistRequest* record, CChartRequestManagerThread* thread)
{
    // Binding a record again replaces its former thread.
    if (record && thread)
        m_bound[record] = thread;
}

void CChartRequestManager::StartThread()
{
    m_threads.Ensure();
}

void CChartRequestManager::StopThread()
{
    m_threads.StopAll();
    // The bindings name threads that have been stopped, so they must not be looked up again.
    m_bound.clear();
}

CChartRequestManagerThread* CChartRequestManager::Thread() const
{
    return static_cast<CChartRequestManagerThread*>(m_threads.Current());
}

CChartRequestManagerThread* CChartRequestManager::ThreadOf(const CChartHistRequest* record) const
{
    auto it = m_bound.find(record);
    // May be null when no thread is current, so callers test the result.
    return it != m_bound.end() ? it->second : Thread();
}

void CChartRequestManager::SendHistoryRequest(CChartHistRequest* record)
{
    // Without a thread the call does nothing and the caller is not told.
    if (CChartRequestManagerThread* thread = ThreadOf(record))
        thread->SendHistoryRequest(record);
}

void CChartRequestManager::AddRequest(CChartHistRequest* record)
{
    if (CChartRequestManagerThread* thread = ThreadOf(record))
        thread->AddRequest(record);
}

void CChartRequestManager::RemoveRequest(CChartHistRequest* record)
{
    if (CChartRequestManagerThread* thread = ThreadOf(record))
        thread->RemoveRequest(record);
}

void CChartRequestManager::Release(CChartHistRequest* record)
{
    // Looked up before the binding is erased; afterwards ThreadOf would return the current thread,
    // which may not be the one serving this record.
    CChartRequestManagerThread* thread = ThreadOf(record);
    // Entries are keyed by address, so a stale one could tie a later record at the same address to
    // the old thread.
    m_bound.erase(record);
    // The caller gives up the record either way: the thread takes it over, or with no thread to do
    // so it is deleted here.
    if (thread)
        thread->Release(record);
    else
        delete record;
}

bool CChartRequestManager::IsLinkLost() const
{
    const CChartRequestManagerThread* thread = Thread();
    return thread && thread->IsLinkLost();
}

bool CChartRequestManager::IsLinkLost(const CChartHistRequest* record) const
{
    const CChartRequestManagerThread* thread = ThreadOf(record);
    return thread && thread->IsLinkLost();
}

int CChartRequestManager::QuietSeconds(const CChartHistRequest* record) const
{
    // A null record asks about the current thread.
    const CChartRequestManagerThread* thread = record ? ThreadOf(record) : Thread();
    return thread ? thread->QuietSeconds() : 0;
}

} // namespace halv::chart
