#include "platform/smalltext.h"

#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace halv {

namespace {

// The heap block for size characters, in the allocator's own steps (16-byte
// chunks less an 8-byte header), so that a text a little longer or shorter
// than before keeps its block. Blocks are never smaller than this for the
// size a text holds, which is all a text needs to know of its capacity.
constexpr size_t BlockSize(size_t size)
{
    return (size + 8 + 15) / 16 * 16 - 8;
}

static_assert(BlockSize(15) == 24 && BlockSize(24) == 24 && BlockSize(25) == 40 && BlockSize(40) == 40);

// memcpy/memmove with a count of 0 still want valid pointers; a view with no
// characters may have none.
void CopyChars(char* to, const char* from, size_t n)
{
    if (n)
        std::memmove(to, from, n);
}

char* Allocate(size_t size)
{
    if (size > std::numeric_limits<uint32_t>::max())
        throw std::length_error("SmallText: text too long");
    return static_cast<char*>(::operator new(BlockSize(size)));
}

} // namespace

SmallText::SmallText(SmallText&& other) noexcept : SmallText()
{
    StealFrom(other);
}

SmallText& SmallText::operator=(const SmallText& other)
{
    if (this != &other)
        assign(other.view());
    return *this;
}

SmallText& SmallText::operator=(SmallText&& other) noexcept
{
    if (this != &other) {
        Release();
        StealFrom(other);
    }
    return *this;
}

void SmallText::AssignSlow(std::string_view text)
{
    const size_t n = text.size();
    if (n <= kInlineCapacity || (n == kInlineCapacity + 1 && FitsTag(text.back()))) {
        // The text may lie in the heap block about to go, or in m_bytes. A
        // 15th character lands in the tag, which it is.
        char copy[kInlineCapacity + 1];
        CopyChars(copy, text.data(), n);
        Release();
        CopyChars(m_bytes, copy, n);
        if (n <= kInlineCapacity)
            SetTag(static_cast<uint8_t>(n));
    } else if (OnHeap() && n <= BlockSize(HeapSize())) {
        // A longer text keeps its block while it fits.
        if (n <= 16)
            CopyShort(HeapData(), text.data(), n);
        else
            CopyChars(HeapData(), text.data(), n);
        SetHeapSize(static_cast<uint32_t>(n));
    } else {
        char* block = Allocate(n);
        CopyChars(block, text.data(), n);
        Release();
        SetHeap(block, static_cast<uint32_t>(n));
    }
}

void SmallText::append(std::string_view text)
{
    const size_t old = size();
    const size_t n = old + text.size();
    if (!OnHeap() && (n <= kInlineCapacity || (n == kInlineCapacity + 1 && FitsTag(text.empty() ? m_bytes[kTag] : text.back())))) {
        CopyChars(m_bytes + old, text.data(), text.size()); // a 15th character is the tag
        if (n <= kInlineCapacity)
            SetTag(static_cast<uint8_t>(n));
    } else if (OnHeap() && n <= BlockSize(old)) {
        CopyChars(HeapData() + old, text.data(), text.size());
        SetHeapSize(static_cast<uint32_t>(n));
    } else {
        // Both parts are copied before the old storage goes: text may lie in it.
        char* block = Allocate(n);
        const std::string_view current = view();
        CopyChars(block, current.data(), old);
        CopyChars(block + old, text.data(), text.size());
        Release();
        SetHeap(block, static_cast<uint32_t>(n));
    }
}

void SmallText::clear()
{
    Release();
}

void SmallText::SetHeap(char* data, uint32_t size) noexcept
{
    std::memcpy(m_bytes, &data, sizeof data);
    SetHeapSize(size);
    SetTag(kHeapMark);
}

void SmallText::SetHeapSize(uint32_t size) noexcept
{
    std::memcpy(m_bytes + sizeof(char*), &size, sizeof size);
}

void SmallText::Release() noexcept
{
    if (OnHeap())
        ::operator delete(HeapData());
    SetTag(0);
}

void SmallText::StealFrom(SmallText& other) noexcept
{
    // Field by field: an owner may keep a byte of its own in the tail padding.
    std::memcpy(m_bytes, other.m_bytes, sizeof m_bytes);
    other.SetTag(0);
}

} // namespace halv
