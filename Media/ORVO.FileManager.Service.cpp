/*
 * Answers questions about media files by name: tags, size, attributes, format, existence, streams
 * and marks. Names of parts inside containers are resolved through a cache of virtual files, other
 * names go to the file system registered for them, and marks and statistics come from the music
 * library. A request for file information by URI runs down a chain of info cache, virtual file,
 * providers and audio decoders, and stops at the first success. One manager, created and deleted
 * by the unit's start and stop functions, serves the hooks and helpers at file scope. Interface
 * overloads convert strings and hand over references, while the native overloads do the work.
 */
#include <cmath>

#include "Core/ORVO.Core.VirtualFiles.h"
#include "Core/ORVO.Core.h"
#include "Media/KUB.AudioTypes.h"
#include "Media/ORVO.FileInfo.Formatter.h"
#include "Media/ORVO.FileManager.Services.h"
#include "Media/ORVO.FileManager.h"
#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "platform/os/Files.h"

IMPLEMENT_CLASS(TORVOFileManager, [](TClassBuilder<TORVOFileManager>& c) {
    c.Implements<IORVOServiceFileStreaming, IORVOServiceFileManager, IORVOServiceFileInfo,
                 IORVOServiceAttrExtendable>();
})
IMPLEMENT_CLASS(TORVOFileInfo)

namespace {
// What the plug-in host flushes when a plug-in goes.
class TORVOFileManagerVirtualFilesService : public TNUXUnknownObject, public virtual IORVOServiceVirtualFilesCache {
    DECLARE_CLASS(TORVOFileManagerVirtualFilesService, TNUXUnknownObject)
public:
    explicit TORVOFileManagerVirtualFilesService(TORVOVirtualFileCacheList* ACache) : FCache(ACache) {}
    void FlushVirtualFiles() override { FCache->Flush(); }

private:
    // Borrowed from the file manager, which frees this service before the cache.
    TORVOVirtualFileCacheList* FCache;
};

// The one file manager's.
TORVOFileManagerVirtualFilesService* GVirtualFilesService = nullptr;
} // namespace

IMPLEMENT_CLASS(TORVOFileManagerVirtualFilesService, [](TClassBuilder<TORVOFileManagerVirtualFilesService>& c) {
    c.Implements<IORVOServiceVirtualFilesCache>();
})

namespace {

// Set after the constructor has finished and cleared before the destructor starts, so a reader
// finds either null or a fully built manager.
std::atomic<TORVOFileManager*> GFileManager{nullptr};

TComPtr<IUnknown> FileManagerAsUnknown(TORVOFileManager* AManager)
{
    // Registering and unregistering both go through this cast, so the core is given the same
    // pointer each time.
    return TComPtr<IUnknown>(static_cast<IORVOServiceFileManager*>(AManager));
}

// BeginUpdate now, EndUpdate on every way out.
class TFileInfoUpdate {
public:
    // The list is held without a reference and must outlive this object.
    explicit TFileInfoUpdate(IORVOPropertyList* AInfo) : FInfo(AInfo) { FInfo->BeginUpdate(); }
    ~TFileInfoUpdate() { FInfo->EndUpdate(); }

private:
    IORVOPropertyList* FInfo;
};

bool ReadStringProperty(IORVOPropertyList* AList, Integer AID, UnicodeString& AText)
{
    void* value = nullptr;
    // On failure or a null value AText keeps what it held, so callers can go on to another source.
    if (Failed(AList->GetValueAsObject(AID, IORVOString::IID, &value)) || !value)
        return false;
    TComPtr<IORVOString> text;
    // The property came back with a reference of its own, which the holder releases.
    text.Attach(static_cast<IORVOString*>(value));
    AText = IORVOStringToString(text.Get());
    return true;
}

// The text after the last of blank, ".", "\", "/" and ":" when that is a
// "." (as the file manager names formats), upper-cased.
UnicodeString FormatNameOfExtension(std::u16string_view AFileName)
{
    // The position counts from 1, with 0 for no delimiter. In "C:\a\song.mp3" the last one is the
    // dot at 10, so index 9 is tested and the text from index 10 gives "MP3". In "C:\a.b\song" the
    // last one is a backslash, and the result is empty.
    const Integer pos = WideLastDelimiter(u" .\\/:", AFileName);
    if (pos == 0 || AFileName[size_t(pos - 1)] != u'.')
        return UnicodeString();
    return WideUpperCase(AFileName.substr(size_t(pos)));
}

// What the player's formatter asks of files, answered by the file manager.
class TFileManagerFormatterFiles : public TORVOFileInfoFormatterFiles {
public:
    // The manager is looked up on each call instead of being kept, so this object can exist before
    // the manager does. A call made while there is none throws.
    bool IsRemote(const UnicodeString& AFileName) override { return FileManagerInstance()->IsRemoteFile(AFileName); }
    bool GetVirtualFileContainer(const UnicodeString& AFileName, UnicodeString& AContainer) override
    {
        // Works on the text of the name alone, so it needs no manager.
        return TORVOFileURI::TryExtractContainerFileName(AFileName, AContainer);
    }
    UnicodeString GetAudioSource(const UnicodeString& AFileName) override
    {
        return FileManagerInstance()->GetAudioSource(AFileName);
    }
    UnicodeString GetFileFormat(const UnicodeString& AFileName) override
    {
        return FileManagerInstance()->FileGetFormat(AFileName);
    }
    bool GetStatistics(const UnicodeString& AFileName, TORVOFileStatistics& AStatistics) override
    {
        return FileManagerInstance()->FileGetStatistics(AFileName, AStatistics);
    }
    Single GetMark(const UnicodeString& AFileName) override { return FileManagerInstance()->FileGetMark(AFileName); }
};

TFileManagerFormatterFiles GFormatterFiles;

bool IsRemoteFileHook(std::u16string_view AText)
{
    TORVOFileManager* manager = GFileManager.load();
    // Without a manager there are no registered file systems to ask, so every URL counts as
    // remote. With one, a URL whose scheme has a file system does not.
    return manager ? manager->IsRemoteFile(AText) : WideIsURL(AText);
}

} // namespace

