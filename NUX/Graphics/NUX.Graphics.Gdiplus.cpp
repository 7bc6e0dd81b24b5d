/*
 * Wraps the GDI+ flat API in objects that own native handles: pens, brushes, canvases and images.
 * Pens and brushes keep their settings in fields, build the native object in HandleNeeded and
 * update it in place afterwards. A canvas owns one pen and one brush, which its colour overloads
 * set up before calling the overloads that take an object. Image loading ends in SetHandle or
 * LoadFromBits, and the Draw overloads lead to one that chooses between stretching and tiling.
 * GdipCheck turns a failed status into EGdipException. The shared paint canvas is made on first
 * use and supports nested BeginPaint and EndPaint pairs.
 */
#include "NUX/Graphics/NUX.Graphics.Gdiplus.h"

#include <cstring>
#include <utility>

#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "NUX/Base/NUX.Utils.Stream.h"
#include "NUX/Graphics/NUX.Graphics.SkinImage.h"
#include "platform/classes/Resources.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Geometry.h"
#include "platform/rtl/RtlMath.h"
#include "platform/rtl/StringUtils.h"

IMPLEMENT_CLASS(TNUXGdiplusObject)
IMPLEMENT_CLASS(TNUXGdiplusCustomGraphicObject)
IMPLEMENT_CLASS(TNUXGdiplusBrush)
IMPLEMENT_CLASS(TNUXGdiplusPen)
IMPLEMENT_CLASS(TNUXGdiplusCanvas)
IMPLEMENT_CLASS(TNUXGdiplusPaintCanvas)
IMPLEMENT_CLASS(TNUXGdiplusImage)

namespace {

// Created by SharedGdiplusPaintCanvas on first use and owned by this unit; FinalizeGdiplus frees
// it.
TNUXGdiplusPaintCanvas* TheSharedPaintCanvas = nullptr;

void FinalizeGdiplus()
{
    FreeAndNil(TheSharedPaintCanvas);
}

// The curve calls want an array of GpPoint, so the points are copied field by field. The vector
// must stay alive until the GDI+ call that uses its data has returned.
std::vector<GpPoint> ToGpPoints(std::span<const TPoint> points)
{
    std::vector<GpPoint> out(points.size());
    for (size_t i = 0; i < points.size(); ++i)
        out[i] = {points[i].X, points[i].Y};
    return out;
}

// GDI+ objects freed at the end of a scope.
template <class T, GpStatus (*Delete)(T*)>
struct TGpOwned {
    // Public so that its address can go to a GDI+ create call as the out parameter. It must be
    // null at that moment, because an object already held would be overwritten without being
    // deleted.
    T* Ptr = nullptr;
    TGpOwned() = default;
    // Two owners of one pointer would delete it twice, so copying is ruled out.
    TGpOwned(const TGpOwned&) = delete;
    TGpOwned& operator=(const TGpOwned&) = delete;
    ~TGpOwned()
    {
        if (Ptr)
            Delete(Ptr);
    }
    // Hands the object to the caller and leaves null behind, so the destructor does nothing and
    // the same variable can be filled again, as FillTiled does with its graphics.
    T* Release() { return std::exchange(Ptr, nullptr); }
};

// TGpOwned needs a function that takes exactly a GpBitmap*, while GdipDisposeImage is declared for
// images; this adapter bridges the types.
GpStatus DisposeBitmap(GpBitmap* bitmap)
{
    return GdipDisposeImage(bitmap);
}

using TOwnedBitmap = TGpOwned<GpBitmap, DisposeBitmap>;
using TOwnedGraphics = TGpOwned<GpGraphics, GdipDeleteGraphics>;
using TOwnedAttributes = TGpOwned<GpImageAttributes, GdipDisposeImageAttributes>;

// Same kind of adapter as DisposeBitmap: a texture is deleted through the general brush function.
GpStatus DeleteTexture(GpTexture* texture)
{
    return GdipDeleteBrush(texture);
}

using TOwnedTexture = TGpOwned<GpTexture, DeleteTexture>;

} // namespace

// There is no start-up routine to name here, since the shared canvas is created lazily; just the
// clean-up is registered.
const TUnit NUXGraphicsGdiplusUnit = {"NUX.Graphics.Gdiplus", nullptr, FinalizeGdiplus};

// --- Errors and objects ----------------------------------------------------------

EGdipException::EGdipException(GpStatus AStatus) : Exception(Format(SGdipError, {Integer(AStatus)})), FStatus(AStatus)
{
}

void GdipCheck(GpStatus AStatus)
{
    if (AStatus != Ok)
        throw EGdipException(AStatus);
}

// Takes the memory from the GDI+ allocator. GdipAlloc reports failure with null, which is turned
// into the exception that callers of new expect.
void* TNUXGdiplusObject::operator new(size_t size)
{
    if (void* p = GdipAlloc(size))
        return p;
    throw std::bad_alloc();
}

// Must stay paired with operator new above: memory from GdipAlloc may be returned through GdipFree
// alone, not through the C++ heap.
void TNUXGdiplusObject::operator delete(void* ptr)
{
    GdipFree(ptr);
}

// The handle is freed here rather than in a destructor because DestroyHandle is overridden in the
// derived classes. By the time a base destructor runs, a virtual call no longer reaches those
// overrides.
void TNUXGdiplusCustomGraphicObject::BeforeDestruction()
{
    FreeHandle();
    inherited::BeforeDestruction();
}

void TNUXGdiplusCustomGraphicObject::FreeHandle()
{
    // The field is cleared before DestroyHandle runs, so the object does not refer to a native
    // handle that is being deleted, and a second FreeHandle does nothing.
    if (FHandle)
        DestroyHandle(std::exchange(FHandle, nullptr));
}

// Notifies the listener unless a change lock is held, as it is while HandleNeeded creates the
// handle.
void TNUXGdiplusCustomGraphicObject::DoChanged()
{
    if (FChangeLockCount == 0 && OnChange)
        OnChange(this);
}

// Creates the native object on first demand and returns at once when it exists. The lock count is
// raised around CreateHandle so that creation does not count as a change and fire OnChange.
void TNUXGdiplusCustomGraphicObject::HandleNeeded()
{
    if (FHandle)
        return;
    ++FChangeLockCount;
    try {
        CreateHandle(FHandle);
    } catch (...) {
        // The count has to drop on failure as well, otherwise OnChange would stay silent for the
        // rest of the object's life.
        --FChangeLockCount;
        throw;
    }
    --FChangeLockCount;
}

