// The unit, pixels and colours, layers and regions.
#include "version3/NUX/NUX.Graphics.h"

#include <algorithm>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/RtlMath.h"

namespace v3 {

IMPLEMENT_CLASS(TNUXAlphaLayer)
IMPLEMENT_CLASS(TNUXCacheLayer)
IMPLEMENT_CLASS(TNUXRegion)
IMPLEMENT_CLASS(TNUXRegionData)

// NUX.Graphics.Text.cpp: frees the screen canvas.
void FinalizeScreenCanvas();

namespace {

// All zeros until InitializeGraphics has run; anything premultiplied before that would come out
// black.
TNUXPremultiplyTable gPremultiply;

void InitializeGraphics()
{
    // The table is symmetric: one pass over A <= C fills both halves.
    for (Integer a = 0; a < 256; ++a)
        for (Integer c = a; c < 256; ++c)
            gPremultiply[size_t(a)][size_t(c)] = gPremultiply[size_t(c)][size_t(a)] = Byte(MulDiv(a, c, 255));
}

void FinalizeGraphics() { FinalizeScreenCanvas(); }

} // namespace

const TUnit NUXGraphicsUnit{"v3.NUX.Graphics", &InitializeGraphics, &FinalizeGraphics};

const TNUXPremultiplyTable& PremultiplyTable() { return gPremultiply; }

// --- Pixels and colours --------------------------------------------------------

namespace {
// Its own inverse, which is why both conversions below use it: 0x112233 becomes 0x332211 and back.
// The green and top bytes stay in place.
constexpr Cardinal SwapRedBlue(Cardinal AValue)
{
    return (AValue & 0xFF00FF00) | ((AValue & 0xFF) << 16) | ((AValue >> 16) & 0xFF);
}
} // namespace

Cardinal ColorToQuad(TColor AColor, Byte AAlpha)
{
    // The mask drops whatever the top byte held before the alpha goes in: red, 0x0000FF as a
    // TColor, with alpha 255 gives 0xFFFF0000.
    return (SwapRedBlue(ColorToRGB(AColor)) & 0xFFFFFF) | (Cardinal(AAlpha) << 24);
}

TColor QuadToColor(Cardinal AQuad) { return TColor(SwapRedBlue(AQuad) & 0xFFFFFF); }

void ApplyColorSchemaToColor(TColor& AColor, Byte AHue, Byte ASaturation)
{
    // Hue 0 with saturation 100 changes nothing. Returning here also leaves a system colour
    // unresolved and avoids rounding through HSL.
    if (AHue == 0 && ASaturation == 100)
        return;
    const COLORREF rgb = ColorToRGB(AColor);
    Single h, s, l;
    TNUXColorHelper::RGBtoHSL(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb), h, s, l);
    if (AHue != 0)
        h = AHue / 255.0f;
    Byte r, g, b;
    // The percentage scales the colour's own saturation and does not replace it: 50 halves it, 0
    // gives a grey of the same lightness.
    TNUXColorHelper::HSLtoRGB(h, s * ASaturation / 100.0f, l, r, g, b);
    AColor = TColor(RGB(r, g, b));
}

void ApplyColorSchemaToPixels(TRGBQuad* APixels, Integer ACount, Byte AHue, Byte ASaturation)
{
    for (TRGBQuad* p = APixels; p < APixels + std::max(ACount, 0); ++p) {
        if (p->rgbBlue == 255 && p->rgbGreen == 0 && p->rgbRed == 255)
            continue;
        TColor colour = TColor(RGB(p->rgbRed, p->rgbGreen, p->rgbBlue));
        ApplyColorSchemaToColor(colour, AHue, ASaturation);
        p->rgbRed = GetRValue(colour);
        p->rgbGreen = GetGValue(colour);
        p->rgbBlue = GetBValue(colour);
    }
}

void PremultiplyPixels(TRGBQuad* APixels, Integer ACount)
{
    // A negative count is taken as none.
    for (TRGBQuad* p = APixels; p < APixels + std::max(ACount, 0); ++p) {
        const Byte a = p->rgbReserved;
        if (a == 0) {
            *p = {};
        } else if (a != 255) {
            // Must run once per pixel: with alpha 128 a red of 200 becomes 100, and a second run
            // would darken it to 50.
            const auto& row = gPremultiply[a];
            p->rgbRed = row[p->rgbRed];
            p->rgbGreen = row[p->rgbGreen];
            p->rgbBlue = row[p->rgbBlue];
        }
    }
}

// --- TNUXAlphaLayer ------------------------------------------------------------

TNUXAlphaLayer::TNUXAlphaLayer(Integer AWidth, Integer AHeight) { Resize(AWidth, AHeight); }

TNUXAlphaLayer::~TNUXAlphaLayer() { Release(); }

