/*
 * Checks how the container controls lay out children, paint and follow the mouse, on a headless
 * screen. A test makes the host form first, because the fixture's Make puts every control on it,
 * then changes properties and compares child bounds, published properties, counters or pixels.
 * Pixels are read from the screen as 0xRRGGBB while a TColor is written 0xBBGGRR, so an expected
 * colour often looks byte-swapped beside the colour that was set.
 */
#include <gtest/gtest.h>

#include "platform/rtl/StringUtils.h"
#include "tests/support/TestEvents.h"
#include "tests/version2/Toolkit/DrelvoToolkitTestSupport.h"
#include "version2/Toolkit/DrelvoContainers.h"
#include "version2/Toolkit/DrelvoCtrlsEx.h"
#include "version2/Toolkit/ORVOVirtualTreeView.h"

namespace v2 {
namespace {

// A windowed child that fills itself with one colour.
class TFilledWindow : public TCustomControl {
public:
    // The parent is passed on as the owner as well. It is set before the bounds, which are in the
    // parent's client coordinates.
    TFilledWindow(TWinControl* AParent, const TRect& ABounds, TColor AColor) : TCustomControl(AParent), FColor(AColor)
    {
        SetParent(AParent);
        SetBoundsRect(ABounds);
    }

protected:
    void Paint() override { FillRectWithColor(Canvas()->Handle(), ClientRect(), FColor); }

private:
    TColor FColor;
};

// Counts the notices, so that a test can tell one enter or leave from a repeated one, which
// MouseInside alone would not show.
class TLeaveCounter : public TDrelvoContainer {
public:
    using TDrelvoContainer::TDrelvoContainer;
    Integer Enters = 0, Leaves = 0;

protected:
    void TrackedMouseEnter() override { ++Enters; }
    void TrackedMouseLeave() override { ++Leaves; }
};

// Green, with an animation in its top-left 10 x 4 pixels.
class TAnimatedContainer : public TDrelvoContainer {
public:
    using TDrelvoContainer::TDrelvoContainer;

protected:
    // The rectangle is in client coordinates and has the size of the two pictures that the
    // animation test fills.
    void GetAnimationRect(TRect& ARect) override { ARect = {0, 0, 10, 4}; }
    // Paints the whole client area, the animated corner included, so green inside the fade would
    // mean that both were drawn there.
    void Paint() override { FillRectWithColor(Canvas()->Handle(), ClientRect(), TColor(0x00FF00)); }
};

class V2DrelvoContainersTest : public TDrelvoToolkitTest {
protected:
    // Creates a control owned by Host and placed on it, so MakeHost must have run before. ABounds
    // is left, top, right, bottom in the host's client area: {10, 10, 210, 110} gives 200 x 100
    // pixels.
    template <class C>
    C* Make(const TRect& ABounds)
    {
        auto* control = New<C>(Host);
        control->SetParent(Host);
        control->SetBoundsRect(ABounds);
        return control;
    }
    // Turns a TColor into the 0xRRGGBB form that At returns. ColorToRGB resolves system colours
    // first. A COLORREF keeps red in its lowest byte, so 0x123456 becomes 0x563412.
    static uint32_t Rgb(TColor AColor)
    {
        const COLORREF c = ColorToRGB(AColor);
        return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
    }
    // Reads one screen pixel at a point in the control's client coordinates. It pumps first, so
    // that a pending paint has reached the screen. The top byte is masked off to leave 0xRRGGBB.
    static uint32_t At(TControl* AControl, Integer X, Integer Y)
    {
        Pump();
        const TPoint p = AControl->ClientToScreen({X, Y});
        const TImageData image = Headless().ScreenImage({p.X, p.Y, p.X + 1, p.Y + 1});
        return image.Row(0)[0] & 0xFFFFFF;
    }
};

} // namespace

TEST_F(V2DrelvoContainersTest, BordersTakeTheirSizeOffTheChildrensRoom)
{
    MakeHost();
    auto* panel = Make<TDrelvoPanel>({10, 10, 210, 110});
    auto* child = Make<TDrelvoPanel>({0, 0, 10, 10});
    // Moves the child from the host into the panel. With alClient it fills whatever room the
    // borders leave, so its bounds measure them.
    child->SetParent(panel);
    child->SetAlign(alClient);
    EXPECT_EQ(child->BoundsRect(), TRect(0, 0, 200, 100)) << "no borders by default";
    panel->SetBorders(TMyBorders{mLeft, mBottom});
    // Nothing has set a border size yet, and the borders are 2 pixels wide: the left edge moves to
    // 2 and the bottom to 100 - 2 = 98.
    EXPECT_EQ(child->BoundsRect(), TRect(2, 0, 200, 98));
    panel->SetBorderSize(5);
    EXPECT_EQ(child->BoundsRect(), TRect(5, 0, 200, 95));
    // The new set replaces the old one, so the left and bottom edges go back to 0 and 100 while
    // the top and right give up 5 pixels each.
    panel->SetBorders(TMyBorders{mTop, mRight});
    EXPECT_EQ(child->BoundsRect(), TRect(0, 5, 195, 100));
}

TEST_F(V2DrelvoContainersTest, APanelWhoseThemeElementHasAlphaShowsWhatLiesBehindIt)
{
    MakeHost();
    Host->SetColor(TColor(0x00C000));
    // An earlier windowed child under the right half of the panel.
    New<TFilledWindow>(Host, TRect{110, 10, 210, 110}, TColor(0x0000FF));
    auto* theme = New<TDrelvoTheme>(Host);
    TDrelvoThemeElement* element = theme->GetElement(6);
    element->SetSize(10, 10);
    element->StretchMode = 1;
    // Only the first row of ten pixels is opaque black. The other nine rows have alpha 0 and must
    // let the background through.
    for (Integer i = 0; i < 100; ++i)
        element->Pixels()[i] = i < 10 ? TMyPixel{0, 0, 0, 255} : TMyPixel{0, 0, 0, 0};

    auto* panel = Make<TDrelvoPanel>({10, 10, 210, 110});
    EXPECT_TRUE(panel->ControlStyle().Contains(csOpaque)) << "the plain theme's panel is opaque";
    panel->SkinSource()->SetSkinTheme(theme);
    EXPECT_FALSE(panel->ControlStyle().Contains(csOpaque));
    // The filled window starts at x = 110 on the host, which is x = 100 in the panel. So x = 50
    // has only the host behind it and x = 150 has the window.
    EXPECT_EQ(At(panel, 50, 50), 0x00C000u) << "the parent's colour";
    EXPECT_EQ(At(panel, 150, 50), 0xFF0000u) << "the earlier child's picture";
    // Only one row of ten is opaque, yet y = 2 is black: the element is stretched over the 100
    // pixel high panel, so that row covers about the first ten.
    EXPECT_EQ(At(panel, 50, 2), 0u) << "the element's opaque rows";

    // The same theme stays set from here on; the custom style alone must bring the opaque flag
    // back.
    panel->SetStyle(spsCustom);
    panel->SetColor(TColor(0x123456));
    EXPECT_TRUE(panel->ControlStyle().Contains(csOpaque)) << "a custom panel is never transparent";
    EXPECT_EQ(At(panel, 50, 50), 0x563412u);
    panel->SetColor(clBtnFace);
    EXPECT_EQ(At(panel, 50, 50), Rgb(theme->GetColor(tcContent))) << "button face is the theme's colour 0";
}

TEST_F(V2DrelvoContainersTest, OnlyAStatusPanelShowsItsTextCentred)
{
    MakeHost();
    auto* panel = Make<TDrelvoPanel>({10, 10, 210, 30});
    panel->SetText(u"WWW");
    // Returns the first and last column of the panel's 200 x 20 screen area that hold a pure black
    // pixel, or -1 twice when there is none. One black pixel settles a column, hence the break.
    auto inkColumns = [&] {
        Pump();
        const TPoint p = panel->ClientToScreen({0, 0});
        const TImageData image = Headless().ScreenImage({p.X, p.Y, p.X + 200, p.Y + 20});
        Integer first = -1, last = -1;
        for (Integer x = 0; x < 200; ++x)
            for (Integer y = 0; y < 20; ++y)
                if ((image.Row(y)[x] & 0xFFFFFF) == 0) {
                    first = first < 0 ? x : first;
                    last = x;
                    break;
                }
        return std::pair{first, last};
    };
    EXPECT_EQ(inkColumns().first, -1) << "a default panel ignores its text";
    panel->SetStyle(spsStatus);
    const auto [first, last] = inkColumns();
    ASSERT_GE(first, 0);
    // Centred text leaves equal room on both sides: first pixels on the left and 199 - last on the
    // right. Ink from 80 to 119 gives 80 + 119 + 1 = 200. Two pixels of difference are allowed for
    // rounding and the shape of the letters.
    EXPECT_LE(std::abs(first + last + 1 - 200), 2) << first << ".." << last;
    const TPropInfo* text = panel->ClassType()->FindPublishedProperty(u"Text");
    // Whether the text is stored depends on the style: the text itself is not touched between this
    // check and the next.
    EXPECT_TRUE(IsStoredProp(panel, text)) << "a status panel's text is stored";
    panel->SetStyle(spsDefault);
    EXPECT_FALSE(IsStoredProp(panel, text));
}

// A form stores and loads these through the properties the container publishes.
TEST_F(V2DrelvoContainersTest, TheTreeAndTheDropDownPublishTheContainersProperties)
{
    MakeHost();
    auto* tree = Make<TORVOVirtualTreeView>({0, 0, 100, 100});
    auto* combo = Make<TDrelvoComboBox>({0, 110, 100, 131});
    // The casts give the two unrelated classes one element type, which the braced list needs.
    for (TControl* control : {static_cast<TControl*>(tree), static_cast<TControl*>(combo)})
        for (const char16_t* name : {u"Align", u"Anchors", u"Font", u"OnMouseDown", u"TabOrder", u"DoubleBuffered"})
            EXPECT_TRUE(control->ClassType()->FindPublishedProperty(name))
                << StringToUtf8(control->ClassName()) << "." << StringToUtf8(name);
    const TPropInfo* doubleBuffered = combo->ClassType()->FindPublishedProperty(u"DoubleBuffered");
    ASSERT_TRUE(doubleBuffered);
    EXPECT_TRUE(combo->DoubleBuffered());
    // A form leaves out a property that equals its published default, so the value the constructor
    // sets and the declared default have to agree.
    EXPECT_TRUE(IsDefaultPropValue(combo, doubleBuffered)) << "double buffering is the drop-down's default";
}

TEST_F(V2DrelvoContainersTest, AGradientIsSolidWhenItsSecondColourIsNoneOrDefault)
{
    MakeHost();
    auto* panel = Make<TDrelvoPanel>({10, 10, 110, 110});
    TDrelvoFillInfo* fill = panel->Gradient();
    fill->SetGradient(true);
    // The colour indexes as used here: 0 is Border, 1 is Border2, 2 the first gradient colour and
    // 3 the second.
    fill->SetColor(2, TColor(0xFF0000));
    // The third case sets the second colour equal to the first, which also looks solid. Only the
    // last one, red after blue, gives a visible run.
    const struct {
        TColor Color2;
        bool Solid;
    } cases[] = {{clDrelvoDefault, true}, {clDrelvoNone, true}, {TColor(0xFF0000), true}, {TColor(0x0000FF), false}};
    for (const auto& c : cases) {
        fill->SetColor(3, c.Color2);
        // The top row shows the first colour in every case; the bottom row still shows it only
        // when the fill is solid.
        EXPECT_EQ(At(panel, 50, 0), 0x0000FFu);
        EXPECT_EQ(At(panel, 50, 99) == 0x0000FFu, c.Solid) << std::hex << Integer(c.Color2);
    }
    fill->SetColor(0, TColor(0x00FF00));
    fill->SetColor(1, TColor(0x000000));
    EXPECT_EQ(At(panel, 0, 50), 0x00FF00u) << "Border";
    EXPECT_EQ(At(panel, 1, 50), 0u) << "Border2 a pixel inside";

    TDrelvoFillInfo copy;
    Integer changes = 0;
    TEventFunction<TNotifyEvent> changed([&](TObject*) { ++changes; });
    // The handler is attached before Assign, so the count shows that copying several colours and
    // the gradient flag reports one change, not one for each.
    copy.OnChange = changed.Event();
    copy.Assign(fill);
    EXPECT_EQ(changes, 1);
    // This is the colour left by the last case of the loop.
    EXPECT_EQ(copy.GetColor(3), TColor(0x0000FF));
    EXPECT_TRUE(copy.Gradient());
}

TEST_F(V2DrelvoContainersTest, AGroupBoxFramesFromHalfItsCaptionHeight)
{
    MakeHost();
    auto* box = Make<TDrelvoGroupBox>({10, 10, 210, 110});
    auto* child = Make<TDrelvoPanel>({0, 0, 10, 10});
    child->SetParent(box);
    child->SetAlign(alClient);
    // The box is 200 x 100 pixels, and the child is kept 2 pixels away from each edge.
    EXPECT_EQ(child->BoundsRect(), TRect(2, 2, 198, 98)) << "no caption, no caption space";
    EXPECT_EQ(At(box, 5, 0), 0xAEAEAEu) << "the frame from the top edge";
    EXPECT_EQ(At(box, 5, 1), Rgb(EditorTheme()->GetColor(tcWindowContent)));

    box->SetCaption(u"Group");
    // The caption is measured with the box's own font, so the positions below hold for whatever
    // height that font has.
    TSize text;
    MeasureTextWithFont(box->Font()->Handle(), u"Group", text);
    EXPECT_EQ(child->Top(), 2 + text.cy);
    // With a caption the frame's top line moves down to half the text height, and the row at y = 0
    // above it shows the theme's content colour instead.
    EXPECT_EQ(At(box, 3, text.cy / 2), 0xAEAEAEu);
    EXPECT_EQ(At(box, 3, 0), Rgb(EditorTheme()->GetColor(tcContent)));
    EXPECT_NE(At(box, 5, text.cy / 2), 0xAEAEAEu) << "the caption strip and 5 pixels before it are left out";
    // The frame's top line still shows at x = 4 and stops at x = 5, so these two checks pin the
    // start of the gap to the pixel.
    EXPECT_EQ(At(box, 4, text.cy / 2), 0xAEAEAEu);
}

TEST_F(V2DrelvoContainersTest, ARunningAnimationDrawsItsRectangleAndThePaintingTheRest)
{
    MakeHost();
    auto* container = Make<TAnimatedContainer>({10, 10, 60, 40});
    TDrelvoAnimator* animator = GetAnimationManager()->CreateAnimator(container, 0);
    // One picture is pure red and the other pure blue, both opaque, so the fade's progress can be
    // read from the two channels.
    for (TDrelvoBitmap32* picture : {&animator->FromImage, &animator->ToImage}) {
        picture->SetSize(10, 4);
        for (Integer i = 0; i < 40; ++i)
            picture->Pixels()[i] = picture == &animator->FromImage ? TMyPixel{0, 0, 255, 255} : TMyPixel{255, 0, 0, 255};
    }
    animator->Start();
    Tick(10, 10);
    container->Invalidate();
    const uint32_t halfway = At(container, 5, 2);
    // Halfway, each picture gives half of its full channel: 255 / 2 is about 0x80. The slack of 3
    // allows for rounding in the blend.
    EXPECT_NEAR(Integer(halfway >> 16), 0x80, 3) << std::hex << halfway;
    EXPECT_NEAR(Integer(halfway & 0xFF), 0x80, 3) << std::hex << halfway;
    EXPECT_EQ(halfway & 0xFF00, 0u) << "no green under the fade";
    EXPECT_EQ(At(container, 20, 20), 0x00FF00u);
    // The container is freed while its fade is still under way. The manager has to drop the
    // animation then, or it would go on working for a control that is gone.
    Free(container);
    EXPECT_EQ(GetAnimationManager()->Count(), 0) << "a freed container's animation ends";
}

TEST_F(V2DrelvoContainersTest, LeavingAContainerIsSeenWithinATenthOfASecond)
{
    MakeHost();
    auto* container = Make<TLeaveCounter>({10, 10, 110, 110});
    MoveTo(Centre(container));
    Pump();
    // A second move within the same container must not count as another enter.
    MoveTo(container->ClientToScreen({60, 60}));
    Pump();
    EXPECT_EQ(container->Enters, 1);
    EXPECT_TRUE(container->MouseInside());
    Advance(100);
    EXPECT_EQ(container->Leaves, 0) << "still inside";
    // A point outside the container. The leave is counted once the clock has moved on by 100.
    MoveTo({450, 350});
    Pump();
    Advance(100);
    EXPECT_EQ(container->Leaves, 1);
    EXPECT_FALSE(container->MouseInside());
    // More time passes with the mouse still outside: a timer left running could report the same
    // leave again.
    Advance(300);
    EXPECT_EQ(container->Leaves, 1) << "the timer stopped";
}

} // namespace v2
