#include "NUX/Graphics/KUB.Images.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "NUX/Base/NUX.Utils.Clipboard.h"
#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "NUX/Base/NUX.Utils.Stream.h"
#include "platform/gfx/Codecs.h"
#include "platform/ole/Clipboard.h"
#include "platform/rtl/RtlMath.h"

IMPLEMENT_CLASS(TKUBImage, [](TClassBuilder<TKUBImage>& c) { c.Implements<IKUBImage>(); })
IMPLEMENT_CLASS(TKUBImageContainer, [](TClassBuilder<TKUBImageContainer>& c) { c.Implements<IKUBImageContainer>(); })

namespace {

constexpr TKUBImageFormatInfo FormatTable[] = {
    {u"image/jpeg", u".jpg", u"Jpeg Image (*.jpg)|*.jpg;"},
    {u"image/jpeg", u".jpeg", u"Jpeg Image (*.jpg)|*.jpg;"},
    {u"image/bmp", u".bmp", u"Bitmap Image (*.bmp)|*.bmp;"},
    {u"image/png", u".png", u"PNG Image (*.png)|*.png;"},
};

bool SameTextAscii(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

// The whole duration of fn under the lock.
template <class F>
auto WithLock(TNUXCriticalSection& lock, F&& fn)
{
    lock.Enter();
    try {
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

bool ReadExact(TStream* stream, void* buffer, Int64 count)
{
    return stream->Read(buffer, count) == count;
}

Integer BigEndian16(const Byte* p)
{
    return Integer(p[0]) << 8 | p[1];
}

Integer BigEndian32(const Byte* p)
{
    return Integer(Cardinal(p[0]) << 24 | Cardinal(p[1]) << 16 | Cardinal(p[2]) << 8 | p[3]);
}

Integer Little32(const Byte* p)
{
    return Integer(Cardinal(p[0]) | Cardinal(p[1]) << 8 | Cardinal(p[2]) << 16 | Cardinal(p[3]) << 24);
}

bool BmpDimensions(TStream* stream, TSize& size)
{
    Byte header[18];
    if (!ReadExact(stream, header, 18) || header[0] != 'B' || header[1] != 'M')
        return false;
    if (Little32(header + 14) == 12) {
        Byte core[4];
        if (!ReadExact(stream, core, 4))
            return false;
        size = {core[0] | core[1] << 8, core[2] | core[3] << 8};
        return true;
    }
    Byte info[40];
    if (!ReadExact(stream, info, 40))
        return false;
    size = {Little32(info), Little32(info + 4)};
    return true;
}

bool IsStartOfFrame(Byte marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool JpegDimensions(TStream* stream, TSize& size)
{
    for (;;) {
        Byte marker[2];
        if (!ReadExact(stream, marker, 2) || marker[0] != 0xFF)
            return false;
        if (marker[1] == 0xD8)
            continue;
        if (marker[1] == 0xD9 || marker[1] == 0xDA)
            return false;
        Byte length[2];
        if (!ReadExact(stream, length, 2))
            return false;
        const Integer segment = BigEndian16(length);
        // A length below its own two bytes would step back forever.
        if (segment < 2)
            return false;
        if (IsStartOfFrame(marker[1])) {
            Byte frame[5];
            if (!ReadExact(stream, frame, 5))
                return false;
            size = {BigEndian16(frame + 3), BigEndian16(frame + 1)};
            return true;
        }
        if (stream->Seek(segment - 2, soCurrent) < 0)
            return false;
    }
}

bool PngDimensions(TStream* stream, TSize& size)
{
    static constexpr Byte Signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Byte header[24];
    if (!ReadExact(stream, header, 24) || std::memcmp(header, Signature, 8) != 0 ||
        std::memcmp(header + 12, "IHDR", 4) != 0)
        return false;
    size = {BigEndian32(header + 16), BigEndian32(header + 20)};
    return true;
}

} // namespace

// --- TKUBImage -------------------------------------------------------------------------

TKUBImage::TKUBImage() : TKUBImage(New<TNUXGdiplusImage>()) {}
TKUBImage::TKUBImage(TNUXGdiplusImage* AData) : FData(AData) {}
TKUBImage::TKUBImage(TBitmap* ABitmap) : TKUBImage(New<TNUXGdiplusImage>(ABitmap, afPremultiplied)) {}
TKUBImage::TKUBImage(const UnicodeString& AFileName) : TKUBImage(New<TNUXGdiplusImage>(AFileName)) {}
TKUBImage::TKUBImage(TStream* AStream) : TKUBImage(New<TNUXGdiplusImage>(AStream)) {}

TKUBImage::TKUBImage(HINSTANCE AInstance, const UnicodeString& AName) : TKUBImage()
{
    TNUXBitmap bitmap;
    bitmap.LoadFromResource(AInstance, AName, RT_BITMAP);
    FData->LoadFromBitmap(&bitmap, afPremultiplied);
}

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

template <class F>
auto TKUBImage::Locked(F&& fn)
{
    return WithLock(FDataLock, std::forward<F>(fn));
}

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
        const int saved = SaveDC(DC);
        try {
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
        const TRect r = FData->ClientRect();
        return TSize{RectWidth(r), RectHeight(r)};
    });
}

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
    if (ABitmap->Empty())
        return;
    TImageData picture;
    picture.SetSize(ABitmap->Width(), ABitmap->Height());
    BITMAPINFO info{};
    InitBitmapInfoHeader32(info.bmiHeader, picture.Width, picture.Height);
    GetDIBits(ScreenCanvas()->Handle(), ABitmap->Handle(), 0, UINT(picture.Height), picture.Pixels.data(), &info,
              DIB_RGB_COLORS);
    ScreenCanvas()->Release();
    picture.HasAlpha = ABitmap->PixelFormat() == pf32bit;
    picture.BitCount = picture.HasAlpha ? 32 : 24;
    EncodeImage(picture, u"image/bmp", &FData);
    FData.SetPosition(0);
}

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
    TNUXFileStream stream(AFileName, fmOpenRead | fmShareDenyWrite);
    FData.CopyFrom(&stream, stream.Size());
    FData.SetPosition(0);
}

