// The designable sliders, scroll bar and gauge: the files and keys they
// save, hiding, copied parameters, clones and the slider's mouse rules on
// the design desktop.
#include <gtest/gtest.h>

#include "tests/version2/SkinEditor/DesignFrameTestSupport.h"
#include "tests/version2/SkinEditor/ElementsTestSupport.h"
#include "version2/SkinEditor/ORVOSESliders.h"

namespace v2 {
namespace {

// The tests make elements with pictures of known size, then save them and look at the files and
// ini values, or change them by hiding, copying, cloning or clicking. Selection matters for the
// mouse: a first click selects the slider, and what later clicks do depends on that state and the
// keys held. The selection is set through the hooking designer, and TearDown clears it before the
// base fixture is taken down.
class V2DesignSlidersTest : public TElementsTest {
protected:
    void TearDown() override
    {
        Hooking.SetSelected(nullptr);
        TElementsTest::TearDown();
    }
    // 100 x 10 at (10, 220), below the property list; thumb 10 x 10.
    TORVOSESlider* MakeSeekbar()
    {
        auto* slider = Make<TORVOSESlider>(u"seekbar");
        // The size is left at zero here; the track picture set next gives the slider its 100 x 10.
        slider->SetBounds(10, 220, 0, 0);
        SetPicture(slider->Image(), 100, 10);
        SetPicture(slider->Thumb(), 10, 10);
        slider->SetHorizontal(true);
        return slider;
    }

    static void ClickWith(TPoint APoint, Word AKey)
    {
        // Time is moved on first, so that two calls in a row make two single clicks and not a
        // double one.
        Advance(1000);
        // 0 stands for no key. A key goes down before the button and comes up after it, so it is
        // held for the whole click.
        if (AKey)
            Headless().PressKey(AKey);
        Press(APoint);
        Release(APoint);
        if (AKey)
            Headless().ReleaseKey(AKey);
        Pump();
    }

