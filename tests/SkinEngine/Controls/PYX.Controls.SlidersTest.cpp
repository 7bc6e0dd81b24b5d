// Skin sliders over a slider service, without a window.
#include <gtest/gtest.h>

#include <cmath>

#include "SkinEngine/Controls/PYX.Controls.Sliders.h"
#include "SkinEngine/Runtime/PYX.Layout.Container.h"
#include "platform/win/Backend.h"
#include "platform/win/WindowSystem.h"
#include "tests/SkinEngine/Controls/PYX.ControlFramesTestSupport.h"
#include "tests/SkinEngine/Controls/PYX.SkinControlsTestSupport.h"

namespace {
// One call of the service's Moving, without its rectangle. The defaulted comparison is exact,
// which works because the tests compare whole numbers.
struct TSliderMove {
    TPYXSliderMovingState State;
    Single Value;
    bool operator==(const TSliderMove&) const = default;
};

// A provider owner with a slider service "Volume", a scroll service
// "Scroll" and an action "Menu".
class TSliderSource : public TSkinTestProviderOwner {
    DECLARE_CLASS(TSliderSource, TSkinTestProviderOwner)
public:
    using TSkinTestProviderOwner::TSkinTestProviderOwner;
    void AfterConstruction() override;
    // The service's position in percent. Tests set it without a notification, and the slider's
    // next step starts from it.
    Single Progress = 0;
    bool HasDefault = false;
    Single Default = 50;
    // False defers the write to the end of a drag; true writes while the pointer moves.
    bool Immediate = false;
    std::vector<Single> Set;
    std::vector<TSliderMove> Moves;
    Integer ScrollPosition = 0;
    // Kept so that a test can read how often the region was asked for. Naming it with the class
    // keyword declares the type ahead of its definition.
    class TSliderWaveService* Wave = nullptr;
};

// Stands between the slider and TSliderSource: reads come from the source's fields, and writes and
// movement reports are recorded there.
class TSliderSourceService : public TPYXBindingProviderCustomService, public virtual IPYXBindingServiceActionSlider {
    DECLARE_CLASS(TSliderSourceService, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;
    TSliderSource* Source() const { return static_cast<TSliderSource*>(FOwner); }
    UnicodeString GetHint(Single APosition) override { return u"at " + IntToStr(Integer(APosition)); }
    bool GetImmediatePositionChanging() override { return Source()->Immediate; }
    Single GetProgress() override { return Source()->Progress; }
    // AValue is filled even without a default, so the caller must go by the result and not by the
    // value.
    bool GetProgressDefault(Single& AValue) override
    {
        AValue = Source()->Default;
        return Source()->HasDefault;
    }
    // Differs from the 3 that a slider without a service uses, so tests can tell the two apart.
    Single GetProgressSmallChange() override { return 4; }
    void Moving(TPYXSliderMovingState AState, Single AValue, const TRect&) override
    {
        Source()->Moves.push_back({AState, AValue});
    }
    void SetProgress(Single AValue) override
    {
        // Recorded and stored, so the next GetProgress returns the written value and the slider
        // sees its own write.
        Source()->Set.push_back(AValue);
        Source()->Progress = AValue;
    }
};

class TSliderScrollService : public TPYXBindingProviderCustomService, public virtual IPYXBindingServiceActionScroll {
    DECLARE_CLASS(TSliderScrollService, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;
    void ScrollInfoGet(Integer& AMax, Integer& AMin, Integer& APage, Integer& ALine, Integer& APosition) override
    {
        // A range of 0 to 100 with a page of 10 has 100 - 10 + 1 = 91 reachable positions, which
        // the adapter test counts on.
        AMax = 100, AMin = 0, APage = 10, ALine = 1;
        APosition = static_cast<TSliderSource*>(FOwner)->ScrollPosition;
    }
    void ScrollInfoSet(Integer& APosition) override { static_cast<TSliderSource*>(FOwner)->ScrollPosition = APosition; }
};

// The left half of the asked rectangle.
class TSliderWaveService : public TPYXBindingProviderCustomService, public virtual IPYXBindingServiceDataRegion {
    DECLARE_CLASS(TSliderWaveService, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;
    HRGN DataGetAsRegion(const TRect& R, bool) override
    {
        // Counted to show when the slider asks again and when it uses the region it already has.
        ++Asked;
        // A new region on each call, with no hold kept on the handle. Asked for 0 to 110 it covers
        // 0 to 55, so a pixel in each half tells region from track.
        return CreateRectRgn(R.Left, R.Top, (R.Left + R.Right) / 2, R.Bottom);
    }
    Integer Asked = 0;
};

class TSliderTimeService : public TPYXBindingProviderCustomService, public virtual IPYXBindingServiceDataText {
    DECLARE_CLASS(TSliderTimeService, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;
    void DataGetAsText(UnicodeString& AText) override { AText = u"1:23"; }
};

class TSliderMenuService : public TPYXBindingProviderCustomService, public virtual IPYXBindingServiceAction {
    DECLARE_CLASS(TSliderMenuService, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;
    // Nothing to do: the test needs only a link to an action, not its effect.
    void Execute() override {}
};

// Defined after the services, since New needs their complete types. The names registered here are
// the ones the tests pass to LinkAdd.
void TSliderSource::AfterConstruction()
{
    TSkinTestProviderOwner::AfterConstruction();
    Provider->RegisterService(u"Volume", New<TSliderSourceService>(this));
    Provider->RegisterService(u"Scroll", New<TSliderScrollService>(this));
    Provider->RegisterService(u"Menu", New<TSliderMenuService>(this));
    Wave = New<TSliderWaveService>(this);
    Provider->RegisterService(u"Wave", Wave);
    Provider->RegisterService(u"Time", New<TSliderTimeService>(this));
}

// Reports a key change to the backend as an event, so keys can be tested without a window. The
// caller sends the release as well, or the key would stay down.
void PressSliderKey(UINT AKey, bool ADown)
{
    TBackendEvent event;
    event.Kind = ADown ? TBackendEventKind::KeyDown : TBackendEventKind::KeyUp;
    event.VirtualKey = AKey;
    NoteBackendEvent(event);
}
} // namespace

IMPLEMENT_CLASS(TSliderSource)
IMPLEMENT_CLASS(TSliderSourceService,
                [](TClassBuilder<TSliderSourceService>& c) { c.Implements<IPYXBindingServiceActionSlider>(); })
IMPLEMENT_CLASS(TSliderScrollService,
                [](TClassBuilder<TSliderScrollService>& c) { c.Implements<IPYXBindingServiceActionScroll>(); })
IMPLEMENT_CLASS(TSliderWaveService,
                [](TClassBuilder<TSliderWaveService>& c) { c.Implements<IPYXBindingServiceDataRegion>(); })
IMPLEMENT_CLASS(TSliderTimeService, [](TClassBuilder<TSliderTimeService>& c) { c.Implements<IPYXBindingServiceDataText>(); })
IMPLEMENT_CLASS(TSliderMenuService, [](TClassBuilder<TSliderMenuService>& c) { c.Implements<IPYXBindingServiceAction>(); })

namespace {
class PYXSlidersTest : public PYXControlTreeTest {
protected:
    void SetUp() override
    {
        StartTree({&PYXControlsSlidersUnit}, TSize{200, 100});
        Source = New<TSliderSource>(nullptr);
    }
    void TearDown() override
    {
        // The tree goes down before Source is freed, because its sliders are linked to Source's
        // provider.
        PYXControlTreeTest::TearDown();
        Free(Source);
    }
    // 110 x 10 at the top left with a thumb of 10 (content 10 wide) and a
    // track whose content offsets are 5 on each side: the thumb centre runs
    // from 10 to 100.
    template <class T = TPYXSliderHorizontal>
    T* AddSlider(bool ALinked = true)
    {
        auto* slider = New<T>(nullptr);
        slider->PlaceInfo()->SetAnchors({akLeft, akTop});
        slider->PlaceInfo()->Size()->SetValue(TSize{110, 10});
        // Frame 0 is the bare track and frame 1 the filled part left of the thumb. The thumb's
        // frames below are normal, hot and a third one that is drawn for the ghost of a deferred
        // drag.
        FillTextureFrames(slider->Skin(), TSize{4, 10}, {0xFF000010, 0xFF000020});
        // The content runs from 5 to 105. Half a thumb of 5 taken off each end leaves 10 to 100
        // for the centre, so 90 pixels stand for 100 percent.
        slider->Skin()->Image()->SetContentOffsets(TRect{5, 0, 5, 0});
        FillTextureFrames(slider->SkinThumb(), TSize{10, 10}, {0xFF300000, 0xFF310000, 0xFF320000});
        slider->SetParent(Container);
        // Unlinked sliders serve the tests that need no service at all or the scroll service
        // instead.
        if (ALinked)
            slider->Bindings()->LinkAdd(Source, u"Volume", u"Action");
        return slider;
    }

