#pragma once
// The GDI+ layer: graphics over a DC or a bitmap, solid, linear-gradient and
// texture brushes, pens with dash styles, lines, rectangles, ellipses,
// cardinal curves and simple paths, images with their codecs, and text from a
// LOGFONT. Calls answer a GpStatus; objects are made and freed with the
// matching Gdip calls.
//
// Drawing rides on Cairo over premultiplied 32-bit pixels:
// - Pixel offset: in the default, HighSpeed and None modes the centre of a
//   pixel lies on integer coordinates (shapes land half a pixel further right
//   and down than at Cairo's +0.5 centres); Half and HighQuality put it at +0.5.
//   Brushes (gradients, textures) are sampled at Cairo's pixel centres.
// - Smoothing: AntiAlias and HighQuality anti-alias shapes; the other modes
//   do not.
// - Scaled images: NearestNeighbor samples the nearest pixel; HighQuality,
//   Bicubic and the high-quality modes use Cairo's "good" filter (box-filtered
//   reduction); all others are bilinear. Outside the Half and HighQuality
//   offset modes, destination pixel centres map to source positions half a
//   pixel earlier, as pixel centres lie on integer coordinates. Sampling may
//   reach the pixels around the source rectangle, and transparency beyond the
//   image. Images drawn at their own size are copied exactly.
// - SourceCopy replaces what lies under the shape.
// - Only colour matrices that scale alpha (the identity otherwise) apply.
// - Text: the faces, sizes and glyphs of GDI text (Text.h), without padding,
//   always anti-aliased in grey; word wrap as DrawText's DT_WORDBREAK.
#include "platform/classes/Stream.h"
#include "platform/gfx/GdiTypes.h"
#include "platform/rtl/Guid.h"

using REAL = float;
using ARGB = DWORD; // 0xAARRGGBB, straight alpha
using CLSID = TGUID;
using PixelFormat = Integer;

enum GpStatus {
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
    OutOfMemory = 3,
    ObjectBusy = 4,
    InsufficientBuffer = 5,
    NotImplemented = 6,
    Win32Error = 7,
    WrongState = 8,
    Aborted = 9,
    FileNotFound = 10,
    ValueOverflow = 11,
    AccessDenied = 12,
    UnknownImageFormat = 13,
};

enum CompositingMode { CompositingModeSourceOver = 0, CompositingModeSourceCopy = 1 };
enum InterpolationMode {
    InterpolationModeInvalid = -1,
    InterpolationModeDefault = 0,
    InterpolationModeLowQuality = 1,
    InterpolationModeHighQuality = 2,
    InterpolationModeBilinear = 3,
    InterpolationModeBicubic = 4,
    InterpolationModeNearestNeighbor = 5,
    InterpolationModeHighQualityBilinear = 6,
    InterpolationModeHighQualityBicubic = 7,
};
enum PixelOffsetMode {
    PixelOffsetModeInvalid = -1,
    PixelOffsetModeDefault = 0,
    PixelOffsetModeHighSpeed = 1,
    PixelOffsetModeHighQuality = 2,
    PixelOffsetModeNone = 3,
    PixelOffsetModeHalf = 4,
};
enum SmoothingMode {
    SmoothingModeInvalid = -1,
    SmoothingModeDefault = 0,
    SmoothingModeHighSpeed = 1,
    SmoothingModeHighQuality = 2,
    SmoothingModeNone = 3,
    SmoothingModeAntiAlias = 4,
};
enum TextRenderingHint {
    TextRenderingHintSystemDefault = 0,
    TextRenderingHintSingleBitPerPixelGridFit = 1,
    TextRenderingHintSingleBitPerPixel = 2,
    TextRenderingHintAntiAliasGridFit = 3,
    TextRenderingHintAntiAlias = 4,
    TextRenderingHintClearTypeGridFit = 5,
};
enum LinearGradientMode {
    LinearGradientModeHorizontal = 0,
    LinearGradientModeVertical = 1,
    LinearGradientModeForwardDiagonal = 2,
    LinearGradientModeBackwardDiagonal = 3,
};
enum WrapMode {
    WrapModeTile = 0,
    WrapModeTileFlipX = 1,
    WrapModeTileFlipY = 2,
    WrapModeTileFlipXY = 3,
    WrapModeClamp = 4
};
enum DashStyle {
    DashStyleSolid = 0,
    DashStyleDash = 1,
    DashStyleDot = 2,
    DashStyleDashDot = 3,
    DashStyleDashDotDot = 4
};
enum FillMode { FillModeAlternate = 0, FillModeWinding = 1 };
enum GpUnit { UnitWorld = 0, UnitDisplay = 1, UnitPixel = 2 };
enum StringAlignment { StringAlignmentNear = 0, StringAlignmentCenter = 1, StringAlignmentFar = 2 };
inline constexpr Integer StringFormatFlagsNoWrap = 0x1000;
inline constexpr Integer StringFormatFlagsNoClip = 0x4000;
enum ColorAdjustType { ColorAdjustTypeDefault = 0, ColorAdjustTypeBitmap = 1 };
enum ColorMatrixFlags { ColorMatrixFlagsDefault = 0 };
inline constexpr UINT ImageLockModeRead = 1;
inline constexpr UINT ImageLockModeWrite = 2;
inline constexpr UINT ImageLockModeUserInputBuf = 4;

