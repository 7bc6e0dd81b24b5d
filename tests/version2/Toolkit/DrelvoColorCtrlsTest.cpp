/*
 * Checks that the parts of the colour editor stay in step: a colour typed, picked from the
 * palette, clicked in the gripper or set by the slider must reach ColorValue, and the other parts
 * must follow. The fixture places one editor on a host window, and the tests feed it simulated
 * keys and clicks or set values by code. The last test also counts the references to the resources
 * that grippers share.
 */
#include <gtest/gtest.h>

#include "platform/win/Input.h"
#include "tests/version2/Toolkit/DrelvoToolkitTestSupport.h"
#include "version2/Toolkit/DrelvoColorCtrls.h"

namespace v2 {
namespace {

class V2DrelvoColorEditorTest : public TDrelvoToolkitTest {
protected:
    void SetUp() override
    {
        TDrelvoToolkitTest::SetUp();
        MakeHost(500, 400);
        Editor = New<TDrelvoColorEditor>(Host);
        Editor->SetParent(Host);
        // The zero size is not kept: the editor comes out at its fixed 346 by 300.
        Editor->SetBounds(10, 10, 0, 0);
        Pump();
    }
    // Typed at a person's pace into an edit whose text was selected.
    void TypeInto(TDrelvoEdit* AEdit, const UnicodeString& AText)
    {
        AEdit->SetFocus();
        AEdit->SelectAll();
        Pump();
        for (char16_t ch : AText) {
            // Virtual key codes of letters are the capital ASCII codes, so 'f' becomes 'F', and
            // digits already match theirs. The texts must therefore consist of lower-case letters
            // and digits.
            const UINT key = ch >= u'a' && ch <= u'z' ? UINT(ch - u'a' + 'A') : UINT(ch);
            Headless().TypeKey(key, UnicodeString(1, ch));
            Pump();
            Advance(100);
        }
    }
    static uint32_t ScreenRgb(const TPoint& P)
    {
        return Headless().ScreenImage({P.X, P.Y, P.X + 1, P.Y + 1}).Row(0)[0] & 0xFFFFFF;
    }
    void ClickIn(TControl* AControl, const TPoint& AClient)
    {
        ClickAt(AControl->ClientToScreen(AClient));
        Pump();
    }

