// Bitmaps, pixel access and regions.
#include <gtest/gtest.h>

#include "GraphicsTestSupport.h"

namespace {

// Gives the pixels row by row from the top as alpha, red, green, blue values, the same form that
// Numbered returns.
std::vector<Cardinal> Pixels(TBitmap* bmp)
{
    TRGBColors colors;
    GetBitmapColors(bmp, colors);
    std::vector<Cardinal> out;
    for (const TRGBQuad& q : colors)
        out.push_back(AlphaColorFromQuad(q));
    return out;
}

} // namespace

TEST(NUXBitmap, RotateAndFlip)
{
    // A row A B shows the directions: br90 puts B on top and br270 puts A on top, so br90 turns
    // anticlockwise. The flip swaps top and bottom after the turn: it leaves the plain row alone,
    // but reverses the column that br90 made.
    const Cardinal A = Numbered(0, 0), B = Numbered(1, 0);
    struct {
        TNUXBitmapRotation Rotation;
        bool Flip;
        Integer Width, Height;
        std::vector<Cardinal> Result;
    } cases[] = {
        {br90, false, 1, 2, {B, A}},  {br90, true, 1, 2, {A, B}},   {br270, false, 1, 2, {A, B}},
        {br180, false, 2, 1, {B, A}}, {br0, true, 2, 1, {A, B}},    {br0, false, 2, 1, {A, B}},
    };
    for (auto& c : cases) {
        TOwned<TNUXBitmap> bmp(NumberedBitmap(2, 1));
        bmp->Rotate(c.Rotation, c.Flip);
        EXPECT_EQ(bmp->Width(), c.Width);
        EXPECT_EQ(bmp->Height(), c.Height);
        EXPECT_EQ(Pixels(bmp.get()), c.Result) << int(c.Rotation) << c.Flip;
    }
    // A quarter turn and back restores a larger picture.
    TOwned<TNUXBitmap> bmp(NumberedBitmap(3, 2));
    const std::vector<Cardinal> before = Pixels(bmp.get());
    bmp->Rotate(br270, false);
    EXPECT_EQ(Pixels(bmp.get())[0], Numbered(0, 1)); // bottom-left comes to the top-left
    bmp->Rotate(br90, false);
    EXPECT_EQ(Pixels(bmp.get()), before);
}

TEST(NUXBitmap, ConstructionAndPixelEdits)
{
    TOwned<TNUXBitmap> bmp(New<TNUXBitmap>(TRect{5, 5, 8, 7}, pf32bit, true));
    // Only the extent of the rectangle counts: 8 - 5 by 7 - 5 gives 3 x 2, with the origin back at
    // zero.
    EXPECT_EQ(bmp->ClientRect(), (TRect{0, 0, 3, 2}));
    EXPECT_EQ(Pixels(bmp.get()), std::vector<Cardinal>(6, 0));
    bmp->ChangeAlpha(7);
    // The 7 lands in the top byte and the colour bytes stay as they were.
    EXPECT_EQ(Pixels(bmp.get()), std::vector<Cardinal>(6, 0x07000000));
    bmp->MakeOpaque();
    EXPECT_EQ(Pixels(bmp.get())[5], 0xFF000000);
    // A negative width empties the bitmap instead of failing.
    bmp->SetSizeEx({0, 0, -3, 4});
    EXPECT_TRUE(bmp->Empty());

    // 24 bits turn 32 and the colour key goes transparent.
    TOwned<TNUXBitmap> rgb(New<TNUXBitmap>(2, 1, pf24bit));
    TRGBColors colors{TNUXPixel::ToQuad(0, 255, 0, 255), TNUXPixel::ToQuad(0, 1, 2, 3)};
    SetBitmapColors(rgb.get(), colors);
    rgb->MakeTransparent(clFuchsia);
    EXPECT_EQ(rgb->PixelFormat(), pf32bit);
    // The key pixel loses its colour along with its alpha and ends as 0. The other one ends opaque
    // although it was written with alpha 0.
    EXPECT_EQ(Pixels(rgb.get()), (std::vector<Cardinal>{0, 0xFF010203}));

    TOwned<TNUXBitmap> grey(New<TNUXBitmap>(1, 1, pf32bit));
    colors = {TNUXPixel::ToQuad(9, 0, 0, 255)};
    SetBitmapColors(grey.get(), colors);
    grey->MakeDisabled();
    // The three colour channels become equal while the alpha of 9 is kept. A default colour schema
    // then changes nothing.
    EXPECT_EQ(Pixels(grey.get())[0], 0x094D4D4Du);
    grey->ApplyColorSchema(TNUXColorSchema{});
    EXPECT_EQ(Pixels(grey.get())[0], 0x094D4D4Du);
}

