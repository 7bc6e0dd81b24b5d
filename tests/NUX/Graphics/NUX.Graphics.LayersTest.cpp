// Alpha, cache and masked layers.
#include <gtest/gtest.h>

#include "GraphicsTestSupport.h"
#include "NUX/Graphics/NUX.Graphics.SkinImage.h"

namespace {

// Shows the layer's pixels as 0xAARRGGBB numbers, row by row from the top. The tests fetch the
// pointer anew after a Resize, since it belongs to the buffer that the layer has at the moment.
Cardinal* Pixels(TNUXAlphaLayer* layer)
{
    return reinterpret_cast<Cardinal*>(layer->Colors());
}

} // namespace

TEST(NUXAlphaLayer, EmptyLayersHaveNoHandles)
{
    // A side of 0 and a negative side both make the layer empty.
    for (auto size : {TSize{0, 10}, TSize{10, -1}}) {
        TOwned<TNUXAlphaLayer> layer(New<TNUXAlphaLayer>(size));
        EXPECT_EQ(layer->Handle(), 0u);
        EXPECT_TRUE(layer->Empty());
        EXPECT_EQ(layer->Colors(), nullptr);
        TRGBColors data;
        EXPECT_FALSE(layer->Clone(data));
        TSurface target(4, 4);
        target.Fill(0x11223344);
        // With an empty layer on either end StretchTo does nothing, not even clear the target.
        layer->StretchTo(target.Layer.get());
        target.Layer->StretchTo(layer.get());
        EXPECT_EQ(target.At(0, 0), 0x11223344u);
        // These calls pass by returning normally, as there are no pixels to work on.
        layer->Reset();
        layer->MakeOpaque();
        layer->Premultiply({0, 0, 5, 5});
        layer->Flip(true, true);
    }
}

TEST(NUXAlphaLayer, ResizeKeepsPixelsOnlyAtTheSameSize)
{
    // Only the size of the rectangle counts: 13 - 10 = 3 wide and 12 - 10 = 2 high, with the
    // client area starting at 0.
    TOwned<TNUXAlphaLayer> layer(New<TNUXAlphaLayer>(TRect{10, 10, 13, 12}));
    EXPECT_EQ(layer->ClientRect(), (TRect{0, 0, 3, 2}));
    EXPECT_EQ(layer->Pixels(), 6);
    Pixels(layer.get())[5] = 0x80402010;
    layer->Resize(3, 2);
    EXPECT_EQ(Pixels(layer.get())[5], 0x80402010u);
    TRGBColors copy;
    ASSERT_TRUE(layer->Clone(copy));
    EXPECT_EQ(AlphaColorFromQuad(copy[5]), 0x80402010u);
    // 2 x 3 has as many pixels as 3 x 2, yet the contents are cleared: the sides are what matters,
    // not the pixel count.
    layer->Resize(TRect{0, 0, 2, 3});
    EXPECT_EQ(layer->Width(), 2);
    for (Integer i = 0; i < 6; ++i)
        EXPECT_EQ(Pixels(layer.get())[i], 0u);
}

TEST(NUXAlphaLayer, PixelEdits)
{
    TSurface s(2, 2);
    // Flip both ways swaps the diagonals.
    Cardinal* p = Pixels(s.Layer.get());
    // p[0] and p[1] are the upper row, p[2] and p[3] the lower one.
    p[0] = 1, p[1] = 2, p[2] = 3, p[3] = 4;
    s.Layer->Flip(true, true);
    EXPECT_EQ((std::vector<Cardinal>{p[0], p[1], p[2], p[3]}), (std::vector<Cardinal>{4, 3, 2, 1}));
    // The first argument alone swaps the columns, so each row is reversed: 4, 3 becomes 3, 4.
    s.Layer->Flip(true, false);
    EXPECT_EQ((std::vector<Cardinal>{p[0], p[1], p[2], p[3]}), (std::vector<Cardinal>{3, 4, 1, 2}));

    p[0] = 0x00FF00FF, p[1] = 0x00010203, p[2] = 0x80FF00FF, p[3] = 0;
    // The colour is compared without regard to alpha, so both fuchsia pixels are cleared. The
    // others become opaque, even the one that was 0 before.
    s.Layer->MakeTransparent(clFuchsia);
    EXPECT_EQ((std::vector<Cardinal>{p[0], p[1], p[2], p[3]}), (std::vector<Cardinal>{0, 0xFF010203, 0, 0xFF000000}));
    p[0] = 0x10203040;
    s.Layer->MakeOpaque();
    EXPECT_EQ(p[0], 0xFF203040u);
    s.Layer->MakeDisabled();
    // Equal blue and green show that the pixel, which had 2 and 3 there, has turned grey.
    EXPECT_EQ(p[1] & 0xFF, p[1] >> 8 & 0xFF);

    p[0] = p[1] = p[2] = p[3] = 0x80FF8040;
    s.Layer->Premultiply({1, -5, 10, 1}); // only (1, 0) lies inside
    EXPECT_EQ(p[0], 0x80FF8040u);
    // Each channel is scaled by 0x80 / 255: 0xFF gives 0x80, 0x80 gives 0x40 and 0x40 gives 0x20.
    // The alpha stays.
    EXPECT_EQ(p[1], 0x80804020u);
    EXPECT_EQ(p[3], 0x80FF8040u);
    s.Layer->Premultiply();
    EXPECT_EQ(p[3], 0x80804020u);
    s.Layer->Reset({0, 0, 1, 2}); // transparent black through GDI
    // The rectangle is one column wide and two rows high, so p[0] and p[2] are cleared while p[1]
    // keeps its value.
    EXPECT_EQ(p[0], 0u);
    EXPECT_EQ(p[2], 0u);
    EXPECT_NE(p[1], 0u);
    s.Layer->Reset();
    EXPECT_EQ(s.Mask(), "..\n..\n");
}

