#include "NUX/Base/NUX.FileFormats.XML.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <span>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include <sys/mman.h>

#include "NUX/Base/NUX.Utils.Stream.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/StringUtils.h"

IMPLEMENT_CLASS(TNUXXMLAttribute)
IMPLEMENT_CLASS(TNUXXMLAttributes)
IMPLEMENT_CLASS(TNUXXMLNode)
IMPLEMENT_CLASS(TNUXXMLDocument)

namespace {

AnsiString TypeName(std::string_view name)
{
    AnsiString result(name);
    result += "Type";
    return result;
}

// --- Date and time text ---

[[noreturn]] void RaiseUnexpectedToken(std::u16string_view text, size_t pos)
{
    UnicodeString token = pos < text.size() && text[pos] != 0 ? UnicodeString(1, text[pos]) : UnicodeString(u"#0");
    throw ENUXXMLUnexpectedToken(u"Unexpected token was founded (\"" + token + u"\" in \"" + UnicodeString(text) +
                                 u"\")");
}

class TDateTimeReader {
public:
    explicit TDateTimeReader(std::u16string_view text) : FText(text) {}

    bool At(char16_t c) const { return FPos < FText.size() && FText[FPos] == c; }
    bool Skip(char16_t c)
    {
        if (!At(c))
            return false;
        ++FPos;
        return true;
    }
    void Expect(char16_t c)
    {
        if (!Skip(c))
            RaiseUnexpectedToken(FText, FPos);
    }
    // Saturates far above every valid part, so that the composition rejects
    // the value instead of seeing it wrapped.
    Word Number(Integer* digits = nullptr)
    {
        Integer value = 0, count = 0;
        for (; FPos < FText.size() && FText[FPos] >= u'0' && FText[FPos] <= u'9'; ++FPos, ++count)
            value = std::min(value * 10 + (FText[FPos] - u'0'), 0xFFFF);
        if (digits)
            *digits = count;
        return Word(value);
    }
    // The milliseconds of a fraction's digits, to the nearest whole one.
    Integer Fraction()
    {
        double scale = 1000, ms = 0;
        for (; FPos < FText.size() && FText[FPos] >= u'0' && FText[FPos] <= u'9'; ++FPos) {
            scale /= 10;
            ms += (FText[FPos] - u'0') * scale;
        }
        return Integer(ms + 0.5);
    }
    void ExpectEnd() const
    {
        if (FPos < FText.size())
            RaiseUnexpectedToken(FText, FPos);
    }

private:
    std::u16string_view FText;
    size_t FPos = 0;
};

TDateTime ParseDateTime(std::u16string_view text)
{
    TDateTimeReader reader(text);
    Word year = reader.Number();
    reader.Expect(u'-');
    Word month = reader.Number();
    reader.Expect(u'-');
    Word day = reader.Number();
    Word hour = 0, minute = 0, second = 0;
    Integer ms = 0;
    if (reader.Skip(u'T')) {
        hour = reader.Number();
        reader.Expect(u':');
        minute = reader.Number();
        reader.Expect(u':');
        second = reader.Number();
        if (reader.Skip(u'.'))
            ms = reader.Fraction();
    }
    bool utc = false;
    Int64 offsetMinutes = 0;
    if (reader.Skip(u'Z'))
        utc = true;
    else if (reader.At(u'+') || reader.At(u'-')) {
        Int64 sign = reader.Skip(u'+') ? 1 : (reader.Skip(u'-'), -1);
        offsetMinutes = reader.Number() * 60;
        if (reader.Skip(u':'))
            offsetMinutes += reader.Number();
        offsetMinutes *= sign;
        utc = true;
    }
    reader.ExpectEnd();
    TDateTime value = IncMilliSecond(EncodeDateTime(year, month, day, hour, minute, second, 0), ms);
    if (!utc)
        return value;
    return UTCToLocal(IncMilliSecond(value, -offsetMinutes * 60000));
}

void PutDigits(UnicodeString& out, Integer value, Integer width)
{
    char16_t digits[8];
    for (Integer i = width - 1; i >= 0; --i, value /= 10)
        digits[i] = char16_t(u'0' + value % 10);
    out.append(digits, size_t(width));
}

UnicodeString FormatDateTimeUTC(TDateTime value)
{
    Word y, m, d, h, n, s, ms;
    DecodeDateTime(LocalToUTC(value), y, m, d, h, n, s, ms);
    UnicodeString text;
    text.reserve(24);
    PutDigits(text, y, 4);
    text += u'-';
    PutDigits(text, m, 2);
    text += u'-';
    PutDigits(text, d, 2);
    text += u'T';
    PutDigits(text, h, 2);
    text += u':';
    PutDigits(text, n, 2);
    text += u':';
    PutDigits(text, s, 2);
    text += u'.';
    PutDigits(text, ms, 3);
    text += u'Z';
    return text;
}

} // namespace

// --- Storage ---

namespace detail {

// Objects start on this alignment, the arena they came from (nil for the
// heap) in the 8 bytes before them. The model's objects need no more.
constexpr size_t XMLAlignment = alignof(void*);
static_assert(alignof(TNUXXMLNode) <= XMLAlignment && alignof(TNUXXMLAttribute) <= XMLAlignment);

inline class TXMLArena*& ArenaOf(void* p) { return static_cast<TXMLArena**>(p)[-1]; }

#if defined(__SANITIZE_ADDRESS__)
constexpr bool AddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool AddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool AddressSanitizer = false;
#endif

// Arena blocks of the standard size, kept for the next documents up to a
// bound: handing them back to the heap costs more than reading a document.
class TXMLBlockPool {
public:
    struct alignas(std::max_align_t) TBlock {
        TBlock* Next;
        size_t Size;
    };
    static constexpr size_t BlockSize = 256 * 1024;

    static TXMLBlockPool& Instance()
    {
        static auto* pool = new TXMLBlockPool; // arenas may go after the statics
        return *pool;
    }
    TBlock* Take(size_t size)
    {
        if (size <= BlockSize) {
            std::lock_guard lock(FLock);
            if (FSpare) {
                --FSpareCount;
                return std::exchange(FSpare, FSpare->Next);
            }
            size = BlockSize;
        }
        // Mapped apart from the heap, whose small free chunks would all be
        // merged each time a large one goes back, and filled in at once, as
        // the block is used from end to end: a fault per page costs more.
        // Under the address sanitizer no block is kept, and each small read
        // would fill in a whole one.
        constexpr int populate = AddressSanitizer ? 0 : MAP_POPULATE;
        void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | populate, -1, 0);
        if (memory == MAP_FAILED)
            throw std::bad_alloc();
        auto* block = static_cast<TBlock*>(memory);
        block->Size = size;
        return block;
    }
    // Hands back a chain of blocks.
    void Give(TBlock* blocks)
    {
        std::lock_guard lock(FLock);
        while (blocks) {
            TBlock* block = std::exchange(blocks, blocks->Next);
            if (block->Size == BlockSize && FSpareCount < MaxSpareBlocks) {
                block->Next = FSpare;
                FSpare = block;
                ++FSpareCount;
            } else
                munmap(block, block->Size);
        }
    }

private:
    // 32 MB stays mapped for the next read, the model of a text of 4 MB or
    // so; a larger read pays for fresh pages rather than the program holding
    // more memory it may never use again. Under the address sanitizer every
    // block goes back, so that it sees a block used too long.
    static constexpr size_t MaxSpareBlocks = AddressSanitizer ? 0 : 128;
    std::mutex FLock;
    TBlock* FSpare = nullptr;
    size_t FSpareCount = 0;
};

// From the length and the first and last bytes, read as whole words.
inline size_t NameHash(std::string_view name)
{
    const char* p = name.data();
    const size_t n = name.size();
    uint64_t head = 0, tail = 0;
    if (n >= 8) {
        std::memcpy(&head, p, 8);
        std::memcpy(&tail, p + n - 8, 8);
    } else if (n >= 4) {
        uint32_t first, last;
        std::memcpy(&first, p, 4);
        std::memcpy(&last, p + n - 4, 4);
        head = first;
        tail = last;
    } else if (n > 0)
        head = Byte(p[0]) | Byte(p[n / 2]) << 8 | Byte(p[n - 1]) << 16;
    uint64_t hash = (head * 0x9E3779B97F4A7C15u) ^ (tail * 0xC2B2AE3D27D4EB4Fu) ^ n;
    return size_t(hash ^ hash >> 32);
}

