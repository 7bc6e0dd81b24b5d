#pragma once
// The tag library as the core's services see it: the file-info provider
// through which the file manager reads tags, the tag editor service that
// opens a file's tags for editing, and their objects.
#include <memory>

#include "platform/classes/Stream.h"
#include "platform/classes/Units.h"
#include "version3/Services/Files/ORVO.FileInfo.Adapter.h"
#include "version3/Services/Files/ORVO.FileManager.h"
#include "version3/Services/Tags/QEM.Core.h"

namespace v3 {

// Passes IUnknown, where version 4's is typed with its own file info.
struct IORVOFileTagEditor : virtual IUnknown {
    DECLARE_INTERFACE(IORVOFileTagEditor, IUnknown, "{4F52564F-4669-6C65-5461-674564697400}")
    virtual HRESULT GetMixedInfo(IUnknown** AInfo) = 0;
    virtual HRESULT GetTag(Integer AIndex, const TGUID& IID, void** ATag) = 0;
    virtual Integer GetTagCount() = 0;
    virtual HRESULT SetToAll(IUnknown* AInfo) = 0;
    virtual HRESULT Save() = 0;
};

struct IORVOServiceFileTagEditor : virtual IUnknown {
    DECLARE_INTERFACE(IORVOServiceFileTagEditor, IUnknown, "{4F52564F-5372-7654-6167-456469740000}")
    // ASource: a plug-in stream or a file name.
    virtual HRESULT EditFile(IUnknown* ASource, const TGUID& IID, void** AEditor) = 0;
    virtual HRESULT EditTag(IUnknown* ASource, Integer ATagID, const TGUID& IID, void** ATag) = 0;
};

// Reads through the tags manager; may run on workers.
class TORVOTagsLibraryFileInfoProvider : public TNUXInterfacedObject,
                                         public virtual IORVOExtensionFileInfoProvider,
                                         public virtual IORVOExtensionFileInfoProviderEx {
    DECLARE_CLASS(TORVOTagsLibraryFileInfoProvider, TNUXInterfacedObject)
public:
    HRESULT GetFileInfo(IORVOString* AFileName, IUnknown* AInfo) override;
    // The name hint is the extension of a file stream's name, both parts of
    // a double one (".cue.flac").
    HRESULT GetFileInfo(IUnknown* AStream, IUnknown* AInfo) override;
};

// Main thread only: another thread gets E_ACCESSDENIED.
class TORVOServiceTagsLibrary : public TNUXInterfacedObject, public virtual IORVOServiceFileTagEditor {
    DECLARE_CLASS(TORVOServiceTagsLibrary, TNUXInterfacedObject)
public:
    HRESULT EditFile(IUnknown* ASource, const TGUID& IID, void** AEditor) override;
    // 1 APEv2, 2 ID3v1, 3 ID3v2, 4 M4A, 5 Vorbis (Ogg, FLAC or Opus), 6 WMA;
    // any other number is E_INVALIDARG.
    HRESULT EditTag(IUnknown* ASource, Integer ATagID, const TGUID& IID, void** ATag) override;
};

// The tags of one file, with the stream they were read from; main thread
// only. A file opened by name saves by the edit-list rule, so a failed save
// keeps the old bytes.
class TORVOFileTagEditorAdapter : public TNUXInterfacedObject, public virtual IORVOFileTagEditor {
    DECLARE_CLASS(TORVOFileTagEditorAdapter, TNUXInterfacedObject)
public:
    // AFileName: the file the stream is open on, empty for a plug-in stream.
    TORVOFileTagEditorAdapter(std::unique_ptr<TQEMTagsContainer> AContainer, std::unique_ptr<TStream> AStream,
                              const UnicodeString& AFileName);

    HRESULT GetMixedInfo(IUnknown** AInfo) override;
    // The tag object keeps the editor alive: it refers to the editor's tag.
    HRESULT GetTag(Integer AIndex, const TGUID& IID, void** ATag) override;
    Integer GetTagCount() override;
    // E_HANDLE for an info that is none of this system's.
    HRESULT SetToAll(IUnknown* AInfo) override;
    HRESULT Save() override;

private:
    std::unique_ptr<TQEMTagsContainer> FContainer;
    std::unique_ptr<TStream> FStream;
    UnicodeString FFileName;
};

// 1 "APE", 2 "ID3v1", 3 "ID3v2", 4 "M4A", 5 "Vorbis", 6 "WMA" (ignoring
// case), 0 for another name.
Integer TagIDOfName(const UnicodeString& ATagName);

// Start-up lets the core make file-info objects and registers the tag
// editor service.
extern const TUnit ORVOTagLibraryServiceUnit;

} // namespace v3