void TNUXGdiplusBrush::CreateHandle(void*& AHandle)
{
    GpSolidFill* fill = nullptr;
    GdipCheck(GdipCreateSolidFill(FColor, &fill));
    AHandle = fill;
}

void TNUXGdiplusBrush::DestroyHandle(void* AHandle)
{
    GdipDeleteBrush(static_cast<GpSolidFill*>(AHandle));
}

// An equal value returns early, without a GDI+ call or a notification. With no handle yet, storing
// the colour is enough, because CreateHandle reads FColor; an existing fill is recoloured in
// place.
void TNUXGdiplusBrush::SetColor(TAlphaColor value)
{
    if (value == FColor)
        return;
    FColor = value;
    if (FHandle)
        GdipCheck(GdipSetSolidFillColor(static_cast<GpSolidFill*>(FHandle), value));
    DoChanged();
}

void TNUXGdiplusPen::CreateHandle(void*& AHandle)
{
    GpPen* pen = nullptr;
    GdipCheck(GdipCreatePen1(FColor, FWidth, UnitPixel, &pen));
    // Stored before the dash style is set: if that call fails and throws, the pen already belongs
    // to the object and FreeHandle can delete it.
    AHandle = pen;
    GdipCheck(GdipSetPenDashStyle(pen, DashStyle(FStyle)));
}

void TNUXGdiplusPen::DestroyHandle(void* AHandle)
{
    GdipDeletePen(static_cast<GpPen*>(AHandle));
}

void TNUXGdiplusPen::SetColor(TAlphaColor value)
{
    if (value == FColor)
        return;
    FColor = value;
    if (FHandle)
        GdipCheck(GdipSetPenColor(static_cast<GpPen*>(FHandle), value));
    DoChanged();
}

void TNUXGdiplusPen::SetStyle(TNUXGdiplusPenStyle value)
{
    if (value == FStyle)
        return;
    FStyle = value;
    if (FHandle)
        GdipCheck(GdipSetPenDashStyle(static_cast<GpPen*>(FHandle), DashStyle(value)));
    DoChanged();
}

void TNUXGdiplusPen::SetWidth(Single value)
{
    // Negative widths are clamped before the comparison, so setting -3 on a pen of width 0 counts
    // as no change and triggers neither a GDI+ call nor OnChange.
    value = std::max(value, 0.0f);
    if (value == FWidth)
        return;
    FWidth = value;
    if (FHandle)
        GdipCheck(GdipSetPenWidth(static_cast<GpPen*>(FHandle), value));
    DoChanged();
}

// --- Canvas ----------------------------------------------------------------------

TNUXGdiplusCanvas::TNUXGdiplusCanvas() : FBrush(New<TNUXGdiplusBrush>()), FPen(New<TNUXGdiplusPen>()) {}

// A failure here still runs the destructor: the delegated constructor is done.
TNUXGdiplusCanvas::TNUXGdiplusCanvas(HDC DC) : TNUXGdiplusCanvas()
{
    GdipCheck(GdipCreateFromHDC(DC, &FHandle));
}

// Takes ownership of the graphics object: the destructor deletes it, so the caller must not.
TNUXGdiplusCanvas::TNUXGdiplusCanvas(GpGraphics* AHandle) : TNUXGdiplusCanvas()
{
    FHandle = AHandle;
}

TNUXGdiplusCanvas::~TNUXGdiplusCanvas()
{
    Free(FPen);
    Free(FBrush);
    // The handle can be null, for instance when creation from a DC failed or when a paint canvas
    // has no paint in progress.
    if (FHandle)
        GdipDeleteGraphics(FHandle);
}

// Reuses the canvas's own pen instead of creating one per call. The result is valid with these
// settings until the next PenFor call on this canvas, and the canvas keeps ownership.
TNUXGdiplusPen* TNUXGdiplusCanvas::PenFor(TAlphaColor AColor, TNUXGdiplusPenStyle AStyle, Single AWidth)
{
    FPen->SetColor(AColor);
    FPen->SetStyle(AStyle);
    FPen->SetWidth(AWidth);
    return FPen;
}

// Works like PenFor, with the canvas's single brush: the next call recolours the same object.
TNUXGdiplusBrush* TNUXGdiplusCanvas::BrushFor(TAlphaColor AColor)
{
    FBrush->SetColor(AColor);
    return FBrush;
}

void TNUXGdiplusCanvas::DrawLine(TNUXGdiplusPen* APen, Integer X1, Integer Y1, Integer X2, Integer Y2)
{
    GdipCheck(GdipDrawLineI(FHandle, APen->Handle(), X1, Y1, X2, Y2));
}

void TNUXGdiplusCanvas::DrawLine(TAlphaColor APenColor, Integer X1, Integer Y1, Integer X2, Integer Y2,
                                 TNUXGdiplusPenStyle APenStyle, Single APenWidth)
{
    DrawLine(PenFor(APenColor, APenStyle, APenWidth), X1, Y1, X2, Y2);
}

void TNUXGdiplusCanvas::DrawCurve2(TNUXGdiplusPen* APen, std::span<const TPoint> APoints, Single ATension)
{
    const std::vector<GpPoint> points = ToGpPoints(APoints);
    GdipCheck(GdipDrawCurve2I(FHandle, APen->Handle(), points.data(), Integer(points.size()), ATension));
}

void TNUXGdiplusCanvas::DrawCurve2(TAlphaColor APenColor, std::span<const TPoint> APoints, Single ATension,
                                   TNUXGdiplusPenStyle APenStyle, Single APenWidth)
{
    DrawCurve2(PenFor(APenColor, APenStyle, APenWidth), APoints, ATension);
}

void TNUXGdiplusCanvas::DrawClosedCurve2(TNUXGdiplusPen* APen, std::span<const TPoint> APoints, Single ATension)
{
    const std::vector<GpPoint> points = ToGpPoints(APoints);
    GdipCheck(GdipDrawClosedCurve2I(FHandle, APen->Handle(), points.data(), Integer(points.size()), ATension));
}

void TNUXGdiplusCanvas::DrawClosedCurve2(TAlphaColor APenColor, std::span<const TPoint> APoints, Single ATension,
                                         TNUXGdiplusPenStyle APenStyle, Single APenWidth)
{
    DrawClosedCurve2(PenFor(APenColor, APenStyle, APenWidth), APoints, ATension);
}

