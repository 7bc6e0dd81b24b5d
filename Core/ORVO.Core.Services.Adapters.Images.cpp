/*
 * Wraps native pictures for plug-ins in two forms: a decoded image and a container of encoded
 * bytes. DecodeImage turns a container into an image, and TORVOImageContainerHelper::GetContainer
 * goes the other way by saving the image into a new container. Container bytes are used between
 * LockData and UnlockData, which must pair up even when decoding raises. Both adapters can carry
 * the name of their source file and reveal it as an IORVOString through QueryInterface, which is
 * how TORVOImageHelper::GetFileName reads it. At start-up the unit registers creators for empty
 * images and containers with the core.
 */
#include "Core/ORVO.Core.Services.Adapters.Images.h"

#include <algorithm>

#include "Core/ORVO.Core.h"
#include "NUX/Base/NUX.Hashes.h"
#include "platform/gfx/GdiLimits.h"
#include "platform/vcl/Graphics.h"

IMPLEMENT_CLASS(TORVOImageAdapter, [](TClassBuilder<TORVOImageAdapter>& c) {
    c.Implements<IORVODPIAware>();
    c.Implements<IORVOImage>();
    c.Implements<IORVOImage2>();
})
IMPLEMENT_CLASS(TORVOImageContainerAdapter, [](TClassBuilder<TORVOImageContainerAdapter>& c) {
    c.Implements<IORVOImageContainer>();
    c.Implements<IORVOHashCode>();
})

namespace {

// A new string object of the file name for IORVOString; false for other ids
// and for no name.
bool QueryFileName(const UnicodeString& AFileName, const TGUID& iid, void** obj, HRESULT& AResult)
{
    // Without a name the request falls through to the caller's inherited QueryInterface.
    if (iid != IORVOString::IID || AFileName.empty())
        return false;
    *obj = ORVOString(AFileName).Detach();
    AResult = S_OK;
    return true;
}

// Relies on ifUnknown being the lowest and ifPNG the highest format; a format added outside that
// range would be refused by SaveToStream.
bool IsFormatID(Integer AFormatID) { return AFormatID >= Integer(ifUnknown) && AFormatID <= Integer(ifPNG); }

// The picture behind the bytes, read from their start.
TComPtr<IKUBImage> DecodeImage(IKUBImageContainer* AContainer)
{
    TMemoryStream* data = AContainer->LockData();
    try {
        // The stream is shared with other users of the container, so its position may be anywhere.
        data->SetPosition(0);
        TComPtr<IKUBImage> image(New<TKUBImage>(static_cast<TStream*>(data)));
        AContainer->UnlockData();
        return image;
    } catch (...) {
        // Without this a picture that fails to decode would leave the container locked.
        AContainer->UnlockData();
        throw;
    }
}

// Lets a file be loaded while another program has it open, even for writing.
constexpr Word fmOpenReadShared = fmOpenRead | fmShareDenyNone;
} // namespace

// --- TORVOImageAdapter -----------------------------------------------------------

TORVOImageAdapter::TORVOImageAdapter() : FData(New<TKUBImage>()) {}
TORVOImageAdapter::TORVOImageAdapter(TBitmap* ABitmap) : FData(New<TKUBImage>(ABitmap)) {}
TORVOImageAdapter::TORVOImageAdapter(const UnicodeString& AFileName)
    : FData(New<TKUBImage>(AFileName)), FSourceFileName(AFileName)
{
}
TORVOImageAdapter::TORVOImageAdapter(TStream* AStream) : FData(New<TKUBImage>(AStream)) {}

// The caller must take the first reference, as Clone does with _AddRef and CreateImage with a
// TComPtr.
TORVOImageAdapter* TORVOImageAdapter::CreateOwned(IKUBImage* AData, const UnicodeString& ASourceFileName)
{
    auto* adapter = New<TORVOImageAdapter>(AData);
    adapter->FSourceFileName = ASourceFileName;
    return adapter;
}