// The 32-bit formats: RGB ignores alpha, ARGB is straight, PARGB premultiplied.
inline constexpr PixelFormat PixelFormat32bppRGB = 0x00022009;
inline constexpr PixelFormat PixelFormat32bppARGB = 0x0026200A;
inline constexpr PixelFormat PixelFormat32bppPARGB = 0x000E200B;

// Raw formats of images (GdipGetImageRawFormat).
inline constexpr TGUID ImageFormatMemoryBMP = TGUID::FromText("{4F52564F-0001-4A9E-8C3B-000000000001}");
inline constexpr TGUID ImageFormatBMP = TGUID::FromText("{4F52564F-0001-4A9E-8C3B-000000000002}");
inline constexpr TGUID ImageFormatJPEG = TGUID::FromText("{4F52564F-0001-4A9E-8C3B-000000000003}");
inline constexpr TGUID ImageFormatGIF = TGUID::FromText("{4F52564F-0001-4A9E-8C3B-000000000004}");
inline constexpr TGUID ImageFormatPNG = TGUID::FromText("{4F52564F-0001-4A9E-8C3B-000000000005}");
inline constexpr TGUID ImageFormatIcon = TGUID::FromText("{4F52564F-0001-4A9E-8C3B-000000000006}");

struct GpPoint {
    Integer X = 0;
    Integer Y = 0;
};
struct GpRect {
    Integer X = 0;
    Integer Y = 0;
    Integer Width = 0;
    Integer Height = 0;
};
struct GpRectF {
    REAL X = 0;
    REAL Y = 0;
    REAL Width = 0;
    REAL Height = 0;
};
struct ColorMatrix {
    REAL m[5][5] = {};
};
struct BitmapData {
    UINT Width = 0;
    UINT Height = 0;
    Integer Stride = 0;
    ::PixelFormat PixelFormat = 0;
    void* Scan0 = nullptr;
    UINT_PTR Reserved = 0;
};
// One installed encoder (GdipGetImageEncoders); the strings are static.
struct ImageCodecInfo {
    CLSID Clsid;
    TGUID FormatID;
    const WideChar* CodecName = nullptr;
    const WideChar* FormatDescription = nullptr;
    const WideChar* FilenameExtension = nullptr;
    const WideChar* MimeType = nullptr;
};

// Images and brushes come in kinds that the calls convert to their base.
class GpImage {
public:
    virtual ~GpImage() = default;

protected:
    GpImage() = default;
};
class GpBitmap : public GpImage {
protected:
    GpBitmap() = default;
};
class GpBrush {
public:
    virtual ~GpBrush() = default;

protected:
    GpBrush() = default;
};
class GpSolidFill : public GpBrush {
protected:
    GpSolidFill() = default;
};
class GpLineGradient : public GpBrush {
protected:
    GpLineGradient() = default;
};
class GpTexture : public GpBrush {
protected:
    GpTexture() = default;
};
class GpGraphics;
class GpImageAttributes;
class GpPen;
class GpPath;
class GpFont;
class GpStringFormat;

// Start-up and shutdown have nothing to do; kept for the callers' order.
GpStatus GdiplusStartup(UINT_PTR* token);
void GdiplusShutdown(UINT_PTR token);
void* GdipAlloc(size_t size);
void GdipFree(void* ptr);