void TNUXGdiplusCanvas::FillClosedCurve2(TNUXGdiplusBrush* ABrush, std::span<const TPoint> APoints, Single ATension)
{
    const std::vector<GpPoint> points = ToGpPoints(APoints);
    // Winding mode keeps regions filled where the curve loops over itself in the same direction;
    // alternate mode would leave holes there.
    GdipCheck(GdipFillClosedCurve2I(FHandle, ABrush->Handle(), points.data(), Integer(points.size()), ATension,
                                    FillModeWinding));
}

void TNUXGdiplusCanvas::FillClosedCurve2(TAlphaColor AColor, std::span<const TPoint> APoints, Single ATension)
{
    FillClosedCurve2(BrushFor(AColor), APoints, ATension);
}

void TNUXGdiplusCanvas::DrawEllipse(TNUXGdiplusPen* APen, const TRect& R)
{
    GdipDrawEllipseI(FHandle, APen->Handle(), R.Left, R.Top, RectWidth(R), RectHeight(R));
}

void TNUXGdiplusCanvas::DrawEllipse(TAlphaColor APenColor, const TRect& R, TNUXGdiplusPenStyle APenStyle,
                                    Single APenWidth)
{
    DrawEllipse(PenFor(APenColor, APenStyle, APenWidth), R);
}

void TNUXGdiplusCanvas::FillEllipse(TNUXGdiplusBrush* ABrush, const TRect& R)
{
    GdipFillEllipseI(FHandle, ABrush->Handle(), R.Left, R.Top, RectWidth(R), RectHeight(R));
}

void TNUXGdiplusCanvas::FillEllipse(TAlphaColor AColor, const TRect& R)
{
    FillEllipse(BrushFor(AColor), R);
}

// Fills R under the given compositing mode and then puts the previous mode back, so later drawing
// on the same graphics is not affected. An empty rectangle leaves before the mode is touched.
void TNUXGdiplusCanvas::FillRectangle(TNUXGdiplusBrush* ABrush, const TRect& R, TGpCompositingMode AMode)
{
    if (IsEmptyRect(R))
        return;
    // Preset to source-over, the GDI+ default, so that there is a sensible mode to restore if the
    // query fails.
    CompositingMode old = CompositingModeSourceOver;
    GdipGetCompositingMode(FHandle, &old);
    GdipSetCompositingMode(FHandle, CompositingMode(AMode));
    GdipFillRectangleI(FHandle, ABrush->Handle(), R.Left, R.Top, RectWidth(R), RectHeight(R));
    GdipSetCompositingMode(FHandle, old);
}

void TNUXGdiplusCanvas::FillRectangle(TAlphaColor AColor, const TRect& R, TGpCompositingMode AMode)
{
    // Blending TAlphaColorNone would change nothing, so the call is skipped. Under cmSourceCopy it
    // still has to run, since copying replaces the pixels and can be used to clear an area.
    if (AColor != TAlphaColorNone || AMode == cmSourceCopy)
        FillRectangle(BrushFor(AColor), R, AMode);
}

void TNUXGdiplusCanvas::FillRectangleByGradient(TAlphaColor AColor1, TAlphaColor AColor2, const TRect& R,
                                                TGpLinearGradientMode AMode)
{
    // The gradient area is one pixel larger on each side than the fill, which keeps the tiled
    // pattern from starting over at the border. For R at 10,10 with size 100 x 20 it is 9,9 with
    // size 102 x 22.
    const GpRect area{R.Left - 1, R.Top - 1, RectWidth(R) + 2, RectHeight(R) + 2};
    GpLineGradient* brush = nullptr;
    GdipCheck(
        GdipCreateLineBrushFromRectI(&area, AColor1, AColor2, LinearGradientMode(AMode), WrapModeTile, &brush));
    // The status is held back until the brush is deleted; checking it straight away would leak the
    // brush when it throws.
    const GpStatus status = GdipFillRectangleI(FHandle, brush, R.Left, R.Top, RectWidth(R), RectHeight(R));
    GdipDeleteBrush(brush);
    GdipCheck(status);
}

void TNUXGdiplusCanvas::DrawRectangle(TNUXGdiplusPen* APen, const TRect& R)
{
    // GDI+ draws the right and bottom edges at left + width and top + height. Taking one off keeps
    // a one-pixel outline inside R: for 0,0,10,10 the width passed is 9 and the last column drawn
    // is 9, not 10.
    if (!IsEmptyRect(R))
        GdipDrawRectangleI(FHandle, APen->Handle(), R.Left, R.Top, RectWidth(R) - 1, RectHeight(R) - 1);
}

void TNUXGdiplusCanvas::DrawRectangle(TAlphaColor APenColor, const TRect& R, TNUXGdiplusPenStyle APenStyle,
                                      Single APenWidth)
{
    DrawRectangle(PenFor(APenColor, APenStyle, APenWidth), R);
}

// Draws text inside R with a font, format and brush built for this call. Empty text or an empty
// rectangle draws nothing. The rendering hint is not put back, so it stays set on this canvas.
void TNUXGdiplusCanvas::TextOut(const UnicodeString& AText, const TRect& R, TFont* AFont, TAlignment AHorAlign,
                                TVerticalAlignment AVerAlign, bool AWordWrap, TGpTextRenderingHint ARendering)
{
    if (IsEmptyRect(R) || AText.empty())
        return;
    // Left / top, right / bottom, centre.
    static constexpr StringAlignment alignments[] = {StringAlignmentNear, StringAlignmentFar, StringAlignmentCenter};
    // The alignments table is indexed directly by the two enum values, so its order has to match
    // both TAlignment and TVerticalAlignment.
    const LOGFONTW logFont = AFont->LogFont();
    TGpOwned<GpFont, GdipDeleteFont> font;
    TNUXScreenCanvas* screen = ScreenCanvas();
    const GpStatus fontStatus = GdipCreateFontFromLogfontW(screen->Handle(), &logFont, &font.Ptr);
    // The screen canvas is released before the status is checked, so a font that cannot be created
    // does not keep the screen DC held.
    screen->Release();
    GdipCheck(fontStatus);
    GdipCheck(GdipSetTextRenderingHint(FHandle, TextRenderingHint(ARendering)));
    TGpOwned<GpStringFormat, GdipDeleteStringFormat> format;
    GdipCheck(GdipCreateStringFormat(AWordWrap ? 0 : StringFormatFlagsNoWrap, 0, &format.Ptr));
    GdipCheck(GdipSetStringFormatAlign(format.Ptr, alignments[AHorAlign]));
    GdipCheck(GdipSetStringFormatLineAlign(format.Ptr, alignments[AVerAlign]));
    const GpRectF layout{REAL(R.Left), REAL(R.Top), REAL(RectWidth(R)), REAL(RectHeight(R))};
    // The font colour is made fully opaque with alpha 255. The layout rectangle together with the
    // format decides alignment and wrapping.
    GdipCheck(GdipDrawString(FHandle, AText.data(), Integer(AText.size()), font.Ptr, &layout, format.Ptr,
                             BrushFor(AlphaColorFromColor(AFont->Color(), 255))->Handle()));
}

