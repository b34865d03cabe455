#pragma once

// Counts the items of a list file's values that the readers skip, while it
// lives, on its thread; the file manager holds one over a whole read so the
// user hears of the losses once, not only the log.

namespace halv {

class CSkippedItems {
public:
    CSkippedItems();
    ~CSkippedItems();
    CSkippedItems(const CSkippedItems&) = delete;
    CSkippedItems& operator=(const CSkippedItems&) = delete;

    int Count() const { return m_count; }
    // Adds to the innermost tally of this thread, if any.
    static void Add(int count);

private:
    int m_count = 0;
    CSkippedItems* m_outer;
};

} // namespace halv
