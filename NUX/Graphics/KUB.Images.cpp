/*
 * Turns encoded picture bytes into decoded GDI+ images and back, guarding the data of each object
 * with its own lock. TKUBImage forwards calls to a TNUXGdiplusImage while holding that lock,
 * whereas a container hands out its stream through LockData and expects UnlockData afterwards.
 * Cropping or scaling a container decodes its bytes into a temporary TKUBImage, changes that and
 * writes the re-encoded result back. Pasting ends in a new container, filled from PNG data on the
 * clipboard or from a bitmap that is encoded as PNG first.
 */
#include "NUX/Graphics/KUB.Images.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "NUX/Base/NUX.Utils.Clipboard.h"
#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "NUX/Base/NUX.Utils.Stream.h"
#include "Common/Common.ImageHeaders.h"
#include "platform/gfx/Codecs.h"
#include "platform/ole/Clipboard.h"
#include "platform/rtl/RtlMath.h"

IMPLEMENT_CLASS(TKUBImage, [](TClassBuilder<TKUBImage>& c) { c.Implements<IKUBImage>(); })
IMPLEMENT_CLASS(TKUBImageContainer, [](TClassBuilder<TKUBImageContainer>& c) { c.Implements<IKUBImageContainer>(); })

namespace {

// The whole duration of fn under the lock.
template <class F>
auto WithLock(TNUXCriticalSection& lock, F&& fn)
{
    // Entered outside the try, so that a failure to enter does not run the Leave in the handler.
    lock.Enter();
    try {
        // A void result cannot be stored in a variable, hence the separate branch. In the other
        // branch the result is complete before the lock is left, so nothing of fn runs
        // unprotected.
        if constexpr (std::is_void_v<decltype(fn())>) {
            fn();
            lock.Leave();
        } else {
            auto result = fn();
            lock.Leave();
            return result;
        }
    } catch (...) {
        lock.Leave();
        throw;
    }
}

} // namespace

// --- TKUBImage -------------------------------------------------------------------------

TKUBImage::TKUBImage() : TKUBImage(New<TNUXGdiplusImage>()) {}
// Takes ownership of AData, which the destructor frees. The other constructors end up here,
// directly or through the default one.
TKUBImage::TKUBImage(TNUXGdiplusImage* AData) : FData(AData) {}
TKUBImage::TKUBImage(TBitmap* ABitmap) : TKUBImage(New<TNUXGdiplusImage>(ABitmap, afPremultiplied)) {}
TKUBImage::TKUBImage(const UnicodeString& AFileName) : TKUBImage(New<TNUXGdiplusImage>(AFileName)) {}
TKUBImage::TKUBImage(TStream* AStream) : TKUBImage(New<TNUXGdiplusImage>(AStream)) {}

// Delegating to the default constructor gives FData an image to load into. It also makes the
// object count as constructed, so if loading throws, the destructor runs and frees FData.
TKUBImage::TKUBImage(HINSTANCE AInstance, const UnicodeString& AName) : TKUBImage()
{
    TNUXBitmap bitmap;
    bitmap.LoadFromResource(AInstance, AName, RT_BITMAP);
    FData->LoadFromBitmap(&bitmap, afPremultiplied);
}

// The default constructor has already made an image, so the swap puts AData into FData and leaves
// that placeholder in the parameter. Free then disposes of the placeholder, not of the image
// passed in.
TKUBImage* TKUBImage::CreateOwned(TNUXGdiplusImage* AData)
{
    auto* image = New<TKUBImage>();
    std::swap(image->FData, AData);
    Free(AData);
    return image;
}

TKUBImage::~TKUBImage()
{
    Free(FData);
}

// Defined ahead of its first use because the return type is deduced from the body. Calling another
// locking method from inside fn would enter the same lock again.
template <class F>
auto TKUBImage::Locked(F&& fn)
{
    return WithLock(FDataLock, std::forward<F>(fn));
}

// The pixels are cloned under the lock, and the new object gets its own data and its own lock, so
// later changes to either image do not touch the other.
void TKUBImage::Clone(TComPtr<IKUBImage>& AImage)
{
    Locked([&] { AImage = TComPtr<IKUBImage>(CreateOwned(FData->Clone())); });
}

