#include <gtest/gtest.h>

#include "NUX/Controls/NUX.UI.Editors.ColorPicker.h"

#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "NUX/Controls/NUX.UI.Editors.ColorPalette.h"
#include "NUX/Controls/NUX.UI.Editors.Spin.h"
#include "NUX/Controls/NUX.UI.Editors.Text.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.PopupMenu.h"
#include "tests/NUX/Controls/DialogTestSupport.h"
#include "tests/NUX/UI/UITestSupport.h"

namespace {

class NUXColorPickerColorInfoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Info = New<TNUXColorPickerColorInfo>();
        Info->OnChanged = TNotifyEvent(this, &NUXColorPickerColorInfoTest::Count);
    }
    void TearDown() override { Free(Info); }
    void Count(TObject*) { ++Changes; }

    TNUXColorPickerColorInfo* Info = nullptr;
    Integer Changes = 0;
};

TEST_F(NUXColorPickerColorInfoTest, AlphaColorRoundTripsThroughHSLAndFiresOncePerChange)
{
    Info->SetAlphaColor(0x80FF0000);
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(Info->AlphaColor(), 0x80FF0000u);
    EXPECT_EQ(Info->Alpha(), 0x80);
    EXPECT_FLOAT_EQ(Info->H(), 0);
    EXPECT_FLOAT_EQ(Info->S(), 1);
    EXPECT_FLOAT_EQ(Info->L(), 0.5f);
    EXPECT_EQ(Info->Color(), TColor(0x0000FF)); // red in the low byte
    Info->SetAlphaColor(0x80FF0000);
    Info->SetL(0.5f);
    Info->SetAlpha(0x80);
    EXPECT_EQ(Changes, 1); // equal values change nothing

    Info->SetG(0x80);
    EXPECT_EQ(Info->AlphaColor(), 0x80FF8000u);
    Info->SetColor(TColor(0xFF0000)); // blue, keeping the alpha
    EXPECT_EQ(Info->AlphaColor(), 0x800000FFu);
    EXPECT_FLOAT_EQ(Info->GrayScale(), 0.11f * 255);
    EXPECT_EQ(Changes, 3);
}

TEST_F(NUXColorPickerColorInfoTest, NoneAndDefaultShowBlack)
{
    Info->SetAlphaColor(0xFF336699);
    Info->SetAlphaColor(TAlphaColorDefault);
    EXPECT_EQ(Info->Alpha(), 255);
    EXPECT_EQ(Info->AlphaColor(), 0xFF000000u);
    Info->SetAlphaColor(0xFF336699);
    Info->SetAlphaColor(TAlphaColorNone);
    EXPECT_EQ(Info->Alpha(), 0);
    EXPECT_EQ(Info->H() + Info->S() + Info->L(), 0);
}

class NUXColorPickerTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        StartUnits({&NUXMUIUnit, &NUXUIPopupMenuUnit, &NUXUIButtonsUnit, &NUXUIDialogsUnit});
        MakeHost(600, 400);
        Application->SetOnIdle(TIdleEvent(&Script, &TDialogScript::Idle));
        Picker = New<TNUXColorPicker>(Host);
        Picker->SetParent(Host);
        Pump();
    }
    void TearDown() override
    {
        Application->SetOnIdle({});
        TNUXUITest::TearDown();
    }
    TNUXColorPickerSubClassViewInfo* View() const { return Picker->SubClass()->View(); }
    TNUXColorPickerColorInfo* Info() const { return Picker->SubClass()->Color(); }
    // A press and release on the cell at a point of its own.
    void ClickAt(TNUXCompoundControlSubClassCustomViewInfo* ACell, Integer X, Integer Y)
    {
        const TPoint p{ACell->Bounds().Left + X, ACell->Bounds().Top + Y};
        Picker->SubClass()->MouseDown(mbLeft, {ssLeft}, p.X, p.Y);
        Picker->SubClass()->MouseUp(mbLeft, {}, p.X, p.Y);
    }

    TDialogScript Script;
    TNUXColorPicker* Picker = nullptr;
};

