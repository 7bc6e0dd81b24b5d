#pragma once
// The tag library behind the file-info provider interfaces: the merged
// information of every tag the tags manager finds in a file or stream.
#include "Media/ORVO.FileManager.Services.Adapters.h"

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