TGpInterpolationMode TNUXGdiplusCanvas::InterpolationMode()
{
    ::InterpolationMode mode = InterpolationModeDefault;
    GdipCheck(GdipGetInterpolationMode(FHandle, &mode));
    return TGpInterpolationMode(mode);
}

void TNUXGdiplusCanvas::SetInterpolationMode(TGpInterpolationMode value)
{
    GdipCheck(GdipSetInterpolationMode(FHandle, ::InterpolationMode(value)));
}

void TNUXGdiplusCanvas::SetSmoothingMode(SmoothingMode AMode)
{
    GdipCheck(GdipSetSmoothingMode(FHandle, AMode));
}

// Deletes graphics of outer paints that were never ended. The current one is left to the base
// class destructor, which deletes FHandle.
TNUXGdiplusPaintCanvas::~TNUXGdiplusPaintCanvas()
{
    for (GpGraphics* g : FSavedHandles)
        GdipDeleteGraphics(g);
}

// Starts a paint on DC. If another paint is in progress, its graphics is put on a stack, so a
// control can paint while another is still painting. Each call needs a matching EndPaint, in
// reverse order.
void TNUXGdiplusPaintCanvas::BeginPaint(HDC DC)
{
    GpGraphics* graphics = nullptr;
    // Created before the fields are touched: when this throws, the outer paint is still current
    // and no EndPaint is due.
    GdipCheck(GdipCreateFromHDC(DC, &graphics));
    if (FHandle)
        FSavedHandles.push_back(FHandle);
    FHandle = graphics;
}

// Makes the outer paint current again, or leaves the canvas without a handle when there is none,
// and then deletes the graphics of the finished paint. Without a paint in progress it does
// nothing.
void TNUXGdiplusPaintCanvas::EndPaint()
{
    GpGraphics* current = std::exchange(FHandle, nullptr);
    if (!FSavedHandles.empty()) {
        FHandle = FSavedHandles.back();
        FSavedHandles.pop_back();
    }
    if (current)
        GdipDeleteGraphics(current);
}

TNUXGdiplusPaintCanvas* SharedGdiplusPaintCanvas()
{
    if (!TheSharedPaintCanvas)
        TheSharedPaintCanvas = New<TNUXGdiplusPaintCanvas>();
    return TheSharedPaintCanvas;
}

// --- Helpers ---------------------------------------------------------------------

namespace {

// One paint of the shared canvas on a DC.
class TSharedPaint {
public:
    // If BeginPaint throws, the destructor of this object does not run, so EndPaint is not called
    // for a paint that never began.
    explicit TSharedPaint(HDC DC) : Canvas(SharedGdiplusPaintCanvas()) { Canvas->BeginPaint(DC); }
    ~TSharedPaint() { Canvas->EndPaint(); }
    TSharedPaint(const TSharedPaint&) = delete;
    TSharedPaint& operator=(const TSharedPaint&) = delete;

    TNUXGdiplusPaintCanvas* const Canvas;
};

} // namespace

void FillRectGdip(HDC DC, const TRect& R, TAlphaColor AColor, TGpCompositingMode AMode)
{
    if (AColor != TAlphaColorNone || AMode == cmSourceCopy)
        TSharedPaint(DC).Canvas->FillRectangle(AColor, R, AMode);
}

// Draws a one-pixel dotted frame with the DC's brush origin moved to its window origin. The brush
// origin belongs to the DC and outlives the paint, so it is restored on the normal path and on the
// exception path.
void DrawDottedRect(HDC DC, const TRect& R, TAlphaColor APenColor)
{
    POINT org, oldBrushOrg;
    GetWindowOrgEx(DC, &org);
    SetBrushOrgEx(DC, org.x, org.y, &oldBrushOrg);
    try {
        TSharedPaint(DC).Canvas->DrawRectangle(APenColor, R, gpsDot, 1);
    } catch (...) {
        SetBrushOrgEx(DC, oldBrushOrg.x, oldBrushOrg.y, nullptr);
        throw;
    }
    SetBrushOrgEx(DC, oldBrushOrg.x, oldBrushOrg.y, nullptr);
}

// Returns null on failure instead of throwing, so each caller decides what to do. With AScan0 the
// rows must be packed at 4 bytes per pixel, and the memory must outlive the bitmap because GDI+
// does not copy it. With null, GDI+ allocates the pixels itself. The caller disposes of the
// result.
GpBitmap* CreateGdipBitmap(Integer AWidth, Integer AHeight, void* AScan0, PixelFormat AFormat)
{
    GpBitmap* bitmap = nullptr;
    if (GdipCreateBitmapFromScan0(AWidth, AHeight, AScan0 ? AWidth * 4 : 0, AFormat, static_cast<Byte*>(AScan0),
                                  &bitmap) != Ok)
        return nullptr;
    return bitmap;
}

CLSID GetEncoderClsid(std::u16string_view AMimeType)
{
    UINT count = 0, size = 0;
    if (GdipGetImageEncodersSize(&count, &size) != Ok || count == 0)
        return {};
    std::vector<ImageCodecInfo> encoders(count);
    if (GdipGetImageEncoders(count, size, encoders.data()) != Ok)
        return {};
    for (const ImageCodecInfo& e : encoders)
        if (e.MimeType && SameText(e.MimeType, AMimeType))
            return e.Clsid;
    // An all-zero CLSID tells the caller that no encoder matched or that the list could not be
    // read.
    return {};
}