TEST(NUXBitmap, AnswersTheColourSchemaInterface)
{
    TOwned<TNUXBitmap> bmp(New<TNUXBitmap>());
    TComPtr<INUXColorSchema> schema;
    void* p = nullptr;
    ASSERT_TRUE(bmp->GetInterface(INUXColorSchema::IID, &p));
    // Attach takes over the reference that came with the raw pointer, so it is released once, when
    // schema goes.
    schema.Attach(static_cast<INUXColorSchema*>(p));
    schema->ApplyColorSchema(TNUXColorSchema::Create(10, 50)); // empty: nothing to do
}

TEST(NUXBitmap, NineZonesCopyCornersAndStretchTheRest)
{
    // Margins of 1 split the source into corners of one pixel and a middle of three, which has to
    // fill seven columns of the destination. Stretching picks by pixel centre: at x = 3 the offset
    // is 2.5 * 3 / 7 = 1.07, so source column 2 is used. Tiling repeats 1, 2, 3 and cuts the last
    // tile short.
    TOwned<TNUXBitmap> src(NumberedBitmap(5, 5));
    struct {
        TNUXStretchMode Mode;
        // Source x of the top edge at destination x = 1..7.
        Integer TopEdge[7];
    } cases[] = {
        {isStretch, {1, 1, 2, 2, 2, 3, 3}},
        {isTile, {1, 2, 3, 1, 2, 3, 1}},
    };
    for (auto& c : cases) {
        TSurface dst(9, 7);
        src->SetStretchMode(c.Mode);
        src->DrawMargins(dst.Layer->Canvas(), {0, 0, 9, 7}, {1, 1, 1, 1});
        EXPECT_EQ(dst.At(0, 0), Numbered(0, 0));
        EXPECT_EQ(dst.At(8, 0), Numbered(4, 0));
        EXPECT_EQ(dst.At(0, 6), Numbered(0, 4));
        EXPECT_EQ(dst.At(8, 6), Numbered(4, 4));
        for (Integer x = 1; x <= 7; ++x)
            EXPECT_EQ(dst.At(x, 0), Numbered(c.TopEdge[x - 1], 0)) << int(c.Mode) << " x " << x;
        for (Integer y = 1; y <= 5; ++y) // left edge: column 0 of the source's middle rows
            EXPECT_EQ(dst.At(0, y) & 0xFF, 0u);
    }
    // Centred: the client keeps its size, the borders share the rest.
    TSurface dst(9, 7);
    src->SetStretchMode(isCenter);
    src->DrawMargins(dst.Layer->Canvas(), {0, 0, 9, 7}, {1, 1, 1, 1});
    // The 3 x 3 middle starts at (9 - 3) / 2 = 3 and (7 - 3) / 2 = 2, so source (1, 1) lands on
    // (3, 2).
    EXPECT_EQ(dst.At(3, 2), Numbered(1, 1));
    EXPECT_EQ(dst.At(5, 4), Numbered(3, 3));

    // Zero margins stretch the whole source.
    TSurface plain(10, 10);
    src->SetStretchMode(isStretch);
    src->DrawMargins(plain.Layer->Canvas(), {0, 0, 10, 10}, {});
    // Every source pixel covers a 2 x 2 block: 9 / 2 gives 4, and 2 / 2 gives 1.
    EXPECT_EQ(plain.At(9, 9), Numbered(4, 4));
    EXPECT_EQ(plain.At(2, 0), Numbered(1, 0));
}