// --- TORVOFileInfo ---------------------------------------------------------------

void TORVOFileInfo::DoGetFileDates(TDateTime& ACreation, TDateTime& AModification)
{
    TORVOFileAttributes attrs;
    // When the attributes cannot be read, both dates stay as the caller passed them.
    if (FileManagerInstance()->FileGetAttrs(FileName(), attrs)) {
        ACreation = attrs.TimeCreation;
        AModification = attrs.TimeLastWrite;
    }
}

// --- Life ----------------------------------------------------------------------------

TORVOFileManager* FileManagerInstance()
{
    TORVOFileManager* manager = GFileManager.load();
    // Throws rather than returning null, so callers can use the result directly. Code that may run
    // before start or after stop should ask FileManagerAssigned first.
    if (!manager)
        throw Exception(SFileManagerIsNil);
    return manager;
}

bool FileManagerAssigned() { return GFileManager.load() != nullptr; }

const TUnit ORVOFileManagerUnit = {
    "ORVO.FileManager",
    [] {
        // The manager is stored before the hooks are set, because the hooks reach it through the
        // global pointer. During its constructor that pointer is still null, so
        // FileManagerInstance would throw there.
        GFileManager.store(new TORVOFileManager());
        SetORVOIsRemoteFileProc(IsRemoteFileHook);
        ORVOSetFileInfoFormatterFiles(&GFormatterFiles);
    },
    [] {
        // The hooks are withdrawn before the manager is deleted, so the formatter does not call
        // into one that is going away.
        ORVOSetFileInfoFormatterFiles(nullptr);
        SetORVOIsRemoteFileProc(nullptr);
        // The exchange clears the pointer before the destructor runs, so the manager already
        // counts as unassigned during its own teardown.
        delete GFileManager.exchange(nullptr);
    },
};

TORVOFileManager::TORVOFileManager()
    : FFileInfoCache(new TORVOFileInfoCache()),
      FExtensions(new TNUXMultiReadExclusiveWriteList<TComPtr<IUnknown>>()),
      FKnownFormats(new TORVOFileManagerKnownFormats()),
      FVirtualFilesCache(new TORVOVirtualFileCacheList()),
      FServiceFileURI(New<TORVOServiceFileURI>()),
      FServiceFileSystems(new TORVOServiceFileSystems())
{
    // The built-in extensions enter the same list as those of plug-ins, so ForEachExtension
    // reaches both in one way.
    FExtensions->Add(TComPtr<IUnknown>(static_cast<IORVOFileManagerObjectExpander*>(New<TORVOFileManagerExpanderDirectory>())));
    FExtensions->Add(TComPtr<IUnknown>(static_cast<IORVOFileManagerObjectExpander*>(New<TORVOFileManagerExpanderShortcut>())));
    FExtensions->Add(TComPtr<IUnknown>(static_cast<IORVOExtensionFileInfoProvider*>(New<TORVOTagsLibraryFileInfoProvider>())));
    // Registration comes after the members are built, because the core can hand out the manager
    // from here on and a call may need them.
    CoreInstance()->RegisterService(FileManagerAsUnknown(this).Get());
    CoreInstance()->RegisterService(static_cast<IORVOServiceFileFormats*>(FKnownFormats));
    GVirtualFilesService = New<TORVOFileManagerVirtualFilesService>(FVirtualFilesCache);
    CoreInstance()->RegisterService(static_cast<IORVOServiceVirtualFilesCache*>(GVirtualFilesService));
}

TORVOFileManager::~TORVOFileManager()
{
    // The core may already be gone at shutdown, and then there is nothing to unregister from.
    // Otherwise the services leave in the reverse of the order they were registered, before what
    // they rely on is freed.
    if (TORVOCore* core = CoreInstance()) {
        core->UnregisterService(static_cast<IORVOServiceVirtualFilesCache*>(GVirtualFilesService));
        core->UnregisterService(static_cast<IORVOServiceFileFormats*>(FKnownFormats));
        core->UnregisterService(FileManagerAsUnknown(this).Get());
    }
    Free(FExtensions);
    Free(FKnownFormats);
    Free(FFileInfoCache);
    // Must go before the cache, to which it holds a plain pointer.
    FreeAndNil(GVirtualFilesService);
    Free(FVirtualFilesCache);
    Free(FServiceFileSystems);
    FServiceFileURI = nullptr;
}

