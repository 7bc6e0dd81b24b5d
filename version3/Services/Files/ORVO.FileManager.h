#pragma once
// The core service through which the preview player learns about files:
// file information (cache, virtual files, providers), streams on files and
// parts of files, virtual files, supported names, adding files and folders
// to playlists through expanders, and play statistics.
#include <mutex>
#include <set>

#include "platform/classes/Units.h"
#include "platform/rtl/Set.h"
#include "version3/Bridge/Bridge.FileManager.h"
#include "version3/NUX/NUX.Classes.h"
#include "version3/Services/Core/KUB.Types.h"
#include "version3/Services/Files/KUB.FileInfo.h"
#include "version3/Services/Files/ORVO.FileManager.Cache.h"
#include "version3/Services/Files/ORVO.FileManager.KnownFormats.h"
#include "version3/Services/Files/ORVO.FileManager.StatisticsLib.h"
#include "version3/Services/Files/ORVO.FileManager.VirtualFiles.h"

namespace v3 {

inline constexpr const char16_t* SFileManagerIsNil = u"File Manager is nil";

// Plug-in objects (streams, file-info objects, virtual files) are the core's
// and cross as IUnknown.
struct IORVOServiceFileStreaming : virtual IUnknown {
    DECLARE_INTERFACE(IORVOServiceFileStreaming, IUnknown, "{4F52564F-5372-7646-696C-655374726D00}")
    virtual HRESULT CreateStreamForFile(IORVOString* AFileName, Cardinal AFlags, Int64 AOffset, Int64 ASize,
                                        IUnknown** AStream) = 0;
    virtual HRESULT CreateStreamForFileURI(IORVOString* AFileURI, IUnknown** AVirtualFile, IUnknown** AStream) = 0;
};

struct IORVOServiceFileManager : virtual IUnknown {
    DECLARE_INTERFACE(IORVOServiceFileManager, IUnknown, "{4F52564F-5372-7646-696C-654D616E0000}")
};

// Flags bit 0: no audio decoders.
struct IORVOServiceFileInfo : virtual IUnknown {
    DECLARE_INTERFACE(IORVOServiceFileInfo, IUnknown, "{4F52564F-5372-7646-696C-65496E666F00}")
    virtual HRESULT GetFileInfoFromFileURI(IORVOString* AFileURI, Cardinal AFlags, IUnknown* AInfo) = 0;
    virtual HRESULT GetFileInfoFromStream(IUnknown* AStream, Cardinal AFlags, IUnknown* AInfo) = 0;
    virtual HRESULT GetVirtualFile(IORVOString* AFileURI, Cardinal AFlags, IUnknown** AVirtualFile) = 0;
};

struct IORVOExtensionFileInfoProvider : virtual IUnknown {
    DECLARE_INTERFACE(IORVOExtensionFileInfoProvider, IUnknown, "{4F52564F-4578-7446-696C-65496E666F00}")
    virtual HRESULT GetFileInfo(IORVOString* AFileName, IUnknown* AInfo) = 0;
};

struct IORVOExtensionFileInfoProviderEx : virtual IUnknown {
    DECLARE_INTERFACE(IORVOExtensionFileInfoProviderEx, IUnknown, "{4F52564F-4578-7446-696C-65496E666F45}")
    virtual HRESULT GetFileInfo(IUnknown* AStream, IUnknown* AInfo) = 0;
};

enum TORVOFileManagerFileGetInfoOption : Byte { fgioAskCache, fgioAskVirtuals, fgioAskProviders, fgioAskAudioDecoders };
using TORVOFileManagerFileGetInfoOptions = TSet<TORVOFileManagerFileGetInfoOption>;
inline const TORVOFileManagerFileGetInfoOptions fgioAll{fgioAskCache, fgioAskVirtuals, fgioAskProviders,
                                                         fgioAskAudioDecoders};

class TORVOFileManagerAttrsHelper {
public:
    TORVOFileManagerAttrsHelper() = delete;
    static constexpr Integer DirectoryAttr = 0x10;
    // -1 when the file does not exist.
    static Integer Get(const UnicodeString& AFileName);
    static bool IsDirectory(Integer AAttrs) { return AAttrs != -1 && (AAttrs & DirectoryAttr); }
};

// Stream flags of CreateStreamForFile.
inline constexpr Cardinal ORVOFileStreamCreate = 1;
inline constexpr Cardinal ORVOFileStreamReadWrite = 2;
inline constexpr Cardinal ORVOFileStreamMapped = 4;

// Used from the main thread and workers at once: the extensions, the stores
// and the failed containers each have their own lock, none held while an
// extension runs.
class TORVOFileManager : public TNUXUnknownObject,
                         public virtual IORVOServiceFileManager,
                         public virtual IORVOServiceFileStreaming,
                         public virtual IORVOServiceFileInfo,
                         public virtual IORVOServiceAttrExtendable {
    DECLARE_CLASS(TORVOFileManager, TNUXUnknownObject)
public:
    TORVOFileManager();
    ~TORVOFileManager() override;

    HRESULT RegisterExtension(IUnknown* AExtension) override;
    HRESULT UnregisterExtension(IUnknown* AExtension) override;

    // File information.
    HRESULT FileGetInfo(IORVOString* AFileURI, const UnicodeString& AFileName,
                        TORVOFileManagerFileGetInfoOptions ASources, IUnknown* AInfo);
    bool FileGetInfo(const UnicodeString& AFileName, IUnknown* AInfo,
                     TORVOFileManagerFileGetInfoOptions ASources = fgioAll);
    // A cached record is copied straight into AInfo, with no adapter or
    // name string made; the rest goes through AInfo's adapter.
    bool FileGetInfo(const UnicodeString& AFileName, TKUBCustomFileInfo* AInfo,
                     TORVOFileManagerFileGetInfoOptions ASources = fgioAll);
    HRESULT GetFileInfoFromFileURI(IORVOString* AFileURI, Cardinal AFlags, IUnknown* AInfo) override;
    HRESULT GetFileInfoFromStream(IUnknown* AStream, Cardinal AFlags, IUnknown* AInfo) override;
    // The audio source of a resolvable virtual file, else the container file
    // name (or the name itself).
    UnicodeString GetAudioSourcePath(const UnicodeString& AName);
    // Upper case without the dot ("MP3"), or a virtual file's format name.
    UnicodeString FileGetFormat(const UnicodeString& AName);
    bool IsFileExists(const UnicodeString& AName);

    // Streams.
    HRESULT CreateStreamForFile(const UnicodeString& AFileName, Cardinal AFlags, Int64 AOffset, Int64 ASize,
                                TComPtr<IUnknown>& AStream);
    HRESULT CreateStreamForFile(IORVOString* AFileName, Cardinal AFlags, Int64 AOffset, Int64 ASize,
                                IUnknown** AStream) override;
    HRESULT CreateStreamForFileURI(IORVOString* AFileURI, IUnknown** AVirtualFile, IUnknown** AStream) override;

    // Virtual files: a container that fails to expand is never tried again.
    bool GetVirtualFile(const UnicodeString& AName, TComPtr<IUnknown>& AFile);
    // Also drops a container whose part reports a change, and looks again.
    bool GetVirtualFileChecked(const UnicodeString& AName, TComPtr<IUnknown>& AFile);
    HRESULT GetVirtualFile(IORVOString* AFileURI, Cardinal AFlags, IUnknown** AVirtualFile) override;

    // Adding to playlists.
    void AddObject(const UnicodeString& AFileName, IUnknown* AInfo, bool& ATerminated,
                   TORVOFileManagerExpandAttributes* AAttributes, IORVOFileManagerFilesReceiver* AReceiver);
    // The same with the file's attributes known (TORVOFileManagerAttrsHelper::Get's).
    void AddObject(const UnicodeString& AFileName, Integer AAttrs, IUnknown* AInfo, bool& ATerminated,
                   TORVOFileManagerExpandAttributes* AAttributes, IORVOFileManagerFilesReceiver* AReceiver);
    // Each entry with the IKUBFileInfo its interface answers; stops when
    // terminated.
    void AddObjects(TNUXStringList* AList, IORVOFileManagerFilesReceiver* AReceiver,
                    TORVOFileManagerExpandAttributes* AAttributes);
    bool IsObjectSupported(const UnicodeString& AFileName, TORVOFileManagerExpandAttributes* AAttributes);
    bool ExpandContainer(const UnicodeString& AFileName, Integer AFileAttrs,
                         TORVOFileManagerExpandAttributes* AAttributes, TComPtr<IORVOFileContainer>& AContainer);

    // Statistics, through the library the preview sets (none: false).
    void SetStatisticsLibrary(IORVOFileStatisticsLibrary* ALibrary);
    bool HasStatisticsLibrary() { return bool(StatisticsLibrary()); }
    bool FileGetMark(const UnicodeString& AFileName, Single& AMark, bool& AIsSetByUser);
    Single FileGetMark(const UnicodeString& AFileName);
    bool FileGetStats(const UnicodeString& AFileName, TORVOFileStatistics& AStatistics);
    bool FileSetMark(const UnicodeString& AFileName, Single AMark);
    // A statistics library is set, so files have marks.
    bool KeepsMarks() { return StatisticsLibrary() != nullptr; }

    TORVOFileInfoCache* Cache() const { return FCache; }
    TORVOFileManagerKnownFormats* KnownFormats() const { return FKnownFormats; }
    TORVOVirtualFileCacheList* VirtualFiles() const { return FVirtualFiles; }

private:
    // AFindData: the file's stat record as far as it was read.
    HRESULT FileGetInfo(IORVOString* AFileURI, const UnicodeString& AFileName,
                        TORVOFileManagerFileGetInfoOptions ASources, IUnknown* AInfo, TORVOFileFindData& AFindData);
    // The extensions answering I, in registration order or the reverse.
    template <class I>
    std::vector<TComPtr<I>> Extensions(bool AReverse) const;
    TComPtr<IORVOFileStatisticsLibrary> StatisticsLibrary();
    bool IsFailedContainer(const UnicodeString& AContainer);
    void AddFailedContainer(const UnicodeString& AContainer);

    TORVOREWSInterfaceList FExtensions;
    TORVOFileInfoCache* FCache;
    TORVOFileManagerKnownFormats* FKnownFormats;
    TORVOVirtualFileCacheList* FVirtualFiles;
    TComPtr<IORVOFileStatisticsLibrary> FStatistics;
    std::mutex FStatisticsLock;
    // Workers and the main thread resolve virtual files at once.
    std::set<UnicodeString> FFailedContainers;
    std::mutex FFailedLock;
};

// Raises "File Manager is nil" before the unit's start-up and after its
// shutdown.
TORVOFileManager* FileManagerInstance();
bool FileManagerAssigned();

// Start-up makes the file manager (on the main thread, after the core's
// units and Bridge.FileManager's), shutdown frees it.
extern const TUnit ORVOFileManagerUnit;

} // namespace v3
