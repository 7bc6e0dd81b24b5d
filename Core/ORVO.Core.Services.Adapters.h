#pragma once
// The objects of the plug-in interface that carry plain data: property lists
// (values by integer id), strings, object lists, error reports and streams,
// with the program's own implementations and the conversions back to native
// texts and streams.
//
// They follow COM rules: methods answer HRESULTs, an exception inside a
// method is answered as E_UNEXPECTED, out parameters are cleared first and a
// nil out parameter gives E_POINTER. Interface identifiers spell the
// interface's name in ASCII behind "ORVO".
#include <memory>

#include "Core/KUB.ErrorLog.h"
#include "NUX/Base/NUX.Classes.Collections.h"
#include "NUX/Base/NUX.Threading.h"
#include "platform/classes/Object.h"
#include "platform/classes/Stream.h"
#include "platform/classes/Units.h"
#include "platform/ole/DataObject.h" // TStreamOwnership
#include "platform/rtl/Unknown.h"
#include "platform/rtl/Variant.h"

class TNUXFileStream;

// Start-up registers the core's factories of strings, object lists, error
// information and memory streams.
extern const TUnit ORVOCoreServicesAdaptersUnit;

// --- Interfaces --------------------------------------------------------------

struct IORVOPropertyList : virtual IUnknown {
    DECLARE_INTERFACE(IORVOPropertyList, IUnknown, "{4F52564F-5072-6F70-4C69-737400000000}")
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT GetValueAsFloat(Integer AID, Double* AValue) = 0;
    virtual HRESULT GetValueAsInt32(Integer AID, Integer* AValue) = 0;
    virtual HRESULT GetValueAsInt64(Integer AID, Int64* AValue) = 0;
    virtual HRESULT GetValueAsObject(Integer AID, const TGUID& IID, void** AValue) = 0;
    virtual HRESULT SetValueAsFloat(Integer AID, Double AValue) = 0;
    virtual HRESULT SetValueAsInt32(Integer AID, Integer AValue) = 0;
    virtual HRESULT SetValueAsInt64(Integer AID, Int64 AValue) = 0;
    virtual HRESULT SetValueAsObject(Integer AID, IUnknown* AValue) = 0;
};

struct IORVOPropertyList2 : virtual IORVOPropertyList {
    DECLARE_INTERFACE(IORVOPropertyList2, IORVOPropertyList, "{4F52564F-5072-6F70-4C69-737432000000}")
    virtual HRESULT GetValueAsVariant(Integer AID, Variant* AValue) = 0;
    virtual HRESULT SetValueAsVariant(Integer AID, const Variant& AValue) = 0;
};

// Indexes are 0-based positions, counts UTF-16 code units.
// Version 3's slots under this generation's names (AppendString, not Add); the logic is Common.StringObjects.
struct IORVOString : virtual IUnknown {
    DECLARE_INTERFACE(IORVOString, IUnknown, "{4F52564F-5374-7269-6E67-000000000000}")
    virtual HRESULT GetChar(Integer AIndex, char16_t* AChar) = 0;
    // Zero-terminated and never nil; valid until the next change.
    virtual const char16_t* GetData() = 0;
    virtual Integer GetLength() = 0;
    virtual Integer GetHashCode() = 0;
    virtual HRESULT SetChar(Integer AIndex, char16_t AChar) = 0;
    // A negative count takes the characters up to the first zero.
    virtual HRESULT SetData(const char16_t* AChars, Integer ACount) = 0;
    virtual HRESULT AppendString(IORVOString* AString) = 0;
    virtual HRESULT AppendChars(const char16_t* AChars, Integer ACount) = 0;
    // 1 lower, 2 upper, 3 every word capitalized, 4 first letter only.
    virtual HRESULT ChangeCase(Integer AMode) = 0;
    virtual HRESULT Clone(IORVOString** AClone) = 0;
    // -1, 0 or 1 in the user's locale.
    virtual HRESULT CompareString(IORVOString* AString, Integer* AResult, bool AIgnoreCase) = 0;
    virtual HRESULT CompareChars(const char16_t* AChars, Integer ACount, Integer* AResult, bool AIgnoreCase) = 0;
    virtual HRESULT Delete(Integer AIndex, Integer ACount) = 0;
    // Flags: ORVOStringFindIgnoreCase, ORVOStringFindWholeWords. -1 when absent.
    virtual HRESULT FindString(IORVOString* AString, Integer* AIndex, Integer AFlags, Integer AStartIndex) = 0;
    virtual HRESULT FindChars(const char16_t* AChars, Integer ACount, Integer* AIndex, Integer AFlags,
                              Integer AStartIndex) = 0;
    virtual HRESULT InsertString(Integer AIndex, IORVOString* AString) = 0;
    virtual HRESULT InsertChars(Integer AIndex, const char16_t* AChars, Integer ACount) = 0;
    virtual HRESULT ReplaceString(IORVOString* AOldPattern, IORVOString* ANewPattern, Integer AFlags) = 0;
    virtual HRESULT ReplaceChars(const char16_t* AOldChars, Integer AOldCount, const char16_t* ANewChars,
                                 Integer ANewCount, Integer AFlags) = 0;
    virtual HRESULT GetSubString(Integer AIndex, Integer ACount, IORVOString** ASubString) = 0;
};

