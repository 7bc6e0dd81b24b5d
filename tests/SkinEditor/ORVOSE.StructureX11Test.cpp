// The component palette, the desktop tabs and the structure tree on a real
// display, and the clipboard data as another program reads them. ctest runs
// them as the entry SkinEditorX11; by hand:
//   ORVO_BACKEND=x11 DISPLAY=:99 ORVO_SCREENSHOT_DIR=/tmp/shots
//   test_SkinEditor --gtest_filter='ORVOSEStructureX11Test.*'
// (one command line). Elsewhere they skip.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Base/NUX.Threading.h"
#include "NUX/Base/NUX.Utils.Clipboard.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/UI/NUX.UI.Animation.h"
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "NUX/UI/NUX.UI.Forms.h"
#include "NUX/UI/NUX.UI.PopupMenu.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "SkinEditor/ORVOSE.CopyPaste.h"
#include "SkinEditor/ORVOSE.EditorControls.h"
#include "SkinEditor/ORVOSE.StructureTree.h"
#include "SkinEngine/Controls/PYX.Controls.Buttons.h"
#include "SkinEngine/Controls/PYX.Controls.Standalone.h"
#include "SkinEngine/Runtime/PYX.Graphics.h"
#include "SkinEngine/Runtime/PYX.Layout.Container.h"
#include "SkinEngine/Runtime/PYX.Layout.DockSite.h"
#include "SkinEngine/Runtime/PYX.Scene.h"
#include "platform/vcl/Forms.h"
#include "platform/win/x11/X11Backend.h"
#include "tests/support/ScreenPixel.h"
#include "tests/support/X11TestSupport.h"

// The environment handed to the spawned reader, which needs DISPLAY from it to find the same X
// server.
extern char** environ;

namespace {

// Lets the window system catch up for about ms milliseconds.
void StructurePump(int AMilliseconds)
{
    // One round per full 10 ms: 600 gives 60 rounds, and a value below 10 gives none, so no
    // messages are handled.
    for (int i = 0; i < AMilliseconds / 10; ++i) {
        Application->ProcessMessages();
        usleep(10000);
    }
}

class ORVOSEStructureX11Test : public testing::Test {
protected:
    void SetUp() override
    {
        // Leaves SetUp before any unit is started. TearDown still runs after a skip and has to
        // cope with that.
        ORVO_SKIP_WITHOUT_X11();
        StartUnits({&X11Unit, &FormsUnit, &NUXUtilsCommonUnit, &NUXClassesMessageWindowUnit, &NUXClassesTimerUnit,
                    &NUXThreadingUnit, &NUXObjectLinksUnit, &NUXUIResourcesUnit, &NUXUIAnimationUnit,
                    &NUXUIBaseControlsUnit, &NUXUIFormsUnit, &NUXUIPopupMenuUnit, &NUXUtilsClipboardUnit,
                    &NUXUITabControlUnit, &PYXGraphicsUnit, &PYXBindingUnit, &PYXLayoutUnit, &PYXControlsUnit,
                    &PYXLayoutContainerUnit, &PYXSceneUnit, &PYXLayoutDockSiteUnit});
    }
    void TearDown() override
    {
        // After a skip nothing was started or created, so there is nothing to undo.
        if (!IsUnitStarted(&X11Unit))
            return;
        // The window goes first because its tabs and tree refer to the skin forms; the units stop
        // last, when no object needs them any more.
        Free(Window);
        Free(Playlist);
        Free(Main);
        StopUnits();
    }

    // A skin like the templates' main window: a caption bar, a client area
    // with a panel of buttons and a dock site for the playlist form.
    void MakeSkin()
    {
        Main = New<TPYXScene>(nullptr, 0);
        Main->SetName(u"Main");
        Main->SetCaption(u"Main window");
        Playlist = New<TPYXScene>(nullptr, 0);
        Playlist->SetName(u"Playlist");
        Playlist->SetCaption(u"Playlist");
        Playlist->SetMasterForm(Main);
        // Names the item, hangs it below the parent and returns it as the base type, so creation
        // and placing fit in one expression.
        auto item = [](TPYXLayoutCustomItem* AParent, TPYXLayoutCustomItem* AItem, const char16_t* AName) {
            AItem->SetName(AName);
            AItem->SetParent(AParent);
            return AItem;
        };
        item(Main->Layout(), New<TPYXLayoutTexture>(nullptr), u"Caption");
        auto* client = item(Main->Layout(), New<TPYXLayoutContainer>(nullptr), u"Client");
        auto* panel = New<TPYXPanel>(Main);
        panel->SetName(u"Buttons");
        panel->SetParent(client);
        for (const char16_t* name : {u"Play", u"Pause", u"Stop"}) {
            auto* button = New<TPYXButton>(Main);
            button->SetName(name);
            button->SetParent(panel);
        }
        // The helper returns the base type; the cast back is valid because the object is created
        // as a dock site in the same call.
        static_cast<TPYXLayoutDockSite*>(item(client, New<TPYXLayoutDockSite>(nullptr), u"PlaylistSite"))
            ->SetControlName(u"Playlist");
        item(Playlist->Layout(), New<TPYXLayoutContainer>(nullptr), u"List");
    }

