// The editor's dialogs on a real display, each looked at in a screenshot;
// the hint preview is read back from the screen.
// ctest runs it as part of V2SkinEditorX11; elsewhere it skips.
#include <gtest/gtest.h>

#include "tests/version2/SkinEditor/ElementsTestSupport.h"
#include "tests/version2/Toolkit/DrelvoX11TestSupport.h"
#include "version2/SkinEditor/ORVOSEFontEditor.h"
#include "version2/SkinEditor/ORVOSEFrames.h"
#include "version2/SkinEditor/ORVOSELayoutBox.h"
#include "version2/SkinEditor/ORVOSELayoutEditor.h"
#include "version2/SkinEditor/ORVOSESkinColors.h"
#include "version2/SkinEditor/ORVOSESkinDialogs.h"
#include "version2/SkinEditor/ORVOSESkinFonts.h"
#include "version2/SkinEditor/ORVOSETextureEditor.h"
#include "version2/SkinEditor/ORVOSEProperties.h"
#include "platform/vcl/ExtCtrls.h"
#include "version2/Toolkit/DrelvoContainers.h"
#include "version2/Toolkit/DrelvoCtrlsEx.h"
#include "version2/Toolkit/DrelvoEngine.h"
#include "version2/Toolkit/ORVOVirtualTreeView.h"