HRESULT TORVOFileManager::QueryInterface(const TGUID& iid, void** obj)
{
    // These interfaces live in separate helper objects and are not in the class's own list, so
    // they are passed on before the inherited lookup.
    if (iid == IORVOServiceFileURI::IID || iid == IORVOServiceFileURI2::IID)
        return FServiceFileURI->QueryInterface(iid, obj);
    if (iid == IORVOServiceFileSystems::IID)
        return FServiceFileSystems->QueryInterface(iid, obj);
    return TNUXUnknownObject::QueryInterface(iid, obj);
}

// --- Extensions ----------------------------------------------------------------------

HRESULT TORVOFileManager::RegisterExtension(IUnknown* AExtension)
{
    if (!AExtension)
        return E_INVALIDARG;
    // A file system is entered twice: with the file system service, which finds it by scheme, and
    // in the general list like the others.
    TComPtr<IORVOExtensionFileSystem> fileSystem;
    if (Supports(AExtension, fileSystem))
        FServiceFileSystems->RegisterExtension(fileSystem.Get());
    FExtensions->Add(TComPtr<IUnknown>(AExtension));
    return S_OK;
}

HRESULT TORVOFileManager::UnregisterExtension(IUnknown* AExtension)
{
    // Undoes both entries made at registration. The result is S_OK even if the extension was never
    // registered.
    TComPtr<IORVOExtensionFileSystem> fileSystem;
    if (Supports(AExtension, fileSystem))
        FServiceFileSystems->UnregisterExtension(fileSystem.Get());
    FExtensions->Remove(TComPtr<IUnknown>(AExtension));
    return S_OK;
}

// --- File info -------------------------------------------------------------------------

bool TORVOFileManager::FileGetCachedInfo(const UnicodeString& AFileURI, TKUBCustomFileInfo* AInfo,
                                         TORVOFileManagerFileGetInfoOptions AOptions, TORVOFileFindData& AFindData)
{
    // Just local names of ordinary files are looked up here. False means either not asked or not
    // found, and the caller then goes on to the slower sources.
    if (AFileURI.empty() || !AOptions.Contains(fgioAskCache) || IsRemoteFile(AFileURI) ||
        TORVOFileURI::IsURI(AFileURI))
        return false;
    // The find data goes into the lookup and back to the caller, who can store a new record with
    // it. Without fgioAskProviders it stays as passed in.
    if (AOptions.Contains(fgioAskProviders))
        CheckFileData(AFileURI, AFindData);
    // TFileInfoUpdate takes a property list, and this record is of another type, so it needs a
    // guard of its own.
    struct TUpdate {
        TKUBCustomFileInfo* Info;
        ~TUpdate() { Info->EndUpdate(); }
    };
    // Called before the guard exists, so EndUpdate runs only after a BeginUpdate that returned.
    AInfo->BeginUpdate();
    const TUpdate update{AInfo};
    return FFileInfoCache->Get(AFileURI, AInfo, AFindData);
}

HRESULT TORVOFileManager::FileGetInfoFromURI(const UnicodeString& AFileURI, IORVOFileInfo* AInfo,
                                             TORVOFileManagerFileGetInfoOptions AOptions)
{
    TORVOFileFindData findData;
    return FileGetInfoFromURI(AFileURI, AInfo, AOptions, findData);
}

