// The texture editor and the resource manager on a real display. ctest runs
// them as the entry SkinEditorDialogsX11 on the display ORVO_TEST_DISPLAY
// names; by hand:
//   ORVO_BACKEND=x11 DISPLAY=:99 ORVO_SCREENSHOT_DIR=/tmp/shots
//   test_SkinEditor --gtest_filter='ORVOSEDialogsX11Test.*'
// (one command line). Elsewhere they skip.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Core/ORVO.Core.Config.h"
#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Base/NUX.Threading.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/Base/NUX.Utils.Shell.h"
#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "NUX/Controls/NUX.UI.Editors.Spin.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Animation.h"
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Forms.h"
#include "NUX/UI/NUX.UI.Groups.h"
#include "NUX/UI/NUX.UI.PopupMenu.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.Localizations.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.ResourceManager.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.TextureEditor.h"
#include "SkinEditor/ORVOSE.ImagePreview.h"
#include "SkinEngine/Runtime/PYX.Graphics.h"
#include "NUX/Controls/NUX.UI.TreeList.h"
#include "SkinEngine/Document/PYX.Skins.h"
#include "SkinEngine/Runtime/PYX.Manager.Classes.h"
#include "SkinEngine/Runtime/PYX.Manager.Theme.h"
#include "platform/os/Sync.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Messages.h"
#include "platform/win/x11/X11Backend.h"
#include "tests/support/X11TestSupport.h"
#include "tests/support/TestFolder.h"

namespace {

// Four frames side by side, each a coloured block with a dark border, so
// margins show when the texture is stretched.
UnicodeString WriteDialogsX11Strip(const TTestFolder& AFolder)
{
    // At 400 by 100 pixels the strip holds four square frames of 100. Nothing here sets a frame
    // count, so the four frames the editor test expects have to come from loading the file.
    const Integer w = 400, h = 100;
    const TRGBQuad colours[] = {{0x30, 0x30, 0xD0, 0xFF}, {0x30, 0xB0, 0x30, 0xFF}, {0xD0, 0x60, 0x30, 0xFF},
                                {0x90, 0x30, 0x90, 0xFF}};
    std::vector<TRGBQuad> bits(size_t(w * h));
    for (Integer y = 0; y < h; ++y)
        for (Integer x = 0; x < w; ++x) {
            // fx is the column inside the current frame, and x / 100 picks the frame: x = 250
            // gives fx = 50 in frame 2, painted with the third colour. Rows and columns 0 to 4 and
            // 95 to 99 are dark, a 5-pixel border that matches the margins set later in the
            // editor.
            const Integer fx = x % 100;
            const bool border = fx < 5 || fx >= 95 || y < 5 || y >= 95;
            bits[size_t(y * w + x)] = border ? TRGBQuad{0x20, 0x20, 0x20, 0xFF} : colours[x / 100];
        }
    TNUXSkinImage image;
    image.LoadFromBits(bits.data(), w, h);
    const UnicodeString name = AFolder.Path("button.png");
    ORVOSESaveImageAsPNGFile(&image, name);
    return name;
}

// The button's texture as the control draws it: stretched over its bounds.
class TDialogsX11TextureHost {
public:
    // The texture is borrowed and must outlive this host, whose paint handler keeps using it. Form
    // has no owner and is freed by the destructor; Panel is owned by Form and goes with it.
    explicit TDialogsX11TextureHost(TPYXTexture* ATexture) : FTexture(ATexture)
    {
        Form = New<TForm>(nullptr, 0);
        Form->SetCaption(u"Skin window");
        Form->SetPosition(poDesigned);
        Form->SetBounds(40, 40, 320, 140);
        Panel = New<TNUXPanel>(Form);
        Panel->SetParent(Form);
        Panel->SetBounds(20, 20, 240, 60);
        Panel->SetOnPaint(TNotifyEvent(this, &TDialogsX11TextureHost::PaintTexture));
        Form->Show();
    }
    ~TDialogsX11TextureHost() { Free(Form); }
    void PaintTexture(TObject*)
    {
        // The texture is empty until the editor has applied a picture, so the first screenshot
        // shows a bare panel. It is looked at afresh on each paint, which is why invalidating the
        // panel is enough to show the new picture.
        if (!FTexture->Empty())
            FTexture->Draw(Panel->Canvas()->Handle(), Panel->ClientRect(), 0);
    }

