#include <algorithm>

#include "Core/ORVO.Core.Messages.h"
#include "Core/ORVO.Core.Services.Adapters.h"
#include "NUX/Base/NUX.Hashes.h"
#include "NUX/Base/NUX.Utils.Strings.h"

IMPLEMENT_CLASS(TORVOStringAdapter, [](TClassBuilder<TORVOStringAdapter>& c) {
    c.Implements<IORVOStringAdapter>();
    c.Implements<IORVOString>();
    c.Implements<IORVOHashCode>();
})

namespace {
// The characters a caller hands in: nil reads as nothing, a negative count
// up to the first zero, and a buffer that cannot be read for its count as
// nothing.
UnicodeString CharsOf(const char16_t* AChars, Integer ACount)
{
    if (!AChars || ACount == 0)
        return {};
    if (ACount < 0)
        return UnicodeString(AChars);
    UnicodeString chars;
    HRESULT result;
    MessageParamTryReadChars(AChars, ACount, chars, result);
    return chars;
}
} // namespace

TORVOStringAdapter::TORVOStringAdapter(const char16_t* AChars, Integer ACount) : FData(CharsOf(AChars, ACount)) {}

template <class F>
HRESULT TORVOStringAdapter::Locked(F&& AFunc)
{
    try {
        std::lock_guard lock(FLock);
        return AFunc();
    } catch (...) {
        return E_UNEXPECTED;
    }
}

UnicodeString TORVOStringAdapter::GetText()
{
    std::lock_guard lock(FLock);
    return FData;
}

void TORVOStringAdapter::SetText(const UnicodeString& AText)
{
    std::lock_guard lock(FLock);
    FData = AText;
    FHashCode = 0;
}

HRESULT TORVOStringAdapter::GetChar(Integer AIndex, char16_t* AChar)
{
    if (!AChar)
        return E_POINTER;
    *AChar = 0;
    return Locked([&] {
        if (AIndex < 0 || size_t(AIndex) >= FData.size())
            return E_INVALIDARG;
        *AChar = FData[size_t(AIndex)];
        return S_OK;
    });
}

Integer TORVOStringAdapter::GetHashCode()
{
    std::lock_guard lock(FLock);
    if (FHashCode == 0)
        FHashCode = ElfHash(FData.data(), Integer(FData.size()), false);
    return Integer(FHashCode);
}

HRESULT TORVOStringAdapter::ResetHashCode()
{
    return Locked([&] {
        FHashCode = 0;
        return S_OK;
    });
}

HRESULT TORVOStringAdapter::SetChar(Integer AIndex, char16_t AChar)
{
    return Locked([&] {
        if (AIndex < 0 || size_t(AIndex) >= FData.size())
            return E_INVALIDARG;
        FData[size_t(AIndex)] = AChar;
        FHashCode = 0;
        return S_OK;
    });
}

HRESULT TORVOStringAdapter::SetData(const char16_t* AChars, Integer ACount)
{
    return Locked([&] {
        FData = CharsOf(AChars, ACount);
        FHashCode = 0;
        return S_OK;
    });
}

// The other text is read before the lock is taken, so that two strings
// appended to each other on two threads cannot wait for each other.
HRESULT TORVOStringAdapter::AppendString(IORVOString* AString)
{
    UnicodeString text = IORVOStringToString(AString);
    return AppendChars(text.data(), Integer(text.size()));
}

HRESULT TORVOStringAdapter::AppendChars(const char16_t* AChars, Integer ACount)
{
    return Locked([&] {
        FData.append(CharsOf(AChars, ACount));
        FHashCode = 0;
        return S_OK;
    });
}

HRESULT TORVOStringAdapter::ChangeCase(Integer AMode)
{
    return Locked([&] {
        switch (AMode) {
        case ORVOStringCaseLower: FData = WideLowerCase(FData); break;
        case ORVOStringCaseUpper: FData = WideUpperCase(FData); break;
        case ORVOStringCaseWords: FData = WideCapitalize(FData); break;
        case ORVOStringCaseFirst: FData = WideCapitalizeFirst(FData); break;
        default: return E_INVALIDARG;
        }
        FHashCode = 0;
        return S_OK;
    });
}

HRESULT TORVOStringAdapter::Clone(IORVOString** AClone)
{
    if (!AClone)
        return E_POINTER;
    *AClone = nullptr;
    return Locked([&] {
        *AClone = ORVOString(FData).Detach();
        return S_OK;
    });
}

HRESULT TORVOStringAdapter::CompareString(IORVOString* AString, Integer* AResult, bool AIgnoreCase)
{
    UnicodeString text = IORVOStringToString(AString);
    return CompareChars(text.data(), Integer(text.size()), AResult, AIgnoreCase);
}

HRESULT TORVOStringAdapter::CompareChars(const char16_t* AChars, Integer ACount, Integer* AResult, bool AIgnoreCase)
{
    if (!AResult)
        return E_POINTER;
    *AResult = 0;
    return Locked([&] {
        *AResult = WideCompare(FData, CharsOf(AChars, ACount), AIgnoreCase);
        return S_OK;
    });
}

