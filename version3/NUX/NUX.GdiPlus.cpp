/*
 * Decodes pictures into GDI+ images, draws them stretched, tiled or with alpha, converts them to
 * GDI bitmaps, and fills or frames shapes with ARGB colours. A mutex-guarded reference count
 * starts and stops GDI+, which has to be running while images and graphics are in use. An image
 * object owns one GpImage handle, null when empty; loading and resizing drop the old one through
 * SetHandle. The Draw overloads lead from a device context to a GpGraphics and end in GpDrawImage,
 * which picks a single draw, a texture fill or a loop over tiles. Small scope structs own
 * short-lived graphics and images, so early returns release them.
 */
#include "version3/NUX/NUX.GdiPlus.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/classes/Resources.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/Region.h"
#include "platform/rtl/Geometry.h"
#include "platform/rtl/StringUtils.h"
#include "version3/NUX/NUX.FileUtils.h"
#include "version3/NUX/NUX.Geometry.h"
#include "version3/NUX/NUX.StreamUtils.h"

namespace v3 {

IMPLEMENT_CLASS(TNUXGdiplusObject)
IMPLEMENT_CLASS(TNUXGdiplusImage)

namespace {

// Guards the count, the flag and the token below, which have to change together.
std::mutex GGdiplusMutex;
Integer GGdiplusReferences = 0;
bool GGdiplusStarted = false;
// Written by the start and handed back at shutdown; it has a meaning only while GGdiplusStarted is
// true.
UINT_PTR GGdiplusToken = 0;

// Indexed by gifBMP to gifJPEG (0 to 3), so the order here must follow those constants.
const char16_t* const EncoderMimeTypes[] = {u"image/bmp", u"image/png", u"image/gif", u"image/jpeg"};

// Owners of GDI+ objects for one call.
struct TGraphicsScope {
    GpGraphics* Graphics = nullptr;
    // Graphics stays null when there is nothing to draw on, so users of the scope test it before
    // drawing.
    explicit TGraphicsScope(HDC DC) { GdipCreateFromHDC(DC, &Graphics); }
    explicit TGraphicsScope(GpImage* AImage) { GdipGetImageGraphicsContext(AImage, &Graphics); }
    ~TGraphicsScope()
    {
        if (Graphics)
            GdipDeleteGraphics(Graphics);
    }
};

struct TImageScope {
    GpImage* Image = nullptr;
    ~TImageScope()
    {
        if (Image)
            GdipDisposeImage(Image);
    }
    // Gives up ownership: the member becomes null, and the destructor then leaves the returned
    // image alone.
    GpImage* Release() { return std::exchange(Image, nullptr); }
};

void DrawRect(GpGraphics* AGraphics, GpImage* AImage, const TRect& R, const TRect& ASource,
              const GpImageAttributes* AAttributes)
{
    // UnitPixel makes the source rectangle count in image pixels. Null attributes draw the colours
    // unchanged.
    GdipDrawImageRectRectI(AGraphics, AImage, R.Left, R.Top, R.Width(), R.Height(), ASource.Left, ASource.Top,
                           ASource.Width(), ASource.Height(), UnitPixel, AAttributes);
}

// The source part tiled by a texture brush over a temporary bitmap of R's
// size, which is drawn at R; false when a step fails.
bool FillTiledByTexture(GpGraphics* AGraphics, GpImage* AImage, const TRect& R, const TRect& ASource)
{
    TImageScope part, fill;
    part.Image = GpCreateBitmap32(ASource.Width(), ASource.Height());
    fill.Image = GpCreateBitmap32(R.Width(), R.Height());
    if (!part.Image || !fill.Image)
        return false;
    {
        // The inner block ends the graphics on the part before a texture is made from that bitmap.
        TGraphicsScope g(part.Image);
        if (!g.Graphics)
            return false;
        DrawRect(g.Graphics, AImage, {0, 0, ASource.Width(), ASource.Height()}, ASource, nullptr);
    }
    GpTexture* texture = nullptr;
    if (GdipCreateTexture(part.Image, WrapModeTile, &texture) != Ok)
        return false;
    bool filled = false;
    {
        // The brush must outlive this graphics, and the graphics must be gone before the filled
        // bitmap is drawn, hence the block and the order of the steps after it.
        TGraphicsScope g(fill.Image);
        filled = g.Graphics && GdipFillRectangleI(g.Graphics, texture, 0, 0, R.Width(), R.Height()) == Ok;
    }
    GdipDeleteBrush(texture);
    if (filled)
        DrawRect(AGraphics, fill.Image, R, {0, 0, R.Width(), R.Height()}, nullptr);
    // On false nothing has reached AGraphics yet, so the caller can still tile the area in another
    // way.
    return filled;
}

HBITMAP NewBitmap32(Integer AWidth, Integer AHeight, void*& ABits)
{
    BITMAPINFO info{};
    InitBitmapInfoHeader32(info.bmiHeader, AWidth, AHeight);
    // The pixel memory returned in ABits belongs to the bitmap and goes away with it; it must not
    // be freed separately.
    return CreateDIBSection(0, &info, DIB_RGB_COLORS, &ABits);
}
} // namespace

const TUnit NUXGdiPlusUnit{"v3.NUX.GdiPlus", &GdiplusStartupRef, &GdiplusShutdownRef};

void GdiplusStartupRef()
{
    std::lock_guard lock(GGdiplusMutex);
    // The reference counts even if the start fails, so each startup call still pairs with one
    // shutdown call. Later references do not retry until the count has been back at 0.
    if (GGdiplusReferences++ == 0)
        GGdiplusStarted = GdiplusStartup(&GGdiplusToken) == Ok;
}

void GdiplusShutdownRef()
{
    std::lock_guard lock(GGdiplusMutex);
    // A surplus call at 0 returns before the decrement, so the count cannot go negative. With two
    // references the first call leaves 1 and returns; the second reaches 0 and goes on to the
    // shutdown.
    if (GGdiplusReferences == 0 || --GGdiplusReferences > 0)
        return;
    if (GGdiplusStarted)
        GdiplusShutdown(GGdiplusToken);
    GGdiplusStarted = false;
}

bool GdiplusStarted()
{
    std::lock_guard lock(GGdiplusMutex);
    return GGdiplusStarted;
}

// --- Objects ----------------------------------------------------------------------

void* TNUXGdiplusObject::operator new(size_t ASize)
{
    if (void* p = GdipAlloc(ASize))
        return p;
    // A throwing operator new must not return null, because the constructor would then run on a
    // null object.
    throw std::bad_alloc();
}

void TNUXGdiplusObject::operator delete(void* APtr)
{
    GdipFree(APtr);
}

// --- Images -----------------------------------------------------------------------

TNUXGdiplusImage::TNUXGdiplusImage(GpImage* AHandle) : FHandle(AHandle) {}

TNUXGdiplusImage::TNUXGdiplusImage(const UnicodeString& AFileName)
{
    TNUXFileStream stream(AFileName, fmOpenRead | fmShareDenyWrite);
    // A stream that failed to open is still an object, so it is asked explicitly; without a load
    // the handle stays null and the image empty.
    if (stream.IsOpened())
        LoadFromStream(&stream);
}

TNUXGdiplusImage::TNUXGdiplusImage(HINSTANCE AModule, const UnicodeString& AName, const UnicodeString& AType)
{
    TResourceStream stream(AModule, AName, AType);
    LoadFromStream(&stream);
}

TNUXGdiplusImage::TNUXGdiplusImage(TBitmap* ABitmap, bool AOpaque)
{
    // Other pixel formats are converted by GDI+ from the bitmap and palette handles; AOpaque has
    // no effect on them.
    if (ABitmap->PixelFormat() != pf32bit) {
        GpBitmap* bitmap = nullptr;
        if (GdipCreateBitmapFromHBITMAP(ABitmap->Handle(), ABitmap->Palette(), &bitmap) == Ok)
            FHandle = bitmap;
        return;
    }
    const Integer width = ABitmap->Width(), height = ABitmap->Height();
    GpBitmap* bitmap = GpCreateBitmap32(width, height);
    if (!bitmap)
        return;
    for (Integer y = 0; y < height; ++y) {
        const auto* row = static_cast<const uint32_t*>(ABitmap->ScanLine(y));
        for (Integer x = 0; x < width; ++x) {
            uint32_t pixel = row[x];
            // The alpha is set before the zero test on purpose: with AOpaque a black pixel 0
            // becomes 0xFF000000 and is written, while without it the pixel is skipped.
            if (AOpaque)
                pixel |= 0xFF000000;
            if (pixel != 0)
                GdipBitmapSetPixel(bitmap, x, y, pixel);
        }
    }
    FHandle = bitmap;
}

TNUXGdiplusImage::~TNUXGdiplusImage()
{
    SetHandle(nullptr);
}

// Takes ownership of AHandle and disposes of the old image first, so the handle already held must
// not be passed in again.
void TNUXGdiplusImage::SetHandle(GpImage* AHandle)
{
    if (FHandle)
        GdipDisposeImage(FHandle);
    FHandle = AHandle;
}

bool TNUXGdiplusImage::LoadFromStream(TStream* AStream)
{
    // The old image goes first, so a failed load leaves the object empty instead of showing the
    // previous picture.
    SetHandle(nullptr);
    // The platform's codecs decode the copy at once; nothing reads it later.
    TMemoryStream copy;
    StreamCopy(&copy, AStream, AStream->Size());
    // Copying leaves the position at the end of the copy, and the decoder reads from the current
    // position.
    copy.SetPosition(0);
    GpBitmap* bitmap = nullptr;
    if (GdipCreateBitmapFromStream(&copy, &bitmap) == Ok)
        FHandle = bitmap;
    return FHandle != nullptr;
}

bool TNUXGdiplusImage::SaveToFile(const UnicodeString& AFileName, Integer AFormat)
{
    TNUXFileStream stream(AFileName, fmCreate);
    return stream.IsOpened() && SaveToStream(&stream, AFormat);
}

bool TNUXGdiplusImage::SaveToStream(TStream* AStream, Integer AFormat)
{
    // The range check also protects the array lookup below, which has exactly one entry per format
    // index.
    if (GetEmpty() || AFormat < gifBMP || AFormat > gifJPEG)
        return false;
    const CLSID encoder = GpGetEncoderClsid(EncoderMimeTypes[AFormat]);
    return GdipSaveImageToStream(FHandle, AStream, &encoder, nullptr) == Ok;
}

TNUXGdiplusImage* TNUXGdiplusImage::Clone()
{
    GpImage* clone = nullptr;
    // An empty image yields another empty object, so the result is an object in either case, not
    // nullptr.
    if (FHandle && GdipCloneImage(FHandle, &clone) != Ok)
        clone = nullptr;
    return new TNUXGdiplusImage(clone);
}

void TNUXGdiplusImage::Resize(Integer AWidth, Integer AHeight)
{
    // The new bitmap is finished before the old handle is let go, since the old image is the
    // source of the drawing. On an early return the image stays as it was. An empty image draws
    // nothing and so turns into a blank bitmap of the requested size.
    TImageScope bitmap;
    bitmap.Image = GpCreateBitmap32(AWidth, AHeight);
    if (!bitmap.Image)
        return;
    {
        // The block deletes the graphics before the bitmap changes owner below.
        TGraphicsScope g(bitmap.Image);
        if (!g.Graphics)
            return;
        Draw(g.Graphics, {0, 0, AWidth, AHeight}, 255, false);
    }
    SetHandle(bitmap.Release());
}

void TNUXGdiplusImage::SetSize(Integer AWidth, Integer AHeight)
{
    // An unchanged size keeps the original handle, and with it the source's pixel format; Resize
    // would redraw it as 32-bit premultiplied.
    if (AWidth != GetWidth() || AHeight != GetHeight())
        Resize(AWidth, AHeight);
}

Integer TNUXGdiplusImage::GetWidth()
{
    UINT value = 0;
    return FHandle && GdipGetImageWidth(FHandle, &value) == Ok ? Integer(value) : 0;
}

Integer TNUXGdiplusImage::GetHeight()
{
    UINT value = 0;
    return FHandle && GdipGetImageHeight(FHandle, &value) == Ok ? Integer(value) : 0;
}

TRect TNUXGdiplusImage::GetClientRect()
{
    REAL width = 0, height = 0;
    if (!FHandle || GdipGetImageDimension(FHandle, &width, &height) != Ok)
        return {};
    // GDI+ reports the size as floating point; fractions are cut off. Draw uses this rectangle as
    // the source when none is given.
    return {0, 0, Integer(width), Integer(height)};
}

bool TNUXGdiplusImage::GetFormat(Integer& AFormat)
{
    TGUID raw;
    if (!FHandle || GdipGetImageRawFormat(FHandle, &raw) != Ok)
        return false;
    // Bitmaps built in memory, such as the result of Resize, have no file format of their own and
    // count as BMP. For formats not listed here AFormat is left untouched.
    if (raw == ImageFormatBMP || raw == ImageFormatMemoryBMP)
        AFormat = gifBMP;
    else if (raw == ImageFormatPNG)
        AFormat = gifPNG;
    else if (raw == ImageFormatGIF)
        AFormat = gifGIF;
    else if (raw == ImageFormatJPEG)
        AFormat = gifJPEG;
    else
        return false;
    return true;
}

bool TNUXGdiplusImage::BeginLock(BitmapData& AData)
{
    PixelFormat format = 0;
    if (!FHandle || GdipGetImagePixelFormat(FHandle, &format) != Ok)
        return false;
    // Locks the whole image (null rectangle) for reading in its own format, so no conversion takes
    // place. Each success needs one EndLock with the same AData; after false there is nothing to
    // unlock.
    return GdipBitmapLockBits(static_cast<GpBitmap*>(FHandle), nullptr, ImageLockModeRead, format, &AData) == Ok;
}

void TNUXGdiplusImage::EndLock(BitmapData& AData)
{
    GdipBitmapUnlockBits(static_cast<GpBitmap*>(FHandle), &AData);
}

HBITMAP TNUXGdiplusImage::GetHBitmap()
{
    PixelFormat format = 0;
    if (!FHandle || GdipGetImagePixelFormat(FHandle, &format) != Ok)
        return 0;
    // Only the three 32-bit layouts can be copied byte by byte below; GDI+ converts the others.
    if (format != PixelFormat32bppRGB && format != PixelFormat32bppPARGB && format != PixelFormat32bppARGB) {
        HBITMAP result = 0;
        return GdipCreateHBITMAPFromBitmap(static_cast<GpBitmap*>(FHandle), &result, 0) == Ok ? result : 0;
    }
    BitmapData data;
    if (!BeginLock(data))
        return 0;
    void* bits = nullptr;
    HBITMAP result = NewBitmap32(Integer(data.Width), Integer(data.Height), bits);
    // Source rows lie Stride bytes apart, rows of the new bitmap Width * 4. For a width of 3, row
    // 2 is written at byte 24 and 12 bytes are copied. The bytes stay as they are, alpha included.
    if (result)
        for (UINT y = 0; y < data.Height; ++y)
            std::memcpy(static_cast<Byte*>(bits) + size_t(y) * data.Width * 4,
                        static_cast<const Byte*>(data.Scan0) + size_t(y) * size_t(data.Stride), size_t(data.Width) * 4);
    // Reached without a new bitmap too, since the lock has to be released either way.
    EndLock(data);
    return result;
}

HBITMAP TNUXGdiplusImage::RenderToHBitmap(Integer AWidth, Integer AHeight, bool AProportional)
{
    if (GetEmpty())
        return 0;
    if (AProportional) {
        const TSize fitted = FitContentSize(TSize{AWidth, AHeight}, GetWidth(), GetHeight(), afmProportionalStretch);
        AWidth = fitted.cx;
        AHeight = fitted.cy;
    }
    HBITMAP result = CreateCompatibleBitmap(0, AWidth, AHeight);
    if (!result)
        return 0;
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ previous = SelectObject(dc, result);
    Draw(dc, {0, 0, AWidth, AHeight}, 255, false);
    // The bitmap must be out of the device context before that is deleted and the bitmap handed to
    // the caller, who then owns it.
    SelectObject(dc, previous);
    DeleteDC(dc);
    return result;
}

void TNUXGdiplusImage::Draw(HDC DC, const TRect& R, Byte AAlpha, bool ATile)
{
    TGraphicsScope g(DC);
    if (g.Graphics)
        Draw(g.Graphics, R, AAlpha, ATile);
}

void TNUXGdiplusImage::Draw(GpGraphics* AGraphics, const TRect& R, Byte AAlpha, bool ATile)
{
    // Without a source rectangle the whole image is used.
    Draw(AGraphics, R, GetClientRect(), AAlpha, ATile);
}

void TNUXGdiplusImage::Draw(GpGraphics* AGraphics, const TRect& R, const TRect& ASource, Byte AAlpha, bool ATile)
{
    if (GetEmpty())
        return;
    // The mode stays set on the caller's graphics afterwards.
    GdipSetInterpolationMode(AGraphics, InterpolationMode);
    // GpDrawImage takes the tile flag before the alpha, the reverse of Draw. Both types convert
    // silently, so swapped arguments would still compile.
    GpDrawImage(AGraphics, FHandle, R, ASource, ATile, AAlpha);
}

// --- Free routines ----------------------------------------------------------------

ARGB MakeGpColor(TColor AColor, Byte AAlpha)
{
    // Tested before ColorToRGB, since the none colour is a marker and not a colour to convert.
    if (AColor == clNone)
        return 0;
    const COLORREF rgb = ColorToRGB(AColor);
    // Swaps R and B and puts the alpha on top: colour 0x332211 (R 0x11, G 0x22, B 0x33) with alpha
    // 0x80 gives 0x80112233.
    return ARGB(AAlpha) << 24 | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
}

TColor RGBToColorOrNone(ARGB AColor)
{
    // Compares the whole value, alpha included, so opaque black 0xFF000000 becomes colour 0
    // (black) and not the none colour.
    if (AColor == 0)
        return clNone;
    return TColor((AColor & 0xFF) << 16 | (AColor & 0xFF00) | (AColor >> 16 & 0xFF));
}

ARGB GpColorFromARGB(ARGB AColor)
{
    return MakeGpColor(RGBToColorOrNone(AColor), GetAlphaValue(AColor));
}

GpBitmap* GpCreateBitmap32(Integer AWidth, Integer AHeight)
{
    GpBitmap* bitmap = nullptr;
    // With a null pixel pointer GDI+ allocates the pixels itself. The stride is 4 bytes per pixel,
    // so a width of 10 gives 40.
    if (GdipCreateBitmapFromScan0(AWidth, AHeight, AWidth * 4, PixelFormat32bppPARGB, nullptr, &bitmap) != Ok)
        return nullptr;
    return bitmap;
}

GpPen* GpCreatePen(TNUXGdiplusPenStyle AStyle, TColor AColor, Byte AAlpha, REAL AWidth)
{
    GpPen* pen = nullptr;
    if (GdipCreatePen1(MakeGpColor(AColor, AAlpha), AWidth, UnitPixel, &pen) != Ok)
        return nullptr;
    // The cast relies on TNUXGdiplusPenStyle having the order of GDI+'s DashStyle: solid, dash,
    // dot, dash-dot, dash-dot-dot. The caller deletes the pen.
    GdipSetPenDashStyle(pen, DashStyle(AStyle));
    return pen;
}

void GpFillRect(HDC DC, const TRect& R, TColor AColor, Byte AAlpha)
{
    // Alpha 0 needs its own test: red with alpha 0 becomes 0x00FF0000, which is not 0 and would
    // get past the check in GpFillRectEx.
    if (AColor == clNone || AAlpha == 0)
        return;
    GpFillRectARGB(DC, R, MakeGpColor(AColor, AAlpha));
}

void GpFillRectARGB(HDC DC, const TRect& R, ARGB AColor)
{
    TGraphicsScope g(DC);
    if (g.Graphics)
        GpFillRectEx(g.Graphics, R, AColor, CompositingModeSourceOver);
}

void GpFillRectEx(GpGraphics* AGraphics, const TRect& R, ARGB AColor, CompositingMode AMode)
{
    // Colour 0 blended over the target changes nothing and is skipped, but in source-copy mode it
    // overwrites the pixels with transparency, so it must go through.
    if ((AColor == 0 && AMode != CompositingModeSourceCopy) || IsEmptyRect(R))
        return;
    GdipSetCompositingMode(AGraphics, AMode);
    GpSolidFill* brush = nullptr;
    if (GdipCreateSolidFill(AColor, &brush) != Ok)
        return;
    GdipFillRectangleI(AGraphics, brush, R.Left, R.Top, R.Width(), R.Height());
    GdipDeleteBrush(brush);
}

void GpFillEllipse(GpGraphics* AGraphics, const TRect& R, TColor AColor, Byte AAlpha)
{
    GpSolidFill* brush = nullptr;
    if (GdipCreateSolidFill(MakeGpColor(AColor, AAlpha), &brush) != Ok)
        return;
    GdipFillEllipseI(AGraphics, brush, R.Left, R.Top, R.Width(), R.Height());
    GdipDeleteBrush(brush);
}

void GpFillRegion(HDC DC, HRGN ARegion, TColor AColor, Byte AAlpha)
{
    RECT box{};
    if (GetRgnBox(ARegion, &box) == NULLREGION || detail::RectIsEmpty(box))
        return;
    // The region is in logical coordinates, while SelectClipRgn expects device coordinates. With a
    // window origin of (10, 20) a region starting at (15, 30) is clipped from (5, 10). The box
    // filled below stays logical, as the drawing applies the origin itself.
    POINT origin{};
    GetWindowOrgEx(DC, &origin);
    // A copy moves to device coordinates: the caller's region stays as it is.
    HRGN clip = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(clip, ARegion, 0, RGN_COPY);
    OffsetRgn(clip, -origin.x, -origin.y);
    // Saving and restoring the context brings the caller's clip back. SelectClipRgn works on a
    // copy, so the region can be deleted at the end.
    const int saved = SaveDC(DC);
    SelectClipRgn(DC, clip);
    GpFillRect(DC, ToRect(box), AColor, AAlpha);
    RestoreDC(DC, saved);
    DeleteObject(clip);
}

namespace {
// Takes the pen over and deletes it, even when no graphics could be made. A null pen from a failed
// GpCreatePen draws nothing.
void DrawRectangleWithPen(HDC DC, const TRect& R, GpPen* APen)
{
    if (!APen)
        return;
    TGraphicsScope g(DC);
    // GDI+ draws the far edges at left + width and top + height. One less keeps them inside R: for
    // 0 to 10 the vertical lines fall on 0 and 9.
    if (g.Graphics)
        GdipDrawRectangleI(g.Graphics, APen, R.Left, R.Top, R.Width() - 1, R.Height() - 1);
    GdipDeletePen(APen);
}
} // namespace

void GpFrameRect(HDC DC, const TRect& R, TColor AColor, Byte AAlpha)
{
    if (AColor == clNone)
        return;
    DrawRectangleWithPen(DC, R, GpCreatePen(gpsSolid, AColor, AAlpha, 1.0f));
}

void GpDrawFocusRect(HDC DC, const TRect& R, ARGB AColor)
{
    POINT origin{}, previous{};
    GetWindowOrgEx(DC, &origin);
    // The brush origin follows the window origin during the drawing; the old one is kept in
    // previous and put back below.
    SetBrushOrgEx(DC, origin.x, origin.y, &previous);
    DrawRectangleWithPen(DC, R, GpCreatePen(gpsDot, RGBToColorOrNone(AColor), GetAlphaValue(AColor), 1.0f));
    SetBrushOrgEx(DC, previous.x, previous.y, nullptr);
}

bool GpIsVisibleRect(GpGraphics* AGraphics, const TRect& R)
{
    BOOL visible = 0;
    // A failed query counts as not visible, so GpDrawImage then skips its single draw.
    return GdipIsVisibleRectI(AGraphics, R.Left, R.Top, R.Width(), R.Height(), &visible) == Ok && visible;
}

void GpDrawImage(GpGraphics* AGraphics, GpImage* AImage, const TRect& R, const TRect& ASource, bool ATile,
                 Byte AAlpha)
{
    // A zero source size must not get further: the tile loops step by it and would not end.
    if (R.Width() == 0 || R.Height() == 0 || ASource.Width() == 0 || ASource.Height() == 0)
        return;
    GpImageAttributes* attributes = nullptr;
    // The attributes exist just for a partial alpha; null means the image is drawn with its own
    // alpha.
    if (AAlpha != 255 && GdipCreateImageAttributes(&attributes) == Ok) {
        ColorMatrix matrix;
        for (int i = 0; i < 5; ++i)
            matrix.m[i][i] = 1;
        // Entry [3][3] scales the alpha channel: with AAlpha 128 the factor is about 0.5, so an
        // opaque pixel comes out with alpha 128.
        matrix.m[3][3] = AAlpha / 255.0f;
        GdipSetImageAttributesColorMatrix(attributes, ColorAdjustTypeDefault, 1, &matrix, nullptr,
                                          ColorMatrixFlagsDefault);
    }
    const Integer sw = ASource.Width(), sh = ASource.Height();
    // Tiling a source exactly as large as R is the same as drawing it once, so it takes this path
    // too.
    if (!ATile || (sw == R.Width() && sh == R.Height())) {
        if (GpIsVisibleRect(AGraphics, R)) {
            // Enlarging samples beyond the source's edge: one pixel less keeps
            // the neighbours out, as the player draws it.
            TRect source = ASource;
            // Each axis is judged on its own. A 16 pixel wide source drawn 32 wide samples just
            // its first 15 columns; a source of one pixel keeps it, as it would otherwise be
            // empty.
            if (sw < R.Width() && sw > 1)
                --source.Right;
            if (sh < R.Height() && sh > 1)
                --source.Bottom;
            DrawRect(AGraphics, AImage, R, source, attributes);
        }
    } else if (attributes || !FillTiledByTexture(AGraphics, AImage, R, ASource)) {
        // Used when an alpha applies, which the texture fill has no parameter for, or when that
        // fill failed.
        for (Integer y = R.Top; y < R.Bottom; y += sh)
            for (Integer x = R.Left; x < R.Right; x += sw) {
                // Tiles at the right and bottom are cropped, not squeezed, because the source
                // shrinks by the same amount. Across a width of 25, a source 10 wide gives tiles
                // of 10, 10 and 5.
                const TRect tile{x, y, std::min(x + sw, R.Right), std::min(y + sh, R.Bottom)};
                DrawRect(AGraphics, AImage, tile,
                         {ASource.Left, ASource.Top, ASource.Left + tile.Width(), ASource.Top + tile.Height()},
                         attributes);
            }
    }
    if (attributes)
        GdipDisposeImageAttributes(attributes);
}

CLSID GpGetEncoderClsid(const UnicodeString& AMimeType)
{
    UINT count = 0, size = 0;
    if (GdipGetImageEncodersSize(&count, &size) != Ok || count == 0)
        return {};
    std::vector<ImageCodecInfo> encoders(count);
    if (GdipGetImageEncoders(count, size, encoders.data()) != Ok)
        return {};
    for (const ImageCodecInfo& encoder : encoders)
        if (encoder.MimeType && SameText(encoder.MimeType, AMimeType))
            return encoder.Clsid;
    return {};
}

HBITMAP LoadImageFileAsHBitmap(const UnicodeString& AFileName, Integer AWidth, Integer AHeight, bool AProportional)
{
    TNUXGdiplusImage image(AFileName);
    // The rendered bitmap does not depend on the image object, which ends here; the caller owns
    // it. A file that could not be read gives 0.
    return image.RenderToHBitmap(AWidth, AHeight, AProportional);
}

HBITMAP LoadResourceImageAsHBitmap(HINSTANCE AModule, const UnicodeString& AName, const UnicodeString& AType)
{
    TNUXGdiplusImage image(AModule, AName, AType);
    // Unlike the file version this keeps the picture's own size and copies or converts its pixels
    // without drawing. The caller owns the bitmap.
    return image.GetHBitmap();
}

} // namespace v3
