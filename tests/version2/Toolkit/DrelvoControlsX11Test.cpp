// The themed controls on a real display: a plain and a built-in themed
// button, the hint window and a drop-down popup, read back from the screen.
// ctest runs it as the entry V2ToolkitX11; by hand:
//   ORVO_BACKEND=x11 DISPLAY=:99 ORVO_SCREENSHOT_DIR=/tmp/shots
//   test_v2_Toolkit --gtest_filter='V2DrelvoControlsX11Test.*'
// (one command line). Elsewhere it skips.
#include <gtest/gtest.h>

#include "platform/classes/Resources.h"
#include "tests/version2/Toolkit/DrelvoX11TestSupport.h"
#include "version2/Toolkit/DrelvoBaseCtrls.h"
#include "version2/Toolkit/DrelvoCtrls.h"

namespace v2 {
namespace {

// Draws its face with whatever theme the button currently has, so one class serves as both the
// plain and the themed button.
class TThemedButton : public TDrelvoCustomButton {
public:
    TThemedButton(TWinControl* AParent, Integer ATop, const UnicodeString& ACaption) : TDrelvoCustomButton(AParent)
    {
        SetParent(AParent);
        // At 121 x 25 pixels the last column is x = 120 and y = 12 is the middle row, which the
        // edge checks rely on.
        SetBounds(10, ATop, 121, 25);
        SetCaption(ACaption);
    }

protected:
    void DrawBackground(TCanvas* ACanvas, TMyButtonState AState) override
    {
        GetTheme()->DrawButton(ACanvas, ClientRect(), AState);
    }
};

// A popup of one flat colour, so that a single pixel at its centre, (60, 40), proves it is on the
// screen.
class TBluePopup : public TDrelvoCustomPopupForm {
public:
    TBluePopup() : TDrelvoCustomPopupForm(nullptr)
    {
        SetBounds(0, 0, 120, 80);
        // The value is in blue, green, red order, so the screen reads it back as 0xC0E0FF.
        SetColor(0xFFE0C0); // light blue
    }
};

class V2DrelvoControlsX11Test : public TDrelvoX11Test {
protected:
    // A skip in the base SetUp does not leave this override, so the check keeps the engine unit
    // from being started for a test that will not run.
    void SetUp() override
    {
        TDrelvoX11Test::SetUp();
        if (!IsSkipped())
            StartUnits({&DrelvoEngineUnit});
    }
};

TEST_F(V2DrelvoControlsX11Test, ThemedButtonsTheHintAndAPopupShowOnTheScreen)
{
    // The theme, form, hint and popup are made without an owner, so the test frees them itself at
    // the end.
    TDrelvoTheme* theme = New<TDrelvoTheme>(nullptr);
    TResourceStream stream(HInstance, u"DRELVO", u"DATA");
    theme->LoadFromStream(&stream);

    TForm* form = New<TForm>(nullptr, 0);
    form->SetPosition(poDesigned);
    form->SetBounds(100, 100, 360, 240);
    form->SetCaption(u"Drelvo controls");
    form->SetColor(0xFFFFFF);
    auto* plain = New<TThemedButton>(form, 10, u"Plain");
    auto* themed = New<TThemedButton>(form, 50, u"Themed");
    // Only this button gets the loaded theme; the other one keeps the face it has without it.
    themed->SkinSource()->SetSkinTheme(theme);
    auto* combo = New<TMyCustomControl>(form);
    combo->SetParent(form);
    combo->SetBounds(200, 10, 120, 22);
    form->Show();
    auto at = [](TControl* c, Integer x, Integer y) {
        const TPoint p = c->ClientToScreen({x, y});
        return ScreenPixel(p.X, p.Y);
    };
    // The display shows a window some time after Show, so the test polls for the expected pixel.
    // The later reads need the form on the screen, hence the assertion.
    ASSERT_TRUE(PumpUntil([&] { return at(plain, 4, 4) == 0xE3DFE0; })) << "the plain face shows";

    auto* hint = New<TMyHintWindow>(nullptr);
    const TPoint hintAt = form->ClientToScreen({10, 120});
    hint->ShowHintAt(u"A hint of the Drelvo controls wraps its text into lines of at most 250 pixels", hintAt);
    auto* popup = New<TBluePopup>();
    popup->PopupAt(combo, 0);
    ASSERT_TRUE(PumpUntil([&] { return ScreenPixel(hintAt.X + 3, hintAt.Y + 2) == 0xFFFFFF; })) << "the hint";
    // The popup is expected 2 pixels below the combo's lower edge and level with its left edge.
    const TPoint below = combo->ClientToScreen({0, combo->Height() + 2});
    EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(below.X + 60, below.Y + 40) == 0xC0E0FF; })) << "the popup";
    X11Screenshot("v2-controls");

    EXPECT_EQ(at(plain, 0, 12), 0xFFFFFFu) << "plain: white left edge";
    EXPECT_EQ(at(plain, 120, 12), 0x808080u) << "plain: grey right edge";
    const TDrelvoThemeElement* face = theme->GetElement(0);
    // Ten whole rows are skipped, which gives the first pixel of a row: the colour of the face's
    // left edge away from its corners.
    const TMyPixel& edge = face->Pixels()[10 * face->Width()];
    // Blending by shifts may take one step off each channel.
    const uint32_t shown = at(themed, 0, 12);
    EXPECT_NEAR(Integer(shown >> 16), edge.rgbRed, 1) << "themed edge";
    EXPECT_NEAR(Integer(shown & 0xFF), edge.rgbBlue, 1) << "themed edge";
    // Near the top the hint was pure white; 3 pixels above its bottom the blue channel must have
    // dropped below 0xF0.
    const uint32_t bottom = ScreenPixel(hintAt.X + 3, hintAt.Y + hint->Height() - 3);
    EXPECT_LT(bottom & 0xFF, 0xF0u) << "the hint's gradient darkens downwards";
    // The text lines take at most 250 pixels, which leaves 16 for what surrounds them.
    EXPECT_LE(hint->Width(), 250 + 16);
    EXPECT_EQ(popup->BoundsRect().Left, below.X);
    EXPECT_EQ(popup->BoundsRect().Top, below.Y);

    // The theme goes last, because the themed button, which the form owns, refers to it until the
    // form is gone.
    Free(popup);
    Free(hint);
    Free(form);
    Free(theme);
}

} // namespace
} // namespace v2
