#pragma once
// The tag library behind the plug-in interfaces: the file-info provider
// (the merged information of every tag the tags manager finds in a file or
// stream) and the tag-editing service.
#include <memory>

#include "Media/ORVO.FileManager.Services.Adapters.h"
#include "platform/classes/Units.h"

class TQEMTagsContainer;

// Start-up registers the tag-editing service with the core.
extern const TUnit ORVOFileManagerServicesUnit;

struct IORVOExtensionFileInfoProvider : virtual IUnknown {
    DECLARE_INTERFACE(IORVOExtensionFileInfoProvider, IUnknown, "{4F52564F-4578-7446-696C-65496E666F00}")
    virtual HRESULT GetFileInfo(IORVOString* AFileURI, IORVOFileInfo* AInfo) = 0;
};

struct IORVOExtensionFileInfoProviderEx : virtual IUnknown {
    DECLARE_INTERFACE(IORVOExtensionFileInfoProviderEx, IUnknown, "{4F52564F-4578-7446-696C-65496E666F45}")
    virtual HRESULT GetFileInfo(IORVOStream* AStream, IORVOFileInfo* AInfo) = 0;
};

// Stateless; runs in whatever thread asks.
class TORVOTagsLibraryFileInfoProvider : public TInterfacedObjectEx,
                                         public virtual IORVOExtensionFileInfoProvider,
                                         public virtual IORVOExtensionFileInfoProviderEx {
    DECLARE_CLASS(TORVOTagsLibraryFileInfoProvider, TInterfacedObjectEx)
public:
    // The file is read through a buffered stream; E_FAIL when it cannot be opened.
    HRESULT GetFileInfo(IORVOString* AFileURI, IORVOFileInfo* AInfo) override;
    // The format comes from the stream's file name when it names one.
    HRESULT GetFileInfo(IORVOStream* AStream, IORVOFileInfo* AInfo) override;

    // The lookup text of a name: its double extension when it has one.
    static UnicodeString FormatExtension(const UnicodeString& AFileName);

private:
    HRESULT ReadFileInfo(IORVOStream* AStream, IORVOFileInfo* AInfo, const UnicodeString& AFormatExt);
};

// Typed with this generation's file info, where version 3's passes IUnknown.
struct IORVOFileTagEditor : virtual IUnknown {
    DECLARE_INTERFACE(IORVOFileTagEditor, IUnknown, "{4F52564F-4669-6C65-5461-674564697400}")
    virtual HRESULT GetMixedInfo(IORVOFileInfo** AInfo) = 0;
    virtual HRESULT GetTag(Integer AIndex, const TGUID& IID, void** AObj) = 0;
    virtual Integer GetTagCount() = 0;
    virtual HRESULT SetToAll(IORVOFileInfo* AInfo) = 0;
    virtual HRESULT Save() = 0;
};

// Sources are an IORVOStream or a file name as IORVOString.
struct IORVOServiceFileTagEditor : virtual IUnknown {
    DECLARE_INTERFACE(IORVOServiceFileTagEditor, IUnknown, "{4F52564F-5372-7654-6167-456469740000}")
    virtual HRESULT EditFile(IUnknown* ASource, const TGUID& IID, void** AObj) = 0;
    // Tag kinds: 1 APE, 2 ID3v1, 3 ID3v2, 4 M4A, 5 Vorbis (or FLAC, or Opus), 6 WMA.
    virtual HRESULT EditTag(IUnknown* ASource, Integer ATagID, const TGUID& IID, void** AObj) = 0;
};

// The tags of one file, which stays open (read-write, shared) while the
// editor lives. Everything but GetTagCount runs on the main thread only.
class TORVOFileTagEditorAdapter : public TInterfacedObjectEx, public virtual IORVOFileTagEditor {
    DECLARE_CLASS(TORVOFileTagEditorAdapter, TInterfacedObjectEx)
public:
    TORVOFileTagEditorAdapter(std::unique_ptr<TQEMTagsContainer> AContainer, std::unique_ptr<TStream> AStream);
    ~TORVOFileTagEditorAdapter() override;

    HRESULT GetMixedInfo(IORVOFileInfo** AInfo) override;
    HRESULT GetTag(Integer AIndex, const TGUID& IID, void** AObj) override;
    Integer GetTagCount() override;
    HRESULT SetToAll(IORVOFileInfo* AInfo) override;
    HRESULT Save() override;

private:
    std::unique_ptr<TQEMTagsContainer> FContainer;
    std::unique_ptr<TStream> FStream;
};

class TORVOServiceTagsLibrary : public TInterfacedObjectEx, public virtual IORVOServiceFileTagEditor {
    DECLARE_CLASS(TORVOServiceTagsLibrary, TInterfacedObjectEx)
public:
    HRESULT EditFile(IUnknown* ASource, const TGUID& IID, void** AObj) override;
    // A detached copy of the tag: changing it changes no file.
    HRESULT EditTag(IUnknown* ASource, Integer ATagID, const TGUID& IID, void** AObj) override;
};
