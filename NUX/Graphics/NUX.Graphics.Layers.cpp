/*
 * Keeps pictures in memory that GDI, GDI+ and plain pixel loops all write to, and copies, blends
 * or stretches them onto other DCs. CreateHandles and FreeHandles set and clear the bitmap, DC and
 * pixel pointer together, and a change of size goes through both, so pointers and handles taken
 * from a layer are valid only until its size changes. The smooth blend and both StretchTo methods
 * share one GDI+ helper that wraps the pixels without copying them. The cache layer adds a dirty
 * flag to this, and the masked layer a byte mask that is dropped with the pixels it was made for.
 */
#include "NUX/Graphics/NUX.Graphics.Layers.h"

#include <algorithm>

#include "NUX/Graphics/NUX.Graphics.Gdiplus.h"
#include "NUX/Graphics/NUX.Graphics.SkinImage.h"
#include "platform/rtl/Geometry.h"
#include "platform/rtl/RtlMath.h"

IMPLEMENT_CLASS(TNUXAlphaLayer)
IMPLEMENT_CLASS(TNUXCacheLayer)
IMPLEMENT_CLASS(TNUXMaskedLayer)

namespace {

// The layer's pixels as a premultiplied GDI+ bitmap over the same memory.
struct TWrappedPixels {
    GpBitmap* Bitmap;
    explicit TWrappedPixels(const TNUXAlphaLayer& layer)
        : Bitmap(CreateGdipBitmap(layer.Width(), layer.Height(), layer.Colors(), PixelFormat32bppPARGB))
    {
        // A null bitmap becomes an exception here. The destructor does not run for an object whose
        // constructor threw, so it never sees null.
        if (!Bitmap)
            GdipCheck(OutOfMemory);
    }
    ~TWrappedPixels() { GdipDisposeImage(Bitmap); }
    TWrappedPixels(const TWrappedPixels&) = delete;
    TWrappedPixels& operator=(const TWrappedPixels&) = delete;
};

// Draws the whole layer stretched into R of the DC with the interpolation
// and pixel offset given, replacing what R held: the pixels of a blend onto
// transparent black, without clearing R first.
void DrawStretched(const TNUXAlphaLayer& layer, HDC DC, const TRect& R, InterpolationMode interpolation,
                   PixelOffsetMode offset)
{
    // Declared before the canvas, so it is destroyed after it: the graphics is gone before the
    // bitmap it drew from.
    TWrappedPixels image(layer);
    TNUXGdiplusCanvas canvas(DC);
    GdipCheck(GdipSetCompositingMode(canvas.Handle(), CompositingModeSourceCopy));
    GdipCheck(GdipSetInterpolationMode(canvas.Handle(), interpolation));
    GdipCheck(GdipSetPixelOffsetMode(canvas.Handle(), offset));
    GdipCheck(GdipDrawImageRectRectI(canvas.Handle(), image.Bitmap, R.Left, R.Top, RectWidth(R), RectHeight(R), 0, 0,
                                     layer.Width(), layer.Height(), UnitPixel, nullptr));
}

} // namespace

// --- TNUXAlphaLayer --------------------------------------------------------------

TNUXAlphaLayer::TNUXAlphaLayer(Integer W, Integer H)
{
    // The qualified name states what happens anyway: during construction a virtual call cannot
    // reach an override in a derived class. The same holds in the destructor.
    TNUXAlphaLayer::CreateHandles(W, H, true);
}

TNUXAlphaLayer::~TNUXAlphaLayer()
{
    TNUXAlphaLayer::FreeHandles();
}

void TNUXAlphaLayer::CreateHandles(Integer W, Integer H, bool AZeroed)
{
    // Returning here leaves each field at its null or 0 default, which is the empty state that
    // Empty() and FreeHandles recognise.
    if (W <= 0 || H <= 0)
        return;
    FBitmap = CreateSection32(W, H, FColors, AZeroed);
    FWidth = W;
    FHeight = H;
    FHandle = CreateCompatibleDC(0);
    // The DC's original bitmap is kept because FreeHandles has to select it back before it can
    // delete ours.
    FOldBmp = SelectObject(FHandle, FBitmap);
}

