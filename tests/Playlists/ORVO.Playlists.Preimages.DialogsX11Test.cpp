// The preimages' settings dialogs as real X11 windows. ctest runs them in the
// entry PlaylistsX11; by hand:
//   ORVO_BACKEND=x11 DISPLAY=:99 ORVO_SCREENSHOT_DIR=/tmp/shots
//   test_Playlists --gtest_filter='PreimageDialogsX11Test.*'
#include <gtest/gtest.h>

#include <memory>

#include "Media/ORVO.FileManager.Services.Adapters.h"
#include "Media/ORVO.FileManager.h"
#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Base/NUX.Threading.Pool.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "NUX/Controls/NUX.UI.Editors.ComboBox.Check.h"
#include "NUX/Controls/NUX.UI.Editors.Text.h"
#include "NUX/Controls/NUX.UI.TabControl.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Animation.h"
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Forms.h"
#include "NUX/UI/NUX.UI.ImageList.h"
#include "NUX/UI/NUX.UI.PopupMenu.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "Playlists/ORVO.Playlists.Formats.Codecs.M3U.h"
#include "Playlists/ORVO.Playlists.Formats.h"
#include "Playlists/ORVO.Playlists.Preimages.Folders.Dialog.h"
#include "Playlists/ORVO.Playlists.Preimages.PlaylistFile.Dialog.h"
#include "Playlists/ORVO.Playlists.Preimages.PlaylistFile.h"
#include "Playlists/ORVO.Playlists.Preimages.h"
#include "platform/os/Clock.h"
#include "platform/win/WindowTree.h"
#include "platform/win/x11/X11Backend.h"
#include "tests/support/X11TestSupport.h"

namespace {

// The windows run in real time here, with no idle script or shifted clock. The fixture derives
// from the plain gtest class and so starts the whole chain of units itself, the X11 back end
// first.
class PreimageDialogsX11Test : public testing::Test {
protected:
    void SetUp() override
    {
        ORVO_SKIP_WITHOUT_X11();
        StartUnits({&X11Unit, &FormsUnit, &NUXUtilsCommonUnit, &NUXClassesMessageWindowUnit, &NUXClassesTimerUnit,
                    &NUXThreadingUnit, &NUXObjectLinksUnit, &NUXThreadingPoolUnit, &NUXUIResourcesUnit,
                    &NUXUIAnimationUnit, &NUXUIBaseControlsUnit, &NUXUIFormsUnit, &NUXMUIUnit, &NUXUIImageListUnit,
                    &NUXUIPopupMenuUnit, &NUXUIButtonsUnit, &NUXUITabControlUnit, &NUXUIDialogsUnit,
                    &ORVOFileManagerServicesAdaptersUnit, &ORVOFileManagerUnit, &ORVOPlaylistsFormatsUnit,
                    &ORVOPlaylistsFormatsCodecsM3UUnit, &ORVOPlaylistsPreimagesUnit,
                    &ORVOPlaylistsPreimagesPlaylistFileUnit});
        // "*.wav" has to be registered because the folders dialog is given "*.WAV;" as an ignored
        // extension, and its editor keeps only known audio extensions.
        FileManagerInstance()->KnownFormats()->Add(u"Audio", u"*.mp3;*.flac;*.ogg;*.wav;", ffcAudio);
    }
    void TearDown() override
    {
        // gtest calls TearDown even after SetUp has skipped the test. In that case no unit was
        // started and there is nothing to stop.
        if (IsUnitStarted(&X11Unit))
            StopUnits();
    }
    // Keeps the windows alive for about AMs milliseconds by handling their messages, so that they
    // are mapped and painted before a check or a screenshot.
    static void RunFor(DWORD AMs)
    {
        const DWORD start = GetTickCount();
        // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10
        // it gives 32.
        while (GetTickCount() - start < AMs) {
            Application->ProcessMessages();
            Sleep(5);
        }
    }
};

} // namespace

TEST_F(PreimageDialogsX11Test, FoldersDialogShowsItsFoldersAndSettings)
{
    std::unique_ptr<TORVOPlaylistFoldersPreimageDialog, void (*)(TObject*)> dialog(
        New<TORVOPlaylistFoldersPreimageDialog>(nullptr), &Free);
    TNUXShellTreePaths paths;
    paths.Add(u"/home/user/Music/Rock", true);
    paths.Add(u"/home/user/Music/Jazz", false);
    // The template is not empty, so its editor is expected to be enabled further down.
    dialog->Load(&paths, u"%Artist - %Title");
    dialog->edIgnoredExts->SetText(u"*.WAV;");
    // Show does not block as a modal run would, so the test keeps control and handles the messages
    // itself through RunFor.
    dialog->Show();
    RunFor(400);
    EXPECT_TRUE(IsWindowVisible(dialog->Handle()));
    EXPECT_TRUE(dialog->btnOk->Enabled());
    X11Screenshot("preimage-folders");
    // The settings are on a page of their own, which has to be active and given time to paint
    // before the second screenshot.
    dialog->pcMain->SetActivePage(dialog->pcpSettings);
    RunFor(300);
    EXPECT_TRUE(dialog->edSortTemplate->Enabled());
    EXPECT_EQ(dialog->edIgnoredExts->Text(), u"*.WAV;");
    X11Screenshot("preimage-folders-settings");
}

TEST_F(PreimageDialogsX11Test, PlaylistFileDialogShowsAnAddressWithoutWatching)
{
    TORVOPlaylistPreimageFactory* factory = nullptr;
    // Being an assertion, this ends the test before a factory that was not found could be used.
    ASSERT_TRUE(TORVOPlaylistPreimageRepository::FindByID(u"TORVOPlaylistBasedPreimage", factory));
    std::unique_ptr<TORVOPlaylistBasedPreimage, void (*)(TObject*)> preimage(
        static_cast<TORVOPlaylistBasedPreimage*>(factory->CreatePreimage()), &Free);
    // The preimage is not bound to a storage, so it only supplies values to the dialog. It is
    // declared before the dialog and therefore outlives it.
    preimage->SetFileURI(u"https://radio.example.org/lists/evening.m3u");
    preimage->SetAutoSyncOnStartup(true);
    std::unique_ptr<TORVOPlaylistPreimageDialog, void (*)(TObject*)> dialog(
        New<TORVOPlaylistPreimageDialog>(nullptr), &Free);
    dialog->LoadFrom(preimage.get());
    dialog->Show();
    RunFor(400);
    EXPECT_TRUE(IsWindowVisible(dialog->Handle()));
    EXPECT_FALSE(dialog->CB2->Enabled());
    X11Screenshot("preimage-playlist-file");
}