// The one string of a short name for the objects made outside a read, which
// all threads share and nobody frees; nil once its slots are taken by others
// (then the object keeps a string of its own). Programs build documents of a
// few dozen names, each node and attribute repeating one of them.
constexpr size_t MaxSharedName = 32;
constexpr size_t SharedNameSlots = 4096;
std::atomic<const AnsiString*> SharedNames[SharedNameSlots];

// The probe from `slot` on, the name made in the first free slot.
[[gnu::noinline]] const AnsiString* ProbeSharedName(std::string_view name, size_t slot)
{
    constexpr Integer MaxProbes = 16;
    for (Integer probe = 0; probe < MaxProbes; ++probe, slot = (slot + 1) & (SharedNameSlots - 1)) {
        const AnsiString* known = SharedNames[slot].load(std::memory_order_acquire);
        if (!known) {
            auto made = std::make_unique<AnsiString>(name);
            if (SharedNames[slot].compare_exchange_strong(known, made.get(), std::memory_order_acq_rel))
                return made.release();
            // Another thread took the slot: `known` is its name.
        }
        if (known->size() == name.size() && SameXMLNameBytes(known->data(), name.data(), name.size()))
            return known;
    }
    return nullptr;
}

const AnsiString* SharedName(std::string_view name)
{
    if (name.size() > MaxSharedName)
        return nullptr;
    const size_t slot = NameHash(name) & (SharedNameSlots - 1);
    // A name of up to 16 bytes in its first slot is compared without a call,
    // so that the lookup saves no registers.
    if (name.size() <= 16) {
        const AnsiString* known = SharedNames[slot].load(std::memory_order_acquire);
        if (known && known->size() == name.size() && SameXMLNameBytes(known->data(), name.data(), name.size()))
            return known;
    }
    return ProbeSharedName(name, slot);
}

class TXMLArena {
public:
    TXMLArena() = default;
    TXMLArena(const TXMLArena&) = delete;
    TXMLArena& operator=(const TXMLArena&) = delete;

    void* Allocate(size_t size)
    {
        // With the room for the object's arena before it. A new block is
        // taken in one call at the end, so that the usual path, a bump of
        // the pointer, saves no registers.
        const size_t step = AlignedSize(sizeof(TXMLArena*) + size);
        char* start = AlignedNext();
        if (size_t(FEnd - start) < step) [[unlikely]]
            return AllocateInNewBlock(step);
        FNext = start + step;
        return Counted(start);
    }
    // The room of an object with its arena before it.
    static constexpr size_t ObjectRoom(size_t size)
    {
        return sizeof(TXMLArena*) + AlignedSize(size);
    }
    // Room for `objects` objects made together, `size` bytes: the ObjectRoom
    // of each, then any bytes that go with them. Each is counted as Allocate
    // counts one, and placed with PlaceObject.
    char* AllocatePiece(size_t size, Int64 objects)
    {
        char* piece = static_cast<char*>(AllocateAligned(size));
        if (FClosed) // made late, for a node whose attributes waited
            FUsers.fetch_add(objects, std::memory_order_relaxed);
        else
            FMade += size_t(objects);
        return piece;
    }
    // An object of `size` bytes at the start of `piece`, which moves past it.
    void* PlaceObject(char*& piece, size_t size)
    {
        void* p = piece + sizeof(TXMLArena*);
        ArenaOf(p) = this;
        piece += ObjectRoom(size);
        return p;
    }
    // Aligned room, not counted as an object.
    void* AllocateAligned(size_t size)
    {
        size_t step = AlignedSize(size);
        char* start = AlignedNext();
        if (size_t(FEnd - start) < step) {
            AddBlock(step);
            start = FNext;
        }
        FNext = start + step;
        return start;
    }
    // Bytes at an even address that go with the arena's objects, not counted
    // as one.
    char* AllocateBytes(size_t size)
    {
        FNext += reinterpret_cast<uintptr_t>(FNext) & 1;
        if (size_t(FEnd - FNext) < size)
            AddBlock(size);
        return std::exchange(FNext, FNext + size);
    }
    // The arena's one string of a short name.
    const AnsiString* Intern(std::string_view name)
    {
        if (name.size() > MaxInternedName)
            return nullptr;
        if (FNameSlots.empty())
            FNameSlots.assign(256, nullptr);
        const size_t mask = FNameSlots.size() - 1;
        size_t slot = NameHash(name) & mask;
        // Probes are bounded, so that names made to collide cost no more than
        // strings of their own.
        for (Integer probe = 0; probe < MaxNameProbes; ++probe, slot = (slot + 1) & mask) {
            const AnsiString* known = FNameSlots[slot];
            if (!known) {
                auto* made = new (AllocateAligned(sizeof(TName))) TName{FNames, AnsiString(name)};
                FNames = made;
                FNameSlots[slot] = &made->Text;
                if (++FNameCount * 2 > FNameSlots.size())
                    GrowNameSlots();
                return &made->Text;
            }
            if (known->size() == name.size() && SameXMLNameBytes(known->data(), name.data(), name.size()))
                return known;
        }
        return nullptr;
    }
    // A string of an object that a reader made, freed with the arena. Any
    // thread may ask once the scope has ended.
    AnsiString* HoldName(std::string_view value)
    {
        std::lock_guard lock(FHeldLock);
        return &FHeldNames.emplace_back(value);
    }
    UnicodeString* HoldText(UnicodeString&& value)
    {
        std::lock_guard lock(FHeldLock);
        return &FHeldTexts.emplace_back(std::move(value));
    }
    // The scope ends: from now on only the objects made hold the arena.
    // The names stay known for the attributes made later.
    void Close()
    {
        FClosed = true;
        Release(Open - Int64(FMade));
    }
    // `count` objects are gone.
    void Release(Int64 count)
    {
        if (FUsers.fetch_sub(count, std::memory_order_acq_rel) == count)
            delete this;
    }
    // Marked when the tree of the read is no longer all that is left of the
    // arena, or holds memory of its own.
    void MarkChanged() { FChanged.store(true, std::memory_order_relaxed); }
    bool Changed() const { return FChanged.load(std::memory_order_relaxed); }
    void ReleaseAll() { Release(FUsers.load(std::memory_order_acquire)); }
    TXMLNameCache& LateNames() { return FLateNames; }
    // An arena that a document builds in: its objects may hold strings of
    // their own, so its trees are always freed object by object. Only the
    // thread that made it makes objects from it.
    static TXMLArena* NewBuild(const void* builder)
    {
        auto* arena = new TXMLArena;
        arena->MarkChanged();
        arena->FBuilder = builder;
        return arena;
    }
    const void* Builder() const { return FBuilder; }
    // A build arena whose objects are mostly freed, which its document leaves
    // for a new one, so that a tree edited for long does not grow it forever.
    bool MostlyFreed() const
    {
        constexpr size_t MinMade = 4096;
        if (FMade < MinMade)
            return false;
        const Int64 freed = Open - FUsers.load(std::memory_order_relaxed);
        return freed * 2 > Int64(FMade);
    }

private:
    using TBlock = TXMLBlockPool::TBlock;
    // Stands for the running scope, far above any count of objects.
    static constexpr Int64 Open = Int64(1) << 62;

    // A name shared by the arena's attributes.
    struct TName {
        TName* Next;
        AnsiString Text;
    };
    static constexpr size_t MaxInternedName = 64;
    static constexpr Integer MaxNameProbes = 16;

