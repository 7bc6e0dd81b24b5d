/*
 * Reads tags into file-info objects and opens them for editing by plug-ins. For reading, a file
 * name or stream is reduced to a stream and an extension, the tags manager finds the tag, and its
 * fields are copied into the caller's object. For editing, the service returns either an editor
 * over all tags of a file or a separate record holding one kind of tag. The editor keeps the tag
 * container together with its stream: tag adapters change the container in place, and Save writes
 * it back to that stream.
 */
#include "Media/ORVO.FileManager.Services.h"

#include "Core/ORVO.Core.h"
#include "Media/ORVO.FileManager.h"
#include "Media/QEM.Core.h"
#include "Media/QEM.FileFormats.FLAC.h"
#include "Media/QEM.FileFormats.M4A.h"
#include "Media/QEM.FileFormats.OPUS.h"
#include "Media/QEM.FileFormats.OggVorbis.h"
#include "Media/QEM.FileFormats.WMA.h"
#include "Media/QEM.Tags.APEv2.h"
#include "Media/QEM.Tags.ID3v1.h"
#include "Media/QEM.Tags.ID3v2.h"
#include "NUX/Base/NUX.Threading.h"
#include "NUX/Base/NUX.Utils.FileSystem.h"

IMPLEMENT_CLASS(TORVOTagsLibraryFileInfoProvider, [](TClassBuilder<TORVOTagsLibraryFileInfoProvider>& c) {
    c.Implements<IORVOExtensionFileInfoProvider>();
    c.Implements<IORVOExtensionFileInfoProviderEx>();
})

IMPLEMENT_CLASS(TORVOFileTagEditorAdapter,
                [](TClassBuilder<TORVOFileTagEditorAdapter>& c) { c.Implements<IORVOFileTagEditor>(); })
IMPLEMENT_CLASS(TORVOServiceTagsLibrary,
                [](TClassBuilder<TORVOServiceTagsLibrary>& c) { c.Implements<IORVOServiceFileTagEditor>(); })

namespace {

// Held from start-up to shutdown, so that the pointer unregistered is the one that was registered.
TComPtr<IUnknown> GTagsLibraryService;

} // namespace

const TUnit ORVOFileManagerServicesUnit = {
    "ORVO.FileManager.Services",
    [] {
        GTagsLibraryService = static_cast<IORVOServiceFileTagEditor*>(New<TORVOServiceTagsLibrary>());
        CoreInstance()->RegisterService(GTagsLibraryService.Get());
    },
    [] {
        // The core may already be gone at shutdown. The reference is dropped only after
        // unregistering, which still needs the object.
        if (TORVOCore* core = CoreInstance())
            core->UnregisterService(GTagsLibraryService.Get());
        GTagsLibraryService = nullptr;
    },
};

UnicodeString TORVOTagsLibraryFileInfoProvider::FormatExtension(const UnicodeString& AFileName)
{
    // The second argument is true for names with a double extension, so that such an extension is
    // taken whole.
    return WideExtractFileExt(AFileName, WideHasDoubleExt(AFileName));
}

HRESULT TORVOTagsLibraryFileInfoProvider::GetFileInfo(IORVOString* AFileURI, IORVOFileInfo* AInfo)
{
    const UnicodeString fileName = IORVOStringToString(AFileURI);
    TComPtr<IORVOStream> stream;
    try {
        // Sharing is not denied, so a file that is open elsewhere can still be read. The adapter
        // owns the file stream and closes it with its last reference.
        stream = New<TORVOStreamAdapter>(New<TNUXBufferedFileStream>(fileName, fmOpenRead | fmShareDenyNone),
                                         soOwned);
    } catch (const Exception&) {
        return E_FAIL;
    }
    return ReadFileInfo(stream.Get(), AInfo, FormatExtension(fileName));
}

HRESULT TORVOTagsLibraryFileInfoProvider::GetFileInfo(IORVOStream* AStream, IORVOFileInfo* AInfo)
{
    // Stays empty for a stream that can't name its file; the tags manager then gets no extension
    // to go by.
    UnicodeString formatExt;
    TComPtr<IORVOFileStream> fileStream;
    IORVOString* name = nullptr;
    if (AStream && Supports(AStream, fileStream) && Succeeded(fileStream->GetFileName(&name))) {
        TComPtr<IORVOString> holder;
        // GetFileName hands over a reference. Attach takes it without adding another, and the
        // holder releases it at the end of the block, after the name has been used.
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
        // Declared before the tag so that the tag is destroyed first, while its stream still
        // exists.
        TORVOStreamWrapper stream(AStream);
        std::unique_ptr<TQEMTag> tag;
        if (!TagsManager()->GetInfo(&stream, tag, AFormatExt) || !tag)
            return E_FAIL;
        return AssignFileInfo(AInfo, tag.get());
    });
}