const char16_t* ImageFormatToMimeType(TNUXImageFormat AFormat)
{
    // Indexed by the enum value, so entries must be kept in the order of TNUXImageFormat.
    static constexpr const char16_t* mimes[] = {u"", u"image/bmp", u"image/gif", u"image/jpeg", u"image/png"};
    return mimes[AFormat];
}

// --- Image -----------------------------------------------------------------------

TNUXGdiplusImage::TNUXGdiplusImage(HBITMAP ABitmap)
{
    LoadFromBitmap(ABitmap, 0);
}

TNUXGdiplusImage::TNUXGdiplusImage(TBitmap* ABitmap, TAlphaFormat AAlphaFormat)
{
    LoadFromBitmap(ABitmap, AAlphaFormat);
}

TNUXGdiplusImage::TNUXGdiplusImage(HINSTANCE AInstance, std::u16string_view AResName, std::u16string_view AResType)
{
    LoadFromResource(AInstance, AResName, AResType);
}

TNUXGdiplusImage::TNUXGdiplusImage(TNUXSkinImage* ASkinImage)
{
    // Maps the skin image's pixel state to an alpha format: without alpha the channel is ignored
    // and LoadFromBits makes it opaque, otherwise the bits are taken as premultiplied or as plain
    // alpha.
    const TAlphaFormat format = !ASkinImage->HasAlpha()                             ? afIgnored
                                : ASkinImage->BitsState() == ibsPremultiplied ? afPremultiplied
                                                                              : afDefined;
    LoadFromBits(ASkinImage->Bits(), ASkinImage->Width(), ASkinImage->Height(), format);
}

TNUXGdiplusImage::TNUXGdiplusImage(TStream* AStream)
{
    LoadFromStream(AStream);
}

TNUXGdiplusImage::TNUXGdiplusImage(Integer AWidth, Integer AHeight)
{
    GpBitmap* bitmap = nullptr;
    // No pixel buffer is passed, so GDI+ allocates and owns the memory, and FBits is not involved.
    GdipCheck(GdipCreateBitmapFromScan0(AWidth, AHeight, 0, PixelFormat32bppPARGB, nullptr, &bitmap));
    FHandle = bitmap;
}

TNUXGdiplusImage::TNUXGdiplusImage(const UnicodeString& AFileName)
{
    LoadFromFile(AFileName);
}

TNUXGdiplusImage::~TNUXGdiplusImage()
{
    if (FHandle)
        GdipDisposeImage(FHandle);
}

// Takes ownership of value and disposes of the previous image. Passing the current handle again
// changes nothing.
void TNUXGdiplusImage::SetHandle(GpImage* value)
{
    if (value == FHandle)
        return;
    if (FHandle)
        GdipDisposeImage(FHandle);
    // Must come after the dispose, because a bitmap made by LoadFromBits reads its pixels straight
    // from FBits. Swapping with an empty vector gives the memory back, which clear would not.
    std::vector<TRGBQuad>().swap(FBits);
    FHandle = value;
}

// Builds a bitmap on a private copy of the pixels. GDI+ keeps using the buffer it is given, so
// FBits must not be resized or freed while the handle exists. A 16 x 16 image takes 256 entries
// with a stride of 64 bytes. The old image is dropped first, so a failure leaves this one empty.
void TNUXGdiplusImage::LoadFromBits(const TRGBQuad* ABits, Integer AWidth, Integer AHeight,
                                    TAlphaFormat AAlphaFormat)
{
    SetHandle(nullptr);
    // Negative sizes count as 0 here; converted directly to size_t they would become enormous.
    // GDI+ then rejects the size and the error path below runs.
    FBits.assign(ABits, ABits + size_t(std::max(AWidth, 0)) * size_t(std::max(AHeight, 0)));
    if (AAlphaFormat == afIgnored)
        for (TRGBQuad& q : FBits)
            q.rgbReserved = 255;
    GpBitmap* bitmap = nullptr;
    const GpStatus status =
        GdipCreateBitmapFromScan0(AWidth, AHeight, AWidth * 4,
                                  AAlphaFormat == afPremultiplied ? PixelFormat32bppPARGB : PixelFormat32bppARGB,
                                  reinterpret_cast<Byte*>(FBits.data()), &bitmap);
    if (status != Ok) {
        std::vector<TRGBQuad>().swap(FBits);
        GdipCheck(status);
    }
    // Assigned directly because SetHandle would empty FBits, the memory this bitmap has just been
    // built on.
    FHandle = bitmap;
    FFormat = ifBMP;
}

void TNUXGdiplusImage::LoadFromBitmap(HBITMAP ABitmap, HPALETTE APalette)
{
    GpBitmap* bitmap = nullptr;
    // The new bitmap is made before SetHandle drops the old one, so a failure here keeps the
    // current image.
    GdipCheck(GdipCreateBitmapFromHBITMAP(ABitmap, APalette, &bitmap));
    SetHandle(bitmap);
    DetectFormat();
}

void TNUXGdiplusImage::LoadFromBitmap(TBitmap* ABitmap, TAlphaFormat AAlphaFormat)
{
    // Other pixel formats go through the bitmap handle and its palette, and AAlphaFormat is not
    // used for them. With 32 bits the pixels are read directly so that the alpha channel can be
    // interpreted as asked.
    if (ABitmap->PixelFormat() != pf32bit) {
        LoadFromBitmap(ABitmap->Handle(), ABitmap->Palette());
        return;
    }
    TRGBColors colors;
    GetBitmapColors(ABitmap, colors);
    LoadFromBits(colors.data(), ABitmap->Width(), ABitmap->Height(), AAlphaFormat);
}

void TNUXGdiplusImage::LoadFromStream(TStream* AStream)
{
    GpBitmap* bitmap = nullptr;
    GdipCheck(GdipCreateBitmapFromStream(AStream, &bitmap));
    SetHandle(bitmap);
    DetectFormat();
}

void TNUXGdiplusImage::LoadFromFile(const UnicodeString& AFileName)
{
    TNUXFileStream stream(AFileName, fmOpenRead | fmShareDenyNone);
    LoadFromStream(&stream);
}

void TNUXGdiplusImage::LoadFromResource(HINSTANCE AInstance, std::u16string_view AResName,
                                        std::u16string_view AResType)
{
    TResourceStream stream(AInstance, AResName, AResType);
    LoadFromStream(&stream);
}