Int64 TKUBImageContainer::GetDataSize()
{
    return WithLock(FDataLock, [&] { return FData.Size(); });
}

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
        FData.SetSize(std::max<Int64>(AValue, 0));
        if (AValue > 0)
            std::memset(FData.Memory(), 0, size_t(AValue));
        return true;
    });
}

TMemoryStream* TKUBImageContainer::LockData()
{
    FDataLock.Enter();
    return &FData;
}

// --- TKUBImageFormatHelper -------------------------------------------------------------

TNUXImageFormat TKUBImageFormatHelper::GetFormat(const void* AData, Int64 ADataSize)
{
    if (!AData || ADataSize < 4)
        return ifUnknown;
    const Byte* p = static_cast<const Byte*>(AData);
    if (p[0] == 'B' && p[1] == 'M')
        return ifBMP;
    if (p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF)
        return ifJPEG;
    if (p[0] == 'G' && p[1] == 'I' && p[2] == 'F')
        return ifGIF;
    if (p[1] == 'P' && p[2] == 'N' && p[3] == 'G')
        return ifPNG;
    return ifUnknown;
}

TNUXImageFormat TKUBImageFormatHelper::GetFormat(IKUBImageContainer* AContainer)
{
    TMemoryStream* data = AContainer->LockData();
    const TNUXImageFormat format = GetFormat(data->Memory(), data->Size());
    AContainer->UnlockData();
    return format;
}

TNUXImageFormat TKUBImageFormatHelper::GetFormat(TStream* AStream)
{
    Byte head[4];
    const Int64 position = AStream->Position();
    const Int64 read = AStream->Read(head, 4);
    AStream->SetPosition(position);
    return GetFormat(head, read);
}

TNUXImageFormat TKUBImageFormatHelper::GetFormat(std::u16string_view AMimeType)
{
    for (TNUXImageFormat format : {ifBMP, ifGIF, ifJPEG, ifPNG})
        if (SameTextAscii(GetMimeType(format), AMimeType))
            return format;
    return ifUnknown;
}