HRESULT TORVOImageAdapter::QueryInterface(const TGUID& iid, void** obj)
{
    if (!obj)
        return E_POINTER;
    *obj = nullptr;
    HRESULT result = E_NOINTERFACE;
    // This pointer belongs to the inner image, not to the adapter: it does not lead back to
    // IORVOImage, and after PasteFromClipboard has replaced FData it still refers to the previous
    // picture.
    if (iid == IKUBImage::IID)
        return FData->QueryInterface(iid, obj);
    if (QueryFileName(FSourceFileName, iid, obj, result))
        return result;
    return inherited::QueryInterface(iid, obj);
}

HRESULT TORVOImageAdapter::LoadFromFile(IORVOString* AFileName)
{
    TComPtr<IORVOStream> stream(New<TORVOFileStreamAdapter>(AFileName, fmOpenReadShared));
    const HRESULT result = LoadFromStream(stream.Get());
    // The name is set after loading because LoadFromStream clears it.
    if (result == S_OK)
        FSourceFileName = IORVOStringToString(AFileName);
    return result;
}

HRESULT TORVOImageAdapter::LoadFromStream(IORVOStream* AStream)
{
    if (!AStream)
        return E_INVALIDARG;
    return Guarded([&] {
        TORVOStreamWrapper native(AStream);
        FData->LoadFromStream(&native);
        // A stream has no file name. Cleared after the load, so a load that raises keeps the old
        // name.
        FSourceFileName.clear();
        return S_OK;
    });
}

HRESULT TORVOImageAdapter::SaveToFile(IORVOString* AFileName, Integer AFormatID)
{
    TComPtr<IORVOStream> stream(New<TORVOFileStreamAdapter>(AFileName, fmCreate));
    return SaveToStream(stream.Get(), AFormatID);
}

HRESULT TORVOImageAdapter::SaveToStream(IORVOStream* AStream, Integer AFormatID)
{
    if (!IsFormatID(AFormatID) || !AStream)
        return E_INVALIDARG;
    return Guarded([&] {
        TORVOStreamWrapper native(AStream);
        FData->SaveToStream(&native, TNUXImageFormat(AFormatID));
        return S_OK;
    });
}

Integer TORVOImageAdapter::GetFormatID()
{
    try {
        // There is no result code to return, so an exception from the image is answered with 0.
        return Integer(FData->GetFormat());
    } catch (...) {
        return 0;
    }
}

HRESULT TORVOImageAdapter::GetSize(Integer* AWidth, Integer* AHeight)
{
    if (!AWidth || !AHeight)
        return E_POINTER;
    *AWidth = *AHeight = 0;
    return Guarded(
        [&] {
            // If this raises, the caller sees the 0 x 0 set above and not stale values.
            const TSize size = FData->GetSize();
            *AWidth = size.cx;
            *AHeight = size.cy;
            return S_OK;
        },
        E_FAIL);
}

HRESULT TORVOImageAdapter::Clone(IORVOImage** AImage)
{
    if (!AImage)
        return E_POINTER;
    *AImage = nullptr;
    return Guarded([&] {
        // The new adapter gets its own copy of the picture, so changes to one do not show in the
        // other, and it keeps the source file name.
        TComPtr<IKUBImage> copy;
        FData->Clone(copy);
        *AImage = CreateOwned(copy.Get(), FSourceFileName);
        (*AImage)->_AddRef();
        return S_OK;
    });
}

HRESULT TORVOImageAdapter::Draw(HDC DC, const TRect& R, Integer AFlags, IUnknown* AAttributes)
{
    // Attributes are refused, not silently ignored.
    if (AAttributes)
        return E_INVALIDARG;
    // When flags conflict, the first test wins: fill goes before proportional stretch, and below,
    // low quality before high. With none of these flags set the picture is stretched at default
    // quality.
    const TNUXFitMode fit = AFlags & ORVOImageDrawFill                  ? afmFill
                            : AFlags & ORVOImageDrawProportionalStretch ? afmProportionalStretch
                                                                        : afmStretch;
    const TNUXStretchMode stretch = AFlags & ORVOImageDrawTile ? isTile : isStretch;
    const TGpInterpolationMode quality = AFlags & ORVOImageDrawLowQuality    ? imLowQuality
                                         : AFlags & ORVOImageDrawHighQuality ? imHighQuality
                                                                             : imDefault;
    return Guarded([&] {
        FData->Draw(DC, R, fit, stretch, quality);
        return S_OK;
    });
}

