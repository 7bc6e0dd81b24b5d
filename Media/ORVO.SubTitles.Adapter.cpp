/*
 * Presents a TKUBSubTitles object to plug-ins and to the lyrics service as IORVOLyrics, both as
 * numbered properties and as methods for lines, files, streams and strings. Most methods check
 * their arguments, then pass a lambda to Locked, which takes one lock shared by the adapters and
 * hands over the native object. File access goes through the core's streaming service, and the
 * file extension selects the format. Text and objects handed out carry a reference that the caller
 * must release.
 */
#include "Media/ORVO.SubTitles.Adapter.h"

#include "Core/ORVO.Core.h"
#include "Media/ORVO.FileManager.h"
#include "NUX/Base/NUX.Classes.ByteBuffer.h" // EInvalidArgument
#include "platform/os/Files.h"
#include "platform/rtl/StringUtils.h"

#include <mutex>

// The two properties are declared here so that AfterConstruction can map them by name with the
// adapter itself as their target. LyricsType has no setter and is read-only.
IMPLEMENT_CLASS(TORVOSubTitlesAdapter, [](TClassBuilder<TORVOSubTitlesAdapter>& c) {
    c.Property(u"LyricsText", &TORVOSubTitlesAdapter::GetLyricsText, &TORVOSubTitlesAdapter::SetLyricsText).Public();
    c.Property(u"LyricsType", &TORVOSubTitlesAdapter::GetLyricsType).Public();
    c.Implements<IORVOLyrics>();
})

namespace {

// The lock of every adapter's subtitles: property accesses and operations
// of one object may come from several threads.
TNUXCriticalSection& SubTitlesAdapterLock()
{
    // One lock for the whole class rather than one per object: Assign touches the subtitles of two
    // adapters, and with separate locks a.Assign(b) and b.Assign(a) could block each other. It has
    // to be re-entrant, since the property overrides hold it while a mapped LyricsText leads to
    // GetLyricsText, which takes it again.
    static TNUXCriticalSection lock(nullptr, u"ORVO.SubTitlesAdapter");
    return lock;
}

// Upper and lower case are alike, so "Song.LRC" is read as LRC. Names with another extension, or
// with none, are treated as plain text.
const TKUBSubTitlesFormat& SubTitlesAdapterFormatOfFile(const UnicodeString& AFileName)
{
    const UnicodeString ext = ExtractFileExt(AFileName);
    if (SameText(ext, u".lrc"))
        return KUBSubTitlesFormatLRC();
    if (SameText(ext, u".srt"))
        return KUBSubTitlesFormatSRT();
    return KUBSubTitlesFormatTXT();
}

// The streaming service's flag of a new file.
constexpr Cardinal SubTitlesAdapterCreateFile = 1;

// Nil without a core or a streaming service; LoadFromFile and SaveToFile then answer E_NOTIMPL.
TComPtr<IORVOServiceFileStreaming> SubTitlesAdapterStreaming()
{
    TComPtr<IORVOServiceFileStreaming> service;
    if (TORVOCore* core = CoreInstance())
        Supports(static_cast<IORVOCore*>(core), service);
    return service;
}

} // namespace

// Starts with empty subtitles that belong to the adapter; the other constructor lets the caller
// decide who owns the object.
TORVOSubTitlesAdapter::TORVOSubTitlesAdapter() : TORVOSubTitlesAdapter(New<TKUBSubTitles>(), soOwned) {}

TORVOSubTitlesAdapter::TORVOSubTitlesAdapter(TObject* AObject, TStreamOwnership AOwnership)
    : TORVOMappedObjectAdapter(AObject, AOwnership)
{
    FIsThreadSafe = true;
}

void TORVOSubTitlesAdapter::AfterConstruction()
{
    // Ids 1 and 2 are computed by the adapter, while 3 to 9 are read straight from the wrapped
    // object by property name. The numbers are a contract with callers: the lyrics service reads
    // the text as 1 and the lyricist as 3.
    inherited::AfterConstruction();
    MapProperty(1, u"LyricsText", this);
    MapProperty(2, u"LyricsType", this);
    TObject* data = FObjectRef;
    const std::pair<Integer, const char16_t*> tags[] = {{3, u"Lyricist"}, {4, u"Offset"},     {5, u"Album"},
                                                        {6, u"Title"},    {7, u"Creator"},    {8, u"CreatorApp"},
                                                        {9, u"CreatorAppVersion"}};
    for (const auto& [id, name] : tags)
        MapProperty(id, name, data);
}