HRESULT TORVOFileManager::FileGetInfoFromURI(const UnicodeString& AFileURI, IORVOFileInfo* AInfo,
                                             TORVOFileManagerFileGetInfoOptions AOptions,
                                             TORVOFileFindData& AFindData)
{
    // Remote means a scheme without a registered file system, so a URL served by a plug-in's file
    // system gets past this test.
    if (AFileURI.empty() || !AInfo || IsRemoteFile(AFileURI))
        return E_INVALIDARG;
    HRESULT result = E_FAIL;
    try {
        // Declared inside the try block, so the update is closed before an exception reaches the
        // handler.
        TFileInfoUpdate update(AInfo);
        AInfo->Reset();
        const bool isVirtual = TORVOFileURI::IsURI(AFileURI);
        bool cacheHit = false;
        // Parts of containers skip the info cache, both here and when the result is stored. Their
        // information comes from the virtual file.
        if (!isVirtual && AOptions.Contains(fgioAskCache)) {
            if (AOptions.Contains(fgioAskProviders))
                CheckFileData(AFileURI, AFindData);
            cacheHit = FFileInfoCache->Get(AFileURI, AInfo, AFindData);
            result = cacheHit ? S_OK : E_FAIL;
        }
        TComPtr<IORVOVirtualFile> virtualFile;
        // The conditions run from cheap to costly, since resolving may have to expand the
        // container. If the virtual file cannot fill the record, the providers are asked next.
        if (Failed(result) && isVirtual && AOptions.Contains(fgioAskVirtuals) &&
            ResolveVirtualFile(AFileURI, virtualFile) == TResolution::Found)
            result = virtualFile->FillFileInfo(AInfo);
        if (Failed(result) && AOptions.Contains(fgioAskProviders)) {
            TComPtr<IORVOString> uri = ORVOString(AFileURI);
            ForEachExtension<IORVOExtensionFileInfoProvider>(true, [&](IORVOExtensionFileInfoProvider* AProvider) {
                // Returning true ends the walk, so the first provider that succeeds wins. If none
                // does, result keeps the last failure and the decoders get their turn.
                result = AProvider->GetFileInfo(uri.Get(), AInfo);
                return Succeeded(result);
            });
        }
        TComPtr<IORVOServiceAudioDecoders> decoders;
        if (Failed(result) && AOptions.Contains(fgioAskAudioDecoders) && Supports(CoreInstance(), decoders)) {
            TComPtr<IORVOAudioDecoder> decoder;
            IORVOAudioDecoder* made = nullptr;
            if (Succeeded(decoders->NewDecoderForFileURI(ORVOString(AFileURI).Get(), 0, nullptr, &made))) {
                decoder.Attach(made);
                // Both steps run and either one is enough: the decoder's own information first,
                // then duration, rate and size worked out from its format. The stream overload
                // differs, taking the second step only when the first fails.
                if (decoder->FillFileInfo(AInfo))
                    result = S_OK;
                if (GetFileInfoFromAudioStream(AFileURI, AInfo, -1, decoder.Get()))
                    result = S_OK;
            }
        }
        // The cache stores the record with its name set, so a hit carries it already.
        if (!cacheHit)
            AInfo->SetValueAsObject(18, ORVOString(AFileURI).Get());
        // Runs after the name is set, so that the stored record has it. The options are not
        // consulted: the record overload asks the cache itself, drops fgioAskCache and still
        // relies on this line to store what was found.
        if (Succeeded(result) && !isVirtual && !cacheHit)
            FFileInfoCache->Add(AFileURI, AInfo, AFindData);
    } catch (...) {
        // The record may be partly filled at this point, so callers must go by the result.
        result = E_UNEXPECTED;
    }
    return result;
}

TComPtr<IKUBFileInfo> TORVOFileManager::FileGetInfo(const UnicodeString& AFileURI,
                                                    TORVOFileManagerFileGetInfoOptions AOptions)
{
    TComPtr<IKUBFileInfo> holder(New<TKUBFileInfoKeeper>(new TKUBFileInfo()));
    // A failure gives a null pointer rather than an empty record, so callers must test for it.
    if (!FileGetInfo(AFileURI, holder->GetData(), AOptions))
        return nullptr;
    return holder;
}

bool TORVOFileManager::FileGetInfo(const UnicodeString& AFileURI, TKUBCustomFileInfo* AInfo,
                                   TORVOFileManagerFileGetInfoOptions AOptions)
{
    if (!AInfo)
        return false;
    // A cache hit fills the record itself: the adapter is made only for the others.
    TORVOFileFindData findData;
    try {
        if (FileGetCachedInfo(AFileURI, AInfo, AOptions, findData))
            return true;
    } catch (...) {
        // An exception during the lookup ends the request instead of falling through to the
        // providers.
        return false;
    }
    TComPtr<IORVOFileInfo> adapter(New<TORVOFileInfoAdapter>(AInfo, 0, soReference));
    // The cache was asked: what it answered stands.
    AOptions.Exclude(fgioAskCache);
    // The find data gathered for the lookup travels along and is stored with the new record. With
    // fgioAskCache removed, it is not gathered a second time.
    return Succeeded(FileGetInfoFromURI(AFileURI, adapter.Get(), AOptions, findData));
}

bool TORVOFileManager::FileGetInfo(const UnicodeString& AFileURI, IORVOFileInfo* AInfo,
                                   TORVOFileManagerFileGetInfoOptions AOptions)
{
    return Succeeded(FileGetInfoFromURI(AFileURI, AInfo, AOptions));
}

HRESULT TORVOFileManager::FileGetInfo(IORVOString* AFileURI, IORVOFileInfo* AInfo,
                                      TORVOFileManagerFileGetInfoOptions AOptions)
{
    return FileGetInfoFromURI(IORVOStringToString(AFileURI), AInfo, AOptions);
}

HRESULT TORVOFileManager::FileGetInfo(IORVOStream* AStream, IORVOFileInfo* AInfo,
                                      TORVOFileManagerFileGetInfoOptions AOptions)
{
    if (!AStream || !AInfo)
        return E_INVALIDARG;
    TFileInfoUpdate update(AInfo);
    AInfo->Reset();
    // This is also the answer when the options leave out both sources or nobody is there to ask.
    HRESULT result = E_INVALIDARG;
    // A stream has no name, so cache and virtual files play no part, and just providers with the
    // stream-reading interface are asked.
    if (AOptions.Contains(fgioAskProviders))
        ForEachExtension<IORVOExtensionFileInfoProviderEx>(true, [&](IORVOExtensionFileInfoProviderEx* AProvider) {
            result = AProvider->GetFileInfo(AStream, AInfo);
            return Succeeded(result);
        });
    TComPtr<IORVOServiceAudioDecoders> decoders;
    if (Failed(result) && AOptions.Contains(fgioAskAudioDecoders) && Supports(CoreInstance(), decoders)) {
        IORVOAudioDecoder* made = nullptr;
        if (Succeeded(decoders->NewDecoderForStream(AStream, 0, nullptr, &made))) {
            TComPtr<IORVOAudioDecoder> decoder;
            decoder.Attach(made);
            // The second call is skipped when the decoder fills the record itself.
            if (decoder->FillFileInfo(AInfo) || GetFileInfoFromAudioStream(AStream, AInfo, -1, decoder.Get()))
                result = S_OK;
        }
    }
    return result;
}

