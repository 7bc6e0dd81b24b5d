// The editor's pieces on a real display: one control's look copied onto
// another through the X11 clipboard (which another client sees offering
// the editor's format), a clone 8 pixels right and down, and the palette,
// rulers and magnifier on a form for a person to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/ScreenPixel.h"
#include "tests/support/TestFolder.h"
#include "tests/version3/Controls/ControlsX11Support.h"
#include "tests/version3/SkinEngine/PYX.SceneTestSupport.h"
#include "tests/version3/SkinEditor/ORVOSE.SkinControlTestSupport.h"
#include "version3/SkinEditor/ORVOSE.ComponentPalette.h"
#include "version3/SkinEditor/ORVOSE.CopyPaste.h"
#include "version3/SkinEditor/ORVOSE.DesktopTabs.h"
#include "version3/SkinEditor/ORVOSE.Editing.h"
#include "version3/SkinEditor/ORVOSE.Magnifier.h"
#include "version3/SkinEditor/ORVOSE.Rulers.h"
#include "version3/SkinEngine/PYX.Controls.Animation.h"
#include "version3/SkinEngine/PYX.Scene.Controller.h"

namespace v3 {
namespace {

// TRGBQuad lists blue, green, red and alpha, so this is red 0x40, green 0xC0 and blue 0x20: an
// opaque green.
constexpr TRGBQuad CopiedColor{0x20, 0xC0, 0x40, 255};

uint32_t Rgb(TRGBQuad AColor)
{
    // Packs the colour as 0xRRGGBB without alpha, the form the screen pixels are compared in.
    // CopiedColor becomes 0x40C020.
    return uint32_t(AColor.rgbRed) << 16 | uint32_t(AColor.rgbGreen) << 8 | AColor.rgbBlue;
}

void SettleEditor()
{
    // Window events and repaints arrive from the X server with a delay, so messages are pumped for
    // at least 300 ms (30 x 10) instead of once.
    for (int i = 0; i < 30; ++i) {
        Application->ProcessMessages();
        Sleep(10);
    }
}

// What another X client reads of the clipboard's targets; this process
// answers it, so it pumps meanwhile.
std::string ClipboardTargets()
{
    const TTestFolder folder("orvo3se-clipboard");
    const std::string file = folder.Native("targets");
    // The command runs in the background because this process owns the clipboard and must answer
    // xclip's request while it waits. Output goes to a .part file that is renamed when done, so
    // the poll below never reads half a list. The rename also happens when xclip fails or times
    // out after 5 seconds, so the wait still ends.
    const std::string command = "(timeout 5 xclip -selection clipboard -t TARGETS -o > '" + file + ".part' 2>/dev/null; mv '" +
                                file + ".part' '" + file + "') &";
    if (std::system(command.c_str()) != 0)
        return {};
    std::string out;
    // The file's existence is the signal that xclip has finished; until then each round returns
    // false and messages keep flowing.
    PumpUntil([&] {
        std::ifstream in(file);
        if (!in)
            return false;
        out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return true;
    });
    return out;
}

class ORVOSEEditorX11Test : public TV3ControlsX11Test {
protected:
    void SetUp() override
    {
        TV3ControlsX11Test::SetUp();
        // A skip inside the base SetUp returns only from that method, so it has to be asked for
        // here before any unit is started.
        if (IsSkipped())
            return;
        StartUnits({&PYXSkinsUnit, &PYXBindingUnit, &PYXLayoutUnit, &PYXControlsUnit, &PYXFormsPlacementUnit,
                    &PYXSceneControllerUnit, &PYXManagerUnit});
        RegisterClass(TPYXScene::StaticClass());
        // Saved before ConfigureSkinEngine replaces the list.
        SavedFormats = SkinManager()->Formats();
        ConfigureSkinEngine();
        PYXLayoutServices().ControlOwner = [] { return static_cast<TComponent*>(SkinEngineManager()->GetMainForm()); };
        BuildTestSkin(nullptr);
        Main = SkinEngineManager()->FindForm(u"Main");
        Main->SetBounds(300, 300, 320, 160);
        Main->Show();
        SkinEngineManager()->FindForm(u"List")->Show();
        // Both forms must be mapped and painted before a test reads screen pixels.
        SettleEditor();
    }
    void TearDown() override
    {
        // TearDown also runs after a skipped SetUp, when the manager was never started and there
        // is nothing to undo.
        if (IsUnitStarted(&PYXManagerUnit)) {
            SkinEngineManager()->UnloadSkin();
            PYXLayoutServices().ControlOwner = nullptr;
            SkinManager()->Formats() = SavedFormats;
            SetDefaultSkinImageAlphaFormat(iafDefault);
            UnRegisterClass(TPYXScene::StaticClass());
        }
        TV3ControlsX11Test::TearDown();
    }
    TPYXForm* Main = nullptr;
    TPYXSkinFormatList SavedFormats;
};

TEST_F(ORVOSEEditorX11Test, ALookCopiedThroughTheX11ClipboardShowsOnAnotherControl)
{
    TPYXControl* play = FindSkinControl(u"Body", u"Play");
    TPYXControl* add = FindSkinControl(u"Items", u"Add");
    ASSERT_TRUE(play && add);
    // Gives Play a colour that can be recognised on the screen, before its look is copied.
    FillTestImage(play->Skin(), 3, {40, 30}, CopiedColor);
    ASSERT_TRUE(TORVOSEClipboardHelper::Copy(play));
    // Asked for after the copy, so the list is what this process offers as the clipboard's owner.
    const std::string targets = ClipboardTargets();
    EXPECT_NE(targets.find("ORVOSEOBJ"), std::string::npos) << targets;
    ASSERT_TRUE(TORVOSEClipboardHelper::CanPaste(add));
    UnicodeString reason;
    ASSERT_TRUE(TORVOSEClipboardHelper::Paste(add, reason));
    add->Invalidate();
    SettleEditor();
    X11Screenshot("v3-editor-pasted-look");
    TPYXForm* list = SkinEngineManager()->FindForm(u"List");
    // Screen positions are the form's corner plus an offset inside the control. For Main, placed
    // at (300, 300), the pixel read is (325, 325).
    EXPECT_EQ(ScreenPixel(list->Left() + 15, list->Top() + 15), Rgb(CopiedColor)) << "Add shows Play's look";
    EXPECT_EQ(ScreenPixel(Main->Left() + 25, Main->Top() + 25), Rgb(CopiedColor)) << "Play keeps it";
}

TEST_F(ORVOSEEditorX11Test, ACloneLandsEightPixelsRightAndDown)
{
    auto* palette = New<TORVOSEComponentBar>(nullptr);
    // One button of Play's class is enough, because cloning needs the exact class in the palette.
    palette->AddComponentInfo(TORVOSEComponentButtonInfo::Class(), 0);
    TPYXControl* play = FindSkinControl(u"Body", u"Play");
    FillTestImage(play->Skin(), 3, {40, 30}, CopiedColor);
    TPYXControl* clone = TORVOSECloneHelper::Clone(play, palette, true);
    ASSERT_NE(clone, nullptr);
    clone->Invalidate();
    SettleEditor();
    X11Screenshot("v3-editor-clone");
    // The clone is painted over Play, 8 pixels on: its far corner shows
    // where Play's area ends.
    const TRect r = clone->Bounds();
    EXPECT_EQ(r.Left, play->Bounds().Left + 8);
    EXPECT_EQ(r.Top, play->Bounds().Top + 8);
    // Three pixels inside the clone's far corner is already beyond Play, which ends 8 pixels
    // earlier: were Play's edge at 50, the clone's would be 58 and the probe at 55. Two pixels
    // past the clone, the colour must be gone.
    EXPECT_EQ(ScreenPixel(Main->Left() + r.Right - 3, Main->Top() + r.Bottom - 3), Rgb(CopiedColor));
    EXPECT_NE(ScreenPixel(Main->Left() + r.Right + 2, Main->Top() + r.Bottom + 2), Rgb(CopiedColor));
    Free(palette);
}

TEST_F(ORVOSEEditorX11Test, ThePaletteRulersTabsAndMagnifierOnAForm)
{
    // The form has no owner but owns the pieces created below, so freeing it at the end frees them
    // too.
    auto* form = New<TForm>(nullptr, 0);
    form->SetBounds(700, 200, 760, 260);
    form->SetCaption(u"Editor pieces");
    auto* palette = New<TORVOSEComponentBar>(form);
    palette->SetParent(form);
    palette->SetBounds(0, 0, 760, 40);
    for (const TORVOSEComponentPaletteEntry& entry : ORVOSEComponentPaletteEntries())
        palette->AddComponentInfo(entry.Info, entry.Group);
    auto* tabs = New<TORVOSEDesktopTabs>(form);
    tabs->SetParent(form);
    tabs->SetBounds(0, 40, 760, 30);
    tabs->Tabs()->AddTab(u"Main", Main);
    // A tab may be added without a control behind it.
    tabs->Tabs()->AddTab(u"A second master form", nullptr);
    auto* ruler = New<TORVOSERuler>(form);
    ruler->SetParent(form);
    ruler->SetBounds(0, 70, 500, 21);
    ruler->SetRulerState({20, 400, 40, 60, 150});
    auto* zoom = New<TORVOSEZoom>(form);
    zoom->SetParent(form);
    zoom->SetBounds(510, 70, 240, 180);
    zoom->SetZoom(10);
    zoom->SetShowCells(true);
    zoom->SetCellColor(TColor(0x404040));
    form->Show();
    SettleEditor();
    // Hovering the button, pressed and released: it stays pending.
    const TRect button = palette->Item(1)->ButtonRect();
    // The click goes to the middle of the button's width and to half the height of the 40-pixel
    // bar, converted to screen coordinates for xdotool.
    const TPoint p = palette->ClientToScreen(TPoint{(button.Left + button.Right) / 2, 20});
    // xdotool moves the real pointer and waits 0.2 seconds before the click, so that the move
    // comes first and the bar sees the pointer hovering.
    const std::string click =
        "xdotool mousemove " + std::to_string(p.X) + " " + std::to_string(p.Y) + " sleep 0.2 click 1";
    // The call blocks until xdotool is done, so the events wait in the queue until the next line
    // pumps them.
    ASSERT_EQ(std::system(click.c_str()), 0);
    SettleEditor();
    EXPECT_EQ(palette->Pending(), palette->Item(1));
    // The magnifier around the pointer: over the palette now.
    Sleep(100);
    SettleEditor();
    X11Screenshot("v3-editor-pieces");
    Free(form);
}

} // namespace
} // namespace v3