void TNUXAlphaLayer::FreeHandles()
{
    // The canvas draws on FHandle, so it goes before the DC does.
    FreeAndNil(FCanvas);
    if (FHandle) {
        // GDI does not delete a bitmap that is still selected into a DC, hence the order:
        // deselect, delete the bitmap, delete the DC.
        SelectObject(FHandle, FOldBmp);
        DeleteObject(FBitmap);
        DeleteDC(FHandle);
    }
    FColors = nullptr;
    FWidth = FHeight = 0;
    FBitmap = 0;
    FHandle = 0;
    FOldBmp = 0;
}

void TNUXAlphaLayer::Resize(Integer ANewWidth, Integer ANewHeight)
{
    Remake(ANewWidth, ANewHeight, true);
}

void TNUXAlphaLayer::ResizeForOverwrite(const TRect& R)
{
    Remake(RectWidth(R), RectHeight(R), false);
}

void TNUXAlphaLayer::Remake(Integer W, Integer H, bool AZeroed)
{
    if (W == FWidth && H == FHeight)
        return;
    // Both calls are virtual, so resizing a masked layer also unloads its mask.
    FreeHandles();
    CreateHandles(W, H, AZeroed);
}

void TNUXAlphaLayer::Reset()
{
    if (FColors)
        std::fill(FColors, FColors + Pixels(), TRGBQuad{});
}

void TNUXAlphaLayer::Reset(const TRect& R)
{
    FillRectBlack(FHandle, R);
}

TCanvas* TNUXAlphaLayer::Canvas()
{
    if (!FCanvas) {
        FCanvas = New<TCanvas>();
        FCanvas->Lock();
        FCanvas->SetHandle(FHandle);
        FCanvas->Brush()->SetStyle(bsClear);
    }
    return FCanvas;
}

void TNUXAlphaLayer::AssignParams(HDC DC)
{
    if (!FHandle)
        return;
    // The objects are only borrowed: they still belong to whoever selected them into the other DC
    // and must outlive their use here.
    SelectObject(FHandle, GetCurrentObject(DC, OBJ_BRUSH));
    SelectObject(FHandle, GetCurrentObject(DC, OBJ_FONT));
    SetTextColor(FHandle, GetTextColor(DC));
}

bool TNUXAlphaLayer::Clone(TRGBColors& AData) const
{
    if (Empty())
        return false;
    AData.assign(FColors, FColors + Pixels());
    return true;
}

void TNUXAlphaLayer::Draw(HDC DC, const TPoint& P)
{
    BitBlt(DC, P.X, P.Y, FWidth, FHeight, FHandle, 0, 0, SRCCOPY);
}

void TNUXAlphaLayer::Draw(HDC DC, const TRect& R, bool ASmoothStretch)
{
    // At equal size there is nothing to resample, so the DC's stretch mode is left alone.
    const bool smooth = ASmoothStretch && (RectWidth(R) != FWidth || RectHeight(R) != FHeight);
    const int oldMode = smooth ? SetStretchBltMode(DC, HALFTONE) : 0;
    StretchBlt(DC, R.Left, R.Top, RectWidth(R), RectHeight(R), FHandle, 0, 0, FWidth, FHeight, SRCCOPY);
    if (smooth)
        SetStretchBltMode(DC, oldMode);
}

void TNUXAlphaLayer::DrawAlphaBlend(HDC DC, const TPoint& P, Byte AAlpha)
{
    DrawAlphaBlend(DC, TRect{P.X, P.Y, P.X + FWidth, P.Y + FHeight}, AAlpha, false);
}

