#include "Common/Common.Arena.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace detail {

// Each piece starts with the arena it came from (nil: the heap).
class TArena {
public:
    static constexpr size_t FirstBlock = 64 * 1024, LargestBlock = 4 * 1024 * 1024;

    void* Allocate(size_t size)
    {
        size = (size + sizeof(void*) + 7) & ~size_t(7);
        if (size > size_t(FEnd - FNext))
            AddBlock(size);
        auto** piece = reinterpret_cast<TArena**>(FNext);
        FNext += size;
        *piece = this;
        ++FMadeHere;
        return piece + 1;
    }

    // While a reader fills it, nothing of the arena is on another thread yet.
    bool Reading() const { return FReading; }
    void ReleaseHere() noexcept { --FMadeHere; }
    void Release(int64_t count) noexcept
    {
        if (FLive.fetch_sub(count, std::memory_order_acq_rel) == count)
            delete this;
    }
    // The reader's scope ends: what it made is counted where every thread
    // sees it, and the scope's own hold goes.
    void EndRead() noexcept
    {
        FReading = false;
        FLive.fetch_add(FMadeHere, std::memory_order_relaxed);
        FMadeHere = 0;
        Release(1);
    }

    void SetOwner(const void* owner) { FOwner = owner; }
    void Touch() noexcept { FTouched.store(true, std::memory_order_relaxed); }
    // All but one of the live pieces go, those an open batch has counted too.
    bool ReleaseTree(const void* owner) noexcept
    {
        if (FOwner != owner || FTouched.load(std::memory_order_relaxed) || FReading)
            return false;
        const int64_t live = FLive.load(std::memory_order_acquire);
        if (live > 1)
            FLive.fetch_sub(live - 1, std::memory_order_acq_rel);
        return true;
    }

    ~TArena()
    {
        for (TBlock* block = FBlocks; block;) {
            TBlock* next = block->Next;
            std::free(block);
            block = next;
        }
    }

private:
    // The block's bytes follow its header; a piece is 8-aligned, as the header is.
    struct TBlock {
        TBlock* Next;
        char* Bytes() { return reinterpret_cast<char*>(this + 1); }
    };
    static_assert(sizeof(TBlock) % 8 == 0);

    void AddBlock(size_t size)
    {
        FBlockSize = FBlocks ? std::min(FBlockSize * 2, LargestBlock) : FirstBlock;
        const size_t bytes = std::max(FBlockSize, size);
        auto* block = static_cast<TBlock*>(std::malloc(sizeof(TBlock) + bytes));
        if (!block)
            throw std::bad_alloc();
        block->Next = FBlocks;
        FBlocks = block;
        FNext = block->Bytes();
        FEnd = FNext + bytes;
    }

    std::atomic<int64_t> FLive{1};
    std::atomic<bool> FTouched{false};
    const void* FOwner = nullptr;
    int64_t FMadeHere = 0;
    bool FReading = true;
    TBlock* FBlocks = nullptr;
    char* FNext = nullptr;
    char* FEnd = nullptr;
    size_t FBlockSize = 0;
};

} // namespace detail

namespace {

thread_local detail::TArena* ReadingArena = nullptr;

// The frees of an open batch, counted for one arena at a time.
struct TReleaseBatch {
    int Depth = 0;
    detail::TArena* Arena = nullptr;
    int64_t Count = 0;

    void Flush() noexcept
    {
        if (Arena)
            Arena->Release(Count);
        Arena = nullptr;
        Count = 0;
    }
};
thread_local TReleaseBatch Batch;

detail::TArena*& ArenaOf(void* p) { return static_cast<detail::TArena**>(p)[-1]; }

} // namespace

void* ArenaAllocate(size_t size)
{
    if (size > size_t(PTRDIFF_MAX) - 16)
        throw std::bad_alloc(); // no block or heap piece can hold it, and the rounding would wrap
    if (ReadingArena)
        return ReadingArena->Allocate(size);
    auto** piece = static_cast<detail::TArena**>(std::malloc(size + sizeof(void*)));
    if (!piece)
        throw std::bad_alloc();
    *piece = nullptr;
    return piece + 1;
}

void ArenaRelease(void* p) noexcept
{
    if (!p)
        return;
    detail::TArena* arena = ArenaOf(p);
    if (!arena)
        std::free(&ArenaOf(p));
    else if (arena->Reading())
        arena->ReleaseHere();
    else if (Batch.Depth == 0)
        arena->Release(1);
    else {
        if (arena != Batch.Arena) {
            Batch.Flush();
            Batch.Arena = arena;
        }
        ++Batch.Count;
    }
}

detail::TArena* ArenaReading() { return ReadingArena; }

void ArenaSetOwner(const void* owner)
{
    if (ReadingArena)
        ReadingArena->SetOwner(owner);
}

void ArenaTouch(detail::TArena* arena) noexcept
{
    if (arena)
        arena->Touch();
}

void ArenaTouchOf(const void* piece) noexcept
{
    if (piece)
        ArenaTouch(ArenaOf(const_cast<void*>(piece)));
}

bool ArenaReleaseTree(const void* owner, const void* last) noexcept
{
    if (!last)
        return false;
    detail::TArena* arena = ArenaOf(const_cast<void*>(last));
    if (!arena)
        return false;
    if (!arena->ReleaseTree(owner))
        return false;
    if (Batch.Arena == arena) {
        Batch.Arena = nullptr;
        Batch.Count = 0;
    }
    return true;
}

char* ArenaRoom(size_t size)
{
    // Never released on its own: the arena's last object takes it along.
    char* room = static_cast<char*>(ReadingArena->Allocate(size));
    ReadingArena->ReleaseHere();
    return room;
}

std::string_view ArenaKeep(std::string_view bytes)
{
    if (!ReadingArena || bytes.empty())
        return bytes;
    char* copy = ArenaRoom(bytes.size());
    std::memcpy(copy, bytes.data(), bytes.size());
    return {copy, bytes.size()};
}

TArenaScope::TArenaScope() : FArena(new detail::TArena), FOuter(ReadingArena) { ReadingArena = FArena; }

TArenaScope::~TArenaScope()
{
    ReadingArena = FOuter;
    FArena->EndRead();
}

TArenaReleaseBatch::TArenaReleaseBatch() { ++Batch.Depth; }

TArenaReleaseBatch::~TArenaReleaseBatch()
{
    if (--Batch.Depth == 0)
        Batch.Flush();
}
