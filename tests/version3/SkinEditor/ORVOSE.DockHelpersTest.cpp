// The editor's panel captions and the colour dialog's texts in the editor's
// language.
#include "version3/SkinEditor/ORVOSE.DockHelpers.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/classes/Stream.h"
#include "tests/platform/dock/DockTestSupport.h"
#include "version3/Bridge/Bridge.ColorPicker.h"
#include "version3/NUX/NUX.MUI.h"

namespace v3 {
namespace {

// Paints captions into bitmaps in memory and reads single pixels back, so the tests can tell
// image, text and background apart by colour. Structure, the docked item whose caption is painted,
// comes from TDockTest along with Form and Site.
class ORVOSEDockCaptionTest : public TDockTest {
protected:
    void SetUp() override
    {
        TDockTest::SetUp();
        // Form owns the list, so the fixture does not free it.
        Images = New<TImageList>(Form);
        Images->SetSize(16, 16);
        // The picture is solid red, so a red pixel in a painted caption can come only from the
        // image, not from the white background or the dark text.
        TBitmap picture(16, 16);
        picture.Canvas()->Brush()->SetColor(clRed);
        picture.Canvas()->FillRect({0, 0, 16, 16});
        Images->Add(&picture);
        Site->SetImages(Images);
        Site->SetCaptionPainter(&Painter);
        Structure->SetImageIndex(0);
    }
    void TearDown() override
    {
        // Painter is a member of this fixture and the site refers to it by pointer, so it is
        // detached before the base class takes the dock apart.
        Site->SetCaptionPainter(nullptr);
        TDockTest::TearDown();
    }
    // The caption painted into a white bitmap of the caption rectangle.
    TBitmap* Paint(const TRect& ACaption)
    {
        // The caller owns the bitmap. It reaches 10 pixels past the caption's right and bottom
        // edges, so the whole caption rectangle can be read back.
        auto* bitmap = new TBitmap(ACaption.Right + 10, ACaption.Bottom + 10);
        bitmap->Canvas()->Brush()->SetColor(clWhite);
        bitmap->Canvas()->FillRect({0, 0, bitmap->Width(), bitmap->Height()});
        Painter.PaintCaptionText(bitmap->Canvas(), Structure, ACaption, false);
        return bitmap;
    }
    static bool Red(TBitmap* ABitmap, Integer X, Integer Y)
    {
        // GetPixel returns a plain RGB value, so clRed is converted with ColorToRGB before the two
        // are compared.
        return GetPixel(ABitmap->Canvas()->Handle(), X, Y) == ColorToRGB(clRed);
    }

