// The displays: digits fitted to their cells and drawn glyph by glyph, the
// time text and its blinking separator, the text display's template and hit
// rules, and the rating's partial stars and clicks.
#include <gtest/gtest.h>

#include "tests/version3/SkinEngine/PYX.AnimatedControlsTestSupport.h"
#include "version3/SkinEngine/PYX.Controls.Displays.h"

namespace v3 {
namespace {

// Keeps what the display asks for and what it sets apart: RatingSet only logs into Sets, so a
// click never changes the Value drawn afterwards.
class TFakeRatingService : public TNUXUnknownObject, public virtual IPYXBindingServiceRating {
    DECLARE_CLASS(TFakeRatingService, TNUXUnknownObject)
public:
    Single Value = 0;
    bool UserSet = false;
    std::vector<Single> Sets;
    Single RatingGet(bool& AUserSet) override
    {
        AUserSet = UserSet;
        return Value;
    }
    void RatingSet(Single AValue) override { Sets.push_back(AValue); }
};

// The value formatted by the format line: "<format>|<value>".
class TFakeFormattedText : public TNUXUnknownObject,
                           public virtual IPYXBindingServiceDataText,
                           public virtual IPYXBindingServiceDataTextEx {
    DECLARE_CLASS(TFakeFormattedText, TNUXUnknownObject)
public:
    void DataGetAsText(UnicodeString& AText) override { AText = u"title"; }
    // Returns the format untouched in front of the value, so a test can see which format string
    // the display passed on and tell this call from DataGetAsText.
    void DataGetAsTextEx(const UnicodeString& AFormat, UnicodeString& AText) override { AText = AFormat + u"|title"; }
};

IMPLEMENT_CLASS(TFakeRatingService, [](TClassBuilder<TFakeRatingService>& c) {
    c.Implements<IPYXBindingServiceRating>();
})
IMPLEMENT_CLASS(TFakeFormattedText, [](TClassBuilder<TFakeFormattedText>& c) {
    c.Implements<IPYXBindingServiceDataText>();
    c.Implements<IPYXBindingServiceDataTextEx>();
})

class PYXDisplaysTest : public TPYXAnimatedControlsTest {
protected:
    // The value is stored before the notification, so whoever reads it in response finds the new
    // one.
    void Show(Integer AValue)
    {
        Provider->State->Value = AValue;
        Provider->Notify(u"State");
    }
    // The glyph frames drawn cell after cell, read back from the picture.
    static std::vector<Integer> DrawnFrames(TPYXDigitsDisplay* ADisplay)
    {
        const TPicture picture(ADisplay);
        // One step from cell to cell: the frame width plus the indent, which may be negative and
        // then makes cells overlap.
        const Integer cell = ADisplay->Skin()->GetFrameWidth() + ADisplay->IndentBetweenDigits();
        std::vector<Integer> frames;
        for (Integer i = 0; i < ADisplay->Digits(); ++i) {
            // Reads the frame number back from the blue label: 20 to 29 gives frame 1, 120 to 129
            // frame 11. Zero means no glyph was painted, which differs from the blank glyph, frame
            // 12.
            const Byte blue = picture.Blue(i * cell + 1, 1);
            frames.push_back(blue == 0 ? -1 : blue / 10 - 1);
        }
        return frames;
    }
};

TEST_F(PYXDisplaysTest, DigitsAreFittedToTheirCells)
{
    struct TCase {
        const char16_t* Text;
        Integer Digits;
        const char16_t* Shown;
    };
    // Short text is padded with blanks on the left. A sign is dropped if the digits alone then
    // fit: "-12" in 2 cells is "12". Text still too long is cut and its last cell becomes a minus
    // as the overflow mark: "1234" in 3 gives "12-", and "-123" in 2 gives "--", a sign followed
    // by the mark.
    const TCase cases[] = {
        {u"1234", 3, u"12-"}, {u"-12", 2, u"12"}, {u"+12", 2, u"12"}, {u"5", 3, u"  5"},
        {u"-5", 3, u" -5"},   {u"123", 3, u"123"}, {u"-123", 2, u"--"}, {u"", 2, u"  "},
        {u"12", 1, u"-"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TPYXDigitsDisplay::FitText(c.Text, c.Digits), c.Shown) << StringToUtf8(c.Text) << " in " << c.Digits;

    // The order of the strip: ten digits, colon, minus, blank. A character without a glyph falls
    // back to frame 0.
    const std::pair<char16_t, Integer> glyphs[] = {{u'0', 0}, {u'7', 7},  {u':', 10},
                                                   {u'-', 11}, {u' ', 12}, {u'x', 0}};
    for (auto [glyph, frame] : glyphs)
        EXPECT_EQ(TPYXDigitsDisplay::GlyphFrame(glyph), frame) << char(glyph);
}

TEST_F(PYXDisplaysTest, DigitsDrawTheirGlyphFramesAndSizeToThem)
{
    auto* digits = Add<TPYXDigitsDisplay>({0, 0, 12, 6});
    // Thirteen frames of 4 by 6, one for each glyph index from 0 to 12; three cells of 4 fill the
    // control's width of 12.
    FillStrip(digits->Skin(), 13, 4, 6);
    Link(digits, u"State", u"DisplayValue");
    Show(1234);
    // 1234 does not fit the three cells, so it is drawn as "12-", frames 1, 2 and 11.
    EXPECT_EQ(DrawnFrames(digits), (std::vector<Integer>{1, 2, 11}));
    Show(7);
    EXPECT_EQ(DrawnFrames(digits), (std::vector<Integer>{12, 12, 7})) << "blanks are the blank glyph";

    digits->SetIndentBetweenDigits(2);
    TPYXConstraints constraints;
    digits->GetConstraints(constraints);
    // The indent counts only between cells: three cells of 4 and two gaps of 2 make 16. Minimum
    // and maximum are equal, so the width is fixed by the digits.
    EXPECT_EQ(constraints.MinWidth, 3 * 4 + 2 * 2);
    EXPECT_EQ(constraints.MaxWidth, constraints.MinWidth);
    EXPECT_EQ(constraints.MaxHeight, 6);

    // A count below one is raised to one, so there is always a cell to draw.
    digits->SetDigits(0);
    EXPECT_EQ(digits->Digits(), 1);
    digits->GetConstraints(constraints);
    EXPECT_EQ(constraints.MinWidth, 4) << "no indent after a single cell";
    // With frames 4 wide, -3 is the lowest indent that still moves each cell one pixel on from the
    // last.
    digits->SetIndentBetweenDigits(-10);
    EXPECT_EQ(digits->IndentBetweenDigits(), -3) << "cells never run backwards";

    auto* unbound = Add<TPYXDigitsDisplay>({20, 0, 32, 6});
    FillStrip(unbound->Skin(), 13, 4, 6);
    EXPECT_EQ(DrawnFrames(unbound), (std::vector<Integer>{-1, -1, -1})) << "no value draws nothing";
}

TEST_F(PYXDisplaysTest, TimeTextHasHoursOnlyWithCellsEnough)
{
    auto* time = Add<TPYXTimeDisplay>({0, 0, 60, 6});
    EXPECT_EQ(time->Digits(), 6);
    Link(time, u"State", u"DisplayValue");
    Link(time, u"Flashing", u"Flashing");
    struct TCase {
        Integer Seconds, Digits;
        const char16_t* Shown;
    };
    // Hours appear only if the whole text fits, sign included. -125 with hours is "-00:02:05", 9
    // characters, so 8 cells get "-02:05" padded with two blanks while 9 cells show it all.
    // Without hours the minutes run past 59: 3725 is 62 * 60 + 5, hence "62:05".
    const TCase cases[] = {
        {125, 6, u" 02:05"},  {-125, 6, u"-02:05"},   {125, 8, u"00:02:05"},   {-125, 8, u"  -02:05"},
        {-125, 9, u"-00:02:05"}, {3725, 6, u" 62:05"}, {0, 6, u" 00:00"},
    };
    for (const TCase& c : cases) {
        // The cell count comes before the text is read, because it decides whether the hours are
        // in it.
        time->SetDigits(c.Digits);
        Show(c.Seconds);
        UnicodeString text;
        time->GetDisplayText(text);
        EXPECT_EQ(TPYXDigitsDisplay::FitText(text, c.Digits), c.Shown) << c.Seconds << " in " << c.Digits;
    }

    time->SetDigits(6);
    Show(125);
    // With the flash state on, a blank takes the colon's place, so the text keeps its length and
    // the digits stay where they are. The text is compared before fitting, hence five characters
    // and no padding.
    Provider->Flashing->Value = true;
    Provider->Notify(u"Flashing");
    EXPECT_TRUE(time->FlashState());
    UnicodeString text;
    time->GetDisplayText(text);
    EXPECT_EQ(text, u"02 05") << "the separator blinks";
}

TEST_F(PYXDisplaysTest, TextDisplayShowsItsTemplateOrTheFormattedValue)
{
    auto* display = Add<TPYXTextDisplay>({0, 0, 100, 20});
    display->SetTemplate(u"Plain words");
    EXPECT_TRUE(display->StaticText());
    EXPECT_EQ(display->GetText(), u"Plain words") << "without any binding";

    auto* formatted = New<TFakeFormattedText>();
    Provider->Provider()->RegisterService(u"Title", formatted);
    Link(display, u"Title", u"DisplayValue");
    // Once a value is bound, the template is no longer shown as it stands but serves as the format
    // handed to the service.
    display->SetTemplate(u"%t - %a");
    EXPECT_FALSE(display->StaticText());
    EXPECT_EQ(display->GetText(), u"%t - %a|title");
    // A bound display is not static even with an empty template: the binding decides, not the
    // template alone.
    display->SetTemplate(u"");
    EXPECT_FALSE(display->StaticText());
}

TEST_F(PYXDisplaysTest, TextDisplayWithoutSkinPixelsIsHitOnlyWhereItDoesSomething)
{
    auto* display = Add<TPYXTextDisplay>({0, 0, 100, 20});
    EXPECT_EQ(display->Skin()->HitTestMaskMode(), htmTransparent);
    TPYXHitTestInfo click;
    TPYXHitTestInfo hint;
    // Only hint queries set this; the same point is then tested once as a click and once as a
    // hint.
    hint.ForHint = 1;
    EXPECT_FALSE(display->HitTestContent(click)) << "clicks go through";
    EXPECT_TRUE(display->HitTestContent(hint)) << "the hint still shows";
    // A linked action makes the display take clicks although its skin has no pixels and its mask
    // mode is still transparent.
    Link(display, u"Action", u"Action");
    EXPECT_TRUE(display->HitTestContent(click));

    auto* skinned = Add<TPYXTextDisplay>({0, 30, 100, 50});
    FillStrip(skinned->Skin(), 1, 100, 20);
    skinned->Skin()->SetHitTestMaskMode(htmOpaque);
    // The point is in the container's coordinates: Y 40 is inside this control's rows 30 to 49 but
    // beyond its own height of 20.
    click.Point = {50, 40};
    EXPECT_TRUE(skinned->HitTestContent(click)) << "the skin's pixels decide";
}

TEST_F(PYXDisplaysTest, RatingDrawsPartialStarsAndAClickRates)
{
    auto* rating = Add<TPYXRating>({0, 0, 50, 10});
    // Four frames, one star wide each: 0 empty, 1 filled, 2 filled with the user's own rating, 3
    // disabled.
    FillStrip(rating->Skin(), 4, 10, 10);
    auto* service = New<TFakeRatingService>();
    Provider->Provider()->RegisterService(u"Rating", service);
    Link(rating, u"Rating", u"DisplayValue");
    service->Value = 2.5f;
    {
        const TPicture picture(rating);
        // Two samples per star, 2 and 7 pixels into it. A rating of 2.5 fills 25 pixels, so the
        // third star is filled at X 22 and empty at X 27.
        const Byte expected[] = {1, 1, 1, 1, 1, 0, 0, 0, 0, 0};
        for (Integer star = 0; star < 5; ++star)
            for (Integer half = 0; half < 2; ++half)
                EXPECT_EQ(picture.Blue(star * 10 + half * 5 + 2, 5), FrameLabel(expected[star * 2 + half]))
                    << "star " << star << " half " << half;
    }
    service->UserSet = true;
    EXPECT_EQ(TPicture(rating).Blue(2, 5), FrameLabel(2)) << "a rating the user gave";
    rating->SetEnabled(false);
    // X 45 is in the fifth star, which 2.5 does not reach: disabled, the empty stars are drawn
    // from frame 3 too.
    EXPECT_EQ(TPicture(rating).Blue(45, 5), FrameLabel(3)) << "disabled";
    rating->SetEnabled(true);

    // The expected stars fit 5.5 * X / width, rounded and held at 5. Of a width of 50, X 4 gives
    // 0.44 and no star, X 5 gives 0.55 and one star; X 50 gives 5.5, which the limit brings down
    // to 5. No star is reachable at the left edge, so a click there clears the rating.
    const std::pair<Integer, Integer> clicks[] = {{0, 0}, {4, 0}, {5, 1}, {13, 1}, {14, 2}, {22, 2},
                                                  {23, 3}, {40, 4}, {45, 5}, {50, 5}};
    for (auto [x, stars] : clicks)
        EXPECT_EQ(TPYXRating::RatingAt(x, 50), stars) << x;
    // A width of 110 makes exact halves: 10 * 5.5 / 110 is 0.5, which goes to 0, and X 30 gives
    // 1.5, which goes to 2.
    EXPECT_EQ(TPYXRating::RatingAt(10, 110), 0) << "0.5 halves to even";
    EXPECT_EQ(TPYXRating::RatingAt(30, 110), 2) << "1.5 halves to even";

    Host->Click({35, 5});
    EXPECT_EQ(service->Sets, (std::vector<Single>{4})) << "X 35 of 50";
    // With an action linked the click runs it instead of rating, so Sets keeps its single entry
    // from the click before.
    Link(rating, u"Action", u"Action");
    Host->Click({35, 5});
    EXPECT_EQ(service->Sets.size(), 1u) << "an action takes the click";
    EXPECT_EQ(Provider->Action->Executed, 1);
}

} // namespace
} // namespace v3

namespace v3 {
namespace {

// Gains in dB; every call kept.
class TFakeEqualizer : public TNUXUnknownObject, public virtual IPYXBindingServiceActionEqCurve {
    DECLARE_CLASS(TFakeEqualizer, TNUXUnknownObject)
public:
    struct TTrack {
        // State is 0 for the press, 1 for a changed band and 2 for the release; Band is -1 on the
        // press, which belongs to no band.
        Integer State, Band;
        Single Value;
    };
    Single Bands[EqualizerBandCount] = {};
    Single Preamp = 0;
    std::vector<TTrack> Tracks;
    Single GetBand(Integer AIndex) override { return Bands[AIndex]; }
    Single GetPreamp() override { return Preamp; }
    // Only logs the call; the gain itself arrives through SetBand, which stores it unclamped, so
    // limits seen in Bands are the display's own.
    void BandChanging(Integer AState, Integer ABand, const TRect&, Single AValue) override
    {
        Tracks.push_back({AState, ABand, AValue});
    }
    void SetBand(Integer AIndex, Single AValue) override { Bands[AIndex] = AValue; }
};
IMPLEMENT_CLASS(TFakeEqualizer, [](TClassBuilder<TFakeEqualizer>& c) {
    c.Implements<IPYXBindingServiceActionEqCurve>();
})

class PYXEqualizerDisplayTest : public TPYXAnimatedControlsTest {
protected:
    TPYXEqualizerDisplay* AddDisplay(const TRect& R)
    {
        auto* display = Add<TPYXEqualizerDisplay>(R);
        Provider->Provider()->RegisterService(u"Equalizer", Equalizer);
        Link(display, u"Equalizer", u"Action");
        // Sized by hand, because a test may ask for the curve's geometry before anything has been
        // drawn.
        display->SubClass()->SetSize(R.Width(), R.Height());
        return display;
    }
    TFakeEqualizer* Equalizer = New<TFakeEqualizer>();
};

TEST_F(PYXEqualizerDisplayTest, TheCurvePassesThroughTheBands)
{
    TPYXEqualizerDisplay* display = AddDisplay({0, 0, 170, 100});
    Equalizer->Bands[0] = 15;
    Equalizer->Bands[1] = -15;
    Equalizer->Bands[17] = 0;
    // Gains from -15 to 15 dB map to 0 to 1 as (dB + 15) / 30.
    EXPECT_EQ(display->GetBandValue(0), 1.0f);
    EXPECT_EQ(display->GetBandValue(1), 0.0f);
    EXPECT_EQ(display->GetBandValue(17), 0.5f);
    TORVOEqualizerDisplaySubClass* curve = display->SubClass();
    EXPECT_EQ(curve->VertMargin(), 6);
    // Value 1 lies on row 6 and value 0 on row 6 + 87 = 93. The middle falls on 49.5 and comes out
    // as row 49.
    EXPECT_EQ(curve->InnerHeight(), 87);
    const auto points = curve->CurvePoints();
    EXPECT_EQ(points[0], (TPoint{0, 6}));
    EXPECT_EQ(points[1], (TPoint{10, 93}));
    // Bands are 170 / 17 = 10 pixels apart, which would put the last one at X 170, just outside
    // the picture.
    EXPECT_EQ(points[17], (TPoint{169, 49})) << "the last point one pixel in";
    // Positions beyond either end belong to the first or last band, so a drag outside the display
    // still has a valid index.
    EXPECT_EQ(curve->BandAt(-5), 0);
    EXPECT_EQ(curve->BandAt(85), 9) << "8.5 rounds up";
    EXPECT_EQ(curve->BandAt(500), 17);

    display->SetColorCurve(TColor(0x00FF00));
    // TColor has red in its low byte, so this is red and the curve's colour above is green; each
    // line can be checked in its own channel.
    display->SetColorPreamp(TColor(0x0000FF));
    Equalizer->Preamp = 15;
    for (Single& band : Equalizer->Bands)
        band = 0;
    TPicture picture(display);
    // X 85 is halfway between the points at 80 and 90, so this sees the line joining them, on row
    // 49 for 0 dB.
    EXPECT_GT(picture.At(85, 49).rgbGreen, 128) << "a flat curve at 0 dB";
    EXPECT_EQ(picture.At(85, 30).rgbGreen, 0);
    // The preamp at 15 dB is expected on row 93, the row where the curve has a band at -15 dB.
    EXPECT_GT(picture.At(80, 93).rgbRed, 128) << "the preamp line at its value";
}

TEST_F(PYXEqualizerDisplayTest, DraggingSetsTheBandsThePointerPasses)
{
    TPYXEqualizerDisplay* display = AddDisplay({0, 0, 170, 100});
    Host->MouseDown(mbLeft, {2, 50});
    // The press alone changes no band. This move sets band 0 from the top row, the next one band 1
    // (12 / 10 rounds to 1) from the bottom row. Y 200 is then held to -15 dB, which band 1
    // already has, so no further change is reported.
    Host->MouseMove({2, 6});
    Host->MouseMove({12, 93});
    Host->MouseMove({12, 200});
    Host->MouseUp(mbLeft, {12, 200});
    EXPECT_FLOAT_EQ(Equalizer->Bands[0], 15);
    EXPECT_FLOAT_EQ(Equalizer->Bands[1], -15);
    ASSERT_EQ(Equalizer->Tracks.size(), 4u) << "press, two changes, release; the clamped one changes nothing";
    EXPECT_EQ(Equalizer->Tracks[0].State, 0);
    EXPECT_EQ(Equalizer->Tracks[0].Band, -1);
    EXPECT_EQ(Equalizer->Tracks[1].State, 1);
    EXPECT_EQ(Equalizer->Tracks[1].Band, 0);
    EXPECT_EQ(Equalizer->Tracks[3].State, 2);

    Equalizer->Tracks.clear();
    display->MouseDown(mbLeft, {ssDouble}, 40, 50);
    EXPECT_FALSE(display->SubClass()->Tracking()) << "a double click does not track";
    // X 40 is band 4, and row 10 would give it about 13.6 dB if the double click had started a
    // drag.
    display->MouseMove({}, 40, 10);
    EXPECT_FLOAT_EQ(Equalizer->Bands[4], 0);
}

// Too low for values to span: nothing drawn, nothing divided by zero.
TEST_F(PYXEqualizerDisplayTest, ATooLowDisplayDrawsAndTracksNothing)
{
    TPYXEqualizerDisplay* display = AddDisplay({0, 0, 170, 1});
    display->SetColorCurve(TColor(0x00FF00));
    EXPECT_LE(display->SubClass()->InnerHeight(), 0);
    TPicture picture(display);
    for (Integer x = 0; x < 170; ++x)
        EXPECT_EQ(picture.At(x, 0).rgbGreen, 0) << x;
    Host->MouseDown(mbLeft, {5, 0});
    Host->MouseMove({50, 0});
    Host->MouseUp(mbLeft, {50, 0});
    EXPECT_FALSE(display->SubClass()->Tracking());
    for (Single band : Equalizer->Bands)
        EXPECT_EQ(band, 0);
}

} // namespace
} // namespace v3

namespace v3 {
namespace {

// Fills what it is asked to draw with one colour, as GDI does: alpha 0.
class TFakeCover : public TNUXUnknownObject, public virtual IPYXBindingServiceImage {
    DECLARE_CLASS(TFakeCover, TNUXUnknownObject)
public:
    bool Available = true;
    Integer SizeChanges = 0;
    bool ImageIsAvailable() override { return Available; }
    void ImageDisplaySizeChanged() override { ++SizeChanges; }
    // FillRect leaves out the right and bottom edges and does not own the brush, so each call
    // deletes the one it made.
    void ImageDraw(HDC DC, const TRect& R) override
    {
        HBRUSH brush = CreateSolidBrush(RGB(0, 0, 200));
        const RECT r{R.Left, R.Top, R.Right, R.Bottom};
        FillRect(DC, &r, brush);
        DeleteObject(brush);
    }
};
IMPLEMENT_CLASS(TFakeCover, [](TClassBuilder<TFakeCover>& c) { c.Implements<IPYXBindingServiceImage>(); })

constexpr Byte CoverBlue = 200;

class PYXCoverArtDisplayTest : public TPYXAnimatedControlsTest {
protected:
    // Opaque frames, except that frame 2 (the border) shows only its top
    // row and frame 3 (the shape) only its left half.
    static void FillCoverStrip(TNUXSkinImage* AImage, Integer AFrames)
    {
        FillStrip(AImage, AFrames, 20, 10);
        AImage->BeginUpdate();
        for (Integer y = 0; y < 10; ++y)
            for (Integer x = 0; x < 20; ++x) {
                // Frames lie side by side, so a row of the strip is AFrames * 20 pixels and frame
                // 2 begins at column 40, frame 3 at 60. The frame count is tested first, since in
                // a shorter strip these columns would fall into the next row or past the end. A
                // zeroed pixel is fully transparent.
                if (AFrames > 2 && y > 0)
                    AImage->Bits()[y * AFrames * 20 + 40 + x] = {};
                if (AFrames > 3 && x >= 10)
                    AImage->Bits()[y * AFrames * 20 + 60 + x] = {};
            }
        AImage->EndUpdate();
    }
};

TEST_F(PYXCoverArtDisplayTest, TheCoverTakesFrameThreesShapeOrABorder)
{
    auto* cover = New<TFakeCover>();
    Provider->Provider()->RegisterService(u"Cover", cover);
    struct TCase {
        Integer Frames;
        Byte Left, Right, Top; // blue at (5, 5), (15, 5) and (5, 0)
    };
    // With seven frames the cover shows only where frame 3 is opaque, so frame 1 appears on the
    // right. With three there is no shape and the cover fills the width, under the border from
    // frame 2. With one frame the border is drawn in BorderColor, whose blue of 0xFF stands apart
    // from the cover's 200.
    const TCase cases[] = {
        {7, CoverBlue, FrameLabel(1), FrameLabel(2)},
        {3, CoverBlue, CoverBlue, FrameLabel(2)},
        {1, CoverBlue, CoverBlue, 0xFF},
    };
    for (const TCase& c : cases) {
        auto* display = Add<TPYXCoverArtDisplay>({0, 0, 20, 10});
        FillCoverStrip(display->Skin(), c.Frames);
        display->SetBorderColor(TColor(0xFF0000));
        Link(display, u"Cover", u"DisplayValue");
        const TPicture picture(display);
        EXPECT_EQ(picture.Blue(5, 5), c.Left) << c.Frames << " frames";
        EXPECT_EQ(picture.Blue(15, 5), c.Right) << c.Frames << " frames";
        EXPECT_EQ(picture.Blue(5, 0), c.Top) << c.Frames << " frames";
        // Freed in each round, so the next display at the same place is drawn without the earlier
        // one.
        Free(display);
    }

    cover->Available = false;
    auto* display = Add<TPYXCoverArtDisplay>({0, 0, 20, 10});
    FillCoverStrip(display->Skin(), 7);
    Link(display, u"Cover", u"DisplayValue");
    EXPECT_EQ(TPicture(display).Blue(5, 5), FrameLabel(0)) << "no cover: frame 0";

    display->SetContentOffsets({2, 2, 2, 2});
    // The offsets come off both sides: 20 - 4 is 16 and 10 - 4 is 6.
    EXPECT_EQ(display->GetDisplaySize(), (TSize{16, 6}));
    // Earlier layouts may have counted already, so only the growth from here on tells of the new
    // width.
    const Integer before = cover->SizeChanges;
    Host->Place(display, Container, {0, 0, 30, 10});
    Host->Realign();
    EXPECT_GT(cover->SizeChanges, before) << "the provider hears of the new size";
}

} // namespace
} // namespace v3
