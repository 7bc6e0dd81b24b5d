// Value displays, the star strips and the equalizer curve, placed in a layout
// container and fed by a test source.
#include "NUX/Graphics/NUX.Graphics.Gdiplus.h"
#include "NUX/UI/KUB.UI.RatingStars.h"
#include "SkinEngine/Controls/PYX.Controls.Equalizer.h"
#include "tests/SkinEngine/Controls/PYX.SkinControlsTestSupport.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/Paint.h"

namespace {
// A rating service whose value and automatic flag the test sets straight in the fields. RatingSet
// only logs, so a click on the control does not change what RatingGet returns for the next paint.
class TDisplayTestRating : public TNUXUnknownObject, public virtual IPYXBindingServiceRating {
    DECLARE_CLASS(TDisplayTestRating, TNUXUnknownObject)
public:
    Single RatingGet(bool& AIsAutomatic) override
    {
        AIsAutomatic = Automatic;
        return Value;
    }
    void RatingSet(Single AValue) override { Set.push_back(AValue); }
    Single Value = 0;
    bool Automatic = false;
    // Ratings received so far, oldest first. Tests look at the last one or clear the list before a
    // step that must send nothing.
    std::vector<Single> Set;
};

// A picture service that fills whatever rectangle it gets with one flat colour, so a single pixel
// tells which picture was drawn.
class TDisplayTestImage : public TNUXUnknownObject, public virtual IPYXBindingServiceImage {
    DECLARE_CLASS(TDisplayTestImage, TNUXUnknownObject)
public:
    bool IsAccessible() override { return true; }
    void ImageClientDisplaySizeChanged() override {}
    void ImageDraw(HDC ADC, const TRect& ARect) override { FillRectGdip(ADC, ARect, Color); }
    // The 2:1 shape is what the CoverRect expectations rest on: in a 40x40 control it becomes
    // 40x20.
    TSize ImageGetSize() override { return TSize{20, 10}; }
    TAlphaColor Color = 0xFF00FF00;
};

// Band values in decibels and what the painter sent.
class TDisplayTestCurve : public TNUXUnknownObject, public virtual IPYXBindingServiceActionEqCurve {
    DECLARE_CLASS(TDisplayTestCurve, TNUXUnknownObject)
public:
    // at() throws for an index outside the bands, -1 included, so a wrong band from the control
    // ends the test instead of reading stray memory.
    Single GetBandValue(Integer ABandIndex) override { return Bands.at(size_t(ABandIndex)); }
    Single GetPreampValue() override { return Preamp; }
    void ShowValueHint(Byte AState, Integer ABandIndex, const TRect&, Single) override
    {
        // The rectangle and the value of the hint are dropped; only the order of states and bands
        // is compared.
        Hints.push_back(std::pair{Integer(AState), ABandIndex});
    }
    void SetBandValue(Integer ABandIndex, Single AValue) override { Bands.at(size_t(ABandIndex)) = AValue; }
    void SetPreampValue(Single AValue) override { Preamp = AValue; }
    std::array<Single, EqBandCount> Bands{};
    Single Preamp = 0;
    std::vector<std::pair<Integer, Integer>> Hints;
};

// Starts the units the displays need and gives Source a plain pin "Value", which the digit and
// time tests link to DisplayValue.
class PYXDisplaysTest : public PYXSkinControlsTest {
protected:
    void SetUp() override
    {
        PYXSkinControlsTest::SetUp();
        StartUnits({&NUXGraphicsFiltersUnit, &PYXControlsButtonsUnit, &PYXControlsDisplaysUnit});
        Source->AddValue(u"Value");
    }
    void TearDown() override
    {
        // The running skin version is global and the rating test lowers it. Putting it back here
        // works even when that test stops at a failed ASSERT, so later tests do not inherit an old
        // version.
        PYXRunningSkinVersion = PYXCurrentSkinVersion;
        PYXSkinControlsTest::TearDown();
    }
    // Frame colours of the cells of a strip of AFrameWidth-wide cells.
    std::vector<Integer> CellFrames(Integer ACells, Integer AFrameWidth, Integer AStep, Integer AOffset = 2)
    {
        // Painting first means a change made just before the call, without any notification, is
        // already in the pixels.
        PaintRoot();
        std::vector<Integer> frames;
        for (Integer i = 0; i < ACells; ++i) {
            // With one cell and a large offset this probes a single column: offset 37 reads x 37,
            // the right half of the fourth 10 wide star.
            const TAlphaColor c = Pixel(i * AStep + AOffset, 2);
            // The red channel holds the frame number plus one in steps of 0x10: a red of 0x50
            // gives 5 - 1 = frame 4. A red below 0x10 gives -1, which is no frame at all.
            frames.push_back(Integer(((c >> 16) & 0xFF) / 0x10) - 1);
        }
        return frames;
    }
};
} // namespace