HRESULT TORVOStringAdapter::Delete(Integer AIndex, Integer ACount)
{
    return Locked([&] {
        if (AIndex < 0 || ACount < 0)
            return E_INVALIDARG;
        if (size_t(AIndex) < FData.size()) {
            FData.erase(size_t(AIndex), size_t(ACount));
            FHashCode = 0;
        }
        return S_OK;
    });
}

HRESULT TORVOStringAdapter::Find(std::u16string_view APattern, Integer* AIndex, Integer AFlags, Integer AStartIndex)
{
    if (!AIndex)
        return E_POINTER;
    *AIndex = -1;
    return Locked([&] {
        if (AStartIndex >= 0 && size_t(AStartIndex) < FData.size())
            *AIndex = WidePosEx(APattern, FData, (AFlags & ORVOStringFindIgnoreCase) != 0, AStartIndex + 1,
                                (AFlags & ORVOStringFindWholeWords) != 0) -
                      1;
        return S_OK;
    });
}

HRESULT TORVOStringAdapter::FindString(IORVOString* AString, Integer* AIndex, Integer AFlags, Integer AStartIndex)
{
    return Find(IORVOStringToString(AString), AIndex, AFlags, AStartIndex);
}

HRESULT TORVOStringAdapter::FindChars(const char16_t* AChars, Integer ACount, Integer* AIndex, Integer AFlags,
                                      Integer AStartIndex)
{
    return Find(CharsOf(AChars, ACount), AIndex, AFlags, AStartIndex);
}

HRESULT TORVOStringAdapter::InsertString(Integer AIndex, IORVOString* AString)
{
    UnicodeString text = IORVOStringToString(AString);
    return InsertChars(AIndex, text.data(), Integer(text.size()));
}

HRESULT TORVOStringAdapter::InsertChars(Integer AIndex, const char16_t* AChars, Integer ACount)
{
    return Locked([&] {
        if (AIndex < 0)
            return E_INVALIDARG;
        FData.insert(std::min(size_t(AIndex), FData.size()), CharsOf(AChars, ACount));
        FHashCode = 0;
        return S_OK;
    });
}

HRESULT TORVOStringAdapter::Replace(std::u16string_view AOld, std::u16string_view ANew, Integer AFlags)
{
    return Locked([&] {
        FData = WideReplace(FData, AOld, ANew, (AFlags & ORVOStringFindWholeWords) != 0,
                            (AFlags & ORVOStringFindIgnoreCase) != 0);
        FHashCode = 0;
        return S_OK;
    });
}

HRESULT TORVOStringAdapter::ReplaceString(IORVOString* AOldPattern, IORVOString* ANewPattern, Integer AFlags)
{
    return Replace(IORVOStringToString(AOldPattern), IORVOStringToString(ANewPattern), AFlags);
}

HRESULT TORVOStringAdapter::ReplaceChars(const char16_t* AOldChars, Integer AOldCount, const char16_t* ANewChars,
                                         Integer ANewCount, Integer AFlags)
{
    return Replace(CharsOf(AOldChars, AOldCount), CharsOf(ANewChars, ANewCount), AFlags);
}

HRESULT TORVOStringAdapter::GetSubString(Integer AIndex, Integer ACount, IORVOString** ASubString)
{
    if (!ASubString)
        return E_POINTER;
    *ASubString = nullptr;
    return Locked([&] {
        if (AIndex < 0 || ACount < 0)
            return E_INVALIDARG;
        UnicodeString part =
            size_t(AIndex) < FData.size() ? FData.substr(size_t(AIndex), size_t(ACount)) : UnicodeString();
        *ASubString = ORVOString(part).Detach();
        return S_OK;
    });
}

TComPtr<IORVOString> ORVOString(const UnicodeString& AText)
{
    return TComPtr<IORVOString>(New<TORVOStringAdapter>(AText));
}

UnicodeString IORVOStringToString(IORVOString* AString)
{
    if (!AString)
        return {};
    TComPtr<IORVOStringAdapter> own;
    if (Supports(AString, own))
        return own->GetText();
    const Integer length = AString->GetLength();
    const char16_t* data = AString->GetData();
    return data && length > 0 ? UnicodeString(data, size_t(length)) : UnicodeString();
}

bool ExtractString(IUnknown* AObject, UnicodeString& AText)
{
    AText.clear();
    if (!AObject)
        return true;
    TComPtr<IORVOStringAdapter> own;
    if (Supports(AObject, own)) {
        AText = own->GetText();
        return true;
    }
    TComPtr<IORVOString> text;
    if (!Supports(AObject, text))
        return false;
    AText = IORVOStringToString(text.Get());
    return true;
}

bool ExtractStringEx(IUnknown* AObject, UnicodeString& AText, HRESULT& AResult)
{
    const bool ok = ExtractString(AObject, AText);
    AResult = ok ? S_OK : E_INVALIDARG;
    return ok;
}

void IORVOStringToStringDef(IUnknown* AObject, const UnicodeString& ADefault, HRESULT& AResult, UnicodeString& AText)
{
    if (!ExtractStringEx(AObject, AText, AResult))
        AText = ADefault;
}
