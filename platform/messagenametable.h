#pragma once

// Names of registered window messages and their ids. An id follows from a
// stable hash of the case-folded name, moving to the next free id on a
// collision, so every process gives a name the same id unless two of its
// names collide.

#include "platform/windowmessages.h"

#include <QHash>
#include <QString>
#include <mutex>

namespace halv {

class MessageNameTable {
public:
    static MessageNameTable& process();

    // 0 for an empty name or a full table.
    MsgId registerName(const QString& name);
    QString name(MsgId id) const;

    // Where a name's search for an id starts.
    static MsgId preferredId(const QString& name);

private:
    mutable std::mutex m_mutex;
    QHash<QString, MsgId> m_ids;   // case-folded name -> id
    QHash<MsgId, QString> m_names; // id -> name as first registered
};

} // namespace halv