const TKUBSubTitlesFormat& TORVOSubTitlesAdapter::FormatByCode(Integer AFormat)
{
    // Callers resolve the code before they take the lock or touch the subtitles, so an unknown
    // code raises while the old lyrics are still intact.
    switch (AFormat) {
    case ORVOLyricsFormatTXT: return KUBSubTitlesFormatTXT();
    case ORVOLyricsFormatLRC: return KUBSubTitlesFormatLRC();
    case ORVOLyricsFormatSRT: return KUBSubTitlesFormatSRT();
    default: throw EInvalidArgument(UnicodeString(StaticClass()->ClassName()));
    }
}

// The common frame of the operations: when CheckCall refuses, its result is returned and AFunc
// does not run. Otherwise AFunc runs with the lock held to its end, so a check and the access that
// depends on it see the same state.
template <class F>
HRESULT TORVOSubTitlesAdapter::Locked(F&& AFunc)
{
    HRESULT result = S_OK;
    if (!CheckCall(result))
        return result;
    std::lock_guard lock(SubTitlesAdapterLock());
    return AFunc(SubTitles());
}

UnicodeString TORVOSubTitlesAdapter::GetLyricsText()
{
    std::lock_guard lock(SubTitlesAdapterLock());
    return SubTitles() ? SubTitles()->ToString() : UnicodeString();
}

void TORVOSubTitlesAdapter::SetLyricsText(UnicodeString AValue)
{
    std::lock_guard lock(SubTitlesAdapterLock());
    // The value is taken as plain text whatever it contains; to have time stamps parsed, use
    // LoadFromString with the LRC or SRT code.
    if (SubTitles())
        SubTitles()->LoadFromText(AValue, KUBSubTitlesFormatTXT());
}

Integer TORVOSubTitlesAdapter::GetLyricsType()
{
    std::lock_guard lock(SubTitlesAdapterLock());
    // Answers 2 for lyrics with timing and 1 for the rest, including an adapter without subtitles.
    return SubTitles() && SubTitles()->IsSynced() ? 2 : 1;
}

HRESULT TORVOSubTitlesAdapter::DoReset()
{
    std::lock_guard lock(SubTitlesAdapterLock());
    SubTitles()->Clear();
    return S_OK;
}

TComPtr<IUnknown> TORVOSubTitlesAdapter::DoGetValueAsObject(Integer AID)
{
    // The lock is needed around the inherited call because the mapped tags, such as Album or
    // Title, are read from the wrapped object without passing a getter of this class. The three
    // overrides that follow lock for the same reason.
    std::lock_guard lock(SubTitlesAdapterLock());
    return inherited::DoGetValueAsObject(AID);
}

void TORVOSubTitlesAdapter::DoGetValueAsVariant(Integer AID, Variant& AValue, HRESULT& AResult)
{
    std::lock_guard lock(SubTitlesAdapterLock());
    inherited::DoGetValueAsVariant(AID, AValue, AResult);
}

void TORVOSubTitlesAdapter::DoSetValueAsObject(Integer AID, IUnknown* AValue, HRESULT& AResult)
{
    std::lock_guard lock(SubTitlesAdapterLock());
    inherited::DoSetValueAsObject(AID, AValue, AResult);
}

void TORVOSubTitlesAdapter::DoSetValueAsVariant(Integer AID, const Variant& AValue, HRESULT& AResult)
{
    std::lock_guard lock(SubTitlesAdapterLock());
    inherited::DoSetValueAsVariant(AID, AValue, AResult);
}

HRESULT TORVOSubTitlesAdapter::Assign(IORVOLyrics* ASource)
{
    return Guarded([&] {
        // Takes the native object out of the source; a source that holds no TKUBSubTitles ends in
        // E_UNEXPECTED. The shared lock covers reading the source as well as writing the target.
        // Assigning an adapter to itself, or to another one over the same subtitles, changes
        // nothing.
        TObject* source = nullptr;
        HRESULT result = S_OK;
        if (!ExtractObject(ASource, TKUBSubTitles::StaticClass(), source, false, result))
            return E_UNEXPECTED;
        return Locked([&](TKUBSubTitles* ASubTitles) {
            if (source != ASubTitles)
                ASubTitles->Assign(static_cast<TKUBSubTitles*>(source));
            return S_OK;
        });
    });
}