TEST(NUXBitmap, TilingCopiesWholeTilesClippedToTheDestination)
{
    TOwned<TNUXBitmap> src(NumberedBitmap(2, 2));
    src->SetStretchMode(isTile);
    TSurface dst(6, 5);
    // No numbered pixel has this value, as their alpha is 255, so the mask shows exactly what was
    // drawn.
    dst.Fill(0x11111111);
    src->DrawStretch(dst.Layer->Canvas(), {1, 1, 6, 4});
    EXPECT_EQ(dst.Mask(0x11111111), "......\n.#####\n.#####\n.#####\n......\n");
    EXPECT_EQ(dst.At(1, 1), Numbered(0, 0));
    // Tiles are counted from the corner of the destination, (1, 1). Offset (3, 1) is source (1, 1)
    // in a 2 x 2 tile, and offset (4, 2) below is source (0, 0) again, in a tile cut off at the
    // right and bottom edges.
    EXPECT_EQ(dst.At(4, 2), Numbered(1, 1));
    EXPECT_EQ(dst.At(5, 3), Numbered(0, 0));
    // An empty source draws nothing.
    src->DrawStretch(dst.Layer->Canvas(), {0, 0, 6, 5}, {0, 0, 0, 2});
    EXPECT_EQ(dst.At(0, 0), 0x11111111u);
    // A plain draw copies the bitmap at its own size.
    src->DrawTo(dst.Layer->Canvas(), 4, 3);
    EXPECT_EQ(dst.At(5, 4), Numbered(1, 1));
    // The same pixel held source (0, 0) after tiling, so this also shows that the draw replaced
    // it.
    EXPECT_EQ(dst.At(5, 3), Numbered(1, 0));
}

TEST(NUXBitmapBits, ReadsTwentyFourAndThirtyTwoBits)
{
    TOwned<TNUXBitmap> rgb(New<TNUXBitmap>(2, 2, pf24bit));
    TOwned<TNUXBitmap> mono(New<TNUXBitmap>(2, 2, pf1bit));
    TOwned<TNUXBitmap> empty(New<TNUXBitmap>());
    EXPECT_TRUE(TNUXBitmapBits(rgb->Handle()).Valid());
    // Direct access needs 24 or 32 bits per pixel; a 1-bit bitmap and one without an image are
    // both refused.
    EXPECT_FALSE(TNUXBitmapBits(mono->Handle()).Valid());
    EXPECT_FALSE(TNUXBitmapBits(empty->Handle()).Valid());

    TRGBColors colors{TNUXPixel::ToQuad(0, 1, 2, 3), TNUXPixel::ToQuad(0, 4, 5, 6), TNUXPixel::ToQuad(0, 7, 8, 9),
                      TNUXPixel::ToQuad(0, 10, 11, 12)};
    TNUXBitmapBits bits(rgb->Handle());
    EXPECT_TRUE(bits.WriteColors(colors));
    // The array must have one entry for each pixel, and 2 x 2 needs four.
    EXPECT_FALSE(bits.WriteColors(TRGBColors(3)));
    // Starts with the wrong length on purpose: ReadColors has to resize the array.
    TRGBColors read{TRGBQuad{}};
    EXPECT_TRUE(bits.ReadColors(read));
    ASSERT_EQ(read.size(), 4u);
    EXPECT_EQ(AlphaColorFromQuad(read[3]), 0xFF0A0B0Cu); // 24-bit pixels read opaque
    EXPECT_EQ(bits.GetRow(1)[0], 9);                     // row 1 from the top, blue first

    // 1-bit bitmaps go through GetDIBits.
    TRGBColors white(4, TNUXPixel::ToQuad(0, 255, 255, 255));
    SetBitmapColors(mono.get(), white);
    // The array passed in comes back empty, so it must be filled again before another use.
    EXPECT_TRUE(white.empty());
    EXPECT_EQ(Pixels(mono.get())[2] & 0xFFFFFF, 0xFFFFFFu);
}

