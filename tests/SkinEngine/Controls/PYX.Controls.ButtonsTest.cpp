// Buttons and switches in a layout container, driven through the control
// base's entry points.
#include "NUX/UI/NUX.UI.DragDrop.Target.h"
#include "SkinEngine/Controls/PYX.Controls.Buttons.h"

#include "platform/vcl/Menus.h"
#include "tests/SkinEngine/Controls/PYX.SkinControlsTestSupport.h"
#include "tests/SkinEngine/Runtime/PYX.SceneHostTestSupport.h"

namespace {
// The tests call the control's mouse, drag and state methods directly and move a test clock with
// Advance, so timing is exact. What is on screen is read with Pixel after PaintRoot.
class PYXButtonsTest : public PYXSkinControlsTest {
protected:
    void SetUp() override
    {
        PYXSkinControlsTest::SetUp();
        StartUnits({&PYXControlsButtonsUnit});
    }
    // A button of 8 frames of 10 x 10, fading off unless asked.
    TPYXButton* AddButton(Integer AFrames = 8, bool AFading = false)
    {
        // The control and its frames share one size, so a frame covers the button without
        // stretching and Pixel(5, 5) lies in the middle of it.
        auto* button = Place<TPYXButton>(TSize{10, 10});
        FillFrameTexture(button->Skin(), AFrames, TSize{10, 10});
        button->SetAllowFading(AFading);
        return button;
    }
};
} // namespace

// The expected frame is State * FramesPerState plus 0, 1, 2 or 3 for normal, hot, pressed and
// disabled. With 4 per state, group 1 and Hot that is 4 + 1 = 5. If the group has no frame for the
// input, its first frame is used: 3 per state, group 2 and Disabled gives 6. A negative group, or
// one past the last frame, falls back to group 0.
TEST_F(PYXButtonsTest, FrameFollowsStateGroupAndMouse)
{
    enum TButtonInput { Normal, Hot, Pressed, Disabled };
    struct {
        Integer FramesPerState, Frames, State;
        TButtonInput Input;
        Integer Expected;
    } cases[] = {
        {4, 8, 0, Normal, 0},   {4, 8, 0, Hot, 1},      {4, 8, 0, Pressed, 2},  {4, 8, 0, Disabled, 3},
        {4, 8, 1, Hot, 5},      {4, 8, 1, Disabled, 7}, {4, 8, 2, Hot, 1},      // group 2 is missing
        {3, 9, 2, Disabled, 6}, {3, 9, 1, Pressed, 5},  {2, 8, 3, Pressed, 6},  {2, 8, 3, Hot, 7},
        {1, 8, 5, Hot, 5},      {1, 8, 5, Disabled, 5}, {0, 8, 2, Pressed, 2},  // 0 frames per state is 1
        {4, 8, -1, Hot, 1},
    };
    Source->AddValue(u"Group");
    for (const auto& c : cases) {
        // A fresh button per case keeps a press or a disabled state from leaking into the next
        // one.
        TPYXButton* button = AddButton(c.Frames);
        button->Bindings()->LinkAdd(Source, u"Group", u"State");
        button->SetFramesPerState(c.FramesPerState);
        // The source still holds the previous case's group, so the value is set again once the new
        // button is linked.
        Source->SetValue(u"Group", c.State);
        // Normal sends no input. Pressed sends no MouseEnter first, so a press alone must be
        // enough to select the pressed frame.
        if (c.Input == Hot)
            button->MouseEnter();
        else if (c.Input == Pressed)
            button->MouseDown(mbLeft, TShiftState{}, 2, 2);
        else if (c.Input == Disabled)
            button->SetEnabled(false);
        EXPECT_EQ(button->DrawingFrameIndex(), c.Expected)
            << c.FramesPerState << " per state, state " << c.State << ", input " << int(c.Input);
        Free(button);
    }

    // "Flashing" counts as hot; a release or a change of Enabled ends the press.
    Source->AddValue(u"Blink");
    TPYXButton* button = AddButton();
    button->Bindings()->LinkAdd(Source, u"Blink", u"Flashing");
    Source->SetValue(u"Blink", 1);
    EXPECT_EQ(button->DrawingFrameIndex(), 1);
    // The press outranks the flashing value: the frame goes from 1 to 2 while "Blink" stays 1.
    button->MouseDown(mbLeft, TShiftState{}, 2, 2);
    EXPECT_EQ(button->DrawingFrameIndex(), 2);
    // Enabled goes off and on again, so the button ends up enabled but without its press. The
    // flashing value is still set, which is why frame 1 comes back and not frame 0.
    button->SetEnabled(false);
    button->SetEnabled(true);
    EXPECT_FALSE(button->Pressed());
    EXPECT_EQ(button->DrawingFrameIndex(), 1);
    button->MouseDown(mbRight, TShiftState{}, 2, 2);
    EXPECT_FALSE(button->Pressed()) << "only the left button presses";
}

