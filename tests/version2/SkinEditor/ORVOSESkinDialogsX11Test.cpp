// The editor's dialogs on a real display, each looked at in a screenshot;
// the hint preview is read back from the screen.
// ctest runs it as part of V2SkinEditorX11; elsewhere it skips.
#include <gtest/gtest.h>

#include "tests/version2/SkinEditor/ElementsTestSupport.h"
#include "tests/version2/Toolkit/DrelvoX11TestSupport.h"
#include "version2/SkinEditor/ORVOSEFontEditor.h"
#include "version2/SkinEditor/ORVOSESkinColors.h"
#include "version2/SkinEditor/ORVOSESkinDialogs.h"
#include "version2/SkinEditor/ORVOSESkinFonts.h"
#include "version2/Toolkit/DrelvoContainers.h"
#include "version2/Toolkit/DrelvoCtrlsEx.h"
#include "version2/Toolkit/DrelvoEngine.h"

namespace v2 {
namespace {

class V2SkinDialogsX11Test : public TDrelvoX11Test {
protected:
    void SetUp() override
    {
        TDrelvoX11Test::SetUp();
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

} // namespace
} // namespace v2