TEST(NUXRegion, ShapesAndCombinations)
{
    TOwned<TNUXRegion> region(New<TNUXRegion>(TRect{0, 0, 10, 10}));
    EXPECT_FALSE(region->Empty());
    // No variable holds the new region, so passing true leaves it to Combine to free it.
    region->Combine(New<TNUXRegion>(TRect{5, 0, 20, 10}), rcmOr, true);
    EXPECT_EQ(region->Bounds(), (TRect{0, 0, 20, 10}));
    // Taking 0..15 away from 0..20 leaves 15..20, which the offset of -15, 5 then moves to {0, 5,
    // 5, 15}.
    region->Combine(TRect{0, 0, 15, 10}, rcmDiff);
    EXPECT_EQ(region->Bounds(), (TRect{15, 0, 20, 10}));
    region->Offset(-15, 5);
    EXPECT_EQ(region->Bounds(), (TRect{0, 5, 5, 15}));

    HRGN copy = region->Clone();
    // The clone is a handle of its own and survives the reset. SetHandle then makes the region its
    // owner, which is why this test does not delete it.
    region->Reset();
    EXPECT_TRUE(region->Empty());
    EXPECT_EQ(region->Bounds(), TRect{});
    region->SetHandle(copy);
    EXPECT_EQ(region->Bounds(), (TRect{0, 5, 5, 15}));
    region->SetHandle(copy); // the same handle stays
    region->SetHandle(0);
    // Setting a zero handle is ignored; Reset is the way to empty a region.
    EXPECT_EQ(region->Handle(), copy);
}

TEST(NUXRegion, FromTheClipOfADC)
{
    TSurface s(50, 50);
    TOwned<TNUXRegion> none(TNUXRegion::CreateFromDC(s.DC()));
    // A DC without a clip region gives this large rectangle instead of an empty region, which
    // would mean that nothing can be drawn.
    EXPECT_EQ(none->Bounds(), (TRect{0, 0, 30000, 30000}));

    SetWindowOrgEx(s.DC(), 10, 10, nullptr);
    IntersectClipRect(s.DC(), 12, 13, 20, 30); // logical
    TOwned<TNUXRegion> clip(TNUXRegion::CreateFromDC(s.DC()));
    // The result is in logical coordinates, the same numbers that were passed to
    // IntersectClipRect.
    EXPECT_EQ(clip->Bounds(), (TRect{12, 13, 20, 30}));

    HRGN copy = GetClipRegionCopy(s.DC());
    ASSERT_NE(copy, 0u);
    // The copy is in device units, {2, 3, 10, 20} with the window origin at (10, 10). The offset
    // subtracts that origin once more, which gives {-8, -7, 0, 10}.
    OffsetRegionByWindowOrg(s.DC(), copy);
    RECT box;
    GetRgnBox(copy, &box);
    EXPECT_EQ(ToRect(box), (TRect{-8, -7, 0, 10}));
    SelectAndFreeClipRegion(s.DC(), 0);
    // Selecting 0 removes the clip, and without one there is no copy to return. The earlier copy
    // is still the test's to delete.
    EXPECT_EQ(GetClipRegionCopy(s.DC()), 0u);
    DeleteObject(copy);
}

TEST(NUXRegionData, RectanglesAndHandles)
{
    TNUXRegionData data(2);
    // A region header takes 32 bytes and each rectangle 16.
    EXPECT_EQ(data.DataSize(), 32u + 2 * 16);
    EXPECT_EQ(data.Data()->rdh.nCount, 2u);
    data.SetRects(0, {0, 0, 2, 2});
    data.SetRects(1, {5, 5, 8, 9});
    EXPECT_EQ(data.Rects(1), (TRect{5, 5, 8, 9}));
    // With two rectangles the valid indexes are 0 and 1, so these are the nearest bad ones on
    // either side. The inner handler checks the message and throws again, or EXPECT_THROW would
    // see no exception.
    for (Integer bad : {-1, 2})
        EXPECT_THROW(
            {
                try {
                    data.Rects(bad);
                } catch (const EArgumentOutOfRangeException& e) {
                    EXPECT_EQ(e.Message(), u"Argument out of range");
                    throw;
                }
            },
            EArgumentOutOfRangeException);
    EXPECT_THROW(data.SetRects(2, {}), EArgumentOutOfRangeException);

    HRGN rgn = data.CreateHandle();
    RECT box;
    EXPECT_EQ(GetRgnBox(rgn, &box), COMPLEXREGION);
    EXPECT_EQ(ToRect(box), (TRect{0, 0, 8, 9}));
    EXPECT_TRUE(PtInRegion(rgn, 6, 6));
    // The point is inside the bounding box {0, 0, 8, 9} but in the gap between the two rectangles.
    EXPECT_FALSE(PtInRegion(rgn, 3, 3));
    DeleteObject(rgn);

    data.SetRectsCount(3);
    EXPECT_EQ(data.Rects(1), TRect{}); // a new count starts over
    data.SetRectsCount(0);
    rgn = data.CreateHandle();
    // No rectangles still give a real handle to an empty region, and it has to be deleted like any
    // other.
    EXPECT_EQ(GetRgnBox(rgn, &box), NULLREGION);
    DeleteObject(rgn);
}