// Hovering swaps frame 0 for frame 1 without an animation, while leaving starts a 200 ms blend
// from frame 1 back to frame 0. The animation manager is searched with the button as the key, so
// Find tells whether a fade is running.
TEST_F(PYXButtonsTest, OnlyAReturnToTheNormalFrameFades)
{
    TPYXButton* button = AddButton(8, true);
    TNUXAnimation* animation = nullptr;
    button->MouseEnter();
    EXPECT_FALSE(GetAnimationManager()->Find(button, animation)) << "entering the hot frame switches at once";
    PaintRoot();
    EXPECT_EQ(Pixel(5, 5), SkinTestFrameColor(1));

    button->MouseLeave();
    ASSERT_TRUE(GetAnimationManager()->Find(button, animation));
    EXPECT_TRUE(dynamic_cast<TNUXBitmapFadingAnimation*>(animation));
    EXPECT_EQ(animation->Time(), 200u);
    Advance(100);
    PaintRoot();
    // Pixels are ARGB, so the shift by 16 isolates red. The strict bounds rule out both plain
    // frames and accept nothing but a blend of them.
    const Cardinal red = (Pixel(5, 5) >> 16) & 0xFF;
    EXPECT_GT(red, 0x10u) << "half way between frames 1 and 0";
    EXPECT_LT(red, 0x20u);
    // 100 + 150 ms exceeds the 200 ms duration, so the fade must have ended on frame 0 and left
    // the manager.
    Advance(150);
    PaintRoot();
    EXPECT_EQ(Pixel(5, 5), SkinTestFrameColor(0));
    EXPECT_FALSE(GetAnimationManager()->Find(button, animation));

    // The button itself still allows fading here, so the missing animation shows that the host's
    // setting overrides the button's own.
    TPYXNoFadingSceneHost noFading;
    button->MouseEnter();
    button->MouseLeave();
    EXPECT_FALSE(GetAnimationManager()->Find(button, animation)) << "the engine's switch is off";
}

// A hold starts after 1000 ms of pressing: both hold actions run once, then ActionOnHold repeats
// every 100 ms. The timer lives from the press to the release, and once the hold has begun the
// release must not run the click action too.
TEST_F(PYXButtonsTest, HoldRunsActionsOnTheClockAndNeverClicks)
{
    Integer held = 0, longClicks = 0, clicks = 0;
    Source->AddAction(u"Hold", [&] { ++held; });
    Source->AddAction(u"Long", [&] { ++longClicks; });
    Source->AddAction(u"Click", [&] { ++clicks; });
    TPYXButton* button = AddButton();
    button->Bindings()->LinkAdd(Source, u"Hold", u"ActionOnHold");
    button->Bindings()->LinkAdd(Source, u"Long", u"ActionOnLongClick");
    button->Bindings()->LinkAdd(Source, u"Click", u"Action");
    button->MouseEnter();
    button->MouseDown(mbLeft, TShiftState{}, 5, 5);
    ASSERT_NE(button->ActionOnHoldTimer(), nullptr);
    // 999 ms is the last moment before the hold, and the next millisecond triggers it.
    Advance(999);
    EXPECT_EQ(held, 0);
    Advance(1);
    EXPECT_EQ((std::pair{held, longClicks}), (std::pair{1, 1}));
    Advance(100);
    Advance(100);
    EXPECT_EQ((std::pair{held, longClicks}), (std::pair{3, 1})) << "then every 100 ms, the long click once";
    // Leaving suspends the actions but keeps the timer, so coming back resumes the 100 ms repeats
    // without another 1000 ms wait: one interval takes the count from 3 to 4.
    button->MouseLeave();
    Advance(300);
    EXPECT_EQ(held, 3) << "off the button the actions pause";
    EXPECT_NE(button->ActionOnHoldTimer(), nullptr);
    button->MouseEnter();
    Advance(100);
    EXPECT_EQ(held, 4);
    button->MouseUp(mbLeft, TShiftState{}, 5, 5);
    EXPECT_EQ(button->ActionOnHoldTimer(), nullptr);
    EXPECT_EQ(clicks, 0) << "a press that became a hold never clicks";

    // A short press still clicks.
    button->MouseDown(mbLeft, TShiftState{}, 5, 5);
    button->MouseUp(mbLeft, TShiftState{}, 5, 5);
    EXPECT_EQ(clicks, 1);

    // A tick without the press stops the hold.
    button->MouseDown(mbLeft, TShiftState{}, 5, 5);
    // Disabling ends the press but leaves the timer to find that out on its next tick, so the
    // clock has to advance before the timer is gone. The count stays at 4 from the first hold.
    button->SetEnabled(false);
    Advance(1000);
    EXPECT_EQ(button->ActionOnHoldTimer(), nullptr);
    EXPECT_EQ(held, 4);
}