void TNUXAlphaLayer::DrawAlphaBlend(HDC DC, const TRect& R, Byte AAlpha, bool ASmoothStretch)
{
    const bool smooth = ASmoothStretch && !Empty() && (RectWidth(R) != FWidth || RectHeight(R) != FHeight);
    if (!smooth) {
        AlphaBlendDC(DC, FHandle, R, ClientRect(), AAlpha, true);
        return;
    }
    RECT box;
    if (GetClipBox(DC, &box) == NULLREGION)
        return;
    // With R 1000 x 1000 at the origin and a clip box of (100, 100, 300, 200), only a 200 x 100
    // layer is made and blended.
    const TRect area{std::max(box.left, R.Left), std::max(box.top, R.Top), std::min(box.right, R.Right),
                     std::min(box.bottom, R.Bottom)};
    if (IsEmptyRect(area))
        return;
    // Only the visible part of R is resampled, into a layer of its size.
    TNUXAlphaLayer visible(area);
    // Logical point (area.Left, area.Top) now falls on pixel (0, 0), so the helper can take R
    // unchanged. With area.Left 100 and R.Left 0, the picture starts 100 pixels left of the layer
    // and is cut there.
    SetWindowOrgEx(visible.Handle(), area.Left, area.Top, nullptr);
    DrawStretched(*this, visible.Handle(), R, InterpolationModeLowQuality, PixelOffsetModeHalf);
    // The origin goes back to 0 because the blend below reads the layer from (0, 0).
    SetWindowOrgEx(visible.Handle(), 0, 0, nullptr);
    visible.DrawAlphaBlend(DC, TPoint{area.Left, area.Top}, AAlpha);
}

template <class F>
void TNUXAlphaLayer::ForEachPixel(F&& fn)
{
    for (TRGBQuad *p = FColors, *end = FColors + Pixels(); p < end; ++p)
        fn(*p);
}

void TNUXAlphaLayer::Flip(bool AHorizontally, bool AVertically)
{
    if (Empty())
        return;
    const size_t w = size_t(FWidth);
    // Rows are swapped in pairs from the outside in: with height 5, 0 with 4 and 1 with 3, while
    // row 2 stays.
    if (AVertically)
        for (Integer top = 0, bottom = FHeight - 1; top < bottom; ++top, --bottom)
            std::swap_ranges(FColors + size_t(top) * w, FColors + size_t(top + 1) * w, FColors + size_t(bottom) * w);
    if (AHorizontally)
        for (Integer y = 0; y < FHeight; ++y)
            std::reverse(FColors + size_t(y) * w, FColors + size_t(y + 1) * w);
}

void TNUXAlphaLayer::MakeDisabled()
{
    TNUXPixel::MakeDisabled(FColors, Pixels());
}

void TNUXAlphaLayer::MakeMirror(Integer ASize)
{
    // This bound keeps the source rows inside the layer: the lowest index read is FHeight - 2 *
    // ASize + 1.
    if (ASize <= 0 || ASize >= FHeight / 2)
        return;
    const size_t w = size_t(FWidth);
    for (Integer k = 0; k < ASize; ++k) {
        // For height 100 and ASize 20, k = 0 takes row 80 at alpha 60, k = 10 blends row 70 into
        // row 90 at alpha 30, and k = 19 blends row 61 into row 99 at alpha 3.
        const Byte alpha = Byte(Round(60 - k * 60.0 / ASize));
        TRGBQuad* target = FColors + size_t(FHeight - ASize + k) * w;
        const TRGBQuad* source = FColors + size_t(FHeight - ASize - k) * w;
        for (size_t x = 0; x < w; ++x)
            TNUXPixel::AlphaBlend(target[x], source[x], alpha, false);
    }
}

void TNUXAlphaLayer::MakeOpaque()
{
    ForEachPixel([](TRGBQuad& q) { q.rgbReserved = 255; });
}

void TNUXAlphaLayer::MakeTransparent(TColor AColor)
{
    const TRGBQuad key = TNUXPixel::ToQuad(AColor, 0);
    ForEachPixel([&key](TRGBQuad& q) {
        if (TNUXPixel::CompareRGB(q, key))
            q = {};
        else
            q.rgbReserved = 255;
    });
}

void TNUXAlphaLayer::Premultiply()
{
    TNUXPixel::Premultiply(FColors, Pixels());
}

