/*
 * Guards the parameters of a history request with one recursive lock. Each accessor holds it for a
 * single field, so a caller that needs several fields to agree must hold Lock around the whole
 * sequence. The accessors can still be called inside it, because the same thread may take the lock
 * again.
 */
#include "controls/history/tnshistrequest.h"

namespace halv {

namespace {
template <typename T>
void SetUnder(std::recursive_mutex& lock, T& field, const T& value)
{
    std::lock_guard guard(lock);
    field = value;
}
// Returns by value: the copy is made while the guard is held, so a later set cannot alter what the
// caller received.
template <typename T>
T GetUnder(std::recursive_mutex& lock, const T& field)
{
    std::lock_guard guard(lock);
    return field;
}
} // namespace

void CTNSHistRequest::SetSymbol(const std::string& v) { SetUnder(m_lock, m_params.symbol, v); }
void CTNSHistRequest::SetDataDirection(const std::string& v) { SetUnder(m_lock, m_params.direction, v); }
void CTNSHistRequest::SetMaxDatapoints(int v) { SetUnder(m_lock, m_params.maxDatapoints, v); }
void CTNSHistRequest::SetInterval(int seconds) { SetUnder(m_lock, m_params.interval, seconds); }
void CTNSHistRequest::SetDays(int v) { SetUnder(m_lock, m_params.days, v); }
void CTNSHistRequest::SetBeginDate(const std::string& v) { SetUnder(m_lock, m_params.beginDate, v); }
void CTNSHistRequest::SetBeginTime(const std::string& v) { SetUnder(m_lock, m_params.beginTime, v); }
void CTNSHistRequest::SetBeginFilterTime(const std::string& v) { SetUnder(m_lock, m_params.beginFilterTime, v); }
void CTNSHistRequest::SetEndDate(const std::string& v) { SetUnder(m_lock, m_params.endDate, v); }
void CTNSHistRequest::SetEndTime(const std::string& v) { SetUnder(m_lock, m_params.endTime, v); }
void CTNSHistRequest::SetEndFilterTime(const std::string& v) { SetUnder(m_lock, m_params.endFilterTime, v); }

std::string CTNSHistRequest::GetSymbol() const { return GetUnder(m_lock, m_params.symbol); }

// Compares in place under the lock, so no string is built for the test.
bool CTNSHistRequest::HasSymbol(std::string_view symbol) const
{
    std::lock_guard guard(m_lock);
    return m_params.symbol == symbol;
}
std::string CTNSHistRequest::GetDataDirection() const { return GetUnder(m_lock, m_params.direction); }
std::string CTNSHistRequest::GetBeginDate() const { return GetUnder(m_lock, m_params.beginDate); }
std::string CTNSHistRequest::GetBeginTime() const { return GetUnder(m_lock, m_params.beginTime); }
std::string CTNSHistRequest::GetBeginFilterTime() const { return GetUnder(m_lock, m_params.beginFilterTime); }
std::string CTNSHistRequest::GetEndDate() const { return GetUnder(m_lock, m_params.endDate); }
std::string CTNSHistRequest::GetEndTime() const { return GetUnder(m_lock, m_params.endTime); }
std::string CTNSHistRequest::GetEndFilterTime() const { return GetUnder(m_lock, m_params.endFilterTime); }
int CTNSHistRequest::GetMaxDatapoints() const { return GetUnder(m_lock, m_params.maxDatapoints); }
int CTNSHistRequest::GetInterval() const { return GetUnder(m_lock, m_params.interval); }
int CTNSHistRequest::GetDays() const { return GetUnder(m_lock, m_params.days); }

// The caller must already hold m_lock, as none is taken here. kHTT and kHIT keep all six texts,
// kHTD and kHID keep only the filter times, kHDT keeps only the two dates, and other types lose
// all six. Symbol, direction and the numeric fields are left alone.
void CTNSHistRequest::ClearUnusedLocked(int type)
{
    const bool ranged = type == kHTT || type == kHIT || type == kHDT;
    const bool filtered = type == kHTD || type == kHTT || type == kHID || type == kHIT;
    if (!ranged) {
        m_params.beginDate.clear();
        m_params.beginTime.clear();
        m_params.endDate.clear();
        m_params.endTime.clear();
    }
    // kHDT counts as ranged, so the block above spared its dates; its times of day still have to
    // go.
    if (type == kHDT) {
        m_params.beginTime.clear();
        m_params.endTime.clear();
    }
    if (!filtered) {
        m_params.beginFilterTime.clear();
        m_params.endFilterTime.clear();
    }
}

} // namespace halv
