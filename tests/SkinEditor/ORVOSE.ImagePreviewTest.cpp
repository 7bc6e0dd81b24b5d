/*
 * Drives the image preview control through its mouse handlers and reads its painting back from the
 * headless screen. Fill gives the control a grey image, Drag turns a list of points into a press,
 * moves and a release, and the control answers by proposing new margins or tile points through its
 * events. The fixture's handlers record each proposal and, if told to accept, write it to the
 * image, from which the control takes its next position. Two further tests cover the drag frame
 * drawn on a bare layer and saving an image as PNG.
 */
#include "SkinEditor/ORVOSE.ImagePreview.h"

#include <gtest/gtest.h>

#include <vector>

#include "NUX/Graphics/NUX.Graphics.Layers.h"
#include "platform/win/headless/HeadlessBackend.h"
#include "tests/NUX/UI/UITestSupport.h"
#include "tests/support/TestFolder.h"

namespace {

// Makes the mouse handlers public, so that a test can call them with exact client coordinates and
// no window messages.
class TPreviewUnderTest : public TORVOSESkinImagePreview {
public:
    using TORVOSESkinImagePreview::TORVOSESkinImagePreview;
    using TORVOSESkinImagePreview::MouseDown;
    using TORVOSESkinImagePreview::MouseMove;
    using TORVOSESkinImagePreview::MouseUp;
};

// What a dialog does with the preview's proposals: takes them, or refuses.
struct TPreviewProposals {
    // Not owned; the fixture points it at its own image before any event can fire.
    TNUXSkinImage* Image = nullptr;
    bool Accept = true;
    std::vector<TRect> Margins;
    std::vector<TNUXSkinImageTilePoint> TilePoints;

    void EditMargins(TObject*, TRect& AMargins)
    {
        // Recorded before Accept is looked at, so refused proposals are counted too. The value is
        // what the preview asked for; what the image kept is read from the image.
        Margins.push_back(AMargins);
        if (Accept)
            Image->SetMargins(AMargins);
    }
    void EditTilePoint(TObject*, TNUXSkinImageTilePoint& APoint)
    {
        TilePoints.push_back(APoint);
        if (Accept)
            Image->SetTilePoint(APoint);
    }
};

constexpr uint32_t PreviewRed = 0xFFFF0000u;

class ORVOSEImagePreviewTest : public TNUXUITest {
protected:
    // The host's client area starts at 100,100 on the screen, as Shown relies on: with the preview
    // at 10,10 inside it, its picture begins at 110,110.
    void SetUp() override
    {
        TNUXUITest::SetUp();
        MakeHost(400, 300);
        Host->SetColor(clWhite);
        Preview = New<TPreviewUnderTest>(Host);
        Preview->SetParent(Host);
        Preview->SetLeft(10);
        Preview->SetTop(10);
        Proposals.Image = &Image;
        Preview->SetOnEditMargins(TORVOSEEditMarginsEvent(&Proposals, &TPreviewProposals::EditMargins));
        Preview->SetOnEditTilePoint(TORVOSEEditTilePointEvent(&Proposals, &TPreviewProposals::EditTilePoint));
    }
    void TearDown() override
    {
        // The image belongs to the fixture and the preview to the host, so the link between them
        // is cut before the base takes the host down.
        Preview->SetImage(nullptr);
        TNUXUITest::TearDown();
    }
    // An opaque grey strip of the given frames.
    void Fill(Integer AWidth, Integer AHeight, Integer AFrames, TNUXSkinImageLayout ALayout)
    {
        // Width and height are those of the whole strip, not of a frame. Plain grey has no red in
        // it, so every red pixel found later was painted by the preview.
        std::vector<TRGBQuad> bits(size_t(AWidth * AHeight), TRGBQuad{0x80, 0x80, 0x80, 0xFF});
        Image.LoadFromBits(bits.data(), AWidth, AHeight);
        Image.SetLayout(ALayout);
        Image.SetFrameCount(AFrames);
        Preview->SetImage(&Image);
        Pump();
    }
    TImageData Shown()
    {
        // The repaint and the pump come before the capture; otherwise the screen could still show
        // the state before the last change to the image.
        Preview->Repaint();
        Pump();
        return Headless().ScreenImage(
            RECT{110, 110, 110 + Preview->Width(), 110 + Preview->Height()});
    }
    static Integer CountRed(const TImageData& AImage)
    {
        Integer n = 0;
        // Alpha is forced to full on each pixel, so that just the colour is compared.
        for (uint32_t p : AImage.Pixels)
            n += (p | 0xFF000000u) == PreviewRed;
        return n;
    }
    // ATo needs at least one point, since the release happens at its last one.
    void Drag(const TPoint& AFrom, const std::vector<TPoint>& ATo)
    {
        Preview->MouseDown(mbLeft, {ssLeft}, AFrom.X, AFrom.Y);
        for (const TPoint& p : ATo)
            Preview->MouseMove({ssLeft}, p.X, p.Y);
        Preview->MouseUp(mbLeft, {}, ATo.back().X, ATo.back().Y);
    }