// The canvas goes first because it may still refer to the DC, then the old bitmap is selected
// back, since a selected bitmap cannot be deleted. All fields return to the 0 x 0 state, so a
// second call finds nothing to free.
void TNUXAlphaLayer::Release()
{
    FreeAndNil(FCanvas);
    if (FHandle) {
        SelectObject(FHandle, FOldBitmap);
        DeleteObject(FBitmap);
        DeleteDC(FHandle);
    }
    FBits = nullptr;
    FBitmap = FHandle = 0;
    FOldBitmap = 0;
    FWidth = FHeight = 0;
}

void TNUXAlphaLayer::Resize(Integer AWidth, Integer AHeight) { Remake(AWidth, AHeight, true); }

void TNUXAlphaLayer::ResizeForOverwrite(Integer AWidth, Integer AHeight) { Remake(AWidth, AHeight, false); }

void TNUXAlphaLayer::Remake(Integer AWidth, Integer AHeight, bool AZeroed)
{
    // The same size keeps bitmap, DC and pixels, so handles taken from the layer stay valid only
    // as long as its size does.
    if (AWidth == FWidth && AHeight == FHeight)
        return;
    Release();
    if (AWidth <= 0 || AHeight <= 0)
        return;
    FBitmap = CreateSection32(AWidth, AHeight, FBits, AZeroed);
    // The size is stored after the section is made: if that call throws, the layer is still a
    // consistent 0 x 0.
    FWidth = AWidth;
    FHeight = AHeight;
    FHandle = CreateCompatibleDC(0);
    FOldBitmap = SelectObject(FHandle, FBitmap);
}

TCanvas* TNUXAlphaLayer::BeginPaint()
{
    if (!FCanvas)
        FCanvas = New<TCanvas>();
    // The lock is held until EndPaint, so each BeginPaint needs its EndPaint. The canvas itself is
    // kept for the next painting and freed by Release.
    FCanvas->Lock();
    FCanvas->SetHandle(FHandle);
    FCanvas->Brush()->SetStyle(bsClear);
    return FCanvas;
}

void TNUXAlphaLayer::EndPaint(TCanvas* ACanvas)
{
    // Unbound while the lock is still held, so that the next holder does not find this layer's DC
    // in the canvas.
    ACanvas->SetHandle(0);
    ACanvas->Unlock();
}

void TNUXAlphaLayer::DrawCopy(HDC DC, const TPoint& P)
{
    GdiFlush();
    // SRCCOPY does not blend: transparent pixels overwrite the target as well.
    BitBlt(DC, P.X, P.Y, FWidth, FHeight, FHandle, 0, 0, SRCCOPY);
}

void TNUXAlphaLayer::StretchTo(HDC DC, const TRect& R)
{
    GdiFlush();
    StretchBlt(DC, R.Left, R.Top, RectWidth(R), RectHeight(R), FHandle, 0, 0, FWidth, FHeight, SRCCOPY);
}

void TNUXAlphaLayer::DrawTo(HDC DC, const TPoint& P)
{
    DrawAlphaBlend(DC, {P.X, P.Y, P.X + FWidth, P.Y + FHeight}, 255);
}

void TNUXAlphaLayer::DrawAlphaBlend(HDC DC, const TRect& R, Byte AAlpha)
{
    GdiFlush();
    // The per-pixel blend expects premultiplied colours, so straight pixels must go through
    // Premultiply first. AAlpha fades the whole layer on top of that.
    AlphaBlendDC(DC, FHandle, R, GetClientRect(), AAlpha, true);
}

void TNUXAlphaLayer::Reset() { std::fill(FBits, FBits + std::max(PixelCount(), 0), TRGBQuad{}); }

void TNUXAlphaLayer::MakeOpaque()
{
    for (TRGBQuad* p = FBits; p < FBits + std::max(PixelCount(), 0); ++p)
        p->rgbReserved = 255;
}

void TNUXAlphaLayer::MakeTransparent(TColor AColor)
{
    const COLORREF rgb = ColorToRGB(AColor);
    for (TRGBQuad* p = FBits; p < FBits + std::max(PixelCount(), 0); ++p) {
        // The alpha of the pixel plays no part in the comparison.
        if (p->rgbRed == GetRValue(rgb) && p->rgbGreen == GetGValue(rgb) && p->rgbBlue == GetBValue(rgb))
            *p = {};
        else
            p->rgbReserved = 255;
    }
}

void TNUXAlphaLayer::MakeDisabled()
{
    for (TRGBQuad* p = FBits; p < FBits + std::max(PixelCount(), 0); ++p) {
        if (p->rgbBlue == 255 && p->rgbGreen == 0 && p->rgbRed == 255)
            continue;
        // The weights add up to 1, so the grey never exceeds the largest channel and a
        // premultiplied pixel stays valid. Red 100, green 200, blue 100 give 30 + 118 + 11 = 159.
        const Byte grey = Byte(Round(0.3 * p->rgbRed + 0.59 * p->rgbGreen + 0.11 * p->rgbBlue));
        p->rgbRed = p->rgbGreen = p->rgbBlue = grey;
    }
}

