#pragma once
// The file manager: the one service through which the program learns about
// a file named by a file URI (a path, a stream URL or a virtual file): its
// info, existence, size, dates and format, its audio source, a stream over
// it, its mark and statistics; it expands folders, shortcuts and containers
// into file names and renders file lists to the clipboard and drags. What it
// asks of the outside world goes through its list of extensions.
//
// Names are native: absolute means a leading "/" or the drive prefix "X:"
// that stored text may carry; names compare exactly.
#include <mutex>
#include <set>

#include "Media/KUB.FileInfo.h"
#include "Media/ORVO.FileManager.Cache.h"
#include "Media/ORVO.FileManager.Expanders.h"
#include "Media/ORVO.FileManager.FileSystems.h"
#include "Media/ORVO.FileManager.FileURI.h"
#include "Media/ORVO.FileManager.Formats.h"
#include "Media/ORVO.FileManager.Types.h"
#include "platform/classes/Units.h"
#include "platform/rtl/System.h"

class TNUXDropSource;

class TORVOFileManagerAttrsHelper {
public:
    TORVOFileManagerAttrsHelper() = delete;
    static constexpr Cardinal InvalidAttrs = 0xFFFFFFFF;
    static constexpr Cardinal DirectoryAttr = 0x10;
    static bool IsDirectory(Cardinal AAttrs) { return AAttrs != InvalidAttrs && (AAttrs & DirectoryAttr); }
    static bool IsFile(Cardinal AAttrs) { return AAttrs != InvalidAttrs && !(AAttrs & DirectoryAttr); }
};

// Rounded half to even and clamped to 0..5.
Integer FileMarkToStars(Single AMark);
// Two decimals, "." separated.
UnicodeString FileMarkToText(Single AMark);

// At least 2 chars, not absolute and no "//" (URLs) anywhere.
bool IsRelativeFileName(std::u16string_view AFileName);
// A relative name joined to the folder of the base file; when that file does
// not exist but the name taken from the base's root does, the latter.
UnicodeString ExpandRelativeFileName(const UnicodeString& ABaseFileName, const UnicodeString& AFileName);
// The rest of the name after the base folder when the name starts with it
// and the match ends at a delimiter; otherwise the name unchanged.
UnicodeString ExtractRelativeFileName(const UnicodeString& AFileName, const UnicodeString& ABasePath);

// --- Interfaces --------------------------------------------------------------

struct IORVOMusicLibrary : virtual IUnknown {
    DECLARE_INTERFACE(IORVOMusicLibrary, IUnknown, "{51D764A7-822A-4D10-B6B9-DAE516C92846}")
    virtual bool FileGetInfo(const UnicodeString& AFileName, TKUBCustomFileInfo* AInfo) = 0;
    virtual bool FileGetMark(const UnicodeString& AFileName, TORVOFileMark& AMark) = 0;
    virtual bool FileGetStats(const UnicodeString& AFileName, TORVOFileStatistics& AStatistics) = 0;
    virtual void FileSetMark(const UnicodeString& AFileName, Single AValue) = 0;
    virtual void FileUpdate(TKUBCustomFileInfo* AInfo) = 0;
};

struct IORVOExtensionFileExpander : virtual IUnknown {
    DECLARE_INTERFACE(IORVOExtensionFileExpander, IUnknown, "{4F52564F-4578-7446-696C-654578706472}")
    // A list of IORVOVirtualFile objects of one container.
    virtual HRESULT ExpandToList(IORVOString* AFileName, IORVOObjectList** AList, IUnknown* AProgress) = 0;
};

struct IORVOAudioDecoder : virtual IUnknown {
    DECLARE_INTERFACE(IORVOAudioDecoder, IUnknown, "{4F52564F-4175-6469-6F44-656300000000}")
    virtual Integer FillFileInfo(IORVOFileInfo* AInfo) = 0; // 32-bit Boolean
    // Sample formats: 1 8-bit, 2 16-bit, 3 24-bit, 4 and 5 32-bit.
    virtual Integer GetStreamFormat(Integer* ASampleRate, Integer* AChannels, Integer* ASampleFormat) = 0;
    virtual HRESULT Reserved3() = 0;
    virtual HRESULT Reserved4() = 0;
    virtual HRESULT Reserved5() = 0;
    virtual Int64 GetPCMSize() = 0;
    virtual HRESULT Reserved7() = 0;
    virtual HRESULT Reserved8() = 0;
    virtual HRESULT Reserved9() = 0;
};

