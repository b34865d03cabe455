#pragma once

// The parameters of one history request, the first part of every trade store
// and of every chart's record. Every access takes the record's lock; the
// store and its window take the same lock around longer sequences.

#include "controls/history/historyprotocol.h"

#include <mutex>
#include <string>
#include <string_view>

namespace halv {

class CTNSHistRequest {
public:
    CTNSHistRequest() = default;
    CTNSHistRequest(const CTNSHistRequest&) = delete;
    CTNSHistRequest& operator=(const CTNSHistRequest&) = delete;

    void SetSymbol(const std::string& v);
    void SetDataDirection(const std::string& v);
    void SetMaxDatapoints(int v);
    void SetInterval(int seconds);
    void SetDays(int v);
    void SetBeginDate(const std::string& v);
    void SetBeginTime(const std::string& v);
    void SetBeginFilterTime(const std::string& v);
    void SetEndDate(const std::string& v);
    void SetEndTime(const std::string& v);
    void SetEndFilterTime(const std::string& v);

    std::string GetSymbol() const;
    // Whether the request is for this symbol (no copy: asked of every live line).
    bool HasSymbol(std::string_view symbol) const;
    std::string GetDataDirection() const;
    std::string GetBeginDate() const;
    std::string GetBeginTime() const;
    std::string GetBeginFilterTime() const;
    std::string GetEndDate() const;
    std::string GetEndTime() const;
    std::string GetEndFilterTime() const;
    int GetMaxDatapoints() const;
    int GetInterval() const;
    int GetDays() const;

    void Lock() const { m_lock.lock(); }
    void Unlock() const { m_lock.unlock(); }

protected:
    // The request part as the protocol takes it (type left to the store).
    HistoryRequestParams ParamsLocked() const { return m_params; }
    // Empties the texts a request of this type does not send, so that stale
    // end bounds of an earlier date-range request cannot close a live one.
    void ClearUnusedLocked(int type);

    mutable std::recursive_mutex m_lock;
    HistoryRequestParams m_params;
};

} // namespace halv