HRESULT TORVOFileManager::FileInfoFromURI(IORVOString* AFileURI, Cardinal AFlags, IORVOFileInfo* AInfo)
{
    // Bit 0 leaves the audio decoders out, and other bits are ignored.
    return FileGetInfo(AFileURI, AInfo, AFlags & 1 ? fgioNoDecoders : fgioAll);
}

HRESULT TORVOFileManager::FileInfoFromStream(IORVOStream* AStream, Cardinal AFlags, IORVOFileInfo* AInfo)
{
    // The stream overload has no handler of its own, unlike the URI path, so the guard is placed
    // here.
    return Guarded([&] { return FileGetInfo(AStream, AInfo, AFlags & 1 ? fgioNoDecoders : fgioAll); });
}

namespace {

// Stream information of a decoder's format: the duration, then the size
// and the bit rate when known.
bool FillStreamInfoFromDecoder(IORVOFileInfo* AInfo, Double AClippedDuration, IORVOAudioDecoder* ADecoder,
                               const std::function<Int64()>& AFileSize)
{
    Integer sampleRate = 0, channels = 0, sampleFormat = 0;
    // Nothing has been written to AInfo yet, so a missing decoder or an unknown sample format
    // leaves it as it was.
    if (!ADecoder || !ADecoder->GetStreamFormat(&sampleRate, &channels, &sampleFormat))
        return false;
    Cardinal bits;
    // Codes 4 and 5 both take 32 bits per sample. The duration needs just the width, so they can
    // share a case.
    switch (sampleFormat) {
    case 1: bits = 8; break;
    case 2: bits = 16; break;
    case 3: bits = 24; break;
    case 4:
    case 5: bits = 32; break;
    default: return false;
    }
    // Negative counts are raised to 0 before the cast, since -1 would turn into 4294967295 as a
    // Cardinal.
    Int64 duration = TKUBStreamInfoUtils::CalcDuration(ADecoder->GetPCMSize(), bits, Cardinal(std::max(channels, 0)),
                                                       Cardinal(std::max(sampleRate, 0)));
    // Asked through a function so that the size is looked up only once the format has been
    // accepted.
    Int64 fileSize = AFileSize();
    if (AClippedDuration > 0) {
        // The clip length comes in seconds and is cut to whole milliseconds, so 2.5 becomes 2500.
        // The cap lies just under the largest Int64, about 9.22e18, because converting a larger
        // Double would be undefined. Zero or a negative length, such as the -1 passed in this
        // code, means no clipping.
        const Int64 clip = Int64(std::min(std::trunc(AClippedDuration * 1000), 9.2e18));
        const Int64 clipped = std::min(duration, clip);
        // Needs the full duration, so it must run before duration is overwritten. A clip longer
        // than the sound leaves the duration unchanged.
        fileSize = TKUBStreamInfoUtils::CalcFileSize(fileSize, duration, clipped);
        duration = clipped;
    }
    // Milliseconds go back to seconds here: 2500 is stored as 2.5.
    AInfo->SetValueAsFloat(17, Double(duration) / 1000);
    AInfo->SetValueAsInt32(9, channels);
    AInfo->SetValueAsInt64(24, sampleRate);
    // A size of 0 counts as unknown, and then neither size nor bit rate is written. The bit rate
    // also needs a duration above 0.
    if (fileSize > 0) {
        AInfo->SetValueAsInt64(19, fileSize);
        if (duration > 0)
            AInfo->SetValueAsInt64(7, TKUBStreamInfoUtils::CalcBitrate(fileSize, duration));
    }
    return true;
}

} // namespace

bool TORVOFileManager::GetFileInfoFromAudioStream(const UnicodeString& AFileURI, IORVOFileInfo* AInfo,
                                                  Double AClippedDuration, IORVOAudioDecoder* ADecoder)
{
    // The size is that of the file holding the sound, which for a part of a container may differ
    // from the URI's own name.
    return FillStreamInfoFromDecoder(AInfo, AClippedDuration, ADecoder,
                                     [&] { return FileGetSize(GetAudioSource(AFileURI)); });
}

bool TORVOFileManager::GetFileInfoFromAudioStream(IORVOStream* AStream, IORVOFileInfo* AInfo, Double AClippedDuration,
                                                  IORVOAudioDecoder* ADecoder)
{
    // The size comes from the stream itself, so AStream must not be null when there is a decoder.
    return FillStreamInfoFromDecoder(AInfo, AClippedDuration, ADecoder, [&] { return AStream->GetSize(); });
}

// --- Virtual files ---------------------------------------------------------------------