    TORVOSEDockControlPainter Painter;
    TImageList* Images = nullptr;
};

TEST_F(ORVOSEDockCaptionTest, TheImageGoesInOnlyWhereItFitsAndTheTextFollowsIt)
{
    // Rectangles are left, top, right, bottom. In the first case the image starts at the caption's
    // left edge 4 and ends at 4 + 16 = 20; vertically it runs from 2 to 18.
    struct Case {
        TRect Caption;
        bool Fits;
        TRect Image;
    } cases[] = {
        {{4, 0, 200, 20}, true, {4, 2, 20, 18}},    // centred: (20 - 16) / 2
        {{4, 0, 200, 17}, true, {4, 0, 20, 16}},    // 1 / 2 rounds toward zero
        {{4, 0, 200, 16}, true, {4, 0, 20, 16}},    // exactly as high
        {{4, 0, 200, 15}, false, {}},               // too low
        {{4, 0, 19, 20}, false, {}},                // too narrow
        {{4, 10, 200, 24}, false, {}},              // too low, lower down
    };
    for (const Case& c : cases) {
        TRect image;
        EXPECT_EQ(Painter.CaptionImageRect(Structure, c.Caption, image), c.Fits)
            << c.Caption.Right << "x" << c.Caption.Bottom;
        if (c.Fits) {
            EXPECT_EQ(image, c.Image);
        }
        std::unique_ptr<TBitmap> painted(Paint(c.Caption));
        // The probe lies 8 pixels from the left and at half height, the middle of a 16 x 16 image:
        // (12, 10) in the first case. Where the image does not fit, that pixel must not be red.
        EXPECT_EQ(Red(painted.get(), c.Caption.Left + 8, (c.Caption.Top + c.Caption.Bottom) / 2), c.Fits);
    }

    // The list holds one picture, so 0 is its sole valid index; one past the end and -1 must both
    // count as having no image.
    Structure->SetImageIndex(1); // past the list's end
    TRect image;
    EXPECT_FALSE(Painter.CaptionImageRect(Structure, {4, 0, 200, 20}, image));
    Structure->SetImageIndex(-1);
    EXPECT_FALSE(Painter.CaptionImageRect(Structure, {4, 0, 200, 20}, image));
}

// Where the first dark column of the caption's text lies.
Integer FirstInk(TBitmap* ABitmap, const TRect& ACaption)
{
    // Columns are scanned from left to right, so the first hit is the leftmost ink. Both the white
    // background and the red image have a red channel of 255 and never pass the test for less than
    // 128. A caption without ink gives -1.
    for (Integer x = ACaption.Left; x < ACaption.Right; ++x)
        for (Integer y = ACaption.Top; y < ACaption.Bottom; ++y)
            if (GetRValue(GetPixel(ABitmap->Canvas()->Handle(), x, y)) < 128 &&
                !(GetPixel(ABitmap->Canvas()->Handle(), x, y) == ColorToRGB(clRed)))
                return x;
    return -1;
}

TEST_F(ORVOSEDockCaptionTest, TheTextIsBoldAndStartsPastAFittingImageOrAtTheLeftEdge)
{
    const TRect fits{4, 0, 200, 20};
    std::unique_ptr<TBitmap> withImage(Paint(fits));
    // The image covers 4 to 20, and the text keeps two button spacings away from it.
    EXPECT_GE(FirstInk(withImage.get(), fits), 20 + 2 * Painter.ButtonSpacing());

    // At 14 pixels high the caption cannot hold the 16-pixel image, so the text should begin near
    // the left edge, in columns 4 to 7.
    const TRect tooLow{4, 0, 200, 14};
    std::unique_ptr<TBitmap> withoutImage(Paint(tooLow));
    const Integer start = FirstInk(withoutImage.get(), tooLow);
    EXPECT_GE(start, 4);
    EXPECT_LT(start, 8) << "no room kept for the image";

    // Bold ink is wider than the regular caption's.
    auto inkColumns = [&](TBitmap* ABitmap, const TRect& ARect) {
        // Counts the columns holding at least one dark pixel; the break keeps a column with
        // several from counting twice.
        Integer n = 0;
        for (Integer x = ARect.Left; x < ARect.Right; ++x)
            for (Integer y = ARect.Top; y < ARect.Bottom; ++y)
                if (GetRValue(GetPixel(ABitmap->Canvas()->Handle(), x, y)) < 128) {
                    ++n;
                    break;
                }
        return n;
    };
    TBitmap regular(210, 30);
    regular.Canvas()->Brush()->SetColor(clWhite);
    regular.Canvas()->FillRect({0, 0, 210, 30});
    // The qualified name calls the base painter's own version, bypassing the override, which gives
    // the same text in regular weight to compare with.
    Painter.TDockCaptionPainter::PaintCaptionText(regular.Canvas(), Structure, tooLow, false);
    EXPECT_GT(inkColumns(withoutImage.get(), tooLow), inkColumns(&regular, tooLow));
}

// Languages as the language dialog loads them.
class ORVOSELanguageListenerTest : public TFormsTest {
protected:
    void SetUp() override
    {
        TFormsTest::SetUp();
        StartUnits({&NUXMUIUnit, &ORVOSEDockHelpersUnit});
    }
    static void Load(const std::string& AText)
    {
        TMemoryStream stream;
        // The byte order mark tells the loader that the text is UTF-8, which the Cyrillic bytes of
        // the second language need.
        const std::string text = "\xEF\xBB\xBF" + AText;
        stream.Write(text.data(), Int64(text.size()));
        // Writing leaves the position at the end, so the stream is rewound before loading.
        stream.SetPosition(0);
        CurrentLocalization()->LoadFromStream(&stream);
    }
};

TEST_F(ORVOSELanguageListenerTest, EveryLanguageLoadedGivesTheColourDialogItsTexts)
{
    // Key 18 holds both button texts, split at the bar: Accept becomes OK and Reject becomes
    // Cancel. The caption comes from another section. Nothing is called between loading and
    // checking, so the load itself must update the dialog's texts.
    Load("[MSG]\n18=Accept|Reject\n[ORVOSEOptionsEditingFrame]\nC1=Colour Editor\n");
    EXPECT_EQ(ColorDialogTexts().OK, u"Accept");
    EXPECT_EQ(ColorDialogTexts().Cancel, u"Reject");
    EXPECT_EQ(ColorDialogTexts().Caption, u"Colour Editor");

    // This language has no section for the caption. The earlier "Colour Editor" must therefore be
    // emptied, not carried over from the language before.
    Load("[MSG]\n18=\xD0\x9E\xD0\x9A|\xD0\x9E\xD1\x82\xD0\xBC\xD0\xB5\xD0\xBD\xD0\xB0\n");
    EXPECT_EQ(ColorDialogTexts().OK, u"ОК") << "the second language's";
    EXPECT_EQ(ColorDialogTexts().Cancel, u"Отмена");
    EXPECT_EQ(ColorDialogTexts().Caption, u"") << "a key the language lacks leaves the dialog's own";
}

} // namespace
} // namespace v3