TEST(NUXAlphaLayer, MirrorFadesTheLastRows)
{
    TSurface s(1, 6);
    for (Integer y = 0; y < 6; ++y)
        s.At(0, y) = 0xFF000000 | Cardinal(y * 40);
    s.Layer->MakeMirror(3); // Height div 2: nothing
    EXPECT_EQ(s.At(0, 5), 0xFF0000C8u);
    s.Layer->MakeMirror(1); // only the last row, blended with itself at 60
    // Works out the expected pixel with the same AlphaBlend routine, so that rounding cannot make
    // a difference.
    auto blend = [](Cardinal d, Cardinal src, Byte a) {
        TRGBQuad dq = TNUXPixel::ToQuad(d), sq = TNUXPixel::ToQuad(src);
        TNUXPixel::AlphaBlend(dq, sq, a, false);
        return AlphaColorFromQuad(dq);
    };
    EXPECT_EQ(s.At(0, 5), blend(0xFF0000C8, 0xFF0000C8, 60));
    EXPECT_EQ(s.At(0, 4), 0xFF0000A0u);

    TSurface m(1, 8);
    for (Integer y = 0; y < 8; ++y)
        m.At(0, y) = 0xFF000000 | Cardinal(y * 30);
    // The source rows 4 and 3 lie above the axis and are not written themselves, so row 4 must
    // still hold 4 * 30 = 0x78 at the end.
    m.Layer->MakeMirror(3); // axis row 5: rows 5, 6, 7 take rows 5, 4, 3 at 60, 40, 20
    EXPECT_EQ(m.At(0, 5), blend(0xFF000096, 0xFF000096, 60));
    EXPECT_EQ(m.At(0, 6), blend(0xFF0000B4, 0xFF000078, 40));
    EXPECT_EQ(m.At(0, 7), blend(0xFF0000D2, 0xFF00005A, 20));
    EXPECT_EQ(m.At(0, 4), 0xFF000078u);
}

TEST(NUXAlphaLayer, DrawingCopiesOrBlends)
{
    TSurface layer(2, 2), dst(4, 4);
    layer.Fill(0x80800000); // premultiplied red at half alpha
    dst.Fill(0xFF0000FF);
    // Draw copies the pixels with their alpha; nothing of the blue below shows through.
    layer.Layer->Draw(dst.DC(), TPoint{1, 1});
    EXPECT_EQ(dst.At(1, 1), 0x80800000u);
    EXPECT_EQ(dst.At(0, 0), 0xFF0000FFu);

    dst.Fill(0xFF0000FF);
    layer.Layer->DrawAlphaBlend(dst.DC(), TPoint{0, 0}, 255);
    // Source over destination: the blue below keeps 255 - 128 = 127 = 0x7F, red stays 0x80 and the
    // alpha adds up to 255.
    EXPECT_EQ(dst.At(1, 1), 0xFF80007Fu);
    EXPECT_EQ(dst.At(2, 2), 0xFF0000FFu);

    // A stretching Draw has to leave the DC with the stretch mode it came with.
    SetStretchBltMode(dst.DC(), COLORONCOLOR);
    layer.Layer->Draw(dst.DC(), TRect{0, 0, 4, 4}, true);
    EXPECT_EQ(GetStretchBltMode(dst.DC()), COLORONCOLOR);
    EXPECT_EQ(dst.At(3, 3), 0x80800000u);
}

