#include "Media/ORVO.FileManager.Services.h"

#include "Media/QEM.Core.h"
#include "NUX/Base/NUX.Utils.FileSystem.h"

IMPLEMENT_CLASS(TORVOTagsLibraryFileInfoProvider, [](TClassBuilder<TORVOTagsLibraryFileInfoProvider>& c) {
    c.Implements<IORVOExtensionFileInfoProvider>();
    c.Implements<IORVOExtensionFileInfoProviderEx>();
})

UnicodeString TORVOTagsLibraryFileInfoProvider::FormatExtension(const UnicodeString& AFileName)
{
    return WideExtractFileExt(AFileName, WideHasDoubleExt(AFileName));
}

HRESULT TORVOTagsLibraryFileInfoProvider::GetFileInfo(IORVOString* AFileURI, IORVOFileInfo* AInfo)
{
    const UnicodeString fileName = IORVOStringToString(AFileURI);
    TComPtr<IORVOStream> stream;
    try {
        stream = New<TORVOStreamAdapter>(New<TNUXBufferedFileStream>(fileName, fmOpenRead | fmShareDenyNone),
                                         soOwned);
    } catch (const Exception&) {
        return E_FAIL;
    }
    return ReadFileInfo(stream.Get(), AInfo, FormatExtension(fileName));
}

HRESULT TORVOTagsLibraryFileInfoProvider::GetFileInfo(IORVOStream* AStream, IORVOFileInfo* AInfo)
{
    UnicodeString formatExt;
    TComPtr<IORVOFileStream> fileStream;
    IORVOString* name = nullptr;
    if (AStream && Supports(AStream, fileStream) && Succeeded(fileStream->GetFileName(&name))) {
        TComPtr<IORVOString> holder;
        holder.Attach(name);
        formatExt = FormatExtension(IORVOStringToString(name));
    }
    return ReadFileInfo(AStream, AInfo, formatExt);
}

HRESULT TORVOTagsLibraryFileInfoProvider::ReadFileInfo(IORVOStream* AStream, IORVOFileInfo* AInfo,
                                                       const UnicodeString& AFormatExt)
{
    if (!AStream || !AInfo)
        return E_INVALIDARG;
    return Guarded([&] {
        TORVOStreamWrapper stream(AStream);
        std::unique_ptr<TQEMTag> tag;
        if (!TagsManager()->GetInfo(&stream, tag, AFormatExt) || !tag)
            return E_FAIL;
        return AssignFileInfo(AInfo, tag.get());
    });
}