HBITMAP TKUBImage::CloneAsBitmap(TAlphaFormat AAlphaFormat)
{
    return Locked([&] { return FData->CloneAsBitmap(AAlphaFormat); });
}

void TKUBImage::Crop(const TRect& AMargins)
{
    Locked([&] { FData->Crop(AMargins); });
}

void TKUBImage::Draw(HDC DC, const TRect& R, TNUXFitMode AFitMode, TNUXStretchMode AStretchMode,
                     TGpInterpolationMode AQuality)
{
    Locked([&] {
        FData->SetStretchQuality(AQuality);
        // Remembers the caller's clip region, which is narrowed below. Both the normal and the
        // throwing exit restore it.
        const int saved = SaveDC(DC);
        try {
            // Keeps the drawing inside R even if the fit mode yields a picture rectangle larger
            // than R.
            IntersectClipRect(DC, R.Left, R.Top, R.Right, R.Bottom);
            const TRect picture = FitContentRect(R, FData->Width(), FData->Height(), true, AFitMode);
            FData->Draw(DC, picture, 255, AStretchMode == isTile);
        } catch (...) {
            RestoreDC(DC, saved);
            throw;
        }
        RestoreDC(DC, saved);
    });
}

void TKUBImage::LoadFromBitmap(HBITMAP ABitmap)
{
    Locked([&] { FData->LoadFromBitmap(ABitmap, 0); });
}

void TKUBImage::LoadFromBits(const TRGBQuad* ABits, Integer AWidth, Integer AHeight)
{
    Locked([&] { FData->LoadFromBits(ABits, AWidth, AHeight, afPremultiplied); });
}

void TKUBImage::LoadFromResource(HINSTANCE AInstance, const UnicodeString& AResName, const UnicodeString& AResType)
{
    Locked([&] { FData->LoadFromResource(AInstance, AResName, AResType); });
}

void TKUBImage::LoadFromStream(TStream* AStream)
{
    Locked([&] { FData->LoadFromStream(AStream); });
}

void TKUBImage::SaveToStream(TStream* AStream, TNUXImageFormat AFormat)
{
    Locked([&] {
        if (AFormat != ifUnknown)
            FData->SaveToStream(AStream, AFormat);
    });
}

TNUXImageFormat TKUBImage::GetFormat()
{
    return Locked([&] { return FData->Format(); });
}

TSize TKUBImage::GetSize()
{
    return Locked([&] {
        // Width and height come from one rectangle read under one lock, so they belong together
        // even if another thread resizes the image.
        const TRect r = FData->ClientRect();
        return TSize{RectWidth(r), RectHeight(r)};
    });
}

// Bicubic quality is set just for the resize. The former quality comes back on success and on
// failure, so a setting left by Draw survives.
void TKUBImage::SetSize(const TSize& AValue)
{
    Locked([&] {
        const TGpInterpolationMode previous = FData->StretchQuality();
        FData->SetStretchQuality(imHighQualityBicubic);
        try {
            FData->Resize(AValue.cx, AValue.cy);
        } catch (...) {
            FData->SetStretchQuality(previous);
            throw;
        }
        FData->SetStretchQuality(previous);
    });
}

// --- TKUBImageContainer ----------------------------------------------------------------

TKUBImageContainer::TKUBImageContainer(TBitmap* ABitmap)
{
    // An empty bitmap leaves FData without bytes, and GetDataSize then returns 0.
    if (ABitmap->Empty())
        return;
    TImageData picture;
    picture.SetSize(ABitmap->Width(), ABitmap->Height());
    BITMAPINFO info{};
    // The pixels are requested with 32 bits whatever the bitmap's own format is, so one buffer
    // layout serves them all.
    InitBitmapInfoHeader32(info.bmiHeader, picture.Width, picture.Height);
    GetDIBits(ScreenCanvas()->Handle(), ABitmap->Handle(), 0, UINT(picture.Height), picture.Pixels.data(), &info,
              DIB_RGB_COLORS);
    ScreenCanvas()->Release();
    // Only a pf32bit source is taken to carry alpha. A 16-bit bitmap, for example, is also read as
    // 32-bit pixels but is encoded with a bit count of 24.
    picture.HasAlpha = ABitmap->PixelFormat() == pf32bit;
    picture.BitCount = picture.HasAlpha ? 32 : 24;
    EncodeImage(picture, u"image/bmp", &FData);
    // Encoding leaves the position behind the written bytes; readers expect to start at the first
    // one.
    FData.SetPosition(0);
}