TEST(NUXAlphaLayer, SmoothStretchingBlendsOnlyWhereItMust)
{
    TSurface layer(4, 4);
    layer.Fill(0xFF336699);
    // The layer's own size: the plain way, at the constant alpha.
    TSurface a(4, 4), b(4, 4);
    layer.Layer->DrawAlphaBlend(a.DC(), TRect{0, 0, 4, 4}, 128, true);
    layer.Layer->DrawAlphaBlend(b.DC(), TRect{0, 0, 4, 4}, 128, false);
    EXPECT_EQ(a.At(2, 2), b.At(2, 2));
    // Every channel is scaled by 128 / 255: 0xFF to 0x80, 0x33 to 0x1A, 0x66 to 0x33 and 0x99 to
    // 0x4D.
    EXPECT_EQ(a.At(2, 2), 0x801A334Du);

    // Enlarged: the same transparency inside the picture.
    TSurface c(8, 8), d(8, 8);
    layer.Layer->DrawAlphaBlend(c.DC(), TRect{0, 0, 8, 8}, 128, true);
    layer.Layer->DrawAlphaBlend(d.DC(), TRect{0, 0, 8, 8}, 128, false);
    // Compared in the middle only, because smoothing may treat the edges differently.
    EXPECT_EQ(c.At(4, 4), d.At(4, 4));

    // Outside the DC's clip box nothing is drawn.
    TSurface e(8, 8);
    // The clip box ends at 2 and the target starts at 3, so the two do not meet.
    IntersectClipRect(e.DC(), 0, 0, 2, 2);
    layer.Layer->DrawAlphaBlend(e.DC(), TRect{3, 3, 8, 8}, 255, true);
    EXPECT_EQ(e.Mask().find('#'), std::string::npos);
}

TEST(NUXAlphaLayer, StretchToClearsAndRedrawsTheTarget)
{
    TSurface src(2, 2), dst(4, 4);
    src.Fill(0xFF204060);
    dst.Fill(0x11111111);
    src.Layer->StretchTo(dst.Layer.get());
    EXPECT_EQ(dst.At(1, 1), 0xFF204060u);
    EXPECT_EQ(dst.At(2, 2), 0xFF204060u);
    EXPECT_NE(dst.At(3, 3), 0x11111111u); // cleared, then reached by the edge of the picture

    // Only the part under the clip box (scaled, grown by 1) changes.
    dst.Fill(0x11111111);
    // The clip box is given in source coordinates. {0, 0, 1, 1} doubles to 2 x 2 and then grows by
    // 1, so (2, 2) is redrawn while column 3 and row 3 keep their old pixels.
    src.Layer->StretchTo(dst.Layer.get(), TRect{0, 0, 1, 1});
    EXPECT_EQ(dst.At(0, 0), 0xFF204060u);
    EXPECT_EQ(dst.At(2, 2), 0xFF204060u);
    EXPECT_EQ(dst.At(3, 3), 0x11111111u);
    EXPECT_EQ(dst.At(3, 0), 0x11111111u);
}

TEST(NUXAlphaLayer, StretchToGivesThePixelsOfAClearTargetWhateverTheTargetHeld)
{
    struct TCase {
        TSize From, To;
    };
    // One case shrinks both sides, one enlarges both, and one shrinks the width while enlarging
    // the height.
    for (const TCase& c : {TCase{{8, 6}, {4, 3}}, TCase{{3, 3}, {7, 5}}, TCase{{5, 4}, {3, 7}}}) {
        TSurface src(c.From.cx, c.From.cy);
        Cardinal* p = Pixels(src.Layer.get());
        for (Integer i = 0; i < src.Layer->Pixels(); ++i) {
            const Cardinal a = (i * 53) % 256; // premultiplied: no channel above the alpha
            p[i] = (a << 24) | ((a * (i % 3) / 2) << 16) | ((a * (i % 5) / 4) << 8) | (a / 3);
        }
        TSurface clear(c.To.cx, c.To.cy), used(c.To.cx, c.To.cy);
        // Opaque old contents would show in the comparison wherever they were blended with instead
        // of replaced.
        used.Fill(0xFFC08040);
        src.Layer->StretchTo(clear.Layer.get());
        src.Layer->StretchTo(used.Layer.get());
        for (Integer y = 0; y < c.To.cy; ++y)
            for (Integer x = 0; x < c.To.cx; ++x)
                ASSERT_EQ(used.At(x, y), clear.At(x, y)) << c.From.cx << "x" << c.From.cy << " at " << x << "," << y;
    }
}