// An action may destroy the button that is running it, so the button must not touch its own
// members after such a call, whether it came from the mouse release or from the hold timer.
TEST_F(PYXButtonsTest, ActionsThatFreeTheButtonEndItsWork)
{
    TPYXButton* button = nullptr;
    Integer runs = 0;
    // The lambda captures the variable and not its value, so it frees whichever button the loop
    // has just created.
    Source->AddAction(u"Close", [&] {
        ++runs;
        Free(button);
    });
    for (const char16_t* pin : {u"Action", u"ActionOnLongClick", u"ActionOnHold"}) {
        button = AddButton();
        button->Bindings()->LinkAdd(Source, u"Close", pin);
        button->MouseEnter();
        button->MouseDown(mbLeft, TShiftState{}, 5, 5);
        // The click action needs a release, while the other two run from the hold timer after 1000
        // ms.
        if (UnicodeString(pin) == u"Action")
            button->MouseUp(mbLeft, TShiftState{}, 5, 5);
        else
            Advance(1000);
        EXPECT_EQ(Container->GetControls()->Count(), 0) << StringToUtf8(pin);
        // Another second passes with the button gone. A timer that outlived it would run the
        // action again and push the count beyond 3.
        Advance(1000);
    }
    EXPECT_EQ(runs, 3);
}

// Hovering with a drag clicks after 1000 ms, provided the drag stays on the button. Leaving
// discards the time already spent.
TEST_F(PYXButtonsTest, DraggingOverForASecondClicksOnce)
{
    Integer clicks = 0;
    Source->AddAction(u"Click", [&] { ++clicks; });
    TPYXButton* button = AddButton();
    button->Bindings()->LinkAdd(Source, u"Click", u"Action");
    button->DragEnter(nullptr);
    EXPECT_EQ(button->ClickOnDragOverDelayTimer(), nullptr) << "off by default";
    EXPECT_FALSE(button->IsDropTargetActive());
    button->SetClickOnDragOver(true);
    EXPECT_TRUE(button->IsDropTargetActive());
    button->DragEnter(nullptr);
    // 900 ms is too short, and after DragLeave the next 1000 ms must not complete the old wait.
    Advance(900);
    button->DragLeave(nullptr);
    Advance(1000);
    EXPECT_EQ(clicks, 0);
    button->DragEnter(nullptr);
    // The first second produces the click and the next one nothing, so the delay does not repeat
    // like a hold does.
    Advance(1000);
    Advance(1000);
    EXPECT_EQ(clicks, 1);
    // It starts as true so that the check below proves DragOver cleared it.
    bool accept = true;
    TNUXDropAction action = daCopy;
    button->DragOver(nullptr, {}, accept, action, TPoint{1, 1});
    EXPECT_FALSE(accept) << "nothing is dropped";
}