IMPLEMENT_CLASS(TDisplayTestRating, [](TClassBuilder<TDisplayTestRating>& c) { c.Implements<IPYXBindingServiceRating>(); })
IMPLEMENT_CLASS(TDisplayTestImage, [](TClassBuilder<TDisplayTestImage>& c) { c.Implements<IPYXBindingServiceImage>(); })
IMPLEMENT_CLASS(TDisplayTestCurve,
                [](TClassBuilder<TDisplayTestCurve>& c) { c.Implements<IPYXBindingServiceActionEqCurve>(); })

TEST_F(PYXDisplaysTest, DigitsAreFittedToTheirCount)
{
    // Short values are padded on the left with spaces. A value that is too long keeps its leading
    // digits and ends in a minus: 1234 in three cells is "12-", and 55 in one cell is just "-". A
    // negative number whose digits alone fill the cells loses its sign, so -123 becomes "123". A
    // count of 0 means no fitting.
    struct {
        Integer Digits;
        Integer Value;
        const char16_t* Expected;
    } cases[] = {
        {3, 7, u"  7"}, {3, 123, u"123"}, {3, 1234, u"12-"}, {3, -12, u"-12"}, {3, -123, u"123"},
        {1, 55, u"-"},  {0, 5, u"5"},     {4, -5, u"  -5"},
    };
    auto* display = Place<TPYXDigitsDisplay>(TSize{40, 10});
    EXPECT_EQ(display->DisplayText(), u"") << "no data, no digits";
    display->Bindings()->LinkAdd(Source, u"Value", u"DisplayValue");
    // One display and one link serve the whole table, so each case also checks that nothing of the
    // previous count or value is left over.
    for (const auto& c : cases) {
        display->SetDigits(c.Digits);
        Source->SetValue(u"Value", c.Value);
        EXPECT_EQ(display->DisplayText(), c.Expected) << c.Digits << " digits of " << c.Value;
    }
    // The frame number is the position in this string: digits 0 to 9, colon 10, minus 11, space
    // 12. That is why the textures below have 13 frames. An unknown character falls back to frame
    // 0.
    for (char16_t ch : std::u16string_view(u"0123456789:- x"))
        EXPECT_EQ(TPYXDigitsDisplay::GlyphFrame(ch), ch == u'x' ? 0 : Integer(std::u16string_view(u"0123456789:- ").find(ch)));
}