// Records which format the image came from and redraws most sources into a plain 32-bit bitmap.
// In-memory bitmaps and PNG keep their handle. FFormat describes the source, not the pixels: a GIF
// is converted, yet stays marked ifGIF. Formats without a branch of their own, such as TIFF, are
// converted and marked ifBMP.
void TNUXGdiplusImage::DetectFormat()
{
    FFormat = ifBMP;
    TGUID raw{};
    GdipCheck(GdipGetImageRawFormat(FHandle, &raw));
    if (raw == ImageFormatMemoryBMP)
        return;
    if (raw == ImageFormatGIF)
        FFormat = ifGIF;
    else if (raw == ImageFormatJPEG)
        FFormat = ifJPEG;
    else if (raw == ImageFormatPNG)
        FFormat = ifPNG;
    if (FFormat != ifPNG)
        ConvertToBitmap();
}

// Replaces the handle with a premultiplied 32-bit copy of the same size. The old handle stays in
// place until the copy is complete, so an exception on the way leaves the image as it was.
void TNUXGdiplusImage::ConvertToBitmap()
{
    if (Empty())
        return;
    const Integer w = Width(), h = Height();
    TOwnedBitmap bitmap;
    bitmap.Ptr = CreateGdipBitmap(w, h, nullptr, PixelFormat32bppPARGB);
    if (!bitmap.Ptr)
        throw Exception(SInternalError);
    // Declared after the bitmap so that, if something throws, it is destroyed first, before the
    // bitmap it draws on.
    TOwnedGraphics graphics;
    GdipCheck(GdipGetImageGraphicsContext(bitmap.Ptr, &graphics.Ptr));
    // Source and target sizes are both given in pixels, so the resolution stored in the image
    // cannot scale the copy.
    GdipCheck(GdipDrawImageRectRectI(graphics.Ptr, FHandle, 0, 0, w, h, 0, 0, w, h, UnitPixel, nullptr));
    GdipDeleteGraphics(graphics.Release());
    SetHandle(bitmap.Release());
}

// Returns a new image that the caller owns. A failed native copy raises nothing: the clone comes
// back without a handle, but with the same format and drawing settings.
TNUXGdiplusImage* TNUXGdiplusImage::Clone() const
{
    TNUXGdiplusImage* clone = New<TNUXGdiplusImage>();
    GpImage* copy = nullptr;
    if (FHandle && GdipCloneImage(FHandle, &copy) == Ok)
        clone->FHandle = copy;
    clone->FFormat = FFormat;
    clone->FStretchQuality = FStretchQuality;
    clone->FPixelOffsetMode = FPixelOffsetMode;
    return clone;
}

// Returns an HBITMAP that the caller must delete, or 0 for an empty image or when both ways fail.
// 32-bit images are copied into a DIB section with the alpha brought to the requested form. Other
// formats, and failures on that path, go to the GDI+ conversion, which does not look at
// AAlphaFormat.
HBITMAP TNUXGdiplusImage::CloneAsBitmap(TAlphaFormat AAlphaFormat) const
{
    auto* bitmap = static_cast<GpBitmap*>(FHandle);
    PixelFormat format = 0;
    BitmapData data;
    // The bits are locked in the bitmap's own format, so GDI+ does not convert them and the alpha
    // handling below knows what it is given.
    if (bitmap && GdipGetImagePixelFormat(bitmap, &format) == Ok &&
        (format == PixelFormat32bppRGB || format == PixelFormat32bppARGB || format == PixelFormat32bppPARGB) &&
        GdipBitmapLockBits(bitmap, nullptr, ImageLockModeRead, format, &data) == Ok) {
        const Integer w = Integer(data.Width), h = Integer(data.Height);
        BITMAPINFO info{};
        InitBitmapInfoHeader32(info.bmiHeader, w, h);
        void* bits = nullptr;
        HBITMAP result = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits);
        if (result) {
            auto* out = static_cast<TRGBQuad*>(bits);
            for (Integer y = 0; y < h; ++y, out += w) {
                // Copied row by row because the locked stride may differ from the width times 4.
                // The target has no padding, since 32-bit rows already end on a 4-byte boundary,
                // so out simply moves on by w.
                std::memcpy(out, static_cast<const Byte*>(data.Scan0) + size_t(y) * size_t(data.Stride),
                            size_t(w) * 4);
                // The fourth byte of an RGB pixel carries no meaning and is set to opaque.
                // Otherwise a conversion runs just when the stored and requested forms differ; a
                // premultiplied bitmap requested as premultiplied is copied unchanged.
                if (format == PixelFormat32bppRGB)
                    for (Integer x = 0; x < w; ++x)
                        out[x].rgbReserved = 255;
                else if (format == PixelFormat32bppPARGB && AAlphaFormat != afPremultiplied)
                    TNUXPixel::Unpremultiply(out, w);
                else if (format == PixelFormat32bppARGB && AAlphaFormat == afPremultiplied)
                    TNUXPixel::Premultiply(out, w);
            }
        }
        // Unlocked before either exit, also when the DIB section could not be created, because the
        // fallback needs the bitmap unlocked.
        GdipBitmapUnlockBits(bitmap, &data);
        if (result)
            return result;
    }
    HBITMAP fallback = 0;
    if (bitmap && GdipCreateHBITMAPFromBitmap(bitmap, &fallback, 0) != Ok)
        fallback = 0;
    return fallback;
}

// Locks the whole image for reading in its own pixel format. Returns false for an empty image or a
// failed lock. After true, the caller must pass the same AData to EndLock, and must check its
// pixel format before reading the bits.
bool TNUXGdiplusImage::BeginLock(BitmapData& AData)
{
    PixelFormat format = 0;
    auto* bitmap = static_cast<GpBitmap*>(FHandle);
    return bitmap && GdipGetImagePixelFormat(bitmap, &format) == Ok &&
           GdipBitmapLockBits(bitmap, nullptr, ImageLockModeRead, format, &AData) == Ok;
}

bool TNUXGdiplusImage::EndLock(BitmapData& AData)
{
    return FHandle && GdipBitmapUnlockBits(static_cast<GpBitmap*>(FHandle), &AData) == Ok;
}

// The requested size equals the source area that CropAndResize derives from the same margins, so
// the remaining part is copied without scaling.
void TNUXGdiplusImage::Crop(const TRect& ACropMargins)
{
    const TRect r = RectShrinkByMargins(ClientRect(), ACropMargins);
    CropAndResize(ACropMargins, RectWidth(r), RectHeight(r));
}