TEST(NUXRegion, FromTheNonKeyPixelsOfABitmap)
{
    TOwned<TNUXBitmap> bmp(New<TNUXBitmap>(4, 2, pf32bit));
    const TRGBQuad key = TNUXPixel::ToQuad(0, 255, 0, 255), ink = TNUXPixel::ToQuad(255, 1, 1, 1);
    // The first row is ink, key, ink, ink and the second is all key, so the region has a hole at x
    // = 1 and nothing below.
    TRGBColors colors{ink, key, ink, ink, key, key, key, key};
    SetBitmapColors(bmp.get(), colors);
    HRGN rgn = CreateRegionFromBitmap(bmp.get());
    ASSERT_NE(rgn, 0u);
    EXPECT_TRUE(PtInRegion(rgn, 0, 0));
    EXPECT_FALSE(PtInRegion(rgn, 1, 0));
    EXPECT_TRUE(PtInRegion(rgn, 3, 0));
    EXPECT_FALSE(PtInRegion(rgn, 0, 1));
    DeleteObject(rgn);

    colors.assign(8, key);
    SetBitmapColors(bmp.get(), colors);
    // With only key pixels the result is 0, not a handle to an empty region.
    EXPECT_EQ(CreateRegionFromBitmap(bmp.get()), 0u);

    // 1-bit bitmaps key on white.
    TOwned<TNUXBitmap> mono(New<TNUXBitmap>(2, 1, pf1bit));
    colors = {TNUXPixel::ToQuad(0, 255, 255, 255), TNUXPixel::ToQuad(0, 0, 0, 0)};
    SetBitmapColors(mono.get(), colors);
    rgn = CreateRegionFromBitmap(mono.get());
    EXPECT_FALSE(PtInRegion(rgn, 0, 0));
    EXPECT_TRUE(PtInRegion(rgn, 1, 0));
    DeleteObject(rgn);
}

TEST(NUXRegion, ShapesOfWindows)
{
    WNDCLASS wc;
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = u"NUXGraphicsRegionProbe";
    RegisterClass(&wc);
    HWND wnd = CreateWindowEx(0, wc.lpszClassName, u"", WS_POPUP, 30, 40, 100, 50, 0, 0, 0, nullptr);
    ASSERT_NE(wnd, 0u);
    TOwned<TNUXRegion> plain(TNUXRegion::CreateFromWindow(wnd));
    // Without a region of its own a window counts as its full rectangle, measured from its own
    // corner: the position 30, 40 does not appear.
    EXPECT_EQ(plain->Bounds(), (TRect{0, 0, 100, 50}));

    TOwned<TNUXRegion> shape(New<TNUXRegion>(TRect{5, 5, 20, 10}));
    // Windows owns a region once it is set to a window, so handing over the object's own handle
    // would leave it with two owners.
    shape->SetToWindow(wnd, false);
    EXPECT_FALSE(shape->Empty()); // the window took a copy
    TOwned<TNUXRegion> taken(TNUXRegion::CreateFromWindow(wnd));
    EXPECT_EQ(taken->Bounds(), (TRect{5, 5, 20, 10}));
    DestroyWindow(wnd);
}