TEST_F(PYXDisplaysTest, DigitCellsPaintTheirGlyphFramesAndSizeTheControl)
{
    for (Integer scale : {100, 150}) {
        auto* display = Place<TPYXDigitsDisplay>(TSize{1, 1}, scale);
        FillFrameTexture(display->Skin(), 13, TSize{6, 8});
        display->SetIndentBetweenDigits(2);
        display->Bindings()->LinkAdd(Source, u"Value", u"DisplayValue");
        Source->SetValue(u"Value", -42);
        // The step from cell to cell is one frame plus the scaled gap. At scale 100 that is 6 + 2
        // = 8, so three cells and two gaps make the control 22 wide, whatever size it was placed
        // with.
        const Integer frame = display->Skin()->FrameWidth(), step = frame + display->ScaleFactor()->Apply(2);
        EXPECT_EQ(display->Width(), 3 * frame + 2 * display->ScaleFactor()->Apply(2)) << scale;
        EXPECT_EQ(display->Height(), display->Skin()->FrameHeight());
        // -42 fills the three cells with the minus, the 4 and the 2, which are frames 11, 4 and 2.
        EXPECT_EQ(CellFrames(3, frame, step), (std::vector<Integer>{11, 4, 2})) << scale;
        Free(display);
    }
    auto* display = Place<TPYXDigitsDisplay>(TSize{1, 1});
    FillFrameTexture(display->Skin(), 13, TSize{6, 8});
    // Frames are 6 wide, so the lowest gap is 1 - 6 = -5. Cells may overlap, but each still starts
    // at least one pixel after the one before it.
    display->SetIndentBetweenDigits(-20);
    EXPECT_EQ(display->IndentBetweenDigits(), -5) << "at least 1 - the frame width";
}

TEST_F(PYXDisplaysTest, TimesShowHoursOnlyWhenThereIsRoom)
{
    // 205 seconds are 3:25. Without room for hours the minutes run on past 59, so 4500 seconds
    // show as 75:00. Hours need eight cells, and a minus takes one more: -205 in eight cells drops
    // the hours, in nine it keeps them.
    struct {
        Integer Digits, Seconds;
        const char16_t* Expected;
    } cases[] = {
        {6, 205, u" 03:25"},    {6, 4500, u" 75:00"},     {7, 205, u"  03:25"},   {8, 205, u"00:03:25"},
        {8, -205, u"  -03:25"}, {9, -205, u"-00:03:25"},
    };
    auto* display = Place<TPYXTimeDisplay>(TSize{10, 10});
    // Six is the count without any SetDigits call; the schema test below expects the same number
    // for a control saved without one.
    EXPECT_EQ(display->Digits(), 6);
    display->Bindings()->LinkAdd(Source, u"Value", u"DisplayValue");
    for (const auto& c : cases) {
        display->SetDigits(c.Digits);
        Source->SetValue(u"Value", c.Seconds);
        EXPECT_EQ(display->DisplayText(), c.Expected) << c.Digits << " digits of " << c.Seconds;
    }
    // A blinking source hides and shows the separators.
    Source->AddValue(u"Blink");
    display->Bindings()->LinkAdd(Source, u"Blink", u"Flashing");
    // The table above left nine digits, so the count goes back to 6 to get the short form again.
    display->SetDigits(6);
    Source->SetValue(u"Value", 205);
    Source->SetValue(u"Blink", 1);
    // The separator turns into a space instead of being removed, so the digits keep their cells
    // while it blinks.
    EXPECT_EQ(display->DisplayText(), u" 03 25");
    Source->SetValue(u"Blink", 0);
    EXPECT_EQ(display->DisplayText(), u" 03:25");
}

