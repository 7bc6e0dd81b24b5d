#pragma once
// The skin image of ORVO3SE: one 32-bit picture cut into frames, drawn into any
// rectangle through nine margin zones or a five-part tile layout, with a state
// per frame (empty, opaque, semi-transparent) that picks the drawing path, a
// hit test through the alpha channel, and the "ZADEZA32" stream format (the
// older "DrelvImg" streams and BMP data are read too).
//
// Stream (little-endian): "ZADEZA32", u32 version 1; a packed 58-byte record
// (u32 BitsSize, u8 premultiplied, u8 has alpha, i32 frame count, u8 hit-test
// mode, i32 mask frame, u8 layout, 4 x i32 margins, u8 stretch mode, 4 x i32
// tile point, u8 tile-point mode, i32 width, i32 height); BitsSize bytes of
// top-down BGRA pixels; one frame-state byte per frame; 4 x i32 content
// offsets, optional. Readers require BitsSize = width x height x 4 (or 0),
// sides within the decoded-image caps and data for every count they trust.
#include <array>
#include <memory>
#include <vector>

#include "platform/classes/Persistent.h"
#include "platform/classes/Stream.h"
#include "platform/gfx/GdiTypes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Graphics.h"
#include "version3/NUX/NUX.Classes.h"
#include "version3/NUX/NUX.Geometry.h"
#include "version3/NUX/NUX.Threading.h"

namespace v3 {

// One pixel: B, G, R, A.
using TRGBQuad = RGBQUAD;

DECLARE_ENUM(TNUXSkinImageLayout, mbslHorizontal, mbslVertical)
DECLARE_ENUM(TNUXSkinImageHitTestMode, htmOpaque, htmMask, htmTransparent)
DECLARE_ENUM(TNUXSkinImageBitsState, sibsNull, sibsOpaque, sibsSemiTransparent)
DECLARE_ENUM(TNUXSkinImageTilePointMode, tpmHorizontal, tpmVertical)
DECLARE_ENUM(TNUXSkinImageAlphaFormat, iafPremultiplied, iafOriginal, iafDefault)

DECLARE_EXCEPTION(ENUXSkinImageException, Exception);

// The alpha format that images created with iafDefault take; the editor sets
// iafOriginal at start-up, before it creates images.
TNUXSkinImageAlphaFormat DefaultSkinImageAlphaFormat();
void SetDefaultSkinImageAlphaFormat(TNUXSkinImageAlphaFormat AValue);

class TNUXSkinImageAnalyzer {
public:
    TNUXSkinImageAnalyzer() = delete;
    static TNUXSkinImageBitsState Analyze(const TRGBQuad* APixels, Integer ACount);
    static TNUXSkinImageBitsState AnalyzeFrame(const TRGBQuad* APixels, const TRect& AFrameRect, bool AHasAlpha,
                                               Integer AImageWidth);
    // Magenta pixels become 0, 0, 0, 0 (AHasAlpha true when there was one);
    // all others opaque.
    static void RecoveryAlphaChannel(TRGBQuad* APixels, Integer ACount, bool& AHasAlpha);
};

class TNUXSkinImage : public TNUXUnknownPersistent {
    DECLARE_CLASS(TNUXSkinImage, TNUXUnknownPersistent)
public:
    explicit TNUXSkinImage(TNUXSkinImageAlphaFormat AAlphaFormat = iafDefault);
    TNUXSkinImage(TNUXSkinImageAlphaFormat AAlphaFormat, const TNotifyEvent& AOnChange);
    ~TNUXSkinImage() override;

    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    void Changed();

    void Clear();
    bool GetEmpty() const { return PixelCount() == 0; }
    // A zero-filled picture (original bits too, for iafOriginal); sides
    // outside the decoded-image caps raise "Cannot create image handle".
    void SetSize(Integer AWidth, Integer AHeight);