struct IORVOServiceAudioDecoders : virtual IUnknown {
    DECLARE_INTERFACE(IORVOServiceAudioDecoders, IUnknown, "{4F52564F-5372-7641-7564-696F44656300}")
    virtual HRESULT NewDecoderForStream(IORVOStream* AStream, Cardinal AFlags, IUnknown* AErrorInfo,
                                        IORVOAudioDecoder** ADecoder) = 0;
    virtual HRESULT NewDecoderForFileURI(IORVOString* AFileURI, Cardinal AFlags, IUnknown* AErrorInfo,
                                         IORVOAudioDecoder** ADecoder) = 0;
};

struct IORVOServiceFileStreaming : virtual IUnknown {
    DECLARE_INTERFACE(IORVOServiceFileStreaming, IUnknown, "{4F52564F-5372-7646-696C-655374726D00}")
    virtual HRESULT CreateStreamForFile(IORVOString* AFileName, Cardinal AFlags, Int64 AOffset, Int64 ASize,
                                        IORVOStream** AStream) = 0;
    virtual HRESULT CreateStreamForFileURI(IORVOString* AFileURI, IORVOVirtualFile** AVirtualFile,
                                           IORVOStream** AStream) = 0;
};

// A marker the core can be asked for.
struct IORVOServiceFileManager : virtual IUnknown {
    DECLARE_INTERFACE(IORVOServiceFileManager, IUnknown, "{4F52564F-5372-7646-696C-654D616E0000}")
};

// Flags bit 0: no audio decoders.
struct IORVOServiceFileInfo : virtual IUnknown {
    DECLARE_INTERFACE(IORVOServiceFileInfo, IUnknown, "{4F52564F-5372-7646-696C-65496E666F00}")
    virtual HRESULT FileInfoFromURI(IORVOString* AFileURI, Cardinal AFlags, IORVOFileInfo* AInfo) = 0;
    virtual HRESULT FileInfoFromStream(IORVOStream* AStream, Cardinal AFlags, IORVOFileInfo* AInfo) = 0;
    virtual HRESULT GetVirtualFile(IORVOString* AFileURI, Cardinal AFlags, IORVOVirtualFile** AVirtualFile) = 0;
};

// --- The file manager ----------------------------------------------------------

enum TORVOFileManagerFileGetInfoOption : Byte { fgioAskCache, fgioAskVirtuals, fgioAskProviders, fgioAskAudioDecoders };
using TORVOFileManagerFileGetInfoOptions = TSet<TORVOFileManagerFileGetInfoOption>;
inline const TORVOFileManagerFileGetInfoOptions fgioAll{fgioAskCache, fgioAskVirtuals, fgioAskProviders,
                                                         fgioAskAudioDecoders};
inline const TORVOFileManagerFileGetInfoOptions fgioNoDecoders{fgioAskCache, fgioAskVirtuals, fgioAskProviders};

// A record whose file dates come from the file manager, so that virtual
// files and plug-in file systems answer too.
class TORVOFileInfo : public TKUBFileInfo {
    DECLARE_CLASS(TORVOFileInfo, TKUBFileInfo)
protected:
    TKUBCustomFileInfo* CreateNew() const override { return new TORVOFileInfo(); }
    // Left as they were when the attributes cannot be read.
    void DoGetFileDates(TDateTime& ACreation, TDateTime& AModification) override;
};

inline constexpr const char16_t* SFileManagerIsNil = u"File Manager is nil";