    ~TXMLArena()
    {
        for (TName* name = FNames; name;)
            std::destroy_at(std::exchange(name, name->Next));
        TXMLBlockPool::Instance().Give(FBlocks);
    }
    void GrowNameSlots()
    {
        std::vector<const AnsiString*> slots(FNameSlots.size() * 2, nullptr);
        const size_t mask = slots.size() - 1;
        for (const AnsiString* name : FNameSlots)
            if (name) {
                size_t slot = NameHash(*name) & mask;
                while (slots[slot])
                    slot = (slot + 1) & mask;
                slots[slot] = name;
            }
        FNameSlots.swap(slots);
    }
    // Out of line, so that the allocations that fit save no registers.
    [[gnu::noinline]] void AddBlock(size_t size)
    {
        TBlock* block = TXMLBlockPool::Instance().Take(sizeof(TBlock) + size);
        block->Next = FBlocks;
        FBlocks = block;
        FNext = reinterpret_cast<char*>(block + 1);
        FEnd = reinterpret_cast<char*>(block) + block->Size;
    }
    static constexpr size_t AlignedSize(size_t size) { return (size + XMLAlignment - 1) & ~(XMLAlignment - 1); }
    [[gnu::noinline]] void* AllocateInNewBlock(size_t step) { return Counted(AllocateAligned(step)); }
    // The object in the room at `start`, counted.
    void* Counted(void* start)
    {
        void* p = static_cast<char*>(start) + sizeof(TXMLArena*);
        if (FClosed) // made late, for a node whose attributes waited
            FUsers.fetch_add(1, std::memory_order_relaxed);
        else
            ++FMade;
        ArenaOf(p) = this;
        return p;
    }
    char* AlignedNext() const
    {
        return reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(FNext) + XMLAlignment - 1) & ~(XMLAlignment - 1));
    }

    std::atomic<Int64> FUsers{Open};
    std::atomic<bool> FChanged{false};
    size_t FMade = 0; // counted by the scope's thread alone
    bool FClosed = false;
    const void* FBuilder = nullptr;
    TBlock* FBlocks = nullptr;
    char* FNext = nullptr;
    char* FEnd = nullptr;
    TName* FNames = nullptr;
    std::vector<const AnsiString*> FNameSlots;
    size_t FNameCount = 0;
    std::mutex FHeldLock;
    // In blocks of many strings, whose places stay as more are added.
    std::deque<AnsiString> FHeldNames;
    std::deque<UnicodeString> FHeldTexts;
    TXMLNameCache FLateNames;
};

namespace {
thread_local TXMLArena* CurrentArena = nullptr;
// The arena of the open build scope, used while no read runs.
thread_local TXMLArena* BuildArena = nullptr;
// Tells the threads apart by an address of each.
thread_local const char ThreadMark = 0;

// Objects of one arena freed while a tree is freed, counted down in one go
// when the outermost freeing ends.
struct TReleaseBatch {
    TXMLArena* Arena = nullptr;
    Int64 Count = 0;
    Integer Depth = 0;
    void Flush()
    {
        if (Arena)
            std::exchange(Arena, nullptr)->Release(std::exchange(Count, 0));
    }
};
thread_local TReleaseBatch ReleaseBatch;
} // namespace

void* XMLAllocate(size_t size)
{
    if (TXMLArena* arena = CurrentArena)
        return arena->Allocate(size);
    if (TXMLArena* arena = BuildArena)
        return arena->Allocate(size);
    void* p = static_cast<char*>(::operator new(size + XMLAlignment)) + XMLAlignment;
    ArenaOf(p) = nullptr;
    return p;
}

char* XMLAllocateBytesFor(const void* owner, size_t size)
{
    TXMLArena* arena = CurrentArena;
    return arena && ArenaOf(const_cast<void*>(owner)) == arena ? arena->AllocateBytes(size) : nullptr;
}

char* XMLAllocateBuildBytesFor(const void* owner, size_t size)
{
    TXMLArena* arena = BuildArena;
    return arena && !CurrentArena && ArenaOf(const_cast<void*>(owner)) == arena ? arena->AllocateBytes(size) : nullptr;
}

const AnsiString* XMLInternName(const void* owner, std::string_view name)
{
    TXMLArena* arena = CurrentArena;
    return arena && ArenaOf(const_cast<void*>(owner)) == arena ? arena->Intern(name) : nullptr;
}

TXMLNameCache& XMLLateNames() { return CurrentArena->LateNames(); }

UnicodeString* XMLHoldText(const void* owner, UnicodeString&& value)
{
    return ArenaOf(const_cast<void*>(owner))->HoldText(std::move(value));
}

UnicodeString* XMLMakeText(UnicodeString&& value)
{
    // Not of a read's arena: a tree read goes without its objects visited.
    TXMLArena* arena = CurrentArena ? nullptr : BuildArena;
    void* p;
    if (arena)
        p = arena->Allocate(sizeof(UnicodeString));
    else {
        p = static_cast<char*>(::operator new(sizeof(UnicodeString) + XMLAlignment)) + XMLAlignment;
        ArenaOf(p) = nullptr;
    }
    return new (p) UnicodeString(std::move(value));
}

void XMLFreeText(UnicodeString* text) noexcept
{
    std::destroy_at(text);
    XMLRelease(text);
}

void XMLRelease(void* p) noexcept
{
    if (!p)
        return;
    TXMLArena* arena = ArenaOf(p);
    if (!arena) {
        ::operator delete(static_cast<char*>(p) - XMLAlignment);
        return;
    }
    TReleaseBatch& batch = ReleaseBatch;
    if (batch.Depth == 0) {
        arena->Release(1);
        return;
    }
    if (batch.Arena != arena) {
        batch.Flush();
        batch.Arena = arena;
    }
    ++batch.Count;
}

void XMLMarkChanged(TXMLArena* arena) noexcept { arena->MarkChanged(); }

void XMLMarkChangedAfterRead(TXMLArena* arena) noexcept
{
    if (arena && arena != CurrentArena)
        arena->MarkChanged();
}

// Frees the tree of a read at once with its arena, when its scope has ended
// and nothing but the tree is left of it.
static bool XMLReleaseReadTree(TXMLArena* arena)
{
    if (!arena || arena == CurrentArena || arena->Changed())
        return false;
    ReleaseBatch.Flush(); // its count may be of this arena
    arena->ReleaseAll();
    return true;
}

void XMLReleaseMany(TXMLArena* arena, Int64 count) noexcept
{
    if (count == 0)
        return;
    TReleaseBatch& batch = ReleaseBatch;
    if (batch.Depth == 0) {
        arena->Release(count);
        return;
    }
    if (batch.Arena != arena) {
        batch.Flush();
        batch.Arena = arena;
    }
    batch.Count += count;
}

TXMLReleaseBatch::TXMLReleaseBatch() { ++ReleaseBatch.Depth; }

TXMLReleaseBatch::~TXMLReleaseBatch()
{
    if (--ReleaseBatch.Depth == 0)
        ReleaseBatch.Flush();
}

TXMLArenaScope::TXMLArenaScope() : FArena(new TXMLArena), FOuter(std::exchange(CurrentArena, FArena)) {}

// The document's build arena goes into counting its objects, as a read's does
// once the read ends.
static void XMLCloseBuildArena(TXMLArena*& arena)
{
    if (arena)
        std::exchange(arena, nullptr)->Close();
}

TXMLArenaScope::~TXMLArenaScope()
{
    CurrentArena = FOuter;
    FArena->Close();
}

namespace {
// Makes what this thread makes while it lives of `arena` once more, as if
// its read still ran; only ever one at a time, under the lock of waiting
// attributes.
class TXMLLateScope {
public:
    explicit TXMLLateScope(TXMLArena* arena) : FOuter(std::exchange(CurrentArena, arena)) {}
    ~TXMLLateScope() { CurrentArena = FOuter; }
    TXMLLateScope(const TXMLLateScope&) = delete;
    TXMLLateScope& operator=(const TXMLLateScope&) = delete;

private:
    TXMLArena* FOuter;
};
} // namespace

} // namespace detail

// --- Names and values ---

