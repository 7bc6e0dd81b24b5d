// The skin's pictures: tile rows, their drawing, spans kept inside the
// picture, and the 32-bit picture's hit test and drawing modes.
#include <gtest/gtest.h>

#include "tests/support/TestSurface.h"
#include "tests/version2/SkinEditor/SkinPackageTestSupport.h"

namespace v2 {
namespace {

// The horizontal extent of a rectangle, Left included and Right not. The defaulted comparison lets
// EXPECT_EQ check both edges at once.
struct TSpan {
    Integer Left, Right;
    bool operator==(const TSpan&) const = default;
};
TSpan SpanOf(const TRect& R) { return {R.Left, R.Right}; }
// Lets a failed EXPECT_EQ print the edges as "10..80" instead of raw bytes.
std::ostream& operator<<(std::ostream& AOut, const TSpan& ASpan)
{
    return AOut << ASpan.Left << ".." << ASpan.Right;
}

// The last argument of SplitTileRow is the picture's width, 100, while Width is that of the row
// drawn. In the first case the left part is columns 0 to 10. The right part is what follows the
// right span, 100 - (70 + 10) = 20 columns, so it lies at 180..200. The centre is the 70 - (10 +
// 20) = 40 columns between the spans and lands in the middle of the row, (200 - 40) / 2 = 80.
TEST(V2SkinTextureTest, SplitTileRowCutsTheRowAroundTheSpans)
{
    struct {
        const char* Name;
        TORVOTileSpans Spans;
        Integer Width;
        // A part that does not exist is still expected at a definite place with equal edges, such
        // as 170..170, and not at 0..0.
        TSpan Left, Right, Centre, LeftSpan, RightSpan;
    } cases[] = {
        {"both spans: the centre centred between them", {10, 20, 70, 10}, 200, {0, 10}, {180, 200}, {80, 120},
         {10, 80}, {120, 180}},
        {"no right span: the centre ends at the right part", {10, 20, 70, 0}, 200, {0, 10}, {170, 200}, {130, 170},
         {10, 130}, {170, 170}},
        {"no left span: the centre starts at the left part", {10, 0, 70, 10}, 200, {0, 10}, {180, 200}, {10, 70},
         {10, 10}, {70, 180}},
        {"the picture's own width", {10, 20, 70, 10}, 100, {0, 10}, {80, 100}, {30, 70}, {10, 30}, {70, 80}},
    };
    for (const auto& c : cases) {
        const TORVOTileRow row = SplitTileRow({0, 3, c.Width, 9}, c.Spans, 100);
        EXPECT_EQ(SpanOf(row.Left), c.Left) << c.Name;
        EXPECT_EQ(SpanOf(row.Right), c.Right) << c.Name;
        EXPECT_EQ(SpanOf(row.Centre), c.Centre) << c.Name;
        EXPECT_EQ(SpanOf(row.LeftSpan), c.LeftSpan) << c.Name;
        EXPECT_EQ(SpanOf(row.RightSpan), c.RightSpan) << c.Name;
        // The row's top and bottom, 3 and 9, must pass through unchanged; only the horizontal
        // edges are computed.
        EXPECT_EQ(row.Centre.Top, 3);
        EXPECT_EQ(row.RightSpan.Bottom, 9);
    }
}

// Column x of the picture has red x + 1.
TOwned<TORVOTexture> ColumnTexture(Integer AWidth, Byte AStretchMode, const TORVOTileSpans& ASpans)
{
    TOwned<TORVOTexture> texture(New<TORVOTexture>());
    // The loop below writes whole Cardinals through ScanLine, so the rows must hold four bytes a
    // pixel.
    texture->SetPixelFormat(pf32bit);
    texture->SetSize(AWidth, 2);
    // Red stores x + 1 in one byte, so the numbers stay distinct up to a width of 255. Both rows
    // are alike; SourceColumns reads row 0.
    for (Integer y = 0; y < 2; ++y)
        for (Integer x = 0; x < AWidth; ++x)
            static_cast<Cardinal*>(texture->ScanLine(y))[x] = 0xFF000000u | Cardinal(x + 1) << 16;
    texture->StretchMode = AStretchMode;
    texture->TileLeft = ASpans.TileLeft;
    texture->TileLeftWidth = ASpans.TileLeftWidth;
    texture->TileRight = ASpans.TileRight;
    texture->TileRightWidth = ASpans.TileRightWidth;
    return texture;
}

// The source column of each drawn pixel of row 0; -1 where nothing was drawn.
std::vector<Integer> SourceColumns(TORVOTexture* ATexture, Integer AWidth)
{
    TTestSurface surface(AWidth, 2);
    TCanvas canvas;
    canvas.SetHandle(surface.DC);
    ATexture->Draw(&canvas, {0, 0, AWidth, 2});
    // The canvas only borrows the surface's DC, which is taken back before either object goes out
    // of scope.
    canvas.SetHandle(0);
    // Undoes the x + 1 of ColumnTexture: column 0 was stored as red 1, so it cannot be mistaken
    // for an untouched pixel with red 0.
    std::vector<Integer> columns;
    for (Integer x = 0; x < AWidth; ++x)
        columns.push_back(Integer((surface.At(x, 0) >> 16) & 0xFF) - 1);
    return columns;
}

// The layout is the first case of the SplitTileRow test, checked here pixel by pixel. The left
// span puts 20 columns on 70 pixels, three whole tiles and a half, so pixel 79 shows column 10 +
// 69 % 20 = 19. The right span fits exactly, six tiles of 10 on 60 pixels.
TEST(V2SkinTextureTest, DrawCopiesTheFixedPartsAndTilesTheSpans)
{
    TOwned<TORVOTexture> texture = ColumnTexture(100, 1, {10, 20, 70, 10});
    const std::vector<Integer> columns = SourceColumns(texture.get(), 200);
    for (Integer x = 0; x < 200; ++x) {
        Integer expected;
        if (x < 10)
            expected = x; // left part
        else if (x < 80)
            expected = 10 + (x - 10) % 20; // left span, tiled from its start
        else if (x < 120)
            expected = 30 + (x - 80); // centre
        else if (x < 180)
            expected = 70 + (x - 120) % 10; // right span
        else
            expected = 80 + (x - 180); // right part
        // ASSERT stops at the first wrong pixel, since one shifted part would otherwise report a
        // failure for nearly each pixel after it.
        ASSERT_EQ(columns[size_t(x)], expected) << "x " << x;
    }
}

TEST(V2SkinTextureTest, StretchModeZeroStretchesTheSpans)
{
    TOwned<TORVOTexture> texture = ColumnTexture(100, 0, {10, 20, 70, 10});
    const std::vector<Integer> columns = SourceColumns(texture.get(), 200);
    EXPECT_EQ(columns[10], 10);
    // 69 x 20 / 70 is 19.7, cut to 19. Rounding to the nearest would give column 30, which already
    // belongs to the centre.
    EXPECT_EQ(columns[79], 29); // 20 columns over 70 pixels
    // Pixel 44 is 34 into the span: 34 x 20 / 70 = 9.7, cut to 9, plus the span's start at 10.
    EXPECT_EQ(columns[44], 19);
    EXPECT_EQ(columns[120], 70);
    EXPECT_EQ(columns[179], 79);
}

// The left span is settled first and the right one may not start before its end. With a width of
// 4, {3, 7} keeps only 4 - 3 = 1 column, and the start 20 drops to 4 with no width left. In the
// fourth case the right start 20 moves to 60 + 10 = 70.
TEST(V2SkinTextureTest, SpansFromTheSkinStayInsideThePicture)
{
    struct {
        TORVOTileSpans Loaded;
        Integer Width;
        TORVOTileSpans Kept;
    } cases[] = {
        {{10, 20, 70, 10}, 100, {10, 20, 70, 10}},
        {{3, 7, 20, 4}, 4, {3, 1, 4, 0}},        // past the picture
        {{-5, 30, 10, -2}, 100, {0, 30, 30, 0}}, // negative start and width
        {{60, 10, 20, 10}, 100, {60, 10, 70, 10}}, // right span before the left one
        {{10, 20, 70, 10}, 0, {0, 0, 0, 0}},     // no picture
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClampTileSpans(c.Loaded, c.Width), c.Kept) << c.Loaded.TileLeft << "," << c.Loaded.TileRight;
}

// A BMP file image in memory. APixel is written as whole Cardinals, so passing it requires
// pf32bit; without it the pixels stay as SetSize leaves them.
std::string BitmapFile(Integer AWidth, Integer AHeight, TPixelFormat AFormat,
                       const std::function<Cardinal(Integer, Integer)>& APixel = {})
{
    TBitmap bitmap;
    bitmap.SetPixelFormat(AFormat);
    bitmap.SetSize(AWidth, AHeight);
    if (APixel)
        for (Integer y = 0; y < AHeight; ++y)
            for (Integer x = 0; x < AWidth; ++x)
                static_cast<Cardinal*>(bitmap.ScanLine(y))[x] = APixel(x, y);
    return TextureFileImage(&bitmap);
}

TEST(V2SkinTextureTest, ASkinWhoseSpansPassThePictureLoadsAndDraws)
{
    const std::u16string ini = u"[Bar]\r\nStretchMode=1\r\nTLC=30,0,90,0\r\nTRC=-4,0,500,0\r\n";
    TOwned<TORVOSkinPackage> package(New<TORVOSkinPackage>(false));
    ASSERT_TRUE(Loaded(package.get(), PackageBytes(3, {{"main.ini", Utf16Ini(ini)},
                                                       {"Bar.bmp", BitmapFile(40, 2, pf32bit, [](Integer x, Integer) {
                                                            return 0xFF000000u | Cardinal(x + 1) << 16;
                                                        })}})));
    TORVOTexture texture;
    package->Info()->LoadTexture(&texture, u"Bar", true);
    // The picture is 40 columns wide. The left span starts at 30 and keeps 10 columns; the right
    // start of -4 is raised to the left span's end at 40, where nothing remains.
    EXPECT_EQ(texture.TileSpans(), (TORVOTileSpans{30, 10, 40, 0}));
    // Drawing ends, and the parts that came out empty draw nothing.
    const std::vector<Integer> columns = SourceColumns(&texture, 100);
    // Columns 0 to 29 are copied, then the ten columns from 30 repeat up to the edge, so pixel 99
    // shows 30 + 69 % 10 = 39. Centre and right part are both empty.
    EXPECT_EQ(columns[29], 29);
    EXPECT_EQ(columns[30], 30);
    EXPECT_EQ(columns[99], 30 + 69 % 10);
}

TEST(V2SkinTextureTest, SkinPictureHitTestAndDrawingModes)
{
    // Two frames side by side; alpha 49 in column 0, 50 in column 1.
    const std::string file = BitmapFile(4, 1, pf32bit, [](Integer x, Integer) {
        const Cardinal alpha = x == 0 ? 49 : x == 1 ? 50 : 255;
        return alpha << 24 | alpha;
    });
    TORVOSkinBmp32 picture;
    // The same picture object is loaded three times, so each load must replace the settings of the
    // one before. A new stream each round starts again at the first byte.
    for (Byte mode = 0; mode <= 2; ++mode) {
        TORVOTextureLoadParams params;
        params.StretchMode = mode;
        params.Margins = {1, 0, 1, 0};
        TORVOSkinPackageMappedStream stream(file.data(), Int64(file.size()));
        picture.LoadFromStream(&stream, params);
        // The load parameters count the modes from 0, the picture from 1.
        EXPECT_EQ(picture.StretchMode, mode + 1);
        EXPECT_EQ(picture.Margins, (TRect{1, 0, 1, 0}));
    }
    // Four columns in two frames make frames two columns wide, so x = 2 already lies in the second
    // one. HitTest gives 0 outside the frame, 1 on a transparent pixel and 2 on an opaque one.
    picture.SetFrameCount(2);
    EXPECT_EQ(picture.HitTest(0, 0), 1) << "alpha 49 is transparent";
    EXPECT_EQ(picture.HitTest(1, 0), 2) << "alpha 50 is opaque";
    EXPECT_EQ(picture.HitTest(2, 0), 0) << "past frame 0";
    EXPECT_EQ(picture.HitTest(0, 1), 0);
    EXPECT_EQ(picture.HitTest(-1, 0), 0);
}

} // namespace
} // namespace v2