TEST_F(PYXDisplaysTest, RatingStarsByValueVersionAndAutomaticSetting)
{
    // Kept as a reference, since the test goes on changing the service's fields after it is
    // registered.
    auto& rating = *New<TDisplayTestRating>();
    Source->Provider->RegisterService(u"Rating", &rating);
    auto* display = Place<TPYXRating>(TSize{1, 1});
    FillFrameTexture(display->Skin(), 4, TSize{10, 8});
    display->Bindings()->LinkAdd(Source, u"Rating", u"DisplayValue");
    EXPECT_EQ(display->Width(), 50) << "five frames, the skin's size";
    // No pin change is reported here. The display has to ask the service again while it paints, or
    // the next line would still see a rating of 0.
    rating.Value = 3.5f;
    // Frame 0 is an empty star, 1 a filled one, 2 a filled one for an automatic rating and 3 the
    // partial one. Star 4 covers x 30 to 40 and is sampled at 32, in its left half, so 3.5 still
    // reads as filled there.
    EXPECT_EQ(CellFrames(5, 10, 10), (std::vector<Integer>{1, 1, 1, 1, 0}));
    EXPECT_EQ(CellFrames(1, 10, 10, 37)[0], 3) << "the right half of star 4";
    PYXRunningSkinVersion = TPYXSkinVersion::Create(350, 0);
    EXPECT_EQ(CellFrames(1, 10, 10, 37)[0], 0) << "before 4.00 no partial frame";
    // At this version an automatic rating has its own filled frame, 2. Under the version set next
    // the flag makes no difference and frame 1 is painted.
    rating.Automatic = true;
    EXPECT_EQ(CellFrames(5, 10, 10), (std::vector<Integer>{2, 2, 2, 2, 0}));
    PYXRunningSkinVersion = TPYXSkinVersion::Create(300, 5);
    EXPECT_EQ(CellFrames(1, 10, 10)[0], 1);

    // Releasing sets Round(X * 5.5 / width), a half to the even neighbour.
    for (auto [x, expected] : {std::pair{0, 0}, {50, 5}, {60, 5}, {-3, 0}, {14, 2}}) {
        // The strip is 50 wide. At x 14 the formula gives 1.54, so 2. At 50 it gives 5.5, rounded
        // to 6 and held to 5, and at 60 it gives 6.6, also held to 5. At -3 it gives -0.33, so 0.
        display->MouseDown(mbLeft, TShiftState{}, x, 2);
        display->MouseUp(mbLeft, TShiftState{}, x, 2);
        // The list must hold something before back() is called, as back() on an empty vector is
        // undefined.
        ASSERT_FALSE(rating.Set.empty());
        EXPECT_EQ(rating.Set.back(), Single(expected)) << x;
    }
    // With a width of 11 each pixel is worth 0.5, so odd positions fall exactly on a half: 0.5
    // goes to 0, 1.5 to 2, 2.5 to 2 and 3.5 to 4. Starting from -1 shows that the result is really
    // written.
    Integer value = -1;
    for (auto [x, expected] : {std::pair{1, 0}, {3, 2}, {5, 2}, {7, 4}})
        EXPECT_TRUE(TPYXRating::ValueAt(x, 11, value) && value == expected) << x;
    EXPECT_FALSE(TPYXRating::ValueAt(5, 0, value)) << "an empty texture gives no width";

    // No texture is filled for this one, so it has no strip width to divide by. Releasing the
    // button must send no rating, not even 0.
    auto* empty = Place<TPYXRating>(TSize{0, 0});
    empty->Bindings()->LinkAdd(Source, u"Rating", u"DisplayValue");
    rating.Set.clear();
    empty->MouseUp(mbLeft, TShiftState{}, 0, 0);
    EXPECT_TRUE(rating.Set.empty());
    Free(display);
    Free(empty);
}