// Sizes come from outside: they stay within what the graphics layer decodes.
namespace {
bool IsImageSize(Integer AWidth, Integer AHeight)
{
    // The product is taken in 64 bits because it can exceed an Integer: 65536 x 65536 is
    // 4294967296, which would wrap to 0 in 32 bits and pass the limit.
    return AWidth > 0 && AHeight > 0 && AWidth <= kMaxImageSide && AHeight <= kMaxImageSide &&
           Int64(AWidth) * AHeight <= kMaxImagePixels;
}
} // namespace

HRESULT TORVOImageAdapter::Resize(Integer AWidth, Integer AHeight)
{
    if (!IsImageSize(AWidth, AHeight))
        return E_INVALIDARG;
    return Guarded([&] {
        FData->SetSize(TSize{AWidth, AHeight});
        return S_OK;
    });
}

HRESULT TORVOImageAdapter::LoadFromResource(HINSTANCE AInstance, const char16_t* AResName, const char16_t* AResType)
{
    if (!AResName || !AResType)
        return E_INVALIDARG;
    return Guarded([&] {
        FData->LoadFromResource(AInstance, AResName, AResType);
        return S_OK;
    });
}

HRESULT TORVOImageAdapter::LoadFromBitmap(HBITMAP ABitmap)
{
    return Guarded([&] {
        FData->LoadFromBitmap(ABitmap);
        return S_OK;
    });
}

HRESULT TORVOImageAdapter::LoadFromBits(const TRGBQuad* ABits, Integer AWidth, Integer AHeight)
{
    // The check covers the dimensions, not the buffer: ABits must really hold AWidth * AHeight
    // pixels, for example 256 for 16 x 16.
    if (!ABits || !IsImageSize(AWidth, AHeight))
        return E_INVALIDARG;
    return Guarded([&] {
        FData->LoadFromBits(ABits, AWidth, AHeight);
        return S_OK;
    });
}

HRESULT TORVOImageAdapter::CopyToClipboard()
{
    // GetFormatID catches exceptions itself, so it can be called outside Guarded.
    if (GetFormatID() == Integer(ifUnknown))
        return E_FAIL;
    return Guarded([&] {
        TKUBImageClipboardHelper::Copy(FData.Get());
        return S_OK;
    });
}

HRESULT TORVOImageAdapter::CanPasteFromClipboard()
{
    // "Nothing to paste" is reported as a failure code, not as S_FALSE, so callers can use
    // Succeeded.
    return Guarded([&] { return TKUBImageClipboardHelper::CanPaste() ? S_OK : E_FAIL; });
}

HRESULT TORVOImageAdapter::PasteFromClipboard()
{
    return Guarded([&] {
        TComPtr<IKUBImageContainer> container;
        TKUBImageClipboardHelper::Paste(container);
        if (!container)
            return E_FAIL;
        // FData is replaced after decoding has succeeded; if that raises, the old picture stays.
        FData = DecodeImage(container.Get());
        return S_OK;
    });
}

HRESULT TORVOImageAdapter::SetDPI(Integer AValue)
{
    // Values out of range are adjusted, not refused: 10 is stored as 30 and 1000 as 480, both with
    // S_OK.
    FSourceDPI = std::clamp(AValue, 30, 480);
    return S_OK;
}

// --- TORVOImageContainerAdapter ----------------------------------------------------

namespace {
[[noreturn]] void RaiseNilSource() { throw EArgumentNilException(u"TORVOImageContainerAdapter"); }
} // namespace

TORVOImageContainerAdapter::TORVOImageContainerAdapter() : FContainer(New<TKUBImageContainer>()) {}

