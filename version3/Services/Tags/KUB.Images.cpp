/*
 * Holds album art either decoded, on top of a GDI+ image, or as encoded bytes, and recognises a
 * format from the first bytes. The decoded form keeps its format in FFormat, apart from the image,
 * because a loaded JPEG is turned into a bitmap and must still be known as a JPEG. The container
 * decodes nothing: its format and size come from the header, through helpers that pass the work on
 * to the shared image header functions.
 */
#include "version3/Services/Tags/KUB.Images.h"

#include <cstring>

#include "Common/Common.ImageHeaders.h"
#include "platform/gfx/DC.h"
#include "platform/rtl/Exceptions.h"
#include "version3/NUX/NUX.StreamUtils.h"

namespace v3 {

IMPLEMENT_CLASS(TKUBImage, [](TClassBuilder<TKUBImage>& c) { c.Implements<IKUBImage>(); })
IMPLEMENT_CLASS(TKUBImageContainer, [](TClassBuilder<TKUBImageContainer>& c) { c.Implements<IKUBImageContainer>(); })

Integer KUBImageSaveCode(TKUBImageFormat AFormat)
{
    switch (AFormat) {
    case kifBMP: return gifBMP;
    case kifGIF: return gifGIF;
    case kifJPEG: return gifJPEG;
    case kifPNG: return gifPNG;
    default: return -1;
    }
}

// --- TKUBImage -----------------------------------------------------------------

TKUBImage::TKUBImage() : FImage(std::make_unique<TNUXGdiplusImage>()) {}

TKUBImage::TKUBImage(TStream* AStream) : TKUBImage() { LoadFromStream(AStream); }

// Without an image a new empty one is made, so FImage is not null and the other methods use it
// unchecked.
TKUBImage::TKUBImage(TNUXGdiplusImage* AImage) : FImage(AImage ? AImage : new TNUXGdiplusImage) { TakeFormat(); }

// The reverse of KUBImageSaveCode: an image in a format other than these four can be held and
// drawn, but counts as kifUnknown.
void TKUBImage::TakeFormat()
{
    Integer raw = -1;
    if (!FImage->GetFormat(raw))
        raw = -1;
    switch (raw) {
    case gifBMP: FFormat = kifBMP; break;
    case gifGIF: FFormat = kifGIF; break;
    case gifJPEG: FFormat = kifJPEG; break;
    case gifPNG: FFormat = kifPNG; break;
    default: FFormat = kifUnknown; break;
    }
}

bool TKUBImage::LoadFromStream(TStream* AStream)
{
    if (!FImage->LoadFromStream(AStream)) {
        FFormat = kifUnknown;
        return false;
    }
    // Read before the conversion below, so FFormat keeps the format that was loaded, whatever the
    // converted image reports.
    TakeFormat();
    // Drawn once at its own size, so the image holds its pixels rather than
    // its source's data.
    if (FFormat == kifJPEG)
        FImage->ConvertToBitmap();
    return true;
}

bool TKUBImage::SaveToStream(TStream* AStream, TKUBImageFormat AFormat)
{
    const Integer code = KUBImageSaveCode(AFormat);
    return code >= 0 && FImage->SaveToStream(AStream, code);
}

TComPtr<IKUBImage> TKUBImage::Clone()
{
    // The new object owns the copied image. Its constructor asks that image for a format, which
    // may differ after a JPEG's conversion, so FFormat is then copied over.
    auto* clone = New<TKUBImage>(FImage->Clone());
    clone->FFormat = FFormat;
    return TComPtr<IKUBImage>(static_cast<IKUBImage*>(clone));
}

void TKUBImage::Draw(HDC DC, const TRect& R, InterpolationMode AInterpolation, bool ASmooth, TNUXFitMode AFitMode)
{
    const TSize size = GetSize();
    GpGraphics* graphics = nullptr;
    // The clip to R is set before the graphics object is made and undone by RestoreDC, also when
    // GDI+ gives no graphics and nothing is drawn.
    const int saved = SaveDC(DC);
    IntersectClipRect(DC, R.Left, R.Top, R.Right, R.Bottom);
    if (GdipCreateFromHDC(DC, &graphics) == Ok) {
        GdipSetSmoothingMode(graphics, ASmooth ? SmoothingModeAntiAlias : SmoothingModeDefault);
        // The mode is a setting of the image itself, so it is put back for later drawing.
        const InterpolationMode previous = FImage->InterpolationMode;
        FImage->InterpolationMode = AInterpolation;
        FImage->Draw(graphics, FitContentRect(R, size.cx, size.cy, true, AFitMode), 255, false);
        FImage->InterpolationMode = previous;
        GdipDeleteGraphics(graphics);
    }
    RestoreDC(DC, saved);
}

TSize TKUBImage::GetSize() { return {FImage->GetWidth(), FImage->GetHeight()}; }

void TKUBImage::Resize(Integer AWidth, Integer AHeight)
{
    // Resampling loses detail, so an image already at the size is left as it is.
    if (GetSize() == TSize{AWidth, AHeight})
        return;
    const InterpolationMode previous = FImage->InterpolationMode;
    FImage->InterpolationMode = InterpolationModeHighQualityBicubic;
    FImage->Resize(AWidth, AHeight);
    FImage->InterpolationMode = previous;
}

// --- TKUBImageContainer --------------------------------------------------------

TKUBImageContainer::TKUBImageContainer(TStream* AStream) { StreamCopyAll(&FData, AStream); }

TKUBImageContainer::TKUBImageContainer(TStream* AStream, Int64 ASize)
{
    // Sizes come from tags: nothing is allocated for more than the stream has.
    if (ASize < 0 || ASize > AStream->Size() - AStream->Position())
        throw EReadError(SReadError);
    // Copies from the current position: a stream of 100 bytes at position 40 allows an ASize of up
    // to 60.
    StreamCopy(&FData, AStream, ASize);
}

TKUBImageFormat TKUBImageContainer::GetInfo(TSize& ASize)
{
    // The helpers read at the stream's position, and users of GetData share that position and may
    // have moved it.
    FData.SetPosition(0);
    const TKUBImageFormat format = TKUBImageFormatHelper::GetFormat(&FData);
    if (!TKUBImageFormatHelper::GetSize(&FData, format, ASize))
        ASize = {0, 0};
    return format;
}

// --- Helpers -------------------------------------------------------------------

TKUBImageFormat TKUBImageFormatHelper::GetFormat(const void* AData, Int64 ALength)
{
    // The cast needs the header function to number its formats as TKUBImageFormat does.
    return TKUBImageFormat(ImageFormatOfHeader(AData, ALength));
}

TKUBImageFormat TKUBImageFormatHelper::GetFormat(IKUBImageContainer* AContainer)
{
    return AContainer ? GetFormat(AContainer->GetDataPtr(), AContainer->GetDataSize()) : kifUnknown;
}

TKUBImageFormat TKUBImageFormatHelper::GetFormat(TStream* AStream) { return TKUBImageFormat(ImageFormatAt(AStream)); }

UnicodeString TKUBImageFormatHelper::GetMimeType(TKUBImageFormat AFormat) { return ImageFormatMimeType(AFormat); }

UnicodeString TKUBImageFormatHelper::GetExt(TKUBImageFormat AFormat) { return ImageFormatExt(AFormat); }

bool TKUBImageFormatHelper::GetDialogFilter(std::u16string_view AMimeType, UnicodeString& AFilterRow,
                                            UnicodeString& AExt)
{
    const TImageDialogFormat* row = FindImageDialogFormat(AMimeType);
    AFilterRow = row ? row->DialogFilter : u"";
    AExt = row ? row->Ext : u"";
    return row != nullptr;
}

bool TKUBImageFormatHelper::GetSize(TStream* AStream, TKUBImageFormat AFormat, TSize& ASize)
{
    return ReadImageHeaderSize(AStream, AFormat, ASize);
}

bool TKUBImageContainerHelper::Compare(IKUBImageContainer* A, IKUBImageContainer* B)
{
    // Two empty containers are equal, without memcmp being given their pointers; a null is equal
    // to nothing, not even to another null.
    return A && B && A->GetDataSize() == B->GetDataSize() &&
           (A->GetDataSize() == 0 || std::memcmp(A->GetDataPtr(), B->GetDataPtr(), size_t(A->GetDataSize())) == 0);
}

} // namespace v3