namespace detail {

void TXMLName::FreeOwned() noexcept { delete reinterpret_cast<AnsiString*>(FName & ~Flags); }

void TXMLName::Set(std::string_view value, const void* owner)
{
    if (FName & (Owned | Held))
        reinterpret_cast<AnsiString*>(FName & ~Flags)->assign(value);
    else if (value.empty())
        Point(&None());
    else if (const void* arenaOwner = ArenaOwner(owner))
        Point(ArenaOf(const_cast<void*>(arenaOwner))->HoldName(value), Held);
    else if (const AnsiString* shared = SharedName(value))
        Point(shared);
    else
        Point(new AnsiString(value), Owned);
}

void TXMLName::SetRead(const void* owner, std::string_view value)
{
    const AnsiString* shared = XMLInternName(owner, value);
    if (!shared) {
        Set(value, owner);
        return;
    }
    if (FName & Owned)
        FreeOwned();
    Point(shared);
}

void TXMLNameCache::SetRead(TXMLName& name, const void* owner, TPlace last, std::string_view value)
{
    constexpr uintptr_t own = TXMLName::Owned | TXMLName::Held;
    const bool reading = CurrentArena && ArenaOf(const_cast<void*>(owner)) == CurrentArena;
    if (reading)
        name.FName |= TXMLName::Read;
    // A short name, as most are, compares without a call: one found at its
    // place then costs no saved registers.
    if (value.size() <= 16 && last && reading && !(name.FName & own))
        if (const AnsiString* known = FoundAt(last, value)) {
            name.Point(known);
            return;
        }
    SetOther(name, owner, last, value, reading);
}

void TXMLNameCache::SetOther(TXMLName& name, const void* owner, TPlace last, std::string_view value, bool reading)
{
    constexpr uintptr_t own = TXMLName::Owned | TXMLName::Held;
    if (value.size() > 16 && last && reading && !(name.FName & own))
        if (const AnsiString* known = FoundAt(last, value)) {
            name.Point(known);
            return;
        }
    name.SetRead(owner, value);
    if (last && !value.empty() && !(name.FName & own)) {
        last[1] = last[0];
        last[0] = &name.Get();
    }
}

void TXMLText::FreeMade() noexcept
{
    XMLFreeText(reinterpret_cast<UnicodeString*>(FValue.load(std::memory_order_relaxed) & ~Made));
}

void TXMLText::Set(UnicodeString&& value, const void* owner)
{
    uintptr_t current = FValue.load(std::memory_order_relaxed);
    if (current & Made)
        *reinterpret_cast<UnicodeString*>(current & ~(Made | Held)) = std::move(value);
    else if (value.empty())
        FValue.store(0, std::memory_order_relaxed);
    else if (owner)
        FValue.store(reinterpret_cast<uintptr_t>(XMLHoldText(owner, std::move(value))) | Made | Held,
                     std::memory_order_release);
    else
        FValue.store(reinterpret_cast<uintptr_t>(XMLMakeText(std::move(value))) | Made, std::memory_order_release);
}

} // namespace detail

UnicodeString detail::XMLNestingMessage()
{
    return u"XML elements nest deeper than " + IntToStr(NUXXMLMaxDepth) + u" levels";
}

UnicodeString detail::XMLSecondRootMessage() { return u"Only one Root available"; }

namespace {
thread_local std::string SpareXMLOutput;
} // namespace

detail::TXMLOutput::TXMLOutput(TStream* stream) : FStream(stream)
{
    FData.swap(SpareXMLOutput);
    FData.clear();
    FData.reserve(BlockSize + BlockSize / 4);
}

detail::TXMLOutput::~TXMLOutput()
{
    if (FData.capacity() <= 2 * BlockSize) {
        FData.clear();
        FData.swap(SpareXMLOutput);
    }
}

std::span<const Byte> detail::ReadRest(TStream* stream, std::unique_ptr<Byte[]>& buffer)
{
    Int64 position = stream->Position();
    Int64 left = std::max<Int64>(stream->Size() - position, 0);
    if (auto* memory = dynamic_cast<TCustomMemoryStream*>(stream)) {
        stream->Seek(left, soCurrent);
        return {static_cast<const Byte*>(memory->Memory()) + position, size_t(left)};
    }
    buffer.reset(new Byte[size_t(left)]);
    stream->ReadBuffer(buffer.get(), left);
    return {buffer.get(), size_t(left)};
}

namespace {

// Frees the items of an owning list at once, without the list's notifications;
// `release(item, next)` comes before each (`next` may be nil) and has freed it
// when it answers true. Items of the model's own class, which the readers make
// by the hundred thousand, go without the virtual calls: that class adds
// nothing to BeforeDestruction. A large tree is mostly out of the cache by the
// time it goes, so the items a few places ahead are fetched while one is freed.
template <class T, class TRelease>
void FreeItems(TNUXObjectList<T>& list, TRelease release)
{
    constexpr Integer Distance = 4;
    list.SetOwnsObjects(false);
    // A watched list tells its watcher of each item while the item is still
    // there: emptied first, then its items freed.
    if (list.OnNotify().Assigned()) {
        const std::vector<T*> watched(list.begin(), list.end());
        list.Clear();
        for (size_t i = 0; i < watched.size(); ++i)
            if (T* item = watched[i]; item && !release(item, i + 1 < watched.size() ? watched[i + 1] : nullptr))
                Free(item);
        return;
    }
    T* const* items = list.begin();
    const Integer count = list.Count();
    for (Integer i = 0; i < count; ++i) {
        if (i + Distance < count) {
            __builtin_prefetch(items[i + Distance]);
            __builtin_prefetch(reinterpret_cast<const char*>(items[i + Distance]) + 64);
        }
        T* item = items[i];
        if (!item)
            continue;
        if (release(item, i + 1 < count ? items[i + 1] : nullptr))
            continue;
        if (typeid(*item) == typeid(T)) {
            item->T::~T();
            T::operator delete(item);
        } else
            Free(item);
    }
    list.Clear();
}

} // namespace

// --- TNUXXMLAttributeValue ---

const UnicodeString& TNUXXMLAttributeValue::Get(UnicodeString& room) const
{
    if (FAttribute)
        return FAttribute->Value();
    if (FWaits)
        detail::TXMLText::Make(FKind, FBytes, FCount, room);
    else
        room.clear();
    return room;
}

bool TNUXXMLAttributeValue::SameOtherText(std::u16string_view text) const
{
    if (FAttribute)
        return FAttribute->ValueSameText(text);
    if (!FWaits)
        return false;
    UnicodeString value;
    detail::TXMLText::Make(FKind, FBytes, FCount, value);
    return ::SameText(value, text);
}

// --- TNUXXMLWalkElement ---

void TNUXXMLWalkElement::AttributeValues(std::span<const std::string_view> names,
                                         std::span<TNUXXMLAttributeValue> values) const
{
    if (FNode)
        FNode->AttributeValues(names, values);
    else
        FParser->WalkAttributeValues(FAttributes, FAttributesPage, names, values);
}

const UnicodeString& TNUXXMLWalkElement::Value(UnicodeString& room) const
{
    if (FNode)
        return FNode->NodeValue();
    if (FValue.empty())
        room.clear();
    else
        FParser->DecodeValue(FValue.data(), FValue.data() + FValue.size(), FValuePage, room);
    return room;
}

std::u16string_view TNUXXMLWalkElement::ValueView(UnicodeString& room) const
{
    if (FNode)
        return FNode->NodeValue();
    if (FValue.empty())
        return {};
    return FParser->DecodeValueInRoom(FValue.data(), FValue.data() + FValue.size(), FValuePage, room);
}

// --- TNUXXMLAttributes ---

TNUXXMLAttributes::~TNUXXMLAttributes()
{
    detail::TXMLReleaseBatch batch;
    if (detail::TXMLArena* arena = std::exchange(FReadArena, nullptr)) {
        // Nothing of theirs outlives the arena: they go unvisited, which for
        // a large tree long out of the cache is most of its cost.
        detail::XMLReleaseMany(arena, std::count_if(begin(), end(), [](TNUXXMLAttribute* attr) { return attr; }));
        SetOwnsObjects(false);
        Clear();
        return;
    }
    FreeItems(*this, [](TNUXXMLAttribute*, TNUXXMLAttribute*) { return false; });
}

TNUXXMLAttribute* TNUXXMLAttributes::Add() { return Add({}, UnicodeString()); }

TNUXXMLAttribute* TNUXXMLAttributes::Add(std::string_view name, UnicodeString value)
{
    return Append(name, std::move(value));
}

TNUXXMLAttribute* TNUXXMLAttributes::Add(const TNUXXMLName& name, std::u16string_view value)
{
    return Append(name, value);
}

template <class TName, class TValue>
TNUXXMLAttribute* TNUXXMLAttributes::Append(const TName& name, TValue&& value)
{
    // Room for a few at first: most nodes have few, and each step of growth
    // is an array made and freed.
    if (Count() == Capacity())
        SetCapacity(std::max(4, Count() * 2));
    auto* attr = New<TNUXXMLAttribute>();
    attr->FName.Set(name, attr);
    attr->FValue.SetBuilt(std::forward<TValue>(value), attr);
    if (OnNotify().Assigned()) {
        TNUXObjectList::Add(attr);
        return attr;
    }
    // Unwatched, the item joins without the notification's calls.
    Joined(attr);
    const bool notifications = std::exchange(FNotifications, false);
    TNUXObjectList::Add(attr); // with room made, it cannot fail
    FNotifications = notifications;
    return attr;
}

