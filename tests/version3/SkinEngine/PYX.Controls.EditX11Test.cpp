// The skinned edit as its layout paints it, on a layered window of a real X
// display: text typed through the host, a word selected by Shift and Ctrl,
// the caret, and an unfocused edit beside it that shows no text. The sample
// a person looks at (ORVO_SCREENSHOT_DIR keeps it) and the screen's pixels.
// Runs with ORVO_BACKEND=x11 on the display ORVO_TEST_DISPLAY names.
#include <gtest/gtest.h>

#include <memory>

#include "platform/vcl/Forms.h"
#include "platform/win/Input.h"
#include "platform/win/x11/X11Backend.h"
#include "tests/support/ScreenPixel.h"
#include "tests/support/X11TestSupport.h"
#include "tests/version3/SkinEngine/PYX.AnimatedControlsTestSupport.h"
#include "tests/version3/X11LayeredSample.h"
#include "version3/NUX/NUX.Graphics.Text32.h"
#include "version3/SkinEngine/PYX.Controls.Edit.h"

using namespace v3;

namespace {

// Colours whose red and blue bytes agree, so TColor and the screen's
// 0xRRGGBB read the same.
constexpr uint32_t Panel = 0x283028, Field = 0x302030, Selection = 0x40A040, Ink = 0xF0F0F0;

class PYXEditX11Test : public testing::Test {
protected:
    void SetUp() override
    {
        ORVO_SKIP_WITHOUT_X11();
        StartUnits({&X11Unit, &FormsUnit});
        Stage = std::make_unique<TPYXControlsStage>(TRect{100, 100, 420, 200});
        StartUnits({&NUXGraphicsText32Unit});
    }
    void TearDown() override
    {
        Stage.reset();
        StopUnits();
    }
    TPYXEdit* AddEdit(const TRect& R)
    {
        auto* edit = Stage->Host->AddControl<TPYXEdit>(Stage->Container, R);
        edit->Font()->SetName(u"DejaVu Sans");
        edit->Font()->SetHeight(-16);
        edit->Font()->SetColor(Ink);
        edit->SetColor(Field);
        edit->SetSelectionColor(Selection);
        edit->SetSelectionTextColor(0xFFFFFF);
        return edit;
    }

    std::unique_ptr<TPYXControlsStage> Stage;
};

TEST_F(PYXEditX11Test, TypedTextWithSelectionAndCaret)
{
    TPYXTestHost* host = Stage->Host.get();
    TPYXEdit* unfocused = AddEdit({12, 56, 308, 84});
    unfocused->SetText(u"Not shown without the focus");
    TPYXEdit* edit = AddEdit({12, 12, 308, 40});
    host->Realign();

    host->Click({20, 26});
    ASSERT_EQ(host->FocusedControl(), edit);
    for (char16_t c : std::u16string_view(u"Skinned edit, typed"))
        host->KeyPress(c);
    // Ctrl+Left and Left twice put the caret after "edit"; Ctrl+Shift+Left
    // selects it.
    host->KeyDown(VK_LEFT, {ssCtrl});
    host->KeyDown(VK_LEFT);
    host->KeyDown(VK_LEFT);
    host->KeyDown(VK_SHIFT, {ssShift});
    host->KeyDown(VK_LEFT, {ssShift, ssCtrl});
    ASSERT_EQ(edit->SelText(), u"edit");
    // The caret shows at the selection's left end.
    ASSERT_TRUE(edit->CaretVisible());

    TTestSurface sample(320, 100);
    sample.Fill(Argb(0xFF, 0x28, 0x30, 0x28));
    host->PaintLayout(sample.DC);

    TLayeredSample window(sample, 100, 100);
    ASSERT_TRUE(window.Updated);
    X11Screenshot("v3-skin-edit");

    auto screen = [](const TPYXEdit* AEdit, Integer X, Integer Y) {
        return ScreenPixel(100 + AEdit->Bounds().Left + X, 100 + AEdit->Bounds().Top + Y);
    };
    // Below the baseline of "edit", which has no descender: the selection's
    // fill across it, the field's colour past the text.
    const TRect sel = edit->SelRect();
    ASSERT_GT(sel.Width(), 10);
    for (Integer x = sel.Left + 2; x < sel.Right - 2; x += 4)
        EXPECT_EQ(screen(edit, x, sel.Bottom - 2), Selection) << x;
    EXPECT_EQ(screen(edit, edit->Width() - 8, edit->Height() / 2), Field);
    EXPECT_EQ(screen(edit, edit->CaretRect().Left, edit->CaretRect().Bottom - 2), Ink);
    // Light strokes of the text before the selection (smoothed, so not all
    // of them the font's exact colour).
    Integer inked = 0;
    for (Integer y = edit->TextRect().Top; y < edit->TextRect().Bottom; ++y)
        for (Integer x = edit->TextRect().Left; x < sel.Left - 4; ++x)
            inked += ((screen(edit, x, y) >> 8) & 0xFF) > 0xA0;
    EXPECT_GT(inked, 40);
    // The unfocused edit shows its field and nothing else.
    for (Integer y = 2; y < unfocused->Height() - 2; y += 3)
        for (Integer x = 2; x < 200; x += 5)
            ASSERT_EQ(screen(unfocused, x, y), Field) << x << "," << y;
    EXPECT_EQ(ScreenPixel(100 + 314, 100 + 95), Panel);
}

} // namespace
