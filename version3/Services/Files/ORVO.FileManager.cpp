/*
 * Answers questions about files: their information, streams, container parts, playlist entries and
 * marks. Information comes from the cache, the virtual file or the registered providers, and a
 * provider's answer for a plain file goes back into the cache. Names of container parts pass
 * through GetVirtualFile, which expands the container on demand, caches its parts and records
 * containers that failed; streams, formats and existence checks build on it. Adding to playlists
 * uses the same container expanders first, then object expanders. The shared instance lives
 * between the two functions of the unit record at the end.
 */
#include "version3/Services/Files/ORVO.FileManager.h"

#include <sys/stat.h>

#include <atomic>

#include "platform/os/WinErrors.h"
#include "version3/Bridge/Bridge.Core.Adapters.h"
#include "version3/Bridge/Bridge.Core.h"
#include "version3/NUX/NUX.FileUtils.h"
#include "version3/Services/Files/ORVO.FileInfo.Adapter.h"
#include "version3/Services/Files/ORVO.FileManager.FileNames.h"
#include "version3/Services/Tags/ORVO.TagLibraryService.h"

namespace v3 {

IMPLEMENT_CLASS(TORVOFileManager, [](TClassBuilder<TORVOFileManager>& c) {
    c.Implements<IORVOServiceFileManager>();
    c.Implements<IORVOServiceFileStreaming>();
    c.Implements<IORVOServiceFileInfo>();
    c.Implements<IORVOServiceAttrExtendable>();
})

namespace {

std::atomic<TORVOFileManager*> GFileManager{nullptr};

// Flag bit 0 leaves the audio decoders out.
TORVOFileManagerFileGetInfoOptions SourcesOfFlags(Cardinal AFlags)
{
    // Bits other than bit 0 are ignored here: flags 3 give the same sources as flags 1.
    TORVOFileManagerFileGetInfoOptions sources = fgioAll;
    if (AFlags & 1)
        sources -= TORVOFileManagerFileGetInfoOptions{fgioAskAudioDecoders};
    return sources;
}

// Binds the core's file-info update bracket to a scope.
class TFileInfoUpdate {
public:
    // The pointer is held without a reference, so the info must outlive the scope. The destructor
    // closes the bracket on early returns and exceptions as well.
    explicit TFileInfoUpdate(IUnknown* AInfo) : FInfo(AInfo) { CoreFileInfoBeginUpdate(FInfo); }
    ~TFileInfoUpdate() { CoreFileInfoEndUpdate(FInfo); }
    TFileInfoUpdate(const TFileInfoUpdate&) = delete;
    TFileInfoUpdate& operator=(const TFileInfoUpdate&) = delete;

private:
    IUnknown* FInfo;
};

UnicodeString ExtensionUpperNoDot(const UnicodeString& AName) { return WideExtractFileExtUpperNoDot(AName); }

} // namespace

// Gives -1 when stat fails, DirectoryAttr for a directory and 0 for anything else. Since stat
// follows symbolic links, a link to a directory counts as a directory.
Integer TORVOFileManagerAttrsHelper::Get(const UnicodeString& AFileName)
{
    struct stat st {};
    if (stat(StringToUtf8(AFileName).c_str(), &st) != 0)
        return -1;
    return S_ISDIR(st.st_mode) ? DirectoryAttr : 0;
}

// --- Life ----------------------------------------------------------------------------

TORVOFileManager::TORVOFileManager()
    : FCache(New<TORVOFileInfoCache>()), FKnownFormats(New<TORVOFileManagerKnownFormats>()),
      FVirtualFiles(New<TORVOVirtualFileCacheList>())
{
    // Handed to the directory and shortcut expanders so that what they find goes through AddObject
    // again and can itself be expanded. Attributes the expander already knows are used as they
    // are, which saves a stat for each name; otherwise they are looked up here.
    auto add = [this](const UnicodeString& AName, std::optional<Integer> AFileAttrs, bool& ATerminated,
                      TORVOFileManagerExpandAttributes* AAttributes, IORVOFileManagerFilesReceiver* AReceiver) {
        AddObject(AName, AFileAttrs ? *AFileAttrs : TORVOFileManagerAttrsHelper::Get(AName), nullptr, ATerminated,
                  AAttributes, AReceiver);
    };
    FExtensions.Add(FileManagerDirectoryExpander(add).Get());
    FExtensions.Add(FileManagerShortcutExpander(add).Get());
    FExtensions.Add(static_cast<IORVOExtensionFileInfoProvider*>(New<TORVOTagsLibraryFileInfoProvider>()));
    // The services are registered last, when the caches and the built-in extensions they rely on
    // exist.
    CoreRegisterService(static_cast<IORVOServiceFileManager*>(this));
    CoreRegisterService(static_cast<IORVOServiceFileFormats*>(FKnownFormats));
}

TORVOFileManager::~TORVOFileManager()
{
    // Both services are withdrawn before anything is freed; the second one is the FKnownFormats
    // object itself.
    CoreUnregisterService(static_cast<IORVOServiceFileManager*>(this));
    CoreUnregisterService(static_cast<IORVOServiceFileFormats*>(FKnownFormats));
    Free(FVirtualFiles);
    Free(FKnownFormats);
    Free(FCache);
}

HRESULT TORVOFileManager::RegisterExtension(IUnknown* AExtension)
{
    if (!AExtension)
        return E_INVALIDARG;
    // One list holds extensions of every kind. Which interfaces an object has is only asked in
    // Extensions, when a caller needs them.
    FExtensions.Add(AExtension);
    return S_OK;
}

HRESULT TORVOFileManager::UnregisterExtension(IUnknown* AExtension)
{
    FExtensions.Remove(AExtension);
    return S_OK;
}

template <class I>
std::vector<TComPtr<I>> TORVOFileManager::Extensions(bool AReverse) const
{
    std::vector<TComPtr<I>> result;
    for (const TComPtr<IUnknown>& extension : FExtensions.Snapshot()) {
        TComPtr<I> typed;
        if (Supports(extension.Get(), typed))
            result.push_back(typed);
    }
    if (AReverse)
        std::reverse(result.begin(), result.end());
    return result;
}

// --- File information ---------------------------------------------------------------

HRESULT TORVOFileManager::FileGetInfo(IORVOString* AFileURI, const UnicodeString& AFileName,
                                      TORVOFileManagerFileGetInfoOptions ASources, IUnknown* AInfo)
{
    // For callers that have no use for the file data found on the way.
    TORVOFileFindData findData;
    return FileGetInfo(AFileURI, AFileName, ASources, AInfo, findData);
}

HRESULT TORVOFileManager::FileGetInfo(IORVOString* AFileURI, const UnicodeString& AFileName,
                                      TORVOFileManagerFileGetInfoOptions ASources, IUnknown* AInfo,
                                      TORVOFileFindData& AFindData)
{
    // Refused before the update bracket opens, so AInfo keeps its old content in these cases.
    if (AFileName.empty() || WideIsURL(AFileName) || !AInfo)
        return E_INVALIDARG;
    HRESULT result = E_FAIL;
    {
        // The inner scope ends the update before the method returns; reset, filling and the file
        // name all belong to one update.
        TFileInfoUpdate update(AInfo);
        CoreFileInfoReset(AInfo);
        const bool isVirtual = IsVirtualFileOnDisk(AFileName);
        // Container parts bypass the cache here and again at the Add below.
        if (!isVirtual && ASources.Contains(fgioAskCache))
            result = FCache->Find(AFileName, AInfo, AFindData) ? S_OK : E_FAIL;
        if (result != S_OK) {
            TComPtr<IUnknown> virtualFile;
            if (isVirtual && ASources.Contains(fgioAskVirtuals) && GetVirtualFile(AFileName, virtualFile) &&
                CoreVirtualFileGetFileInfo(virtualFile.Get(), AInfo) == S_OK)
                result = S_OK;
            // Only regular files are read: a FIFO or device would block or
            // never end.
            if (!isVirtual)
                FCache->EnsureFileData(AFileName, AFindData);
            // Providers are the last resort, also for a virtual file that could not give its own
            // information. A virtual name needs no StateFound because it is not a regular file
            // itself. The first provider to return S_OK ends the search.
            if (result != S_OK && ASources.Contains(fgioAskProviders) &&
                (isVirtual || (AFindData.State & TORVOFileFindData::StateFound)))
                for (const auto& provider : Extensions<IORVOExtensionFileInfoProvider>(true))
                    if (provider->GetFileInfo(AFileURI, AInfo) == S_OK) {
                        result = S_OK;
                        break;
                    }
            // Failures are not cached, so a later call asks the sources again. A cache hit never
            // gets here.
            if (result == S_OK && !isVirtual)
                FCache->Add(AFileName, AInfo, AFindData);
        }
        // Set after the sources have run, as the reset comes first, and on failure too, so the
        // info names its file even when nothing else is known.
        CorePropertyListSetObject(AInfo, fipFileName, AFileURI);
    }
    return result;
}

bool TORVOFileManager::FileGetInfo(const UnicodeString& AFileName, IUnknown* AInfo,
                                   TORVOFileManagerFileGetInfoOptions ASources)
{
    TComPtr<IORVOString> name = CreateString(AFileName);
    return FileGetInfo(name.Get(), AFileName, ASources, AInfo) >= 0;
}

// A shorter way for records: a cache hit is written straight into the record without an adapter.
// Names the cache cannot answer, and calls that leave the cache out, take the general way at once.
bool TORVOFileManager::FileGetInfo(const UnicodeString& AFileName, TKUBCustomFileInfo* AInfo,
                                   TORVOFileManagerFileGetInfoOptions ASources)
{
    if (!AInfo)
        return false;
    if (AFileName.empty() || WideIsURL(AFileName) || !ASources.Contains(fgioAskCache) ||
        IsVirtualFileOnDisk(AFileName))
        return FileGetInfo(AFileName, NewFileInfoAdapter(AInfo, false).Get(), ASources);
    // What the adapter's update, reset, assignment and file name give, as one
    // update of the record; a miss goes on inside it, so the record reports
    // one change either way.
    TKUBFileInfoUpdate update(AInfo);
    AInfo->Clear();
    TORVOFileFindData findData;
    if (FCache->Find(AFileName, AInfo, findData)) {
        AInfo->SetFileName(AFileName);
        return true;
    }
    // The cache was asked: the rest goes through the adapter.
    const TORVOFileManagerFileGetInfoOptions rest = ASources - TORVOFileManagerFileGetInfoOptions{fgioAskCache};
    // Leaving out fgioAskCache only skips a second lookup; a successful answer for a plain file is
    // still added to the cache. findData passes on what the first lookup learned about the file.
    return FileGetInfo(CreateString(AFileName).Get(), AFileName, rest, NewFileInfoAdapter(AInfo, false).Get(),
                       findData) >= 0;
}

HRESULT TORVOFileManager::GetFileInfoFromFileURI(IORVOString* AFileURI, Cardinal AFlags, IUnknown* AInfo)
{
    return GuardedCall([&] {
        return FileGetInfo(AFileURI, TORVOStringHelper::ToString(AFileURI), SourcesOfFlags(AFlags), AInfo);
    });
}

// A stream has no name to look up, so neither the cache nor virtual files take part, and only
// providers with the stream interface are asked. No file name is set in AInfo.
HRESULT TORVOFileManager::GetFileInfoFromStream(IUnknown* AStream, Cardinal AFlags, IUnknown* AInfo)
{
    if (!AStream || !AInfo)
        return E_INVALIDARG;
    return GuardedCall([&] {
        TFileInfoUpdate update(AInfo);
        CoreFileInfoReset(AInfo);
        if (SourcesOfFlags(AFlags).Contains(fgioAskProviders))
            for (const auto& provider : Extensions<IORVOExtensionFileInfoProviderEx>(true))
                if (provider->GetFileInfo(AStream, AInfo) == S_OK)
                    return S_OK;
        return E_FAIL;
    });
}

// Gives the path that holds the audio. A part that can be resolved gives its property 1, a part
// that cannot gives its container's name, and a plain name comes back unchanged.
UnicodeString TORVOFileManager::GetAudioSourcePath(const UnicodeString& AName)
{
    TComPtr<IUnknown> file;
    if (GetVirtualFile(AName, file))
        return TORVOStringHelper::ToString(GetValueAsString(file.Get(), 1).Get());
    return IsVirtualFileOnDisk(AName) ? GetContainerFileName(AName) : AName;
}

UnicodeString TORVOFileManager::FileGetFormat(const UnicodeString& AName)
{
    TComPtr<IUnknown> file;
    if (GetVirtualFile(AName, file)) {
        // Property 5 wins when it is set; otherwise the extension of the part's source, property
        // 1, stands in, so a part whose source is disc.flac gives FLAC.
        const UnicodeString format = TORVOStringHelper::ToString(GetValueAsString(file.Get(), 5).Get());
        return !format.empty() ? format
                               : ExtensionUpperNoDot(TORVOStringHelper::ToString(GetValueAsString(file.Get(), 1).Get()));
    }
    return ExtensionUpperNoDot(IsVirtualFileOnDisk(AName) ? GetContainerFileName(AName) : AName);
}

bool TORVOFileManager::IsFileExists(const UnicodeString& AName)
{
    // A URL counts as existing without being contacted.
    if (WideIsURL(AName))
        return true;
    TComPtr<IUnknown> file;
    if (GetVirtualFile(AName, file))
        return CoreVirtualFileIsExists(file.Get());
    // A part that could not be resolved is judged by its container: it counts as existing while
    // the container file does.
    return WideFileExists(IsVirtualFileOnDisk(AName) ? GetContainerFileName(AName) : AName);
}

// --- Streams ---------------------------------------------------------------------------

HRESULT TORVOFileManager::CreateStreamForFile(const UnicodeString& AFileName, Cardinal AFlags, Int64 AOffset,
                                              Int64 ASize, TComPtr<IUnknown>& AStream)
{
    AStream.Reset();
    const bool writes = AFlags & (ORVOFileStreamCreate | ORVOFileStreamReadWrite);
    return GuardedCall([&] {
        TNUXFileStream* stream;
        // A range needs a positive size and an offset of 0 or more; otherwise both are ignored.
        // Offset 4096 with size 0 opens the whole file from its start. A valid range takes
        // precedence over the mapped flag, and the create flag over read-write.
        if (ASize > 0 && AOffset >= 0) {
            // Ranges and mapped files are offered for reading only, so a write flag is refused
            // before any file is opened.
            if (writes)
                return E_INVALIDARG;
            stream = new TNUXClippedFileStream(AFileName, AOffset, ASize);
        } else if (AFlags & ORVOFileStreamMapped) {
            if (writes)
                return E_INVALIDARG;
            stream = new TNUXMappedFileStream(AFileName);
        } else if (AFlags & ORVOFileStreamCreate)
            stream = new TNUXFileStream(AFileName, NUXFileModeCreate);
        else if (AFlags & ORVOFileStreamReadWrite)
            stream = new TNUXFileStream(AFileName, 2);
        else
            stream = new TNUXFileStream(AFileName, NUXFileModeRead);
        if (!stream->IsOpened()) {
            // The error is read before Free, which could change the last error.
            const HRESULT error = HResultFromLastError();
            Free(stream);
            return error;
        }
        AStream = CoreFileStreamAdapter(stream, !writes);
        return S_OK;
    });
}

HRESULT TORVOFileManager::CreateStreamForFile(IORVOString* AFileName, Cardinal AFlags, Int64 AOffset, Int64 ASize,
                                              IUnknown** AStream)
{
    if (!AStream)
        return E_POINTER;
    *AStream = nullptr;
    TComPtr<IUnknown> stream;
    // The inner call clears the stream first and sets it only on success, so a failure hands out
    // null.
    const HRESULT result = CreateStreamForFile(TORVOStringHelper::ToString(AFileName), AFlags, AOffset, ASize, stream);
    *AStream = stream.Detach();
    return result;
}

HRESULT TORVOFileManager::CreateStreamForFileURI(IORVOString* AFileURI, IUnknown** AVirtualFile, IUnknown** AStream)
{
    if (!AVirtualFile || !AStream)
        return E_POINTER;
    *AVirtualFile = nullptr;
    *AStream = nullptr;
    return GuardedCall([&] {
        const UnicodeString name = TORVOStringHelper::ToString(AFileURI);
        TComPtr<IUnknown> file, stream;
        // When the part delivers its own stream, the caller gets both objects. Otherwise the whole
        // source file is opened for reading and *AVirtualFile stays null, which tells the caller
        // that the stream is not limited to the part.
        if (GetVirtualFileChecked(name, file) && CoreVirtualFileCreateStream(file.Get(), stream) == S_OK) {
            *AVirtualFile = file.Detach();
            *AStream = stream.Detach();
            return S_OK;
        }
        const HRESULT result = CreateStreamForFile(GetAudioSourcePath(name), 0, 0, 0, stream);
        *AStream = stream.Detach();
        return result;
    });
}

// --- Virtual files ------------------------------------------------------------------------

bool TORVOFileManager::IsFailedContainer(const UnicodeString& AContainer)
{
    // Locked separately from the cache of virtual files, as several threads may look up parts.
    // Only GetVirtualFile consults this set; AddObject tries to expand a recorded container again.
    std::lock_guard lock(FFailedLock);
    return FFailedContainers.contains(AContainer);
}

void TORVOFileManager::AddFailedContainer(const UnicodeString& AContainer)
{
    std::lock_guard lock(FFailedLock);
    FFailedContainers.insert(AContainer);
}

// Asks the cache first, then expands the container and asks again. No lock is held during the
// expansion, so two threads may expand the same container; the later Add then replaces the earlier
// entry.
bool TORVOFileManager::GetVirtualFile(const UnicodeString& AName, TComPtr<IUnknown>& AFile)
{
    if (FVirtualFiles->Find(AName, AFile))
        return true;
    if (!IsVirtualFileOnDisk(AName))
        return false;
    const UnicodeString container = GetContainerFileName(AName);
    if (IsFailedContainer(container))
        return false;
    TComPtr<IORVOFileContainer> expanded;
    // Null attributes leave expansion switched on, whatever a playlist operation may have chosen.
    if (!ExpandContainer(container, TORVOFileManagerAttrsHelper::Get(container), nullptr, expanded)) {
        AddFailedContainer(container);
        return false;
    }
    FVirtualFiles->Add(expanded.Get());
    // This can still fail when the expanded container lacks the part. The container is not
    // recorded as failed then, so the next request expands it anew.
    return FVirtualFiles->Find(AName, AFile);
}

bool TORVOFileManager::GetVirtualFileChecked(const UnicodeString& AName, TComPtr<IUnknown>& AFile)
{
    if (!GetVirtualFile(AName, AFile))
        return false;
    if (CoreVirtualFileSynchronize(AFile.Get()) >= 0)
        return true;
    // A part that fails to synchronize is taken as outdated: its container leaves the cache and is
    // expanded afresh. This happens once, and the new part is not synchronized again, so the
    // method cannot loop.
    FVirtualFiles->Remove(GetContainerFileName(AName));
    return GetVirtualFile(AName, AFile);
}

HRESULT TORVOFileManager::GetVirtualFile(IORVOString* AFileURI, Cardinal, IUnknown** AVirtualFile)
{
    if (!AVirtualFile)
        return E_POINTER;
    *AVirtualFile = nullptr;
    return GuardedCall([&] {
        TComPtr<IUnknown> file;
        if (!GetVirtualFile(TORVOStringHelper::ToString(AFileURI), file))
            return E_FAIL;
        *AVirtualFile = file.Detach();
        return S_OK;
    });
}

// --- Adding to playlists ----------------------------------------------------------------

bool TORVOFileManager::ExpandContainer(const UnicodeString& AFileName, Integer AFileAttrs,
                                       TORVOFileManagerExpandAttributes* AAttributes,
                                       TComPtr<IORVOFileContainer>& AContainer)
{
    // Expansion is on unless the attributes switch it off; null attributes mean the default.
    // Directories are left to the object expanders.
    AContainer.Reset();
    if (TORVOFileManagerAttrsHelper::IsDirectory(AFileAttrs) ||
        (AAttributes && !AAttributes->GetAsBool(u"fmaExpandContainers", true)))
        return false;
    const auto expanders = Extensions<IORVOExtensionFileExpander>(false);
    if (expanders.empty())
        return false;
    TComPtr<IORVOString> name = CreateString(AFileName);
    for (const auto& expander : expanders) {
        IORVOObjectList* raw = nullptr;
        const HRESULT result = expander->Expand(name.Get(), &raw, nullptr);
        TComPtr<IORVOObjectList> list;
        // Attached before the result is tested, so a list that comes with another result is
        // released as well.
        list.Attach(raw);
        // The first expander with S_OK and a list wins. An empty list counts too: the file is then
        // claimed, and AddObject adds nothing for it.
        if (result == S_OK && list) {
            AContainer = TComPtr<IORVOFileContainer>(New<TORVOFileContainer>(list.Get()));
            return true;
        }
    }
    return false;
}

void TORVOFileManager::AddObject(const UnicodeString& AFileName, IUnknown* AInfo, bool& ATerminated,
                                 TORVOFileManagerExpandAttributes* AAttributes,
                                 IORVOFileManagerFilesReceiver* AReceiver)
{
    // Without a receiver there is nothing to do, and the attribute lookup is saved.
    if (AReceiver)
        AddObject(AFileName, TORVOFileManagerAttrsHelper::Get(AFileName), AInfo, ATerminated, AAttributes, AReceiver);
}

void TORVOFileManager::AddObject(const UnicodeString& AFileName, Integer AAttrs, IUnknown* AInfo, bool& ATerminated,
                                 TORVOFileManagerExpandAttributes* AAttributes,
                                 IORVOFileManagerFilesReceiver* AReceiver)
{
    if (!AReceiver)
        return;
    bool expanded = false;
    // An exception does not end the addition: the name is then treated as not expanded and may
    // still be added as a plain entry.
    try {
        TComPtr<IORVOFileContainer> container;
        if (ExpandContainer(AFileName, AAttrs, AAttributes, container)) {
            // Cached before the names are handed out, so that a receiver asking about a part finds
            // it without a second expansion.
            FVirtualFiles->Add(container.Get());
            // The parts get no info, since AInfo describes the file as a whole. The receiver can
            // stop the loop through ATerminated.
            for (Integer i = 0; i < container->GetCount() && !ATerminated; ++i)
                AReceiver->Add(container->GetName(i), nullptr, ATerminated);
            expanded = true;
        } else
            for (const auto& expander : Extensions<IORVOFileManagerObjectExpander>(false))
                if (expander->Expand(AFileName, AAttrs, ATerminated, AAttributes, AReceiver) || ATerminated) {
                    expanded = true;
                    break;
                }
    } catch (...) {
        expanded = false;
    }
    // The name itself is added only if no expander claimed it, the receiver has not stopped and
    // its format is accepted.
    if (!expanded && !ATerminated && IsObjectSupported(AFileName, AAttributes))
        AReceiver->Add(AFileName, AInfo, ATerminated);
}

void TORVOFileManager::AddObjects(TNUXStringList* AList, IORVOFileManagerFilesReceiver* AReceiver,
                                  TORVOFileManagerExpandAttributes* AAttributes)
{
    if (!AList)
        return;
    // One flag serves the whole list, so a stop during one entry's expansion also skips the
    // entries after it.
    bool terminated = false;
    for (Integer i = 0; i < AList->Count() && !terminated; ++i) {
        // An attached object without IKUBFileInfo is passed over, and the entry is added with null
        // info.
        TComPtr<IKUBFileInfo> info;
        if (IUnknown* attached = AList->GetInterface(i))
            Supports(attached, info);
        AddObject(AList->GetString(i), info.Get(), terminated, AAttributes, AReceiver);
    }
}

bool TORVOFileManager::IsObjectSupported(const UnicodeString& AFileName, TORVOFileManagerExpandAttributes* AAttributes)
{
    // The extension is checked unless the attributes set CheckExt to false; null attributes keep
    // the check.
    return (AAttributes && !AAttributes->GetAsBool(u"CheckExt", true)) || FKnownFormats->IsSupported(AFileName);
}

// --- Statistics --------------------------------------------------------------------------

void TORVOFileManager::SetStatisticsLibrary(IORVOFileStatisticsLibrary* ALibrary)
{
    std::lock_guard lock(FStatisticsLock);
    FStatistics = ALibrary;
}

TComPtr<IORVOFileStatisticsLibrary> TORVOFileManager::StatisticsLibrary()
{
    // Returns a reference taken under the lock. The callers then use the library outside the lock,
    // and it stays alive even if SetStatisticsLibrary replaces it meanwhile.
    std::lock_guard lock(FStatisticsLock);
    return FStatistics;
}

bool TORVOFileManager::FileGetMark(const UnicodeString& AFileName, Single& AMark, bool& AIsSetByUser)
{
    const TComPtr<IORVOFileStatisticsLibrary> library = StatisticsLibrary();
    return library && library->FileGetMark(AFileName, AMark, AIsSetByUser);
}

Single TORVOFileManager::FileGetMark(const UnicodeString& AFileName)
{
    Single mark = 0;
    bool isSetByUser = false;
    // Gives 0 both for a missing mark and for a stored 0; the other overload tells them apart.
    return FileGetMark(AFileName, mark, isSetByUser) ? mark : 0;
}

bool TORVOFileManager::FileGetStats(const UnicodeString& AFileName, TORVOFileStatistics& AStatistics)
{
    const TComPtr<IORVOFileStatisticsLibrary> library = StatisticsLibrary();
    return library && library->FileGetStats(AFileName, AStatistics);
}

bool TORVOFileManager::FileSetMark(const UnicodeString& AFileName, Single AMark)
{
    const TComPtr<IORVOFileStatisticsLibrary> library = StatisticsLibrary();
    if (library)
        library->FileSetMark(AFileName, AMark);
    // Says whether a library was there to take the mark, not whether it stored it.
    return bool(library);
}

// --- The instance ---------------------------------------------------------------------------

TORVOFileManager* FileManagerInstance()
{
    // Throws rather than return null, so callers need no check; FileManagerAssigned is the way to
    // ask without an exception.
    TORVOFileManager* manager = GFileManager.load();
    if (!manager)
        throw Exception(SFileManagerIsNil);
    return manager;
}

bool FileManagerAssigned() { return GFileManager.load() != nullptr; }

// The pointer is stored once the constructor has finished and cleared before the destructor runs,
// so FileManagerInstance throws during both.
const TUnit ORVOFileManagerUnit = {
    "ORVO.FileManager",
    [] { GFileManager.store(New<TORVOFileManager>()); },
    [] { Free(GFileManager.exchange(nullptr)); },
};

} // namespace v3