// The mouse button that opens the menu depends on whether the button has an action: without one
// the left click is free for the menu, with one the menu moves to the right click.
TEST_F(PYXButtonsTest, PopupMenuButtonAndDisplayValueAction)
{
    Integer runs = 0;
    Source->AddAction(u"Run", [&] { ++runs; });
    TPYXButton* button = AddButton();
    EXPECT_FALSE(button->HasPopupMenu(mbLeft));
    auto* menu = New<TPopupMenu>(nullptr);
    button->SetPopupMenu(menu);
    EXPECT_TRUE(button->HasPopupMenu(mbLeft)) << "a button that only carries a menu opens it on a left click";
    EXPECT_FALSE(button->HasPopupMenu(mbRight));

    // The only link on "DisplayValue" to an action is the button's action.
    button->Bindings()->LinkAdd(Source, u"Run", u"DisplayValue");
    EXPECT_TRUE(button->HasPopupMenu(mbRight));
    EXPECT_FALSE(button->HasPopupMenu(mbLeft));
    button->Click();
    EXPECT_EQ(runs, 1);
    // The test created the menu without an owner, so it detaches the menu from the button and then
    // frees it.
    button->SetPopupMenu(nullptr);
    Free(menu);
}

TEST_F(PYXButtonsTest, CaptionHintAndTextHitTest)
{
    Source->AddValue(u"Title");
    TPYXButton* button = Place<TPYXButton>(TSize{60, 20});
    FillFrameTexture(button->Skin(), 1, TSize{60, 20});
    button->Skin()->Image()->SetHitTestMask(ihtmTransparent);
    button->SetAllowFading(false);
    button->Bindings()->LinkAdd(Source, u"Title", u"DisplayValue");
    // The source text holds a backslash and an n as two characters, and DisplayText turns the pair
    // into a line break. A caption set on the button then takes precedence over the bound text.
    Source->SetValue(u"Title", 0, u"A\\nB");
    EXPECT_EQ(button->DisplayText(), u"A\r\nB");
    button->SetCaption(u"Go");
    EXPECT_EQ(button->DisplayText(), u"Go");
    UnicodeString hint;
    button->GetHint(hint);
    EXPECT_EQ(hint, u"") << "a caption that fits has no hint";
    button->SetCaption(u"A caption far too long for sixty pixels");
    button->GetHint(hint);
    EXPECT_EQ(hint, u"A caption far too long for sixty pixels");
    // An own hint wins even though the caption is still too long and would supply one.
    button->SetHint(u"Own");
    button->GetHint(hint);
    EXPECT_EQ(hint, u"Own");

    // Without a skin image the button hits only on its text.
    button->SetCaption(u"Go");
    auto hits = [&](Integer x, Integer y) {
        TPYXHitTestInfo info;
        info.HitPoint = TPoint{x, y};
        return button->HitTestPixel(info);
    };
    // The point is the centre of the 60 x 20 button, where the centred caption lies, yet it misses
    // until hit testing by text is switched on.
    EXPECT_FALSE(hits(30, 10));
    button->SetHitTestByText(true);
    EXPECT_TRUE(hits(30, 10));
    EXPECT_FALSE(hits(2, 10));
    button->SetAlignment(taLeftJustify);
    EXPECT_TRUE(hits(2, 10));
    // Mirroring maps x to 59 - x in a 60 pixel wide button, so the text that was hit at 2 is now
    // hit at 57.
    button->SetFlipHorizontally(true);
    EXPECT_FALSE(hits(2, 10));
    EXPECT_TRUE(hits(57, 10)) << "the mirrored point";
    button->SetCaption(u"");
    // With its caption empty the button would show the bound title again, so the title must be
    // emptied as well.
    Source->SetValue(u"Title", 0, u"");
    EXPECT_FALSE(hits(57, 10)) << "an empty text never hits";
}