    TNUXSkinImage Image;
    TPreviewUnderTest* Preview = nullptr;
    TPreviewProposals Proposals;
};

TEST_F(ORVOSEImagePreviewTest, TakesTheSizeOfOneFrameOrOfTheWholeStrip)
{
    // Three frames across 90 pixels give 30 each; the height is shared.
    Fill(90, 20, 3, ilHorizontal);
    EXPECT_EQ(Preview->Width(), 30);
    EXPECT_EQ(Preview->Height(), 20);
    Preview->SetShowAllFrames(true);
    EXPECT_EQ(Preview->Width(), 90);
    EXPECT_EQ(Preview->Frame0Rect(), (TRect{0, 0, 30, 20}));
    // The whole strip is still being shown here, so the height is 90 until the switch below brings
    // it down to one frame of 30.
    Fill(20, 90, 3, ilVertical);
    EXPECT_EQ(Preview->Height(), 90);
    Preview->SetShowAllFrames(false);
    EXPECT_EQ(Preview->Height(), 30);
}

TEST_F(ORVOSEImagePreviewTest, DraggingTheLeftMarginProposesAndFollowsWhatTheImageTook)
{
    Fill(64, 32, 1, ilHorizontal);
    Image.SetMargins({10, 4, 10, 4});
    Preview->SetImage(&Image);
    EXPECT_EQ(Preview->HitTest({10, 16}), sihtMarginLeft);
    // The line moves by 5, from 10 to 15, and the other three margins are passed on unchanged.
    Drag({10, 16}, {{15, 16}});
    ASSERT_EQ(Proposals.Margins.size(), 1u);
    EXPECT_EQ(Proposals.Margins[0], (TRect{15, 4, 10, 4}));
    EXPECT_EQ(Image.Margins().Left, 15);

    // Refused: the line stays, and each move starts from the same place.
    Proposals.Accept = false;
    Proposals.Margins.clear();
    // The line stays at 15, so the moves propose 15 + 5 = 20 and 15 + 7 = 22. Had the refused
    // first move shifted the starting point, the second would give 17.
    Drag({15, 16}, {{20, 16}, {22, 16}});
    ASSERT_EQ(Proposals.Margins.size(), 2u);
    EXPECT_EQ(Proposals.Margins[0].Left, 20);
    EXPECT_EQ(Proposals.Margins[1].Left, 22);
    EXPECT_EQ(Image.Margins().Left, 15);

    // The right margin shrinks as its line moves right; a clamp is followed.
    Proposals.Accept = true;
    Proposals.Margins.clear();
    // With a right margin of 10 the line lies at 64 - 10 - 1 = 53. Moving it by 3 and then to 4 in
    // all leaves 7 and then 6.
    EXPECT_EQ(Preview->HitTest({53, 16}), sihtMarginRight);
    Drag({53, 16}, {{56, 16}, {57, 16}});
    EXPECT_EQ(Proposals.Margins[0].Right, 7);
    EXPECT_EQ(Image.Margins().Right, 6);
}

TEST_F(ORVOSEImagePreviewTest, HitsRiseFromTilePartsToMarginLinesAndTheSizeGripWithTheirCursors)
{
    Fill(64, 32, 1, ilHorizontal);
    Image.SetMargins({10, 10, 10, 10});
    // The lines are at x 10 and 53 and y 10 and 21. A hit may be slightly off the line, as 12
    // still catches the left one, and where two lines cross the order of precedence decides.
    struct {
        TPoint P;
        TORVOSESkinImagePreviewHitTest Hit;
        TCursor Cursor;
    } cases[] = {
        {{30, 16}, sihtNone, crDefault},
        {{30, 9}, sihtMarginTop, crVSplit},
        {{12, 16}, sihtMarginLeft, crHSplit},
        {{10, 10}, sihtMarginLeft, crHSplit},    // left over top
        {{53, 10}, sihtMarginRight, crHSplit},   // right over top
        {{53, 21}, sihtMarginBottom, crVSplit},  // bottom over right
        {{62, 30}, sihtSizeGrip, crSizeNWSE},
        {{57, 25}, sihtSizeGrip, crSizeNWSE},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Preview->HitTest(c.P), c.Hit) << c.P.X << "," << c.P.Y;
        EXPECT_EQ(Preview->GetCursor(c.P), c.Cursor) << c.P.X << "," << c.P.Y;
    }

