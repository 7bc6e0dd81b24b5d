#pragma once
// The skin image: one 32-bit picture cut into equal frames (side by side or
// stacked) with the rules to draw a frame into any rectangle (stretch, tile,
// centre, nine margin zones, tile-point strips), a hit-test mode, alpha
// detection with a magenta colour key, per-frame transparency classes and
// change listeners; and its stream format.
//
// Stream (little-endian): "NUXIMG32", u32 version 1, u32 chunk count, then
// chunks "bits" (u32 flags: 1 alpha, 2 premultiplied; i32 width, height; the
// BGRA pixels), "draw" (u32 flags: 1 coloration, 2 margins, 4 tile point;
// byte stretch mode), "layt" (byte layout, i32 frame count, 4 x i32 margins,
// 4 x i32 content offsets, byte tile-point mode, 4 x i32 tile point) and
// "fram" (byte hit-test mode, i32 mask frame, one class byte per frame).
// The older "ZADEZA32" and "DrelvImg" streams are read; anything else is
// decoded as an image file. Readers cap the sides (NUXSkinImageMaxSide, and
// NUXSkinImageMaxPixels in all) and limit margins, offsets and tile points to
// plus or minus the largest side.
#include <array>
#include <vector>

#include "NUX/Base/NUX.Classes.h"
#include "NUX/Base/NUX.Geometry.h"
#include "NUX/Base/NUX.Threading.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/Graphics/NUX.Graphics.h"

DECLARE_ENUM(TNUXSkinImageLayout, ilHorizontal, ilVertical)
DECLARE_ENUM(TNUXSkinImageBitsState, ibsUnpremultiplied, ibsPremultiplied)
DECLARE_ENUM(TNUXSkinImageHitTestMode, ihtmOpaque, ihtmMask, ihtmTransparent)
DECLARE_ENUM(TNUXSkinImageSizingMode, ismDefault, ismMargins, ismTilePoint)
DECLARE_ENUM(TNUXSkinImageTransparency, ibtTransparent, ibtOpaque, ibtSemiTransparent)
DECLARE_ENUM(TNUXSkinImageTilePointMode, tpmHorizontal, tpmVertical)

DECLARE_EXCEPTION(ENUXSkinImageException, Exception);

class TNUXAlphaLayer;

// Along the tile-point direction, in frame pixels.
struct TNUXSkinImageTilePoint {
    Integer Part1TileStart = 0;
    Integer Part1TileWidth = 0;
    Integer Part2TileStart = 0;
    Integer Part2TileWidth = 0;

    static bool Compare(const TNUXSkinImageTilePoint& a, const TNUXSkinImageTilePoint& b) { return a == b; }
    bool IsEmpty() const { return Part1TileWidth == 0 && Part2TileWidth == 0; }
    friend bool operator==(const TNUXSkinImageTilePoint&, const TNUXSkinImageTilePoint&) = default;
};

// The five strips [head, tiled 1, middle, tiled 2, tail] of `r` along the
// mode's direction for a frame of extent `frameExtent`.
using TNUXTilePointStrips = std::array<TRect, 5>;
void SplitRectByTilePoint(const TRect& r, const TNUXSkinImageTilePoint& point, TNUXSkinImageTilePointMode mode,
                          Integer frameExtent, TNUXTilePointStrips& strips);

// Largest side and pixel count of a skin image read from a stream.
inline constexpr Integer NUXSkinImageMaxSide = 32767;
inline constexpr Int64 NUXSkinImageMaxPixels = Int64(1) << 26;

class TNUXSkinImageAnalyzer {
public:
    TNUXSkinImageAnalyzer() = delete;
    static TNUXSkinImageTransparency Analyze(const TRGBQuad* pixels, Integer count);
    static TNUXSkinImageTransparency AnalyzeFrame(const TRGBQuad* pixels, const TRect& frame, Integer imageWidth);
    // Magenta pixels become all 0, all others opaque.
    static void RecoveryAlphaChannel(TRGBQuad* pixels, Integer count, bool& hasSemiTransparentPixels);
};

class TNUXSkinImage : public TNUXUnknownPersistent, public virtual INUXColorSchema {
    DECLARE_CLASS(TNUXSkinImage, TNUXUnknownPersistent)
public:
    TNUXSkinImage();
    explicit TNUXSkinImage(const TNotifyEvent& changeEvent);
    ~TNUXSkinImage() override;