    // From a platform bitmap or another skin image; other sources are ignored.
    void Assign(TPersistent* ASource) override;
    void LoadFromBitmap(TBitmap* ABitmap);
    void LoadFromResource(HINSTANCE AModule, const UnicodeString& AName);
    virtual void LoadFromBitmapStream(TStream* AStream);
    virtual void LoadFromStream(TStream* AStream);
    // AFormat 0 writes the prepared bits, 1 the original bits, 2 the image's
    // own alpha format.
    virtual void SaveToStream(TStream* AStream, Byte AFormat = 2);
    void SaveToBitmap(TBitmap* ABitmap);

    void Draw(HDC DC, const TRect& R, Integer AFrameIndex, Byte AAlpha = 255);
    void DrawClipped(HDC DC, const TRect& AClip, const TRect& R, Integer AFrameIndex, Byte AAlpha);
    // AProgress 0 shows AFrameFrom, 255 AFrameTo.
    void DrawFrameTransition(HDC DC, const TRect& R, Integer AFrameFrom, Integer AFrameTo, Byte AProgress);
    bool HitTest(const TRect& R, Integer X, Integer Y);
    // Every pixel but magenta takes hue AHue / 255 and its saturation times
    // ASaturation / 100; nothing when AHue is 0.
    void ApplyColorSchema(Byte AHue, Byte ASaturation);
    // The prepared (premultiplied) pixel; false outside the picture.
    bool GetPixel(Integer X, Integer Y, TRGBQuad& APixel);

    Integer Width() const { return FWidth; }
    Integer Height() const { return FHeight; }
    TRect GetClientRect() const { return {0, 0, FWidth, FHeight}; }
    Integer GetFrameWidth() const { return FLayout == mbslHorizontal ? FWidth / FFrameCount : FWidth; }
    Integer GetFrameHeight() const { return FLayout == mbslVertical ? FHeight / FFrameCount : FHeight; }
    TSize GetFrameSize() const { return {GetFrameWidth(), GetFrameHeight()}; }
    // An index outside the frames gives frame 0.
    TRect GetFrameRect(Integer AIndex) const;
    // "Invalid FrameInfo Index" outside the frames.
    TNUXSkinImageBitsState GetFrameInfo(Integer AIndex);
    bool GetHasAlpha();
    TNUXSkinImageAlphaFormat AlphaFormat() const { return FAlphaFormat; }
    bool Premultiplied() const { return FPremultiplied; }
    // Top-down rows, Width x Height pixels; premultiplied once prepared.
    TRGBQuad* Bits() const { return FBits; }
    HBITMAP Handle() const { return FHandle; }

    Integer FrameCount() const { return FFrameCount; }
    // At least 1, at most the side along the layout plus 1.
    void SetFrameCount(Integer AValue);
    TNUXSkinImageLayout Layout() const { return FLayout; }
    void SetLayout(TNUXSkinImageLayout AValue) { StoreAndNotify(FLayout, AValue); }
    const TRect& Margins() const { return FMargins; }
    void SetMargins(const TRect& AValue) { StoreAndNotify(FMargins, AValue); }
    TNUXSkinImageStretch StretchMode() const { return FStretchMode; }
    void SetStretchMode(TNUXSkinImageStretch AValue) { StoreAndNotify(FStretchMode, AValue); }
    const TRect& TilePoint() const { return FTilePoint; }
    void SetTilePoint(const TRect& AValue) { StoreAndNotify(FTilePoint, AValue); }
    TNUXSkinImageTilePointMode TilePointMode() const { return FTilePointMode; }
    void SetTilePointMode(TNUXSkinImageTilePointMode AValue) { StoreAndNotify(FTilePointMode, AValue); }
    const TRect& ContentOffsets() const { return FContentOffsets; }
    void SetContentOffsets(const TRect& AValue) { StoreAndNotify(FContentOffsets, AValue); }
    TNUXSkinImageHitTestMode HitTestMaskMode() const { return FHitTestMaskMode; }
    void SetHitTestMaskMode(TNUXSkinImageHitTestMode AValue) { FHitTestMaskMode = AValue; }
    Integer HitTestMaskFrameIndex() const { return FHitTestMaskFrameIndex; }
    void SetHitTestMaskFrameIndex(Integer AValue) { FHitTestMaskFrameIndex = AValue; }