    Image.SetSizingMode(ismTilePoint);
    // The numbers are start and size of each part: part 1 covers 10 to 19 and part 2 covers 15 to
    // 24. Grown by a pixel, part 1 reaches from 9 to 20, so 20 lies in both.
    Image.SetTilePoint({10, 10, 15, 10});
    EXPECT_EQ(Preview->HitTest({12, 16}), sihtTile1);
    EXPECT_EQ(Preview->HitTest({20, 16}), sihtTile2) << "part 2 over part 1 where they meet";
    EXPECT_EQ(Preview->HitTest({9, 16}), sihtTile1) << "grown by a pixel";
    EXPECT_EQ(Preview->GetCursor({12, 16}), crSizeAll);
}

TEST_F(ORVOSEImagePreviewTest, PaintsRedMarginLinesAndTheDottedContentRectangleOnlyWithTheGrid)
{
    Fill(64, 32, 1, ilHorizontal);
    Image.SetMargins({10, 5, 20, 6});
    Preview->SetImage(&Image);
    TImageData shown = Shown();
    // Captures the picture by reference, so after shown is assigned again below, the same lambda
    // reads the new one.
    auto at = [&](Integer x, Integer y) { return shown.Row(y)[x] | 0xFF000000u; };
    EXPECT_EQ(at(10, 0), PreviewRed);
    EXPECT_EQ(at(10, 31), PreviewRed) << "over the full height";
    EXPECT_EQ(at(0, 5), PreviewRed);
    EXPECT_EQ(at(43, 20), PreviewRed);
    EXPECT_EQ(at(20, 25), PreviewRed);
    EXPECT_NE(at(30, 15), PreviewRed);
    // Margins of 10, 5, 20 and 6 put the lines at x 10 and 43 and y 5 and 25. Two full heights and
    // two full widths count the four crossings twice, hence the 4 taken off.
    EXPECT_EQ(CountRed(shown), 2 * 32 + 2 * 64 - 4);

    Image.SetContentOffsets({2, 2, 2, 2});
    shown = Shown();
    const Integer withOffsets = CountRed(shown);
    EXPECT_GT(withOffsets, 2 * 32 + 2 * 64 - 4);
    EXPECT_EQ(at(2, 2), PreviewRed) << "the dotted rectangle starts with a dot";

    Preview->SetShowGrid(false);
    EXPECT_EQ(CountRed(Shown()), 0);
    EXPECT_EQ(Preview->HitTest({10, 16}), sihtMarginLeft) << "handles still react";
}

TEST_F(ORVOSEImagePreviewTest, VerticalTilePointImageShowsTwoFramesAndFollowsOnlyVerticalDrags)
{
    Fill(40, 60, 1, ilHorizontal);
    Image.SetSizingMode(ismTilePoint);
    Image.SetTilePointMode(tpmVertical);
    Image.SetTilePoint({10, 10, 30, 20});
    Preview->SetImage(&Image);
    const TImageData shown = Shown();
    // Each part is outlined over the full width of 40: part 1 on rows 10 to 19, part 2 on rows 30
    // to 49. An outline has 2 * (width + height) - 4 pixels, which makes 96 and 116.
    EXPECT_EQ(CountRed(shown), 2 * (40 + 10) - 4 + 2 * (40 + 20) - 4);
    EXPECT_EQ(shown.Row(10)[0] | 0xFF000000u, PreviewRed);
    EXPECT_EQ(shown.Row(19)[39] | 0xFF000000u, PreviewRed);
    EXPECT_EQ(shown.Row(49)[20] | 0xFF000000u, PreviewRed);

    Drag({20, 15}, {{25, 15}});
    EXPECT_TRUE(Proposals.TilePoints.empty()) << "horizontal moves are ignored";
    // Moves by 3 down, so the start of part 1 goes from 10 to 13.
    Drag({20, 15}, {{20, 18}});
    ASSERT_EQ(Proposals.TilePoints.size(), 1u);
    EXPECT_EQ(Image.TilePoint().Part1TileStart, 13);

    // The grip stretches only the height, and the natural size comes back.
    Preview->MouseDown(mbLeft, {ssLeft}, 38, 58);
    EXPECT_EQ(Preview->DragKind(), sihtSizeGrip);
    // The pointer travels 22 both ways, but just the height follows: 60 + 22 = 82.
    Preview->MouseMove({ssLeft}, 60, 80);
    EXPECT_EQ(Preview->Width(), 40);
    EXPECT_EQ(Preview->Height(), 82);
    Preview->MouseUp(mbLeft, {}, 60, 80);
    EXPECT_EQ(Preview->Height(), 60);
}

