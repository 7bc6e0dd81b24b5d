#pragma once
// What the plug-in string and list objects do alike: a call under the
// object's lock, answered as an HRESULT, and the text edits by 0-based
// position and count in UTF-16 units.
#include <mutex>
#include <string_view>

#include "platform/rtl/System.h"
#include "platform/rtl/Unknown.h"

// AFunc under ALock; an exception is E_UNEXPECTED.
template <class TLock, class F>
HRESULT CallLocked(TLock& ALock, F&& AFunc)
{
    try {
        std::lock_guard lock(ALock);
        return AFunc();
    } catch (...) {
        return E_UNEXPECTED;
    }
}

// CallLocked for a change of the text: a cached hash (0: not computed) is
// dropped when AFunc answers S_OK.
template <class TLock, class F>
HRESULT CallLockedChange(TLock& ALock, Cardinal& AHashCode, F&& AFunc)
{
    return CallLocked(ALock, [&] {
        const HRESULT result = AFunc();
        if (result == S_OK)
            AHashCode = 0;
        return result;
    });
}

// The text of a plug-in string: the program's own strings (TAdapter) give
// it without a copy through their chars; nil is the empty text.
template <class TAdapter, class TString>
UnicodeString TextOfStringObject(TString* AString)
{
    if (!AString)
        return {};
    TComPtr<TAdapter> own;
    if (Supports(AString, own))
        return own->GetText();
    const Integer length = AString->GetLength();
    const char16_t* data = AString->GetData();
    return data && length > 0 ? UnicodeString(data, size_t(length)) : UnicodeString();
}

// True with the text when AObject is a string (TString, or the program's
// own TAdapter); AText is emptied first. ATextOf reads another TString.
template <class TAdapter, class TString, class FTextOf>
bool TryTextOfObject(IUnknown* AObject, UnicodeString& AText, FTextOf&& ATextOf)
{
    AText.clear();
    TComPtr<TAdapter> own;
    if (Supports(AObject, own)) {
        AText = own->GetText();
        return true;
    }
    TComPtr<TString> text;
    if (!Supports(AObject, text))
        return false;
    AText = ATextOf(text.Get());
    return true;
}

// E_INVALIDARG outside the text, AChar left as it was.
HRESULT TextCharAt(const UnicodeString& AText, Integer AIndex, char16_t& AChar);
HRESULT SetTextChar(UnicodeString& AText, Integer AIndex, char16_t AChar);
// A negative index or count is E_INVALIDARG; from the end on there is
// nothing to delete, and a count past the end deletes to the end.
HRESULT DeleteTextPart(UnicodeString& AText, Integer AIndex, Integer ACount);
// A negative index is E_INVALIDARG; one past the end appends.
HRESULT InsertTextPart(UnicodeString& AText, Integer AIndex, std::u16string_view APart);
// A negative index or count is E_INVALIDARG; from the end on the part is
// empty, and a count past the end takes the rest.
HRESULT TextPart(const UnicodeString& AText, Integer AIndex, Integer ACount, UnicodeString& APart);
