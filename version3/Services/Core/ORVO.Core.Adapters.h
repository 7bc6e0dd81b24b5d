#pragma once
// The plug-in objects that carry plain data between the core's services and
// plug-ins: strings, lists of objects, and the helpers that turn a plug-in
// string back into a text. Operations answer HRESULTs and never raise; an
// exception inside one is E_UNEXPECTED.
#include "platform/classes/Units.h"
#include "platform/rtl/Unknown.h"
#include "version3/Bridge/Bridge.Core.Adapters.h"
#include "version3/NUX/NUX.Classes.h"
#include "version3/NUX/NUX.Threading.h"

namespace v3 {

// Positions are 0-based, counts UTF-16 code units. A char buffer with a
// negative count is read up to its terminating zero; one that cannot be read
// for its count reads as nothing.
// Version 4's slots under this generation's names (Add, not AppendString); the logic is Common.StringObjects.
struct IORVOString : virtual IUnknown {
    DECLARE_INTERFACE(IORVOString, IUnknown, "{4F52564F-5374-7269-6E67-000000000000}")
    virtual HRESULT GetChar(Integer AIndex, char16_t* AChar) = 0;
    // Zero-terminated; valid until the next change, which only one thread
    // may make meanwhile.
    virtual const char16_t* GetData() = 0;
    virtual Integer GetLength() = 0;
    virtual Integer GetHashCode() = 0;
    virtual HRESULT SetChar(Integer AIndex, char16_t AChar) = 0;
    virtual HRESULT SetData(const char16_t* AChars, Integer ACount) = 0;
    virtual HRESULT Add(IORVOString* AString) = 0;
    virtual HRESULT Add2(const char16_t* AChars, Integer ACount) = 0;
    // 1 lower, 2 upper, 3 every word capitalised, 4 the first letter only.
    virtual HRESULT ChangeCase(Integer AMode) = 0;
    virtual HRESULT Clone(IORVOString** AClone) = 0;
    // Negative, 0 or positive in the user's locale.
    virtual HRESULT Compare(IORVOString* AString, Integer* AResult, bool AIgnoreCase) = 0;
    virtual HRESULT Compare2(const char16_t* AChars, Integer ACount, Integer* AResult, bool AIgnoreCase) = 0;
    virtual HRESULT Delete(Integer AIndex, Integer ACount) = 0;
    // Flags: ORVOStringFindIgnoreCase, ORVOStringFindWholeWords; -1 when absent.
    virtual HRESULT Find(IORVOString* AString, Integer* AIndex, Integer AFlags, Integer AStartFrom) = 0;
    virtual HRESULT Find2(const char16_t* AChars, Integer ACount, Integer* AIndex, Integer AFlags,
                          Integer AStartFrom) = 0;
    virtual HRESULT Insert(Integer AIndex, IORVOString* AString) = 0;
    virtual HRESULT Insert2(Integer AIndex, const char16_t* AChars, Integer ACount) = 0;
    virtual HRESULT Replace(IORVOString* AOld, IORVOString* ANew, Integer AFlags) = 0;
    virtual HRESULT Replace2(const char16_t* AOldChars, Integer AOldCount, const char16_t* ANewChars,
                             Integer ANewCount, Integer AFlags) = 0;
    virtual HRESULT SubString(Integer AIndex, Integer ACount, IORVOString** AString) = 0;
};

inline constexpr Integer ORVOStringCaseLower = 1;
inline constexpr Integer ORVOStringCaseUpper = 2;
inline constexpr Integer ORVOStringCaseWords = 3;
inline constexpr Integer ORVOStringCaseFirst = 4;
inline constexpr Integer ORVOStringFindIgnoreCase = 1;
inline constexpr Integer ORVOStringFindWholeWords = 2;

struct IORVOHashCode : virtual IUnknown {
    DECLARE_INTERFACE(IORVOHashCode, IUnknown, "{4F52564F-4861-7368-436F-646500000000}")
    virtual Integer GetHashCode() = 0;
    virtual HRESULT Recalculate() = 0;
};

// The native text, without a copy through characters.
struct IORVOStringAdapter : virtual IUnknown {
    DECLARE_INTERFACE(IORVOStringAdapter, IUnknown, "{54892371-8AF4-42B0-879F-9413B5FA9A25}")
    virtual UnicodeString GetText() = 0;
    virtual void SetText(const UnicodeString& AText) = 0;
};

struct IORVOObjectList : virtual IUnknown {
    DECLARE_INTERFACE(IORVOObjectList, IUnknown, "{4F52564F-4F62-6A4C-6973-740000000000}")
    virtual HRESULT Add(IUnknown* AObject) = 0;
    virtual HRESULT Clear() = 0;
    virtual HRESULT Delete(Integer AIndex) = 0;
    virtual HRESULT Insert(Integer AIndex, IUnknown* AObject) = 0;
    virtual Integer GetCount() = 0;
    virtual HRESULT GetObject(Integer AIndex, const TGUID& IID, void** AObject) = 0;
    virtual HRESULT SetObject(Integer AIndex, IUnknown* AObject) = 0;
};

// A text with a cached ELF hash under its own re-entrant lock, so one string
// may be shared by worker threads: everything but GetData holds the lock.
class TORVOStringAdapter : public TNUXInterfacedObject,
                           public virtual IORVOStringAdapter,
                           public virtual IORVOString,
                           public virtual IORVOHashCode {
    DECLARE_CLASS(TORVOStringAdapter, TNUXInterfacedObject)
public:
    explicit TORVOStringAdapter(const UnicodeString& AText = {}) : FText(AText) {}

    // A copy taken under the lock.
    UnicodeString GetText() override;
    void SetText(const UnicodeString& AText) override;

    HRESULT GetChar(Integer AIndex, char16_t* AChar) override;
    const char16_t* GetData() override { return FText.c_str(); }
    Integer GetLength() override;
    Integer GetHashCode() override;
    HRESULT Recalculate() override;
    HRESULT SetChar(Integer AIndex, char16_t AChar) override;
    HRESULT SetData(const char16_t* AChars, Integer ACount) override;
    HRESULT Add(IORVOString* AString) override;
    HRESULT Add2(const char16_t* AChars, Integer ACount) override;
    HRESULT ChangeCase(Integer AMode) override;
    HRESULT Clone(IORVOString** AClone) override;
    HRESULT Compare(IORVOString* AString, Integer* AResult, bool AIgnoreCase) override;
    HRESULT Compare2(const char16_t* AChars, Integer ACount, Integer* AResult, bool AIgnoreCase) override;
    HRESULT Delete(Integer AIndex, Integer ACount) override;
    HRESULT Find(IORVOString* AString, Integer* AIndex, Integer AFlags, Integer AStartFrom) override;
    HRESULT Find2(const char16_t* AChars, Integer ACount, Integer* AIndex, Integer AFlags,
                  Integer AStartFrom) override;
    HRESULT Insert(Integer AIndex, IORVOString* AString) override;
    HRESULT Insert2(Integer AIndex, const char16_t* AChars, Integer ACount) override;
    HRESULT Replace(IORVOString* AOld, IORVOString* ANew, Integer AFlags) override;
    HRESULT Replace2(const char16_t* AOldChars, Integer AOldCount, const char16_t* ANewChars, Integer ANewCount,
                     Integer AFlags) override;
    HRESULT SubString(Integer AIndex, Integer ACount, IORVOString** AString) override;

private:
    // AFunc under the lock; an exception is E_UNEXPECTED.
    template <class F>
    HRESULT Locked(F&& AFunc);
    // AFunc changes the text under the lock; the hash is computed anew.
    template <class F>
    HRESULT Changed(F&& AFunc);
    HRESULT FindText(std::u16string_view APattern, Integer* AIndex, Integer AFlags, Integer AStartFrom);
    HRESULT ReplaceText(std::u16string_view AOld, std::u16string_view ANew, Integer AFlags);

    UnicodeString FText;
    Cardinal FHashCode = 0; // 0: not computed
    TNUXCriticalSection FLock;
};

// Interface references (nil allowed) under a re-entrant lock of their own.
class TORVOObjectListAdapter : public TNUXInterfacedObject, public virtual IORVOObjectList {
    DECLARE_CLASS(TORVOObjectListAdapter, TNUXInterfacedObject)
public:
    HRESULT Add(IUnknown* AObject) override;
    HRESULT Clear() override;
    HRESULT Delete(Integer AIndex) override;
    HRESULT Insert(Integer AIndex, IUnknown* AObject) override;
    Integer GetCount() override;
    // E_NOINTERFACE for a nil entry.
    HRESULT GetObject(Integer AIndex, const TGUID& IID, void** AObject) override;
    HRESULT SetObject(Integer AIndex, IUnknown* AObject) override;

private:
    template <class F>
    HRESULT Locked(F&& AFunc);

    std::vector<TComPtr<IUnknown>> FList;
    TNUXCriticalSection FLock;
};

// What AFunc answers, an exception as E_UNEXPECTED: the boundary of a
// plug-in operation.
template <class F>
HRESULT GuardedCall(F&& AFunc)
{
    try {
        return AFunc();
    } catch (...) {
        return E_UNEXPECTED;
    }
}

class TORVOStringHelper {
public:
    // The text of a plug-in string; nil, or an exception while reading, is
    // the empty text.
    static UnicodeString ToString(IORVOString* AString);
    // True with the text when AObject is a string.
    static bool TryGetString(IUnknown* AObject, UnicodeString& AText);
};

// A new string with AText through the core's object factory; raises "Cannot
// create object (%d)" or "Cannot set data to IORVOString (%d)".
TComPtr<IORVOString> CreateString(const UnicodeString& AText);
// Property AID of a plug-in property list as a string; nil when it has none.
TComPtr<IORVOString> GetValueAsString(IUnknown* APropertyList, Integer AID);

// Start-up lets the core's object factory make strings, object lists and
// memory streams.
extern const TUnit ORVOCoreAdaptersUnit;

} // namespace v3