    TSliderSource* Source = nullptr;
};
} // namespace

TEST_F(PYXSlidersTest, PositionWritesAreClampedAndOnlyChangesAreWritten)
{
    TPYXSliderHorizontal* slider = AddSlider();
    Source->Progress = 30;
    // The order matters: the first case leaves the service at 100, so the clamped 0 of the second
    // is a real change and gets written.
    for (auto [asked, written] : {std::pair{120.0f, 100.0f}, {-5.0f, 0.0f}}) {
        Source->Set.clear();
        slider->SetPosition(asked);
        EXPECT_EQ(Source->Set, std::vector<Single>{written}) << asked;
    }
    Source->Set.clear();
    // The loop left the service at 0, so this asks for what is already there.
    slider->SetPosition(0);
    EXPECT_TRUE(Source->Set.empty()) << "the current value writes nothing";

    TPYXSliderHorizontal* alone = AddSlider(false);
    EXPECT_EQ(alone->Position(), 0);
    EXPECT_EQ(alone->SmallChange(), 3);
    // With a service this click would mean (50 - 10) / 90, about 44 percent; without one the
    // position stays 0.
    alone->MouseDown(mbLeft, TShiftState{}, 50, 5);
    alone->MouseUp(mbLeft, TShiftState{}, 50, 5);
    EXPECT_EQ(alone->Position(), 0) << "nothing to write to";
}

TEST_F(PYXSlidersTest, TrackingGeometry)
{
    TPYXSliderHorizontal* slider = AddSlider();
    // A value outside 0 to 100, so a result that was not written would be noticed.
    Single value = -1;
    struct {
        Integer X;
        Single Value;
    } points[] = {{0, 0}, {10, 0}, {55, 50}, {100, 100}, {109, 100}, {200, 100}};
    // 55 gives (55 - 10) / 90 = 50 percent. Points before 10 or after 100, even outside the
    // control, are held at 0 and 100.
    for (auto [x, expected] : points) {
        slider->CalculatePosition(x, 5, value);
        EXPECT_FLOAT_EQ(value, expected) << x;
    }
    // The way back from value to pixel: 10 + 90 * 50 / 100 = 55.
    EXPECT_EQ(slider->CalculateThumbCenter(0), 10);
    EXPECT_EQ(slider->CalculateThumbCenter(50), 55);
    EXPECT_EQ(slider->CalculateThumbRect(55), (TRect{50, 0, 60, 10}));

    slider->SetSegmentation(10);
    std::vector<Integer> ends;
    // Whole steps are counted from the content start at 5 and the rest is dropped: 14 is 9 pixels
    // in and gives no step, 19 is 14 in and gives one, ending at 15, and 33 is 28 in and gives
    // two, ending at 25.
    for (Integer centre : {10, 14, 19, 20, 33})
        ends.push_back(slider->CalculateProgressRect(centre).Right);
    EXPECT_EQ(ends, (std::vector<Integer>{5, 5, 15, 15, 25})) << "10-pixel steps from the track start";

    // A track narrower than the thumb gives 0 everywhere.
    slider->PlaceInfo()->Size()->SetValue(TSize{18, 10});
    // At a width of 18 the content is 18 - 10 = 8 pixels, less than the thumb's 10, so there is no
    // travel to divide by. The call still succeeds and gives 0.
    for (Integer x : {0, 9, 17}) {
        value = -1;
        EXPECT_TRUE(slider->CalculatePosition(x, 5, value));
        EXPECT_EQ(value, 0) << x;
    }

    auto* vertical = New<TPYXSliderVertical>(nullptr);
    vertical->PlaceInfo()->SetAnchors({akLeft, akTop});
    vertical->PlaceInfo()->Size()->SetValue(TSize{10, 100});
    // This slider has no track texture and so no content offsets: the thumb centre runs from 5 to
    // 95, with 100 percent at the top.
    FillTextureFrames(vertical->SkinThumb(), TSize{10, 10}, {0xFF300000});
    vertical->SetParent(Container);
    vertical->CalculatePosition(5, 5, value);
    EXPECT_FLOAT_EQ(value, 100) << "the top is the maximum";
    vertical->CalculatePosition(5, 50, value);
    EXPECT_FLOAT_EQ(value, 50);
    EXPECT_EQ(vertical->CalculateThumbCenter(100), 5);
    vertical->SetSegmentation(10);
    // Segments are counted from the bottom, where a vertical slider starts: 100 - 47 = 53 pixels
    // hold five steps of 10, so the filled part begins at 50.
    EXPECT_EQ(vertical->CalculateProgressRect(47), (TRect{0, 50, 10, 100}));
}

TEST_F(PYXSlidersTest, DraggingSnapsToTheDefaultAndTheWheelDoesNot)
{
    TPYXSliderHorizontal* slider = AddSlider();
    Source->HasDefault = true;
    Source->Progress = 10;
    // Deferred: one write on release, snapped within 5 of the default.
    slider->MouseDown(mbLeft, TShiftState{}, 55 + 4, 5); // 54.4 %
    slider->MouseMove(TShiftState{}, 55 - 4, 5);          // 45.6 %
    // Both points lie within 5 of the default, but a deferred drag only reports its movement until
    // the button is released.
    EXPECT_TRUE(Source->Set.empty());
    slider->MouseUp(mbLeft, TShiftState{}, 55 - 4, 5);
    EXPECT_EQ(Source->Set, std::vector<Single>{50});
    ASSERT_EQ(Source->Moves.size(), 4u);
    // The start report carries the service's old value, not the place that was pressed.
    EXPECT_EQ(Source->Moves.front(), (TSliderMove{smsStart, 10}));
    EXPECT_EQ(Source->Moves[1], (TSliderMove{smsMoving, 50})) << "the reported value is snapped";
    EXPECT_EQ(Source->Moves.back(), (TSliderMove{smsStop, 50}));
    EXPECT_FALSE(slider->Moving());

    // Immediate: the service follows the pointer; outside the snap distance
    // the value stays.
    Source->Immediate = true;
    Source->Set.clear();
    // 19 is (19 - 10) / 90 = 10 percent and the 28 after it is 20. Both are further than 5 from
    // the default of 50, so they pass unchanged although snapping is still on.
    slider->MouseDown(mbLeft, TShiftState{}, 19, 5);
    slider->MouseMove(TShiftState{}, 28, 5);
    slider->MouseUp(mbLeft, TShiftState{}, 28, 5);
    // Stops the test before the indexing below when too little was written.
    ASSERT_GE(Source->Set.size(), 2u);
    EXPECT_FLOAT_EQ(Source->Set[0], 10);
    EXPECT_FLOAT_EQ(Source->Set[1], 20);

    // Wheel steps are not snapped.
    Source->Progress = 47;
    Source->Set.clear();
    // 47 + 4 = 51 lies within 5 of the default and would turn into 50 if the wheel snapped too.
    slider->MouseWheel(TShiftState{}, 120, TPoint{});
    EXPECT_EQ(Source->Set, std::vector<Single>{51});
}

TEST_F(PYXSlidersTest, RightClickResetsOnlyWithoutAContextMenu)
{
    TPYXSliderHorizontal* slider = AddSlider();
    Source->Progress = 80;
    // The reset hangs on the release of the right button; no press is sent in this test.
    slider->MouseUp(mbRight, TShiftState{}, 5, 5);
    EXPECT_TRUE(Source->Set.empty()) << "no default";
    Source->HasDefault = true;
    slider->MouseUp(mbRight, TShiftState{}, 5, 5);
    EXPECT_EQ(Source->Set, std::vector<Single>{50});
    // Back to 80, because the reset left the service at 50 and writing the current value is
    // skipped. Without this the last check would pass even if the reset still ran.
    Source->Progress = 80;
    Source->Set.clear();
    slider->Bindings()->LinkAdd(Source, u"Menu", u"ContextMenu");
    slider->MouseUp(mbRight, TShiftState{}, 5, 5);
    EXPECT_TRUE(Source->Set.empty());
}

TEST_F(PYXSlidersTest, EscapeEndsDraggingAndTheWheelHintEndsAfter500ms)
{
    TPYXSliderHorizontal* slider = AddSlider();
    Source->Progress = 20;
    slider->MouseDown(mbLeft, TShiftState{}, 60, 5);
    Advance(100);
    EXPECT_TRUE(slider->Moving());
    PressSliderKey(VK_ESCAPE, true);
    // The press alone ends nothing: time must pass for the slider to look at the key. It is
    // released only after that.
    Advance(100);
    PressSliderKey(VK_ESCAPE, false);
    EXPECT_FALSE(slider->Moving()) << "the escape key is polled while dragging";
    EXPECT_EQ(Source->Moves.back().State, smsStop);
    // The button comes up after the cancel, as it would for a user, and must not be taken for the
    // end of a drag.
    slider->MouseUp(mbLeft, TShiftState{}, 60, 5);
    EXPECT_TRUE(Source->Set.empty()) << "a cancelled drag writes nothing";

    Source->Moves.clear();
    // 20 + 4 = 24, since the cancelled drag left the service at 20. Six steps of 50 ms then stay
    // below the 500 ms, so the second wheel step joins the same run.
    slider->MouseWheel(TShiftState{}, 120, TPoint{});
    for (Integer i = 0; i < 6; ++i)
        Advance(50);
    slider->MouseWheel(TShiftState{}, 120, TPoint{});
    // Unlike a drag, the start here already carries the new value.
    const std::vector<TSliderMove> shown{{smsStart, 24}, {smsMoving, 24}, {smsMoving, 28}};
    EXPECT_EQ(Source->Moves, shown) << "one start for a run of steps";
    for (Integer i = 0; i < 9; ++i)
        Advance(50);
    // By now 750 ms have passed since the first step but only 450 since the second, so the second
    // step must have restarted the wait.
    EXPECT_EQ(Source->Moves.size(), 3u);
    Advance(50);
    ASSERT_EQ(Source->Moves.size(), 4u);
    EXPECT_EQ(Source->Moves.back(), (TSliderMove{smsStop, 28})) << "500 ms after the last step";
}

TEST_F(PYXSlidersTest, PaintsTrackProgressAndThumb)
{
    TPYXSliderHorizontal* slider = AddSlider();
    Source->Progress = 50; // the thumb centre at 55
    TPaintedLayout canvas(200, 100);
    canvas.Paint(Root);
    EXPECT_EQ(canvas.Pixel(20, 5), 0x000020u) << "progress left of the thumb";
    EXPECT_EQ(canvas.Pixel(55, 5), 0x300000u) << "the thumb";
    EXPECT_EQ(canvas.Pixel(80, 5), 0x000010u) << "the track after it";

    // 100 is the right end of the travel. The service does not write immediately, so the thumb
    // stays at 55 and the pressed place gets a see-through copy.
    slider->MouseDown(mbLeft, TShiftState{}, 100, 5);
    canvas.Paint(Root);
    EXPECT_EQ(canvas.Pixel(55, 5), 0x300000u) << "deferred: the thumb stays at the service's position";
    const uint32_t ghost = canvas.Pixel(100, 5);
    // The third thumb frame at an opacity of 100 out of 255: 50 * 100 / 255 is about 19.6. The
    // track has no red of its own, so the red channel shows the ghost alone, and 2 leaves room for
    // rounding.
    EXPECT_NEAR(double(ghost >> 16), 0x32 * 100 / 255.0, 2) << std::hex << ghost;
    slider->MouseUp(mbRight, TShiftState{}, 100, 5);

    slider->SetEnabled(false);
    canvas.Paint(Root);
    // At 50 percent this pixel would be filled and 55 covered by the thumb; a disabled slider
    // draws neither.
    EXPECT_EQ(canvas.Pixel(20, 5), 0x000010u) << "disabled: the track frame alone";
    EXPECT_EQ(canvas.Pixel(55, 5), 0x000010u);

    // At 144 DPI the textures and the geometry scale together.
    slider->SetEnabled(true);
    Root->ScaleFactor()->Assign(3, 2);
    Root->Resize(TRect{0, 0, 300, 150});
    ASSERT_EQ(slider->BoundsRect(), (TRect{0, 0, 165, 15}));
    const Integer centre = slider->CalculateThumbCenter(50);
    // 55 * 1.5 = 82.5, which comes out as 82.
    EXPECT_EQ(centre, 82);
    canvas.Paint(Root);
    EXPECT_EQ(canvas.Pixel(centre, 7), 0x300000u);
    // The scaled thumb is 15 wide, so 12 pixels from its centre are clear of it on both sides.
    EXPECT_EQ(canvas.Pixel(centre - 12, 7), 0x000020u);
    EXPECT_EQ(canvas.Pixel(centre + 12, 7), 0x000010u);
}

TEST_F(PYXSlidersTest, AThumbThatStopsBeingHotFadesBack)
{
    TPYXSliderHorizontal* slider = AddSlider();
    Source->Progress = 50; // the thumb centre at 55
    TPaintedLayout canvas(200, 100);
    slider->MouseMove(TShiftState{}, 55, 5);
    canvas.Paint(Root);
    EXPECT_EQ(canvas.Pixel(55, 5), 0x310000u) << "hot";
    // The thumb covers 50 to 60, so at 80 the pointer is still on the slider but no longer on the
    // thumb.
    slider->MouseMove(TShiftState{}, 80, 5);
    canvas.Paint(Root);
    EXPECT_EQ(canvas.Pixel(55, 5), 0x310000u) << "the fade starts from the hot frame";
    Advance(100);
    canvas.Paint(Root);
    // The two frames differ by one level of red, so halfway may round to either; 0.6 around the
    // middle accepts both.
    EXPECT_NEAR(double(canvas.Pixel(55, 5) >> 16), 0x30 + 0.5, 0.6) << "halfway";
    // 250 ms in total, past the end of a fade that is halfway at 100.
    Advance(150);
    canvas.Paint(Root);
    EXPECT_EQ(canvas.Pixel(55, 5), 0x300000u);

    slider->SetAllowFading(false);
    slider->MouseMove(TShiftState{}, 55, 5);
    slider->MouseLeave();
    canvas.Paint(Root);
    EXPECT_EQ(canvas.Pixel(55, 5), 0x300000u) << "without fading at once";
}

TEST_F(PYXSlidersTest, WaveformAndLabelsOverTheTrack)
{
    TPYXSliderHorizontal* slider = AddSlider();
    // At 0 the thumb covers 5 to 15 and nothing is filled, so the pixels at 30 and 80 show only
    // waveform or track.
    Source->Progress = 0;
    slider->Waveform()->Color()->SetValue(0xFFFF0000);
    slider->Bindings()->LinkAdd(Source, u"Wave", u"Waveform");
    TPaintedLayout canvas(200, 100);
    canvas.Paint(Root);
    EXPECT_EQ(canvas.Pixel(30, 5), 0xFF0000u) << "inside the region";
    EXPECT_EQ(canvas.Pixel(80, 5), 0x000010u) << "outside it the track shows";
    canvas.Paint(Root);
    // Two paints but one request: asking on each paint would give 2.
    EXPECT_EQ(Source->Wave->Asked, 1) << "the region is kept";
    slider->PlaceInfo()->Size()->SetValue(TSize{100, 10});
    canvas.Paint(Root);
    EXPECT_EQ(Source->Wave->Asked, 2) << "and asked again at a new size";

    EXPECT_TRUE(IsEmptyRect(slider->DisplayValue1Area())) << "no link, no label";
    slider->TextLabels()->Font()->SetColor(0xFF00FF00);
    // Blue for the box and green for the text, so the box can be told from both text and track.
    slider->TextLabels()->OverlayColor()->SetValue(0xFF0000FF);
    slider->Bindings()->LinkAdd(Source, u"Time", u"DisplayValue1");
    const TRect label = slider->DisplayValue1Area();
    ASSERT_FALSE(IsEmptyRect(label));
    // The track's left content offset of 5.
    EXPECT_EQ(label.Left, 5) << "at the left of the content";
    // Each label depends on its own link, and only the first has one.
    EXPECT_TRUE(IsEmptyRect(slider->DisplayValue2Area()));
    canvas.Paint(Root);
    // Two pixels right of the text is inside the box's border of 3, so no letter can cover this
    // pixel.
    EXPECT_EQ(canvas.Pixel(label.Right + 2, 5), 0x0000FFu) << "the overlay box, 3 pixels around the text";
}

TEST_F(PYXSlidersTest, MaskedSliderPicksItsPositionFromTheMask)
{
    auto* knob = New<TPYXSliderMasked>(nullptr);
    knob->PlaceInfo()->SetAnchors({akLeft, akTop});
    // Frames 0-2 pictures, frame 3 the mask: left half black (0 %), the
    // right column grey 153 (60 %), the rest transparent.
    TBitmap frames;
    // Set before the pixels are written, because the loop treats each row as 32-bit values.
    frames.SetPixelFormat(pf32bit);
    frames.SetSize(20, 80);
    for (Integer y = 0; y < 80; ++y)
        for (Integer x = 0; x < 20; ++x) {
            uint32_t& p = static_cast<uint32_t*>(frames.ScanLine(y))[x];
            // Four squares of 20 x 20 lie one below the other, a plain colour for each picture.
            // The mask square starts as 0, fully transparent, which means no position there.
            p = y < 20 ? 0xFF100000u : y < 40 ? 0xFF200000u : y < 60 ? 0xFF300000u : 0;
            // Rows 5 to 14 of the mask frame only, so its upper left corner stays transparent.
            if (y >= 60 && x < 10 && y >= 65 && y < 75)
                p = 0xFF000000u;
            // The full height of the last column. 0x99 is 153, and 153 / 255 is 60 percent.
            if (y >= 60 && x == 19)
                p = 0xFF999999u;
        }
    knob->Skin()->ImportFromImage(&frames, 96);
    knob->Skin()->Image()->SetLayout(ilVertical);
    // Without the split, the bitmap's 80 rows would not be read as three pictures and a mask, and
    // the control could not take the size of one frame.
    knob->Skin()->Image()->SetFrameCount(4);
    knob->SetParent(Container);
    knob->Bindings()->LinkAdd(Source, u"Volume", u"Action");
    EXPECT_EQ(knob->BoundsRect(), (TRect{0, 0, 20, 20})) << "one frame's size";

    Single value = -1;
    EXPECT_TRUE(knob->CalculatePosition(19, 10, value));
    EXPECT_FLOAT_EQ(value, 60);
    EXPECT_TRUE(knob->CalculatePosition(0, 10, value));
    EXPECT_FLOAT_EQ(value, 0);
    value = -1;
    // The way from (15, 0) to the centre at (10, 10) keeps between the black block, which ends at
    // column 9, and the grey column 19. Nothing is found, so the call fails and leaves the value
    // untouched.
    EXPECT_FALSE(knob->CalculatePosition(15, 0, value)) << "nothing painted towards the centre";
    EXPECT_EQ(value, -1);
    knob->MouseDown(mbLeft, TShiftState{}, 15, 0);
    knob->MouseUp(mbLeft, TShiftState{}, 15, 0);
    EXPECT_TRUE(Source->Set.empty()) << "a click outside the mask does not move";
    // Dragged far away, the pointer is walked back to the mask's edge at once.
    EXPECT_TRUE(knob->CalculatePosition(-40'000'000, 10, value));
    // The pointer comes in along row 10 and first meets the mask at column 0, which is black. The
    // value was -1 before, so this 0 was really written.
    EXPECT_FLOAT_EQ(value, 0);

    std::vector<Integer> shown;
    for (Single v : {0.0f, 40.0f, 70.0f, 100.0f})
        shown.push_back(knob->FrameForPosition(v));
    // The three pictures share the range in thirds: 40 * 3 / 100 = 1.2 gives 1 and 70 gives 2. 100
    // would give 3, which is the mask, so the last picture is kept.
    EXPECT_EQ(shown, (std::vector<Integer>{0, 1, 2, 2}));
    Source->Progress = 70;
    TPaintedLayout canvas(200, 100);
    canvas.Paint(Root);
    EXPECT_EQ(canvas.Pixel(10, 10), 0x300000u);

    // One frame only: shown, and no position taken from it.
    FillTextureFrames(knob->Skin(), TSize{20, 20}, {0xFF400000});
    // A single frame leaves no mask to read, so the picture is shown for any value and the
    // position lookup fails.
    EXPECT_EQ(knob->FrameForPosition(100), 0);
    EXPECT_FALSE(knob->CalculatePosition(10, 10, value));
    canvas.Paint(Root);
    EXPECT_EQ(canvas.Pixel(10, 10), 0x400000u);
}

TEST_F(PYXSlidersTest, AScrollServiceIsDrivenThroughTheAdapter)
{
    TPYXSliderHorizontal* slider = AddSlider(false);
    slider->Bindings()->LinkAdd(Source, u"Scroll", u"Action");
    ASSERT_NE(slider->ActionService(), nullptr);
    slider->SetPosition(50);
    // 50 percent of 91 positions is 45.5, rounded to 46.
    EXPECT_EQ(Source->ScrollPosition, 46) << "0..100 with page 10: 91 positions";
    // The slider reads back what the service stored, not the 50 it was given: 46 of 91 is about
    // 50.5 percent.
    EXPECT_NEAR(slider->Position(), 46 * 100 / 91.0, 1e-4);
    // One line of the scroll service as a share of its 91 positions, about 1.1 percent.
    EXPECT_NEAR(slider->SmallChange(), 100 / 91.0, 1e-4);
}

TEST_F(PYXSlidersTest, CreatedByClassNameAndStoredThroughItsProperties)
{
    const std::string text =
        "<layout><items><item class=\"LayoutContainer\" name=\"Main\"><properties>"
        "<property name=\"Alignment\" value=\"laClient\"/></properties><controls>"
        "<control class=\"SliderHorizontal\" name=\"Seek\"><properties>"
        "<property name=\"ProgressFillingMode\" value=\"pfmReplace\"/>"
        "<property name=\"Segmentation\" value=\"4\"/>"
        "</properties></control>"
        "<control class=\"SliderVertical\" name=\"Band\"/>"
        "<control class=\"SliderMasked\" name=\"Knob\"><properties>"
        "<property name=\"FlipHorizontally\" value=\"True\"/></properties></control>"
        "</controls></item></items></layout>";
    TPYXControls* controls = LoadLayout(text);
    ASSERT_NE(controls, nullptr);
    // Stops the test when the count is wrong, as the items are fetched by index below.
    ASSERT_EQ(controls->Count(), 3);
    auto* seek = dynamic_cast<TPYXSliderHorizontal*>(controls->GetItem(0));
    ASSERT_NE(seek, nullptr);
    // The layout stores the mode by its name, so this checks the way from text to enum value.
    EXPECT_EQ(seek->ProgressFillingMode(), pfmReplace);
    EXPECT_EQ(seek->Segmentation(), 4);
    EXPECT_NE(dynamic_cast<TPYXSliderVertical*>(controls->GetItem(1)), nullptr);
    // An ASSERT here, because the next line uses the same item.
    ASSERT_NE(dynamic_cast<TPYXSliderMasked*>(controls->GetItem(2)), nullptr);
    EXPECT_TRUE(controls->GetItem(2)->FlipHorizontally());
    const std::string saved = SavedLayout();
    // Looks for the property with its value, so a saved layout that dropped it or fell back to a
    // default would be caught; the text is printed on failure.
    EXPECT_NE(saved.find("\"Segmentation\" value=\"4\""), std::string::npos) << saved;
}
