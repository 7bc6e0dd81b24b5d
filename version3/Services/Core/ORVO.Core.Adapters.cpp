/*
 * Gives plug-ins a shared string and a shared object list, each guarded by its own lock, and the
 * helpers that move text between these objects and native strings. Text from a caller is copied
 * before the string's lock is taken, then the edit runs under the lock and the cached hash is
 * dropped. The list releases removed entries only after unlocking. The program's own strings are
 * recognised by IORVOStringAdapter and handled directly, while other implementations go through
 * the plug-in interface. CreateString relies on a string factory having been registered at
 * start-up.
 */
#include "version3/Services/Core/ORVO.Core.Adapters.h"

#include <algorithm>
#include <mutex>

#include "Common/Common.StringObjects.h"
#include "platform/os/AddressProbe.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "version3/Bridge/Bridge.Core.h"
#include "version3/NUX/NUX.StringsUtils.Encoding.h"
#include "version3/NUX/NUX.StringsUtils.h"

namespace v3 {

IMPLEMENT_CLASS(TORVOStringAdapter, [](TClassBuilder<TORVOStringAdapter>& c) {
    // This interface marks the program's own strings: CreateString looks for it to hand over the
    // text without a pointer.
    c.Implements<IORVOStringAdapter>();
    c.Implements<IORVOString>();
    c.Implements<IORVOHashCode>();
})
IMPLEMENT_CLASS(TORVOObjectListAdapter, [](TClassBuilder<TORVOObjectListAdapter>& c) {
    c.Implements<IORVOObjectList>();
})

namespace {

// Copies a caller's characters. A null pointer or a count of 0 gives empty text, and a negative
// count reads up to the terminating zero, so the buffer must then have one. A positive count goes
// through CopyCharsFromAddress.
UnicodeString CharsOf(const char16_t* AChars, Integer ACount)
{
    if (!AChars || ACount == 0)
        return {};
    if (ACount < 0)
        return UnicodeString(AChars);
    UnicodeString chars;
    CopyCharsFromAddress(AChars, size_t(ACount), chars);
    return chars;
}

// 0-based, -1 when absent.
Integer FindIn(std::u16string_view AText, std::u16string_view APattern, Integer AFlags, Integer AFrom)
{
    // The search function counts from 1 and returns 0 for no match, hence the +1 going in and the
    // -1 coming out. Finding "an" in "banana" from 2 passes 3, gets 4 and returns 3; no match
    // turns 0 into -1.
    return WidePosWholeWord(APattern, AText, (AFlags & ORVOStringFindIgnoreCase) != 0,
                            (AFlags & ORVOStringFindWholeWords) != 0, AFrom + 1) -
           1;
}

// The local reference frees the new object if it lacks the interface; otherwise the caller holds
// the reference from QueryInterface.
template <class T>
HRESULT NewObject(T* AObject, const TGUID& IID, void** AResult)
{
    TComPtr<IUnknown> object(static_cast<IUnknown*>(AObject));
    return object->QueryInterface(IID, AResult);
}

} // namespace

// --- TORVOStringAdapter --------------------------------------------------------

template <class F>
HRESULT TORVOStringAdapter::Locked(F&& AFunc)
{
    return CallLocked(FLock, std::forward<F>(AFunc));
}

// For edits of FText. It passes the cached hash along with the lock, so an edit made through
// Locked instead would leave an old hash behind.
template <class F>
HRESULT TORVOStringAdapter::Changed(F&& AFunc)
{
    return CallLockedChange(FLock, FHashCode, std::forward<F>(AFunc));
}

UnicodeString TORVOStringAdapter::GetText()
{
    // The text is copied while the lock is held, so the caller never sees a half-made edit.
    std::lock_guard lock(FLock);
    return FText;
}

void TORVOStringAdapter::SetText(const UnicodeString& AText)
{
    std::lock_guard lock(FLock);
    FText = AText;
    // This method takes the lock itself instead of using Changed, so it must drop the hash by
    // hand.
    FHashCode = 0;
}

Integer TORVOStringAdapter::GetLength()
{
    std::lock_guard lock(FLock);
    return Integer(FText.size());
}

HRESULT TORVOStringAdapter::GetChar(Integer AIndex, char16_t* AChar)
{
    if (!AChar)
        return E_POINTER;
    return Locked([&] { return TextCharAt(FText, AIndex, *AChar); });
}

Integer TORVOStringAdapter::GetHashCode()
{
    std::lock_guard lock(FLock);
    // Zero stands for not computed. A text that really hashes to 0 is hashed again on each call,
    // which costs time but gives the same value.
    if (FHashCode == 0)
        FHashCode = ElfHash(FText.data(), Integer(FText.size()), false);
    return Integer(FHashCode);
}

HRESULT TORVOStringAdapter::Recalculate()
{
    // An edit that changes nothing, run only for what Changed does to the cached hash.
    return Changed([] { return S_OK; });
}

HRESULT TORVOStringAdapter::SetChar(Integer AIndex, char16_t AChar)
{
    return Changed([&] { return SetTextChar(FText, AIndex, AChar); });
}

HRESULT TORVOStringAdapter::SetData(const char16_t* AChars, Integer ACount)
{
    // Read before the lock: the buffer may be another string's text.
    UnicodeString text = CharsOf(AChars, ACount);
    // The finished copy is moved in, so the lock is held only briefly however long the text is.
    return Changed([&] {
        FText = std::move(text);
        return S_OK;
    });
}

// The other string is read before the lock is taken, so two strings added to
// each other on two threads cannot wait for each other.
HRESULT TORVOStringAdapter::Add(IORVOString* AString)
{
    UnicodeString text = TORVOStringHelper::ToString(AString);
    return Add2(text.data(), Integer(text.size()));
}

HRESULT TORVOStringAdapter::Add2(const char16_t* AChars, Integer ACount)
{
    // The copy also makes it possible to append a string to itself: "ab" is complete in the local
    // before FText grows to "abab".
    UnicodeString text = CharsOf(AChars, ACount);
    return Changed([&] {
        FText += text;
        return S_OK;
    });
}

HRESULT TORVOStringAdapter::ChangeCase(Integer AMode)
{
    return Changed([&] {
        switch (AMode) {
        case ORVOStringCaseLower: FText = WideLowerCase(FText); break;
        case ORVOStringCaseUpper: FText = WideUpperCase(FText); break;
        case ORVOStringCaseWords: FText = WideCapitalize(FText); break;
        case ORVOStringCaseFirst: FText = WideCapitalizeFirst(FText); break;
        // An unknown mode leaves the text as it was.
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
    // Copying under the lock gives the clone one consistent state of the text. The clone has its
    // own lock and hash, so later edits to either do not affect the other.
    return Locked([&] { return NewObject(New<TORVOStringAdapter>(FText), IORVOString::IID, reinterpret_cast<void**>(AClone)); });
}

HRESULT TORVOStringAdapter::Compare(IORVOString* AString, Integer* AResult, bool AIgnoreCase)
{
    // A null string is read as empty text, so it compares like an empty string instead of failing.
    UnicodeString text = TORVOStringHelper::ToString(AString);
    return Compare2(text.data(), Integer(text.size()), AResult, AIgnoreCase);
}

HRESULT TORVOStringAdapter::Compare2(const char16_t* AChars, Integer ACount, Integer* AResult, bool AIgnoreCase)
{
    if (!AResult)
        return E_POINTER;
    UnicodeString text = CharsOf(AChars, ACount);
    // The order is this text against the argument; swapping the two would reverse the sign of the
    // result.
    return Locked([&] {
        *AResult = WideCompare(FText, text, AIgnoreCase);
        return S_OK;
    });
}

HRESULT TORVOStringAdapter::Delete(Integer AIndex, Integer ACount)
{
    return Changed([&] { return DeleteTextPart(FText, AIndex, ACount); });
}

HRESULT TORVOStringAdapter::FindText(std::u16string_view APattern, Integer* AIndex, Integer AFlags, Integer AStartFrom)
{
    if (!AIndex)
        return E_POINTER;
    // The start is forced into the text: in six characters, -5 becomes 0 and 99 becomes 6. No
    // match is still S_OK with an index of -1, so callers must test the index and not only the
    // result.
    return Locked([&] {
        *AIndex = FindIn(FText, APattern, AFlags, std::clamp<Integer>(AStartFrom, 0, Integer(FText.size())));
        return S_OK;
    });
}

HRESULT TORVOStringAdapter::Find(IORVOString* AString, Integer* AIndex, Integer AFlags, Integer AStartFrom)
{
    // The temporary string outlives the call, so the view handed to FindText stays valid. Its text
    // is read before this string's lock is taken.
    return FindText(TORVOStringHelper::ToString(AString), AIndex, AFlags, AStartFrom);
}

HRESULT TORVOStringAdapter::Find2(const char16_t* AChars, Integer ACount, Integer* AIndex, Integer AFlags,
                                  Integer AStartFrom)
{
    return FindText(CharsOf(AChars, ACount), AIndex, AFlags, AStartFrom);
}

HRESULT TORVOStringAdapter::Insert(Integer AIndex, IORVOString* AString)
{
    UnicodeString text = TORVOStringHelper::ToString(AString);
    return Insert2(AIndex, text.data(), Integer(text.size()));
}

HRESULT TORVOStringAdapter::Insert2(Integer AIndex, const char16_t* AChars, Integer ACount)
{
    // Copied before the lock, so inserting part of this string's own buffer works even though the
    // insertion may move that buffer.
    UnicodeString text = CharsOf(AChars, ACount);
    return Changed([&] { return InsertTextPart(FText, AIndex, text); });
}

HRESULT TORVOStringAdapter::ReplaceText(std::u16string_view AOld, std::u16string_view ANew, Integer AFlags)
{
    // Builds the result aside while searching the untouched FText, so replacements are not
    // searched again and "a" to "aa" still ends. Replacing "an" with "x" in "banana" finds 1 and
    // 3, copies "b", "x", "x" and the rest "a", and gives "bxxa".
    return Changed([&] {
        UnicodeString result;
        Integer from = 0;
        // An empty pattern skips the loop, which could otherwise never advance, and the text comes
        // out unchanged. After a match the search resumes behind it, so matches do not overlap.
        for (Integer hit; !AOld.empty() && (hit = FindIn(FText, AOld, AFlags, from)) >= 0;
             from = hit + Integer(AOld.size())) {
            result.append(FText, size_t(from), size_t(hit - from));
            result += ANew;
        }
        // Adds what follows the last match, or the whole text when there was none. The position
        // may equal the length, which append accepts as an empty rest.
        result.append(FText, size_t(from));
        FText = std::move(result);
        return S_OK;
    });
}

HRESULT TORVOStringAdapter::Replace(IORVOString* AOld, IORVOString* ANew, Integer AFlags)
{
    return ReplaceText(TORVOStringHelper::ToString(AOld), TORVOStringHelper::ToString(ANew), AFlags);
}

HRESULT TORVOStringAdapter::Replace2(const char16_t* AOldChars, Integer AOldCount, const char16_t* ANewChars,
                                     Integer ANewCount, Integer AFlags)
{
    return ReplaceText(CharsOf(AOldChars, AOldCount), CharsOf(ANewChars, ANewCount), AFlags);
}

HRESULT TORVOStringAdapter::SubString(Integer AIndex, Integer ACount, IORVOString** AString)
{
    if (!AString)
        return E_POINTER;
    *AString = nullptr;
    // The part is cut and wrapped under one lock. If the range is refused, its error code is
    // passed on and the caller's pointer stays null.
    return Locked([&] {
        UnicodeString part;
        const HRESULT result = TextPart(FText, AIndex, ACount, part);
        return result == S_OK ? NewObject(New<TORVOStringAdapter>(part), IORVOString::IID, reinterpret_cast<void**>(AString))
                              : result;
    });
}

// --- TORVOObjectListAdapter ----------------------------------------------------

template <class F>
HRESULT TORVOObjectListAdapter::Locked(F&& AFunc)
{
    return CallLocked(FLock, std::forward<F>(AFunc));
}

HRESULT TORVOObjectListAdapter::Add(IUnknown* AObject)
{
    return Locked([&] {
        // A null object is stored like any other and counts as an entry; GetObject later reports
        // it as having no interface.
        FList.emplace_back(AObject);
        return S_OK;
    });
}

HRESULT TORVOObjectListAdapter::Clear()
{
    // Released outside the lock: an entry's destructor may use this list.
    std::vector<TComPtr<IUnknown>> entries;
    return Locked([&] {
        // The swap only moves pointers. The old entries are released when the local goes out of
        // scope, after Locked has returned.
        entries.swap(FList);
        return S_OK;
    });
}

HRESULT TORVOObjectListAdapter::Delete(Integer AIndex)
{
    // Declared outside the lambda so that the removed object is released after the lock; its
    // destructor may call back into this list.
    TComPtr<IUnknown> entry;
    return Locked([&] {
        if (AIndex < 0 || size_t(AIndex) >= FList.size())
            return E_INVALIDARG;
        entry = std::move(FList[size_t(AIndex)]);
        FList.erase(FList.begin() + AIndex);
        return S_OK;
    });
}

HRESULT TORVOObjectListAdapter::Insert(Integer AIndex, IUnknown* AObject)
{
    return Locked([&] {
        // The index may equal the count, which appends: with three entries 0 to 3 are valid here,
        // but only 0 to 2 in Delete, GetObject and SetObject.
        if (AIndex < 0 || size_t(AIndex) > FList.size())
            return E_INVALIDARG;
        FList.emplace(FList.begin() + AIndex, AObject);
        return S_OK;
    });
}

Integer TORVOObjectListAdapter::GetCount()
{
    std::lock_guard lock(FLock);
    return Integer(FList.size());
}

HRESULT TORVOObjectListAdapter::GetObject(Integer AIndex, const TGUID& IID, void** AObject)
{
    if (!AObject)
        return E_POINTER;
    *AObject = nullptr;
    return Locked([&] {
        if (AIndex < 0 || size_t(AIndex) >= FList.size())
            return E_INVALIDARG;
        const TComPtr<IUnknown>& entry = FList[size_t(AIndex)];
        // The query runs under the lock, so the entry cannot be removed before the caller has its
        // own reference.
        return entry ? entry->QueryInterface(IID, AObject) : E_NOINTERFACE;
    });
}

HRESULT TORVOObjectListAdapter::SetObject(Integer AIndex, IUnknown* AObject)
{
    // Takes the new reference before the lock. After the swap this local holds the replaced object
    // and releases it once the lock is gone.
    TComPtr<IUnknown> entry(AObject);
    return Locked([&] {
        if (AIndex < 0 || size_t(AIndex) >= FList.size())
            return E_INVALIDARG;
        std::swap(FList[size_t(AIndex)], entry);
        return S_OK;
    });
}

// --- Helpers -----------------------------------------------------------------

UnicodeString TORVOStringHelper::ToString(IORVOString* AString)
{
    if (!AString)
        return {};
    // A string object that fails is read as empty text, so callers need no error handling but
    // cannot tell a failure, a null and an empty string apart.
    try {
        return TextOfStringObject<IORVOStringAdapter>(AString);
    } catch (...) {
        return {};
    }
}

bool TORVOStringHelper::TryGetString(IUnknown* AObject, UnicodeString& AText)
{
    return TryTextOfObject<IORVOStringAdapter, IORVOString>(AObject, AText, ToString);
}

TComPtr<IORVOString> CreateString(const UnicodeString& AText)
{
    void* raw = nullptr;
    HRESULT result = CoreCreateObject(IORVOString::IID, &raw);
    TComPtr<IORVOString> text;
    // Attach takes over the reference that the factory returned without adding another. Doing it
    // before the check releases the object even when the exception is thrown.
    text.Attach(static_cast<IORVOString*>(raw));
    // Success with a null object counts as a failure too, since the code below uses the pointer.
    if (result != S_OK || !text)
        throw Exception(Format(u"Cannot create object (%d)", {Integer(result)}));
    // The program's own string takes the text as it is: only characters
    // from a caller's pointer need SetData's check of the address.
    TComPtr<IORVOStringAdapter> own;
    if (Supports(text.Get(), own)) {
        own->SetText(AText);
        return text;
    }
    // The factory may supply another implementation of the string, which can only be filled
    // through the plug-in interface.
    result = text->SetData(AText.data(), Integer(AText.size()));
    if (result != S_OK)
        throw Exception(Format(u"Cannot set data to IORVOString (%d)", {Integer(result)}));
    return text;
}

TComPtr<IORVOString> GetValueAsString(IUnknown* APropertyList, Integer AID)
{
    void* raw = nullptr;
    const HRESULT result = CorePropertyListGetObject(APropertyList, AID, IORVOString::IID, &raw);
    TComPtr<IORVOString> text;
    // Attached before the result is tested, so an object returned along with an error is released
    // and not leaked.
    text.Attach(static_cast<IORVOString*>(raw));
    // A missing value and one that is not a string both come back as null, so callers must check
    // before use.
    return result == S_OK ? text : nullptr;
}

const TUnit ORVOCoreAdaptersUnit = {
    "ORVO.Core.Adapters",
    [] {
        // CreateString asks the core for this same id, so it cannot make a string until a factory
        // is registered for it.
        CoreRegisterObject(IORVOString::IID,
                           [] { return TComPtr<IUnknown>(static_cast<IORVOString*>(New<TORVOStringAdapter>())); });
        CoreRegisterObject(IORVOObjectList::IID, [] {
            return TComPtr<IUnknown>(static_cast<IORVOObjectList*>(New<TORVOObjectListAdapter>()));
        });
        CoreRegisterMemoryStreamObject();
    },
    nullptr,
};

} // namespace v3
