/*
 * Loads pictures through GDI+ from a bitmap, a stream or a file, then draws, converts or saves
 * them. Each successful load ends in SetImage, which takes over the native image, records its size
 * and creates fresh attributes; a failed load leaves the object empty, a state the drawing,
 * converting and saving methods test for. Draw wraps a DC in a canvas and hands over to DrawRect,
 * and ToSizedBitmap uses the same path on a memory DC. The session behind GdiPlusAvailable has to
 * be running before other GDI+ calls, so loads and canvases ask for it first.
 */
#include "version2/Toolkit/DrelvoGDIPlus.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/rtl/StringUtils.h"
#include "version2/Toolkit/ORVOUtils.h"

namespace v2 {

IMPLEMENT_CLASS(TDrelvoGDIPlusImage)

namespace {

// Started once for the process, shut down at its end.
class TGdiPlusSession {
public:
    TGdiPlusSession() { FAvailable = GdiplusStartup(&FToken) == Ok; }
    ~TGdiPlusSession()
    {
        // A token exists only after a successful start, so a failed session has nothing to shut
        // down.
        if (FAvailable)
            GdiplusShutdown(FToken);
    }
    bool Available() const { return FAvailable; }

private:
    UINT_PTR FToken = 0;
    bool FAvailable = false;
};

bool GdiPlusAvailable()
{
    // Built on the first call and kept, so a failed start is remembered and not tried again.
    static const TGdiPlusSession session;
    return session.Available();
}

// Indexed by the gf constants, so the order must match them: gfPNG is 1 and finds image/png.
constexpr const char16_t* FormatMimeTypes[] = {u"image/bmp", u"image/png", u"image/gif", u"image/jpeg",
                                               u"image/tiff"};

} // namespace

CLSID DrelvoGDIPlusEncoder(Integer AFormat)
{
    UINT count = 0, size = 0;
    // The range test also protects the index into FormatMimeTypes below.
    if (AFormat < 0 || AFormat > gfTIFF || GdipGetImageEncodersSize(&count, &size) != Ok || count == 0)
        return CLSID{};
    std::vector<ImageCodecInfo> encoders(count);
    if (GdipGetImageEncoders(count, size, encoders.data()) != Ok)
        return CLSID{};
    for (const ImageCodecInfo& e : encoders)
        if (e.MimeType && SameText(e.MimeType, FormatMimeTypes[AFormat]))
            return e.Clsid;
    return CLSID{};
}

TDrelvoGDIPlusCanvas::TDrelvoGDIPlusCanvas(HDC DC)
{
    // A failure leaves Graphics() null, which DrawRect takes as nothing to draw on.
    if (GdiPlusAvailable() && GdipCreateFromHDC(DC, &FGraphics) != Ok)
        FGraphics = nullptr;
}

TDrelvoGDIPlusCanvas::~TDrelvoGDIPlusCanvas()
{
    if (FGraphics)
        GdipDeleteGraphics(FGraphics);
}

TDrelvoGDIPlusImageAttributes::TDrelvoGDIPlusImageAttributes()
{
    if (GdipCreateImageAttributes(&FAttributes) != Ok)
        FAttributes = nullptr;
}

TDrelvoGDIPlusImageAttributes::~TDrelvoGDIPlusImageAttributes()
{
    if (FAttributes)
        GdipDisposeImageAttributes(FAttributes);
}

void TDrelvoGDIPlusImageAttributes::SetOpacity(Single AValue)
{
    // Out-of-range values are pulled in before the comparison, so 1.5 on an opaque image counts as
    // 1 and changes nothing.
    const Single value = std::clamp(AValue, 0.0f, 1.0f);
    if (value == FOpacity || !FAttributes)
        return;
    ColorMatrix matrix;
    for (int i = 0; i < 5; ++i)
        matrix.m[i][i] = 1;
    // This entry is the factor for alpha: 0.5 turns an alpha of 200 into 100.
    matrix.m[3][3] = value;
    if (GdipSetImageAttributesColorMatrix(FAttributes, ColorAdjustTypeBitmap, 1, &matrix, nullptr,
                                          ColorMatrixFlagsDefault) == Ok)
        FOpacity = value;
}

TDrelvoGDIPlusImage::TDrelvoGDIPlusImage(HBITMAP ABitmap, HPALETTE APalette)
{
    GpBitmap* image = nullptr;
    if (GdiPlusAvailable() && GdipCreateBitmapFromHBITMAP(ABitmap, APalette, &image) == Ok)
        SetImage(image);
}

TDrelvoGDIPlusImage::TDrelvoGDIPlusImage(TBitmap* AGraphic, bool AForceOpaque)
{
    // Formats without alpha can go through the handle, with the palette for indexed colours.
    if (AGraphic->PixelFormat() != pf32bit) {
        GpBitmap* image = nullptr;
        if (GdiPlusAvailable() && GdipCreateBitmapFromHBITMAP(AGraphic->Handle(), AGraphic->Palette(), &image) == Ok)
            SetImage(image);
        return;
    }
    // GdipCreateBitmapFromHBITMAP does not carry alpha over, so 32-bit pixels are read out and set
    // one by one.
    TMyPixels pixels;
    GpBitmap* image = nullptr;
    if (!GdiPlusAvailable() || !GetGraphicPixels(AGraphic, true, pixels) ||
        GdipCreateBitmapFromScan0(AGraphic->Width(), AGraphic->Height(), 0, PixelFormat32bppPARGB, nullptr, &image) !=
            Ok)
        return;
    for (Integer y = 0; y < AGraphic->Height(); ++y)
        for (Integer x = 0; x < AGraphic->Width(); ++x) {
            const TMyPixel& p = pixels[size_t(y) * size_t(AGraphic->Width()) + size_t(x)];
            const ARGB alpha = AForceOpaque ? 255 : p.rgbReserved;
            // Packed as alpha, red, green, blue from the top byte down: opaque red is 0xFFFF0000.
            GdipBitmapSetPixel(image, x, y, alpha << 24 | ARGB(p.rgbRed) << 16 | ARGB(p.rgbGreen) << 8 | p.rgbBlue);
        }
    SetImage(image);
}

TDrelvoGDIPlusImage::TDrelvoGDIPlusImage(TStream* AStream)
{
    LoadFromStream(AStream);
}

TDrelvoGDIPlusImage::TDrelvoGDIPlusImage(const UnicodeString& AFileName)
{
    TFileStreamW file(AFileName, fmOpenRead | fmShareDenyNone);
    // The file may close on return because LoadFromStream works on its own copy of the bytes.
    if (file.Handle() >= 0)
        LoadFromStream(&file);
}

TDrelvoGDIPlusImage::~TDrelvoGDIPlusImage()
{
    Clear();
}

void TDrelvoGDIPlusImage::LoadFromStream(TStream* AStream)
{
    if (!GdiPlusAvailable())
        return;
    const Int64 size = AStream->Size();
    // GDI+ may go on reading from the stream while the image lives, so it gets a private copy that
    // the object can keep.
    auto data = std::make_unique<TMemoryStream>();
    if (size > 0) {
        data->SetSize(size);
        // The second SetSize trims the copy to what was read: from position 400 of a 1000-byte
        // stream only 600 bytes remain.
        data->SetSize(AStream->Read(data->Memory(), size));
    }
    GpBitmap* image = nullptr;
    if (GdipCreateBitmapFromStream(data.get(), &image) != Ok)
        return;
    FData = std::move(data);
    SetImage(image);
}

// Takes ownership of AImage without releasing an earlier one, so the object must be empty when
// this is called.
void TDrelvoGDIPlusImage::SetImage(GpBitmap* AImage)
{
    FImage = AImage;
    REAL w = 0, h = 0;
    GdipGetImageDimension(FImage, &w, &h);
    FWidth = Integer(std::nearbyint(w));
    FHeight = Integer(std::nearbyint(h));
    FAttributes = std::make_unique<TDrelvoGDIPlusImageAttributes>();
}

void TDrelvoGDIPlusImage::Clear()
{
    // The image goes before FData, since it may still refer to that stream.
    if (FImage)
        GdipDisposeImage(FImage);
    FImage = nullptr;
    FData.reset();
    FAttributes.reset();
    FWidth = FHeight = 0;
}

void TDrelvoGDIPlusImage::Draw(HDC DC, const TRect& ADest)
{
    TDrelvoGDIPlusCanvas canvas(DC);
    DrawRect(canvas, ADest, GetClientRect());
}

void TDrelvoGDIPlusImage::DrawRect(TDrelvoGDIPlusCanvas& ACanvas, const TRect& ADest, const TRect& ASrc)
{
    if (IsEmpty() || IsEmptyRect(ADest) || !ACanvas.Graphics())
        return;
    TRect dest = ADest, src = ASrc;
    if (Proportional) {
        Integer w = RectWidth(dest), h = RectHeight(dest);
        // A 200x100 source in a 100x100 target becomes 100x50, and RectCenter then puts it 25
        // pixels down.
        FitSize(w, h, RectWidth(src), RectHeight(src));
        dest = RectCenter(dest, w, h);
    }
    // Enlarging must not smear the pixels beyond the source's edge.
    if (RectWidth(src) < RectWidth(dest))
        --src.Right;
    if (RectHeight(src) < RectHeight(dest))
        --src.Bottom;
    GdipDrawImageRectRectI(ACanvas.Graphics(), FImage, dest.Left, dest.Top, RectWidth(dest), RectHeight(dest), src.Left,
                           src.Top, RectWidth(src), RectHeight(src), UnitPixel, FAttributes->Handle());
}

// Each successful call must be paired with UnlockBits; the null rectangle means the whole image.
bool TDrelvoGDIPlusImage::LockBits(BitmapData& AData)
{
    PixelFormat format = 0;
    return FImage && GdipGetImagePixelFormat(FImage, &format) == Ok &&
           GdipBitmapLockBits(FImage, nullptr, ImageLockModeRead, format, &AData) == Ok;
}

void TDrelvoGDIPlusImage::UnlockBits(BitmapData& AData)
{
    GdipBitmapUnlockBits(FImage, &AData);
}

HBITMAP TDrelvoGDIPlusImage::ToBitmapHandle()
{
    PixelFormat format = 0;
    if (IsEmpty() || GdipGetImagePixelFormat(FImage, &format) != Ok)
        return 0;
    // These three formats all use four bytes per pixel and can be copied row by row with the
    // fourth byte intact. Other formats are left to GDI+ to convert.
    if (format != PixelFormat32bppRGB && format != PixelFormat32bppPARGB && format != PixelFormat32bppARGB) {
        HBITMAP converted = 0;
        return GdipCreateHBITMAPFromBitmap(FImage, &converted, 0) == Ok ? converted : 0;
    }
    BitmapData data;
    if (!LockBits(data))
        return 0;
    BITMAPINFO info{};
    // The negative height makes the DIB top-down, the row order in which the locked data is
    // walked.
    info.bmiHeader = InitBitmapInfoHeader32(Integer(data.Width), -Integer(data.Height));
    Byte* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(0, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits));
    // 32-bit DIB rows need no padding, so the target advances by Width * 4, while the source
    // follows its own signed Stride.
    if (bitmap)
        for (UINT y = 0; y < data.Height; ++y)
            std::memcpy(bits + size_t(y) * data.Width * 4, static_cast<const Byte*>(data.Scan0) + Int64(y) * data.Stride,
                        size_t(data.Width) * 4);
    // Reached with or without a DIB, so the lock is released either way.
    UnlockBits(data);
    return bitmap;
}