bool TORVOFileManager::IsInvalidContainer(const UnicodeString& AContainer)
{
    // The lock covers the set alone and is released before a container is expanded, so a slow
    // expansion does not hold up other threads.
    std::lock_guard lock(FVirtualFilesInvalidContainersLock);
    return FVirtualFilesInvalidContainers.contains(AContainer);
}

TORVOFileManager::TResolution TORVOFileManager::ResolveVirtualFile(const UnicodeString& AFileURI,
                                                                   TComPtr<IORVOVirtualFile>& AVirtualFile)
{
    // Ordered from cheap to costly: the cached part, the form of the name, the cached container,
    // the known failures, and last the expansion itself.
    if (FVirtualFilesCache->Get(AFileURI, AVirtualFile))
        return TResolution::Found;
    UnicodeString container;
    if (!TORVOFileURI::TryExtractContainerFileName(AFileURI, container))
        return TResolution::NotVirtual;
    // The container was expanded and is still cached, so a part that was not found above is
    // missing. Expanding again is not tried.
    if (FVirtualFilesCache->Contains(container))
        return TResolution::PartMissing;
    // A container that failed once is remembered, so a playlist with many parts of it does not
    // repeat the attempt for each part.
    if (IsInvalidContainer(container))
        return TResolution::BadContainer;
    TComPtr<IORVOFileContainer> list;
    if (ExpandContainer(container, list)) {
        FVirtualFilesCache->Add(list.Get());
        // The lookup is repeated because the URI may name a part the container does not have.
        return FVirtualFilesCache->Get(AFileURI, AVirtualFile) ? TResolution::Found : TResolution::PartMissing;
    }
    std::lock_guard lock(FVirtualFilesInvalidContainersLock);
    // Two threads may fail on the same container at once, and the set simply keeps one entry.
    FVirtualFilesInvalidContainers.insert(container);
    return TResolution::BadContainer;
}

bool TORVOFileManager::GetVirtualFile(const UnicodeString& AFileURI, TComPtr<IORVOVirtualFile>& AVirtualFile)
{
    // The reasons for a failure are dropped here. IsFileExists needs them and calls
    // ResolveVirtualFile directly.
    return ResolveVirtualFile(AFileURI, AVirtualFile) == TResolution::Found;
}

HRESULT TORVOFileManager::GetVirtualFile(IORVOString* AFileURI, Cardinal, IORVOVirtualFile** AVirtualFile)
{
    if (!AVirtualFile)
        return E_POINTER;
    *AVirtualFile = nullptr;
    // The out pointer was cleared first, so it stays null on failure. On success Detach passes the
    // reference to the caller, who must release it.
    return Guarded([&] {
        TComPtr<IORVOVirtualFile> file;
        if (!GetVirtualFile(IORVOStringToString(AFileURI), file))
            return E_FAIL;
        *AVirtualFile = file.Detach();
        return S_OK;
    });
}

TComPtr<IORVOVirtualFile> TORVOFileManager::GetVirtualFileForPlaying(const UnicodeString& AFileURI)
{
    // A cached part may be out of date. If Refresh fails, its container is flushed and the second
    // attempt expands it anew. A second failure gives null, which keeps a broken container from
    // looping.
    for (Integer attempt = 0; attempt < 2; ++attempt) {
        TComPtr<IORVOVirtualFile> file;
        if (!GetVirtualFile(AFileURI, file))
            return nullptr;
        if (Succeeded(file->Refresh()))
            return file;
        FVirtualFilesCache->Flush(TORVOFileURI::ExtractContainerFileName(AFileURI));
    }
    return nullptr;
}

UnicodeString TORVOFileManager::GetAudioSource(const UnicodeString& AFileURI)
{
    TComPtr<IORVOVirtualFile> file;
    UnicodeString source;
    // The virtual file names its source in property 1. Without a virtual file or that property,
    // the container name is taken from the text of the URI.
    if (GetVirtualFile(AFileURI, file) && ReadStringProperty(file.Get(), 1, source))
        return source;
    return TORVOFileURI::ExtractContainerFileName(AFileURI);
}

UnicodeString TORVOFileManager::GetAudioSourcePath(const UnicodeString& AFileURI)
{
    return WideExtractFilePath(GetAudioSource(AFileURI));
}

Cardinal TORVOFileManager::ReadFileAttrs(const UnicodeString& AFileName)
{
    // Names that are not URLs are read straight from the operating system. URLs need a registered
    // file system, and a failure there gives InvalidAttrs.
    if (!WideIsURL(AFileName))
        return Cardinal(WideFileGetAttr(AFileName));
    TORVOFileAttributes attrs;
    return FileGetAttrs(AFileName, attrs) ? attrs.Attributes : TORVOFileManagerAttrsHelper::InvalidAttrs;
}

bool TORVOFileManager::ExpandContainer(const UnicodeString& AFileName, TComPtr<IORVOFileContainer>& AList)
{
    // Null attributes mean that no option can forbid the expansion.
    return ExpandContainer(AFileName, ReadFileAttrs(AFileName), nullptr, AList);
}