TEST_F(PYXButtonsTest, PaintsTheStateFrameAndCaptionAtBothScales)
{
    for (Integer scale : {100, 150}) {
        TPYXButton* button = Place<TPYXButton>(TSize{40, 20}, scale);
        FillFrameTexture(button->Skin(), 4, TSize{40, 20});
        button->SetAllowFading(false);
        // Just the hot state's font is made white, so the white pixels counted after MouseEnter
        // show that the caption changed its font along with the frame.
        button->Fonts()->GetFont(1)->SetColor(0xFFFFFFFF);
        button->SetCaption(u"WWWW");
        PaintRoot();
        const Integer w = button->Width(), h = button->Height();
        ASSERT_EQ(w, 40 * scale / 100);
        EXPECT_EQ(Pixel(1, 1), SkinTestFrameColor(0));
        button->MouseEnter();
        PaintRoot();
        EXPECT_EQ(Pixel(1, 1), SkinTestFrameColor(1)) << scale;
        Integer white = 0;
        // A pixel counts as caption when its green exceeds 0xC0. More than 10 are needed at 100
        // percent and more than 15 at 150, which leaves room for antialiasing.
        for (Integer y = 0; y < h; ++y)
            for (Integer x = 0; x < w; ++x)
                white += ((Pixel(x, y) >> 8) & 0xFF) > 0xC0;
        EXPECT_GT(white, 10 * scale / 100) << "the hot font's caption";
        EXPECT_EQ(Pixel(w + 1, 1) & 0xFFFFFF, 0u) << "nothing outside the button";
        Free(button);
    }
}

// A button is loaded from text, saved, loaded into a second button and saved again. The two saves
// must be identical, so nothing may be lost or change its form on the way.
TEST_F(PYXButtonsTest, ButtonsAndSwitchesRoundTripThroughTheSchema)
{
    const std::string text =
        "<control class=\"Button\" name=\"Play\"><properties>"
        "<property name=\"AllowFading\" value=\"False\"/>"
        "<property name=\"FramesPerState\" value=\"1\"/>"
        "<property name=\"Alignment\" value=\"taRightJustify\"/>"
        "<property name=\"Caption\" value=\"Play\"/>"
        "<property name=\"ClickOnDragOver\" value=\"True\"/>"
        "<property name=\"HitTestByText\" value=\"True\"/>"
        "</properties></control>";
    TPYXSkin* skin = New<TPYXSkin>();
    TPYXSchema schema(skin->Resources());
    TNUXXMLDocument document;
    document.LoadFromString(text);
    TClass cls = nullptr;
    // The class comes from the node's class attribute and is checked against TPYXControl before
    // the object is created from it.
    ASSERT_TRUE(SchemaClassFromNode(document.Nodes(0), cls, TPYXControl::StaticClass()));
    auto* button = static_cast<TPYXButton*>(CreateObject(cls));
    button->SetName(u"Play");
    button->SchemaLoad(document.Nodes(0), &schema);
    EXPECT_EQ(button->FramesPerState(), 1);
    EXPECT_EQ(button->Alignment(), taRightJustify);
    EXPECT_TRUE(button->ClickOnDragOver());
    EXPECT_EQ(button->Cursor(), crHandPoint);
    const std::string saved = SaveControl(button, &schema);
    // The text from "AllowFading" to the end must appear unchanged in the save, so both the order
    // of the properties and the omission of others between them are checked.
    EXPECT_NE(saved.find(text.substr(text.find("<property name=\"AllowFading\""))), std::string::npos) << saved;
    TNUXXMLDocument again;
    again.LoadFromString(saved);
    auto* copy = New<TPYXButton>(nullptr);
    // The copy gets the same name by hand, since a different one could make the saves differ.
    copy->SetName(u"Play");
    copy->SchemaLoad(again.Nodes(0), &schema);
    EXPECT_EQ(SaveControl(copy, &schema), saved);
    Free(copy);

    // Defaults are not written; a switch is a custom button under its own name.
    auto* sw = New<TPYXSwitch>(nullptr);
    sw->SetName(u"Repeat");
    EXPECT_EQ(SaveControl(sw, &schema).find("FramesPerState"), std::string::npos);
    // Values below 1 are raised to 1, so dividing the frames into groups has a usable size.
    sw->SetFramesPerState(-3);
    EXPECT_EQ(sw->FramesPerState(), 1);
    EXPECT_NE(SaveControl(sw, &schema).find("class=\"Switch\""), std::string::npos);
    Free(sw);
    Free(button);
    Free(skin);
}