HBITMAP TDrelvoGDIPlusImage::ToSizedBitmap(Integer AWidth, Integer AHeight, bool AFit)
{
    if (IsEmpty())
        return 0;
    // The requested size becomes a frame to fit in: 100x100 for a 400x200 picture gives 100x50. A
    // zero width or height selects the picture's own size.
    if (AFit)
        FitSize(AWidth, AHeight, FWidth, FHeight);
    HBITMAP bitmap = CreateCompatibleBitmap(0, AWidth, AHeight);
    if (!bitmap)
        return 0;
    HDC DC = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(DC, bitmap);
    Draw(DC, {0, 0, AWidth, AHeight});
    // The bitmap must leave the DC before the caller can use or delete it.
    SelectObject(DC, old);
    DeleteDC(DC);
    return bitmap;
}

bool TDrelvoGDIPlusImage::SaveToFile(const UnicodeString& AFileName, Integer AFormat)
{
    TFileStreamW file(AFileName, WideFileModeCreate);
    return file.Handle() >= 0 && SaveToStream(&file, AFormat);
}

bool TDrelvoGDIPlusImage::SaveToStream(TStream* AStream, Integer AFormat)
{
    const CLSID encoder = DrelvoGDIPlusEncoder(AFormat);
    return !IsEmpty() && GdipSaveImageToStream(FImage, AStream, &encoder, nullptr) == Ok;
}

// A file that gives no picture ends in 0 here; otherwise the caller owns the handle, which
// outlives the local image.
HBITMAP LoadImageAsBitmap(const UnicodeString& AFileName, Integer AWidth, Integer AHeight, bool AFit)
{
    TDrelvoGDIPlusImage image(AFileName);
    return image.ToSizedBitmap(AWidth, AHeight, AFit);
}

} // namespace v2