class TORVOFileManager : public TNUXUnknownObject,
                         public virtual IORVOServiceFileStreaming,
                         public virtual IORVOServiceFileManager,
                         public virtual IORVOServiceFileInfo,
                         public virtual IORVOServiceAttrExtendable {
    DECLARE_CLASS(TORVOFileManager, TNUXUnknownObject)
public:
    TORVOFileManager();
    ~TORVOFileManager() override;
    // The URI and file-system services answer for themselves.
    HRESULT QueryInterface(const TGUID& iid, void** obj) override;

    // File info. The URI pipeline refuses empty and remote URIs with
    // E_INVALIDARG; the info's file name is the URI as passed.
    // A new record, nil when the pipeline failed.
    TComPtr<IKUBFileInfo> FileGetInfo(const UnicodeString& AFileURI, TORVOFileManagerFileGetInfoOptions AOptions);
    bool FileGetInfo(const UnicodeString& AFileURI, TKUBCustomFileInfo* AInfo,
                     TORVOFileManagerFileGetInfoOptions AOptions = fgioAll);
    bool FileGetInfo(const UnicodeString& AFileURI, IORVOFileInfo* AInfo,
                     TORVOFileManagerFileGetInfoOptions AOptions = fgioAll);
    HRESULT FileGetInfo(IORVOString* AFileURI, IORVOFileInfo* AInfo, TORVOFileManagerFileGetInfoOptions AOptions);
    HRESULT FileGetInfo(IORVOStream* AStream, IORVOFileInfo* AInfo, TORVOFileManagerFileGetInfoOptions AOptions);
    HRESULT FileInfoFromURI(IORVOString* AFileURI, Cardinal AFlags, IORVOFileInfo* AInfo) override;
    HRESULT FileInfoFromStream(IORVOStream* AStream, Cardinal AFlags, IORVOFileInfo* AInfo) override;

    // Virtual files and sources.
    bool GetVirtualFile(const UnicodeString& AFileURI, TComPtr<IORVOVirtualFile>& AVirtualFile);
    HRESULT GetVirtualFile(IORVOString* AFileURI, Cardinal AFlags, IORVOVirtualFile** AVirtualFile) override;
    // Refreshed; a file that fails to refresh gets its container expanded again once.
    TComPtr<IORVOVirtualFile> GetVirtualFileForPlaying(const UnicodeString& AFileURI);
    UnicodeString GetAudioSource(const UnicodeString& AFileURI);
    // With its trailing delimiter.
    UnicodeString GetAudioSourcePath(const UnicodeString& AFileURI);
    bool ExpandContainer(const UnicodeString& AFileName, TComPtr<IORVOFileContainer>& AList);
    // Off with "fmaExpandContainers" false; a folder never is one.
    bool ExpandContainer(const UnicodeString& AFileName, Cardinal AFileAttrs,
                         TORVOFileManagerExpandAttributes* AAttributes, TComPtr<IORVOFileContainer>& AList);

    // File properties.
    bool IsFileExists(const UnicodeString& AFileURI);
    // A URL whose scheme has no file system.
    bool IsRemoteFile(std::u16string_view AFileURI);
    bool FileGetAttrs(const UnicodeString& AFileURI, TORVOFileAttributes& AAttrs);
    Int64 FileGetSize(const UnicodeString& AFileURI);
    // The extension upper-cased, without the dot.
    UnicodeString FileGetFormat(const UnicodeString& AFileURI);
    HRESULT CreateStreamForFile(const UnicodeString& AFileName, Cardinal AFlags, Int64 AOffset, Int64 ASize,
                                TComPtr<IORVOStream>& AStream);
    HRESULT CreateStreamForFile(IORVOString* AFileName, Cardinal AFlags, Int64 AOffset, Int64 ASize,
                                IORVOStream** AStream) override;
    HRESULT CreateStreamForFileURI(const UnicodeString& AFileURI, TComPtr<IORVOVirtualFile>& AVirtualFile,
                                   TComPtr<IORVOStream>& AStream);
    HRESULT CreateStreamForFileURI(IORVOString* AFileURI, IORVOVirtualFile** AVirtualFile,
                                   IORVOStream** AStream) override;

    // Marks and statistics, through the music library.
    Single FileGetMark(const UnicodeString& AFileName);
    bool FileGetMark(const UnicodeString& AFileName, TORVOFileMark& AMark);
    bool FileGetStatistics(const UnicodeString& AFileName, TORVOFileStatistics& AStatistics);
    // Main thread only.
    bool FileSetMark(const UnicodeString& AFileName, Single AValue);
    void FileUpdate(TKUBCustomFileInfo* AInfo);

    // File commands.
    bool CanCopyToClipboard(const UnicodeString& AFileName);
    bool CopyToClipboard(const UnicodeString& AFileName);
    // The entries of the first entry's scheme.
    bool CopyToClipboard(TNUXStringList* AFiles);
    bool CanDelete(const UnicodeString& AFileName);
    bool Delete(const UnicodeString& AFileName);
    bool CanOpenFileFolder(const UnicodeString& AFileName);
    bool OpenFileFolder(const UnicodeString& AFileName);
    void PrepareDropSource(TNUXStringList* AFiles, TNUXDropSource* ADropSource);

    // Adding objects: containers, then object expanders, else the name
    // itself when its extension is known (or "CheckExt" is false).
    void AddObject(const UnicodeString& AFileName, IKUBFileInfo* AFileInfo, IORVOFileManagerFilesReceiver* AReceiver,
                   TORVOFileManagerExpandAttributes* AAttributes, bool& ATerminated);
    void AddObject(const UnicodeString& AFileName, Cardinal AFileAttrs, IKUBFileInfo* AFileInfo,
                   IORVOFileManagerFilesReceiver* AReceiver, TORVOFileManagerExpandAttributes* AAttributes,
                   bool& ATerminated);
    void AddObjects(TNUXStringList* AFileList, IORVOFileManagerFilesReceiver* AReceiver,
                    TORVOFileManagerExpandAttributes* AAttributes);
    void AddObjects(TNUXStringList* AFileList, IORVOFileManagerFilesReceiver* AReceiver,
                    TORVOFileManagerExpandAttributes* AAttributes, bool& ATerminated);

    // Extensions: file systems also go to the file-systems service.
    HRESULT RegisterExtension(IUnknown* AExtension) override;
    HRESULT UnregisterExtension(IUnknown* AExtension) override;

    // Stream information from a decoder; no clip for a ClippedDuration of 0 or less.
    bool GetFileInfoFromAudioStream(const UnicodeString& AFileURI, IORVOFileInfo* AInfo, Double AClippedDuration,
                                    IORVOAudioDecoder* ADecoder);
    bool GetFileInfoFromAudioStream(IORVOStream* AStream, IORVOFileInfo* AInfo, Double AClippedDuration,
                                    IORVOAudioDecoder* ADecoder);

    TNUXMultiReadExclusiveWriteList<TComPtr<IUnknown>>* Extensions() const { return FExtensions; }
    TORVOFileInfoCache* FileInfoCache() const { return FFileInfoCache; }
    IORVOMusicLibrary* MusicLibrary() const { return FMusicLibrary.Get(); }
    void SetMusicLibrary(IORVOMusicLibrary* AValue) { FMusicLibrary = AValue; }
    TORVOFileManagerKnownFormats* KnownFormats() const { return FKnownFormats; }
    TORVOServiceFileSystems* ServiceFileSystems() const { return FServiceFileSystems; }
    TORVOServiceFileURI* ServiceFileURI() const { return FServiceFileURI.Get(); }
    TORVOVirtualFileCacheList* VirtualFilesCache() const { return FVirtualFilesCache; }

private:
    enum class TResolution { Found, NotVirtual, PartMissing, BadContainer };
    TResolution ResolveVirtualFile(const UnicodeString& AFileURI, TComPtr<IORVOVirtualFile>& AVirtualFile);
    HRESULT FileGetInfoFromURI(const UnicodeString& AFileURI, IORVOFileInfo* AInfo,
                               TORVOFileManagerFileGetInfoOptions AOptions);
    // AFindData: the file's stat record, when read already.
    HRESULT FileGetInfoFromURI(const UnicodeString& AFileURI, IORVOFileInfo* AInfo,
                               TORVOFileManagerFileGetInfoOptions AOptions, TORVOFileFindData& AFindData);
    // A cache hit straight into the record, with no adapter; AFindData as read on the way.
    bool FileGetCachedInfo(const UnicodeString& AFileURI, TKUBCustomFileInfo* AInfo,
                           TORVOFileManagerFileGetInfoOptions AOptions, TORVOFileFindData& AFindData);
    bool AskFileSystemExists(const UnicodeString& AFileURI, bool ADefault);
    // Folders too: what the expanders need to tell them apart.
    Cardinal ReadFileAttrs(const UnicodeString& AFileName);
    bool IsInvalidContainer(const UnicodeString& AContainer);
    template <Interface I, class F>
    bool ForEachExtension(bool ANewestFirst, F&& AFunc);

    TORVOFileInfoCache* FFileInfoCache;
    TNUXMultiReadExclusiveWriteList<TComPtr<IUnknown>>* FExtensions;
    TComPtr<IORVOMusicLibrary> FMusicLibrary;
    TORVOFileManagerKnownFormats* FKnownFormats;
    TORVOVirtualFileCacheList* FVirtualFilesCache;
    // Only grows; shared by every resolving thread.
    std::set<UnicodeString> FVirtualFilesInvalidContainers;
    std::mutex FVirtualFilesInvalidContainersLock;
    TComPtr<TORVOServiceFileURI> FServiceFileURI;
    TORVOServiceFileSystems* FServiceFileSystems;
};

template <Interface I, class F>
bool TORVOFileManager::ForEachExtension(bool ANewestFirst, F&& AFunc)
{
    // Each element is read under the shared lock for that moment only.
    const Integer count = FExtensions->Count();
    for (Integer n = 0; n < count; ++n) {
        TComPtr<IUnknown> extension;
        if (!FExtensions->Read(ANewestFirst ? count - 1 - n : n, extension))
            continue;
        TComPtr<I> intf;
        if (Supports(extension, intf) && AFunc(intf.Get()))
            return true;
    }
    return false;
}

// Raises "File Manager is nil" outside the unit's life.
TORVOFileManager* FileManagerInstance();
bool FileManagerAssigned();

// Creates the instance and registers it with the core; shutdown frees it.
extern const TUnit ORVOFileManagerUnit;
