#pragma once
// The memory of a document model that a reader builds: while a reader runs on
// a thread, the objects made there are carved from one arena of large blocks,
// which goes back in one piece when the last of them is freed. Objects made
// at any other time come from the heap. Either way an object is freed on its
// own, in any order and on any thread, and a node moved to another tree keeps
// its arena alive; so the bytes a reader copies into the arena stay valid for
// every object carved beside them.
#include <cstddef>
#include <new>
#include <string_view>

namespace detail {
class TArena;
}

// `size` bytes at an 8-byte boundary, from the running reader's arena or the
// heap; ArenaRelease gives them back.
void* ArenaAllocate(size_t size);
void ArenaRelease(void* p) noexcept;

// A copy of `bytes` that lives as long as anything carved from the running
// reader's arena; the bytes themselves when no reader runs.
std::string_view ArenaKeep(std::string_view bytes);
// Room for `size` bytes that live as long as the running reader's arena
// (a reader must run).
char* ArenaRoom(size_t size);

// A tree whose reader ran at one node with nothing below it holds all that
// its arena holds, but the node and what the node holds from elsewhere; while
// that stays so, the tree can go without a visit to each of its nodes.
// The arena of the running reader (nil: none).
detail::TArena* ArenaReading();
// The running reader's arena holds only the tree below `owner`.
void ArenaSetOwner(const void* owner);
// The arena's pieces may hold what a release of the whole would lose (bytes
// on the heap, a node from elsewhere), or a node of it went to another tree.
void ArenaTouch(detail::TArena* arena) noexcept;
// The same for the arena of a piece from ArenaAllocate (nothing for one
// from the heap).
void ArenaTouchOf(const void* piece) noexcept;
// When `last`, a piece of the arena whose tree `owner` holds, lies in an
// arena untouched since its read, releases all of its other pieces at once
// and returns true; `last` is then released as usual, taking the arena
// along. False, releasing nothing, otherwise.
bool ArenaReleaseTree(const void* owner, const void* last) noexcept;

// Makes a new arena current on this thread while it lives (readers nest).
class TArenaScope {
public:
    TArenaScope();
    ~TArenaScope();
    TArenaScope(const TArenaScope&) = delete;
    TArenaScope& operator=(const TArenaScope&) = delete;

private:
    detail::TArena* FArena;
    detail::TArena* FOuter;
};

// Frees made on this thread while it lives count down their arenas when the
// outermost one ends, not one by one.
class TArenaReleaseBatch {
public:
    TArenaReleaseBatch();
    ~TArenaReleaseBatch();
    TArenaReleaseBatch(const TArenaReleaseBatch&) = delete;
    TArenaReleaseBatch& operator=(const TArenaReleaseBatch&) = delete;
};

// The allocator of a container inside a model object, so that its items are
// carved beside the object while a reader runs.
template <class T>
struct TArenaAllocator {
    using value_type = T;
    TArenaAllocator() = default;
    template <class U>
    TArenaAllocator(const TArenaAllocator<U>&) noexcept
    {
    }
    T* allocate(size_t n) { return static_cast<T*>(ArenaAllocate(n * sizeof(T))); }
    void deallocate(T* p, size_t) noexcept { ArenaRelease(p); }
    friend bool operator==(const TArenaAllocator&, const TArenaAllocator&) { return true; }
};

// Class-wide operators for the objects of a model.
#define DECLARE_ARENA_OBJECT                                                \
    static void* operator new(size_t size) { return ArenaAllocate(size); } \
    static void operator delete(void* p) noexcept { ArenaRelease(p); }