    TForm* Window = nullptr;
    TPYXScene* Main = nullptr;
    TPYXScene* Playlist = nullptr;
};

TEST_F(ORVOSEStructureX11Test, PaletteTabsAndTreeOfASkin)
{
    MakeSkin();
    Window = New<TForm>(nullptr, 0);
    // Without a border and with a fixed position, the client area starts at screen point 40, 40,
    // which the pixel checks below add to control coordinates.
    Window->SetBorderStyle(bsNone);
    Window->SetPosition(poDesigned);
    Window->SetBounds(40, 40, 760, 460);
    auto* palette = New<TORVOSEComponentBar>(Window);
    palette->SetParent(Window);
    palette->SetBounds(0, 0, 760, 36);
    for (const TORVOSEComponentEntry& entry : ORVOSEComponentEntries())
        palette->AddComponent(entry.Info, entry.GroupIndex);
    auto* tabs = New<TORVOSEDesktopTabs>(Window);
    tabs->SetParent(Window);
    tabs->SetBounds(0, 36, 760, 34);
    tabs->Tabs()->Add(u"Main window", Main);
    tabs->Tabs()->Add(u"Mini player", nullptr);
    auto* tree = New<TNUXTreeList>(Window);
    tree->SetParent(Window);
    tree->SetBounds(0, 70, 300, 390);
    tree->Columns()->Add(u"Structure")->SetWidth(280);
    tree->OptionsView()->SetCheckBoxes(true);
    // No component needs to hear of freed objects here: TearDown frees the window with the tree
    // before the forms.
    TORVOSEStructureBuilder(tree, {dotLayoutItem, dotControl}).Build(Main, nullptr);
    // Opens the nodes at all levels so the screenshot shows the whole structure.
    tree->RootNode()->ExpandCollapseChildren(true, true);
    Window->Show();
    // Gives the window about 600 ms to be mapped and painted before pixels are read from the
    // screen.
    StructurePump(600);

    // The arrow is pressed while nothing is selected; a chosen component
    // takes the pressed face.
    const TRect arrow = palette->DefaultItem()->Bounds();
    // One pixel inside the item's corner, which shows the face and not the icon. The palette sits
    // at 0, 0 in the window, so its item bounds need just the window offset.
    const uint32_t pressedArrow = ScreenPixel(40 + arrow.Left + 1, 40 + arrow.Top + 1);
    X11Screenshot("structure-palette");
    palette->SetSelected(palette->GetComponentItem(2));
    StructurePump(300);
    // Selecting a component releases the arrow, so its corner must change, and the chosen item
    // must now show the colour the arrow had.
    EXPECT_NE(ScreenPixel(40 + arrow.Left + 1, 40 + arrow.Top + 1), pressedArrow);
    const TRect chosen = palette->GetComponentItem(2)->Bounds();
    EXPECT_EQ(ScreenPixel(40 + chosen.Left + 1, 40 + chosen.Top + 1), pressedArrow);
    X11Screenshot("structure-palette-selected");
}

// Another program asks our clipboard for the private target: registered
// formats travel as "application/x-" and their name.
TEST_F(ORVOSEStructureX11Test, AnotherProgramReadsTheClipboardTarget)
{
    MakeSkin();
    // MakeSkin creates Play as a TPYXButton owned by Main, which makes both the search by name and
    // the cast work.
    auto* button = static_cast<TPYXButton*>(Main->FindComponent(u"Play"));
    button->SetHint(u"Plays the track");
    ASSERT_TRUE(TORVOSEClipboardHelper::Copy(button, cmProperties));
    // Built from the same button and mode as the copy, as the bytes the other program should
    // receive.
    std::unique_ptr<TMemoryStream> expected = TORVOSEClipboardHelper::BuildData(button, cmProperties, true);

    int out[2];
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the write end of the pipe; its copy of the read end is
    // closed, as only the test reads.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // Arrays and not literals, because posix_spawnp takes pointers to non-const char.
    char program[] = "xclip", a1[] = "-selection", a2[] = "clipboard", a3[] = "-t", a4[] = "application/x-ORVOSE-OBJECT",
         a5[] = "-o";
    char* args[] = {program, a1, a2, a3, a4, a5, nullptr};
    pid_t reader = 0;
    const int spawned = posix_spawnp(&reader, "xclip", &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its write end, or the read loop below would never see the end of the
    // data.
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        GTEST_SKIP() << "xclip is not installed";
    }
    // Serve the selection request while the reader waits for it.
    std::string received;
    int status = 0;
    bool finished = false;
    // A blocking wait would deadlock: this process owns the clipboard and must handle messages to
    // answer the reader. 500 rounds of one 10 ms pump give it about 5 seconds.
    for (int i = 0; i < 500 && !finished; ++i) {
        finished = waitpid(reader, &status, WNOHANG) == reader;
        StructurePump(10);
    }
    if (!finished) {
        // A reader that hangs is killed and then waited for, so that it leaves no zombie and
        // closes its end of the pipe.
        kill(reader, SIGKILL);
        waitpid(reader, &status, 0);
        ADD_FAILURE() << "the reader got no answer";
    }
    char buffer[4096];
    // Reads in pieces until 0, the end of the data, or a negative result on error.
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        received.append(buffer, size_t(n));
    close(out[0]);
    // Both strings are built with explicit lengths, so zero bytes in the data are compared too.
    EXPECT_EQ(received, std::string(static_cast<const char*>(expected->Memory()), size_t(expected->Size())));
}

} // namespace