UnicodeString TKUBImageFormatHelper::GetMimeType(TNUXImageFormat AFormat)
{
    switch (AFormat) {
    case ifBMP:
        return u"image/bmp";
    case ifGIF:
        return u"image/gif";
    case ifJPEG:
        return u"image/jpeg";
    case ifPNG:
        return u"image/png";
    default:
        return {};
    }
}

UnicodeString TKUBImageFormatHelper::GetMimeTypeOfExt(std::u16string_view AExt)
{
    for (const TKUBImageFormatInfo& info : FormatTable)
        if (SameTextAscii(info.Ext, AExt))
            return info.MimeType;
    return {};
}

UnicodeString TKUBImageFormatHelper::GetExt(TNUXImageFormat AFormat)
{
    switch (AFormat) {
    case ifBMP:
        return u".bmp";
    case ifGIF:
        return u".gif";
    case ifJPEG:
        return u".jpg";
    case ifPNG:
        return u".png";
    default:
        return {};
    }
}

bool TKUBImageFormatHelper::GetDialogFilter(std::u16string_view AMimeType, UnicodeString& AFilter,
                                            UnicodeString& AExt)
{
    for (const TKUBImageFormatInfo& info : FormatTable)
        if (SameTextAscii(info.MimeType, AMimeType)) {
            AFilter = info.DialogFilter;
            AExt = info.Ext;
            return true;
        }
    AFilter.clear();
    AExt.clear();
    return false;
}

bool TKUBImageFormatHelper::GetImageDimensions(TStream* AStream, TSize& ADimensions)
{
    return GetImageDimensions(AStream, GetFormat(AStream), ADimensions);
}

bool TKUBImageFormatHelper::GetImageDimensions(TStream* AStream, TNUXImageFormat AStreamFormat, TSize& ADimensions)
{
    const Int64 position = AStream->Position();
    bool result = false;
    try {
        switch (AStreamFormat) {
        case ifBMP:
            result = BmpDimensions(AStream, ADimensions);
            break;
        case ifJPEG:
            result = JpegDimensions(AStream, ADimensions);
            break;
        case ifPNG:
            result = PngDimensions(AStream, ADimensions);
            break;
        default:
            break;
        }
    } catch (const Exception&) {
        result = false;
    }
    AStream->SetPosition(position);
    return result;
}

// --- TKUBImageContainerHelper ----------------------------------------------------------

bool TKUBImageContainerHelper::Compare(IKUBImageContainer* AContainer1, IKUBImageContainer* AContainer2)
{
    if (!AContainer1 || !AContainer2 || AContainer1->GetDataSize() != AContainer2->GetDataSize())
        return false;
    TMemoryStream* a = AContainer1->LockData();
    TMemoryStream* b = AContainer2->LockData();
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
    if (AScale == 1 && RectIsZero(ACropMargins))
        return true;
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
            const TSize size = image->GetSize();
            image->SetSize({Integer(Round(AScale * size.cx)), Integer(Round(AScale * size.cy))});
        }
        // Encoded aside first, so that a failure leaves the old bytes.
        TMemoryStream encoded;
        image->SaveToStream(&encoded, format);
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
        if (Opened)
            CloseClipboard();
    }
    const bool Opened;
};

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
    return (CF_PNG && IsClipboardFormatAvailable(CF_PNG)) || IsClipboardFormatAvailable(CF_BITMAP);
}

void TKUBImageClipboardHelper::Paste(TComPtr<IKUBImageContainer>& AContainer)
{
    AContainer.Reset();
    TClipboardOpening clipboard;
    if (!clipboard.Opened)
        return;
    if (const HGLOBAL block = CF_PNG ? GetClipboardData(CF_PNG) : 0) {
        const TBytes bytes = GlobalBytes(block);
        AContainer = ContainerOf(bytes.data(), bytes.size());
        return;
    }
    const auto bitmap = HBITMAP(GetClipboardData(CF_BITMAP));
    BITMAP info{};
    if (!bitmap || !GetObject(bitmap, sizeof info, &info) || info.bmWidth <= 0 || info.bmHeight == 0)
        return;
    const Integer width = info.bmWidth, height = std::abs(info.bmHeight);
    // A copy: the clipboard keeps its own bitmap.
    BITMAPINFO header;
    TRGBColors colors;
    GetBitmapColors(bitmap, width, height, header, colors);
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