// --- Tag editing ------------------------------------------------------------------

namespace {

// A plug-in stream, or a file named by a string opened for reading and
// writing with sharing; nil for anything else.
std::unique_ptr<TStream> OpenTagSource(IUnknown* ASource)
{
    TComPtr<IORVOStream> stream;
    // The stream interface is tried first, so an object that is both a stream and a string is used
    // as a stream.
    if (ASource && Supports(ASource, stream))
        return std::make_unique<TORVOStreamWrapper>(stream.Get());
    UnicodeString fileName;
    // A file that can't be opened raises an exception instead of giving null, so callers make this
    // call inside Guarded.
    if (ASource && ExtractString(ASource, fileName))
        return std::make_unique<TNUXFileStream>(fileName, Word(fmOpenReadWrite | fmShareDenyNone));
    return nullptr;
}

// A tag block that takes up space counts as present even if its fields are blank, and so does a
// tag with fields but no size.
bool IsTagPresent(const TQEMTag* ATag) { return ATag && (ATag->TagSize() != 0 || !ATag->IsEmpty()); }

// A copy of the first tag of a container of the class read from the stream.
std::unique_ptr<TQEMTag> ReadFirstContainerTag(const TQEMTagsContainerClass& AClass, TStream* AStream)
{
    // Several container classes may be tried on one stream, and each attempt leaves the position
    // wherever its reading stopped.
    AStream->SetPosition(0);
    std::unique_ptr<TQEMTagsContainer> container = TQEMTagsContainer::Create(&AClass, AStream, nullptr);
    if (!container || container->TagsCount() == 0 || !IsTagPresent(container->GetTagItem(0)))
        return nullptr;
    // The item goes away with the container at the end of this function, so the caller gets a
    // copy.
    auto copy = std::make_unique<TQEMTag>();
    copy->Assign(container->GetTagItem(0));
    return copy;
}

// The ids are those of TagID. AKnownKind separates the two meanings of a null result: false for an
// id that does not exist, true when the stream has no such tag.
std::unique_ptr<TQEMTag> ReadTagOfKind(Integer ATagID, TStream* AStream, bool& AKnownKind)
{
    AKnownKind = true;
    AStream->SetPosition(0);
    switch (ATagID) {
    case 1: return TQEMTagAPEv2::CreateFromStream(AStream);
    case 2: return TQEMTagID3v1::CreateFromStream(AStream);
    case 3: return TQEMTagID3v2::CreateFromStream(AStream);
    case 4: return ReadFirstContainerTag(TQEMTagsContainerM4A::ContainerClass, AStream);
    case 5:
        // Vorbis tags occur in three file formats. They are tried in this order, and the first one
        // with a tag present wins.
        for (const TQEMTagsContainerClass* cls : {&TQEMTagsContainerOggVorbis::ContainerClass,
                                                  &TQEMTagsContainerFLAC::ContainerClass,
                                                  &TQEMTagsContainerOpus::ContainerClass})
            if (std::unique_ptr<TQEMTag> tag = ReadFirstContainerTag(*cls, AStream))
                return tag;
        return nullptr;
    case 6: return ReadFirstContainerTag(TQEMTagsContainerWMA::ContainerClass, AStream);
    default: AKnownKind = false; return nullptr;
    }
}

HRESULT QueryNew(IUnknown* AObject, const TGUID& IID, void** AObj)
{
    // Keeps the new object alive during the query. If the interface is not supported, releasing
    // the holder destroys the object; otherwise the caller's reference keeps it.
    TComPtr<IUnknown> holder(AObject);
    return holder->QueryInterface(IID, AObj);
}

} // namespace

HRESULT TORVOServiceTagsLibrary::EditFile(IUnknown* ASource, const TGUID& IID, void** AObj)
{
    if (!AObj)
        return E_POINTER;
    *AObj = nullptr;
    return Guarded([&] {
        std::unique_ptr<TStream> stream = OpenTagSource(ASource);
        if (!stream)
            return E_INVALIDARG;
        auto* fileStream = dynamic_cast<TNUXFileStream*>(stream.get());
        // Only a file opened here by name has an extension; for a plug-in stream the manager gets
        // an empty one.
        const UnicodeString ext = fileStream ? WideExtractFileExt(fileStream->FileName()) : UnicodeString();
        // Declared after the stream, so that on an early return the container is destroyed before
        // the stream it was read from.
        std::unique_ptr<TQEMTagsContainer> container;
        if (!TagsManager()->Find(stream.get(), container, nullptr, ext, true) || !container)
            return E_FAIL;
        // Both move into the editor, because Save later writes the container to this same stream.
        return QueryNew(static_cast<IORVOFileTagEditor*>(
                            New<TORVOFileTagEditorAdapter>(std::move(container), std::move(stream))),
                        IID, AObj);
    });
}

