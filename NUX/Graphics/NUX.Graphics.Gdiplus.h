#pragma once
// Wrappers of the GDI+ layer: a canvas for anti-aliased shapes, gradients,
// curves and text; the program's shared paint canvas, bound to a DC for one
// paint and nestable; brushes and pens that keep their handle in step with
// their properties; and images that load, decode, draw (stretched, tiled,
// nine-zone, with constant alpha), crop, resize, clone and encode. Failing
// GDI+ calls raise EGdipException unless said otherwise.
#include <span>
#include <vector>

#include "NUX/Graphics/NUX.Graphics.h"
#include "platform/gfx/GdiPlus.h"

// Shutdown frees the shared paint canvas.
extern const TUnit NUXGraphicsGdiplusUnit;

// Each maps onto the GDI+ constant of the same position.
DECLARE_ENUM(TGpInterpolationMode, imDefault, imLowQuality, imHighQuality, imBilinear, imBicubic, imNearestNeighbor,
             imHighQualityBilinear, imHighQualityBicubic)
DECLARE_ENUM(TGpCompositingMode, cmSourceOver, cmSourceCopy)
DECLARE_ENUM(TGpLinearGradientMode, gmHorizontal, gmVertical, gmForwardDiagonal, gmBackwardDiagonal)
DECLARE_ENUM(TGpTextRenderingHint, trhSystemDefault, trhSingleBitPerPixelGridFit, trhSingleBitPerPixel,
             trhAntiAliasGridFit, trhAntiAlias, trhClearTypeGridFit)
DECLARE_ENUM(TGpPixelOffsetMode, pomDefault, pomHighSpeed, pomHighQuality, pomNone, pomHalf)
DECLARE_ENUM(TNUXGdiplusPenStyle, gpsSolid, gpsDash, gpsDot, gpsDashDot, gpsDashDotDot)

inline constexpr const char16_t* SGdipError = u"Invalid operation in GDI+ (Code: %d)";
inline constexpr const char16_t* SImageIsEmpty = u"Image is empty";
inline constexpr const char16_t* SInvalidImageResolution = u"The %dx%d is not valid resolution for an image";
inline constexpr const char16_t* SInternalError = u"Internal Error";

class EGdipException : public Exception {
public:
    explicit EGdipException(GpStatus AStatus);
    GpStatus Status() const noexcept { return FStatus; }
    const char16_t* ClassName() const noexcept override { return u"EGdipException"; }

private:
    GpStatus FStatus;
};

// Raises EGdipException for any status but Ok.
void GdipCheck(GpStatus AStatus);

// Allocated and freed through GDI+'s allocator.
class TNUXGdiplusObject : public TObject {
    DECLARE_CLASS(TNUXGdiplusObject, TObject)
public:
    static void* operator new(size_t size);
    static void operator delete(void* ptr);
};

// A GDI+ object made on first use and kept in step with the properties.
class TNUXGdiplusCustomGraphicObject : public TNUXGdiplusObject {
    DECLARE_CLASS(TNUXGdiplusCustomGraphicObject, TNUXGdiplusObject)
public:
    void BeforeDestruction() override;

    void* Handle()
    {
        HandleNeeded();
        return FHandle;
    }
    bool HandleAllocated() const { return FHandle != nullptr; }
    void FreeHandle();

    TNotifyEvent OnChange;

protected:
    // Calls OnChange unless a handle is being made.
    virtual void DoChanged();
    virtual void CreateHandle(void*& AHandle) = 0;
    virtual void DestroyHandle(void* AHandle) = 0;
    virtual void HandleNeeded();

    Integer FChangeLockCount = 0;
    void* FHandle = nullptr;
};

class TNUXGdiplusBrush : public TNUXGdiplusCustomGraphicObject {
    DECLARE_CLASS(TNUXGdiplusBrush, TNUXGdiplusCustomGraphicObject)
public:
    // A solid fill.
    GpBrush* Handle() { return static_cast<GpSolidFill*>(inherited::Handle()); }
    TAlphaColor Color() const { return FColor; }
    void SetColor(TAlphaColor value);

protected:
    void CreateHandle(void*& AHandle) override;
    void DestroyHandle(void* AHandle) override;

private:
    TAlphaColor FColor = 0xFF000000;
};