    void ListenerAdd(const TNotifyEvent& event);
    void ListenerRemove(const TNotifyEvent& event);
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();

    // Content
    void Assign(TPersistent* source) override;
    void AssignParams(TNUXSkinImage* source);
    void ApplyColorSchema(const TNUXColorSchema& value) override;
    void CheckBitsState(TNUXSkinImageBitsState required);
    void Clear();
    void LoadFromBits(const void* bits, Integer width, Integer height);
    void LoadFromBitmap(TBitmap* bitmap);
    bool GetPixel(Integer x, Integer y, TRGBQuad& pixel);

    // Streams and image files
    void LoadFromStream(TStream* stream);
    void LoadFromResource(HINSTANCE instance, const UnicodeString& name, const UnicodeString& resRoot);
    virtual void SaveToStream(TStream* stream);
    void SaveToFile(const UnicodeString& fileName);
    void LoadFromImageStream(TStream* stream);
    void LoadFromImageFile(const UnicodeString& fileName);
    void LoadFromImageResource(HINSTANCE instance, const UnicodeString& name, const UnicodeString& resRoot);
    void SaveToImageStream(TStream* stream, TNUXImageFormat format);
    void SaveToImageFile(const UnicodeString& fileName, TNUXImageFormat format);
    void SaveToBitmap(TBitmap* bitmap);

    // Same class, parameters and pixels; pixels compare as the unpremultiplied
    // values that drawing leaves, so drawing never changes the answer.
    virtual bool Equals(TObject* obj);
    // CRC-32 of those unpremultiplied pixels.
    virtual Integer GetHashCode();

    // Drawing into a DC with premultiplied pixels.
    void Draw(HDC dc, const TRect& r, Integer frameIndex = 0, Byte alpha = 255);
    void Draw(HDC dc, const TRect& r, Integer frameIndex, bool enabled, Byte alpha);
    void Draw(HDC dc, const TRect& r, Integer frameIndex1, Integer frameIndex2, Byte mixAlpha);
    void DrawClipped(HDC dc, const TRect& clipRect, const TRect& r, Integer frameIndex, Byte alpha);

    bool HitTest(const TRect& bounds, Integer x, Integer y);
    bool HitTestMaskIsOpaque();

    // Frames
    bool HasFrame(Integer index) const { return index >= 0 && index < FFramesCount; }
    TRect FrameRect(Integer index) const;
    TNUXSkinImageTransparency FrameInfo(Integer index);
    Integer FrameCount() const { return FFramesCount; }
    void SetFrameCount(Integer value);
    Integer FrameWidth() const { return FLayout == ilHorizontal ? FWidth / FFramesCount : FWidth; }
    Integer FrameHeight() const { return FLayout == ilVertical ? FHeight / FFramesCount : FHeight; }
    TSize FrameSize() const { return {FrameWidth(), FrameHeight()}; }
    void SetFrameSize(const TSize& value);

    TNUXSkinImageSizingMode ActualSizingMode() const;
    TRect ClientRect() const { return {0, 0, FWidth, FHeight}; }
    bool Empty() const { return FBitsCount == 0; }
    bool HasAlpha();
    Integer Width() const { return FWidth; }
    Integer Height() const { return FHeight; }
    TNUXSkinImageBitsState BitsState() const { return FBitsState; }
    // Pixel access for readers of the picture; top-down rows, Width x Height.
    TRGBQuad* Bits() const { return FBits; }
    HBITMAP Handle() const { return FHandle; }