bool TORVOFileManager::ExpandContainer(const UnicodeString& AFileName, Cardinal AFileAttrs,
                                       TORVOFileManagerExpandAttributes* AAttributes,
                                       TComPtr<IORVOFileContainer>& AList)
{
    // Directories are refused before an expander is asked, since this method handles containers
    // that are files.
    if (TORVOFileManagerAttrsHelper::IsDirectory(AFileAttrs))
        return false;
    // A missing option counts as true, so expansion is off only when the run says so.
    if (AAttributes && !AAttributes->GetAsBool(u"fmaExpandContainers", true))
        return false;
    try {
        // Made for the first expander only: most runs have none.
        TComPtr<IORVOString> name;
        return ForEachExtension<IORVOExtensionFileExpander>(false, [&](IORVOExtensionFileExpander* AExpander) {
            if (!name)
                name = ORVOString(AFileName);
            IORVOObjectList* made = nullptr;
            // An expander that succeeds without a list is treated like one that failed, and the
            // next one is asked.
            if (Failed(AExpander->ExpandToList(name.Get(), &made, nullptr)) || !made)
                return false;
            TComPtr<IORVOObjectList> list;
            // Takes over the expander's reference, which is then released even if building the
            // container throws.
            list.Attach(made);
            AList = TComPtr<IORVOFileContainer>(New<TORVOFileContainer>(list.Get()));
            return true;
        });
    } catch (...) {
        // Files of two containers in one list: not a container.
        AList = nullptr;
        return false;
    }
}

// --- File properties ---------------------------------------------------------------------

bool TORVOFileManager::IsRemoteFile(std::u16string_view AFileURI)
{
    const UnicodeString scheme = WideExtractURLScheme(AFileURI);
    // A name without a scheme is local. One with a scheme is remote only while no file system is
    // registered for it, so the answer for the same URL can change as plug-ins come and go.
    return !scheme.empty() && !FServiceFileSystems->HasExtensionFor(scheme);
}

bool TORVOFileManager::AskFileSystemExists(const UnicodeString& AFileURI, bool ADefault)
{
    TComPtr<IORVOFileSystemCommandFileInfo> command;
    // The default applies just when no file system serves the name. If one does and its query
    // fails, the answer is false.
    if (!FServiceFileSystems->Get(AFileURI, command))
        return ADefault;
    return Succeeded(command->IsFileExists(ORVOString(AFileURI).Get()));
}

bool TORVOFileManager::IsFileExists(const UnicodeString& AFileURI)
{
    TComPtr<IORVOVirtualFile> file;
    // The default differs by case. An ordinary name that no file system can check is taken to
    // exist, while a part of a container that cannot be expanded is taken not to. A part missing
    // from a readable container is false without asking.
    switch (ResolveVirtualFile(AFileURI, file)) {
    case TResolution::Found: return file->Exists() != 0;
    case TResolution::NotVirtual: return AskFileSystemExists(AFileURI, true);
    case TResolution::BadContainer: return AskFileSystemExists(AFileURI, false);
    case TResolution::PartMissing: return false;
    }
    return false;
}

bool TORVOFileManager::FileGetAttrs(const UnicodeString& AFileURI, TORVOFileAttributes& AAttrs)
{
    // A part of a container thus reports the attributes and dates of the file that holds its
    // sound.
    const UnicodeString source = GetAudioSource(AFileURI);
    TComPtr<IORVOFileSystemCommandFileInfo> command;
    return FServiceFileSystems->Get(source, command) &&
           Succeeded(command->GetFileAttrs(ORVOString(source).Get(), &AAttrs));
}

Int64 TORVOFileManager::FileGetSize(const UnicodeString& AFileURI)
{
    TComPtr<IORVOVirtualFile> file;
    Int64 size = 0;
    // A part's size is read from its own information, property 19. If that fails the answer is 0,
    // not the size of the whole container.
    if (GetVirtualFile(AFileURI, file)) {
        TComPtr<IORVOFileInfo> info(New<TORVOFileInfoAdapter>());
        if (Succeeded(file->FillFileInfo(info.Get())) && Succeeded(info->GetValueAsInt64(19, &size)))
            return size;
        return 0;
    }
    TComPtr<IORVOFileSystemCommandFileInfo> command;
    if (FServiceFileSystems->Get(AFileURI, command) && Succeeded(command->GetFileSize(ORVOString(AFileURI).Get(), &size)))
        return size;
    // Callers cannot tell an unknown size from an empty file, as both are 0.
    return 0;
}

UnicodeString TORVOFileManager::FileGetFormat(const UnicodeString& AFileURI)
{
    TComPtr<IORVOVirtualFile> file;
    UnicodeString text;
    if (GetVirtualFile(AFileURI, file)) {
        // The part's own format name is returned as it stands. The names derived from an extension
        // below are upper-cased.
        if (ReadStringProperty(file.Get(), 5, text))
            return text;
        if (ReadStringProperty(file.Get(), 1, text))
            return FormatNameOfExtension(text);
    }
    // Asked after the virtual file, so a part can report its format whatever its address. For
    // other remote names the ending of the URL is not taken for a format.
    if (IsRemoteFile(AFileURI))
        return UnicodeString();
    return FormatNameOfExtension(TORVOFileURI::ExtractContainerFileName(AFileURI));
}

