/*
 * Hands out ids for message names. The name's hash picks a starting id and registerName walks
 * upward from it to a free one, while two maps, changed together under one mutex, answer both
 * directions.
 */
#include "platform/messagenametable.h"

namespace halv {

namespace {
constexpr MsgId kSlots = kLastRegisteredMessage - kFirstRegisteredMessage + 1;
}

MessageNameTable& MessageNameTable::process()
{
    // Never deleted, so it stays usable while other statics are destroyed.
    static auto* table = new MessageNameTable;
    return *table;
}

MsgId MessageNameTable::preferredId(const QString& name)
{
    // FNV-1a over the UTF-8 of the case-folded name: the same in every process.
    std::uint32_t h = 2166136261u;
    for (const char c : name.toCaseFolded().toUtf8()) {
        // Without the cast, bytes above 0x7f could sign-extend and change the hash.
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return kFirstRegisteredMessage + h % kSlots;
}

MsgId MessageNameTable::registerName(const QString& name)
{
    if (name.isEmpty())
        return 0;
    const QString key = name.toCaseFolded();
    std::lock_guard lock(m_mutex);
    if (auto it = m_ids.constFind(key); it != m_ids.constEnd())
        return *it;
    MsgId id = preferredId(name);
    for (MsgId tries = 0; tries < kSlots; ++tries) {
        if (!m_names.contains(id)) {
            m_ids.insert(key, id);
            m_names.insert(id, name);
            return id;
        }
        // Wraps round, so each id is tried once before giving up.
        id = id == kLastRegisteredMessage ? kFirstRegisteredMessage : id + 1;
    }
    return 0;
}

QString MessageNameTable::name(MsgId id) const
{
    std::lock_guard lock(m_mutex);
    return m_names.value(id);
}

} // namespace halv
