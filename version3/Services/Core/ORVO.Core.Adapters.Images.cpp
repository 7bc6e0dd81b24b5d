/*
 * Wraps the native image and the native container of encoded bytes as plug-in objects that share a
 * picture's file name. Loading decodes a stream into a fresh native image, and saving runs the
 * other way through the same format ids. A container turns into an image by decoding its bytes,
 * and an image into a container by being saved into the container's stream. Neither adapter holds
 * a null inner object, so their methods use it unchecked. The container caches its hash, and code
 * that writes through the data pointer must call Recalculate afterwards.
 */
#include "version3/Services/Core/ORVO.Core.Adapters.Images.h"

#include <cstring>
#include <string_view>

#include "platform/os/Files.h"
#include "platform/rtl/Exceptions.h"
#include "version3/Bridge/Bridge.Core.h"
#include "version3/NUX/NUX.FileUtils.h"
#include "version3/NUX/NUX.StringsUtils.Encoding.h"

namespace v3 {

// IKUBImage and IORVOString are not listed here, because QueryInterface answers them itself from
// the inner image and the file name.
IMPLEMENT_CLASS(TORVOImageAdapter, [](TClassBuilder<TORVOImageAdapter>& c) { c.Implements<IORVOImage>(); })
IMPLEMENT_CLASS(TORVOImageContainerAdapter, [](TClassBuilder<TORVOImageContainerAdapter>& c) {
    c.Implements<IORVOImageContainer>();
    c.Implements<IORVOHashCode>();
})

namespace {

// A new string of the file name, when there is one.
HRESULT FileNameAsString(const UnicodeString& AFileName, void** AObject)
{
    // Refusing the interface is how a caller learns that the picture has no known file.
    if (AFileName.empty())
        return E_NOINTERFACE;
    // Each request builds a separate string, so editing it does not rename the picture. The local
    // reference ends on return and the caller keeps the one from QueryInterface.
    TComPtr<IUnknown> text(static_cast<IORVOString*>(New<TORVOStringAdapter>(AFileName)));
    return text->QueryInterface(IORVOString::IID, AObject);
}

// Detach gives the local reference to the caller, who must release it.
template <class I, class T>
HRESULT Handed(T* AObject, I** AResult)
{
    TComPtr<I> object(static_cast<I*>(AObject));
    *AResult = object.Detach();
    return S_OK;
}

// Both ends count: 0 (unknown) and 4 (PNG) pass, while -1 and 5 are refused. The -1 that FromImage
// accepts must therefore be resolved before it reaches a save.
bool IsFormatID(Integer AFormatID) { return AFormatID >= kifUnknown && AFormatID <= kifPNG; }

// Fill wins over proportional: flags 3 give fill, 2 gives the proportional stretch, and 0 or 4 the
// plain stretch.
TNUXFitMode FitModeOfFlags(Integer AFlags)
{
    if (AFlags & ORVOImageDrawFill)
        return afmFill;
    return AFlags & ORVOImageDrawProportional ? afmProportionalStretch : afmStretch;
}

// Low quality wins when both bits are set, so flags 24 give the low-quality mode.
InterpolationMode InterpolationOfFlags(Integer AFlags)
{
    if (AFlags & ORVOImageDrawLowQuality)
        return InterpolationModeLowQuality;
    return AFlags & ORVOImageDrawHighQuality ? InterpolationModeHighQuality : InterpolationModeDefault;
}

} // namespace

// --- TORVOImageAdapter ---------------------------------------------------------

TORVOImageAdapter::TORVOImageAdapter() : TORVOImageAdapter(nullptr, {}) {}

// A null image is replaced by a new empty one, which keeps FImage non-null for the methods that
// use it without a check.
TORVOImageAdapter::TORVOImageAdapter(IKUBImage* AImage, const UnicodeString& AFileName)
    : FImage(AImage ? TComPtr<IKUBImage>(AImage) : TComPtr<IKUBImage>(static_cast<IKUBImage*>(New<TKUBImage>()))),
      FFileName(AFileName)
{
}

HRESULT TORVOImageAdapter::QueryInterface(const TGUID& iid, void** obj)
{
    // The caller gets the inner image itself, not a copy, so changes made through it show here
    // until a later load puts another image in its place.
    if (iid == IKUBImage::IID)
        return FImage->QueryInterface(iid, obj);
    if (iid == IORVOString::IID)
        return FileNameAsString(FFileName, obj);
    return inherited::QueryInterface(iid, obj);
}

HRESULT TORVOImageAdapter::Load(TStream* AStream)
{
    if (!AStream)
        return E_INVALIDARG;
    // Decoding goes into a new image that replaces FImage only on success, so a stream that does
    // not decode leaves the old picture in place.
    TComPtr<IKUBImage> image(static_cast<IKUBImage*>(New<TKUBImage>()));
    if (!image->LoadFromStream(AStream))
        return E_INVALIDARG;
    FImage = image;
    return S_OK;
}

HRESULT TORVOImageAdapter::LoadFromFile(IORVOString* AFileName)
{
    return GuardedCall([&] {
        const UnicodeString name = TORVOStringHelper::ToString(AFileName);
        // Sharing denies nothing, so a file that another program holds open for writing can still
        // be read if that program allows it.
        TComPtr<IUnknown> file = CoreFileStreamAdapter(name, fmOpenRead | fmShareDenyNone);
        // The temporary wrapper lives until the whole statement ends, which covers the call to
        // Load.
        const HRESULT result = Load(CoreStreamWrapper(file.Get()).get());
        // The name follows the picture: after a failed load both the old image and its old name
        // stay.
        if (result == S_OK)
            FFileName = name;
        return result;
    });
}

HRESULT TORVOImageAdapter::LoadFromStream(IUnknown* AStream)
{
    return GuardedCall([&] {
        const HRESULT result = Load(CoreStreamWrapper(AStream).get());
        // A picture from a stream has no file, so a name left from an earlier load would be wrong.
        if (result == S_OK)
            FFileName.clear();
        return result;
    });
}

// Encoded in memory first and written atomically: a file that cannot be
// written, or an image that does not encode, leaves the old file as it was.
HRESULT TORVOImageAdapter::SaveToFile(IORVOString* AFileName, Integer AFormatID)
{
    return GuardedCall([&] {
        if (!IsFormatID(AFormatID))
            return E_INVALIDARG;
        TMemoryStream bytes;
        if (!FImage->SaveToStream(&bytes, TKUBImageFormat(AFormatID)))
            return E_INVALIDARG;
        SaveFileAtomically(TORVOStringHelper::ToString(AFileName),
                           std::string_view(static_cast<const char*>(bytes.Memory()), size_t(bytes.Size())));
        return S_OK;
    });
}

HRESULT TORVOImageAdapter::SaveToStream(IUnknown* AStream, Integer AFormatID)
{
    return GuardedCall([&] {
        std::unique_ptr<TStream> stream = CoreStreamWrapper(AStream);
        if (!stream || !IsFormatID(AFormatID))
            return E_INVALIDARG;
        // The image encodes straight into the caller's stream, with no memory buffer between as in
        // SaveToFile. A caller that cannot keep partial output must discard it on failure, as
        // FromImage does.
        return FImage->SaveToStream(stream.get(), TKUBImageFormat(AFormatID)) ? S_OK : E_INVALIDARG;
    });
}

Integer TORVOImageAdapter::GetFormatID()
{
    // The return value has no room for an error, so a failure reads as an unknown format.
    try {
        return FImage->GetFormat();
    } catch (...) {
        return kifUnknown;
    }
}

HRESULT TORVOImageAdapter::GetSize(TSize* ASize)
{
    if (!ASize)
        return E_POINTER;
    try {
        *ASize = FImage->GetSize();
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT TORVOImageAdapter::Clone(IORVOImage** AImage)
{
    if (!AImage)
        return E_POINTER;
    *AImage = nullptr;
    // The inner image is cloned too, so the copy can be resized without touching this one. It
    // keeps the file name.
    return GuardedCall([&] { return Handed(New<TORVOImageAdapter>(FImage->Clone().Get(), FFileName), AImage); });
}

HRESULT TORVOImageAdapter::Draw(HDC DC, const TRect& R, Integer AFlags, IUnknown* AAttributes)
{
    if (AAttributes)
        return E_INVALIDARG;
    return GuardedCall([&] {
        FImage->Draw(DC, R, InterpolationOfFlags(AFlags), (AFlags & ORVOImageDrawSmooth) != 0, FitModeOfFlags(AFlags));
        return S_OK;
    });
}

HRESULT TORVOImageAdapter::Resize(Integer AWidth, Integer AHeight)
{
    return GuardedCall([&] {
        FImage->Resize(AWidth, AHeight);
        return S_OK;
    });
}

// --- TORVOImageContainerAdapter ------------------------------------------------

TORVOImageContainerAdapter::TORVOImageContainerAdapter()
    : TORVOImageContainerAdapter(static_cast<IKUBImageContainer*>(New<TKUBImageContainer>()))
{
}

// A null image makes FromImage return null, which the constructor taking a container turns into an
// exception. The -1 keeps the image's own format.
TORVOImageContainerAdapter::TORVOImageContainerAdapter(IORVOImage* AImage)
    : TORVOImageContainerAdapter(TORVOImageContainerHelper::FromImage(AImage, -1).Get())
{
}

TORVOImageContainerAdapter::TORVOImageContainerAdapter(TStream* AStream)
    : TORVOImageContainerAdapter(static_cast<IKUBImageContainer*>(New<TKUBImageContainer>(AStream)))
{
}

TORVOImageContainerAdapter::TORVOImageContainerAdapter(IKUBImageContainer* AContainer, const UnicodeString& AFileName)
    : FContainer(AContainer), FFileName(AFileName)
{
    // The other constructors end here, so this one check guarantees a container for the methods
    // and for the inline GetData and GetDataSize.
    if (!FContainer)
        throw Exception(UnicodeString(u"TORVOImageContainerAdapter"));
}

HRESULT TORVOImageContainerAdapter::QueryInterface(const TGUID& iid, void** obj)
{
    if (iid == IKUBImageContainer::IID)
        return FContainer->QueryInterface(iid, obj);
    if (iid == IORVOImage::IID) {
        *obj = nullptr;
        // Each request decodes a new image, so edits to it do not reach the container's bytes.
        // Whatever goes wrong is reported as a missing interface.
        return CreateImage(reinterpret_cast<IORVOImage**>(obj)) == S_OK ? S_OK : E_NOINTERFACE;
    }
    if (iid == IORVOString::IID)
        return FileNameAsString(FFileName, obj);
    return inherited::QueryInterface(iid, obj);
}

HRESULT TORVOImageContainerAdapter::CreateImage(IORVOImage** AImage)
{
    if (!AImage)
        return E_POINTER;
    *AImage = nullptr;
    return GuardedCall([&] {
        TMemoryStream* data = FContainer->GetData();
        // Earlier reads or writes may have left the position elsewhere, and decoding has to start
        // at the first byte.
        data->SetPosition(0);
        TComPtr<IKUBImage> image(static_cast<IKUBImage*>(New<TKUBImage>()));
        if (!image->LoadFromStream(data))
            return E_INVALIDARG;
        return Handed(New<TORVOImageAdapter>(image.Get(), FFileName), AImage);
    });
}

HRESULT TORVOImageContainerAdapter::GetInfo(TSize* ASize, Integer* AFormatID)
{
    if (!ASize || !AFormatID)
        return E_POINTER;
    return GuardedCall([&] {
        *AFormatID = FContainer->GetInfo(*ASize);
        return S_OK;
    });
}

HRESULT TORVOImageContainerAdapter::SetDataSize(Integer ASize)
{
    if (ASize < 0)
        return E_INVALIDARG;
    return GuardedCall([&] {
        TMemoryStream* data = FContainer->GetData();
        // Resizing may move the buffer, so a pointer taken from GetData earlier must be fetched
        // again.
        data->SetSize(ASize);
        // An empty stream may have no buffer at all, and memset must not be given a null pointer
        // even for zero bytes.
        if (ASize > 0)
            std::memset(data->Memory(), 0, size_t(ASize));
        // The old bytes are gone, so neither the file name nor the cached hash describes the
        // content any more.
        FFileName.clear();
        FHashCode = 0;
        return S_OK;
    });
}

Integer TORVOImageContainerAdapter::GetHashCode()
{
    // Zero means not computed, so bytes whose checksum is 0 are summed again on each call, with
    // the same result. The unsigned value is returned as a signed one: 0xFFFFFFFF comes back as
    // -1.
    if (FHashCode == 0)
        FHashCode = UpdateCrc32(FContainer->GetDataPtr(), FContainer->GetDataSize(), 0);
    return Integer(FHashCode);
}

// Only drops the cached value; the next GetHashCode reads the bytes. Needed after writing through
// GetData, which the adapter cannot notice.
HRESULT TORVOImageContainerAdapter::Recalculate()
{
    FHashCode = 0;
    return S_OK;
}

// --- Helpers -------------------------------------------------------------------

TComPtr<IKUBImageContainer> TORVOImageContainerHelper::FromImage(IORVOImage* AImage, Integer AFormatID)
{
    if (!AImage)
        return nullptr;
    auto* container = New<TKUBImageContainer>();
    TComPtr<IKUBImageContainer> result(static_cast<IKUBImageContainer*>(container));
    TSize size;
    // An image without a size is not saved at all, and the caller gets a container with no bytes
    // rather than null.
    if (AImage->GetSize(&size) == S_OK && size.cx > 0 && size.cy > 0) {
        TMemoryStream* data = container->GetData();
        TComPtr<IUnknown> stream = CoreStreamAdapter(data);
        // A failed save may have written part of the data, so it is cleared and the container ends
        // up empty instead of broken.
        if (AImage->SaveToStream(stream.Get(), AFormatID == -1 ? AImage->GetFormatID() : AFormatID) != S_OK)
            data->Clear();
    }
    return result;
}

// For the container adapter this is its inner container, not a copy, so bytes changed through it
// also call for Recalculate on the adapter.
TComPtr<IKUBImageContainer> TORVOImageContainerHelper::GetContainer(IUnknown* AContainer)
{
    TComPtr<IKUBImageContainer> container;
    if (AContainer)
        Supports(AContainer, container);
    return container;
}

TComPtr<IORVOImage> TORVOImageHelper::GetImage(IORVOImage* AImage, IUnknown* AContainer)
{
    TComPtr<IORVOImage> image(AImage);
    // Asking the container adapter for an image decodes a new one, and bytes that do not decode
    // give null. A given image wins, and the container is then not asked.
    if (!image && AContainer)
        Supports(AContainer, image);
    return image;
}

UnicodeString TORVOImageHelper::GetFileName(IUnknown* AObject)
{
    TComPtr<IORVOString> text;
    // Both adapters refuse IORVOString when they have no file name, which ends here as empty text.
    return AObject && Supports(AObject, text) ? TORVOStringHelper::ToString(text.Get()) : UnicodeString();
}

const TUnit ORVOCoreAdaptersImagesUnit = {
    "ORVO.Core.Adapters.Images",
    [] {
        // The factory is keyed by interface id and runs once per requested object, so every caller
        // gets an image of its own.
        CoreRegisterObject(IORVOImage::IID,
                           [] { return TComPtr<IUnknown>(static_cast<IORVOImage*>(New<TORVOImageAdapter>())); });
        CoreRegisterObject(IORVOImageContainer::IID, [] {
            return TComPtr<IUnknown>(static_cast<IORVOImageContainer*>(New<TORVOImageContainerAdapter>()));
        });
    },
    nullptr,
};

} // namespace v3
