#include "controls/chart/engine/chartrequestmanager.h"

#include "controls/chart/engine/charthistrequest.h"
#include "controls/chart/engine/chartconstants.h"
#include "controls/chart/engine/chartrequestmanagerthread.h"

namespace halv::chart {

CChartRequestManager::CChartRequestManager(QObject* parent) : QObject(parent) {}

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
    m_level1Port = level1;
    m_lookupPort = lookup;
}

void CChartRequestManager::StartThread()
{
    if (m_thread)
        return;
    m_thread = std::make_unique<CChartRequestManagerThread>();
    m_thread->SetPorts(m_level1Port, m_lookupPort);
    connect(m_thread.get(), &CChartRequestManagerThread::LinkLost, this, &CChartRequestManager::LinkLost);
    m_thread->start();
}

void CChartRequestManager::StopThread()
{
    if (!m_thread)
        return;
    while (!m_thread->isFinished()) {
        m_thread->postThreadMessage(WM_QUIT);
        m_thread->wait(chart::kStopWaitMs);
    }
    m_thread.reset();
}

void CChartRequestManager::SendHistoryRequest(CChartHistRequest* record)
{
    if (m_thread)
        m_thread->SendHistoryRequest(record);
}

void CChartRequestManager::AddRequest(CChartHistRequest* record)
{
    if (m_thread)
        m_thread->AddRequest(record);
}

void CChartRequestManager::RemoveRequest(CChartHistRequest* record)
{
    if (m_thread)
        m_thread->RemoveRequest(record);
}

void CChartRequestManager::Release(CChartHistRequest* record)
{
    if (m_thread)
        m_thread->Release(record);
    else
        delete record;
}

bool CChartRequestManager::IsLinkLost() const { return m_thread && m_thread->IsLinkLost(); }

} // namespace halv::chart