inline constexpr Integer ORVOStringCaseLower = 1;
inline constexpr Integer ORVOStringCaseUpper = 2;
inline constexpr Integer ORVOStringCaseWords = 3;
inline constexpr Integer ORVOStringCaseFirst = 4;
inline constexpr Integer ORVOStringFindIgnoreCase = 1;
inline constexpr Integer ORVOStringFindWholeWords = 2;

// The program's own strings: the text without a copy through GetData.
struct IORVOStringAdapter : virtual IUnknown {
    DECLARE_INTERFACE(IORVOStringAdapter, IUnknown, "{54892371-8AF4-42B0-879F-9413B5FA9A25}")
    virtual UnicodeString GetText() = 0;
    virtual void SetText(const UnicodeString& AText) = 0;
};

struct IORVOHashCode : virtual IUnknown {
    DECLARE_INTERFACE(IORVOHashCode, IUnknown, "{4F52564F-4861-7368-436F-646500000000}")
    virtual Integer GetHashCode() = 0;
    virtual HRESULT ResetHashCode() = 0;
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

struct IORVOErrorInfo : virtual IUnknown {
    DECLARE_INTERFACE(IORVOErrorInfo, IUnknown, "{4F52564F-4572-7249-6E66-6F0000000000}")
    virtual HRESULT GetInfo(HRESULT* AErrorCode, IORVOString** AMessage, IORVOString** ADetails) = 0;
    virtual HRESULT GetInfoFormatted(IORVOString** AInfo) = 0;
    virtual void SetInfo(HRESULT AErrorCode, IORVOString* AMessage, IORVOString* ADetails) = 0;
};

// Seek modes: 0 from the beginning, 1 from the position, 2 from the end.
struct IORVOStream : virtual IUnknown {
    DECLARE_INTERFACE(IORVOStream, IUnknown, "{4F52564F-5374-7265-616D-000000000000}")
    virtual Int64 GetSize() = 0;
    virtual HRESULT SetSize(Int64 ASize) = 0;
    virtual Int64 GetPosition() = 0;
    // S_OK only when the position reached is the offset itself.
    virtual HRESULT Seek(Int64 AOffset, Integer AMode) = 0;
    // The bytes read; -1 on failure.
    virtual Integer Read(void* ABuffer, Integer ACount) = 0;
    virtual HRESULT Write(const void* ABuffer, Integer ACount, Integer* AWritten) = 0;
};

struct IORVOMemoryStream : virtual IORVOStream {
    DECLARE_INTERFACE(IORVOMemoryStream, IORVOStream, "{4F52564F-4D65-6D53-7472-65616D000000}")
    virtual void* GetData() = 0;
};

struct IORVOFileStream : virtual IORVOStream {
    DECLARE_INTERFACE(IORVOFileStream, IORVOStream, "{4F52564F-4669-6C65-5374-7265616D0000}")
    virtual HRESULT GetClipRange(Int64* AOffset, Int64* ASize) = 0;
    virtual HRESULT GetFileName(IORVOString** AFileName) = 0;
};

// --- Base objects ------------------------------------------------------------

// The exception boundary of a plug-in method: what AFunc answers, or
// AFailure when it raises.
template <class F>
HRESULT Guarded(F&& AFunc, HRESULT AFailure = E_UNEXPECTED)
{
    try {
        return AFunc();
    } catch (...) {
        return AFailure;
    }
}

// The counted base of the plug-in objects: the count is 1 while the
// constructor runs, so references taken and dropped there never free the
// object; freeing it while references remain raises "Invalid Pointer".
class TInterfacedObjectEx : public TInterfacedObject {
    DECLARE_CLASS(TInterfacedObjectEx, TInterfacedObject)
};

// Values by integer id as float, 32-bit and 64-bit integer, object and
// variant. Each interface call runs CheckCall, presets S_OK, runs its Do
// operation and answers an exception as E_UNEXPECTED. The typed operations
// go through the variant ones unless a subclass keeps native values, so a
// subclass that overrides DoGetValueAsVariant and DoSetValueAsVariant serves
// every typed access. Id 0 holds the owner's custom object.
class TORVOPropertyList : public TInterfacedObjectEx, public virtual IORVOPropertyList2 {
    DECLARE_CLASS(TORVOPropertyList, TInterfacedObjectEx)
public:
    void BeginUpdate() override;
    void EndUpdate() override;
    HRESULT Reset() override;
    HRESULT GetValueAsFloat(Integer AID, Double* AValue) override;
    HRESULT GetValueAsInt32(Integer AID, Integer* AValue) override;
    HRESULT GetValueAsInt64(Integer AID, Int64* AValue) override;
    HRESULT GetValueAsObject(Integer AID, const TGUID& IID, void** AValue) override;
    HRESULT SetValueAsFloat(Integer AID, Double AValue) override;
    HRESULT SetValueAsInt32(Integer AID, Integer AValue) override;
    HRESULT SetValueAsInt64(Integer AID, Int64 AValue) override;
    HRESULT SetValueAsObject(Integer AID, IUnknown* AValue) override;
    HRESULT GetValueAsVariant(Integer AID, Variant* AValue) override;
    HRESULT SetValueAsVariant(Integer AID, const Variant& AValue) override;

protected:
    // False refuses the call with AResult.
    virtual bool CheckCall(HRESULT& AResult);
    virtual void DoBeginUpdate() {}
    virtual void DoEndUpdate() {}
    virtual void DoGetValueAsFloat(Integer AID, Double& AValue, HRESULT& AResult);
    virtual void DoGetValueAsInt32(Integer AID, Integer& AValue, HRESULT& AResult);
    virtual void DoGetValueAsInt64(Integer AID, Int64& AValue, HRESULT& AResult);
    virtual TComPtr<IUnknown> DoGetValueAsObject(Integer AID);
    virtual void DoGetValueAsVariant(Integer AID, Variant& AValue, HRESULT& AResult);
    virtual void DoSetValueAsFloat(Integer AID, Double AValue, HRESULT& AResult);
    virtual void DoSetValueAsInt32(Integer AID, Integer AValue, HRESULT& AResult);
    virtual void DoSetValueAsInt64(Integer AID, Int64 AValue, HRESULT& AResult);
    virtual void DoSetValueAsObject(Integer AID, IUnknown* AValue, HRESULT& AResult);
    virtual void DoSetValueAsVariant(Integer AID, const Variant& AValue, HRESULT& AResult);
    virtual HRESULT DoReset() { return E_NOTIMPL; }