TEST_F(PYXDisplaysTest, StarStripsDrawThePartialStarAndNothingWithoutStrips)
{
    TKUBRatingStars stars;
    TBitmap canvas;
    canvas.SetPixelFormat(pf32bit);
    canvas.SetSize(60, 10);
    // Drawing before Intialize has to get through without any strips, and the size stays 0 by 0.
    stars.Draw(canvas.Canvas(), TRect{0, 0, 60, 10}, 3, 1, 0);
    EXPECT_EQ(stars.Size(), (TSize{0, 0}));

    auto* texture = New<TPYXTexture>(nullptr);
    FillFrameTexture(texture, 3, TSize{10, 8});
    stars.Intialize(texture);
    // The texture is freed before the strips are used, so the draws below work only if the stars
    // kept what they need in Intialize.
    Free(texture);
    EXPECT_EQ(stars.Count(), 3);
    EXPECT_EQ(stars.Size(), (TSize{50, 8}));
    // After the rating come the filled, background and partial strips. The 50 wide strip is
    // centred in 60, so star 4 lies at x 35 to 45: x 36 is in its filled left half, x 42 in its
    // partial right half, and x 50 belongs to the empty star 5.
    stars.Draw(canvas.Canvas(), TRect{0, 0, 60, 10}, 3.5f, 1, 0, 2);
    auto frameAt = [&](Integer x) {
        // The same decoding as in CellFrames, read from row 4 of the bitmap, which lies inside the
        // strip's 8 rows.
        return Integer(((static_cast<const uint32_t*>(canvas.ScanLine(4))[x] >> 16) & 0xFF) / 0x10) - 1;
    };
    // The strip lies at x 5..55.
    EXPECT_EQ((std::vector<Integer>{frameAt(10), frameAt(36), frameAt(42), frameAt(50)}),
              (std::vector<Integer>{1, 1, 2, 0}));
    // Drawn over the same canvas, so the frame 2 left at x 42 by the draw before must be
    // overwritten.
    stars.Draw(canvas.Canvas(), TRect{0, 0, 60, 10}, 3.5f, 1, 0, 7);
    EXPECT_EQ(frameAt(42), 0) << "a partial index beyond the strips is the background";
}

TEST_F(PYXDisplaysTest, CoverArtTransitionsOnlyWhenAnimated)
{
    auto& image = *New<TDisplayTestImage>();
    Source->Provider->RegisterService(u"Cover", &image);
    auto* display = Place<TPYXCoverArtDisplay>(TSize{40, 20});
    display->Bindings()->LinkAdd(Source, u"Cover", u"DisplayValue");
    // Times are held to 0..5000. The last pair leaves 300 as the time in force for the slide
    // below.
    for (auto [asked, stored] : {std::pair{6000, 5000}, {-1, 0}, {300, 300}}) {
        display->SetAnimationTime(asked);
        EXPECT_EQ(display->AnimationTime(), stored);
    }
    PaintRoot();
    EXPECT_EQ(Pixel(10, 10), 0xFF00FF00u);
    TNUXAnimation* animation = nullptr;
    display->ImageChanging();
    EXPECT_FALSE(display->TransitionPrepared()) << "cdaNone repaints at once";
    image.Color = 0xFF0000FF;
    // The colour alone tells the display nothing; this notification is what makes it take the new
    // picture. With cdaNone no animation is registered for it.
    Source->Provider->NotifyPinChanged(u"Cover");
    EXPECT_FALSE(GetAnimationManager()->Find(display, animation));
    PaintRoot();
    EXPECT_EQ(Pixel(10, 10), 0xFF0000FFu);

    display->SetAnimation(cdaSlideRightToLeft);
    // ImageChanging has to come before the picture changes, as it is the moment the old one can
    // still be kept. The animation itself starts later, with the pin notification.
    display->ImageChanging();
    ASSERT_TRUE(display->TransitionPrepared());
    image.Color = 0xFFFF0000;
    PaintRoot();
    EXPECT_EQ(Pixel(10, 10), 0xFF0000FFu) << "the old picture stays until the new value arrives";
    Source->Provider->NotifyPinChanged(u"Cover");
    // Find also fills the animation pointer that the next line casts, so the test must stop here
    // if there is none.
    ASSERT_TRUE(GetAnimationManager()->Find(display, animation));
    EXPECT_EQ(dynamic_cast<TNUXBitmapSlideAnimation*>(animation)->Mode(), samRightToLeft);
    // The animation time is still 300, so 400 is past the end of the slide and the new picture
    // stands alone.
    Advance(400);
    PaintRoot();
    EXPECT_EQ(Pixel(10, 10), 0xFFFF0000u);

    display->SetAutoAdjustContentBounds(true);
    EXPECT_EQ(display->CoverRect(), (TRect{0, 0, 40, 20}));
    // The 20x10 picture grows by 2 to 40x20 and is centred in the 40 high control, 10 from the
    // top. GetDisplaySize below still reports the whole control, not the picture.
    display->PlaceInfo()->Size()->SetValue(TSize{40, 40});
    EXPECT_EQ(display->CoverRect(), (TRect{0, 10, 40, 30})) << "the picture's aspect";
    Integer w = 0, h = 0;
    display->GetDisplaySize(w, h);
    EXPECT_EQ((std::pair{w, h}), (std::pair{40, 40}));
    Free(display);
}