TORVOImageContainerAdapter::TORVOImageContainerAdapter(IORVOImage* AImage, Integer AFormatID)
{
    // A constructor cannot return an error code, so nil raises. The constructors all leave
    // FContainer set, and the methods use it without a test.
    if (!AImage)
        RaiseNilSource();
    // Encodes the image now; later changes to AImage do not reach this container.
    FContainer = TORVOImageContainerHelper::GetContainer(AImage, AFormatID);
}

TORVOImageContainerAdapter::TORVOImageContainerAdapter(TStream* AStream) : FContainer(New<TKUBImageContainer>(AStream))
{
}

TORVOImageContainerAdapter::TORVOImageContainerAdapter(TStream* AStream, Int64 ASize)
    : FContainer(New<TKUBImageContainer>(AStream, ASize))
{
}

TORVOImageContainerAdapter::TORVOImageContainerAdapter(const UnicodeString& AFileName)
    : FSourceFileName(AFileName), FContainer(New<TKUBImageContainer>(AFileName))
{
}

TORVOImageContainerAdapter::TORVOImageContainerAdapter(IKUBImageContainer* AContainer) : FContainer(AContainer)
{
    if (!AContainer)
        RaiseNilSource();
}

HRESULT TORVOImageContainerAdapter::QueryInterface(const TGUID& iid, void** obj)
{
    if (!obj)
        return E_POINTER;
    *obj = nullptr;
    HRESULT result = E_NOINTERFACE;
    if (iid == IKUBImageContainer::IID)
        return FContainer->QueryInterface(iid, obj);
    // Each such query decodes the bytes into a new, independent image, so it costs time, can fail
    // on bad data, and two queries give different objects. TORVOImageHelper::GetImage depends on
    // it.
    if (iid == IORVOImage::IID)
        return CreateImage(reinterpret_cast<IORVOImage**>(obj));
    if (QueryFileName(FSourceFileName, iid, obj, result))
        return result;
    return inherited::QueryInterface(iid, obj);
}

HRESULT TORVOImageContainerAdapter::CreateImage(IORVOImage** AImage)
{
    if (!AImage)
        return E_POINTER;
    *AImage = nullptr;
    return Guarded([&] {
        // The image inherits the container's file name; Detach below passes the reference on to
        // the caller.
        TComPtr<IORVOImage> image(TORVOImageAdapter::CreateOwned(DecodeImage(FContainer.Get()).Get(), FSourceFileName));
        *AImage = image.Detach();
        return S_OK;
    });
}

HRESULT TORVOImageContainerAdapter::GetInfo(TSize* ASize, Integer* AFormatID)
{
    if (!ASize || !AFormatID)
        return E_POINTER;
    *ASize = TSize{};
    return Guarded([&] {
        *AFormatID = Integer(FContainer->GetInfo(*ASize));
        return S_OK;
    });
}

Integer TORVOImageContainerAdapter::GetDataSize()
{
    // The interface reports 32 bits, so larger sizes are capped at 2147483647 instead of wrapping
    // to a negative number.
    return Integer(std::min<Int64>(FContainer->GetDataSize(), std::numeric_limits<Integer>::max()));
}

HRESULT TORVOImageContainerAdapter::SetDataSize(Integer ASize)
{
    if (ASize < 0)
        return E_INVALIDARG;
    return Guarded([&] {
        if (!FContainer->SetDataSize(ASize))
            return E_OUTOFMEMORY;
        // The bytes no longer match the file or the cached hash. After a failed resize both are
        // kept.
        FSourceFileName.clear();
        FHashCode = 0;
        return S_OK;
    });
}

Integer TORVOImageContainerAdapter::GetHashCode()
{
    // 0 marks a hash not yet computed; data whose checksum is really 0 is just hashed again on
    // each call. Code that changes the bytes through LockData must call ResetHashCode, or the old
    // value is returned.
    if (FHashCode == 0) {
        TNUXHashCRC32::TState state;
        TNUXHashCRC32::Initialize(state);
        FContainer->LockData();
        TNUXHashCRC32::Update(state, FContainer->GetDataPtr(), FContainer->GetDataSize());
        FContainer->UnlockData();
        FHashCode = state.Value;
    }
    // The same 32 bits as a signed number: a checksum of 0xFFFFFFFF is returned as -1.
    return Integer(FHashCode);
}