    TNotifyEvent OnChange;

protected:
    // The 58-byte record that follows the signature, as read.
    struct THeader {
        Cardinal BitsSize = 0;
        Byte Premultiplied = 0;
        Byte HasAlpha = 0;
        Integer FrameCount = 1;
        Byte HitTestMaskMode = 0;
        Integer HitTestMaskFrameIndex = 0;
        Byte Layout = 0;
        TRect Margins;
        Byte StretchMode = 0;
        TRect TilePoint;
        Byte TilePointMode = 0;
        Integer Width = 0;
        Integer Height = 0;
    };
    virtual void CheckFileHeader(const THeader& AHeader);

private:
    template <class T>
    void StoreAndNotify(T& AField, const T& AValue)
    {
        if (AField == AValue)
            return;
        AField = AValue;
        Changed();
    }
    Integer PixelCount() const { return FWidth * FHeight; }
    void FreeBits();
    // Premultiplies once (after the alpha is known) and keeps the original
    // bits in step.
    void PreparePixels();
    void CheckFrameStates();
    void ReadImage(TStream* AStream, bool AWithFrameStates, bool AOlderStretchByte);
    void DrawFrame(HDC DC, const TRect& R, Integer AFrameIndex, Byte AAlpha);
    bool MapToMaskFrame(const TRect& R, const TRect& AFrame, Integer& X, Integer& Y) const;

    TNUXSkinImageAlphaFormat FAlphaFormat;
    Integer FWidth = 0;
    Integer FHeight = 0;
    HBITMAP FHandle = 0;
    TRGBQuad* FBits = nullptr;
    std::unique_ptr<TRGBQuad[]> FOriginalBits;
    bool FPremultiplied = false;
    bool FAnalyzed = false;
    bool FHasAlpha = false;
    Integer FFrameCount = 1;
    TNUXSkinImageLayout FLayout = mbslHorizontal;
    TRect FMargins;
    TNUXSkinImageStretch FStretchMode = mbsStretch;
    TRect FTilePoint;
    TNUXSkinImageTilePointMode FTilePointMode = tpmHorizontal;
    TNUXSkinImageHitTestMode FHitTestMaskMode = htmOpaque;
    Integer FHitTestMaskFrameIndex = 0;
    TRect FContentOffsets;
    std::vector<TNUXSkinImageBitsState> FFrameStates;
    bool FFrameStatesValid = false;
    Integer FUpdateCount = 0;
};

// Draws the skin images of the process, one at a time: its begin and end hold
// a re-entrant lock, so images may be drawn from several threads.
class TNUXSkinImageRenderer : public TObject {
    DECLARE_CLASS(TNUXSkinImageRenderer, TObject)
public:
    ~TNUXSkinImageRenderer() override;

    void BitsChanged() { FBitsChanged = true; }
    void DrawBegin(HDC DC, const TRect& R, Byte AAlpha, HBITMAP ABitmap, bool ABlend);
    void Draw(const TRect& ADest, const TRect& ASource, TNUXSkinImageStretch AMode);
    void DrawEnd();

private:
    TNUXCriticalSection FLock;
    bool FBitsChanged = false;
    HDC FDC = 0;
    HDC FMemDC = 0;
    HGDIOBJ FPreviousBitmap = 0;
    TRect FRect;
    Byte FAlpha = 255;
    bool FOpaque = false;
};

// The shared renderer while any skin image lives; nullptr otherwise.
TNUXSkinImageRenderer* SkinImageRenderer();

} // namespace v3
