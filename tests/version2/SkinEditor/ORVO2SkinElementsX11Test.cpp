// Buttons, a switch, sliders and a scroll bar of the preview on a plain form
// of a real display, read back from the screen.
// ctest runs it as the entry V2SkinEditorX11; by hand:
//   ORVO_BACKEND=x11 DISPLAY=:99 ORVO_SCREENSHOT_DIR=/tmp/shots
//   test_v2_SkinEditor --gtest_filter='V2SkinElementsX11Test.*'
// (one command line). Elsewhere it skips.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/X11TestInput.h"
#include "tests/version2/Toolkit/DrelvoX11TestSupport.h"
#include "version2/SkinEditor/ORVO2SkinButtons.h"
#include "version2/SkinEditor/ORVO2SkinScroll.h"
#include "version2/SkinEditor/ORVO2SkinSliders.h"

namespace v2 {
namespace {

// Frames of AFrameWidth side by side in the given colours (0xRRGGBB,
// opaque); a 2-pixel dark border around each frame.
void SetFrames(TDrelvoBitmap32* AImage, Integer AFrameWidth, Integer AHeight, std::initializer_list<uint32_t> AColours)
{
    // The number of colours sets the number of frames, and the strip is that many frames wide.
    const Integer frames = Integer(AColours.size());
    TDrelvoBitmap32 source;
    source.SetSize(AFrameWidth * frames, AHeight);
    Integer frame = 0;
    for (uint32_t colour : AColours) {
        for (Integer y = 0; y < AHeight; ++y)
            for (Integer x = 0; x < AFrameWidth; ++x) {
                const bool border = x < 2 || y < 2 || x >= AFrameWidth - 2 || y >= AHeight - 2;
                const Cardinal pixel = 0xFF000000u | (border ? 0x202020u : colour);
                // Writes the four bytes of a pixel straight into the bitmap. The index is the row
                // times the strip's full width, plus the frames to the left, plus x: with four
                // frames of 40, pixel (5, 1) of frame 2 is at 160 + 80 + 5 = 245.
                std::memcpy(static_cast<void*>(&source.Pixels()[size_t(y) * size_t(source.Width()) +
                                                                size_t(frame * AFrameWidth + x)]),
                            &pixel, 4);
            }
        ++frame;
    }
    // The bitmap arrives as one wide picture; the count set after it is what splits it into
    // frames.
    AImage->Assign(&source);
    AImage->SetFrameCount(frames);
}

class V2SkinElementsX11Test : public TDrelvoX11Test {
protected:
    void SetUp() override
    {
        TDrelvoX11Test::SetUp();
        // A skip in the base SetUp ends just that function, so this one has to return by itself
        // before it starts units or touches the pointer.
        if (IsSkipped())
            return;
        StartUnits({&DrelvoEngineUnit, &ORVOSkinRuntimeUnit, &ORVO2SkinElementsUnit});
        // The normal frames show only with the pointer elsewhere.
        X11TestMoveTo(1900, 1060);
    }
};

TEST_F(V2SkinElementsX11Test, ButtonsSlidersAndAScrollBarShowTheirPictures)
{
    TForm* form = New<TForm>(nullptr, 0);
    form->SetPosition(poDesigned);
    form->SetBounds(100, 100, 320, 200);
    form->SetCaption(u"Skin elements");
    form->SetColor(0xFFFFFF);

    // The colours stand in frame order: normal, hot, pressed, disabled. Both buttons get the same
    // four, so the disabled one differs from its neighbour by the frame shown and by nothing else.
    auto* play = new TORVOCustomBtn(form);
    play->SetParent(form);
    play->SetLeft(20);
    play->SetTop(20);
    SetFrames(play->Image(), 40, 30, {0xD03030, 0x30D030, 0x3030D0, 0x909090});
    auto* stop = new TORVOCustomBtn(form);
    stop->SetParent(form);
    stop->SetLeft(70);
    stop->SetTop(20);
    SetFrames(stop->Image(), 40, 30, {0xD03030, 0x30D030, 0x3030D0, 0x909090});
    stop->SetEnabled(false);
    auto* repeat = new TORVOSwitch(form);
    repeat->SetParent(form);
    repeat->SetLeft(120);
    repeat->SetTop(20);
    // The first three colours are the unchecked frames and the last three the checked ones, so a
    // checked switch at rest shows the fourth colour, 0x40A0E0.
    SetFrames(repeat->Image(), 40, 30, {0xE0E0A0, 0xE0E060, 0xC0C040, 0x40A0E0, 0x60C0F0, 0x2080C0});
    repeat->SetChecked(true);

    auto* volume = new TORVOSlider(form);
    volume->SetParent(form);
    volume->SetLeft(20);
    volume->SetTop(80);
    SetFrames(volume->Image(), 160, 16, {0xC0C0C0});
    SetFrames(volume->Selection(), 160, 16, {0xF0A040});
    SetFrames(volume->Thumb(), 16, 16, {0x404040});
    // This slider is made horizontal explicitly; the second one below keeps its default and is
    // vertical.
    volume->SetHorizontal(true);
    volume->SetPosition(75);
    auto* balance = new TORVOSlider(form);
    balance->SetParent(form);
    balance->SetLeft(200);
    balance->SetTop(20);
    SetFrames(balance->Image(), 16, 120, {0xC0C0C0});
    SetFrames(balance->Selection(), 16, 120, {0x40C0F0});
    SetFrames(balance->Thumb(), 16, 16, {0x404040});
    balance->SetPosition(25);

    auto* scroll = new TORVOScroll(form);
    scroll->SetParent(form);
    scroll->SetBounds(260, 20, 14, 140);
    SetFrames(scroll->Image(), 14, 140, {0xE8E8E8});
    SetFrames(scroll->TopButton(), 14, 14, {0xA0A0A0, 0x808080, 0x606060, 0xA0A0A0});
    SetFrames(scroll->BottomButton(), 14, 14, {0xA0A0A0, 0x808080, 0x606060, 0xA0A0A0});
    SetFrames(scroll->Thumb(), 14, 30, {0x5070A0});
    // The maximum is set before the position, so that 5 is taken within the new range and puts the
    // thumb halfway.
    scroll->SetMax(10);
    scroll->SetPosition(5);

    form->Show();
    // Turns a point of a control into a screen point and reads the real display there, so the
    // checks see what was shown, not what the control meant to paint.
    auto at = [](TControl* c, Integer x, Integer y) {
        const TPoint p = c->ClientToScreen({x, y});
        return ScreenPixel(p.X, p.Y);
    };
    // A window appears on the display some time after Show, so the test pumps until the first
    // button shows its normal colour. The checks below read once without waiting, and would mean
    // nothing if this failed, hence the assert.
    ASSERT_TRUE(PumpUntil([&] { return at(play, 20, 15) == 0xD03030; })) << "the normal frame shows";
    X11Screenshot("v2-skin-elements");

    EXPECT_EQ(at(stop, 20, 15), 0x909090u) << "disabled: frame 3";
    EXPECT_EQ(at(repeat, 20, 15), 0x40A0E0u) << "checked: frame 3";
    // The sample points keep clear of the dark 2-pixel frame borders. At position 75 the thumb is
    // about three quarters along the 160 pixels, so x = 40 lies in the selection and x = 150
    // beyond the thumb.
    EXPECT_EQ(at(volume, 40, 8), 0xF0A040u) << "the selection left of the thumb";
    EXPECT_EQ(at(volume, 150, 8), 0xC0C0C0u) << "the background right of it";
    EXPECT_EQ(at(volume, volume->ThumbCentre(75), 8), 0x404040u) << "the thumb";
    // At position 25 about the lowest quarter of the 120 pixels is filled, so y = 110 shows the
    // selection and y = 10 the background.
    EXPECT_EQ(at(balance, 8, 110), 0x40C0F0u) << "a vertical selection fills from the bottom";
    EXPECT_EQ(at(balance, 8, 10), 0xC0C0C0u);
    // The thumb's picture is 30 high, so 15 below its top is its middle. Asking ThumbRect keeps
    // the check free of the exact travel.
    EXPECT_EQ(at(scroll, 7, scroll->ThumbRect().Top + 15), 0x5070A0u) << "the thumb halfway down";
    EXPECT_EQ(at(scroll, 7, 7), 0xA0A0A0u) << "the top button";

    // The form owns the controls made on it, so this frees them as well.
    Free(form);
}

} // namespace
} // namespace v2