// Graphics. A graphics on a DC (32-bit and 24-bit bitmaps) takes the DC's window
// origin and clip as they are when it is made.
GpStatus GdipCreateFromHDC(HDC hdc, GpGraphics** graphics);
GpStatus GdipGetImageGraphicsContext(GpImage* image, GpGraphics** graphics);
GpStatus GdipDeleteGraphics(GpGraphics* graphics);
GpStatus GdipGraphicsClear(GpGraphics* graphics, ARGB color);
GpStatus GdipSetCompositingMode(GpGraphics* graphics, CompositingMode mode);
GpStatus GdipGetCompositingMode(GpGraphics* graphics, CompositingMode* mode);
GpStatus GdipSetInterpolationMode(GpGraphics* graphics, InterpolationMode mode);
GpStatus GdipGetInterpolationMode(GpGraphics* graphics, InterpolationMode* mode);
GpStatus GdipSetPixelOffsetMode(GpGraphics* graphics, PixelOffsetMode mode);
GpStatus GdipGetPixelOffsetMode(GpGraphics* graphics, PixelOffsetMode* mode);
GpStatus GdipSetSmoothingMode(GpGraphics* graphics, SmoothingMode mode);
GpStatus GdipGetSmoothingMode(GpGraphics* graphics, SmoothingMode* mode);
GpStatus GdipSetTextRenderingHint(GpGraphics* graphics, TextRenderingHint hint);
GpStatus GdipGetTextRenderingHint(GpGraphics* graphics, TextRenderingHint* hint);
// Whether any of the rectangle lies in the graphics' clip.
GpStatus GdipIsVisibleRectI(GpGraphics* graphics, Integer x, Integer y, Integer width, Integer height, BOOL* result);

// Brushes.
GpStatus GdipCreateSolidFill(ARGB color, GpSolidFill** brush);
GpStatus GdipSetSolidFillColor(GpSolidFill* brush, ARGB color);
GpStatus GdipGetSolidFillColor(GpSolidFill* brush, ARGB* color);
GpStatus GdipCreateLineBrushFromRect(const GpRectF* rect, ARGB color1, ARGB color2, LinearGradientMode mode,
                                     WrapMode wrap, GpLineGradient** brush);
GpStatus GdipCreateLineBrushFromRectI(const GpRect* rect, ARGB color1, ARGB color2, LinearGradientMode mode,
                                      WrapMode wrap, GpLineGradient** brush);
// The brush keeps its own copy of the image's pixels, tiled from (0, 0).
GpStatus GdipCreateTexture(GpImage* image, WrapMode wrap, GpTexture** brush);
GpStatus GdipDeleteBrush(GpBrush* brush);

// Pens: a width of 0 draws one pixel wide; dashes scale with the width.
GpStatus GdipCreatePen1(ARGB color, REAL width, GpUnit unit, GpPen** pen);
GpStatus GdipDeletePen(GpPen* pen);
GpStatus GdipSetPenColor(GpPen* pen, ARGB color);
GpStatus GdipSetPenWidth(GpPen* pen, REAL width);
GpStatus GdipSetPenDashStyle(GpPen* pen, DashStyle style);

// Shapes.
GpStatus GdipDrawLineI(GpGraphics* graphics, GpPen* pen, Integer x1, Integer y1, Integer x2, Integer y2);
GpStatus GdipDrawRectangleI(GpGraphics* graphics, GpPen* pen, Integer x, Integer y, Integer width, Integer height);
GpStatus GdipFillRectangleI(GpGraphics* graphics, GpBrush* brush, Integer x, Integer y, Integer width, Integer height);
GpStatus GdipFillRectangle(GpGraphics* graphics, GpBrush* brush, REAL x, REAL y, REAL width, REAL height);
GpStatus GdipDrawEllipseI(GpGraphics* graphics, GpPen* pen, Integer x, Integer y, Integer width, Integer height);
GpStatus GdipFillEllipseI(GpGraphics* graphics, GpBrush* brush, Integer x, Integer y, Integer width, Integer height);
// Cardinal splines through the points; tension 0 gives straight lines.
GpStatus GdipDrawCurve2I(GpGraphics* graphics, GpPen* pen, const GpPoint* points, Integer count, REAL tension);
GpStatus GdipDrawClosedCurve2I(GpGraphics* graphics, GpPen* pen, const GpPoint* points, Integer count, REAL tension);
GpStatus GdipFillClosedCurve2I(GpGraphics* graphics, GpBrush* brush, const GpPoint* points, Integer count, REAL tension,
                               FillMode mode);

// Paths: figures of lines, rectangles, ellipses and curves.
GpStatus GdipCreatePath(FillMode mode, GpPath** path);
GpStatus GdipDeletePath(GpPath* path);
GpStatus GdipAddPathLineI(GpPath* path, Integer x1, Integer y1, Integer x2, Integer y2);
GpStatus GdipAddPathRectangleI(GpPath* path, Integer x, Integer y, Integer width, Integer height);
GpStatus GdipAddPathEllipseI(GpPath* path, Integer x, Integer y, Integer width, Integer height);
GpStatus GdipAddPathCurve2I(GpPath* path, const GpPoint* points, Integer count, REAL tension);
GpStatus GdipStartPathFigure(GpPath* path);
GpStatus GdipClosePathFigure(GpPath* path);
GpStatus GdipDrawPath(GpGraphics* graphics, GpPen* pen, GpPath* path);
GpStatus GdipFillPath(GpGraphics* graphics, GpBrush* brush, GpPath* path);