// Moves the position of AStream and does not put it back.
TKUBImageContainer::TKUBImageContainer(TStream* AStream)
{
    AStream->SetPosition(0);
    FData.CopyFrom(AStream, AStream->Size());
    FData.SetPosition(0);
}

TKUBImageContainer::TKUBImageContainer(std::string_view ABytes)
{
    FData.WriteBuffer(ABytes.data(), Int64(ABytes.size()));
    FData.SetPosition(0);
}

// With a stream of 100 bytes at position 40, 60 remain: an ASize of 60 is copied and 61 throws.
// Comparing against the difference avoids adding ASize to the position, a sum that could overflow
// for a huge ASize.
TKUBImageContainer::TKUBImageContainer(TStream* AStream, Int64 ASize)
{
    // The size comes from tags and files: the stream must hold it.
    if (ASize < 0 || ASize > AStream->Size() - AStream->Position())
        throw EReadError(SReadError);
    if (ASize > 0) // a count of 0 would copy the whole stream
        FData.CopyFrom(AStream, ASize);
    FData.SetPosition(0);
}

TKUBImageContainer::TKUBImageContainer(const UnicodeString& AFileName)
{
    // Other processes may read the file during the copy but not write to it. The file is closed on
    // return, as FData holds all its bytes.
    TNUXFileStream stream(AFileName, fmOpenRead | fmShareDenyWrite);
    FData.CopyFrom(&stream, stream.Size());
    FData.SetPosition(0);
}

Int64 TKUBImageContainer::GetDataSize()
{
    return WithLock(FDataLock, [&] { return FData.Size(); });
}

// Format and size are read under one lock and so describe the same bytes. The format is returned
// even when the dimensions cannot be read.
TNUXImageFormat TKUBImageContainer::GetInfo(TSize& ASize)
{
    return WithLock(FDataLock, [&] {
        FData.SetPosition(0);
        const TNUXImageFormat format = TKUBImageFormatHelper::GetFormat(&FData);
        if (!TKUBImageFormatHelper::GetImageDimensions(&FData, format, ASize))
            ASize = {0, 0};
        return format;
    });
}

bool TKUBImageContainer::SetDataSize(Int64 AValue)
{
    return WithLock(FDataLock, [&] {
        // A negative value counts as 0. The fill is then skipped, since size_t(-1) would be an
        // enormous length.
        FData.SetSize(std::max<Int64>(AValue, 0));
        if (AValue > 0)
            std::memset(FData.Memory(), 0, size_t(AValue));
        return true;
    });
}

// Returns with the lock held, so each call needs one UnlockData, also when an exception passes;
// otherwise other threads wait forever. The pointer is meant for use between the two calls only.
TMemoryStream* TKUBImageContainer::LockData()
{
    FDataLock.Enter();
    return &FData;
}

// --- TKUBImageFormatHelper -------------------------------------------------------------

TNUXImageFormat TKUBImageFormatHelper::GetFormat(const void* AData, Int64 ADataSize)
{
    // The shared header functions express formats as plain numbers. The casts here and in the
    // methods below rely on both numberings agreeing.
    return TNUXImageFormat(ImageFormatOfHeader(AData, ADataSize));
}

TNUXImageFormat TKUBImageFormatHelper::GetFormat(IKUBImageContainer* AContainer)
{
    TMemoryStream* data = AContainer->LockData();
    const TNUXImageFormat format = GetFormat(data->Memory(), data->Size());
    AContainer->UnlockData();
    return format;
}

TNUXImageFormat TKUBImageFormatHelper::GetFormat(TStream* AStream) { return TNUXImageFormat(ImageFormatAt(AStream)); }

TNUXImageFormat TKUBImageFormatHelper::GetFormat(std::u16string_view AMimeType)
{
    return TNUXImageFormat(ImageFormatOfMimeType(AMimeType));
}