    TForm* Form;
    TNUXPanel* Panel;

private:
    TPYXTexture* FTexture;
};

class ORVOSEDialogsX11Test : public testing::Test {
protected:
    void SetUp() override
    {
        // A skip here leaves SetUp before a unit is started, yet gtest still calls TearDown, which
        // therefore has to check for itself whether there is anything to undo.
        ORVO_SKIP_WITHOUT_X11();
        StartUnits({&X11Unit, &FormsUnit, &NUXUtilsCommonUnit, &NUXClassesMessageWindowUnit, &NUXClassesTimerUnit,
                    &NUXThreadingUnit, &NUXObjectLinksUnit, &NUXUIResourcesUnit, &NUXUIAnimationUnit,
                    &NUXUIBaseControlsUnit, &NUXUIFormsUnit, &NUXUtilsShellUnit, &NUXMUIUnit, &NUXUIPopupMenuUnit,
                    &NUXUIButtonsUnit, &NUXUIDialogsUnit, &PYXGraphicsUnit});
        CoreConfigInitialize(Folder.Dir());
        Theme = New<TPYXSkinTheme>(nullptr);
        SetActiveSkinTheme(Theme);
        Script.Install();
    }
    void TearDown() override
    {
        if (!IsUnitStarted(&X11Unit))
            return;
        // The idle handler is cleared first, so that nothing runs on idle while the rest is taken
        // down. The theme stops being the active one before it is freed, so that no freed theme
        // stays registered.
        Application->SetOnIdle({});
        SetActiveSkinTheme(nullptr);
        Free(Theme);
        CoreConfigFinalize();
        StopUnits();
    }

    TTestFolder Folder;
    TPYXSkinTheme* Theme = nullptr;
    TX11TestScript Script;
};

TEST_F(ORVOSEDialogsX11Test, TheTextureEditorLoadsAStripTakesAMarginDragAndAppliesIt)
{
    // This has to be declared before host: locals are destroyed in reverse order, so the window
    // that paints the texture is gone before the texture is.
    TPYXObjectPtr<TPYXTexture> button(New<TPYXTexture>(Theme));
    TDialogsX11TextureHost host(button.get());
    const UnicodeString strip = WriteDialogsX11Strip(Folder);
    TORVOSETextureEditorForm* editor = nullptr;
    Integer framesBeforeApply = 0, marginAfterDrag = -1;
    for (int i = 0; i < 20; ++i) {
        Application->ProcessMessages();
        Sleep(10);
    }
    X11Screenshot("texture-before");
    // The steps must be in place before Execute, which stays in the dialog while they run. They
    // capture the locals by reference, which holds because Execute returns before those go out of
    // scope. A step that returns false is tried again.
    Script.Steps = {
        [&] {
            editor = dynamic_cast<TORVOSETextureEditorForm*>(Screen->ActiveForm());
            if (!editor || !editor->Visible())
                return false;
            editor->LoadImageFile(strip);
            framesBeforeApply = editor->CurrentImage()->FrameCount();
            return true;
        },
        [&] {
            X11Screenshot("texture-editor-loaded");
            // The left margin line through the preview's window, as the mouse drags it.
            HWND preview = editor->siPreview->Handle();
            // Posted messages wait in the queue until this step has returned, so their result is
            // read in the next one. Press at x = 1 and release at x = 6 lie 6 - 1 = 5 pixels
            // apart, the left margin expected there.
            PostMessage(preview, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 50));
            PostMessage(preview, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(4, 50));
            PostMessage(preview, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(6, 50));
            PostMessage(preview, WM_LBUTTONUP, 0, MAKELPARAM(6, 50));
            return true;
        },
        [&] {
            marginAfterDrag = editor->CurrentImage()->Margins().Left;
            // Another value means the drag has not been handled yet, so the step is repeated.
            // marginAfterDrag keeps the last value seen, and the check after Execute reports it.
            if (marginAfterDrag != 5)
                return false;
            editor->seMargineRight->SetValue(5);
            editor->seMargineTop->SetValue(5);
            editor->seMargineBottom->SetValue(5);
            return true;
        },
        [&] {
            X11Screenshot("texture-editor-margin");
            editor->btnOk->Click();
            return true;
        },
    };
    EXPECT_TRUE(TORVOSETextureEditorForm::Execute(button.get()));
    EXPECT_FALSE(Script.RanOut);
    EXPECT_EQ(framesBeforeApply, 4);
    EXPECT_EQ(marginAfterDrag, 5);
    EXPECT_EQ(button->FrameCount(), 4);
    EXPECT_EQ(button->Image()->Margins(), (TRect{5, 5, 5, 5}));
    host.Panel->Invalidate();
    for (int i = 0; i < 20; ++i) {
        Application->ProcessMessages();
        Sleep(10);
    }
    X11Screenshot("texture-after");
}

