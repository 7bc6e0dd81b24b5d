/*
 * Checks the shared dialog resources through the backgrounds that keep them loaded: their
 * lifetime, the content rectangle at two DPIs, and the pixels they paint. The first background
 * loads the resources and the last one freed unloads them, so a test needs a live background while
 * it measures or draws. Layout cases add header pictures to the resources' map and set the target
 * DPI before asking for a rectangle. Drawing goes to a 32-bit bitmap whose pixels are read back.
 */
#include "Core/ORVO.UI.Background.h"

#include <gtest/gtest.h>

#include "tests/NUX/UI/UITestSupport.h"

namespace {
class TORVOBackgroundTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        StartUnits({&ORVOUIBackgroundUnit});
    }
    // BGR of a pixel of a 32-bit bitmap, alpha dropped.
    static TColor At(TBitmap* B, Integer X, Integer Y)
    {
        uint32_t p = static_cast<const uint32_t*>(B->ScanLine(Y))[X];
        // A 32-bit pixel has blue in its low byte while TColor has red there, so the outer two
        // bytes change places: 0xFF112233 gives 0x332211.
        return static_cast<TColor>(((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF));
    }
    // A picture of the given height for the DPI, so that the header can be measured.
    static void AddPicture(TORVODialogResources* R, Integer dpi, Integer height)
    {
        TBitmap* b = New<TBitmap>();
        b->SetPixelFormat(pf32bit);
        b->SetSize(MulDiv(320, dpi, 96), height);
        R->Map()->Add(b, dpi);
        Free(b);
    }
};

TEST_F(TORVOBackgroundTest, SharedResourcesLoadWithFirstAndUnloadWithLastBackground)
{
    TORVODialogResources* R = DialogResources();
    TORVOBackground* a = New<TORVOBackground>(nullptr);
    TORVOBackground* b = New<TORVOBackground>(nullptr);
    EXPECT_EQ(R->ReferenceCount(), 2);
    EXPECT_TRUE(R->ResourceInitialized());
    // The shipped colour table, not the defaults.
    EXPECT_EQ(R->ContentColor(), 0xFAFAFA);
    EXPECT_EQ(R->MenuAreaSeparator(), 0xE6E6E6);
    EXPECT_EQ(R->CaptionFont()->Height(), -15);
    Free(a);
    EXPECT_TRUE(R->ResourceInitialized());
    Free(b);
    // The object itself outlives the unload, so R can still be asked here; only its contents are
    // gone.
    EXPECT_FALSE(R->ResourceInitialized());
    EXPECT_EQ(R->TargetDPI(), 0);
    EXPECT_EQ(R->Map(), nullptr);
    // A new background loads everything again.
    TORVOBackground* c = New<TORVOBackground>(nullptr);
    EXPECT_TRUE(R->ResourceInitialized());
    EXPECT_NE(R->Map(), nullptr);
    EXPECT_EQ(R->BackgroundColor(), 0x888888);
    Free(c);
}

TEST_F(TORVOBackgroundTest, ContentBoundsAtDPIs)
{
    TORVOBackground* bg = New<TORVOBackground>(nullptr);
    TORVODialogResources* R = DialogResources();
    AddPicture(R, 96, 50);
    AddPicture(R, 144, 75);
    // At 96 DPI the top is header 50 + margin 10 = 60 and the bottom 300 - footer 42 - margin 10 =
    // 248. A part that is switched off takes no height, but the margin stays.
    struct Case { Integer dpi; bool caption, footer; TRect expected; } cases[] = {
        {96, false, false, {10, 10, 390, 290}},
        {96, true, true, {10, 60, 390, 248}},
        // Header 75, footer 63, margin 15.
        {144, true, true, {15, 90, 385, 222}},
        {144, false, true, {15, 15, 385, 222}},
    };
    for (const Case& c : cases) {
        R->SetTargetDPI(c.dpi);
        TRect r{0, 0, 400, 300};
        R->AdjustClientRect(r, c.caption, c.footer);
        EXPECT_EQ(r, c.expected) << c.dpi << " " << c.caption << c.footer;
    }
    bg->SetShowCaption(false);
    bg->SetShowFooter(false);
    bg->SetBounds(0, 0, 200, 100);
    // The last case left the shared target DPI at 144, yet a margin of 10 is expected, so the
    // background has to measure at 96 again.
    EXPECT_EQ(bg->ContentBounds(), (TRect{10, 10, 190, 90}));
    Free(bg);
}

TEST_F(TORVOBackgroundTest, DrawFillsFooterMenuAreaAndContent)
{
    TORVOBackground* bg = New<TORVOBackground>(nullptr);
    TORVODialogResources* R = bg->Resources();
    TBitmap* b = New<TBitmap>();
    b->SetPixelFormat(pf32bit);
    b->SetSize(400, 200);
    R->Draw(b->Canvas(), {0, 0, 400, 200}, 230, true, false, u"");
    EXPECT_EQ(At(b, 100, 50), R->MenuAreaColor());
    EXPECT_EQ(At(b, 229, 50), R->MenuAreaColor());
    EXPECT_EQ(At(b, 230, 50), R->MenuAreaSeparator());
    EXPECT_EQ(At(b, 231, 50), R->ContentColor());
    // Footer 42 high: separator line, white line, then the footer fill.
    EXPECT_EQ(At(b, 300, 157), R->ContentColor());
    EXPECT_EQ(At(b, 300, 158), R->ContentSeparator());
    EXPECT_EQ(At(b, 300, 159), 0xFFFFFF);
    EXPECT_EQ(At(b, 300, 160), R->BackgroundColor());
    // No caption, no footer: the content fill covers all.
    R->Draw(b->Canvas(), {0, 0, 400, 200}, 0, false, false, u"");
    // The same bitmap is drawn over: these two corners held the menu area and the footer before,
    // so old pixels would show.
    EXPECT_EQ(At(b, 0, 0), R->ContentColor());
    EXPECT_EQ(At(b, 399, 199), R->ContentColor());
    Free(b);
    Free(bg);
}
} // namespace