    TDrelvoColorEditor* Editor = nullptr;
};

TEST_F(V2DrelvoColorEditorTest, TheLayoutIsFixed)
{
    EXPECT_EQ(Editor->BoundsRect(), (TRect{10, 10, 10 + 346, 310}));
    EXPECT_EQ(Editor->Gripper()->BoundsRect(), (TRect{0, 0, 244, 244}));
    EXPECT_EQ(Editor->Slider()->BoundsRect(), (TRect{245, 0, 265, 244}));
    EXPECT_EQ(Editor->Palette()->BoundsRect(), (TRect{266, 0, 346, 180})) << "4 columns, 9 rows";
    for (Integer i = 0; i < 3; ++i)
        EXPECT_EQ(Editor->ComponentEdit(i)->BoundsRect(), (TRect{148 + 37 * i, 251, 184 + 37 * i, 271}));
    EXPECT_EQ(Editor->HexEdit()->BoundsRect(), (TRect{148, 274, 258, 294}));
    Editor->Gripper()->SetBounds(5, 5, 10, 10);
    EXPECT_EQ(Editor->Gripper()->BoundsRect(), (TRect{5, 5, 249, 249})) << "only the position changes";
    Editor->Gripper()->SetBorders({mLeft});
    // The inner area is 240 by 240 and each border adds 2: the left one alone gives 242, all four
    // gave 244.
    EXPECT_EQ(Editor->Gripper()->Width(), 242);
    EXPECT_EQ(Editor->Gripper()->Height(), 240);
    Editor->SetShowPalette(false);
    EXPECT_EQ(Editor->Width(), 265);
}

TEST_F(V2DrelvoColorEditorTest, TypedTextsGiveTheColour)
{
    struct TCase {
        bool Hex;
        const char16_t* Text;
        Byte R, G, B;
    };
    // Hex texts drop characters that are not hex digits, get a leading 0 when their count is odd,
    // and fill red first: "abc" becomes 0A BC 00. A decimal component keeps its low byte, 300 -
    // 256 = 44, and its edit then shows 44.
    const TCase cases[] = {
        {true, u"f", 0x0F, 0, 0},       {true, u"abc", 0x0A, 0xBC, 0},  {true, u"12ab56", 0x12, 0xAB, 0x56},
        {true, u"x1y2", 0x12, 0, 0},    {false, u"300", 44, 0, 0},     {false, u"255", 255, 0, 0},
    };
    for (const TCase& c : cases) {
        Editor->SetColorValue(clBlack);
        TypeInto(c.Hex ? Editor->HexEdit() : Editor->ComponentEdit(0), c.Text);
        EXPECT_EQ(Editor->ColorValue(), TColor(RGB(c.R, c.G, c.B))) << StringToUtf8(c.Text);
        EXPECT_EQ(Editor->ComponentEdit(0)->Text(), IntToStr(c.R)) << StringToUtf8(c.Text);
    }
    // A colour name is taken as such, and leaving the edit rewrites it.
    EXPECT_EQ(HexTextToColor(u"clRed"), TColor(0x0000FF));
    EXPECT_EQ(HexTextToColor(u"clBtnFace"), TColor(ColorToRGB(clBtnFace))) << "a system colour as its RGB value";
    TypeInto(Editor->HexEdit(), u"f");
    Editor->ComponentEdit(1)->SetFocus();
    Pump();
    EXPECT_EQ(Editor->HexEdit()->Text(), u"0F0000");
}

TEST_F(V2DrelvoColorEditorTest, SwatchesSelectAndGripperColoursClearTheSelection)
{
    TDrelvoColorPalette* palette = Editor->Palette();
    const TRect cell = palette->Colors()->GetItem(10)->CellRect; // 0x00FF00
    ClickIn(palette, {cell.Left + 10, cell.Top + 10});
    EXPECT_EQ(palette->Colors()->Selected(), palette->Colors()->GetItem(10));
    EXPECT_EQ(Editor->ColorValue(), TColor(0x00FF00));
    EXPECT_EQ(ScreenRgb(palette->ClientToScreen({cell.Left, cell.Top + 10})), 0x000000u) << "a black frame";
    EXPECT_EQ(Editor->HexEdit()->Text(), u"00FF00");

    ClickIn(Editor->Gripper(), {100, 50});
    EXPECT_EQ(palette->Colors()->Selected(), nullptr);
    EXPECT_EQ(Editor->Gripper()->CrossHair(), (TPoint{100, 50}));
    Single h, sat, l;
    ColorToHSL(Editor->Gripper()->ColorAt({100, 50}), h, sat, l);
    // The slider stands at lightness 0.5 because the green swatch clicked before has it; starting
    // from another swatch could change the expected value.
    EXPECT_EQ(Editor->ColorValue(), HSLToColor(h, sat, 0.5f)) << "its hue and saturation at the slider's lightness";
}

TEST_F(V2DrelvoColorEditorTest, AColourValuePlacesTheCrossHairAndTheSlider)
{
    Editor->SetColorValue(TColor(RGB(0, 127, 127))); // hue 0.5, saturation 1, lightness 0.249
    // Hue runs across and saturation upwards: 0.5 * 240 + 2 = 122, and full saturation is the top
    // row, 2.
    EXPECT_EQ(Editor->Gripper()->CrossHair(), (TPoint{2 + 120, 2}));
    // Position 0 is full lightness, so (1 - 0.249) * 240 gives about 180, and the 120 set below
    // means 0.5.
    EXPECT_EQ(Editor->Slider()->Position(), 180);
    EXPECT_EQ(Editor->ComponentEdit(1)->Text(), u"127");

    // The slider keeps the hue and saturation and sets the lightness.
    Editor->Slider()->SetPosition(120);
    EXPECT_EQ(Editor->ColorValue(), TColor(RGB(0, 255, 255)));
}

TEST_F(V2DrelvoColorEditorTest, TheGripperShowsRedAtTheTopLeftAndGreyAlongTheBottom)
{
    TDrelvoColorGripper* gripper = Editor->Gripper();
    EXPECT_EQ(ScreenRgb(gripper->ClientToScreen({2, 2})), 0xFF0000u);
    const uint32_t bottom = ScreenRgb(gripper->ClientToScreen({2 + 120, 2 + 239}));
    const Integer r = Integer(bottom >> 16), g = Integer((bottom >> 8) & 0xFF), b = Integer(bottom & 0xFF);
    // The row at offset 239 of 240 still has a saturation of about 1 / 240, so the channels may
    // differ slightly; exact grey comes one row further down.
    EXPECT_LE(std::max({r, g, b}) - std::min({r, g, b}), 4) << std::hex << bottom;
    EXPECT_EQ(gripper->ColorAt({2, 242}), TColor(0x808080)) << "saturation 0 at the edge";
    // Positions are clamped into the inner area.
    gripper->SetPosition({-20, 500});
    EXPECT_EQ(gripper->CrossHair(), (TPoint{2, 242}));

    // Each living gripper holds one reference. The editor's own makes the first, and freeing the
    // editor releases it too, so Editor must not be used afterwards.
    EXPECT_EQ(TDrelvoColorGripperResources::References(), 1);
    auto* second = New<TDrelvoColorGripper>(Host);
    EXPECT_EQ(TDrelvoColorGripperResources::References(), 2);
    Free(second);
    Free(Editor);
    EXPECT_EQ(TDrelvoColorGripperResources::References(), 0);
}

} // namespace
} // namespace v2