bool TNUXXMLAttributes::AddBuilt(std::initializer_list<TNUXXMLBuiltAttribute> attributes)
{
    detail::TXMLArena* arena = detail::CurrentArena ? nullptr : detail::BuildArena;
    if (!arena || OnNotify().Assigned() || Capacity() > 0) {
        for (const TNUXXMLBuiltAttribute& attribute : attributes)
            Append(attribute.Name, attribute.Value);
        return false;
    }
    // In the scope's arena, as New and SetBuilt would make them, without
    // asking for the arena at each: the array with room for just these, the
    // attributes and their values' units in one piece. Each attribute's
    // strings are then held by the arena, as a read's are, whatever sets them
    // later.
    if (attributes.size() == 0)
        return true;
    const Integer room = Integer(attributes.size());
    const auto waits = [](std::u16string_view value) {
        const size_t count = value.size() * sizeof(char16_t);
        return count > 0 && count <= UINT32_MAX ? count : 0;
    };
    size_t size = detail::TXMLArena::ObjectRoom(size_t(room) * sizeof(TNUXXMLAttribute*)) +
                  size_t(room) * detail::TXMLArena::ObjectRoom(sizeof(TNUXXMLAttribute));
    for (const TNUXXMLBuiltAttribute& attribute : attributes)
        if (const size_t count = waits(attribute.Value))
            size += detail::TXMLText::PendingHead + count; // even, as the units need
    char* piece = arena->AllocatePiece(size, 1 + room);
    auto** items = static_cast<TNUXXMLAttribute**>(arena->PlaceObject(piece, size_t(room) * sizeof(TNUXXMLAttribute*)));
    char* units = piece + size_t(room) * detail::TXMLArena::ObjectRoom(sizeof(TNUXXMLAttribute));
    Integer made = 0;
    for (const TNUXXMLBuiltAttribute& attribute : attributes) {
        auto* attr = ::new (arena->PlaceObject(piece, sizeof(TNUXXMLAttribute))) TNUXXMLAttribute;
        attr->TNUXXMLAttribute::AfterConstruction(); // of the class just made
        attr->FName.SetHeld(attribute.Name, attr);
        Joined(attr);
        // Each joins unwatched, as Add joins it, once made: should a value's
        // string fail, the list frees what it holds.
        items[made] = attr;
        AdoptItems(items, room, ++made);
        if (const size_t count = waits(attribute.Value)) {
            attr->FValue.WaitMade(units, reinterpret_cast<const char*>(attribute.Value.data()), count,
                                  detail::TXMLText::pkUnits);
            units += detail::TXMLText::PendingHead + count;
        } else // empty, or too long to wait
            attr->FValue.Set(UnicodeString(attribute.Value), attr);
    }
    return true;
}

TNUXXMLAttribute* TNUXXMLAttributes::Add(std::string_view name, Integer value) { return Add(name, IntToStr(value)); }

TNUXXMLAttribute* TNUXXMLAttributes::GetItem(Integer index) const
{
    return index >= 0 && index < Count() ? TNUXObjectList::Items(index) : nullptr;
}

TNUXXMLAttribute* TNUXXMLAttributes::Find(std::string_view name) const
{
    for (TNUXXMLAttribute* attr : *this)
        if (SameAsciiText(attr->Name(), name))
            return attr;
    return nullptr;
}

bool TNUXXMLAttributes::Find(std::string_view name, TNUXXMLAttribute*& attr) const
{
    attr = Find(name);
    return attr != nullptr;
}

UnicodeString TNUXXMLAttributes::GetValue(std::string_view name) const
{
    TNUXXMLAttribute* attr = Find(name);
    return attr ? attr->Value() : UnicodeString();
}

bool TNUXXMLAttributes::GetValue(std::string_view name, UnicodeString& value) const
{
    TNUXXMLAttribute* attr = Find(name);
    if (attr)
        value = attr->Value();
    return attr != nullptr;
}

UnicodeString TNUXXMLAttributes::GetValueDef(std::string_view name, const UnicodeString& def) const
{
    TNUXXMLAttribute* attr = Find(name);
    return attr ? attr->Value() : def;
}

bool TNUXXMLAttributes::GetValueAsBoolean(std::string_view name, bool def) const
{
    TNUXXMLAttribute* attr = Find(name);
    return attr ? TNUXXMLHelper::DecodeBoolean(attr->Value()) : def;
}

TDateTime TNUXXMLAttributes::GetValueAsDateTime(std::string_view name, TDateTime def) const
{
    TNUXXMLAttribute* attr = Find(name);
    return attr ? ParseDateTime(attr->Value()) : def;
}

Double TNUXXMLAttributes::GetValueAsDouble(std::string_view name, Double def) const
{
    TNUXXMLAttribute* attr = Find(name);
    return attr ? StrToFloat(attr->Value(), InvariantFormatSettings()) : def;
}

Int64 TNUXXMLAttributes::GetValueAsInt64(std::string_view name, Int64 def) const
{
    TNUXXMLAttribute* attr = Find(name);
    Int64 value;
    return attr && TryStrToInt64(attr->Value(), value) ? value : def;
}

Integer TNUXXMLAttributes::GetValueAsInteger(std::string_view name, Integer def) const
{
    TNUXXMLAttribute* attr = Find(name);
    Integer value;
    return attr && TryStrToInt(attr->Value(), value) ? value : def;
}

TRect TNUXXMLAttributes::GetValueAsRect(std::string_view name) const
{
    Integer parts[4] = {};
    if (TNUXXMLAttribute* attr = Find(name))
        WideExplodeStringAsIntegerArray(attr->Value(), u',', parts, 4);
    return Rect(parts[0], parts[1], parts[2], parts[3]);
}

TSize TNUXXMLAttributes::GetValueAsSize(std::string_view name) const
{
    Integer parts[2] = {};
    if (TNUXXMLAttribute* attr = Find(name))
        WideExplodeStringAsIntegerArray(attr->Value(), u',', parts, 2);
    return TSize{parts[0], parts[1]};
}

Variant TNUXXMLAttributes::GetValueAsVariant(std::string_view name) const
{
    UnicodeString type = GetValue(TypeName(name));
    if (type == u"Int32")
        return GetValueAsInteger(name, 0);
    if (type == u"Float")
        return GetValueAsDouble(name, 0);
    if (type == u"String")
        return GetValue(name);
    if (type == u"Int34")
        return GetValueAsInt64(name, 0);
    if (type == u"Bool")
        return GetValueAsBoolean(name, false);
    return Null();
}

void TNUXXMLAttributes::SetValue(std::string_view name, UnicodeString value)
{
    if (TNUXXMLAttribute* attr = Find(name))
        attr->SetValue(std::move(value));
    else
        Add(name, std::move(value));
}

void TNUXXMLAttributes::SetValueAsBoolean(std::string_view name, bool value) { SetValue(name, value ? u"1" : u"0"); }

void TNUXXMLAttributes::SetValueAsDateTime(std::string_view name, TDateTime value)
{
    SetValue(name, FormatDateTimeUTC(value));
}

void TNUXXMLAttributes::SetValueAsDouble(std::string_view name, Double value)
{
    SetValue(name, FloatToStr(value, InvariantFormatSettings()));
}

void TNUXXMLAttributes::SetValueAsInt64(std::string_view name, Int64 value) { SetValue(name, IntToStr(value)); }

void TNUXXMLAttributes::SetValueAsInteger(std::string_view name, Integer value) { SetValue(name, IntToStr(value)); }

void TNUXXMLAttributes::SetValueAsRect(std::string_view name, const TRect& value)
{
    SetValue(name, IntToStr(value.Left) + u',' + IntToStr(value.Top) + u',' + IntToStr(value.Right) + u',' +
                       IntToStr(value.Bottom));
}

void TNUXXMLAttributes::SetValueAsSize(std::string_view name, const TSize& value)
{
    SetValue(name, IntToStr(value.cx) + u',' + IntToStr(value.cy));
}