    TComPtr<IUnknown> FCustomObject;
};

// --- Strings -----------------------------------------------------------------

// A mutable text with a cached ELF hash and a re-entrant lock of its own, so
// that one string may be shared between threads (GetData's pointer is not
// protected).
class TORVOStringAdapter : public TInterfacedObjectEx,
                           public virtual IORVOStringAdapter,
                           public virtual IORVOString,
                           public virtual IORVOHashCode {
    DECLARE_CLASS(TORVOStringAdapter, TInterfacedObjectEx)
public:
    TORVOStringAdapter() = default;
    // A nil buffer gives an empty text.
    TORVOStringAdapter(const char16_t* AChars, Integer ACount);
    explicit TORVOStringAdapter(const UnicodeString& AText) : FData(AText) {}

    UnicodeString GetText() override;
    void SetText(const UnicodeString& AText) override;

    HRESULT GetChar(Integer AIndex, char16_t* AChar) override;
    const char16_t* GetData() override { return FData.c_str(); }
    Integer GetLength() override { return Integer(FData.size()); }
    Integer GetHashCode() override;
    HRESULT SetChar(Integer AIndex, char16_t AChar) override;
    HRESULT SetData(const char16_t* AChars, Integer ACount) override;
    HRESULT AppendString(IORVOString* AString) override;
    HRESULT AppendChars(const char16_t* AChars, Integer ACount) override;
    HRESULT ChangeCase(Integer AMode) override;
    HRESULT Clone(IORVOString** AClone) override;
    HRESULT CompareString(IORVOString* AString, Integer* AResult, bool AIgnoreCase) override;
    HRESULT CompareChars(const char16_t* AChars, Integer ACount, Integer* AResult, bool AIgnoreCase) override;
    HRESULT Delete(Integer AIndex, Integer ACount) override;
    HRESULT FindString(IORVOString* AString, Integer* AIndex, Integer AFlags, Integer AStartIndex) override;
    HRESULT FindChars(const char16_t* AChars, Integer ACount, Integer* AIndex, Integer AFlags,
                      Integer AStartIndex) override;
    HRESULT InsertString(Integer AIndex, IORVOString* AString) override;
    HRESULT InsertChars(Integer AIndex, const char16_t* AChars, Integer ACount) override;
    HRESULT ReplaceString(IORVOString* AOldPattern, IORVOString* ANewPattern, Integer AFlags) override;
    HRESULT ReplaceChars(const char16_t* AOldChars, Integer AOldCount, const char16_t* ANewChars, Integer ANewCount,
                         Integer AFlags) override;
    HRESULT GetSubString(Integer AIndex, Integer ACount, IORVOString** ASubString) override;
    HRESULT ResetHashCode() override;

private:
    // AFunc under the lock; an exception is E_UNEXPECTED.
    template <class F>
    HRESULT Locked(F&& AFunc);
    // Locked for a change: the hash is computed anew after S_OK.
    template <class F>
    HRESULT Changed(F&& AFunc);
    HRESULT Find(std::u16string_view APattern, Integer* AIndex, Integer AFlags, Integer AStartIndex);
    HRESULT Replace(std::u16string_view AOld, std::u16string_view ANew, Integer AFlags);

    UnicodeString FData;
    Cardinal FHashCode = 0; // 0: not computed
    TNUXCriticalSection FLock{this, u"ORVOString.Lock"};
};

// A new string object of the text.
TComPtr<IORVOString> ORVOString(const UnicodeString& AText);

// Nil is the empty text; the program's own strings give their text without
// GetData.
UnicodeString IORVOStringToString(IORVOString* AString);
// Nil: the empty text; a string object: its text; anything else: false.
bool ExtractString(IUnknown* AObject, UnicodeString& AText);
// ExtractString with S_OK, or E_INVALIDARG when it fails.
bool ExtractStringEx(IUnknown* AObject, UnicodeString& AText, HRESULT& AResult);
// ExtractStringEx, the default text when it fails.
void IORVOStringToStringDef(IUnknown* AObject, const UnicodeString& ADefault, HRESULT& AResult, UnicodeString& AText);

// --- Lists and error reports ---------------------------------------------------

// A list of interface references (nil allowed) under its own lock.
class TORVOObjectListAdapter : public TInterfacedObjectEx, public virtual IORVOObjectList {
    DECLARE_CLASS(TORVOObjectListAdapter, TInterfacedObjectEx)
public:
    TORVOObjectListAdapter() = default;
    explicit TORVOObjectListAdapter(Integer ACapacity);