HRESULT TORVOSubTitlesAdapter::Clone(IORVOLyrics** ALyrics)
{
    if (!ALyrics)
        return E_POINTER;
    *ALyrics = nullptr;
    return Guarded([&] {
        // The copy owns new subtitles, so later edits on either side stay apart. If Assign fails,
        // the smart pointer releases the copy and the caller keeps nil; Detach gives the reference
        // away only on success.
        TComPtr<IORVOLyrics> clone(New<TORVOSubTitlesAdapter>());
        const HRESULT result = clone->Assign(this);
        if (Failed(result))
            return E_UNEXPECTED;
        *ALyrics = clone.Detach();
        return S_OK;
    });
}

HRESULT TORVOSubTitlesAdapter::Add(Integer ATimeStart, Integer ATimeFinish, IORVOString* AText)
{
    return Guarded([&] {
        // A nil text adds an empty line. The string is read before the lock is taken, which keeps
        // calls into the caller's object out of it.
        const UnicodeString text = AText ? IORVOStringToString(AText) : UnicodeString();
        return Locked([&](TKUBSubTitles* ASubTitles) {
            ASubTitles->Add(text, ATimeStart, ATimeFinish);
            return S_OK;
        });
    });
}

HRESULT TORVOSubTitlesAdapter::Delete(Integer AIndex)
{
    return Guarded([&] {
        return Locked([&](TKUBSubTitles* ASubTitles) {
            // Checked under the lock, so the count cannot change through an adapter before the
            // deletion. With three lines, 0 to 2 pass and 3 gives E_INVALIDARG.
            if (AIndex < 0 || AIndex >= ASubTitles->Count())
                return E_INVALIDARG;
            ASubTitles->Delete(AIndex);
            return S_OK;
        });
    });
}

HRESULT TORVOSubTitlesAdapter::Find(Integer ATime, Integer* AIndex, IORVOString** AText)
{
    if (!AIndex || !AText)
        return E_POINTER;
    *AIndex = -1;
    *AText = nullptr;
    return Guarded([&] {
        return Locked([&](TKUBSubTitles* ASubTitles) {
            *AIndex = ASubTitles->Find(ATime);
            // No line at that time: the caller gets E_FAIL with an index below zero and a nil
            // text.
            if (*AIndex < 0)
                return E_FAIL;
            *AText = ORVOString(ASubTitles->Part(*AIndex).Text).Detach();
            return S_OK;
        });
    });
}

HRESULT TORVOSubTitlesAdapter::Get(Integer AIndex, Integer* ATimeStart, Integer* ATimeFinish, IORVOString** AText)
{
    if (!ATimeStart || !ATimeFinish || !AText)
        return E_POINTER;
    *AText = nullptr;
    return Guarded([&] {
        return Locked([&](TKUBSubTitles* ASubTitles) {
            if (AIndex < 0 || AIndex >= ASubTitles->Count())
                return E_INVALIDARG;
            // The reference points into the list and is valid only under the lock, so the values
            // are copied out here. The text comes first because creating its string may raise, and
            // the times are then still untouched.
            const TKUBSubTitlesPart& part = ASubTitles->Part(AIndex);
            *AText = ORVOString(part.Text).Detach();
            *ATimeFinish = part.TimeFinish;
            *ATimeStart = part.TimeStart;
            return S_OK;
        });
    });
}

HRESULT TORVOSubTitlesAdapter::GetCount(Integer* ACount)
{
    if (!ACount)
        return E_POINTER;
    *ACount = 0;
    return Guarded([&] {
        return Locked([&](TKUBSubTitles* ASubTitles) {
            *ACount = ASubTitles->Count();
            return S_OK;
        });
    });
}

HRESULT TORVOSubTitlesAdapter::LoadFromFile(IORVOString* AFileName)
{
    TComPtr<IORVOServiceFileStreaming> streaming = SubTitlesAdapterStreaming();
    if (!streaming)
        return E_NOTIMPL;
    return Guarded([&] {
        const UnicodeString fileName = IORVOStringToString(AFileName);
        TComPtr<IORVOStream> stream;
        {
            // The call hands back two references. The virtual file is not needed and is released
            // at once; the stream is attached before the result is checked, so it is released on
            // the failing paths too. Success without a stream counts as E_FAIL.
            IORVOVirtualFile* virtualFile = nullptr;
            IORVOStream* raw = nullptr;
            const HRESULT result = streaming->CreateStreamForFileURI(AFileName, &virtualFile, &raw);
            stream.Attach(raw);
            if (virtualFile)
                virtualFile->_Release();
            if (Failed(result) || !stream)
                return Failed(result) ? result : E_FAIL;
        }
        const TKUBSubTitlesFormat& format = SubTitlesAdapterFormatOfFile(fileName);
        // The file was opened before this point, so a slow open does not hold up other adapters;
        // reading and parsing do run under the lock.
        return Locked([&](TKUBSubTitles* ASubTitles) {
            TORVOStreamWrapper wrapper(stream.Get());
            ASubTitles->LoadFromStream(&wrapper, format);
            return S_OK;
        });
    });
}