void TNUXXMLAttributes::SetValueAsVariant(std::string_view name, const Variant& value)
{
    const AnsiString typeName = TypeName(name);
    const char16_t* type;
    switch (value.VarType()) {
    case varEmpty:
    case varNull:
        Remove(name);
        Remove(typeName);
        return;
    case varShortInt:
    case varInteger:
        SetValueAsInteger(name, value.AsInteger());
        type = u"Int32";
        break;
    case varDouble:
        SetValueAsDouble(name, value.AsDouble());
        type = u"Float";
        break;
    case varUString:
        SetValue(name, value.AsString());
        type = u"String";
        break;
    case varBoolean:
        SetValueAsBoolean(name, value.AsBoolean());
        type = u"Bool";
        break;
    case varUInt32:
    case varInt64:
        SetValueAsInt64(name, value.AsInt64());
        type = u"Int34";
        break;
    default:
        throw EInvalidOperation(ClassName());
    }
    SetValue(typeName, type);
}

bool TNUXXMLAttributes::Remove(std::string_view name)
{
    TNUXXMLAttribute* attr = Find(name);
    if (attr)
        TNUXObjectList::Remove(attr);
    return attr != nullptr;
}

bool TNUXXMLAttributes::Rename(std::string_view oldName, std::string_view newName)
{
    TNUXXMLAttribute* attr = Find(oldName);
    if (attr)
        attr->SetName(newName);
    return attr != nullptr;
}

void TNUXXMLAttributes::Assign(const TNUXXMLAttributes* source)
{
    if (source == this)
        return;
    Clear();
    if (!source)
        return;
    SetCapacity(source->Count());
    for (TNUXXMLAttribute* attr : *source)
        Add(attr->Name(), attr->Value());
}

void TNUXXMLAttributes::MergeWith(const TNUXXMLAttributes* source)
{
    if (!source || source == this)
        return;
    for (TNUXXMLAttribute* attr : *source)
        if (!Contains(attr->Name()))
            SetValue(attr->Name(), attr->Value());
}

bool TNUXXMLAttributes::Equals(const TObject* obj) const
{
    auto* other = dynamic_cast<const TNUXXMLAttributes*>(obj);
    if (!other || other->Count() != Count())
        return false;
    for (TNUXXMLAttribute* attr : *this) {
        TNUXXMLAttribute* namesake = other->Find(attr->Name());
        if (!namesake || namesake->Value() != attr->Value())
            return false;
    }
    return true;
}

// --- TNUXXMLNode ---

TNUXXMLNode::~TNUXXMLNode()
{
    if (FParent)
        FParent->Detach(this);
    TNUXXMLNode::Clear();
}

TNUXXMLNode* TNUXXMLNode::CreateNode(TNUXXMLNode* parent) const { return New<TNUXXMLNode>(parent); }

detail::TXMLArena* TNUXXMLNode::ReadArena() const
{
    if (FNodeName.ArenaOwner(this))
        return detail::XMLArenaOf(this);
    return FSubNodes ? detail::XMLArenaOf(FSubNodes) : nullptr;
}

void TNUXXMLNode::TakeRead()
{
    detail::TXMLArena* reading = detail::CurrentArena;
    // A node from elsewhere, or of a class that may hold more, is not the
    // arena's to free.
    if (detail::XMLArenaOf(this) != reading || typeid(*this) != typeid(TNUXXMLNode)) {
        detail::XMLMarkChanged(reading);
        return;
    }
    FNodeName.MarkRead();
    FAttributes.FReadArena = reading;
}

// A plain node of this read makes plain children into a list nobody
// watches: a child joins without the virtual calls and checks of Add.
bool TNUXXMLNode::MakesPlainReadChildren() const
{
    detail::TXMLArena* reading = detail::CurrentArena;
    return reading && typeid(*this) == typeid(TNUXXMLNode) && FNodeName.ArenaOwner(this) &&
           detail::XMLArenaOf(this) == reading;
}

TNUXXMLNode* TNUXXMLNode::AddRead()
{
    if (!MakesPlainReadChildren()) {
        TNUXXMLNode* child = Add({});
        child->TakeRead();
        return child;
    }
    return AddGrownPlainRead();
}

void TNUXXMLNode::GrowReadList()
{
    if (!FSubNodes)
        FSubNodes = New<TNodeList>(true);
    // Room for a few children at first: most nodes that have any have few.
    if (FSubNodes->Count() == FSubNodes->Capacity())
        FSubNodes->SetCapacity(std::max(4, FSubNodes->Count() * 2));
}

bool TNUXXMLNode::LeaveAttributes(const detail::TXMLAttributeForm& form, Cardinal note, std::string_view bytes)
{
    constexpr size_t head = sizeof(detail::TPendingAttributesHead);
    char* record = detail::XMLAllocateBytesFor(this, head + bytes.size());
    if (!record)
        return false;
    // Field by field: a head built whole on the stack first stalls the copy.
    const size_t count = bytes.size();
    const detail::TXMLAttributeForm* made = &form;
    std::memcpy(record + offsetof(detail::TPendingAttributesHead, Form), &made, sizeof made);
    std::memcpy(record + offsetof(detail::TPendingAttributesHead, Count), &count, sizeof count);
    std::memcpy(record + offsetof(detail::TPendingAttributesHead, Note), &note, sizeof note);
    std::memcpy(record + head, bytes.data(), bytes.size());
    FPendingAttributes.store(record, std::memory_order_release);
    return true;
}

void TNUXXMLNode::MakePendingAttributes() const
{
    // Readers of one document on several threads make the attributes once.
    static std::mutex lock;
    std::lock_guard guard(lock);
    const char* record = FPendingAttributes.load(std::memory_order_acquire);
    if (!record)
        return;
    detail::TPendingAttributesHead head;
    std::memcpy(&head, record, sizeof head);
    detail::TXMLLateScope scope(detail::XMLArenaOf(this));
    try {
        head.Form->Make(const_cast<TNUXXMLNode*>(this), head.Note, record + sizeof head, head.Count);
    } catch (...) {
        FPendingAttributes.store(nullptr, std::memory_order_release); // keeps those made
        throw;
    }
    FPendingAttributes.store(nullptr, std::memory_order_release);
}

void TNUXXMLNode::FindAttributeValues(std::span<const std::string_view> names,
                                      std::span<TNUXXMLAttributeValue> values) const
{
    // What a look at the waiting bytes set counts for nothing.
    std::fill(values.begin(), values.end(), TNUXXMLAttributeValue());
    const TNUXXMLAttributes* attributes = Attributes();
    for (size_t i = 0; i < names.size(); ++i)
        values[i].FAttribute = attributes->Find(names[i]);
}

void TNUXXMLNode::Append(TNUXXMLNode* child)
{
    Uncount();
    detail::XMLMarkChangedAfterRead(ReadArena());
    if (!FSubNodes)
        FSubNodes = New<TNodeList>(true);
    // Room for a few children at first, as the readers make.
    if (FSubNodes->Count() == FSubNodes->Capacity())
        FSubNodes->SetCapacity(std::max(4, FSubNodes->Count() * 2));
    FSubNodes->AddUnwatched(child);
    child->FParent = this;
}

Int64 TNUXXMLNode::LeafArenaObjects() const noexcept
{
    detail::TXMLArena* arena = detail::XMLArenaOf(this);
    if (!arena || FParent || FSubNodes || typeid(*this) != typeid(TNUXXMLNode) || FNodeName.OwnsString() ||
        FNodeValue.OwnsString())
        return 0;
    // A handler is told of each attribute as it goes.
    if (FAttributes.OnNotify().Assigned())
        return 0;
    TNUXXMLAttribute* const* items = FAttributes.begin();
    if (items && detail::XMLArenaOf(items) != arena)
        return 0;
    Int64 count = items ? 2 : 1;
    if (FAttributes.FReadArena == arena) // what a read's attributes hold is the arena's
        count += std::count_if(FAttributes.begin(), FAttributes.end(), [](TNUXXMLAttribute* attr) { return attr; });
    else
        for (const TNUXXMLAttribute* attr : FAttributes) {
            if (!attr)
                continue;
            if (detail::XMLArenaOf(attr) != arena || typeid(*attr) != typeid(TNUXXMLAttribute) ||
                attr->FName.OwnsString() || attr->FValue.OwnsString())
                return 0;
            ++count;
        }
    return count;
}