HRESULT TORVOServiceTagsLibrary::EditTag(IUnknown* ASource, Integer ATagID, const TGUID& IID, void** AObj)
{
    if (!AObj)
        return E_POINTER;
    *AObj = nullptr;
    return Guarded([&] {
        std::unique_ptr<TStream> stream = OpenTagSource(ASource);
        if (!stream)
            return E_INVALIDARG;
        bool knownKind = false;
        std::unique_ptr<TQEMTag> tag = ReadTagOfKind(ATagID, stream.get(), knownKind);
        // Checked before the tag itself, so that a wrong id answers E_INVALIDARG and a missing tag
        // E_FAIL.
        if (!knownKind)
            return E_INVALIDARG;
        if (!IsTagPresent(tag.get()))
            return E_FAIL;
        // The adapter now owns the tag, while the stream is let go on return. Edits to this record
        // reach a file only if it is passed to an editor's SetToAll and then saved.
        return QueryNew(static_cast<IORVOFileInfo*>(New<TORVOFileInfoAdapter>(tag.release(), 0, soOwned)), IID, AObj);
    });
}

TORVOFileTagEditorAdapter::TORVOFileTagEditorAdapter(std::unique_ptr<TQEMTagsContainer> AContainer,
                                                     std::unique_ptr<TStream> AStream)
    : FContainer(std::move(AContainer)), FStream(std::move(AStream))
{
}

TORVOFileTagEditorAdapter::~TORVOFileTagEditorAdapter()
{
    // Written out so that the container goes before its stream, whatever the order in which the
    // fields are declared.
    FContainer.reset();
    FStream.reset();
}

HRESULT TORVOFileTagEditorAdapter::GetMixedInfo(IORVOFileInfo** AInfo)
{
    if (!AInfo)
        return E_POINTER;
    *AInfo = nullptr;
    if (!IsMainThread())
        return E_ACCESSDENIED;
    // The adapter will free the merged record, so GetMergedInfo has to return a new object on each
    // call, not one the container keeps.
    return Guarded([&] {
        *AInfo = TComPtr<IORVOFileInfo>(New<TORVOFileInfoAdapter>(FContainer->GetMergedInfo(), 0, soOwned)).Detach();
        return S_OK;
    });
}

HRESULT TORVOFileTagEditorAdapter::GetTag(Integer AIndex, const TGUID& IID, void** AObj)
{
    if (!AObj)
        return E_POINTER;
    *AObj = nullptr;
    if (!IsMainThread())
        return E_ACCESSDENIED;
    // With two tags, indexes 0 and 1 pass and 2 is refused.
    if (AIndex < 0 || AIndex >= FContainer->TagsCount())
        return E_INVALIDARG;
    return Guarded([&] {
        // The adapter only refers to the tag inside the container: edits go straight to what Save
        // writes, and the caller must release it before the editor.
        return QueryNew(static_cast<IORVOFileTag*>(New<TORVOFileTagAdapter>(FContainer->GetTagItem(AIndex))), IID,
                        AObj);
    });
}

Integer TORVOFileTagEditorAdapter::GetTagCount() { return FContainer->TagsCount(); }

HRESULT TORVOFileTagEditorAdapter::SetToAll(IORVOFileInfo* AInfo)
{
    if (!IsMainThread())
        return E_ACCESSDENIED;
    TComPtr<IORVOFileInfoAdapter> source;
    // The source must be an adapter with a record; other info objects are refused before a tag is
    // touched.
    if (!AInfo || !Supports(AInfo, source) || !source->GetData())
        return E_HANDLE;
    return Guarded([&] {
        // Each tag takes the same source record. This changes the container only, so Save has to
        // follow for the file to change.
        for (Integer i = 0; i < FContainer->TagsCount(); ++i)
            FContainer->GetTagItem(i)->Assign(source->GetData());
        return S_OK;
    });
}

HRESULT TORVOFileTagEditorAdapter::Save()
{
    if (!IsMainThread())
        return E_ACCESSDENIED;
    return Guarded([&] {
        // Reading the tags or an earlier Save has moved the position, and saving starts from the
        // beginning.
        FStream->SetPosition(0);
        return FContainer->SaveToStream(FStream.get()) ? S_OK : E_FAIL;
    });
}