namespace v2 {
namespace {

// Each dialog goes through the same path: it is made, loaded with values chosen for the picture,
// handed to Look and freed before the next one. Look keeps the form on the screen until its paints
// have been handled, so pixel reads have to come after it and before the form is freed. Colours
// are checked by mapping a control's client point to screen coordinates. The second test builds a
// layout box with three named panels and opens the layout editor on it.
class V2SkinDialogsX11Test : public TDrelvoX11Test {
protected:
    void SetUp() override
    {
        TDrelvoX11Test::SetUp();
        // A skip in the base SetUp only returns from that function, so this one still runs on and
        // must not start the units without a display.
        if (!IsSkipped())
            StartUnits({&DrelvoEngineUnit, &ORVOSkinRuntimeUnit, &ORVO2SkinElementsUnit, &ORVOSEDesignerUnit});
    }
    // Shown until painted, then photographed.
    static void Look(TForm* AForm, const char* AName)
    {
        AForm->SetPosition(poDesigned);
        AForm->SetLeft(60);
        AForm->SetTop(60);
        AForm->Show();
        ASSERT_TRUE(PumpUntil([&] { return AForm->Visible() && AForm->HandleAllocated(); }));
        // Thirty rounds of 10 ms give the form at least 300 ms to handle its paints before the
        // picture is taken.
        for (Integer i = 0; i < 30; ++i) {
            Application->ProcessMessages();
            usleep(10000);
        }
        X11Screenshot(AName);
    }
};

TEST_F(V2SkinDialogsX11Test, EachDialogIsShownWhole)
{
    auto* colors = New<TORVOSESkinColors>(Application);
    TORVOSESkinColorValues values;
    // TColor holds red in its lowest byte, while ScreenPixel gives it in the highest, so this
    // 0x0000FF is expected below as 0xFF0000. Green is 0x00FF00 either way.
    values[scInfoBorderColor] = TColor(0x0000FF);
    values[scInfoHintColor] = TColor(0x00FF00);
    values[scHintColor] = TColor(0x00FF00);
    colors->LoadColors(values);
    Look(colors, "v2-skin-colors");
    TDrelvoPanel* hint = colors->HintPreview();
    const TPoint corner = hint->ClientToScreen(TPoint{0, 0});
    EXPECT_EQ(ScreenPixel(corner.X, corner.Y), 0xFF0000u) << "the solid border";
    EXPECT_EQ(ScreenPixel(corner.X + 2, corner.Y + 2), 0x00FF00u) << "the content";
    Free(colors);

    EmbeddedFonts()->Add(u"fonts/Display.ttf", "x");
    EmbeddedFonts()->Add(u"Body.ttf", "y");
    auto* fonts = New<TORVOSESkinFontsForm>(Application);
    Look(fonts, "v2-embedded-fonts");
    Free(fonts);
    EmbeddedFonts()->Clear();

    auto* editor = New<TORVOFontPropertyEditor>(nullptr);
    TFont font;
    StrToFont(u"Tahoma,255,16,2", &font);
    editor->LoadFont(&font);
    Look(editor, "v2-font-editor");
    Free(editor);

    auto* colorOnly = New<TORVOFontPropertyEditor>(nullptr);
    colorOnly->LoadFont(&font);
    colorOnly->SetColorOnly();
    Look(colorOnly, "v2-color-editor");
    Free(colorOnly);

    TORVOTexture picture;
    FillTexture(&picture, 120, 60, TColor(0x00C000));
    TORVOSETextureProperty texture(u"Skin", &picture, tpoViewParams | tpoTileParams | tpoMargins, nullptr);
    // The left margin 20 puts a guide at x = 20 and the top margin 10 one at y = 10. The tile span
    // starts at 40, so its frame begins at x = 40. The first three sampled points lie on one of
    // these each, and (10, 30) lies on none.
    texture.Margins = {20, 10, 20, 10};
    texture.TileSpans = {40, 20, 0, 0};
    auto* bitmapEditor = New<TORVOBitmapProperty>(nullptr);
    bitmapEditor->LoadTextureProperty(&texture);
    Look(bitmapEditor, "v2-texture-editor");
    const TPoint origin = bitmapEditor->Image()->ClientToScreen(TPoint{0, 0});
    EXPECT_EQ(ScreenPixel(origin.X + 20, origin.Y + 30), 0xFF0000u) << "the left margin guide";
    EXPECT_EQ(ScreenPixel(origin.X + 30, origin.Y + 10), 0xFF0000u) << "the top margin guide";
    EXPECT_EQ(ScreenPixel(origin.X + 40, origin.Y + 30), 0xFF0000u) << "the tile span's frame";
    EXPECT_EQ(ScreenPixel(origin.X + 10, origin.Y + 30), 0x00C000u) << "the picture";
    Free(bitmapEditor);

    TORVOSEModeActions actions;
    actions.History = {u"/skins/one.ovk2"};
    auto* mode = New<TORVOSEModeForm>(Application, actions);
    Look(mode, "v2-skin-mode");
    Free(mode);

    auto* info = New<TORVOSESkinInfoForm>(Application);
    Look(info, "v2-skin-info");
    Free(info);

    auto* aio = New<TORVOSEAllInOneSettingsForm>(Application);
    aio->LoadSettings({320, 240, true, false});
    Look(aio, "v2-all-in-one");
    Free(aio);

    auto* about = New<TORVOSEAbout>(Application);
    Look(about, "v2-about");
    Free(about);
}

TEST_F(V2SkinDialogsX11Test, TheLayoutEditorShowsTheTreeAndTheCopy)
{
    auto* host = New<TForm>(nullptr);
    auto* box = New<TORVOSELayoutBox>(host);
    box->SetName(u"MainLayoutBox");
    box->SetParent(host);
    box->FriendlyTitle = u"Main Window";
    // The layout refers to its controls by name, so the panels get their names and their parent
    // before LoadLayout runs.
    for (const char16_t* name : {u"TopPanel", u"LeftPanel", u"MainFrame"}) {
        auto* panel = New<TORVOSEPanel>(box);
        panel->SetName(name);
        panel->SetParent(box);
    }
    box->LoadLayout(R"(<layout><item Align="top" Control="TopPanel"/><item Align="left" Control="LeftPanel"/>)"
                    R"(<item Align="client" Control="MainFrame"/></layout>)");
    auto* editor = New<TORVOSELayoutEditForm>(Application);
    editor->Edit(box);
    // The items keep the layout's order: TopPanel is child 0, LeftPanel child 1.
    TORVOVirtualTreeViewNode* left = editor->TreeView()->Root()->Children(0)->Children(0)->Children(1);
    // The button states checked below go with this selection: it is a control's item, not a
    // container, so there is no container to remove.
    editor->TreeView()->Select(left);
    Look(editor, "v2-layout-editor");
    EXPECT_EQ(left->Text(), u"LeftPanel");
    EXPECT_TRUE(editor->AddContainerButton()->Enabled());
    EXPECT_FALSE(editor->RemoveContainerButton()->Enabled());
    // The editor goes first, since the box it was opened on belongs to the host.
    Free(editor);
    Free(host);
}

} // namespace
} // namespace v2