void TNUXXMLNode::Detach(TNUXXMLNode* child)
{
    child->Uncount();
    detail::XMLMarkChangedAfterRead(ReadArena());
    if (FSubNodes)
        FSubNodes->Extract(child);
}

void TNUXXMLNode::UncountLeaf() noexcept
{
    FAttributes.FCountedLeaf = false;
    if (TNodeList* siblings = FParent ? FParent->FSubNodes : nullptr) {
        --siblings->CountedLeaves;
        siblings->CountedObjects -= CountedLeafObjects();
    }
}

TNUXXMLNode* TNUXXMLNode::Add(std::string_view name)
{
    // The nodes a builder makes between its scopes (each object's own node,
    // the list they join) go with the rest of its arena, not to the heap.
    TNUXXMLBuildScope scope(this, false);
    TNUXXMLNode* child = CreateNode(this);
    // Made without a name, a node named through a TNUXXMLName is named next.
    if (!name.empty() || !child->NodeName().empty())
        child->FNodeName.Set(name, child);
    Append(child);
    return child;
}

TNUXXMLNode* TNUXXMLNode::Add(const TNUXXMLName& name)
{
    TNUXXMLNode* child = Add(std::string_view());
    child->FNodeName.Set(name, child);
    return child;
}

TNUXXMLNode* TNUXXMLNode::Add(const TNUXXMLName& name, std::initializer_list<TNUXXMLBuiltAttribute> attributes)
{
    // A plain node's Add and CreateNode make a plain child: in a build scope
    // it is made from the scope's arena directly, as New would make it there.
    detail::TXMLArena* arena = detail::CurrentArena ? nullptr : detail::BuildArena;
    const bool direct = arena && typeid(*this) == typeid(TNUXXMLNode);
    TNUXXMLNode* child;
    if (direct) {
        child = ::new (arena->Allocate(sizeof(TNUXXMLNode))) TNUXXMLNode(this);
        child->TNUXXMLNode::AfterConstruction();
        child->FNodeName.Set(name, child);
        Append(child);
    } else
        child = Add(name);
    // Counted by the list when nothing of it can be outside the list's arena.
    if (child->FAttributes.AddBuilt(attributes) && direct && !child->FNodeName.OwnsString() &&
        detail::XMLArenaOf(FSubNodes) == arena) {
        child->FAttributes.FCountedLeaf = true;
        ++FSubNodes->CountedLeaves;
        FSubNodes->CountedObjects += attributes.size() > 0 ? 2 + Int64(attributes.size()) : 1;
    }
    return child;
}

void TNUXXMLNode::Assign(const TNUXXMLNode* node)
{
    if (!node || node == this)
        return;
    Uncount();
    Clear();
    Attributes()->Assign(node->Attributes());
    for (Integer i = 0; i < node->Count(); ++i) {
        const TNUXXMLNode* child = node->Nodes(i);
        Add(child->NodeName())->Assign(child);
    }
    FNodeName.Set(node->NodeName(), this);
    FNodeValue.Set(UnicodeString(node->NodeValue()), FNodeName.ArenaOwner(this));
}

void TNUXXMLNode::Clear()
{
    if (!FSubNodes)
        return;
    detail::TXMLReleaseBatch batch;
    // The children must not look for themselves in a list that is going.
    TNodeList* list = std::exchange(FSubNodes, nullptr);
    // Most often a document goes just as it was read.
    if (!FNodeName.ArenaOwner(this) && detail::XMLReleaseReadTree(detail::XMLArenaOf(list)))
        return;
    // Children that are all counted leaves go with the list's count, unvisited.
    if (list->CountedLeaves == list->Count()) {
        detail::XMLReleaseMany(detail::XMLArenaOf(list), list->CountedObjects);
        list->SetOwnsObjects(false);
        Free(list);
        return;
    }
    // The leaves' objects counted back to their arena once, at the end.
    detail::TXMLArena* leavesArena = nullptr;
    Int64 leavesObjects = 0;
    FreeItems(*list, [&](TNUXXMLNode* child, TNUXXMLNode* next) {
        child->FParent = nullptr;
        if (next && next->FAttributes.Count() > 0)
            __builtin_prefetch(next->FAttributes.begin());
        const Int64 objects = child->LeafArenaObjects();
        if (objects == 0)
            return false;
        if (detail::TXMLArena* arena = detail::XMLArenaOf(child); arena != leavesArena) {
            if (leavesArena)
                detail::XMLReleaseMany(leavesArena, leavesObjects);
            leavesArena = arena;
            leavesObjects = 0;
        }
        leavesObjects += objects;
        return true;
    });
    if (leavesArena)
        detail::XMLReleaseMany(leavesArena, leavesObjects);
    Free(list);
}

bool TNUXXMLNode::Equals(const TObject* obj) const
{
    auto* other = dynamic_cast<const TNUXXMLNode*>(obj);
    if (!other || other->ClassType() != ClassType() || other->Count() != Count() ||
        other->NodeName() != NodeName() || other->NodeValue() != NodeValue() || !Attributes()->Equals(other->Attributes()))
        return false;
    for (Integer i = 0; i < Count(); ++i)
        if (!Nodes(i)->Equals(other->Nodes(i)))
            return false;
    return true;
}

TNUXXMLNode* TNUXXMLNode::Nodes(Integer index) const
{
    return index >= 0 && index < Count() ? FSubNodes->Items(index) : nullptr;
}

Integer TNUXXMLNode::Index() const
{
    return FParent && FParent->FSubNodes ? FParent->FSubNodes->IndexOf(const_cast<TNUXXMLNode*>(this)) : -1;
}

void TNUXXMLNode::SetIndex(Integer value)
{
    Integer index = Index();
    if (index >= 0)
        FParent->FSubNodes->Move(index, value);
}

void TNUXXMLNode::SetNodeValue(UnicodeString value)
{
    if (value == NodeValue())
        return;
    Uncount();
    const bool preserve = TNUXXMLHelper::IsPreserveSpacesNeeded(value);
    FNodeValue.Set(std::move(value), FNodeName.ArenaOwner(this));
    if (preserve)
        Attributes()->SetValue(detail::XMLSpaceName, u"preserve");
    else
        Attributes()->Remove(detail::XMLSpaceName);
}

Integer TNUXXMLNode::NodeValueAsInteger() const { return StrToIntDef(NodeValue(), 0); }

void TNUXXMLNode::SetNodeValueAsInteger(Integer value) { SetNodeValue(IntToStr(value)); }

void TNUXXMLNode::SetParent(TNUXXMLNode* value)
{
    if (value == this || value == FParent)
        return;
    for (TNUXXMLNode* node = value; node; node = node->FParent)
        if (node == this)
            return;
    if (FParent)
        FParent->Detach(this);
    FParent = nullptr;
    if (value)
        value->Append(this);
}

TNUXXMLNode* TNUXXMLNode::FindNode(std::string_view name) const
{
    for (Integer i = 0; i < Count(); ++i) {
        TNUXXMLNode* child = FSubNodes->Items(i);
        // Mostly the name is written as asked for: its bytes are compared
        // before they are folded.
        const AnsiString& childName = child->NodeName();
        if (childName.size() == name.size() &&
            (detail::SameXMLNameBytes(childName.data(), name.data(), name.size()) || SameAsciiText(childName, name)))
            return child;
    }
    return nullptr;
}

bool TNUXXMLNode::FindNode(std::string_view name, TNUXXMLNode*& node) const
{
    node = FindNode(name);
    return node != nullptr;
}

TNUXXMLNode* TNUXXMLNode::FindNode(TNUXXMLNodePath path, bool canCreate)
{
    TNUXXMLNode* node;
    return FindNode(path, node, canCreate) ? node : nullptr;
}

bool TNUXXMLNode::FindNode(TNUXXMLNodePath path, TNUXXMLNode*& node, bool canCreate)
{
    node = nullptr;
    if (path.size() == 0)
        return false;
    TNUXXMLNode* current = this;
    for (std::string_view name : path) {
        TNUXXMLNode* child = current->FindNode(name);
        if (!child) {
            if (!canCreate)
                return false;
            child = current->Add(name);
        }
        current = child;
    }
    node = current;
    return true;
}