void TNUXGdiplusImage::Resize(Integer AWidth, Integer AHeight)
{
    CropAndResize(TRect{}, AWidth, AHeight);
}

// MulDiv rounds to the nearest integer: scaling 33 x 20 by 3/2 gives 50 x 30. A result that rounds
// to 0, such as width 1 by 1/4, makes CropAndResize throw, and so does a zero denominator, for
// which MulDiv returns -1.
void TNUXGdiplusImage::Scale(Integer ANumerator, Integer ADenominator)
{
    Resize(MulDiv(Width(), ANumerator, ADenominator), MulDiv(Height(), ANumerator, ADenominator));
}

// Draws the area inside the margins into a new bitmap of the given size, then swaps it in. The
// same size with zero margins is a no-op, tested before the size check, so resizing an empty image
// to 0 x 0 does not throw.
void TNUXGdiplusImage::CropAndResize(const TRect& ACropMargins, Integer AWidth, Integer AHeight)
{
    if (AWidth == Width() && AHeight == Height() && RectIsZero(ACropMargins))
        return;
    if (AWidth <= 0 || AHeight <= 0)
        throw EInvalidOperation(::Format(SInvalidImageResolution, {AWidth, AHeight}));
    TOwnedBitmap bitmap;
    bitmap.Ptr = CreateGdipBitmap(AWidth, AHeight, nullptr, PixelFormat32bppPARGB);
    // When the bitmap cannot be created, the image keeps its old content and size and no exception
    // is raised.
    if (!bitmap.Ptr)
        return;
    TOwnedGraphics graphics;
    GdipCheck(GdipGetImageGraphicsContext(bitmap.Ptr, &graphics.Ptr));
    // Drawn from the old handle, which therefore has to stay until SetHandle below. Full alpha and
    // no tiling give one stretched copy, using the image's own stretch quality.
    Draw(graphics.Ptr, TRect{0, 0, AWidth, AHeight}, RectShrinkByMargins(ClientRect(), ACropMargins), 255, false);
    GdipDeleteGraphics(graphics.Release());
    SetHandle(bitmap.Release());
}

void TNUXGdiplusImage::DrawCore(GpGraphics* AGraphics, const TRect& R, const TRect& ASource,
                                GpImageAttributes* AAttributes)
{
    Integer sw = RectWidth(ASource), sh = RectHeight(ASource);
    // Enlarging samples half a pixel beyond the source unless pixel centres
    // lie at +0.5: one pixel less keeps the neighbours out.
    if (FPixelOffsetMode != pomHalf) {
        // Each axis is handled separately: a 10-pixel source stretched to 40 is sampled as 9,
        // while a 1-pixel source stays at 1, since 0 would leave nothing to draw.
        if (sw < RectWidth(R) && sw > 1)
            --sw;
        if (sh < RectHeight(R) && sh > 1)
            --sh;
    }
    GdipCheck(GdipDrawImageRectRectI(AGraphics, FHandle, R.Left, R.Top, RectWidth(R), RectHeight(R), ASource.Left,
                                     ASource.Top, sw, sh, UnitPixel, AAttributes));
}

// Tiles by filling with a texture brush instead of drawing tile by tile. It cannot apply image
// attributes, so Draw calls it just for full alpha. False means that a helper object could not be
// made and nothing reached AGraphics, so the caller can tile by hand; errors while drawing throw.
bool TNUXGdiplusImage::FillTiled(GpGraphics* AGraphics, const TRect& R, const TRect& ASource)
{
    const Integer sw = RectWidth(ASource), sh = RectHeight(ASource), w = RectWidth(R), h = RectHeight(R);
    TOwnedBitmap part, fill;
    part.Ptr = CreateGdipBitmap(sw, sh, nullptr, PixelFormat32bppPARGB);
    // The fill goes to a bitmap of its own because a texture brush starts its pattern at the
    // origin of the graphics. Here that origin is the corner of R, so the first tile begins
    // exactly at R.Left, R.Top.
    fill.Ptr = CreateGdipBitmap(w, h, nullptr, PixelFormat32bppPARGB);
    TOwnedGraphics g;
    if (!part.Ptr || !fill.Ptr || GdipGetImageGraphicsContext(part.Ptr, &g.Ptr) != Ok)
        return false;
    GdipCheck(GdipDrawImageRectRectI(g.Ptr, FHandle, 0, 0, sw, sh, ASource.Left, ASource.Top, sw, sh, UnitPixel,
                                     nullptr));
    // Ends drawing on the cut-out before it becomes a texture, and leaves g empty for the second
    // graphics.
    GdipDeleteGraphics(g.Release());
    TOwnedTexture texture;
    if (GdipCreateTexture(part.Ptr, WrapModeTile, &texture.Ptr) != Ok ||
        GdipGetImageGraphicsContext(fill.Ptr, &g.Ptr) != Ok)
        return false;
    GdipCheck(GdipFillRectangleI(g.Ptr, texture.Ptr, 0, 0, w, h));
    GdipDeleteGraphics(g.Release());
    GdipCheck(GdipDrawImageRectRectI(AGraphics, fill.Ptr, R.Left, R.Top, w, h, 0, 0, w, h, UnitPixel, nullptr));
    return true;
}