TEST(NUXAlphaLayer, CanvasAndParameters)
{
    TSurface s(40, 20);
    TCanvas* canvas = s.Layer->Canvas();
    // The canvas is made once and handed out again. It works on the layer's own DC and is held
    // locked.
    EXPECT_EQ(canvas, s.Layer->Canvas());
    EXPECT_EQ(canvas->Handle(), s.DC());
    EXPECT_EQ(canvas->LockCount(), 1);
    EXPECT_EQ(GetBkMode(s.DC()), TRANSPARENT); // the clear brush

    TSurface other(4, 4);
    SetTextColor(other.DC(), 0x123456);
    LOGFONTW lf;
    lf.lfHeight = -12;
    HFONT font = CreateFontIndirectW(&lf);
    SelectObject(other.DC(), font);
    // Carries the text colour and the font over from the other DC.
    s.Layer->AssignParams(other.DC());
    EXPECT_EQ(GetTextColor(s.DC()), COLORREF(0x123456));
    EXPECT_EQ(GetCurrentObject(s.DC(), OBJ_FONT), font);
    DeleteObject(font);
}

TEST(NUXCacheLayer, RepaintsOnlyWhenDirty)
{
    TOwned<TNUXCacheLayer> layer(New<TNUXCacheLayer>(0, 0));
    EXPECT_TRUE(layer->IsDirty());
    // Brings the layer to the size of the rectangle and tells whether the caller has to paint. It
    // does not reset the dirty flag; the caller does that after painting.
    EXPECT_TRUE(layer->CheckNeedUpdate({0, 0, 3, 3}));
    EXPECT_EQ(layer->Width(), 3);
    Pixels(layer.get())[0] = 7;
    layer->SetIsDirty(false);
    // The rectangle has moved but is still 3 x 3, so the cached picture remains good.
    EXPECT_FALSE(layer->CheckNeedUpdate({5, 5, 8, 8}));
    EXPECT_EQ(Pixels(layer.get())[0], 7u); // kept while clean
    layer->SetIsDirty(true);
    EXPECT_TRUE(layer->CheckNeedUpdate({0, 0, 3, 3}));
    EXPECT_EQ(Pixels(layer.get())[0], 0u); // cleared for the repaint
    layer->SetIsDirty(false);
    // A new size calls for a repaint even though the layer is clean.
    EXPECT_TRUE(layer->CheckNeedUpdate({0, 0, 4, 3}));
    layer->Drop();
    EXPECT_TRUE(layer->Empty());
}

TEST(NUXMaskedLayer, MaskScalesAlphaAndKeepsColour)
{
    TOwned<TNUXMaskedLayer> layer(New<TNUXMaskedLayer>(2, 1));
    Cardinal* p = Pixels(layer.get());
    p[0] = 0x80000000; // mask 128
    p[1] = 0xFF000000; // mask 255
    // The mask is taken from the alpha of what the layer holds now. The order is therefore: draw
    // the mask, LoadMask, draw the picture over it, ApplyMask.
    layer->LoadMask();
    EXPECT_TRUE(layer->MaskLoaded());
    p[0] = 0xFFFF8000; // opaque orange
    p[1] = 0x80804000; // premultiplied orange at half alpha
    layer->ApplyMask();
    // Mask 128 scales all four channels: 0xFF to 0x80 and 0x80 to 0x40. Mask 255 leaves the second
    // pixel as it was.
    EXPECT_EQ(p[0], 0x80804000u);
    EXPECT_EQ(p[1], 0x80804000u);
    // A mask belongs to one size, so resizing discards it.
    layer->Resize(3, 1);
    EXPECT_FALSE(layer->MaskLoaded());
    layer->LoadMask();
    layer->UnloadMask();
    EXPECT_FALSE(layer->MaskLoaded());
}

TEST(NUXMaskedLayer, MaskFromASkinImageFrameIsDrawnOnce)
{
    TOwned<TNUXSkinImage> image(New<TNUXSkinImage>());
    TRGBColors bits(3, TNUXPixel::ToQuad(255, 10, 20, 30));
    bits[2].rgbReserved = 100;
    image->LoadFromBits(bits.data(), 3, 1);
    // Three frames on a picture 3 pixels wide make each frame a single pixel; frame 2 is the one
    // with alpha 100.
    image->SetFrameCount(3);
    TOwned<TNUXMaskedLayer> layer(New<TNUXMaskedLayer>(1, 1));
    layer->LoadMask(image.get(), 2);
    EXPECT_EQ(layer->MaskFrameIndex(), 2);
    EXPECT_EQ(Pixels(layer.get())[0] >> 24, 100u);
    // This value serves as a marker: drawing the frame again would bring the alpha back to 100.
    Pixels(layer.get())[0] = 0xFF000000;
    layer->LoadMask(image.get(), 2); // the same frame: not drawn again
    EXPECT_EQ(Pixels(layer.get())[0], 0xFF000000u);
    layer->LoadMask(image.get(), 0);
    EXPECT_EQ(Pixels(layer.get())[0] >> 24, 255u);
}