TEST_F(PYXDisplaysTest, BlurredGlassBlursWhatLiesBeneath)
{
    // Red covers x 0 to 20 and the container's blue shows to the right of it. The glass lies over
    // both, so its blur has one sharp edge at x 20 to work on.
    auto* left = Place<TPYXControl>(TSize{20, 20});
    left->Color()->SetValue(0xFFFF0000);
    Container->Color()->SetValue(0xFF0000FF);
    auto* glass = Place<TPYXBlurredGlass>(TSize{40, 20});
    // Levels are held to 0..100, and the last pair leaves 40 for the paint that follows.
    for (auto [asked, stored] : {std::pair{150, 100}, {-5, 0}, {40, 40}}) {
        glass->SetBlurLevel(asked);
        EXPECT_EQ(glass->BlurLevel(), stored);
    }
    PaintRoot();
    // One pixel inside the red half. Unblurred it would have no blue at all, so both channels
    // being present shows that the glass mixed across the edge.
    const TAlphaColor edge = Pixel(19, 10);
    EXPECT_GT(edge & 0xFF, 0x20u) << std::hex << edge;
    EXPECT_GT((edge >> 16) & 0xFF, 0x20u) << std::hex << edge;
    EXPECT_LT(Pixel(2, 10) & 0xFF, 0x08u) << "far from the edge little mixes";
    // Level 0 must leave what lies beneath untouched, right up to the edge.
    glass->SetBlurLevel(0);
    PaintRoot();
    EXPECT_EQ(Pixel(19, 10), 0xFFFF0000u);
}

TEST_F(PYXDisplaysTest, BlurredGlassBlursAPartialPaintWithWhatEarlierPaintsShowedBeneath)
{
    auto* left = Place<TPYXControl>(TSize{20, 20});
    left->Color()->SetValue(0xFFFF0000);
    Container->Color()->SetValue(0xFF0000FF);
    auto* glass = Place<TPYXBlurredGlass>(TSize{40, 20});
    glass->SetBlurLevel(40);
    // The full paint gives the reference colour and lets the glass see both halves once. Pixel 21
    // lies next to the edge, so its colour depends on pixels left of x 20 that the clip will shut
    // out.
    PaintRoot();
    const TAlphaColor full = Pixel(21, 10);
    // Outside the clip of a partial paint the canvas holds something else.
    HDC dc = Picture.Canvas()->Handle();
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    const RECT stale{0, 0, 20, 20};
    // This fill comes before the clip is narrowed; afterwards it could no longer reach x 0 to 20.
    FillRect(dc, &stale, green);
    DeleteObject(green);
    IntersectClipRect(dc, 20, 0, 40, 20);
    Root->Paint(Picture.Canvas());
    // Had the blur read the canvas left of the clip, the green there would have mixed into this
    // pixel.
    EXPECT_EQ(Pixel(21, 10), full) << std::hex << Pixel(21, 10);
    EXPECT_EQ(Pixel(5, 10) & 0xFFFFFF, 0x00FF00u) << "outside the clip nothing is drawn";
}