TEST_F(ORVOSEDialogsX11Test, TheResourceManagerListsTheThemeByClass)
{
    // Two colours, one set of margins, one texture and one remap make five resources. The list's
    // root is expected to have one child for each of them, the remap included.
    Theme->Items()->AddColor(u"Skin.Accent", clRed)->SetValue(0xFFCC3344);
    Theme->Items()->GetResource(u"Skin.Accent")->SetDescription(u"Buttons and links");
    Theme->Items()->AddColor(u"Skin.Background", clBlack)->SetValue(0xFF202428);
    Theme->Items()->AddMargins(u"Skin.Padding", {4, 4, 4, 4});
    auto* texture = static_cast<TPYXTexture*>(Theme->Items()->Add(u"Skin.Button", TPYXTexture::StaticClass()));
    texture->ImportFromImageFile(WriteDialogsX11Strip(Folder), 96);
    Theme->Items()->AddRemap(u"Skin.Link", u"Skin.Accent", TNUXResourceColor::StaticClass());
    Integer rows = 0;
    Script.Steps = {[&] {
        auto* form = dynamic_cast<TORVOSEResourceManagerForm*>(Screen->ActiveForm());
        if (!form || !form->Visible())
            return false;
        rows = form->tlResources->RootNode()->ChildrenCount();
        X11Screenshot("resource-manager");
        form->btnClose->Click();
        return true;
    }};
    TORVOSEResourceManagerForm::Execute(0);
    EXPECT_FALSE(Script.RanOut);
    EXPECT_EQ(rows, 5);
}

TEST_F(ORVOSEDialogsX11Test, TheLocalizationsEditorShowsALanguagePerColumn)
{
    struct TSkin : IORVOSESkinLocalizations {
        TPYXCustomLocalizations* CustomLocalizations() override { return &Localizations; }
        std::vector<UnicodeString> LanguageNames() override { return {u"English.lng", u"German.lng"}; }
        void Relocalize() override {}
        TPYXCustomLocalizations Localizations;
    } skin;
    skin.Localizations.Add(u"English")->WriteString(u"SkinCustoms", u"1", u"Play");
    skin.Localizations.Add(u"German")->WriteString(u"SkinCustoms", u"1", u"Spielen");
    SetORVOSESkinLocalizations(&skin);
    // Unlike the two dialogs above, this one does not block: the test goes on with Instance
    // straight away and pumps the messages itself instead of using the script.
    TORVOSELocalizationsEditorDialog::Execute(0);
    TORVOSELocalizationsEditorDialog* dialog = TORVOSELocalizationsEditorDialog::Instance();
    ASSERT_NE(dialog, nullptr);
    dialog->AddLanguage(u"Russian");
    for (int i = 0; i < 40; ++i) {
        Application->ProcessMessages();
        Sleep(10);
    }
    X11Screenshot("localizations");
    EXPECT_EQ(dialog->tlTable->Columns()->Count(), 4);
    // The skin is a local object that the dialog may still reach through the registered pointer.
    // So the dialog goes first, then the registration, and the skin last, at the end of the test.
    Free(dialog);
    SetORVOSESkinLocalizations(nullptr);
}

} // namespace
