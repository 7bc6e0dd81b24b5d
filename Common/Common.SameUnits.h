#pragma once
// Texts that match exactly (templates, cache keys, file names): their code
// units decide at once, where the string's own comparison goes unit by unit.
#include <cstring>
#include <string_view>

inline bool SameUnits(std::u16string_view A, std::u16string_view B)
{
    return A.size() == B.size() && std::memcmp(A.data(), B.data(), A.size() * sizeof(char16_t)) == 0;
}
