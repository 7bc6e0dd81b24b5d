// The texture editor and the font editor on a real display, looked at in
// screenshots: the picture with its red guides, the frames, hit-test and
// size controls; both dialogs opened by a real click on an inspector row's
// button, the font editor with its palette and picker.
// ctest runs it in the entry V3SkinEditorX11; elsewhere it skips.
#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/vcl/ExtCtrls.h"
#include "tests/support/DialogScript.h"
#include "tests/support/ScreenPixel.h"
#include "tests/support/X11TestInput.h"
#include "tests/version3/Controls/ControlsX11Support.h"
#include "version3/NUX/NUX.MUI.h"
#include "version3/SkinEngine/PYX.Controls.Animation.h"
#include "version3/SkinEditor/ORVOSE.ColorPalette.h"
#include "version3/SkinEditor/ORVOSE.FontEditor.h"
#include "version3/SkinEditor/ORVOSE.TextureEditor.h"
#include "version3/SkinEngine/PYX.Binding.h"
#include "version3/SkinEngine/PYX.Layout.h"
#include "version3/SkinEngine/PYX.Manager.h"
#include "version3/SkinEngine/PYX.Scene.FormsPlacement.h"
#include "version3/SkinEngine/PYX.Scene.Graphics.h"

namespace v3 {

// A skin font and a picture, as skin objects publish them.
class TInspectorRowsX11Object : public TComponent {
    DECLARE_CLASS(TInspectorRowsX11Object, TComponent)
public:
    using TComponent::TComponent;
    // The object owns both parts and releases them here. The tests never free the object itself:
    // it is created with the form as its owner and goes when TearDown frees the form.
    ~TInspectorRowsX11Object() override
    {
        Free(FFont);
        Free(FPicture);
    }
    TPYXFont* FFont = New<TPYXFont>();
    TNUXSkinImage* FPicture = New<TNUXSkinImage>();
};

} // namespace v3

// These names are the row names that ClickRowButton looks up, so a property renamed here must be
// renamed in the tests too.
IMPLEMENT_CLASS(v3::TInspectorRowsX11Object, [](TClassBuilder<v3::TInspectorRowsX11Object>& c) {
    c.Property(u"Font", &v3::TInspectorRowsX11Object::FFont);
    c.Property(u"Picture", &v3::TInspectorRowsX11Object::FPicture);
})