HRESULT TORVOImageContainerAdapter::ResetHashCode()
{
    FHashCode = 0;
    return S_OK;
}

// --- Helpers -------------------------------------------------------------------

UnicodeString TORVOImageHelper::GetFileName(IUnknown* AObject)
{
    TComPtr<IORVOString> name;
    // Works for image and container adapters that know their file, but a plain string object
    // passed in gives its own text as well. No object or no name gives an empty text.
    return AObject && Supports(AObject, name) ? IORVOStringToString(name.Get()) : UnicodeString();
}

TComPtr<IORVOImage> TORVOImageHelper::GetImage(IORVOImage* AImage, IORVOImageContainer* AContainer)
{
    TComPtr<IORVOImage> image(AImage);
    // An image passed in wins; otherwise the container's QueryInterface decodes one, and the
    // result stays nil if that fails.
    if (!image && AContainer)
        Supports(AContainer, image);
    return image;
}

TComPtr<IKUBImageContainer> TORVOImageContainerHelper::GetContainer(IUnknown* AContainer)
{
    TComPtr<IKUBImageContainer> container;
    // Nil gives nil, while an object that is not one of the native containers raises.
    if (AContainer && !Supports(AContainer, container))
        throw EInvalidGraphicOperation(u"TORVOImageContainerHelper.GetContainer");
    return container;
}

// Returns a container in each case; it stays empty when there is no image, no valid size or when
// saving fails, so callers must check its data size.
TComPtr<IKUBImageContainer> TORVOImageContainerHelper::GetContainer(IORVOImage* AImage, Integer AFormatID)
{
    TComPtr<IKUBImageContainer> container(New<TKUBImageContainer>());
    Integer width = 0, height = 0;
    if (!AImage || Failed(AImage->GetSize(&width, &height)) || width <= 0 || height <= 0)
        return container;
    // A negative id keeps the image's own format.
    const Integer format = AFormatID < 0 ? AImage->GetFormatID() : AFormatID;
    TMemoryStream* data = container->LockData();
    try {
        // By reference, because the stream belongs to the container and must survive this adapter.
        TComPtr<IORVOStream> stream(New<TORVOStreamAdapter>(static_cast<TStream*>(data), soReference));
        // Discards what was written before the failure, so that no half-encoded picture is left.
        if (Failed(AImage->SaveToStream(stream.Get(), format)))
            data->SetSize(0);
    } catch (...) {
        // The exception ends here on purpose of the empty-container rule, and control goes on to
        // UnlockData.
        data->SetSize(0);
    }
    container->UnlockData();
    return container;
}

Integer GetImageDPI(IUnknown* AImage)
{
    TComPtr<IORVODPIAware> aware;
    // Objects that do not report a resolution count as 96 DPI, the Windows standard.
    return AImage && Supports(AImage, aware) ? aware->GetDPI() : 96;
}

// --- Unit ----------------------------------------------------------------------

const TUnit ORVOCoreServicesAdaptersImagesUnit = {
    "ORVO.Core.Services.Adapters.Images",
    [] {
        // One creator serves both image interfaces, since the same class implements them.
        // CoreInstance must exist before this unit starts.
        auto image = [] { return TComPtr<IUnknown>(static_cast<IORVOImage*>(New<TORVOImageAdapter>())); };
        CoreInstance()->RegisterObject(IORVOImage::IID, image);
        CoreInstance()->RegisterObject(IORVOImage2::IID, image);
        CoreInstance()->RegisterObject(IORVOImageContainer::IID, [] {
            return TComPtr<IUnknown>(static_cast<IORVOImageContainer*>(New<TORVOImageContainerAdapter>()));
        });
    },
    nullptr,
};
