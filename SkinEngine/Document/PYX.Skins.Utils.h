#pragma once
// The skin version record; skin fonts are named by Common.TrueTypeNames.
#include "Common/Common.TrueTypeNames.h"
#include "platform/rtl/System.h"

// Stored as one little-endian word: the target player version in the low 16
// bits, the edition of the skin format within it in the high 16 bits.
struct TPYXSkinVersion {
    Word TargetApplicationVersion = 0;
    Word FormatEdition = 0;

    static constexpr TPYXSkinVersion Create(Word target, Word edition) { return {target, edition}; }
    static constexpr TPYXSkinVersion FromCardinal(Cardinal value) { return {Word(value), Word(value >> 16)}; }
    constexpr Cardinal ToCardinal() const { return Cardinal(TargetApplicationVersion) | Cardinal(FormatEdition) << 16; }

    constexpr bool IsEqual(Word target, Word edition) const
    {
        return TargetApplicationVersion == target && FormatEdition == edition;
    }
    constexpr bool IsEqual(const TPYXSkinVersion& other) const { return *this == other; }
    constexpr bool IsEqualOrNewer(Word target, Word edition) const
    {
        return TargetApplicationVersion > target || (TargetApplicationVersion == target && FormatEdition >= edition);
    }
    void Reset() { *this = {}; }
    constexpr bool operator==(const TPYXSkinVersion&) const = default;
};

// The version every loaded skin is converted to.
inline constexpr TPYXSkinVersion PYXCurrentSkinVersion = TPYXSkinVersion::Create(450, 0);