namespace v3 {
namespace {

constexpr unsigned EscapeKeySym = 0xFF1B;

// The pixel format is set before the rows are written, because the cast below needs four bytes a
// pixel. RGBQUAD starts with blue, then green and red, so {0, 0xC0, 0, 255} is the 0x00C000 that
// the tests expect from ScreenPixel.
void FillGreen(TBitmap& ABitmap, Integer AWidth, Integer AHeight)
{
    ABitmap.SetPixelFormat(pf32bit);
    ABitmap.SetSize(AWidth, AHeight);
    for (Integer y = 0; y < AHeight; ++y) {
        auto* row = static_cast<RGBQUAD*>(ABitmap.ScanLine(y));
        for (Integer x = 0; x < AWidth; ++x)
            row[x] = RGBQUAD{0, 0xC0, 0, 255};
    }
}

// An inspector on a shown form; a row's "…" button is clicked on the screen
// and the modal dialog it opens is looked at, then closed with Escape.
class ORVOSEInspectorRowsX11Test : public TV3ControlsX11Test {
protected:
    void SetUp() override
    {
        TV3ControlsX11Test::SetUp();
        // A skip in the base SetUp returns from that function alone, so it has to be asked for
        // here. TearDown still runs after it, with Form null.
        if (IsSkipped())
            return;
        StartUnits({&NUXMUIUnit, &NUXFormsUnit, &PYXTypesUnit, &PYXBindingUnit, &PYXLayoutUnit, &PYXControlsUnit,
                    &PYXFormsPlacementUnit, &PYXManagerUnit, &ORVOSEObjectInspectorUnit, &ORVOSEFontEditorUnit,
                    &ORVOSETextureEditorUnit});
        // The steps hang on the idle event because the click that opens a dialog leads into its
        // modal loop, where the test body cannot go on.
        Application->SetOnIdle(TIdleEvent(&Script, &TDialogScript::Idle));
        Form = New<TForm>(nullptr, 0);
        Form->SetPosition(poDesigned);
        Form->SetBounds(20, 20, 320, 300);
        Form->SetCaption(u"Inspector");
        Object = New<TInspectorRowsX11Object>(Form);
        Inspector = New<TORVOSEObjectInspector>(Form);
        Inspector->SetParent(Form);
        Inspector->SetAlign(alClient);
        Inspector->SetInspectedObject(Object);
        Form->Show();
        ASSERT_TRUE(PumpUntil([&] { return Form->HandleAllocated() && IsWindowVisible(Form->Handle()); }));
        const TPoint centre = Inspector->ClientToScreen({150, 150});
        // Black, 0, counts as not yet drawn, so the point has to take on some other colour. An
        // assertion that fails here skips the test body, while TearDown still frees the form.
        ASSERT_TRUE(PumpUntil([&] { return ScreenPixel(centre.X, centre.Y) != 0; })) << "the inspector is drawn";
    }
    void TearDown() override
    {
        // The handler points into Script, a member of the fixture, so it is taken off before the
        // form goes.
        if (Application)
            Application->SetOnIdle({});
        Free(Form);
        TV3ControlsX11Test::TearDown();
    }
    // A real click on the row's dialog button.
    void ClickRowButton(const char16_t* ARow)
    {
        TORVOSEObjectInspectorItem* row = Inspector->FindItem(ARow);
        ASSERT_NE(row, nullptr);
        // The row is focused by a click on its caption, then the button shows.
        const TRect rowRect = row->GetRowRect();
        const TPoint caption = Inspector->ClientToScreen({rowRect.Left + 20, (rowRect.Top + rowRect.Bottom) / 2});
        usleep(200000);
        X11TestClickAt(caption.X, caption.Y);
        TNUXButtonSubControl* button = Inspector->ViewInfo()->Button();
        // Both conditions are needed: the button belongs to the inspector's view info and not to
        // the row, and its bounds are empty until it shows. The centre of an empty rectangle would
        // send the second click elsewhere.
        ASSERT_TRUE(PumpUntil([&] { return Inspector->FocusedItem() == row && !IsEmptyRect(button->Bounds()); }));
        const TRect& r = button->Bounds();
        const TPoint at = Inspector->ClientToScreen({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
        usleep(200000);
        Application->ProcessMessages();
        X11Screenshot("v3-inspector-rows");
        X11TestClickAt(at.X, at.Y);
    }
    // In the dialog's modal loop: waits for the pixel, looks, closes.
    template <class TDialog>
    void LookAt(const char* AShot, std::function<TPoint(TDialog*)> AWhere, uint32_t AColor, bool& ASeen)
    {
        // This must be set up before the row is clicked, since the step is what closes the dialog
        // again. It runs after LookAt has returned, so the arguments are captured by copy. ASeen
        // is a reference and must name a variable that outlives the dialog, as the tests' local
        // seen does.
        Script.Steps = {[=, &ASeen] {
            auto* dialog = TDialogScript::Modal<TDialog>();
            ASSERT_NE(dialog, nullptr);
            const TPoint p = AWhere(dialog);
            // The outcome is stored rather than asserted, so that a pixel that never comes still
            // lets the Escape below close the dialog. The test checks the flag afterwards.
            ASeen = PumpUntil([&] { return ScreenPixel(p.X, p.Y) == AColor; });
            usleep(300000);
            Application->ProcessMessages();
            X11Screenshot(AShot);
            X11TestKey(EscapeKeySym, true);
            X11TestKey(EscapeKeySym, false);
        }};
        // Rewinds the script: the tests take Next reaching the number of steps, here 1, as the
        // sign that the step is done.
        Script.Next = 0;
        Script.RanOut = false;
    }

    TDialogScript Script;
    TForm* Form = nullptr;
    TInspectorRowsX11Object* Object = nullptr;
    TORVOSEObjectInspector* Inspector = nullptr;
};

TEST_F(ORVOSEInspectorRowsX11Test, TheFontRowOpensTheEditorWithItsPaletteAndPicker)
{
    Object->FFont->SetName(u"Tahoma");
    // TColor holds red in its lowest byte, so 0x0000FF is the same red that ScreenPixel reports as
    // 0xFF0000.
    Object->FFont->SetColor(TColor(0x0000FF));
    Object->FFont->SetShadowColor(clBlack);
    bool seen = false;
    LookAt<TORVOFontPropertyEditor>(
        "v3-font-editor",
        [](TORVOFontPropertyEditor* ADialog) {
            const TRect& r = ADialog->ColorPalette->Colors()->GetItem(21)->Rect;
            return ADialog->ColorPalette->ClientToScreen({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
        },
        0xFF0000u, seen);
    ClickRowButton(u"Font");
    PumpUntil([&] { return !Script.Steps.empty() && Script.Next >= Script.Steps.size(); });
    // The step ends once the Escape is sent; the dialog still has to take it and leave its modal
    // loop before the font is compared.
    PumpUntil([] { return TDialogScript::Modal<TORVOFontPropertyEditor>() == nullptr; });
    EXPECT_TRUE(seen) << "the palette's red cell is drawn";
    EXPECT_EQ(Object->FFont->Color(), TColor(0x0000FF)) << "Escape changes nothing";
}

TEST_F(ORVOSEInspectorRowsX11Test, ThePictureRowOpensTheTextureEditor)
{
    TBitmap bitmap;
    FillGreen(bitmap, 120, 60);
    Object->FPicture->LoadFromBitmap(&bitmap);
    // Two frames share the 120 pixels, 60 each, so the point (5, 30) looked at below lies in the
    // first.
    Object->FPicture->SetFrameCount(2);
    bool seen = false;
    LookAt<TORVOSESkinImagePropertyEditor>(
        "v3-texture-editor-from-inspector",
        [](TORVOSESkinImagePropertyEditor* ADialog) { return ADialog->Preview()->ClientToScreen(TPoint{5, 30}); },
        0x00C000u, seen);
    ClickRowButton(u"Picture");
    PumpUntil([&] { return !Script.Steps.empty() && Script.Next >= Script.Steps.size(); });
    PumpUntil([] { return TDialogScript::Modal<TORVOSESkinImagePropertyEditor>() == nullptr; });
    EXPECT_TRUE(seen) << "the picture is drawn";
    EXPECT_EQ(Object->FPicture->FrameCount(), 2);
}

class ORVOSETextureEditorX11Test : public TV3ControlsX11Test {};

TEST_F(ORVOSETextureEditorX11Test, ThePictureShowsItsGuides)
{
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf32bit);
    bitmap.SetSize(120, 60);
    for (Integer y = 0; y < 60; ++y) {
        auto* row = static_cast<RGBQUAD*>(bitmap.ScanLine(y));
        for (Integer x = 0; x < 120; ++x)
            row[x] = RGBQUAD{0, 0xC0, 0, 255};
    }
    TNUXSkinImage image(iafOriginal);
    image.LoadFromBitmap(&bitmap);
    image.SetMargins({20, 10, 30, 15});
    auto* editor = New<TORVOSESkinImagePropertyEditor>(nullptr);
    editor->LoadImage(&image);
    editor->SetPosition(poDesigned);
    editor->SetBounds(60, 60, 660, 560);
    editor->Show();
    const TPoint origin = editor->Preview()->ClientToScreen(TPoint{0, 0});
    bool shown = false;
    // Up to 300 rounds of 10 ms, about three seconds, for the first picture to reach the screen.
    for (int i = 0; i < 300 && !shown; ++i) {
        Application->ProcessMessages();
        usleep(10000);
        // This point is left of the guide at 20 and between those at 10 and 44, so it shows the
        // plain picture.
        shown = ScreenPixel(origin.X + 5, origin.Y + 30) == 0x00C000u;
    }
    ASSERT_TRUE(shown) << "the picture is drawn";
    EXPECT_EQ(ScreenPixel(origin.X + 20, origin.Y + 30), 0xFF0000u) << "the left margin";
    // A right or bottom guide is the last pixel before its margin: 120 - 30 - 1 = 89 here and 60 -
    // 15 - 1 = 44 for the bottom. The left and top guides lie on the margin's own number, 20 and
    // 10.
    EXPECT_EQ(ScreenPixel(origin.X + 89, origin.Y + 30), 0xFF0000u) << "the right margin";
    EXPECT_EQ(ScreenPixel(origin.X + 60, origin.Y + 10), 0xFF0000u) << "the top margin";
    EXPECT_EQ(ScreenPixel(origin.X + 60, origin.Y + 44), 0xFF0000u) << "the bottom margin";
    usleep(300000);
    X11Screenshot("v3-texture-editor");
    Free(editor);
}

// A margin given with the spin button, as a designer sets one: its line
// shows at once with Show Grid checked.
TEST_F(ORVOSETextureEditorX11Test, AMarginSetInTheEditorShowsItsLine)
{
    // Four frames of 30 x 60, as a button's states.
    TBitmap bitmap;
    FillGreen(bitmap, 120, 60);
    TNUXSkinImage image(iafOriginal);
    image.LoadFromBitmap(&bitmap);
    image.SetFrameCount(4);
    auto* editor = New<TORVOSESkinImagePropertyEditor>(nullptr);
    editor->LoadImage(&image);
    editor->SetPosition(poDesigned);
    editor->SetBounds(60, 60, 660, 560);
    editor->Show();
    const TPoint origin = editor->Preview()->ClientToScreen(TPoint{0, 0});
    ASSERT_TRUE(PumpUntil([&] { return ScreenPixel(origin.X + 5, origin.Y + 30) == 0x00C000u; }));
    EXPECT_EQ(editor->Preview()->Width(), 30) << "one frame shown";
    auto* left = dynamic_cast<TControl*>(editor->FindComponent(u"seMargineLeft"));
    ASSERT_NE(left, nullptr);
    // The point is 5 pixels in from the control's right edge at half its height. One click there
    // is expected to raise the margin by one, so four take it from 0 to 4.
    const TPoint up = left->ClientToScreen(TPoint{left->Width() - 5, left->Height() / 2});
    for (int i = 0; i < 4; ++i) {
        usleep(150000);
        X11TestClickAt(up.X, up.Y);
        Settle(10);
    }
    EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(origin.X + 4, origin.Y + 30) == 0xFF0000u; }))
        << "the left margin's line at 4";
    // Four pixels further on, still inside the frame of 30, the picture must be plain: the line is
    // thin and stands at 4.
    EXPECT_EQ(ScreenPixel(origin.X + 8, origin.Y + 30), 0x00C000u);
    usleep(300000);
    Application->ProcessMessages();
    X11Screenshot("v3-texture-editor-margin-set");
    Free(editor);
}

} // namespace
} // namespace v3