// --- Streams -------------------------------------------------------------------------------

HRESULT TORVOFileManager::CreateStreamForFile(const UnicodeString& AFileName, Cardinal AFlags, Int64 AOffset,
                                              Int64 ASize, TComPtr<IORVOStream>& AStream)
{
    AStream = nullptr;
    TComPtr<IORVOFileSystemCommandStreaming> command;
    // E_NOTIMPL tells a caller that no file system offers streaming for this name, as opposed to
    // one that tried and failed.
    if (!FServiceFileSystems->Get(AFileName, command))
        return E_NOTIMPL;
    IORVOStream* stream = nullptr;
    const HRESULT result = command->CreateStream(ORVOString(AFileName).Get(), AOffset, ASize, AFlags, &stream);
    // Attached whatever the result, so a stream that came with a failure code is still released.
    AStream.Attach(stream);
    return result;
}

HRESULT TORVOFileManager::CreateStreamForFile(IORVOString* AFileName, Cardinal AFlags, Int64 AOffset, Int64 ASize,
                                              IORVOStream** AStream)
{
    if (!AStream)
        return E_POINTER;
    *AStream = nullptr;
    // The stream is handed over together with the file system's own result, which is passed on
    // unchanged.
    return Guarded([&] {
        TComPtr<IORVOStream> stream;
        const HRESULT result = CreateStreamForFile(IORVOStringToString(AFileName), AFlags, AOffset, ASize, stream);
        *AStream = stream.Detach();
        return result;
    });
}

HRESULT TORVOFileManager::CreateStreamForFileURI(const UnicodeString& AFileURI,
                                                 TComPtr<IORVOVirtualFile>& AVirtualFile,
                                                 TComPtr<IORVOStream>& AStream)
{
    // Cleared before any work, so references left from an earlier call do not survive a failure.
    AVirtualFile = nullptr;
    AStream = nullptr;
    return Guarded([&] {
        HRESULT result = E_FAIL;
        // Uses the refreshing lookup, so an outdated part is renewed before its stream is opened.
        AVirtualFile = GetVirtualFileForPlaying(AFileURI);
        if (AVirtualFile) {
            IORVOStream* stream = nullptr;
            result = AVirtualFile->OpenStream(&stream);
            AStream.Attach(stream);
        }
        // Serves ordinary files as well as parts that could not open a stream themselves. In the
        // second case AVirtualFile stays set although the stream is that of the audio source.
        if (Failed(result))
            result = CreateStreamForFile(GetAudioSource(AFileURI), 0, 0, -1, AStream);
        return result;
    });
}

HRESULT TORVOFileManager::CreateStreamForFileURI(IORVOString* AFileURI, IORVOVirtualFile** AVirtualFile,
                                                 IORVOStream** AStream)
{
    // Both pointers are required, even from a caller who wants just the stream.
    if (!AVirtualFile || !AStream)
        return E_POINTER;
    *AVirtualFile = nullptr;
    *AStream = nullptr;
    TComPtr<IORVOVirtualFile> file;
    TComPtr<IORVOStream> stream;
    // The native overload guards itself. What it leaves in the two holders goes to the caller, who
    // must release both, even after a failure.
    const HRESULT result = CreateStreamForFileURI(IORVOStringToString(AFileURI), file, stream);
    *AVirtualFile = file.Detach();
    *AStream = stream.Detach();
    return result;
}

// --- Marks and statistics ------------------------------------------------------------------

Single TORVOFileManager::FileGetMark(const UnicodeString& AFileName)
{
    TORVOFileMark mark;
    // 0 stands for a mark of 0 as well as for no library or no entry. The overload with
    // TORVOFileMark tells them apart.
    return FileGetMark(AFileName, mark) ? mark.Value : 0;
}

bool TORVOFileManager::FileGetMark(const UnicodeString& AFileName, TORVOFileMark& AMark)
{
    // The local reference keeps the library alive for the length of the call, even if the field
    // changes meanwhile.
    TComPtr<IORVOMusicLibrary> library = FMusicLibrary;
    return library && library->FileGetMark(AFileName, AMark);
}

bool TORVOFileManager::FileGetStatistics(const UnicodeString& AFileName, TORVOFileStatistics& AStatistics)
{
    TComPtr<IORVOMusicLibrary> library = FMusicLibrary;
    return library && library->FileGetStats(AFileName, AStatistics);
}

bool TORVOFileManager::FileSetMark(const UnicodeString& AFileName, Single AValue)
{
    TComPtr<IORVOMusicLibrary> library = FMusicLibrary;
    // Marks are written from the main thread only, and other threads get false with nothing
    // changed.
    if (!library || !IsMainThread())
        return false;
    // The true that follows means the mark was handed to the library, whose own outcome is not
    // looked at.
    library->FileSetMark(AFileName, AValue);
    return true;
}

void TORVOFileManager::FileUpdate(TKUBCustomFileInfo* AInfo)
{
    // Without a library the update is silently dropped. Unlike FileSetMark, this does not check
    // the thread.
    if (TComPtr<IORVOMusicLibrary> library = FMusicLibrary)
        library->FileUpdate(AInfo);
}