    bool AllowColoration() const { return FAllowColoration; }
    void SetAllowColoration(bool value);
    const TRect& ContentOffsets() const { return FContentOffsets; }
    void SetContentOffsets(const TRect& value);
    TNUXSkinImageHitTestMode HitTestMask() const { return FHitTestMask; }
    void SetHitTestMask(TNUXSkinImageHitTestMode value);
    Integer HitTestMaskFrameIndex() const { return FHitTestMaskFrameIndex; }
    void SetHitTestMaskFrameIndex(Integer value);
    TNUXSkinImageLayout Layout() const { return FLayout; }
    void SetLayout(TNUXSkinImageLayout value);
    const TRect& Margins() const { return FMargins; }
    void SetMargins(const TRect& value);
    TNUXSkinImageSizingMode SizingMode() const { return FSizingMode; }
    void SetSizingMode(TNUXSkinImageSizingMode value);
    TNUXStretchMode StretchMode() const { return FStretchMode; }
    void SetStretchMode(TNUXStretchMode value);
    const TNUXSkinImageTilePoint& TilePoint() const { return FTilePoint; }
    void SetTilePoint(const TNUXSkinImageTilePoint& value);
    TNUXSkinImageTilePointMode TilePointMode() const { return FTilePointMode; }
    void SetTilePointMode(TNUXSkinImageTilePointMode value);

protected:
    virtual void ClearData();
    virtual void AssignFrom(TPersistent* source);
    virtual void AssignParamsFrom(TNUXSkinImage* source);
    // What AssignFrom then Clear leave, without copying the pixels.
    void AssignClearedFrom(TNUXSkinImage* source);
    virtual void ReadChunk(TStream* stream, Cardinal identifier, Integer size);
    virtual void ReadChunks(TStream* stream);
    virtual void WriteChunks(TStream* stream, Integer& count);
    void Changed();
    // A new zero-filled DIB section of that size (none for an empty one).
    void SetSize(Integer width, Integer height);

private:
    void CheckFramesInfo();
    // One class byte per frame.
    void ReadFramesInfo(TStream* stream);
    void ReadOlderFormat(TStream* stream, bool withFrameBytes, bool oldStretchByte);
    bool MapToMaskFrame(const TRect& bounds, const TRect& frame, Integer& x, Integer& y) const;
    void DrawFrame(HDC dc, const TRect& r, Integer frameIndex, Byte alpha);
    // A new layer of r's size with the frame drawn in; owned by the caller.
    TNUXAlphaLayer* DrawToLayer(const TRect& r, Integer frameIndex);

    bool FAllowColoration = true;
    TRGBQuad* FBits = nullptr;
    Integer FBitsCount = 0;
    TNUXSkinImageBitsState FBitsState = ibsUnpremultiplied;
    TRect FContentOffsets;
    Integer FFramesCount = 1;
    std::vector<TNUXSkinImageTransparency> FFramesInfo;
    bool FFramesInfoIsValid = false;
    HBITMAP FHandle = 0;
    TNUXBoolean FHasAlpha = nuxDefault;
    Integer FHeight = 0;
    TNUXSkinImageHitTestMode FHitTestMask = ihtmOpaque;
    Integer FHitTestMaskFrameIndex = 0;
    TNUXSkinImageLayout FLayout = ilHorizontal;
    TRect FMargins;
    TNUXSkinImageSizingMode FSizingMode = ismDefault;
    TNUXStretchMode FStretchMode = isStretch;
    TNUXSkinImageTilePoint FTilePoint;
    TNUXSkinImageTilePointMode FTilePointMode = tpmHorizontal;
    Integer FUpdateCount = 0;
    Integer FWidth = 0;
    std::vector<TNotifyEvent> FChangeListeners;
};

// Draws skin images for every image of the program, one at a time.
class TNUXSkinImageRenderer : public TObject {
    DECLARE_CLASS(TNUXSkinImageRenderer, TObject)
public:
    TNUXSkinImageRenderer();
    ~TNUXSkinImageRenderer() override;

    void DrawBegin(HDC dc, const TRect& r, bool hasAlpha, HBITMAP handle, Byte alpha);
    // Source zone into destination zone, tiled or stretched.
    void Draw(const TRect& r, const TRect& source, bool isTileMode);
    void DrawEnd();
    void BitsChanged() { FBitsChanged = true; }

    Byte Alpha() const { return FAlpha; }
    const TRect& ClientRect() const { return FClientRect; }

private:
    Byte FAlpha = 255;
    bool FBitsChanged = false;
    TRect FClientRect;
    HDC FDestDC = 0;
    BLENDFUNCTION FFunc;
    TNUXCriticalSection* FLock;
    HDC FMemDC = 0;
    HGDIOBJ FOldBmp = 0;
    bool FOpacue = false;
};

// The shared renderer while any skin image exists.
TNUXSkinImageRenderer* SkinImageRenderer();
