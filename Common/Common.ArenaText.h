#pragma once
// A text field of a document model that a reader fills: a view of the bytes
// the reader kept in its arena (which live as long as the object carved beside
// them) until it is changed, then bytes of its own on the heap. A copy always
// has bytes of its own, so only the reader's object holds a view. A field of
// an object carved from an arena may be marked with it: the field's first
// bytes of its own touch the arena (ArenaTouch), so a tree that holds none
// can go with its arena at once.
#include <algorithm>
#include <compare>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <ostream>
#include <string>
#include <string_view>

#include "Common/Common.Arena.h"

class TArenaText {
public:
    static constexpr size_t npos = std::string_view::npos;

    TArenaText() = default;
    TArenaText(std::string_view AText) { Assign(AText); }
    TArenaText(const char* AText) { Assign(AText); }
    TArenaText(const std::string& AText) { Assign(AText); }
    TArenaText(const TArenaText& AOther) { Assign(AOther.View()); }
    // The arena mark stays with the field: the new one has none.
    TArenaText(TArenaText&& AOther) noexcept
        : FData(AOther.FData), FSize(AOther.FSize), FCapacity(AOther.Capacity())
    {
        AOther.FData = "";
        AOther.FSize = 0;
        if (!AOther.Marked())
            AOther.FCapacity = 0;
    }
    ~TArenaText()
    {
        if (Capacity())
            std::free(const_cast<char*>(FData));
    }
    TArenaText& operator=(const TArenaText& AOther)
    {
        if (this != &AOther)
            Assign(AOther.View());
        return *this;
    }
    // The bytes change places, each field keeps its mark.
    TArenaText& operator=(TArenaText&& AOther) noexcept
    {
        std::swap(FData, AOther.FData);
        std::swap(FSize, AOther.FSize);
        const size_t mine = Capacity(), theirs = AOther.Capacity();
        SetCapacity(theirs);
        AOther.SetCapacity(mine);
        return *this;
    }
    TArenaText& operator=(std::string_view AText) { return Assign(AText); }
    TArenaText& operator=(const char* AText) { return Assign(AText); }
    TArenaText& operator=(const std::string& AText) { return Assign(AText); }

    // Bytes that outlive this field: the reader's, kept in the arena of the
    // object that holds the field.
    static TArenaText Kept(std::string_view ABytes)
    {
        TArenaText text;
        text.FData = ABytes.data();
        text.FSize = ABytes.size();
        return text;
    }
    // A part of this text: a view too while this is one.
    TArenaText Part(size_t APos, size_t ACount = npos) const
    {
        const std::string_view part = View().substr(APos, ACount);
        return IsKept() ? Kept(part) : TArenaText(part);
    }
    bool IsKept() const { return Capacity() == 0 && FSize > 0; }
    // This field lies in an object carved from `AArena` (a reader's, while it
    // runs); it must not own bytes yet.
    void MarkArena(detail::TArena* AArena)
    {
        if (AArena && Capacity() == 0)
            FCapacity = MarkBit | size_t(reinterpret_cast<std::uintptr_t>(AArena));
    }

    std::string_view View() const { return {FData, FSize}; }
    operator std::string_view() const { return View(); }
    std::string str() const { return std::string(View()); }
    const char* data() const { return FData; }
    size_t size() const { return FSize; }
    bool empty() const { return FSize == 0; }
    char front() const { return FData[0]; }
    char back() const { return FData[FSize - 1]; }
    char operator[](size_t AIndex) const { return FData[AIndex]; }
    int compare(std::string_view AOther) const { return View().compare(AOther); }

    TArenaText& append(std::string_view AText)
    {
        if (Capacity() && AText.data() >= FData && AText.data() < FData + Capacity())
            return append(std::string(AText)); // a part of itself, which growing may move
        const size_t size = FSize + AText.size();
        char* bytes = Own(size);
        std::memcpy(bytes + FSize, AText.data(), AText.size());
        FSize = size;
        return *this;
    }
    TArenaText& operator+=(std::string_view AText) { return append(AText); }
    TArenaText& operator+=(char AByte) { return append(std::string_view(&AByte, 1)); }
    void pop_back() { --FSize; }
    TArenaText& erase(size_t APos, size_t ACount = npos)
    {
        ACount = std::min(ACount, FSize - APos);
        char* bytes = Own(FSize);
        std::memmove(bytes + APos, bytes + APos + ACount, FSize - APos - ACount);
        FSize -= ACount;
        return *this;
    }
    void clear() { FSize = 0; }

    friend bool operator==(const TArenaText& A, const TArenaText& B) { return A.View() == B.View(); }
    friend bool operator==(const TArenaText& A, std::string_view B) { return A.View() == B; }
    friend bool operator==(const TArenaText& A, const char* B) { return A.View() == B; }
    friend bool operator==(const TArenaText& A, const std::string& B) { return A.View() == B; }
    friend std::strong_ordering operator<=>(const TArenaText& A, const TArenaText& B) { return A.View() <=> B.View(); }
    friend std::string operator+(std::string A, const TArenaText& B) { return A.append(B.View()); }
    friend std::string operator+(const char* A, const TArenaText& B) { return std::string(A).append(B.View()); }
    friend std::string operator+(const TArenaText& A, std::string_view B)
    {
        return std::string(A.View()).append(B);
    }
    friend std::ostream& operator<<(std::ostream& AOut, const TArenaText& AText) { return AOut << AText.View(); }

private:
    TArenaText& Assign(std::string_view AText)
    {
        if (AText.size() > Capacity()) {
            // Filled before the old bytes go: AText may be a part of them.
            TArenaText fresh;
            std::memcpy(fresh.Own(AText.size()), AText.data(), AText.size());
            fresh.FSize = AText.size();
            return *this = std::move(fresh);
        }
        if (!AText.empty())
            std::memmove(const_cast<char*>(FData), AText.data(), AText.size());
        FSize = AText.size();
        return *this;
    }
    // Bytes of its own with room for ASize, the current ones kept.
    char* Own(size_t ASize)
    {
        const size_t owned = Capacity();
        if (ASize > owned || owned == 0) {
            const size_t capacity = std::max({ASize, owned * 2, size_t(15)});
            char* bytes = static_cast<char*>(std::malloc(capacity));
            if (!bytes)
                throw std::bad_alloc();
            if (FSize)
                std::memcpy(bytes, FData, FSize);
            if (owned)
                std::free(const_cast<char*>(FData));
            FData = bytes;
            SetCapacity(capacity);
        }
        return const_cast<char*>(FData);
    }

    // A mark is an arena's address with the top bit, which no capacity has.
    static constexpr size_t MarkBit = size_t(1) << (sizeof(size_t) * 8 - 1);
    bool Marked() const { return (FCapacity & MarkBit) != 0; }
    size_t Capacity() const { return Marked() ? 0 : FCapacity; }
    detail::TArena* MarkedArena() const
    {
        return Marked() ? reinterpret_cast<detail::TArena*>(std::uintptr_t(FCapacity & ~MarkBit)) : nullptr;
    }
    // Owned bytes in a marked field touch its arena and end the mark.
    void SetCapacity(size_t ACapacity) noexcept
    {
        if (ACapacity && Marked())
            ArenaTouch(MarkedArena());
        if (ACapacity || !Marked())
            FCapacity = ACapacity;
    }

    const char* FData = "";
    size_t FSize = 0;
    size_t FCapacity = 0; // 0: a view, or nothing; MarkBit: a view in an arena
};
