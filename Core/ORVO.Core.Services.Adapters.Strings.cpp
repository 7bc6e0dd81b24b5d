/*
 * Implements a mutable string object that plug-ins use through COM-style methods, plus the helpers
 * that turn such objects back into native text. HRESULT methods do their work in a lambda, run by
 * Locked when it reads the text and by Changed when it alters it. Characters given by pointer and
 * count go through CharsOf. When the argument is another string object, its text is copied out
 * before this object's lock is taken, and the variant that works on plain characters then does the
 * rest.
 */
#include "Common/Common.StringObjects.h"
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
    // This test has to come before the counted read, which needs a real length.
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
    // The lambda must return an HRESULT, and it may touch FData freely because FLock is held while
    // it runs.
    return CallLocked(FLock, std::forward<F>(AFunc));
}

template <class F>
HRESULT TORVOStringAdapter::Changed(F&& AFunc)
{
    // FHashCode is handed over together with the lock, so the text and its cached hash change in
    // one locked step.
    return CallLockedChange(FLock, FHashCode, std::forward<F>(AFunc));
}

UnicodeString TORVOStringAdapter::GetText()
{
    // The returned copy is made before the guard is destroyed, so no other thread can change the
    // text halfway through it.
    std::lock_guard lock(FLock);
    return FData;
}

void TORVOStringAdapter::SetText(const UnicodeString& AText)
{
    // This returns nothing and so bypasses Changed; the cached hash has to be cleared by hand, or
    // GetHashCode would go on answering for the old text.
    std::lock_guard lock(FLock);
    FData = AText;
    FHashCode = 0;
}

HRESULT TORVOStringAdapter::GetChar(Integer AIndex, char16_t* AChar)
{
    if (!AChar)
        return E_POINTER;
    *AChar = 0;
    return Locked([&] { return TextCharAt(FData, AIndex, *AChar); });
}

Integer TORVOStringAdapter::GetHashCode()
{
    std::lock_guard lock(FLock);
    // Zero doubles as the mark for "not computed". A text whose hash really is 0 still gets the
    // right answer, but is hashed again on each call.
    if (FHashCode == 0)
        FHashCode = ElfHash(FData.data(), Integer(FData.size()), false);
    return Integer(FHashCode);
}

HRESULT TORVOStringAdapter::ResetHashCode()
{
    // An empty change that reports success is enough to make Changed drop the cached hash.
    return Changed([] { return S_OK; });
}

HRESULT TORVOStringAdapter::SetChar(Integer AIndex, char16_t AChar)
{
    return Changed([&] { return SetTextChar(FData, AIndex, AChar); });
}

HRESULT TORVOStringAdapter::SetData(const char16_t* AChars, Integer ACount)
{
    return Changed([&] {
        // CharsOf builds a separate string before the assignment, so the source characters are
        // read before the old text is replaced.
        FData = CharsOf(AChars, ACount);
        return S_OK;
    });
}

// The other text is read before the lock is taken, so that two strings
// appended to each other on two threads cannot wait for each other.
HRESULT TORVOStringAdapter::AppendString(IORVOString* AString)
{
    UnicodeString text = IORVOStringToString(AString);
    // The explicit count is passed on because a negative one would stop at the first zero inside
    // the text.
    return AppendChars(text.data(), Integer(text.size()));
}

HRESULT TORVOStringAdapter::AppendChars(const char16_t* AChars, Integer ACount)
{
    return Changed([&] {
        FData.append(CharsOf(AChars, ACount));
        return S_OK;
    });
}