TEST_F(PYXDisplaysTest, EqualizerCurveWithoutServiceAndDrags)
{
    Container->Color()->SetValue(0xFFFFFFFF);
    auto* display = Place<TPYXEqualizerDisplay>(TSize{103, 50});
    display->ColorCurve()->SetValue(0xFFFF0000);
    EXPECT_EQ(display->SubClass()->VertMargin(), 4);
    PaintRoot();
    // Flat at the bottom of the curve area (y 4 + 41), preamp dashes at the top.
    EXPECT_GT((Pixel(50, 45) >> 16) & 0xFF, 0x80u) << std::hex << Pixel(50, 45);
    // Counts the black pixels of row 4, where a solid line would cover nearly the whole width and
    // a missing one nothing. The bounds leave room for the exact dash pattern.
    Integer dark = 0;
    for (Integer x = 0; x < 103; ++x)
        dark += (Pixel(x, 4) & 0xFFFFFF) == 0;
    EXPECT_GT(dark, 20);
    EXPECT_LT(dark, 95) << "dashed";
    // With no service linked a whole drag has to pass without anything to send to.
    display->MouseDown(mbLeft, TShiftState{}, 50, 10);
    display->MouseMove(TShiftState{}, 50, 10);
    display->MouseUp(mbLeft, TShiftState{}, 50, 10);

    auto& curve = *New<TDisplayTestCurve>();
    Source->Provider->RegisterService(u"Eq", &curve);
    display->Bindings()->LinkAdd(Source, u"Eq", u"Action");
    ASSERT_EQ(display->Provider(), &curve);
    display->MouseDown(mbLeft, TShiftState{}, 0, 0);
    // Above the curve area the value is held at the top, 15 dB. Further on, y 200 is far below it
    // and gives -15 dB for the last band.
    display->MouseMove(TShiftState{}, 0, -20);
    display->MouseMove(TShiftState{}, 102, 200);
    // The same band at the same limit as the move before, so neither a value nor a hint is sent.
    display->MouseMove(TShiftState{}, 102, 300);
    display->MouseUp(mbRight, TShiftState{}, 0, 0);
    EXPECT_EQ(curve.Bands[0], 15.0f);
    EXPECT_EQ(curve.Bands[17], -15.0f);
    // State 0 comes with the press, 1 with a changed band and 2 with the release; -1 means no
    // band. The release was made with the right button and still ended the drag.
    const std::vector<std::pair<Integer, Integer>> hints{{0, -1}, {1, 0}, {1, 17}, {2, -1}};
    EXPECT_EQ(curve.Hints, hints) << "an equal value sends nothing";
    curve.Hints.clear();
    display->MouseDown(mbRight, TShiftState{}, 0, 0);
    display->MouseMove(TShiftState{}, 50, 20);
    // Neither the right button nor a double click starts a drag, so the moves after them change no
    // band.
    display->MouseDown(mbLeft, TShiftState{ssDouble}, 0, 0);
    display->MouseMove(TShiftState{}, 50, 20);
    display->MouseUp(mbLeft, TShiftState{}, 0, 0);
    EXPECT_EQ(curve.Hints, (std::vector<std::pair<Integer, Integer>>{{2, -1}})) << "no drag, but the end state";

    // A display too low for a curve area takes no drag.
    display->PlaceInfo()->Size()->SetValue(TSize{103, 1});
    display->MouseDown(mbLeft, TShiftState{}, 0, 0);
    display->MouseMove(TShiftState{}, 50, 0);
    // Band 0 sits at x 0 and band 17 at x 102, 6 pixels apart, so x 50 would belong to band 8. It
    // still holds its first value because nothing above touched it.
    EXPECT_EQ(curve.Bands[8], 0.0f);
    Free(display);
}