class TNUXGdiplusPen : public TNUXGdiplusCustomGraphicObject {
    DECLARE_CLASS(TNUXGdiplusPen, TNUXGdiplusCustomGraphicObject)
public:
    // In pixel units.
    GpPen* Handle() { return static_cast<GpPen*>(inherited::Handle()); }
    TAlphaColor Color() const { return FColor; }
    void SetColor(TAlphaColor value);
    TNUXGdiplusPenStyle Style() const { return FStyle; }
    void SetStyle(TNUXGdiplusPenStyle value);
    Single Width() const { return FWidth; }
    // Negative widths become 0.
    void SetWidth(Single value);

protected:
    void CreateHandle(void*& AHandle) override;
    void DestroyHandle(void* AHandle) override;

private:
    TAlphaColor FColor = 0xFF000000;
    TNUXGdiplusPenStyle FStyle = gpsSolid;
    Single FWidth = 1;
};

// Shapes on a GDI+ graphics, at integer coordinates. The colour overloads use
// the canvas's own pen and brush.
class TNUXGdiplusCanvas : public TNUXGdiplusObject {
    DECLARE_CLASS(TNUXGdiplusCanvas, TNUXGdiplusObject)
public:
    // No graphics yet.
    TNUXGdiplusCanvas();
    explicit TNUXGdiplusCanvas(HDC DC);
    // Takes the graphics over: the canvas deletes it.
    explicit TNUXGdiplusCanvas(GpGraphics* AHandle);
    ~TNUXGdiplusCanvas() override;

    void DrawLine(TNUXGdiplusPen* APen, Integer X1, Integer Y1, Integer X2, Integer Y2);
    void DrawLine(TAlphaColor APenColor, Integer X1, Integer Y1, Integer X2, Integer Y2,
                  TNUXGdiplusPenStyle APenStyle = gpsSolid, Single APenWidth = 1);
    // Cardinal curves through the points.
    void DrawCurve2(TNUXGdiplusPen* APen, std::span<const TPoint> APoints, Single ATension);
    void DrawCurve2(TAlphaColor APenColor, std::span<const TPoint> APoints, Single ATension,
                    TNUXGdiplusPenStyle APenStyle = gpsSolid, Single APenWidth = 1);
    void DrawClosedCurve2(TNUXGdiplusPen* APen, std::span<const TPoint> APoints, Single ATension);
    void DrawClosedCurve2(TAlphaColor APenColor, std::span<const TPoint> APoints, Single ATension,
                          TNUXGdiplusPenStyle APenStyle = gpsSolid, Single APenWidth = 1);
    // Winding fill.
    void FillClosedCurve2(TNUXGdiplusBrush* ABrush, std::span<const TPoint> APoints, Single ATension);
    void FillClosedCurve2(TAlphaColor AColor, std::span<const TPoint> APoints, Single ATension);
    void DrawEllipse(TNUXGdiplusPen* APen, const TRect& R);
    void DrawEllipse(TAlphaColor APenColor, const TRect& R, TNUXGdiplusPenStyle APenStyle = gpsSolid,
                     Single APenWidth = 1);
    void FillEllipse(TNUXGdiplusBrush* ABrush, const TRect& R);
    void FillEllipse(TAlphaColor AColor, const TRect& R);
    // In the compositing mode, restored afterwards; nothing without area.
    void FillRectangle(TNUXGdiplusBrush* ABrush, const TRect& R, TGpCompositingMode AMode = cmSourceOver);
    // None draws nothing, except in cmSourceCopy, where it clears.
    void FillRectangle(TAlphaColor AColor, const TRect& R, TGpCompositingMode AMode = cmSourceOver);
    // The end colours lie one pixel outside R.
    void FillRectangleByGradient(TAlphaColor AColor1, TAlphaColor AColor2, const TRect& R,
                                 TGpLinearGradientMode AMode);
    // The outline lies inside R.
    void DrawRectangle(TNUXGdiplusPen* APen, const TRect& R);
    void DrawRectangle(TAlphaColor APenColor, const TRect& R, TNUXGdiplusPenStyle APenStyle = gpsSolid,
                       Single APenWidth = 1);
    // In the font's colour, opaque; one line unless AWordWrap.
    void TextOut(const UnicodeString& AText, const TRect& R, TFont* AFont, TAlignment AHorAlign,
                 TVerticalAlignment AVerAlign, bool AWordWrap, TGpTextRenderingHint ARendering);

