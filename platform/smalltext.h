#pragma once

// A text for records that keep many short texts: up to 14 characters sit in
// the object itself, and 15 when the last is not a control character below
// 15 (a time with microseconds, on every quote line); longer ones in an owned
// heap block. It uses 15 of its 16 bytes; the last is tail padding, so an
// owner that holds it as a [[no_unique_address]] member can keep one byte of
// its own there. Characters are counted, not terminated: a text may hold NULs.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace halv {

class alignas(8) SmallText {
public:
    static constexpr size_t kInlineCapacity = 14;

    // From any text a string_view can be made of, as a std::string is.
    template <class T>
    static constexpr bool kIsText = std::is_convertible_v<const T&, std::string_view>
                                    && !std::is_same_v<std::remove_cvref_t<T>, SmallText>;

    SmallText() noexcept : m_bytes{} {}
    template <class T>
        requires kIsText<T>
    SmallText(const T& text) : SmallText()
    {
        assign(text);
    }
    SmallText(const SmallText& other) : SmallText() { assign(other.view()); }
    SmallText(SmallText&& other) noexcept;
    ~SmallText() { Release(); }

    SmallText& operator=(const SmallText& other);
    SmallText& operator=(SmallText&& other) noexcept;
    // text may point into this text.
    template <class T>
        requires kIsText<T>
    SmallText& operator=(const T& text)
    {
        assign(text);
        return *this;
    }
    void assign(std::string_view text)
    {
        // Most texts of a record are short and stay short from line to line.
        const size_t n = text.size();
        if (!OnHeap() && (n <= kInlineCapacity || (n == kInlineCapacity + 1 && FitsTag(text.back())))) {
            CopyShort(m_bytes, text.data(), n); // a 15th character is the tag
            if (n <= kInlineCapacity)
                SetTag(static_cast<uint8_t>(n));
        } else {
            AssignSlow(text);
        }
    }
    SmallText& operator+=(std::string_view text)
    {
        append(text);
        return *this;
    }
    void append(std::string_view text);
    void clear();

    std::string_view view() const noexcept
    {
        return OnHeap() ? std::string_view(HeapData(), HeapSize()) : std::string_view(m_bytes, InlineSize());
    }
    operator std::string_view() const noexcept { return view(); }
    std::string str() const { return std::string(view()); }
    size_t size() const noexcept { return OnHeap() ? HeapSize() : InlineSize(); }
    bool empty() const noexcept { return Tag() == 0; }
    bool onHeap() const noexcept { return OnHeap(); }

    friend bool operator==(const SmallText& a, const SmallText& b) noexcept { return a.view() == b.view(); }
    template <class T>
        requires kIsText<T>
    friend bool operator==(const SmallText& a, const T& b) noexcept
    {
        return a.view() == std::string_view(b);
    }

private:
    // The last of m_bytes, the tag, is the inline length (0 to 14), or
    // kHeapMark with the block's address and size in the others (an empty
    // text is never on the heap), or else the 15th of 15 inline characters.
    static constexpr size_t kTag = kInlineCapacity;
    static constexpr uint8_t kHeapMark = 0xFF;

    uint8_t Tag() const noexcept { return static_cast<uint8_t>(m_bytes[kTag]); }
    void SetTag(uint8_t tag) noexcept { m_bytes[kTag] = static_cast<char>(tag); }
    bool OnHeap() const noexcept { return Tag() == kHeapMark; }
    size_t InlineSize() const noexcept { return Tag() <= kInlineCapacity ? Tag() : kInlineCapacity + 1; }
    // A 15th character that no tag of another meaning reads as.
    static bool FitsTag(char c) noexcept
    {
        return static_cast<uint8_t>(c) > kInlineCapacity && static_cast<uint8_t>(c) != kHeapMark;
    }
    // Up to 16 characters, all read before any is written (from may overlap
    // to), without a call for the common lengths.
    static void CopyShort(char* to, const char* from, size_t n) noexcept
    {
        if (n >= 8) {
            uint64_t head, tail;
            std::memcpy(&head, from, 8);
            std::memcpy(&tail, from + n - 8, 8);
            std::memcpy(to, &head, 8);
            std::memcpy(to + n - 8, &tail, 8);
        } else if (n >= 4) {
            uint32_t head, tail;
            std::memcpy(&head, from, 4);
            std::memcpy(&tail, from + n - 4, 4);
            std::memcpy(to, &head, 4);
            std::memcpy(to + n - 4, &tail, 4);
        } else if (n > 0) {
            const char first = from[0], middle = from[n / 2], last = from[n - 1];
            to[0] = first;
            to[n / 2] = middle;
            to[n - 1] = last;
        }
    }
    void AssignSlow(std::string_view text);
    char* HeapData() const noexcept
    {
        char* data;
        std::memcpy(&data, m_bytes, sizeof data);
        return data;
    }
    uint32_t HeapSize() const noexcept
    {
        uint32_t size;
        std::memcpy(&size, m_bytes + sizeof(char*), sizeof size);
        return size;
    }
    void SetHeap(char* data, uint32_t size) noexcept;
    void SetHeapSize(uint32_t size) noexcept;
    // Frees the heap block, if any; leaves the text empty and inline.
    void Release() noexcept;
    // Copies from other's storage, which is not this text's.
    void StealFrom(SmallText& other) noexcept;

    char m_bytes[kInlineCapacity + 1];
};

static_assert(sizeof(SmallText) == 16 && sizeof(char*) + sizeof(uint32_t) <= SmallText::kInlineCapacity);

} // namespace halv
