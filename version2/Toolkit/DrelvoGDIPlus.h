#pragma once
// Pictures in the formats the bitmap class cannot read (PNG, JPEG, GIF),
// converted to bitmaps, drawn with a global opacity, and saved as PNG, BMP or
// JPEG. Every failure leaves the object empty and the operation undone; none
// raises.
#include <memory>

#include "platform/classes/Stream.h"
#include "platform/gfx/GdiPlus.h"
#include "version2/Toolkit/DrelvoGraphics.h"

namespace v2 {

// A graphics object on a DC, for one drawing.
class TDrelvoGDIPlusCanvas {
public:
    explicit TDrelvoGDIPlusCanvas(HDC DC);
    ~TDrelvoGDIPlusCanvas();
    TDrelvoGDIPlusCanvas(const TDrelvoGDIPlusCanvas&) = delete;
    TDrelvoGDIPlusCanvas& operator=(const TDrelvoGDIPlusCanvas&) = delete;
    GpGraphics* Graphics() const { return FGraphics; }

private:
    GpGraphics* FGraphics = nullptr;
};

class TDrelvoGDIPlusImageAttributes {
public:
    TDrelvoGDIPlusImageAttributes();
    ~TDrelvoGDIPlusImageAttributes();
    TDrelvoGDIPlusImageAttributes(const TDrelvoGDIPlusImageAttributes&) = delete;
    TDrelvoGDIPlusImageAttributes& operator=(const TDrelvoGDIPlusImageAttributes&) = delete;
    GpImageAttributes* Handle() const { return FAttributes; }
    Single Opacity() const { return FOpacity; }
    // Clamped to 0..1; kept only when the colour matrix is accepted.
    void SetOpacity(Single AValue);

private:
    GpImageAttributes* FAttributes = nullptr;
    Single FOpacity = 1;
};

// Save formats.
enum : Integer { gfBMP = 0, gfPNG = 1, gfGIF = 2, gfJPEG = 3, gfTIFF = 4 };

class TDrelvoGDIPlusImage : public TObject {
    DECLARE_CLASS(TDrelvoGDIPlusImage, TObject)
public:
    TDrelvoGDIPlusImage() = default;
    TDrelvoGDIPlusImage(HBITMAP ABitmap, HPALETTE APalette);
    // 32-bit bitmaps keep their alpha unless forced opaque.
    TDrelvoGDIPlusImage(TBitmap* AGraphic, bool AForceOpaque);
    // The stream's bytes from its position, kept for the image's life.
    explicit TDrelvoGDIPlusImage(TStream* AStream);
    // A file that cannot be opened gives an empty image.
    explicit TDrelvoGDIPlusImage(const UnicodeString& AFileName);
    ~TDrelvoGDIPlusImage() override;

    bool IsEmpty() const { return FImage == nullptr; }
    Integer Width() const { return FWidth; }
    Integer Height() const { return FHeight; }
    TRect GetClientRect() const { return {0, 0, FWidth, FHeight}; }
    TDrelvoGDIPlusImageAttributes* Attributes() const { return FAttributes.get(); }
    bool Proportional = false;
    void Clear();

    void Draw(HDC DC, const TRect& ADest);
    void DrawRect(TDrelvoGDIPlusCanvas& ACanvas, const TRect& ADest, const TRect& ASrc);
    // Handles the caller owns; 0 when there is no picture.
    HBITMAP ToBitmapHandle();
    HBITMAP ToSizedBitmap(Integer AWidth, Integer AHeight, bool AFit);
    // False when nothing was written.
    bool SaveToFile(const UnicodeString& AFileName, Integer AFormat);
    bool SaveToStream(TStream* AStream, Integer AFormat);
    // The whole image, read-only, in its own format.
    bool LockBits(BitmapData& AData);
    void UnlockBits(BitmapData& AData);

private:
    void SetImage(GpBitmap* AImage);
    void LoadFromStream(TStream* AStream);

    GpBitmap* FImage = nullptr;
    std::unique_ptr<TDrelvoGDIPlusImageAttributes> FAttributes;
    std::unique_ptr<TMemoryStream> FData;
    Integer FWidth = 0, FHeight = 0;
};

// The encoder of a save format's MIME type; all zero when none has it.
CLSID DrelvoGDIPlusEncoder(Integer AFormat);
HBITMAP LoadImageAsBitmap(const UnicodeString& AFileName, Integer AWidth, Integer AHeight, bool AFit);

} // namespace v2
