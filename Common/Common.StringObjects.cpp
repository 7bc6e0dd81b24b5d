/*
 * Reads and edits a text by signed positions. Each function turns down negative numbers before the
 * cast to size_t, which would make -1 a huge index. Access to one character needs a position
 * inside the text, while the part functions accept one beyond the end.
 */
#include "Common/Common.StringObjects.h"

#include <algorithm>

namespace {
bool IsCharIndex(const UnicodeString& AText, Integer AIndex)
{
    return AIndex >= 0 && size_t(AIndex) < AText.size();
}
} // namespace

HRESULT TextCharAt(const UnicodeString& AText, Integer AIndex, char16_t& AChar)
{
    if (!IsCharIndex(AText, AIndex))
        return E_INVALIDARG;
    AChar = AText[size_t(AIndex)];
    return S_OK;
}

HRESULT SetTextChar(UnicodeString& AText, Integer AIndex, char16_t AChar)
{
    if (!IsCharIndex(AText, AIndex))
        return E_INVALIDARG;
    AText[size_t(AIndex)] = AChar;
    return S_OK;
}

HRESULT DeleteTextPart(UnicodeString& AText, Integer AIndex, Integer ACount)
{
    if (AIndex < 0 || ACount < 0)
        return E_INVALIDARG;
    // Erasing from a start beyond the size would throw, so such a start skips the call and still
    // answers S_OK.
    if (size_t(AIndex) < AText.size())
        AText.erase(size_t(AIndex), size_t(ACount));
    return S_OK;
}

HRESULT InsertTextPart(UnicodeString& AText, Integer AIndex, std::u16string_view APart)
{
    if (AIndex < 0)
        return E_INVALIDARG;
    // Index 10 in "abc" becomes 3, the end.
    AText.insert(std::min(size_t(AIndex), AText.size()), APart);
    return S_OK;
}

HRESULT TextPart(const UnicodeString& AText, Integer AIndex, Integer ACount, UnicodeString& APart)
{
    if (AIndex < 0 || ACount < 0)
        return E_INVALIDARG;
    APart = size_t(AIndex) < AText.size() ? AText.substr(size_t(AIndex), size_t(ACount)) : UnicodeString();
    return S_OK;
}