    HRESULT Add(IUnknown* AObject) override;
    HRESULT Clear() override;
    HRESULT Delete(Integer AIndex) override;
    HRESULT Insert(Integer AIndex, IUnknown* AObject) override;
    Integer GetCount() override { return FList.Count(); }
    HRESULT GetObject(Integer AIndex, const TGUID& IID, void** AObject) override;
    HRESULT SetObject(Integer AIndex, IUnknown* AObject) override;

private:
    template <class F>
    HRESULT Locked(F&& AFunc);

    TNUXList<TComPtr<IUnknown>> FList;
    TNUXCriticalSection FLock{this, u"ORVOObjectList.Lock"};
};

class TORVOErrorInfoAdapter : public TInterfacedObjectEx, public virtual IORVOErrorInfo {
    DECLARE_CLASS(TORVOErrorInfoAdapter, TInterfacedObjectEx)
public:
    // Owns a new, empty log.
    TORVOErrorInfoAdapter();
    TORVOErrorInfoAdapter(TKUBErrorLog* AErrorLog, bool AOwned);
    TORVOErrorInfoAdapter(HRESULT AErrorCode, const UnicodeString& AMessage);
    ~TORVOErrorInfoAdapter() override;

    // E_FAIL, writing nothing but the cleared strings, while the code is 0.
    HRESULT GetInfo(HRESULT* AErrorCode, IORVOString** AMessage, IORVOString** ADetails) override;
    HRESULT GetInfoFormatted(IORVOString** AInfo) override;
    void SetInfo(HRESULT AErrorCode, IORVOString* AMessage, IORVOString* ADetails) override;