// Images. Bitmaps made over caller memory (scan0) draw from it in place.
GpStatus GdipCreateBitmapFromScan0(Integer width, Integer height, Integer stride, PixelFormat format, Byte* scan0,
                                   GpBitmap** bitmap);
// A copy of a 32-bit DIB in the RGB format; other bit counts convert.
GpStatus GdipCreateBitmapFromHBITMAP(HBITMAP hbm, HPALETTE palette, GpBitmap** bitmap);
// Decodes the stream from its position: ARGB when the file carries
// transparency, else RGB; UnknownImageFormat for data no codec reads.
GpStatus GdipCreateBitmapFromStream(TStream* stream, GpBitmap** bitmap);
GpStatus GdipDisposeImage(GpImage* image);
GpStatus GdipCloneImage(GpImage* image, GpImage** clone);
GpStatus GdipGetImageWidth(GpImage* image, UINT* width);
GpStatus GdipGetImageHeight(GpImage* image, UINT* height);
GpStatus GdipGetImageDimension(GpImage* image, REAL* width, REAL* height);
GpStatus GdipGetImagePixelFormat(GpImage* image, PixelFormat* format);
GpStatus GdipGetImageRawFormat(GpImage* image, TGUID* format);
// rect nullptr locks the whole bitmap; another 32-bit format converts.
GpStatus GdipBitmapLockBits(GpBitmap* bitmap, const GpRect* rect, UINT flags, PixelFormat format, BitmapData* data);
GpStatus GdipBitmapUnlockBits(GpBitmap* bitmap, BitmapData* data);
GpStatus GdipBitmapGetPixel(GpBitmap* bitmap, Integer x, Integer y, ARGB* color);
GpStatus GdipBitmapSetPixel(GpBitmap* bitmap, Integer x, Integer y, ARGB color);
// A new 32-bit DIB section (owned by the caller) of the image drawn over the
// background colour, premultiplied.
GpStatus GdipCreateHBITMAPFromBitmap(GpBitmap* bitmap, HBITMAP* hbm, ARGB background);
GpStatus GdipGetImageEncodersSize(UINT* count, UINT* size);
GpStatus GdipGetImageEncoders(UINT count, UINT size, ImageCodecInfo* encoders);
// Encoder parameters are not read.
GpStatus GdipSaveImageToStream(GpImage* image, TStream* stream, const CLSID* encoder, const void* parameters);

GpStatus GdipCreateImageAttributes(GpImageAttributes** attributes);
GpStatus GdipDisposeImageAttributes(GpImageAttributes* attributes);
GpStatus GdipSetImageAttributesColorMatrix(GpImageAttributes* attributes, ColorAdjustType type, BOOL enable,
                                           const ColorMatrix* matrix, const ColorMatrix* grayMatrix,
                                           ColorMatrixFlags flags);
// unit must be UnitPixel; callback and data are not used.
GpStatus GdipDrawImageRectRectI(GpGraphics* graphics, GpImage* image, Integer dstX, Integer dstY, Integer dstWidth,
                                Integer dstHeight, Integer srcX, Integer srcY, Integer srcWidth, Integer srcHeight,
                                GpUnit unit, const GpImageAttributes* attributes, void* callback = nullptr,
                                void* data = nullptr);
GpStatus GdipDrawImageRectI(GpGraphics* graphics, GpImage* image, Integer x, Integer y, Integer width, Integer height);
GpStatus GdipDrawImageI(GpGraphics* graphics, GpImage* image, Integer x, Integer y);

// Text.
GpStatus GdipCreateFontFromLogfontW(HDC hdc, const LOGFONTW* font, GpFont** result);
GpStatus GdipDeleteFont(GpFont* font);
GpStatus GdipCreateStringFormat(Integer flags, Word language, GpStringFormat** format);
GpStatus GdipDeleteStringFormat(GpStringFormat* format);
GpStatus GdipSetStringFormatFlags(GpStringFormat* format, Integer flags);
GpStatus GdipSetStringFormatAlign(GpStringFormat* format, StringAlignment align);
GpStatus GdipSetStringFormatLineAlign(GpStringFormat* format, StringAlignment align);
// length -1: up to the terminating zero. format may be nullptr (near, near,
// wrapping).
GpStatus GdipDrawString(GpGraphics* graphics, const WideChar* text, Integer length, const GpFont* font,
                        const GpRectF* layout, const GpStringFormat* format, const GpBrush* brush);