    // Published after the fixture's designer, so it is the one in use.
    THookingDesigner Hooking;
};

TEST_F(V2DesignSlidersTest, ASliderSavesItsThreePicturesAndOrientation)
{
    TORVOSESlider* slider = MakeSeekbar();
    {
        TSavedSkin saved({slider});
        EXPECT_EQ(saved.Files(), (std::vector<std::string>{"seekbar.bmp", "seekbar_thumb.bmp"}))
            << "an empty progress picture writes no file";
        EXPECT_FALSE(saved.HasSection(u"seekbar_sel"));
        EXPECT_EQ(saved.Value(u"seekbar", u"Orientation"), u"1");
        // Bounds are left, top, right and bottom, so 100 x 10 at (10, 220) ends at 110 and 230.
        EXPECT_EQ(saved.Value(u"seekbar", u"Bounds"), u"10,220,110,230");
        EXPECT_EQ(saved.Value(u"seekbar_thumb", u"StretchMode"), u"0");
    }
    // With a progress picture in place the _sel file is written too, after the other two.
    SetPicture(slider->Selection(), 100, 10, [](Integer, Integer) { return 0xFF00FF00u; });
    slider->SetHorizontal(false);
    TSavedSkin saved({slider});
    EXPECT_EQ(saved.Files(),
              (std::vector<std::string>{"seekbar.bmp", "seekbar_thumb.bmp", "seekbar_sel.bmp"}));
    EXPECT_EQ(saved.Value(u"seekbar", u"Orientation"), u"0");
}

TEST_F(V2DesignSlidersTest, TheScrollBarsButtonFilesAreTheOppositeOfTheirPropertyNames)
{
    auto* scroll = Make<TORVOSEScroll>(u"PlaylistScroll");
    SetPicture(scroll->Image(), 12, 80);
    SetPicture(scroll->TopButton(), 48, 12, [](Integer, Integer) { return 0xFFFF0000u; });
    SetPicture(scroll->BottomButton(), 48, 12, [](Integer, Integer) { return 0xFF0000FFu; });
    SetPicture(scroll->Thumb(), 12, 20, [](Integer, Integer) { return 0xFF00FF00u; });
    // 30 is wider than the 12-pixel track picture, which gives Apply a width to correct.
    scroll->SetBounds(0, 0, 30, 80);

    EXPECT_EQ(Rows(scroll), "Skin,SkinButtonDown,SkinButtonUp,SkinThumb");
    EXPECT_EQ(static_cast<TORVOSETextureProperty*>(Row(u"SkinButtonUp"))->Bitmap(), scroll->TopButton());
    Row(u"Skin")->Apply();
    EXPECT_EQ(scroll->Width(), 12) << "any change takes the track's width";

    TSavedSkin saved({scroll});
    EXPECT_EQ(saved.Files(), (std::vector<std::string>{"PlaylistScroll.bmp", "PlaylistScroll_down.bmp",
                                                       "PlaylistScroll_up.bmp", "PlaylistScroll_thumb.bmp"}));
    EXPECT_EQ(saved.Value(u"PlaylistScroll", u"Bounds"), u"<none>") << "the container places the scroll bar";
}

TEST_F(V2DesignSlidersTest, TheGaugeSavesItsStyleAndPicture)
{
    auto* gauge = Make<TORVOSEGauge>(u"TrayLC");
    TBitmap picture;
    picture.SetPixelFormat(pf24bit);
    picture.SetSize(20, 40);
    gauge->Texture()->Assign(&picture);
    EXPECT_EQ(Rows(gauge), "Skin,Parent,Style");
    SetRow(u"Style", 2);
    EXPECT_EQ(gauge->Style(), 2);

    TSavedSkin saved({gauge});
    EXPECT_EQ(saved.Value(u"TrayLC", u"Style"), u"2");
    EXPECT_EQ(saved.Files(), std::vector<std::string>{"TrayLC.bmp"});
    // The gauge was given no bounds; the saved size has the full width of its 20 x 40 picture but
    // only half the height.
    EXPECT_EQ(saved.Value(u"TrayLC", u"Bounds"), u"0,0,20,20");
}

TEST_F(V2DesignSlidersTest, HidingEmptiesEveryPictureAndTheBounds)
{
    TORVOSESlider* slider = MakeSeekbar();
    SetPicture(slider->Selection(), 100, 10);
    auto* scroll = Make<TORVOSEScroll>(u"PlaylistScroll");
    SetPicture(scroll->Image(), 12, 80);
    SetPicture(scroll->TopButton(), 48, 12);
    SetPicture(scroll->Thumb(), 12, 20);
    scroll->SetBounds(0, 0, 12, 80);
    auto* gauge = Make<TORVOSEGauge>(u"TrayLC");
    // The gauge has bounds but gets no picture, and still counts as shown before Hide.
    gauge->SetBounds(5, 5, 20, 20);
    // The list's type is spelled out because the three pointers have different types, from which
    // no common one could be deduced.
    for (IORVOSEHideable* element : std::initializer_list<IORVOSEHideable*>{slider, scroll, gauge}) {
        EXPECT_FALSE(element->IsHidden());
        element->Hide();
        EXPECT_TRUE(element->IsHidden());
    }
    EXPECT_EQ(slider->BoundsRect(), (TRect{}));
    EXPECT_TRUE(slider->Image()->Empty() && slider->Thumb()->Empty() && slider->Selection()->Empty());
    EXPECT_TRUE(scroll->Image()->Empty() && scroll->TopButton()->Empty() && scroll->Thumb()->Empty());
    EXPECT_TRUE(gauge->Texture()->Empty());
    EXPECT_TRUE(TSavedSkin({slider}).Files().empty());
}

TEST_F(V2DesignSlidersTest, CopiedParametersAndClonesTakeTheLookNotThePlace)
{
    TORVOSESlider* source = MakeSeekbar();
    source->SetAlignCode(sacRight);
    auto* target = Make<TORVOSESlider>(u"VolumeBar");
    target->SetBounds(50, 60, 30, 8);
    target->AssignParameters(source);
    EXPECT_EQ(target->GetAlignCode(), sacRight);
    EXPECT_TRUE(target->Horizontal());
    EXPECT_EQ(target->Thumb()->Width(), 10);
    // Place and look are separate: the target keeps its own left edge of 50 while alignment,
    // orientation and pictures come from the source.
    EXPECT_EQ(target->Left(), 50);

    auto* gauge = Make<TORVOSEGauge>(u"TrayLC");
    target->AssignParameters(gauge);
    EXPECT_EQ(target->Thumb()->Width(), 10) << "another class gives nothing";

    auto* clone = static_cast<TORVOSlider*>(source->MakeClone(u"seekbarClone1", nullptr));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->ClassType(), TORVOSESlider::StaticClass());
    // A clone is set off by 4 pixels each way, so (10, 220) becomes (14, 224), and the size stays
    // 100 x 10.
    EXPECT_EQ(clone->BoundsRect(), (TRect{14, 224, 114, 234}));
    EXPECT_EQ(clone->Image()->Width(), 100);
    EXPECT_EQ(clone->Thumb()->Width(), 10);
    EXPECT_EQ(static_cast<TORVOSESlider*>(clone)->MakeClone(u"seekbarClone2", nullptr), nullptr)
        << "no clone of a clone";
}

TEST_F(V2DesignSlidersTest, ASelectedSliderMovesItsThumbOnlyWithAModifierHeld)
{
    TORVOSESlider* slider = MakeSeekbar();
    Host->Show();
    Pump();
    slider->SetPosition(0);
    // This click selects the slider, which the checks below depend on.
    ClickWith(At(slider, 5, 5), 0);
    ASSERT_TRUE(TORVOSEDesignHelper::IsSelected(slider));
    ClickWith(At(slider, 50, 5), 0);
    EXPECT_FLOAT_EQ(slider->Position(), 0) << "a plain click on the selection leaves the thumb";
    EXPECT_EQ(slider->Left(), 10);
    // The same point with Ctrl held: x = 50 is the middle of the 100-wide track, so the position
    // becomes 50.
    ClickWith(At(slider, 50, 5), VK_CONTROL);
    EXPECT_FLOAT_EQ(slider->Position(), 50);
    EXPECT_FALSE(slider->Tracking());
}

} // namespace
} // namespace v2