    TKUBErrorLog* ErrorLog() const { return FErrorLog; }

private:
    TKUBErrorLog* FErrorLog;
    bool FErrorLogOwned;
};

// --- Streams -----------------------------------------------------------------

inline constexpr const char16_t* SUnsupportedStreamClass = u"Unsupported stream class";

// A native stream as an IORVOStream. Methods never raise; only the
// constructors do (EStreamError "Unsupported stream class", opening errors).
class TORVOStreamAdapter : public TInterfacedObjectEx, public virtual IORVOStream {
    DECLARE_CLASS(TORVOStreamAdapter, TInterfacedObjectEx)
public:
    TORVOStreamAdapter(TStream* AStream, TStreamOwnership AOwnership) : TORVOStreamAdapter(AStream, AOwnership, false) {}
    ~TORVOStreamAdapter() override;
    // The class check, which needs the whole object; a refused stream is
    // left to the caller.
    void AfterConstruction() override;

    Int64 GetSize() override;
    HRESULT SetSize(Int64 ASize) override;
    Int64 GetPosition() override;
    HRESULT Seek(Int64 AOffset, Integer AMode) override;
    Integer Read(void* ABuffer, Integer ACount) override;
    HRESULT Write(const void* ABuffer, Integer ACount, Integer* AWritten) override;

    TStream* Source() const { return FSource; }

protected:
    TORVOStreamAdapter(TStream* AStream, TStreamOwnership AOwnership, bool AReadOnly);
    // Whether the adapter takes streams of this class (base: every class).
    virtual bool IsStreamClassSupported(TClass AClass) { return true; }
    virtual Integer DoRead(void* ABuffer, Integer ACount);

    TStreamOwnership FOwnership;
    TStream* FSource;
    bool FSourceIsReadOnly;
};

// Owns a new memory stream.
class TORVOMemoryStreamAdapter : public TORVOStreamAdapter, public virtual IORVOMemoryStream {
    DECLARE_CLASS(TORVOMemoryStreamAdapter, TORVOStreamAdapter)
public:
    TORVOMemoryStreamAdapter();
    // Raises "Unsupported stream class" for anything but a memory stream.
    TORVOMemoryStreamAdapter(TStream* AStream, TStreamOwnership AOwnership) : TORVOStreamAdapter(AStream, AOwnership) {}
    void* GetData() override;

protected:
    bool IsStreamClassSupported(TClass AClass) override;
};

// Opens and owns a file stream. The file modes of Stream.h: fmOpenRead |
// fmShareDenyNone (64) to read, fmCreate (65280) to create.
class TORVOFileStreamAdapter : public TORVOStreamAdapter, public virtual IORVOFileStream {
    DECLARE_CLASS(TORVOFileStreamAdapter, TORVOStreamAdapter)
public:
    TORVOFileStreamAdapter(const UnicodeString& AFileName, Word AMode);
    // A nil name object is an empty name.
    TORVOFileStreamAdapter(IORVOString* AFileName, Word AMode);

    // E_FAIL: the whole file.
    HRESULT GetClipRange(Int64* AOffset, Int64* ASize) override;
    HRESULT GetFileName(IORVOString** AFileName) override;

protected:
    TORVOFileStreamAdapter(TStream* AStream, bool AReadOnly) : TORVOStreamAdapter(AStream, soOwned, AReadOnly) {}
    bool IsStreamClassSupported(TClass AClass) override;
    virtual UnicodeString StreamFileName();
    // A read of nothing for a positive count fails when the system reports an
    // error before the end.
    Integer DoRead(void* ABuffer, Integer ACount) override;
};

// Over the program's own file streams, which may be clipped views of a file.
class TORVOFileStreamAdapterEx : public TORVOFileStreamAdapter {
    DECLARE_CLASS(TORVOFileStreamAdapterEx, TORVOFileStreamAdapter)
public:
    // Takes the stream over.
    TORVOFileStreamAdapterEx(TNUXFileStream* AStream, bool AReadOnly);
    TORVOFileStreamAdapterEx(const UnicodeString& AFileName, Word AMode);

    HRESULT GetClipRange(Int64* AOffset, Int64* ASize) override;

protected:
    bool IsStreamClassSupported(TClass AClass) override;
    UnicodeString StreamFileName() override;
};

// Any IORVOStream as a native stream. A failing write counts as 0 bytes; a
// failing SetSize aborts silently (EAbort).
class TORVOStreamWrapper : public TStream {
    DECLARE_CLASS(TORVOStreamWrapper, TStream)
public:
    explicit TORVOStreamWrapper(IORVOStream* ASource) : FSource(ASource) {}

    Int64 Read(void* buffer, Int64 count) override;
    Int64 Write(const void* buffer, Int64 count) override;
    Int64 Seek(Int64 offset, TSeekOrigin origin) override;
    Int64 GetSize() override;
    void SetSize(Int64 newSize) override;

private:
    TComPtr<IORVOStream> FSource;
};