void TNUXAlphaLayer::Premultiply() { PremultiplyPixels(FBits, PixelCount()); }

void TNUXAlphaLayer::ApplyAlphaMask(std::vector<Byte>& AMask)
{
    // A mask shorter than the layer leaves the remaining alphas alone; surplus bytes are ignored.
    const size_t count = std::min(AMask.size(), size_t(std::max(PixelCount(), 0)));
    for (size_t i = 0; i < count; ++i)
        FBits[i].rgbReserved = AMask[i];
    // Swapping with an empty vector gives the memory back, which clear() would not promise.
    std::vector<Byte>().swap(AMask);
}

std::vector<Byte> TNUXAlphaLayer::ExtractAlphaMask() const
{
    std::vector<Byte> mask(size_t(std::max(PixelCount(), 0)));
    for (size_t i = 0; i < mask.size(); ++i)
        mask[i] = FBits[i].rgbReserved;
    return mask;
}

bool TNUXCacheLayer::CheckNeedUpdate(const TRect& R)
{
    // Only the size of R counts, so a rectangle that has just moved keeps the content. A new size
    // asks Remake for zeroed pixels, hence no Reset in that branch.
    if (RectWidth(R) != Width() || RectHeight(R) != Height()) {
        Resize(R);
        IsDirty = true;
    } else if (IsDirty) {
        Reset();
    }
    // The flag is returned, not cleared: the owner sets IsDirty to false once it has redrawn, or
    // the next call wipes the layer again.
    return IsDirty;
}

// --- Regions -------------------------------------------------------------------

namespace {
// Indexed by TNUXRegionCombineFunc, so the order must follow that enumeration.
constexpr int CombineModes[] = {RGN_OR, RGN_AND, RGN_XOR, RGN_DIFF, RGN_COPY};
} // namespace

TNUXRegion::TNUXRegion() : FHandle(CreateRectRgn(0, 0, 0, 0)) {}

TNUXRegion::TNUXRegion(const TRect& R) : FHandle(CreateRectRgn(R.Left, R.Top, R.Right, R.Bottom)) {}

TNUXRegion::~TNUXRegion() { FreeHandle(); }

void TNUXRegion::FreeHandle()
{
    if (FHandle)
        DeleteObject(FHandle);
    FHandle = 0;
}

TRect TNUXRegion::GetBoundsRect() const
{
    // Zeroed first, so that a failed call gives an empty rectangle too.
    RECT box{};
    if (GetRgnBox(FHandle, &box) == NULLREGION)
        return {};
    return ToRect(box);
}

bool TNUXRegion::GetIsEmpty() const
{
    RECT box;
    return GetRgnBox(FHandle, &box) == NULLREGION;
}

void TNUXRegion::Combine(const TRect& R, TNUXRegionCombineFunc AFunc)
{
    HRGN rect = CreateRectRgn(R.Left, R.Top, R.Right, R.Bottom);
    CombineRgn(FHandle, FHandle, rect, CombineModes[AFunc]);
    // CombineRgn writes its result into FHandle, so the temporary region is no longer needed.
    DeleteObject(rect);
}

void TNUXRegion::Reset() { SetRectRgn(FHandle, 0, 0, 0, 0); }

void TNUXRegionData::SetRectsCount(Integer ACount)
{
    ACount = std::max(ACount, 0);
    // FCount starts at -1, so that even a first count of 0 gets past this test and builds a
    // header.
    if (ACount == FCount)
        return;
    FCount = ACount;
    // Two rectangles take 32 + 2 * 16 = 64 bytes. The buffer may move, so pointers from Rects()
    // must be fetched again after a change of count.
    FData.assign(sizeof(RGNDATAHEADER) + sizeof(RECT) * size_t(ACount), 0);
    auto* header = reinterpret_cast<RGNDATAHEADER*>(FData.data());
    header->dwSize = sizeof(RGNDATAHEADER);
    header->iType = RDH_RECTANGLES;
    header->nCount = DWORD(ACount);
}

HRGN TNUXRegionData::CreateHandle(const TRect& ABounds)
{
    if (FCount <= 0)
        return CreateRectRgn(0, 0, 0, 0);
    // The rectangles must have been written through Rects() by now; only the bounds are filled in
    // here.
    reinterpret_cast<RGNDATAHEADER*>(FData.data())->rcBound = ToRECT(ABounds);
    // The platform may read as many bytes as it is told: the buffer's own size.
    return ExtCreateRegion(nullptr, DataSize(), Data());
}

} // namespace v3