UnicodeString TKUBImageFormatHelper::GetMimeType(TNUXImageFormat AFormat) { return ImageFormatMimeType(Byte(AFormat)); }

UnicodeString TKUBImageFormatHelper::GetMimeTypeOfExt(std::u16string_view AExt)
{
    const TImageDialogFormat* info = FindImageDialogFormatOfExt(AExt);
    return info ? info->MimeType : u"";
}

UnicodeString TKUBImageFormatHelper::GetExt(TNUXImageFormat AFormat) { return ImageFormatExt(Byte(AFormat)); }

// Both strings are set in either case: for an unknown MIME type they become empty and the result
// is false.
bool TKUBImageFormatHelper::GetDialogFilter(std::u16string_view AMimeType, UnicodeString& AFilter,
                                            UnicodeString& AExt)
{
    const TImageDialogFormat* info = FindImageDialogFormat(AMimeType);
    AFilter = info ? info->DialogFilter : u"";
    AExt = info ? info->Ext : u"";
    return info != nullptr;
}

bool TKUBImageFormatHelper::GetImageDimensions(TStream* AStream, TSize& ADimensions)
{
    // Detecting the format leaves the position alone, so the header is then read from the same
    // place.
    return GetImageDimensions(AStream, GetFormat(AStream), ADimensions);
}

bool TKUBImageFormatHelper::GetImageDimensions(TStream* AStream, TNUXImageFormat AStreamFormat, TSize& ADimensions)
{
    return ReadImageHeaderSize(AStream, Byte(AStreamFormat), ADimensions);
}

// --- TKUBImageContainerHelper ----------------------------------------------------------

bool TKUBImageContainerHelper::Compare(IKUBImageContainer* AContainer1, IKUBImageContainer* AContainer2)
{
    // Different sizes are settled here without holding both locks at once.
    if (!AContainer1 || !AContainer2 || AContainer1->GetDataSize() != AContainer2->GetDataSize())
        return false;
    TMemoryStream* a = AContainer1->LockData();
    TMemoryStream* b = AContainer2->LockData();
    // The sizes are compared again because another thread may have changed one between the first
    // check and the locks. This also keeps memcmp within both buffers.
    const bool same = a->Size() == b->Size() && std::memcmp(a->Memory(), b->Memory(), size_t(a->Size())) == 0;
    AContainer2->UnlockData();
    AContainer1->UnlockData();
    return same;
}

bool TKUBImageContainerHelper::CropAndResize(IKUBImageContainer* AContainer, const TRect& ACropMargins,
                                             Double AScale)
{
    if (!AContainer)
        return false;
    // Nothing to change: returning here spares a lossy format such as JPEG a needless second
    // encoding.
    if (AScale == 1 && RectIsZero(ACropMargins))
        return true;
    // Held until the new bytes are in place, so other threads that use the lock see either the old
    // picture or the new one.
    TMemoryStream* data = AContainer->LockData();
    try {
        const TNUXImageFormat format = TKUBImageFormatHelper::GetFormat(data->Memory(), data->Size());
        // Nothing to encode it back with: the picture stays as it is.
        if (format == ifUnknown) {
            AContainer->UnlockData();
            return false;
        }
        data->SetPosition(0);
        TComPtr<IKUBImage> image(New<TKUBImage>(data));
        if (!RectIsZero(ACropMargins))
            image->Crop(ACropMargins);
        if (AScale != 1) {
            // Read after the crop, so the scale applies to what is left: 300 x 200 at 0.5 becomes
            // 150 x 100.
            const TSize size = image->GetSize();
            image->SetSize({Integer(Round(AScale * size.cx)), Integer(Round(AScale * size.cy))});
        }
        // Encoded aside first, so that a failure leaves the old bytes.
        TMemoryStream encoded;
        image->SaveToStream(&encoded, format);
        // The bytes go into the existing stream, since the container owns it and LockData hands
        // out its address.
        data->SetSize(encoded.Size());
        std::memcpy(data->Memory(), encoded.Memory(), size_t(encoded.Size()));
        data->SetPosition(0);
    } catch (...) {
        AContainer->UnlockData();
        throw;
    }
    AContainer->UnlockData();
    return true;
}

