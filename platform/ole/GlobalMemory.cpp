/*
 * Keeps the blocks in a process-wide map from handle to bytes, size and lock count, guarded by one
 * mutex. GlobalAllocCopy and GlobalBytes are built on the other calls, so they take the mutex anew
 * for each step and copy the bytes outside it.
 */
#include "platform/ole/GlobalMemory.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>

namespace {
struct TBlock {
    std::unique_ptr<Byte[]> Data;
    SIZE_T Size = 0;
    int Locks = 0;
};

struct TBlocks {
    std::mutex Lock;
    std::unordered_map<HGLOBAL, TBlock> Map;
    HGLOBAL Next = 0x4000;
};

TBlocks& Blocks()
{
    static TBlocks blocks;
    return blocks;
}
} // namespace

HGLOBAL GlobalAlloc(UINT, SIZE_T bytes)
{
    TBlock block;
    block.Data.reset(new (std::nothrow) Byte[bytes ? bytes : 1]());
    if (!block.Data)
        return 0;
    block.Size = bytes;
    TBlocks& b = Blocks();
    std::lock_guard guard(b.Lock);
    // The counter moves before it is used and never goes back: the first handle is 0x4004, the
    // next 0x4008, so 0 stays free to mean failure.
    const HGLOBAL mem = b.Next += 4;
    b.Map.emplace(mem, std::move(block));
    return mem;
}

void* GlobalLock(HGLOBAL mem)
{
    TBlocks& b = Blocks();
    std::lock_guard guard(b.Lock);
    auto it = b.Map.find(mem);
    if (it == b.Map.end() || it->second.Size == 0)
        return nullptr;
    ++it->second.Locks;
    return it->second.Data.get();
}

BOOL GlobalUnlock(HGLOBAL mem)
{
    TBlocks& b = Blocks();
    std::lock_guard guard(b.Lock);
    auto it = b.Map.find(mem);
    if (it == b.Map.end() || it->second.Locks == 0)
        return false;
    // After two GlobalLock calls the first unlock answers true (one left) and the second false.
    return --it->second.Locks > 0;
}

SIZE_T GlobalSize(HGLOBAL mem)
{
    TBlocks& b = Blocks();
    std::lock_guard guard(b.Lock);
    auto it = b.Map.find(mem);
    return it == b.Map.end() ? 0 : it->second.Size;
}

HGLOBAL GlobalFree(HGLOBAL mem)
{
    // Declared before the guard, so it is destroyed after the guard has released the mutex. The
    // lock count is not consulted: pointers from GlobalLock end here.
    std::unique_ptr<Byte[]> data; // freed outside the lock
    TBlocks& b = Blocks();
    std::lock_guard guard(b.Lock);
    auto it = b.Map.find(mem);
    if (it == b.Map.end())
        return mem;
    data = std::move(it->second.Data);
    b.Map.erase(it);
    return 0;
}

HGLOBAL GlobalAllocCopy(const void* data, SIZE_T bytes)
{
    if (bytes == 0)
        return 0;
    const HGLOBAL mem = GlobalAlloc(GHND, bytes);
    if (void* p = GlobalLock(mem)) {
        std::memcpy(p, data, bytes);
        GlobalUnlock(mem);
    }
    return mem;
}

TBytes GlobalBytes(HGLOBAL mem)
{
    TBytes bytes;
    if (const void* p = GlobalLock(mem)) {
        bytes.assign(static_cast<const Byte*>(p), GlobalSize(mem));
        GlobalUnlock(mem);
    }
    return bytes;
}
