#include "Common/Common.FieldTexts.h"

#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>

namespace {

// A holder's first block, made when it first writes a text: a playlist
// entry's texts fit, and most tags' few.
constexpr Integer FirstSlots = 8;
constexpr size_t FirstUnits = 80;

} // namespace

TKUBFieldTexts* TKUBFieldTexts::Make(Integer ASlots, size_t AUnits)
{
    static_assert(alignof(TKUBFieldTexts) >= alignof(TText) && sizeof(TKUBFieldTexts) % alignof(TText) == 0);
    const Integer slots = std::min(ASlots, KUBFieldTextsMostFields);
    const size_t units = std::min<size_t>(AUnits, std::numeric_limits<std::uint16_t>::max());
    void* const room =
        ::operator new(sizeof(TKUBFieldTexts) + size_t(slots) * sizeof(TText) + units * sizeof(char16_t));
    return new (room) TKUBFieldTexts(Byte(slots), std::uint16_t(units)); // the slots' and units' room is not zeroed
}

void TKUBFieldTexts::Free(TKUBFieldTexts* ABlock) noexcept
{
    ABlock->~TKUBFieldTexts();
    ::operator delete(ABlock);
}

// Only the texts that hold something are copied, in field order, each in
// the block's own units while they last and in a room of its own after.
TKUBFieldTexts* TKUBFieldTexts::Copy(const TKUBFieldTexts& ASource, Integer ASlots, size_t AUnits)
{
    constexpr size_t MostOwnUnits = std::numeric_limits<std::uint16_t>::max();
    std::array<Byte, KUBFieldTextsMostFields> fields;
    Integer texts = 0;
    size_t units = 0;
    for (Integer i = 0; ASource.FUsed != 0 && i < KUBFieldTextsMostFields; ++i)
        if (const size_t size = ASource[i].size()) {
            fields[texts++] = Byte(i);
            if (size <= MostOwnUnits - units)
                units += size;
        }
    TKUBFieldTexts* const block = Make(std::max(ASlots, texts), std::max(AUnits, units));
    try {
        for (Integer k = 0; k < texts; ++k) {
            const std::u16string_view text = ASource[fields[k]];
            size_t room = 0;
            char16_t* const place = block->Place(text.size(), room);
            std::char_traits<char16_t>::copy(place, text.data(), text.size());
            block->OwnText()[k] = {place, std::uint32_t(text.size()), std::uint32_t(room)};
            block->FSlotOf[fields[k]] = Byte(k + 1);
        }
        block->FUsed = Byte(texts);
    } catch (...) {
        Free(block);
        throw;
    }
    return block;
}

TKUBFieldTexts* TKUBFieldTexts::Empty()
{
    // Never freed: records may still be made while statics are destroyed.
    static TKUBFieldTexts* const empty = [] {
        TKUBFieldTexts* const block = Make(0, 0);
        block->FRefs.store(0, std::memory_order_relaxed);
        return block;
    }();
    return empty;
}

void TKUBFieldTexts::FreeRooms() noexcept
{
    while (TRoom* room = FRooms) {
        FRooms = room->Next;
        ::operator delete(room);
    }
}

void TKUBFieldTexts::Clear()
{
    FreeRooms();
    FSlotOf.fill(0);
    FUsed = 0;
    FUnitsUsed = 0;
}

char16_t* TKUBFieldTexts::Place(size_t ASize, size_t& ARoom)
{
    if (ASize <= size_t(FOwnUnits - FUnitsUsed) && ARoom <= size_t(FOwnUnits - FUnitsUsed)) {
        char16_t* const place = OwnUnits() + FUnitsUsed;
        ARoom = std::max(ASize, ARoom);
        FUnitsUsed = std::uint16_t(FUnitsUsed + ARoom);
        return place;
    }
    constexpr size_t MostUnits = std::numeric_limits<std::uint32_t>::max();
    if (ASize > MostUnits)
        throw std::length_error("field text too long");
    ARoom = std::min(std::max(ASize, ARoom), MostUnits);
    auto* const room = static_cast<TRoom*>(::operator new(sizeof(TRoom) + ARoom * sizeof(char16_t)));
    room->Next = FRooms;
    FRooms = room;
    return room->Units();
}

void TKUBFieldTexts::Store(Integer AIndex, std::u16string_view AValue)
{
    using Traits = std::char_traits<char16_t>;
    const Byte slot = FSlotOf[AIndex];
    if (slot == 0 && AValue.empty())
        return; // reads as empty already
    if (slot != 0) {
        TText& text = Text(slot - 1);
        if (AValue.size() <= text.Room) {
            Traits::move(text.Data, AValue.data(), AValue.size()); // the value may be this very text
            text.Size = std::uint32_t(AValue.size());
            return;
        }
        // A text that grows gets twice its room, so one grown again and
        // again leaves behind no more than it holds.
        size_t room = size_t(text.Room) * 2;
        char16_t* const place = Place(AValue.size(), room);
        Traits::copy(place, AValue.data(), AValue.size()); // a value read from this block stays where it is
        text = {place, std::uint32_t(AValue.size()), std::uint32_t(room)};
        return;
    }
    if (FUsed == FOwnSlots && !FMoreSlots)
        FMoreSlots.reset(new TText[KUBFieldTextsMostFields - FOwnSlots]); // not value-initialized: not zeroed first
    size_t room = 0;
    char16_t* const place = Place(AValue.size(), room);
    Traits::copy(place, AValue.data(), AValue.size());
    Text(FUsed) = {place, std::uint32_t(AValue.size()), std::uint32_t(room)};
    FSlotOf[AIndex] = ++FUsed;
}

bool TKUBFieldTexts::operator==(const TKUBFieldTexts& AOther) const
{
    for (Integer i = 0; i < KUBFieldTextsMostFields; ++i)
        if ((*this)[i] != AOther[i])
            return false;
    return true;
}

// --- TKUBFieldTextsRef -------------------------------------------------------

void TKUBFieldTextsRef::Reset(TKUBFieldTexts* ABlock) noexcept
{
    FBlock->Release();
    FBlock = ABlock;
}

// The empty block has no count, so it is never taken as a holder's own and
// never written; its copy, a fresh holder's first, copies no text.
TKUBFieldTexts& TKUBFieldTextsRef::Unshared()
{
    Reset(TKUBFieldTexts::Copy(*FBlock, FirstSlots, FirstUnits));
    return *FBlock;
}

void TKUBFieldTextsRef::Reserve(Integer ATexts, size_t AUnits)
{
    if (FBlock == TKUBFieldTexts::Empty() && ATexts > 0)
        Reset(TKUBFieldTexts::Make(ATexts, AUnits));
}

void TKUBFieldTextsRef::Clear()
{
    if (FBlock->OwnedByOne())
        FBlock->Clear();
    else
        Reset(TKUBFieldTexts::Empty());
}