    TGpInterpolationMode InterpolationMode();
    void SetInterpolationMode(TGpInterpolationMode value);
    void SetSmoothingMode(SmoothingMode AMode);

    GpGraphics* Handle() const { return FHandle; }

protected:
    TNUXGdiplusPen* PenFor(TAlphaColor AColor, TNUXGdiplusPenStyle AStyle, Single AWidth);
    TNUXGdiplusBrush* BrushFor(TAlphaColor AColor);

    TNUXGdiplusBrush* FBrush;
    GpGraphics* FHandle = nullptr;
    TNUXGdiplusPen* FPen;
};

// The canvas of one paint at a time; paints nest.
class TNUXGdiplusPaintCanvas : public TNUXGdiplusCanvas {
    DECLARE_CLASS(TNUXGdiplusPaintCanvas, TNUXGdiplusCanvas)
public:
    ~TNUXGdiplusPaintCanvas() override;
    // The graphics of an open paint is kept until the matching EndPaint.
    void BeginPaint(HDC DC);
    void EndPaint();

private:
    std::vector<GpGraphics*> FSavedHandles;
};

TNUXGdiplusPaintCanvas* SharedGdiplusPaintCanvas();

// Through the shared paint canvas.
void FillRectGdip(HDC DC, const TRect& R, TAlphaColor AColor, TGpCompositingMode AMode = cmSourceOver);
void DrawDottedRect(HDC DC, const TRect& R, TAlphaColor APenColor);
// Stride AWidth x 4 over the memory (nullptr: GDI+ allocates); nullptr on
// failure.
GpBitmap* CreateGdipBitmap(Integer AWidth, Integer AHeight, void* AScan0, PixelFormat AFormat);
// All zeros when no encoder has that MIME type (ignoring case).
CLSID GetEncoderClsid(std::u16string_view AMimeType);
// "image/png" and so on; "" for ifUnknown.
const char16_t* ImageFormatToMimeType(TNUXImageFormat AFormat);

class TNUXSkinImage;

class TNUXGdiplusImage : public TNUXGdiplusObject {
    DECLARE_CLASS(TNUXGdiplusImage, TNUXGdiplusObject)
public:
    TNUXGdiplusImage() = default;
    explicit TNUXGdiplusImage(HBITMAP ABitmap);
    TNUXGdiplusImage(TBitmap* ABitmap, TAlphaFormat AAlphaFormat);
    TNUXGdiplusImage(HINSTANCE AInstance, std::u16string_view AResName, std::u16string_view AResType);
    // The skin image's pixels in their alpha format.
    explicit TNUXGdiplusImage(TNUXSkinImage* ASkinImage);
    explicit TNUXGdiplusImage(TStream* AStream);
    // A new premultiplied bitmap.
    TNUXGdiplusImage(Integer AWidth, Integer AHeight);
    explicit TNUXGdiplusImage(const UnicodeString& AFileName);
    ~TNUXGdiplusImage() override;

    // A copy of the pixels, drawn from that copy; afIgnored makes them opaque.
    void LoadFromBits(const TRGBQuad* ABits, Integer AWidth, Integer AHeight, TAlphaFormat AAlphaFormat);
    void LoadFromBitmap(HBITMAP ABitmap, HPALETTE APalette);
    void LoadFromBitmap(TBitmap* ABitmap, TAlphaFormat AAlphaFormat);
    // Decoded whole; the stream is not needed afterwards. Pictures other than
    // PNG become premultiplied bitmaps.
    void LoadFromStream(TStream* AStream);
    void LoadFromFile(const UnicodeString& AFileName);
    void LoadFromResource(HINSTANCE AInstance, std::u16string_view AResName, std::u16string_view AResType);
    // Into a premultiplied bitmap of the same size.
    void ConvertToBitmap();