bool TNUXXMLNode::FindNodeByData(TNUXXMLNode*& node, const TNUXXMLNodeFindProc& proc, bool recursive) const
{
    for (Integer i = 0; i < Count(); ++i)
        if (proc(FSubNodes->Items(i))) {
            node = FSubNodes->Items(i);
            return true;
        }
    if (recursive)
        for (Integer i = 0; i < Count(); ++i)
            if (FSubNodes->Items(i)->FindNodeByData(node, proc, true))
                return true;
    node = nullptr;
    return false;
}

void TNUXXMLNode::Enum(const TNUXXMLNodeEnumProc& proc)
{
    try {
        for (Integer i = 0; i < Count(); ++i)
            proc(FSubNodes->Items(i));
    } catch (const EAbort&) {
    }
}

void TNUXXMLNode::Enum(TNUXXMLNodePath path, const TNUXXMLNodeEnumProc& proc)
{
    TNUXXMLNode* node;
    if (FindNode(path, node, false))
        node->Enum(proc);
}

UnicodeString TNUXXMLNode::NodeValueByName(std::string_view name) const
{
    TNUXXMLNode* node = FindNode(name);
    return node ? node->NodeValue() : UnicodeString();
}

Integer TNUXXMLNode::NodeValueByNameAsInteger(std::string_view name) const
{
    TNUXXMLNode* node = FindNode(name);
    return node ? node->NodeValueAsInteger() : 0;
}

void TNUXXMLNode::Sort(const TNUXXMLNodeCompareProc& compare)
{
    if (FSubNodes)
        FSubNodes->Sort([&](TNUXXMLNode* const& a, TNUXXMLNode* const& b) { return compare(a, b); });
}

// --- TNUXXMLDocument ---

TNUXXMLDocument::TNUXXMLDocument() : TNUXXMLNode(nullptr) {}

TNUXXMLDocument::TNUXXMLDocument(TStream* stream) : TNUXXMLDocument() { LoadFromStream(stream); }

TNUXXMLDocument::TNUXXMLDocument(const UnicodeString& fileName) : TNUXXMLDocument() { LoadFromFile(fileName); }

TNUXXMLDocument::~TNUXXMLDocument() { detail::XMLCloseBuildArena(FBuildArena); }

TNUXXMLNode* TNUXXMLDocument::CreateNode(TNUXXMLNode* parent) const { return New<TNUXXMLNode>(parent); }

// What an outer scope made goes on coming from its arena only within it:
// a scope that changes nothing makes from the heap.
TNUXXMLBuildScope::TNUXXMLBuildScope(TNUXXMLNode* node) : TNUXXMLBuildScope(node, true) {}

TNUXXMLBuildScope::TNUXXMLBuildScope(TNUXXMLNode* node, bool start) : FOuter(detail::BuildArena)
{
    if (!start && (FOuter || detail::CurrentArena))
        return;
    detail::BuildArena = nullptr;
    while (node && node->Parent())
        node = node->Parent();
    auto* document = dynamic_cast<TNUXXMLDocument*>(node);
    if (!document)
        return;
    detail::TXMLArena*& arena = document->FBuildArena;
    if (!arena && !start)
        return;
    if (arena && arena->Builder() == &detail::ThreadMark && arena->MostlyFreed())
        detail::XMLCloseBuildArena(arena);
    if (!arena)
        arena = detail::TXMLArena::NewBuild(&detail::ThreadMark);
    if (arena->Builder() == &detail::ThreadMark)
        detail::BuildArena = arena;
}

TNUXXMLBuildScope::~TNUXXMLBuildScope() { detail::BuildArena = FOuter; }

TNUXXMLNode* TNUXXMLDocument::Add(std::string_view name)
{
    if (FValidation && Count() > 0)
        throw ENUXXMLDocument(detail::XMLSecondRootMessage());
    return inherited::Add(name);
}

void TNUXXMLDocument::LoadFromStream(TStream* stream, const TNUXXMLEncoding& defaultEncoding)
{
    Clear();
    std::unique_ptr<Byte[]> buffer;
    std::span<const Byte> data = detail::ReadRest(stream, buffer);
    LoadFromBuffer(data.data(), NativeInt(data.size()), defaultEncoding);
}

void TNUXXMLDocument::LoadFromBuffer(const Byte* data, NativeInt count, const TNUXXMLEncoding& defaultEncoding)
{
    if (count < 5)
        return;
    if (std::memcmp(data, "BXML", 4) == 0) {
        TNUXBinaryXMLParser(this).Parse(data, count);
        return;
    }
    FEncoding = defaultEncoding;
    TNUXTextXMLParser(this).Parse(reinterpret_cast<const char*>(data), count);
}

void TNUXXMLDocument::Walk(TStream* stream, const TNUXXMLEncoding& defaultEncoding, TNUXXMLWalker& walker)
{
    std::unique_ptr<Byte[]> buffer;
    std::span<const Byte> data = detail::ReadRest(stream, buffer);
    if (data.size() < 5)
        return;
    if (std::memcmp(data.data(), "BXML", 4) == 0) {
        TNUXXMLDocument document;
        TNUXBinaryXMLParser(&document).Parse(data.data(), NativeInt(data.size()));
        document.Walk(walker);
        return;
    }
    TNUXTextXMLParser(nullptr).Walk(reinterpret_cast<const char*>(data.data()), NativeInt(data.size()),
                                    defaultEncoding, walker);
}

void TNUXXMLDocument::Walk(TNUXXMLWalker& walker) const
{
    // The readers' cap on levels keeps the stack small.
    struct TTreeWalk {
        TNUXXMLWalker& Walker;
        void Walk(const TNUXXMLNode* node, Integer level)
        {
            TNUXXMLWalkElement element;
            element.FName = node->NodeName();
            element.FLevel = level;
            element.FNode = node;
            Walker.Enter(element);
            for (Integer i = 0; i < node->Count(); ++i)
                Walk(node->Nodes(i), level + 1);
            Walker.Leave(element);
        }
    } walk{walker};
    for (Integer i = 0; i < Count(); ++i)
        walk.Walk(Nodes(i), 0);
}

void TNUXXMLDocument::LoadFromFile(const UnicodeString& fileName, const TNUXXMLEncoding& defaultEncoding)
{
    Clear();
    std::unique_ptr<TNUXBufferedFileStream> stream;
    if (TryOpenBufferedFileForReading(fileName, stream))
        LoadFromStream(stream.get(), defaultEncoding);
}

void TNUXXMLDocument::LoadFromResource(HINSTANCE instance, std::u16string_view name, std::u16string_view type)
{
    TResourceStream stream(instance, name, type);
    LoadFromStream(&stream);
}

void TNUXXMLDocument::LoadFromString(std::string_view text)
{
    TNUXTextXMLParser(this).Parse(text.data(), NativeInt(text.size()));
}

void TNUXXMLDocument::SaveToStream(TStream* stream, TNUXXMLDocumentFormat format,
                                   TNUXXMLCodeFormattingSettings settings)
{
    if (format == xdfBinary)
        TNUXBinaryXMLBuilder(stream, this, settings).Build();
    else
        TNUXTextXMLBuilder(stream, this, settings).Build();
}

void TNUXXMLDocument::SaveToFile(const UnicodeString& fileName, TNUXXMLDocumentFormat format,
                                 TNUXXMLCodeFormattingSettings settings)
{
    SaveBufferedFile(fileName, [&](TStream* stream) { SaveToStream(stream, format, settings); });
}

// --- TNUXXMLHelper: model helpers ---

bool TNUXXMLHelper::DecodeBoolean(std::u16string_view s)
{
    Int64 number;
    if (TryStrToInt64(UnicodeString(s), number))
        return number != 0;
    constexpr std::u16string_view True = u"true";
    if (s.size() != True.size())
        return false;
    for (size_t i = 0; i < True.size(); ++i)
        if ((s[i] | 0x20) != True[i])
            return false;
    return true;
}

bool TNUXXMLHelper::IsPreserveSpacesNeeded(std::u16string_view s)
{
    if (s.empty())
        return false;
    // A reader cuts every code up to the blank from the ends, control codes too.
    if (s.front() <= u' ' || s.back() <= u' ')
        return true;
    return s.find_first_of(u"\r\n") != std::u16string_view::npos;
}