// --- TKUBImageClipboardHelper ------------------------------------------------------

namespace {
// Holds the clipboard open for one scope; Opened is false when another
// thread has it.
struct TClipboardOpening {
    TClipboardOpening() : Opened(OpenClipboard(0)) {}
    ~TClipboardOpening()
    {
        // Only an opening that succeeded is closed, so every early return in Copy and Paste is
        // covered.
        if (Opened)
            CloseClipboard();
    }
    const bool Opened;
};

// The container constructor rewinds the stream and copies it whole, so neither the local stream
// nor AData has to outlive this call.
TKUBImageContainer* ContainerOf(const void* AData, size_t ASize)
{
    TMemoryStream stream;
    stream.WriteBuffer(AData, Int64(ASize));
    return New<TKUBImageContainer>(&stream);
}
} // namespace

void TKUBImageClipboardHelper::Copy(IKUBImage* AImage)
{
    TClipboardOpening clipboard;
    if (!clipboard.Opened)
        return;
    EmptyClipboard();
    // Once SetClipboardData succeeds the system owns the handle and it must not be deleted. If it
    // fails, the handle is still ours to free; the same holds for the PNG block below.
    if (const HBITMAP bitmap = AImage->CloneAsBitmap(afPremultiplied); bitmap && !SetClipboardData(CF_BITMAP, bitmap))
        DeleteObject(bitmap);
    TMemoryStream png;
    AImage->SaveToStream(&png, ifPNG);
    const HGLOBAL block = GlobalAllocFromData(png.Memory(), SIZE_T(png.Size()));
    if (block && !SetClipboardData(CF_PNG, block))
        GlobalFree(block);
}

bool TKUBImageClipboardHelper::CanPaste()
{
    // A CF_PNG of 0 means there is no such format to ask for, so only the bitmap counts.
    return (CF_PNG && IsClipboardFormatAvailable(CF_PNG)) || IsClipboardFormatAvailable(CF_BITMAP);
}

void TKUBImageClipboardHelper::Paste(TComPtr<IKUBImageContainer>& AContainer)
{
    AContainer.Reset();
    TClipboardOpening clipboard;
    if (!clipboard.Opened)
        return;
    // PNG comes first because it keeps the alpha channel as encoded. The block belongs to the
    // clipboard, so its bytes are copied while the clipboard is still open.
    if (const HGLOBAL block = CF_PNG ? GetClipboardData(CF_PNG) : 0) {
        const TBytes bytes = GlobalBytes(block);
        AContainer = ContainerOf(bytes.data(), bytes.size());
        return;
    }
    const auto bitmap = HBITMAP(GetClipboardData(CF_BITMAP));
    BITMAP info{};
    if (!bitmap || !GetObject(bitmap, sizeof info, &info) || info.bmWidth <= 0 || info.bmHeight == 0)
        return;
    // A negative height gives the row count by its absolute value: -200 means 200 rows.
    const Integer width = info.bmWidth, height = std::abs(info.bmHeight);
    // A copy: the clipboard keeps its own bitmap.
    BITMAPINFO header;
    TRGBColors colors;
    GetBitmapColors(bitmap, width, height, header, colors);
    // GetBitmapColors returns no colours on failure, and its direct path takes the size from the
    // bitmap itself. Either way a count that does not match width times height must not reach
    // LoadFromBits.
    if (colors.size() != size_t(width) * size_t(height))
        return;
    // Bitmaps of other programs mostly leave the alpha of 32-bit pixels at 0;
    // taken as premultiplied they would vanish, so such a picture is opaque.
    if (std::all_of(colors.begin(), colors.end(), [](const TRGBQuad& c) { return c.rgbReserved == 0; }))
        for (TRGBQuad& c : colors)
            c.rgbReserved = 255;
    TNUXGdiplusImage image;
    image.LoadFromBits(colors.data(), width, height, afPremultiplied);
    TMemoryStream png;
    image.SaveToStream(&png, ifPNG);
    AContainer = ContainerOf(png.Memory(), size_t(png.Size()));
}