TEST_F(NUXColorPickerTest, CellsFollowTheColourAndTheAlphaOption)
{
    EXPECT_TRUE(Picker->AutoSize());
    EXPECT_NE(View()->Slider2, nullptr);
    EXPECT_NE(View()->Edits[cpccA], nullptr);
    EXPECT_EQ(static_cast<TNUXColorPickerSubClassHexCodeEditCell*>(View()->HexCode)->HexEdit()->MaxLength(), 8);

    Picker->SetColor(0x80FF0000);
    auto spin = [&](TNUXColorPickerColorComponent c) { return View()->Edits[c]->SpinEdit()->Value().AsInteger(); };
    EXPECT_EQ(spin(cpccA), 0x80);
    EXPECT_EQ(spin(cpccR), 255);
    EXPECT_EQ(spin(cpccG), 0);
    EXPECT_EQ(spin(cpccS), 255);
    EXPECT_EQ(spin(cpccL), 128); // 127.5, to even
    EXPECT_EQ(View()->HexCode->HexEdit()->Text(), u"80FF0000");

    Picker->SetColor(TAlphaColorNone);
    EXPECT_EQ(Info()->H() + Info()->S() + Info()->L(), 0);
    EXPECT_EQ(spin(cpccA), 0);
    Picker->SetColor(TAlphaColorDefault);
    EXPECT_EQ(spin(cpccA), 255);
    EXPECT_EQ(Picker->Color(), 0xFF000000u);

    // Without alpha editing: no alpha slider nor "A:" cell, six hex digits,
    // and the colour reads opaque whatever alpha is held.
    Picker->SetColor(0x40336699);
    Picker->Options()->SetAllowEditAlpha(false);
    EXPECT_EQ(View()->Slider2, nullptr);
    EXPECT_EQ(View()->Edits[cpccA], nullptr);
    EXPECT_EQ(View()->HexCode->HexEdit()->MaxLength(), 6);
    EXPECT_EQ(View()->HexCode->HexEdit()->Text(), u"336699");
    EXPECT_EQ(Picker->Color(), 0xFF336699u);
    EXPECT_EQ(Info()->Alpha(), 0x40);
}

TEST_F(NUXColorPickerTest, TypingAndDraggingChangeTheColour)
{
    TNUXEdit* hex = View()->HexCode->HexEdit();
    hex->SetFocus();
    hex->SetText(u"FF0000");
    EXPECT_EQ(Picker->Color(), 0xFFFF0000u); // six digits get an opaque alpha
    hex->SetText(u"F8");
    EXPECT_EQ(Picker->Color(), 0xFFF80000u); // padded at the end

    // A click on the gamut's top edge at the middle: hue one half, full saturation.
    TNUXColorPickerSubClassGamutCell* gamut = View()->Gamut;
    const TRect content = gamut->ContentBounds();
    ClickAt(gamut, content.Width() / 2 + 2, 2);
    EXPECT_NEAR(Info()->H(), 0.5, 0.01);
    EXPECT_FLOAT_EQ(Info()->S(), 1);
    EXPECT_EQ(gamut->CursorPosition().Y, 0);

    // The bottom of the lightness slider is black, the top of the alpha slider clear.
    ClickAt(View()->Slider1, 5, View()->Slider1->Bounds().Height() - 1);
    EXPECT_FLOAT_EQ(Info()->L(), 0);
    ClickAt(View()->Slider2, 5, 0);
    EXPECT_EQ(Info()->Alpha(), 0);

    // Spin edits write back; hue, saturation and lightness as value / 255.
    View()->Edits[cpccL]->SpinEdit()->SetValue(51);
    EXPECT_FLOAT_EQ(Info()->L(), 0.2f);
    View()->Edits[cpccR]->SpinEdit()->SetValue(10);
    EXPECT_EQ(Info()->R(), 10);
}

// A palette beside the picker sets the colour while an edit keeps the
// focus: the edit shows the new colour too, but not while it is the one
// being typed into.
TEST_F(NUXColorPickerTest, AColourFromElsewhereShowsInTheFocusedEditButTypingIsLeftAlone)
{
    Picker->SetColor(0xFF102030);
    TNUXSpinEdit* red = View()->Edits[cpccR]->SpinEdit();
    red->SetFocus();
    ASSERT_TRUE(red->Focused());
    Picker->SetColor(0xFFFF0000);
    EXPECT_EQ(red->Value().AsInteger(), 255);

    TNUXEdit* hex = View()->HexCode->HexEdit();
    hex->SetFocus();
    hex->SetText(u"F8");
    EXPECT_EQ(Picker->Color(), 0xFFF80000u);
    EXPECT_EQ(hex->Text(), u"F8") << "what is typed stays";
    Picker->SetColor(0xFF00FF00);
    EXPECT_EQ(hex->Text(), u"FF00FF00");
}