HRESULT TORVOStringAdapter::ChangeCase(Integer AMode)
{
    return Changed([&] {
        switch (AMode) {
        case ORVOStringCaseLower: FData = WideLowerCase(FData); break;
        case ORVOStringCaseUpper: FData = WideUpperCase(FData); break;
        case ORVOStringCaseWords: FData = WideCapitalize(FData); break;
        case ORVOStringCaseFirst: FData = WideCapitalizeFirst(FData); break;
        // An unknown mode, such as 0 or 5, leaves before FData is assigned, so the text stays as
        // it was.
        default: return E_INVALIDARG;
        }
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
        // The clone has its own lock and hash. Detach has passed its reference to the caller, who
        // must release it.
        return S_OK;
    });
}

HRESULT TORVOStringAdapter::CompareString(IORVOString* AString, Integer* AResult, bool AIgnoreCase)
{
    // Read before this object's lock is taken, for the same reason as in AppendString.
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
    return Changed([&] { return DeleteTextPart(FData, AIndex, ACount); });
}

HRESULT TORVOStringAdapter::Find(std::u16string_view APattern, Integer* AIndex, Integer AFlags, Integer AStartIndex)
{
    if (!AIndex)
        return E_POINTER;
    *AIndex = -1;
    return Locked([&] {
        // A start outside the text, which includes every start in an empty text, leaves -1 and
        // still answers S_OK. WidePosEx counts from 1, hence the + 1 going in and the - 1 coming
        // out: searching "abcabc" for "bc" from index 2 starts at position 3, finds position 5 and
        // answers 4.
        if (AStartIndex >= 0 && size_t(AStartIndex) < FData.size())
            *AIndex = WidePosEx(APattern, FData, (AFlags & ORVOStringFindIgnoreCase) != 0, AStartIndex + 1,
                                (AFlags & ORVOStringFindWholeWords) != 0) -
                      1;
        return S_OK;
    });
}

HRESULT TORVOStringAdapter::FindString(IORVOString* AString, Integer* AIndex, Integer AFlags, Integer AStartIndex)
{
    // The temporary text lives until the end of this statement, so the view that Find takes of it
    // stays valid throughout the search.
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
    return Changed([&] { return InsertTextPart(FData, AIndex, CharsOf(AChars, ACount)); });
}

HRESULT TORVOStringAdapter::Replace(std::u16string_view AOld, std::u16string_view ANew, Integer AFlags)
{
    return Changed([&] {
        // WideReplace takes whole words before ignore case, the reverse of the order in WidePosEx.
        FData = WideReplace(FData, AOld, ANew, (AFlags & ORVOStringFindWholeWords) != 0,
                            (AFlags & ORVOStringFindIgnoreCase) != 0);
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
        UnicodeString part;
        const HRESULT result = TextPart(FData, AIndex, ACount, part);
        // With a result other than S_OK no object is made and the out parameter stays nil.
        if (result == S_OK)
            *ASubString = ORVOString(part).Detach();
        return result;
    });
}

TComPtr<IORVOString> ORVOString(const UnicodeString& AText)
{
    return TComPtr<IORVOString>(New<TORVOStringAdapter>(AText));
}

UnicodeString IORVOStringToString(IORVOString* AString)
{
    return TextOfStringObject<IORVOStringAdapter>(AString);
}

bool ExtractString(IUnknown* AObject, UnicodeString& AText)
{
    const bool found = TryTextOfObject<IORVOStringAdapter, IORVOString>(AObject, AText, IORVOStringToString);
    // A nil object counts as success although no text was found, so callers can pass nil for an
    // empty text.
    return found || !AObject;
}

bool ExtractStringEx(IUnknown* AObject, UnicodeString& AText, HRESULT& AResult)
{
    const bool ok = ExtractString(AObject, AText);
    AResult = ok ? S_OK : E_INVALIDARG;
    return ok;
}

void IORVOStringToStringDef(IUnknown* AObject, const UnicodeString& ADefault, HRESULT& AResult, UnicodeString& AText)
{
    // AResult keeps E_INVALIDARG here, so the caller can tell that the default was used. A nil
    // object does not get the default, because ExtractString accepts it.
    if (!ExtractStringEx(AObject, AText, AResult))
        AText = ADefault;
}