TEST_F(ORVOSEImagePreviewTest, SizeGripNeverShrinksBelowTheNaturalSize)
{
    Fill(64, 32, 1, ilHorizontal);
    Preview->MouseDown(mbLeft, {ssLeft}, 63, 31);
    // Asks for 64 - 23 = 41 across, which is refused, and 32 + 69 = 101 down, which is taken.
    Preview->MouseMove({ssLeft}, 40, 100);
    EXPECT_EQ(Preview->Width(), 64);
    EXPECT_EQ(Preview->Height(), 101);
    // Measured from the press at 63, this is 20 more than 64. Counting from the refused position
    // 40 would give 107 instead.
    Preview->MouseMove({ssLeft}, 83, 100);
    EXPECT_EQ(Preview->Width(), 84) << "the refused part of the move was not consumed";
    const TImageData shown = Shown();
    EXPECT_EQ(CountRed(shown), 0) << "only the drag frame while the grip is dragged";
    EXPECT_EQ(shown.Row(0)[0] & 0xFFFFFFu, 0xFFFBF0u) << "cream corner outline";
    Preview->MouseUp(mbLeft, {}, 83, 100);
    EXPECT_EQ(Preview->Width(), 64);
}

TEST(ORVOSEDragFrameTest, OutlineDottedInvertedWithFourCreamCornerSquares)
{
    TNUXAlphaLayer layer(40, 30);
    for (Integer i = 0; i < layer.Pixels(); ++i)
        layer.Colors()[i] = TRGBQuad{0x40, 0x80, 0xC0, 0xFF};
    ORVOSEDrawDragFrame(layer.Handle(), {0, 0, 40, 30});
    // GDI may hold drawing calls back in a batch, so they are flushed before the layer's memory is
    // read directly.
    GdiFlush();
    auto px = [&](Integer x, Integer y) {
        const TRGBQuad& p = layer.Colors()[y * 40 + x];
        return uint32_t(p.rgbRed) << 16 | uint32_t(p.rgbGreen) << 8 | p.rgbBlue;
    };
    constexpr uint32_t cream = 0xFFFBF0, black = 0, white = 0xFFFFFF, back = 0xC08040;
    // The squares are 5 pixels wide, so the far ones start at 40 - 5 = 35 and 30 - 5 = 25. Each
    // has a cream edge around a black 3 by 3 middle.
    for (TPoint corner : {TPoint{0, 0}, TPoint{35, 0}, TPoint{35, 25}, TPoint{0, 25}}) {
        for (Integer y = 0; y < 5; ++y)
            for (Integer x = 0; x < 5; ++x) {
                const bool edge = x == 0 || y == 0 || x == 4 || y == 4;
                EXPECT_EQ(px(corner.X + x, corner.Y + y), edge ? cream : black)
                    << corner.X + x << "," << corner.Y + y;
            }
    }
    Integer whites = 0, blacks = 0;
    // Covers the top edge between the two corner squares. Both colours must occur, but the exact
    // rhythm of the dots is left open.
    for (Integer x = 5; x < 35; ++x) {
        const uint32_t p = px(x, 0);
        EXPECT_TRUE(p == white || p == black) << x;
        whites += p == white;
        blacks += p == black;
    }
    EXPECT_GT(whites, 0);
    EXPECT_GT(blacks, 0);
    EXPECT_EQ(px(20, 15), back) << "the inside is left alone";
    EXPECT_EQ(px(5, 5), back);
}

TEST_F(ORVOSEImagePreviewTest, SavesAsPNGThatReadsBackTheSamePixels)
{
    Fill(12, 6, 2, ilHorizontal);
    TTestFolder folder;
    const UnicodeString name = folder.Path("frame.png");
    ORVOSESaveImageAsPNGFile(&Image, name);
    TNUXSkinImage back;
    back.LoadFromImageFile(name);
    // The full 12 and not a frame's 6: the file holds the whole strip.
    EXPECT_EQ(back.Width(), 12);
    EXPECT_EQ(back.Height(), 6);
    TRGBQuad p{};
    ASSERT_TRUE(back.GetPixel(3, 3, p));
    EXPECT_EQ(p.rgbRed, 0x80);
    // A folder that does not exist makes the save throw, so a failed save cannot go unnoticed.
    EXPECT_THROW(ORVOSESaveImageAsPNGFile(&Image, folder.Path("missing/frame.png")), Exception);
}

} // namespace