TEST_F(NUXColorPickerTest, AColourSetWhileDraggingLeavesTheGamutCursor)
{
    TNUXColorPickerSubClassGamutCell* gamut = View()->Gamut;
    const TPoint p{gamut->ContentBounds().Left + 20, gamut->ContentBounds().Top + 30};
    Picker->SubClass()->MouseDown(mbLeft, {ssLeft}, p.X, p.Y);
    const TPoint cursor = gamut->CursorPosition();
    Picker->SetColor(0xFF00FF00);
    EXPECT_EQ(gamut->CursorPosition(), cursor);
    EXPECT_EQ(View()->Edits[cpccG]->SpinEdit()->Value().AsInteger(), 255); // the others follow
    Picker->SubClass()->MouseUp(mbLeft, {}, p.X, p.Y);
}

TEST_F(NUXColorPickerTest, DragsOnEmptyContentChangeNothing)
{
    // Laid out smaller than its borders, the parts have no content to divide by.
    Picker->SetColor(0xFF336699);
    View()->Calculate(TRect{0, 0, 1, 1}, sccLayout);
    const TAlphaColor before = Picker->Color();
    for (TNUXColorPickerSubClassColorModifierCell* cell :
         {static_cast<TNUXColorPickerSubClassColorModifierCell*>(View()->Gamut),
          static_cast<TNUXColorPickerSubClassColorModifierCell*>(View()->Slider1),
          static_cast<TNUXColorPickerSubClassColorModifierCell*>(View()->Slider2)})
        cell->DragMove(0, 0);
    EXPECT_EQ(Picker->Color(), before);
}

TEST_F(NUXColorPickerTest, DialogReturnsTheColourOnlyOnOK)
{
    TAlphaColor color = 0x80112233;
    Integer paletteCount = 0;
    TAlphaColor lastItem = 1;
    Script.Steps = {[&] {
        auto* dialog = TDialogScript::Modal<TNUXColorPickerDialog>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->Caption(), u"Color");
        EXPECT_EQ(dialog->Picker()->Color(), 0x80112233u);
        paletteCount = dialog->Palette()->Items()->Count();
        lastItem = dialog->Palette()->Items()->Items(paletteCount - 1)->Color();
        // The palette and the picker follow each other.
        dialog->Palette()->SetColor(0xFF00FF00);
        EXPECT_EQ(dialog->Picker()->Color(), 0xFF00FF00u);
        dialog->Picker()->SetColor(0xFF0000FF);
        EXPECT_EQ(dialog->Palette()->Color(), 0xFF0000FFu);
        dialog->ButtonOK()->Click();
    }};
    EXPECT_TRUE(TNUXColorPickerDialog::Execute(color));
    EXPECT_FALSE(Script.RanOut);
    EXPECT_EQ(color, 0xFF0000FFu);
    EXPECT_EQ(paletteCount, 16);
    EXPECT_EQ(lastItem, TAlphaColorNone);

    // Cancel: Execute leaves the colour, ExecuteQuery gives it back.
    Script.Next = 0;
    Script.Steps = {[] { TDialogScript::Modal<TNUXColorPickerDialog>()->Picker()->SetColor(0xFFFFFFFF); }};
    EXPECT_FALSE(TNUXColorPickerDialog::Execute(color, false, 0, u"Pick"));
    EXPECT_EQ(color, 0xFF0000FFu);
    EXPECT_EQ(TNUXColorPickerDialog::ExecuteQuery(0x12345678), 0x12345678u);

    // A VCL colour opens opaque without alpha editing and comes back as one.
    TColor vcl = clNone;
    Script.Next = 0;
    Script.Steps = {[&] {
        auto* dialog = TDialogScript::Modal<TNUXColorPickerDialog>();
        EXPECT_FALSE(dialog->Picker()->Options()->AllowEditAlpha());
        EXPECT_EQ(dialog->Palette()->Items()->Count(), 15);
        dialog->Picker()->SetColor(0x40FF0000);
        dialog->ButtonOK()->Click();
    }};
    EXPECT_TRUE(TNUXColorPickerDialog::Execute(vcl));
    EXPECT_EQ(vcl, TColor(0x0000FF));
}

} // namespace