HRESULT TORVOSubTitlesAdapter::LoadFromStream(IORVOStream* AStream, Integer AFormat)
{
    const TKUBSubTitlesFormat& format = FormatByCode(AFormat);
    return Locked([&](TKUBSubTitles* ASubTitles) {
        TORVOStreamWrapper wrapper(AStream);
        ASubTitles->LoadFromStream(&wrapper, format);
        return S_OK;
    });
}

HRESULT TORVOSubTitlesAdapter::LoadFromString(IORVOString* AText, Integer AFormat)
{
    const TKUBSubTitlesFormat& format = FormatByCode(AFormat);
    // A nil text loads as an empty one.
    const UnicodeString text = AText ? IORVOStringToString(AText) : UnicodeString();
    return Locked([&](TKUBSubTitles* ASubTitles) {
        ASubTitles->LoadFromText(text, format);
        return S_OK;
    });
}

HRESULT TORVOSubTitlesAdapter::SaveToFile(IORVOString* AFileName)
{
    TComPtr<IORVOServiceFileStreaming> streaming = SubTitlesAdapterStreaming();
    if (!streaming)
        return E_NOTIMPL;
    return Guarded([&] {
        const UnicodeString fileName = IORVOStringToString(AFileName);
        // Chosen from the final name, because the name written to below is a temporary one whose
        // extension need not tell the format.
        const TKUBSubTitlesFormat& format = SubTitlesAdapterFormatOfFile(fileName);
        return Locked([&](TKUBSubTitles* ASubTitles) {
            // Written beside the target and renamed over it: a failed save
            // keeps the old lyrics.
            SaveFileAtomically(fileName, [&](const UnicodeString& ATempName) {
                IORVOStream* raw = nullptr;
                const HRESULT result =
                    streaming->CreateStreamForFile(ORVOString(ATempName).Get(), SubTitlesAdapterCreateFile, 0, 0, &raw);
                TComPtr<IORVOStream> stream;
                stream.Attach(raw);
                // Raising leaves SaveFileAtomically before the rename, which is what keeps the
                // existing file.
                if (Failed(result) || !stream)
                    throw EFCreateError(ATempName);
                // The wrapper and then the stream are destroyed when the lambda ends, so the file
                // is released before it is renamed.
                TORVOStreamWrapper wrapper(stream.Get());
                ASubTitles->SaveToStream(&wrapper, format);
            });
            return S_OK;
        });
    });
}

HRESULT TORVOSubTitlesAdapter::SaveToStream(IORVOStream* AStream, Integer AFormat)
{
    const TKUBSubTitlesFormat& format = FormatByCode(AFormat);
    return Locked([&](TKUBSubTitles* ASubTitles) {
        TORVOStreamWrapper wrapper(AStream);
        ASubTitles->SaveToStream(&wrapper, format);
        return S_OK;
    });
}

HRESULT TORVOSubTitlesAdapter::SaveToString(IORVOString** AText, Integer AFormat)
{
    // The result is set to nil before the format is resolved, so the caller finds no stale pointer
    // when the code is unknown.
    if (!AText)
        return E_POINTER;
    *AText = nullptr;
    const TKUBSubTitlesFormat& format = FormatByCode(AFormat);
    return Locked([&](TKUBSubTitles* ASubTitles) {
        *AText = ORVOString(ASubTitles->SaveToText(format)).Detach();
        return S_OK;
    });
}

TKUBSubTitles* ORVOLyricsToSubTitles(IUnknown* ALyrics)
{
    // The cast holds because the call raises unless the object is of this class. The pointer
    // carries no reference: it is valid only as long as its owner keeps it, and using it directly
    // bypasses the adapters' lock.
    return static_cast<TKUBSubTitles*>(ExtractObjectOrRaise(ALyrics, TKUBSubTitles::StaticClass()));
}