void TNUXAlphaLayer::Premultiply(const TRect& R)
{
    const Integer left = std::max(R.Left, 0), right = std::min(R.Right, FWidth);
    const Integer top = std::max(R.Top, 0), bottom = std::min(R.Bottom, FHeight);
    // Without this the count passed below could be 0 or negative. An empty range of rows needs no
    // test, as the loop then does not run.
    if (left >= right)
        return;
    for (Integer y = top; y < bottom; ++y)
        TNUXPixel::Premultiply(FColors + size_t(y) * size_t(FWidth) + size_t(left), right - left);
}

void TNUXAlphaLayer::StretchTo(TNUXAlphaLayer* ATarget)
{
    if (Empty() || ATarget->Empty())
        return;
    DrawStretched(*this, ATarget->Handle(), ATarget->ClientRect(), InterpolationModeLowQuality,
                  PixelOffsetModeDefault);
}

void TNUXAlphaLayer::StretchTo(TNUXAlphaLayer* ATarget, const TRect& ASourceClipBox)
{
    if (Empty() || ATarget->Empty())
        return;
    // With a layer 100 wide and a target 50 wide, a clip from 20 to 40 becomes 10 to 20, then 9 to
    // 21. The extra pixel covers neighbours that interpolation blends with the changed area.
    const TRect clip = RectInflate(
        ScaleRectXY(ASourceClipBox, ATarget->Width(), FWidth, ATarget->Height(), FHeight), 1, 1);
    // The clip has to be set before the graphics is made on this DC, and RestoreDC lifts it again
    // for later drawing.
    const int saved = SaveDC(ATarget->Handle());
    IntersectClipRectByRect(ATarget->Handle(), clip);
    StretchTo(ATarget);
    RestoreDC(ATarget->Handle(), saved);
}

// --- TNUXCacheLayer --------------------------------------------------------------

bool TNUXCacheLayer::CheckNeedUpdate(const TRect& R)
{
    if (RectWidth(R) != Width() || RectHeight(R) != Height()) {
        // New pixels are already zeroed, so only the branch that keeps the size has to call Reset.
        // The flag stays set until the owner clears it after painting.
        Resize(R);
        FIsDirty = true;
    } else if (FIsDirty)
        Reset();
    return FIsDirty;
}

// --- TNUXMaskedLayer -------------------------------------------------------------

void TNUXMaskedLayer::LoadMask()
{
    FMask.resize(size_t(Pixels()));
    const TRGBQuad* p = Colors();
    for (Byte& m : FMask)
        m = (p++)->rgbReserved;
}

void TNUXMaskedLayer::LoadMask(TNUXSkinImage* ASkinImage, Integer AMaskFrameIndex)
{
    // Only the frame index is compared, so a caller that changes to another image calls UnloadMask
    // first.
    if (MaskLoaded() && FMaskFrameIndex == AMaskFrameIndex)
        return;
    // The layer itself serves as scratch space for the mask, so its contents are lost: load the
    // mask before painting what it will be applied to.
    Reset();
    FMaskFrameIndex = AMaskFrameIndex;
    ASkinImage->Draw(Handle(), ClientRect(), AMaskFrameIndex, 255);
    LoadMask();
}

void TNUXMaskedLayer::ApplyMask()
{
    // Also covers a mask that is not loaded, whose size is 0.
    if (FMask.size() != size_t(Pixels()))
        return;
    TRGBQuad* p = Colors();
    for (const Byte m : FMask) {
        // Alpha is changed on straight colours so that the colour survives: a premultiplied 100 at
        // alpha 200, under mask 128, ends near 50 at alpha 100.
        TNUXPixel::Unpremultiply(*p);
        p->rgbReserved = TNUXPixel::Multiply(p->rgbReserved, m);
        TNUXPixel::Premultiply(*p);
        ++p;
    }
}

void TNUXMaskedLayer::UnloadMask()
{
    // Swapping with a temporary gives the memory back, which clear() would not do.
    std::vector<Byte>().swap(FMask);
}

void TNUXMaskedLayer::FreeHandles()
{
    // The mask holds one byte for each pixel of the old size, so it must not outlive those pixels.
    UnloadMask();
    inherited::FreeHandles();
}
