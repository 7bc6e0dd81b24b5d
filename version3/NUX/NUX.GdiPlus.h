#pragma once
// ORVO3SE's wrapper of the GDI+ layer: the reference-counted start-up, images
// read from files, resources, streams or bitmaps through the layer's capped
// codecs, drawn with alpha, tiled or stretched and saved as BMP, PNG, GIF or
// JPEG, and free routines that fill, frame and draw with ARGB colours. No
// routine raises for a failing GDI+ call: it answers false, nil or an empty
// image.
#include "platform/classes/Stream.h"
#include "platform/classes/Units.h"
#include "platform/gfx/GdiPlus.h"
#include "platform/vcl/Graphics.h"

namespace v3 {

// Starts the GDI+ reference once; shutdown lets it go.
extern const TUnit NUXGdiPlusUnit;

// The first reference starts GDI+; the last one shuts it down.
void GdiplusStartupRef();
void GdiplusShutdownRef();
bool GdiplusStarted();

DECLARE_ENUM(TNUXGdiplusPenStyle, gpsSolid, gpsDash, gpsDot, gpsDashDot, gpsDashDotDot)

// Image format indexes of encoders and GetFormat.
inline constexpr Integer gifBMP = 0;
inline constexpr Integer gifPNG = 1;
inline constexpr Integer gifGIF = 2;
inline constexpr Integer gifJPEG = 3;

// Allocated and freed through GDI+'s allocator.
class TNUXGdiplusObject : public TObject {
    DECLARE_CLASS(TNUXGdiplusObject, TObject)
public:
    static void* operator new(size_t ASize);
    static void operator delete(void* APtr);
};

class TNUXGdiplusImage : public TNUXGdiplusObject {
    DECLARE_CLASS(TNUXGdiplusImage, TNUXGdiplusObject)
public:
    // Takes the handle over (nullptr: empty).
    explicit TNUXGdiplusImage(GpImage* AHandle = nullptr);
    // Empty when the file does not open or no codec reads it.
    explicit TNUXGdiplusImage(const UnicodeString& AFileName);
    TNUXGdiplusImage(HINSTANCE AModule, const UnicodeString& AName, const UnicodeString& AType);
    // A 32-bit bitmap's pixels as they are (alpha 255 with AOpaque; all-zero
    // pixels stay transparent); other bitmaps through the platform.
    TNUXGdiplusImage(TBitmap* ABitmap, bool AOpaque);
    ~TNUXGdiplusImage() override;

    // Reads as many bytes as the stream's size from its position (a shorter
    // rest raises the stream's read error); true when an image resulted.
    bool LoadFromStream(TStream* AStream);
    bool SaveToFile(const UnicodeString& AFileName, Integer AFormat);
    bool SaveToStream(TStream* AStream, Integer AFormat);
    // Owned by the caller; empty when cloning fails.
    TNUXGdiplusImage* Clone();
    // Any image as a 32-bit premultiplied bitmap of its own size.
    void ConvertToBitmap() { Resize(GetWidth(), GetHeight()); }
    // Stretched into a new W x H 32-bit premultiplied bitmap; nothing when
    // that cannot be made.
    void Resize(Integer AWidth, Integer AHeight);
    void SetSize(Integer AWidth, Integer AHeight);

    Integer GetWidth();
    Integer GetHeight();
    TRect GetClientRect();
    bool GetEmpty() const { return FHandle == nullptr; }
    bool GetFormat(Integer& AFormat);
    GpImage* Handle() const { return FHandle; }

    // A new bitmap of the pixels (owned by the caller); 0 when locking fails.
    HBITMAP GetHBitmap();
    // The image drawn into a new 32-bit bitmap of W x H, or of the image
    // fitted into it with AProportional; 0 when empty.
    HBITMAP RenderToHBitmap(Integer AWidth, Integer AHeight, bool AProportional);
    bool BeginLock(BitmapData& AData);
    void EndLock(BitmapData& AData);

    void Draw(HDC DC, const TRect& R, Byte AAlpha = 255, bool ATile = false);
    void Draw(GpGraphics* AGraphics, const TRect& R, Byte AAlpha = 255, bool ATile = false);
    void Draw(GpGraphics* AGraphics, const TRect& R, const TRect& ASource, Byte AAlpha, bool ATile);

    // Applied to the graphics before every drawing; 0 (default) at first.
    ::InterpolationMode InterpolationMode = InterpolationModeDefault;

private:
    void SetHandle(GpImage* AHandle);

    GpImage* FHandle = nullptr;
};

// Colours: a platform colour (R in the lowest byte) and an alpha as ARGB;
// the none colour gives 0.
ARGB MakeGpColor(TColor AColor, Byte AAlpha);
constexpr Byte GetAlphaValue(ARGB AColor)
{
    return Byte(AColor >> 24);
}
// 0 gives the none colour; otherwise R and B swapped, alpha dropped.
TColor RGBToColorOrNone(ARGB AColor);
ARGB GpColorFromARGB(ARGB AColor);

// W x H in 32-bit premultiplied ARGB, or nullptr.
GpBitmap* GpCreateBitmap32(Integer AWidth, Integer AHeight);
GpPen* GpCreatePen(TNUXGdiplusPenStyle AStyle, TColor AColor, Byte AAlpha, REAL AWidth);

void GpFillRect(HDC DC, const TRect& R, TColor AColor, Byte AAlpha);
void GpFillRectARGB(HDC DC, const TRect& R, ARGB AColor);
void GpFillRectEx(GpGraphics* AGraphics, const TRect& R, ARGB AColor, CompositingMode AMode);
void GpFillEllipse(GpGraphics* AGraphics, const TRect& R, TColor AColor, Byte AAlpha);
// The region's bounding box filled with the region as clip; the region is
// left as it was.
void GpFillRegion(HDC DC, HRGN ARegion, TColor AColor, Byte AAlpha);
void GpFrameRect(HDC DC, const TRect& R, TColor AColor, Byte AAlpha);
void GpDrawFocusRect(HDC DC, const TRect& R, ARGB AColor);
bool GpIsVisibleRect(GpGraphics* AGraphics, const TRect& R);
// ASource into R: stretched (enlarging from one pixel less than the source,
// so the neighbours stay out), or tiled from ASource's corner.
void GpDrawImage(GpGraphics* AGraphics, GpImage* AImage, const TRect& R, const TRect& ASource, bool ATile,
                 Byte AAlpha);
// The first encoder whose MIME type equals AMimeType ignoring case; all zero
// when none.
CLSID GpGetEncoderClsid(const UnicodeString& AMimeType);

HBITMAP LoadImageFileAsHBitmap(const UnicodeString& AFileName, Integer AWidth, Integer AHeight, bool AProportional);
HBITMAP LoadResourceImageAsHBitmap(HINSTANCE AModule, const UnicodeString& AName, const UnicodeString& AType);

} // namespace v3
