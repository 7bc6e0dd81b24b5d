// The editor's main window on a real display, driven with xdotool as a
// user would: a project in a folder with a blank in its name opens from the
// startup dialog, a button dropped from the palette and moved with the keys, a handle drag
// cancelled with Esc, a rename, a save with its backup, a restart that
// reopens the project, a build; an older package opened from the startup
// dialog; and the window and the about box for a person to look at (the
// screenshots ORVO_SCREENSHOT_DIR keeps). Runs with ORVO_BACKEND=x11 on the
// display ORVO_TEST_DISPLAY names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/classes/Units.h"
#include "platform/os/Files.h"
#include "platform/rtl/Format.h"
#include "platform/vcl/Forms.h"
#include "platform/win/x11/X11Backend.h"
#include "tests/support/DialogScript.h"
#include "tests/support/TestData.h"
#include "tests/support/TestFolder.h"
#include "tests/support/X11TestSupport.h"
#include "tests/version3/SkinEditor/ORVOSE.SkinControlTestSupport.h"
#include "version3/Bridge/Bridge.Desktop.h"
#include "version3/Controls/NUX.Buttons.h"
#include "version3/Controls/NUX.Labels.h"
#include "version3/NUX/NUX.MUI.h"
#include "version3/Services/Core/ORVO.Core.Config.h"
#include "version3/Services/Core/ORVOErrorDialog.h"
#include "version3/SkinEditor/ORVOSE.About.h"
#include "version3/SkinEditor/ORVOSE.ComponentPalette.h"
#include "version3/SkinEditor/ORVOSE.DesignDesktop.Selection.h"
#include "version3/SkinEditor/ORVOSE.DesignDesktop.h"
#include "version3/SkinEditor/ORVOSE.MainForm.h"
#include "version3/SkinEditor/ORVOSE.NewProjectDialog.h"
#include "version3/SkinEditor/ORVOSE.Program.h"
#include "version3/SkinEditor/ORVOSE.PropertyEditors.h"
#include "version3/SkinEngine/PYX.Controls.Buttons.h"
#include "version3/SkinEngine/PYX.Layout.Container.h"
#include "version3/SkinEngine/PYX.Manager.h"

namespace v3 {
namespace {

TTestFolder* Profile = nullptr;
const TUnit TestProfileUnit = {"test profile", [] { CoreConfigInitialize(Profile->Dir(), {}, -1); },
                               [] { CoreFinalize(); }};

void Settle()
{
    for (int i = 0; i < 40; ++i) {
        Application->ProcessMessages();
        Sleep(10);
    }
}

void Xdotool(const std::string& AArguments)
{
    const std::string command = "xdotool " + AArguments;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    Settle();
}

std::string At(const TPoint& P) { return std::to_string(P.X) + " " + std::to_string(P.Y); }

TPoint ScreenCentre(TControl* AControl)
{
    return AControl->ClientToScreen(TPoint{AControl->Width() / 2, AControl->Height() / 2});
}

// "L,T,R,B" of the place label.
TRect PlaceOf(const UnicodeString& ACaption)
{
    TRect r{};
    std::sscanf(StringToUtf8(ACaption).c_str(), "%d,%d,%d,%d", &r.Left, &r.Top, &r.Right, &r.Bottom);
    return r;
}

class ORVOSEMainFormX11Test : public testing::Test {
protected:
    void SetUp() override
    {
        ORVO_SKIP_WITHOUT_X11();
        Profile = &Folder;
        Start();
        CoreConfigFile()->WriteString(u"SkinEditor", u"Language", u"English.lng");
    }
    void Start()
    {
        StartUnits({&X11Unit, &FormsUnit});
        StartBridgeUnits();
        StartORVO3SEProgramUnits(TestProfileUnit);
        Application->SetOnIdle(TIdleEvent(&Script, &TDialogScript::Idle));
    }
    // The program ends (its settings written) and starts again.
    // As the program ends: the window, then what its last forms posted.
    void End()
    {
        FreeAndNil(Form);
        Settle();
    }
    void Restart()
    {
        End();
        Application->SetOnIdle({});
        StopUnits();
        Start();
    }
    void TearDown() override
    {
        if (!IsUnitStarted(&X11Unit))
            return;
        End();
        Application->SetOnIdle({});
        StopUnits();
        Profile = nullptr;
    }

    void Open()
    {
        Form = New<TORVOSEMainForm>(nullptr);
        Form->SetPosition(poDesigned);
        Form->SetBounds(20, 20, 1200, 860);
    }
    // Shown: the startup dialog opens AFile through its file dialog.
    void ShowAndOpenFromTheStartupDialog(const std::string& AFile)
    {
        Script.Steps = {[] {
                            auto* dialog = TDialogScript::Modal<TORVOSENewProjectDialog>();
                            ASSERT_TRUE(dialog);
                            X11Screenshot("v3-main-startup");
                            Xdotool("mousemove " + At(ScreenCentre(dialog->LoadFromFileButton())) +
                                    " sleep 0.2 click 1");
                        },
                        [&] {
                            Xdotool("sleep 0.3 type --delay 20 '" + AFile + "'");
                            Xdotool("key Return");
                        },
                        // The project's check may have findings to show.
                        [&] {
                            if (auto* findings = TDialogScript::Modal<TORVOErrorDialog>()) {
                                Findings = true;
                                findings->SetModalResult(mrOk);
                            }
                        }};
        Script.Next = 0;
        Form->Show();
        Settle();
        EXPECT_FALSE(Script.RanOut);
    }

