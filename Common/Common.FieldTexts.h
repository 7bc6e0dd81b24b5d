#pragma once
// The indexed texts of a track's metadata record, in one counted block that
// records share until one of them writes: both generations' file-info
// records keep their texts this way.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

#include "platform/rtl/System.h"

// The most indexed texts a record has.
inline constexpr Integer KUBFieldTextsMostFields = 25;

// The field texts, in one piece: a record uses a few of its fields, so a
// field takes the next free slot when it is first written and the others
// read as empty, and the block has room, after its slots, for the
// characters of the texts it was made for; a text that does not fit gets
// a room of its own. A text never moves: one written over it that does
// not fit in its place goes to a new one, and places are freed only with
// the block (or by Clear), so a read of a field stays valid while the
// block lives. Records share a block by its count.
class TKUBFieldTexts {
public:
    TKUBFieldTexts(const TKUBFieldTexts&) = delete;
    TKUBFieldTexts& operator=(const TKUBFieldTexts&) = delete;
    // An empty block with its own room for ASlots texts of AUnits units
    // in all, which the caller holds the one reference to.
    static TKUBFieldTexts* Make(Integer ASlots, std::size_t AUnits);
    // The source's texts in a block of their own with room for them and
    // for at least ASlots texts and AUnits units.
    static TKUBFieldTexts* Copy(const TKUBFieldTexts& ASource, Integer ASlots, std::size_t AUnits);
    // The block no record writes, held without a count.
    static TKUBFieldTexts* Empty();

    // Inline everywhere: every read of a field and every write's check.
    [[gnu::always_inline]] std::u16string_view operator[](Integer AIndex) const
    {
        const Byte slot = FSlotOf[AIndex];
        return slot != 0 ? Text(slot - 1).View() : std::u16string_view();
    }
    bool Reads(Integer AIndex, std::u16string_view AValue) const { return (*this)[AIndex] == AValue; }
    // The field's text set to the value, which may be a read of this block.
    void Store(Integer AIndex, std::u16string_view AValue);
    // Every text and room freed; all read as empty.
    void Clear();
    bool operator==(const TKUBFieldTexts& AOther) const;

    // The empty block has no count: it is never taken as a record's own,
    // and records made on many threads at once do not all write it.
    void Acquire() noexcept
    {
        if (FRefs.load(std::memory_order_relaxed) != 0)
            FRefs.fetch_add(1, std::memory_order_relaxed);
    }
    void Release() noexcept
    {
        if (FRefs.load(std::memory_order_relaxed) != 0 && FRefs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            Free(this);
    }
    bool OwnedByOne() const noexcept { return FRefs.load(std::memory_order_relaxed) == 1; }

private:
    struct TText {
        char16_t* Data;
        std::uint32_t Size;
        std::uint32_t Room; // the units its place holds
        std::u16string_view View() const { return {Data, Size}; }
    };
    // A text's own room, in a list freed with the block.
    struct TRoom {
        TRoom* Next;
        char16_t* Units() { return reinterpret_cast<char16_t*>(this + 1); }
    };

    TKUBFieldTexts(Byte AOwnSlots, std::uint16_t AOwnUnits) : FOwnUnits(AOwnUnits), FOwnSlots(AOwnSlots) {}
    ~TKUBFieldTexts() { FreeRooms(); }
    static void Free(TKUBFieldTexts* ABlock) noexcept;

    // The slots and then the units lie after the block's fields.
    [[gnu::always_inline]] const TText* OwnText() const { return reinterpret_cast<const TText*>(this + 1); }
    TText* OwnText() { return reinterpret_cast<TText*>(this + 1); }
    char16_t* OwnUnits() { return reinterpret_cast<char16_t*>(OwnText() + FOwnSlots); }
    [[gnu::always_inline]] const TText& Text(Integer ASlot) const
    {
        return ASlot < FOwnSlots ? OwnText()[ASlot] : FMoreSlots[ASlot - FOwnSlots];
    }
    TText& Text(Integer ASlot) { return const_cast<TText&>(std::as_const(*this).Text(ASlot)); }
    // A place for the units, at least ARoom of them; ARoom becomes what it holds.
    char16_t* Place(std::size_t ASize, std::size_t& ARoom);
    void FreeRooms() noexcept;

    std::atomic<std::uint32_t> FRefs{1};
    std::uint16_t FUnitsUsed = 0; // of the own units
    const std::uint16_t FOwnUnits;
    // Each field's slot plus one; 0 while the field was never written.
    std::array<Byte, KUBFieldTextsMostFields> FSlotOf{};
    Byte FUsed = 0; // slots holding a text
    const Byte FOwnSlots;
    std::unique_ptr<TText[]> FMoreSlots; // the slots past the own ones, made when first needed
    TRoom* FRooms = nullptr;
};

// A record's counted reference to a block of field texts: the shared empty
// block at first, so a fresh record and a copy (a cache hit, a playlist
// entry) allocate nothing, and a block of its own once it writes.
class TKUBFieldTextsRef {
public:
    TKUBFieldTextsRef() noexcept : FBlock(TKUBFieldTexts::Empty()) {}
    TKUBFieldTextsRef(const TKUBFieldTextsRef& ASource) noexcept : FBlock(ASource.FBlock) { FBlock->Acquire(); }
    TKUBFieldTextsRef& operator=(const TKUBFieldTextsRef& ASource) noexcept
    {
        ASource.FBlock->Acquire();
        FBlock->Release();
        FBlock = ASource.FBlock;
        return *this;
    }
    ~TKUBFieldTextsRef() { FBlock->Release(); }
    const TKUBFieldTexts& operator*() const noexcept { return *FBlock; }
    const TKUBFieldTexts* operator->() const noexcept { return FBlock; }
    bool operator==(const TKUBFieldTextsRef& AOther) const noexcept { return FBlock == AOther.FBlock; }

    // The block to write, made the holder's own first. Inline, as a holder
    // that owns its block (most writes) only checks.
    TKUBFieldTexts& Writable()
    {
        if (FBlock->OwnedByOne()) { // the last other owner's reads happen before this holder's writes
            std::atomic_thread_fence(std::memory_order_acquire);
            return *FBlock;
        }
        return Unshared();
    }
    // Room for ATexts texts of AUnits units in all in the block a holder
    // with no texts yet makes for them, which otherwise has the room most
    // tags need.
    void Reserve(Integer ATexts, std::size_t AUnits);
    // Every text gone: the shared empty block again, or the own block cleared.
    void Clear();

private:
    void Reset(TKUBFieldTexts* ABlock) noexcept; // takes over its reference
    TKUBFieldTexts& Unshared();

    TKUBFieldTexts* FBlock;
};