TEST_F(PYXDisplaysTest, EqualizerScalesLabelsAndPropertyMessages)
{
    // The scale runs from -15 to 15 dB over 0 to 100 percent: 6 dB is 21 / 30, or 70 percent, and
    // 25 percent is 7.5 above -15.
    EXPECT_FLOAT_EQ(EqDecibelsToPercent(-15), 0);
    EXPECT_FLOAT_EQ(EqDecibelsToPercent(6), 70);
    EXPECT_FLOAT_EQ(EqPercentToDecibels(25), -7.5f);
    // Frequencies below 1000 are whole numbers, those above get one decimal and a k. Index 18 is
    // past the last band and gives an empty text.
    const std::pair<Integer, const char16_t*> labels[] = {{0, u"31"},    {3, u"125"},  {9, u"1.0 k"},
                                                           {10, u"1.4 k"}, {16, u"11.2 k"}, {18, u""}};
    for (auto [band, text] : labels)
        EXPECT_EQ(EqBandFrequencyText(band), text) << band;
    const Integer stored = 42;
    const Single level = 0.5f;
    EXPECT_EQ(MessagePropertyGetInt32(&stored, 4111, 7), 42);
    EXPECT_EQ(MessagePropertyGetFloat(&level, 4111, 7), 0.5f);
    Integer slot = 0;
    HRESULT result = E_FAIL;
    // With 0 the current value, 9, is written to the slot. With 1 the slot is read and its value
    // returned. A null slot returns the current value, and the result no longer says S_OK.
    EXPECT_EQ(MessagePropertyExchange(0, &slot, result, 9), 9);
    EXPECT_EQ((std::pair{slot, result}), (std::pair{9, S_OK}));
    slot = 12;
    EXPECT_EQ(MessagePropertyExchange(1, &slot, result, 9), 12);
    EXPECT_EQ(MessagePropertyExchange(1, nullptr, result, 9), 9);
    EXPECT_NE(result, S_OK);
}

TEST_F(PYXDisplaysTest, DisplaysRoundTripThroughTheSchema)
{
    // Each pair holds a control's XML and a piece its saved form must contain. The bare
    // TimeDisplay has to come back with its default of 6 digits, and a blur level of 150 comes
    // back as 100, held to its limit on loading.
    const std::pair<const char*, const char*> cases[] = {
        {"<control class=\"DigitsDisplay\" name=\"D\"><properties>"
         "<property name=\"Digits\" value=\"5\"/><property name=\"FlipHorizontally\" value=\"True\"/>"
         "<property name=\"IndentBetweenDigits\" value=\"2\"/></properties></control>",
         "<property name=\"Digits\" value=\"5\"/><property name=\"FlipHorizontally\" value=\"True\"/>"
         "<property name=\"IndentBetweenDigits\" value=\"2\"/>"},
        {"<control class=\"TimeDisplay\" name=\"T\"/>", "<property name=\"Digits\" value=\"6\"/>"},
        {"<control class=\"Rating\" name=\"R\"><properties><property name=\"IndentBetweenFrames\" value=\"3\"/>"
         "</properties></control>",
         "<property name=\"IndentBetweenFrames\" value=\"3\"/>"},
        {"<control class=\"CoverArtDisplay\" name=\"C\"><properties>"
         "<property name=\"Animation\" value=\"cdaFade\"/><property name=\"AnimationTime\" value=\"300\"/>"
         "<property name=\"AutoAdjustContentBounds\" value=\"True\"/></properties></control>",
         "<property name=\"Animation\" value=\"cdaFade\"/><property name=\"AnimationTime\" value=\"300\"/>"},
        {"<control class=\"BlurredGlass\" name=\"G\"><properties><property name=\"BlurLevel\" value=\"150\"/>"
         "</properties></control>",
         "<property name=\"BlurLevel\" value=\"100\"/>"},
        {"<control class=\"EqualizerDisplay\" name=\"E\"/>", "class=\"EqualizerDisplay\""},
    };
    for (auto [xml, expected] : cases) {
        const std::string saved = RoundTripControl(xml);
        // A plain substring search, so neighbouring properties must also be saved in this order
        // with nothing between them.
        EXPECT_NE(saved.find(expected), std::string::npos) << saved;
    }
}