// The overload that the others end in. It applies the image's offset and interpolation settings,
// builds a colour matrix for partial alpha, and then stretches once, fills with a texture or draws
// single tiles. Empty images and zero-sized rectangles draw nothing.
void TNUXGdiplusImage::Draw(GpGraphics* AGraphics, const TRect& R, const TRect& ASource, Byte AAlpha, bool ATile)
{
    ::PixelOffsetMode oldOffset = PixelOffsetModeDefault;
    ::InterpolationMode oldInterpolation = InterpolationModeDefault;
    // The graphics belongs to the caller, so both modes are saved here and put back at the end and
    // in the catch block.
    GdipGetPixelOffsetMode(AGraphics, &oldOffset);
    GdipGetInterpolationMode(AGraphics, &oldInterpolation);
    if (FPixelOffsetMode != pomDefault)
        GdipSetPixelOffsetMode(AGraphics, ::PixelOffsetMode(FPixelOffsetMode));
    if (FStretchQuality != imDefault)
        GdipSetInterpolationMode(AGraphics, ::InterpolationMode(FStretchQuality));
    try {
        TOwnedAttributes attributes;
        if (AAlpha != 255) {
            ColorMatrix matrix;
            for (int i = 0; i < 5; ++i)
                matrix.m[i][i] = 1;
            // Scales the alpha of each pixel: AAlpha 128 gives a factor of about 0.5, so
            // half-transparent pixels end up about a quarter opaque.
            matrix.m[3][3] = AAlpha / 255.0f;
            GdipCheck(GdipCreateImageAttributes(&attributes.Ptr));
            GdipCheck(GdipSetImageAttributesColorMatrix(attributes.Ptr, ColorAdjustTypeBitmap, true, &matrix,
                                                        nullptr, ColorMatrixFlagsDefault));
        }
        const Integer sw = RectWidth(ASource), sh = RectHeight(ASource);
        const bool drawable = !Empty() && sw != 0 && sh != 0 && RectWidth(R) != 0 && RectHeight(R) != 0;
        // Tiling with a target of exactly the source size would be a single tile, so it takes the
        // plain path too.
        if (drawable && (!ATile || (sw == RectWidth(R) && sh == RectHeight(R))))
            DrawCore(AGraphics, R, ASource, attributes.Ptr);
        else if (drawable && !(attributes.Ptr == nullptr && FillTiled(AGraphics, R, ASource))) {
            // Reached when alpha is partial or FillTiled gave up. With a width of 100 and 30-pixel
            // tiles there are 4 columns, the last one starting at offset 90.
            const Integer rows = DivCeil(RectHeight(R), sh), columns = DivCeil(RectWidth(R), sw);
            for (Integer row = 0; row < rows; ++row)
                for (Integer column = 0; column < columns; ++column) {
                    const Integer x = R.Left + column * sw, y = R.Top + row * sh;
                    // The last tiles are cut at the edge of R, and the source is cut by the same
                    // amount below. In the example the fourth tile is 10 wide and takes 10 source
                    // pixels, so it is clipped, not squeezed.
                    const TRect tile{x, y, std::min(x + sw, R.Right), std::min(y + sh, R.Bottom)};
                    DrawCore(AGraphics, tile,
                             TRect{ASource.Left, ASource.Top, ASource.Left + RectWidth(tile),
                                   ASource.Top + RectHeight(tile)},
                             attributes.Ptr);
                }
        }
    } catch (...) {
        GdipSetPixelOffsetMode(AGraphics, oldOffset);
        GdipSetInterpolationMode(AGraphics, oldInterpolation);
        throw;
    }
    GdipSetPixelOffsetMode(AGraphics, oldOffset);
    GdipSetInterpolationMode(AGraphics, oldInterpolation);
}

// Splits target and source with the same margins and draws each source zone into the target zone
// with the same index. Zones without width or height are skipped by the Draw they go to. Without
// margins a single draw does the job.
void TNUXGdiplusImage::Draw(GpGraphics* AGraphics, const TRect& R, const TRect& ASource, const TRect& AMargins,
                            Byte AAlpha, bool ATile)
{
    if (RectIsZero(AMargins)) {
        Draw(AGraphics, R, ASource, AAlpha, ATile);
        return;
    }
    TNUXMarginZones dest, source;
    SplitRectIntoMarginZones(R, AMargins, ASource, isStretch, dest);
    SplitRectIntoMarginZones(ASource, AMargins, ASource, isStretch, source);
    for (size_t z = 0; z < dest.size(); ++z)
        Draw(AGraphics, dest[z], source[z], AAlpha, ATile);
}

void TNUXGdiplusImage::Draw(GpGraphics* AGraphics, const TRect& R, Byte AAlpha, bool ATile)
{
    Draw(AGraphics, R, ClientRect(), AAlpha, ATile);
}

// The HDC overloads wrap the DC in a canvas for just this call; its destructor deletes the
// graphics, also when Draw throws.
void TNUXGdiplusImage::Draw(HDC DC, const TRect& R, const TRect& ASource, Byte AAlpha, bool ATile)
{
    TNUXGdiplusCanvas canvas(DC);
    Draw(canvas.Handle(), R, ASource, AAlpha, ATile);
}

void TNUXGdiplusImage::Draw(HDC DC, const TRect& R, const TRect& ASource, const TRect& AMargins, Byte AAlpha,
                            bool ATile)
{
    TNUXGdiplusCanvas canvas(DC);
    Draw(canvas.Handle(), R, ASource, AMargins, AAlpha, ATile);
}

void TNUXGdiplusImage::Draw(HDC DC, const TRect& R, Byte AAlpha, bool ATile)
{
    TNUXGdiplusCanvas canvas(DC);
    Draw(canvas.Handle(), R, AAlpha, ATile);
}

void TNUXGdiplusImage::SaveToStream(TStream* AStream, TNUXImageFormat AFormat)
{
    if (Empty())
        throw EInvalidOperation(SImageIsEmpty);
    const CLSID encoder = GetEncoderClsid(ImageFormatToMimeType(AFormat));
    GdipCheck(GdipSaveImageToStream(FHandle, AStream, &encoder, nullptr));
}

void TNUXGdiplusImage::SaveToFile(const UnicodeString& AFileName, TNUXImageFormat AFormat)
{
    // Checked here as well as in SaveToStream, so that an empty image fails before
    // SaveBufferedFile is involved.
    if (Empty())
        throw EInvalidOperation(SImageIsEmpty);
    SaveBufferedFile(AFileName, [&](TStream* stream) { SaveToStream(stream, AFormat); });
}

// Gives the image area with its origin at 0,0, or a zero rectangle when there is no image or the
// query fails. Draw treats that as nothing to draw.
TRect TNUXGdiplusImage::ClientRect() const
{
    REAL w = 0, h = 0;
    if (!FHandle || GdipGetImageDimension(FHandle, &w, &h) != Ok)
        return {};
    return {0, 0, Integer(w), Integer(h)};
}

// Like Height, returns 0 instead of throwing when there is no image or GDI+ reports an error, so
// sizes can be compared without testing for an empty image first.
Integer TNUXGdiplusImage::Width() const
{
    UINT w = 0;
    return FHandle && GdipGetImageWidth(FHandle, &w) == Ok ? Integer(w) : 0;
}

Integer TNUXGdiplusImage::Height() const
{
    UINT h = 0;
    return FHandle && GdipGetImageHeight(FHandle, &h) == Ok ? Integer(h) : 0;
}