    // Owned by the caller; empty when GDI+ cannot clone.
    TNUXGdiplusImage* Clone() const;
    // A 32-bit bitmap owned by the caller, in that alpha format.
    HBITMAP CloneAsBitmap(TAlphaFormat AAlphaFormat) const;
    // All pixels locked for reading in the image's own format.
    bool BeginLock(BitmapData& AData);
    bool EndLock(BitmapData& AData);

    void Crop(const TRect& ACropMargins);
    void Resize(Integer AWidth, Integer AHeight);
    // Both sides by MulDiv.
    void Scale(Integer ANumerator, Integer ADenominator);
    // The client rectangle less the margins drawn into a new bitmap of that
    // size; EInvalidOperation for a size that is not positive.
    void CropAndResize(const TRect& ACropMargins, Integer AWidth, Integer AHeight);

    // ASource into R at a constant alpha; tiled or stretched.
    void Draw(GpGraphics* AGraphics, const TRect& R, const TRect& ASource, Byte AAlpha = 255, bool ATile = false);
    // Nine zones; margins all 0 draw as the overload above.
    void Draw(GpGraphics* AGraphics, const TRect& R, const TRect& ASource, const TRect& AMargins, Byte AAlpha,
              bool ATile);
    void Draw(GpGraphics* AGraphics, const TRect& R, Byte AAlpha = 255, bool ATile = false);
    // The same on a graphics made for the DC.
    void Draw(HDC DC, const TRect& R, const TRect& ASource, Byte AAlpha = 255, bool ATile = false);
    void Draw(HDC DC, const TRect& R, const TRect& ASource, const TRect& AMargins, Byte AAlpha, bool ATile);
    void Draw(HDC DC, const TRect& R, Byte AAlpha = 255, bool ATile = false);

    // Raise EInvalidOperation SImageIsEmpty for an empty image, EGdipException
    // when no encoder takes the format.
    void SaveToStream(TStream* AStream, TNUXImageFormat AFormat);
    void SaveToStream(TStream* AStream) { SaveToStream(AStream, FFormat); }
    // Replaces the file only once the whole image is written.
    void SaveToFile(const UnicodeString& AFileName, TNUXImageFormat AFormat);
    void SaveToFile(const UnicodeString& AFileName) { SaveToFile(AFileName, FFormat); }

    // Empty when GDI+ fails.
    TRect ClientRect() const;
    bool Empty() const { return FHandle == nullptr; }
    TNUXImageFormat Format() const { return FFormat; }
    GpImage* Handle() const { return FHandle; }
    // Replaces the image (disposing the old one); the same handle does nothing.
    void SetHandle(GpImage* value);
    // 0 when GDI+ fails.
    Integer Width() const;
    Integer Height() const;
    TGpPixelOffsetMode PixelOffsetMode() const { return FPixelOffsetMode; }
    void SetPixelOffsetMode(TGpPixelOffsetMode value) { FPixelOffsetMode = value; }
    TGpInterpolationMode StretchQuality() const { return FStretchQuality; }
    void SetStretchQuality(TGpInterpolationMode value) { FStretchQuality = value; }

private:
    // Sets Format from the decoder and converts pictures other than PNG.
    void DetectFormat();
    void DrawCore(GpGraphics* AGraphics, const TRect& R, const TRect& ASource, GpImageAttributes* AAttributes);
    // ASource tiled over R through a texture brush; false when the texture
    // cannot be made.
    bool FillTiled(GpGraphics* AGraphics, const TRect& R, const TRect& ASource);

    std::vector<TRGBQuad> FBits;
    GpImage* FHandle = nullptr;
    TGpPixelOffsetMode FPixelOffsetMode = pomDefault;
    TGpInterpolationMode FStretchQuality = imDefault;
    TNUXImageFormat FFormat = ifUnknown;
};