    bool Findings = false;
    TTestFolder Folder{"orvo3se-main x11"};
    TDialogScript Script;
    TORVOSEMainForm* Form = nullptr;
};

TEST_F(ORVOSEMainFormX11Test, AProjectIsEditedSavedReopenedAndBuilt)
{
    std::filesystem::create_directories(Folder.Native("My Skins"));
    const std::string file = Folder.Native("My Skins/Skin One.ovk3proj");
    std::filesystem::copy_file(SourceFolder() + "/tests/data/skins/project-g3.ovk3proj", file);
    const UnicodeString path = Utf8ToString(file);

    Open();
    ShowAndOpenFromTheStartupDialog(file);
    ASSERT_EQ(Form->ProjectManager()->FileName(), path);
    TPYXForm* main = Form->DesignDesktop->CurrentForm();
    ASSERT_NE(main, nullptr) << "the active tab's form is on the desktop";
    EXPECT_EQ(main->Name(), u"ORVOMainForm");
    auto* container = dynamic_cast<TPYXLayoutContainer*>(dynamic_cast<TPYXScene*>(main)->Layout()->GetItem(0));
    ASSERT_TRUE(container);

    // A button from the palette, dropped into the form's container.
    TORVOSEComponentBarItem* item = Form->cbPalette->FindItemForClass(TPYXButton::StaticClass());
    ASSERT_TRUE(item);
    const TRect face = item->ButtonRect();
    Xdotool("mousemove " + At(Form->cbPalette->ClientToScreen(TPoint{(face.Left + face.Right) / 2,
                                                                     (face.Top + face.Bottom) / 2})) +
            " sleep 0.2 click 1");
    const TRect area = container->Bounds();
    Xdotool("mousemove " + At(main->ClientToScreen(TPoint{area.Left + 30, area.Top + 20})) + " sleep 0.2 click 1");
    auto* button = dynamic_cast<TPYXButton*>(Form->DesignDesktop->Selection());
    ASSERT_TRUE(button) << "the new button is selected";
    X11Screenshot("v3-main-window");

    // Two steps of Ctrl+Right move it ten pixels.
    const TRect bounds = button->Bounds();
    const TRect place = PlaceOf(Form->lbPlace->Caption());
    EXPECT_EQ(Form->lbSize->Caption(), Format(u"%d,%d", {bounds.Width(), bounds.Height()}));
    Xdotool("key ctrl+Right sleep 0.1 key ctrl+Right");
    EXPECT_EQ(PlaceOf(Form->lbPlace->Caption()).Left, place.Left + 10) << StringToUtf8(Form->lbPlace->Caption());
    EXPECT_EQ(button->Bounds().Left, bounds.Left + 10);
    const TRect moved = button->Bounds();

    // The right handle dragged out and Esc: the button stays as it was.
    TORVOSEDesignDesktopSelection* frame = Form->DesignDesktop->SelectionFrame();
    const TRect handle = frame->HandleRect(4);
    const TPoint grip = frame->ClientToScreen(TPoint{(handle.Left + handle.Right) / 2, (handle.Top + handle.Bottom) / 2});
    Xdotool("mousemove " + At(grip) + " sleep 0.2 mousedown 1 sleep 0.1 mousemove " + At({grip.X + 6, grip.Y}) +
            " sleep 0.1 mousemove " + At({grip.X + 20, grip.Y}) + " sleep 0.2");
    EXPECT_NE(button->Bounds(), moved) << "the drag resizes while it runs";
    Xdotool("key Escape sleep 0.1 mouseup 1");
    EXPECT_EQ(button->Bounds(), moved);

    // F2 renames through the name dialog.
    Script.Steps = {[] {
        ASSERT_TRUE(TDialogScript::Modal<TORVOSENamePropertyEditor>());
        Xdotool("key End");
        for (int i = 0; i < 20; ++i)
            Xdotool("key BackSpace");
        Xdotool("type --delay 20 ListToggle");
        Xdotool("key Return");
    }};
    Script.Next = 0;
    Xdotool("key F2");
    Settle();
    EXPECT_FALSE(Script.RanOut);
    EXPECT_EQ(button->Name(), u"ListToggle");

    // Ctrl+S saves, the file before it kept as the backup.
    Xdotool("key ctrl+s");
    EXPECT_TRUE(std::filesystem::exists(file + ".bak"));
    EXPECT_NE(std::filesystem::file_size(file), std::filesystem::file_size(file + ".bak"));

    // F9 builds beside the project.
    Xdotool("key F9");
    EXPECT_TRUE(std::filesystem::exists(Folder.Native("My Skins/Skin One.ovk3")));

    // A restart reopens the last project with the new name and place.
    const UnicodeString containerName = container->Name();
    Restart();
    Open();
    Form->Show();
    Settle();
    EXPECT_EQ(Form->ProjectManager()->FileName(), path);
    TPYXControl* reopened = FindSkinControl(containerName, u"ListToggle");
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->Bounds(), moved);

    // The about box over the window.
    bool shown = false;
    Script.Steps = {[&] {
        shown = TDialogScript::Modal<TORVOSEAbout>() != nullptr;
        X11Screenshot("v3-main-about");
        Xdotool("key Escape");
    }};
    Script.Next = 0;
    Form->acAbout->Execute();
    EXPECT_TRUE(shown);
}

TEST_F(ORVOSEMainFormX11Test, AnOlderPackageOpensFromTheStartupDialog)
{
    Open();
    ShowAndOpenFromTheStartupDialog(SourceFolder() + "/tests/data/skins/skin-p2.ovk2");
    EXPECT_TRUE(Form->ProjectManager()->IsLoaded());
    EXPECT_GT(SkinEngineManager()->Forms()->Count(), 0);
    X11Screenshot("v3-main-older-package");
}

} // namespace
} // namespace v3
