// The preimages' settings dialogs on the headless back end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "Media/ORVO.FileManager.Services.Adapters.h"
#include "Media/ORVO.FileManager.h"
#include "NUX/Base/NUX.Threading.Pool.h"
#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "NUX/Controls/NUX.UI.Editors.ComboBox.Check.h"
#include "NUX/Controls/NUX.UI.Editors.Text.h"
#include "NUX/Controls/NUX.UI.TabControl.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.ImageList.h"
#include "NUX/UI/NUX.UI.PopupMenu.h"
#include "Playlists/ORVO.Playlists.Formats.Codecs.M3U.h"
#include "Playlists/ORVO.Playlists.Formats.h"
#include "Playlists/ORVO.Playlists.Preimages.Folders.Dialog.h"
#include "Playlists/ORVO.Playlists.Preimages.Folders.h"
#include "Playlists/ORVO.Playlists.Preimages.PlaylistFile.Dialog.h"
#include "Playlists/ORVO.Playlists.Preimages.PlaylistFile.h"
#include "Playlists/ORVO.Playlists.Settings.h"
#include "Playlists/ORVO.Playlists.Storage.Helpers.h"
#include "tests/NUX/Controls/DialogTestSupport.h"
#include "tests/Playlists/PlaylistTestSupport.h"
#include "tests/support/TestEvents.h"

namespace {

// Any earlier content is replaced, and binary mode keeps "\n" as written. The stream is a
// temporary, so it is flushed and closed before the function returns and a reader sees the whole
// text.
void WriteDialogTestText(const std::string& AName, const std::string& AText)
{
    std::ofstream(AName, std::ios::binary | std::ios::trunc) << AText;
}

// Each test gets a manager with one playlist storage, a temporary folder, and a script whose steps
// run on idle, which is how a test acts while a modal dialog blocks it.
class PreimageDialogsTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        StartUnits({&NUXMUIUnit, &NUXUIImageListUnit, &NUXUIPopupMenuUnit, &NUXUIButtonsUnit, &NUXUITabControlUnit,
                    &NUXUIDialogsUnit, &NUXThreadingPoolUnit, &NUXUtilsFileSystemWatcherUnit,
                    &ORVOPlaylistsSettingsUnit, &ORVOPlaylistsStorageHelpersUnit,
                    &ORVOFileManagerServicesAdaptersUnit, &ORVOFileManagerUnit, &ORVOPlaylistsFormatsUnit,
                    &ORVOPlaylistsFormatsCodecsM3UUnit, &ORVOPlaylistsPreimagesUnit,
                    &ORVOPlaylistsPreimagesFoldersUnit, &ORVOPlaylistsPreimagesPlaylistFileUnit});
        PlaylistCommonSettings()->SetAutoScanPlaylists(false);
        // These two masks are what the ignored-extensions editor offers later. An extension
        // missing here is dropped from the editor's text.
        FileManagerInstance()->KnownFormats()->Add(u"Audio", u"*.mp3;*.flac;", ffcAudio);
        Application->SetOnIdle(TIdleEvent(&Script, &TDialogScript::Idle));
        Manager = New<TTestPlaylistManager>();
        Storage = Manager->AddStorage();
    }
    void TearDown() override
    {
        // The idle handler points into Script, a member of this fixture, so it is detached before
        // anything is taken down.
        Application->SetOnIdle({});
        Free(Manager);
        TNUXUITest::TearDown();
    }
    // The cast is unchecked, so T has to be the class that the factory registered under AID
    // creates. The caller owns the result until it hands it to a storage.
    template <class T>
    T* NewPreimage(const char16_t* AID)
    {
        TORVOPlaylistPreimageFactory* factory = nullptr;
        EXPECT_TRUE(TORVOPlaylistPreimageRepository::FindByID(AID, factory));
        return static_cast<T*>(factory->CreatePreimage());
    }
    void WaitForReload(TORVOPlaylistCustomPreimage* APreimage)
    {
        // Nothing sets this event, so each WaitFor(5) runs its full time. With 2000 rounds a stuck
        // reload ends in a failed expectation after about ten seconds instead of hanging the test.
        TNUXEvent never;
        for (int i = 0; i < 2000 && APreimage->IsReloading(); ++i)
            never.WaitFor(5);
        EXPECT_FALSE(APreimage->IsReloading());
    }
    // The entries' file names without folder and extension.
    static UnicodeString EntryNames(TORVOPlaylistStorage* AStorage)
    {
        UnicodeString text;
        for (TORVOPlaylistItem* item : *AStorage->Items()) {
            const UnicodeString name = item->FileName();
            // The 5 stands for the slash plus a four-character extension. For "/m/a.mp3" the last
            // slash is at 2 and the size is 8, so one character from position 3 is taken: "a".
            // Longer or shorter extensions would be cut wrongly.
            text += (text.empty() ? u"" : u" ") + name.substr(name.rfind(u'/') + 1, name.size() - name.rfind(u'/') - 5);
        }
        return text;
    }

    TDialogScript Script;
    TTestPlaylistManager* Manager = nullptr;
    TORVOPlaylistStorage* Storage = nullptr;
    TTestFolder Files{"orvo-preimage-dialogs"};
};

// The names of a list's folders with their flags ("/a/:1 /b/:0").
UnicodeString Folders(TNUXSearchPaths* APaths)
{
    // The folders keep the order of the list, so a comparison with this text checks the order as
    // well as the flags.
    UnicodeString text;
    for (Integer i = 0; i < APaths->Count(); ++i)
        text += (i ? u" " : u"") + APaths->Paths(i) + (APaths->Recursive(i) ? u":1" : u":0");
    return text;
}

} // namespace

TEST_F(PreimageDialogsTest, FoldersDialogCannotBeConfirmedWithoutFoldersAndItsActionsEditTheList)
{
    std::unique_ptr<TORVOPlaylistFoldersPreimageDialog, void (*)(TObject*)> dialog(
        New<TORVOPlaylistFoldersPreimageDialog>(nullptr), &Free);
    TORVOSearchPathList* list = dialog->tlPaths;
    // The list has not changed yet, so the delete actions are refreshed by hand before their state
    // is read.
    dialog->acDeleteAll->Update();
    dialog->acDeleteSelected->Update();
    EXPECT_FALSE(dialog->btnOk->Enabled());
    EXPECT_FALSE(dialog->acDeleteAll->Enabled());
    EXPECT_FALSE(dialog->acDeleteSelected->Enabled());

    list->Add(u"/music/rock/", true);
    // The second spelling comes with the opposite flag, yet it still counts as the same folder:
    // three calls leave two rows.
    list->Add(u"/MUSIC/Rock/", false);
    list->Add(u"/music/jazz/", false);
    EXPECT_EQ(list->RootNode()->ChildrenCount(), 2) << "a folder differing only in case is there already";
    EXPECT_TRUE(dialog->btnOk->Enabled()) << "a change of the list updates the actions";
    EXPECT_TRUE(dialog->acDeleteAll->Enabled());

    list->RootNode()->Children(0)->SetSelected(true);
    // Selecting a node is not a change of the list, so the action is refreshed by hand before it
    // is checked and executed.
    dialog->acDeleteSelected->Update();
    ASSERT_TRUE(dialog->acDeleteSelected->Enabled());
    dialog->acDeleteSelected->Execute();
    ASSERT_EQ(list->RootNode()->ChildrenCount(), 1);
    // Rock was row 0. Once it is deleted, jazz moves up into its place.
    EXPECT_EQ(list->RootNode()->Children(0)->Values(0), u"/music/jazz/");
    dialog->acDeleteAll->Execute();
    EXPECT_EQ(list->RootNode()->ChildrenCount(), 0);
    EXPECT_FALSE(dialog->btnOk->Enabled());
}

TEST_F(PreimageDialogsTest, SearchPathListTakesDroppedFoldersRecursiveAndTogglesTheFlagByAClick)
{
    std::filesystem::create_directories(Files.Native("dropped"));
    // The song exists but is a file, while "missing" is created nowhere, so the drop meets both
    // reasons for leaving a name out.
    WriteDialogTestText(Files.Native("song.mp3"), "");
    MakeHost(500, 300);
    auto* list = New<TORVOSearchPathList>(Host);
    list->SetParent(Host);
    list->SetBounds(0, 0, 400, 200);
    TEventCounter modified;
    list->SetOnModified(modified.Event());
    TNUXStringList dropped;
    dropped.Add(Files.Path("dropped"));
    dropped.Add(Files.Path("song.mp3"));
    dropped.Add(Files.Path("missing"));
    list->DropFiles(&dropped);
    EXPECT_EQ(modified.Count, 1) << "one report for the whole drop";
    ASSERT_EQ(list->RootNode()->ChildrenCount(), 1) << "only existing folders";
    // The folder was dropped without a trailing slash and is stored with one.
    EXPECT_EQ(list->RootNode()->Children(0)->Values(0), Files.Path("dropped/"));
    // The node's tag holds the recursive flag: 1 after a drop, 0 after the click below, and Save
    // writes it out as the path's flag.
    EXPECT_EQ(list->RootNode()->Children(0)->Tag(), 1);

    // A click on the second column of the row toggles the folder's flag.
    Pump();
    const TRect client = list->ClientRect();
    Integer y = 0;
    // The row is searched for from the top down, at an x inside the second column, so the test
    // does not depend on the height of the headers. If no row is hit, y ends at client.Bottom and
    // the assertion below stops the test.
    for (; y < client.Bottom; ++y) {
        list->SubClass()->Controller()->UpdateHitTest(TPoint{client.Right - 20, y});
        if (list->HitTest()->HitAtNode())
            break;
    }
    ASSERT_LT(y, client.Bottom) << "no row found";
    // The two extra pixels move the click off the row's upper edge. SendMessage returns only after
    // the message is handled, so the flag can be read straight afterwards.
    SendMessage(list->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(client.Right - 20, y + 2));
    SendMessage(list->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(client.Right - 20, y + 2));
    EXPECT_EQ(list->RootNode()->Children(0)->Tag(), 0);
    EXPECT_EQ(modified.Count, 2);

    EXPECT_EQ(list->Columns()->GetItem(1)->Width(), 75);
    list->SetShowColumns(false);
    EXPECT_EQ(list->Columns()->GetItem(1)->Width(), 24) << "narrow without headers";

    TNUXShellTreePaths saved;
    list->Add(u"/music/", true);
    list->Save(&saved);
    // The dropped folder is saved with ":0" because the click cleared its flag, and the folder
    // added last follows it with its own flag.
    EXPECT_EQ(Folders(&saved), Files.Path("dropped/") + u":0 /music/:1");
}

TEST_F(PreimageDialogsTest, IgnoredExtensionsKeepOnlyKnownAudioExtensions)
{
    std::unique_ptr<TORVOPlaylistFoldersPreimageDialog, void (*)(TObject*)> dialog(
        New<TORVOPlaylistFoldersPreimageDialog>(nullptr), &Free);
    ASSERT_EQ(dialog->edIgnoredExts->Count(), 2);
    // The masks registered in SetUp as "*.mp3;*.flac;" appear in upper case and in alphabetical
    // order, not in the order of registration.
    EXPECT_EQ(dialog->edIgnoredExts->Items()->GetItem(0)->Text(), u"*.FLAC");
    EXPECT_EQ(dialog->edIgnoredExts->Items()->GetItem(1)->Text(), u"*.MP3");
    // "*.CUE" belongs to no registered audio format, so it disappears from the text while "*.FLAC"
    // stays.
    dialog->edIgnoredExts->SetText(u"*.CUE;*.FLAC;");
    EXPECT_EQ(dialog->edIgnoredExts->Text(), u"*.FLAC;");
}

TEST_F(PreimageDialogsTest, FoldersDialogConfirmedGivesThePreimageItsSettingsAndCancelKeepsThem)
{
    std::unique_ptr<TORVOPlaylistFoldersPreimage, void (*)(TObject*)> preimage(
        NewPreimage<TORVOPlaylistFoldersPreimage>(u"TORVOPlaylistFoldersPreimage"), &Free);
    preimage->Paths()->Add(u"/music/", true);
    preimage->SetIgnoredExts(u"*.FLAC;");
    ASSERT_TRUE(preimage->HasDialog());

    TORVOPlaylistFoldersPreimageDialog* shown = nullptr;
    // ExecuteDialog does not return until the dialog closes, so the edits and the closing click
    // have to be a script step, which the idle handler runs inside the modal loop.
    Script.Steps = {[&] {
        shown = TDialogScript::Modal<TORVOPlaylistFoldersPreimageDialog>();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->edIgnoredExts->Text(), u"*.FLAC;");
        // The preimage has no sort template yet, so its editor starts disabled.
        EXPECT_FALSE(shown->edSortTemplate->Enabled());
        shown->tlPaths->Add(u"/more/", false);
        shown->cbSyncOnChanges->SetChecked(true);
        shown->cbSortTemplate->SetChecked(true);
        // The handler is called directly, so the test does not rely on SetChecked to raise a
        // click.
        shown->cbSortTemplateClick(shown->cbSortTemplate);
        shown->edSortTemplate->SetText(u"%T");
        shown->edIgnoredExts->SetText(u"*.MP3;");
        shown->btnCancel->Click();
    }};
    EXPECT_FALSE(preimage->ExecuteDialog(0));
    // The cancelled dialog had already taken "/more/" and "*.MP3;" into its controls. Neither may
    // reach the preimage, because only a confirmed dialog writes back.
    EXPECT_EQ(Folders(preimage->Paths()), u"/music/:1");
    EXPECT_EQ(preimage->IgnoredExts(), u"*.FLAC;");

    Script.Steps = {[&] {
        shown = TDialogScript::Modal<TORVOPlaylistFoldersPreimageDialog>();
        ASSERT_NE(shown, nullptr);
        shown->tlPaths->Add(u"/more/", false);
        shown->cbSyncOnChanges->SetChecked(true);
        shown->cbSortTemplate->SetChecked(true);
        shown->edSortTemplate->SetText(u"%T");
        shown->edIgnoredExts->SetText(u"*.MP3;");
        shown->btnOk->Click();
    }};
    // The first run moved the script past its only step. Without the rewind the new step would not
    // run and nothing would close the second dialog.
    Script.Next = 0;
    EXPECT_TRUE(preimage->ExecuteDialog(0));
    EXPECT_FALSE(Script.RanOut);
    // "/more/" appears once, after the folder that was there before, so nothing of the cancelled
    // run was left behind.
    EXPECT_EQ(Folders(preimage->Paths()), u"/music/:1 /more/:0");
    EXPECT_TRUE(preimage->AutoSyncOnChanges());
    EXPECT_EQ(preimage->SortTemplate(), u"%T");
    EXPECT_EQ(preimage->IgnoredExts(), u"*.MP3;");
}

TEST_F(PreimageDialogsTest, PlaylistFileDialogFollowsTheNameAndIgnoresDropsOfOtherFiles)
{
    std::unique_ptr<TORVOPlaylistBasedPreimage, void (*)(TObject*)> preimage(
        NewPreimage<TORVOPlaylistBasedPreimage>(u"TORVOPlaylistBasedPreimage"), &Free);
    preimage->SetFileURI(u"http://127.0.0.1:9/list.m3u");
    preimage->SetAutoSyncOnChanges(true);
    std::unique_ptr<TORVOPlaylistPreimageDialog, void (*)(TObject*)> dialog(
        New<TORVOPlaylistPreimageDialog>(nullptr), &Free);
    dialog->LoadFrom(preimage.get());
    // The stored flag is still shown for an address. Only the box is disabled, and a local name
    // enables it again.
    EXPECT_TRUE(dialog->CB2->Checked());
    EXPECT_FALSE(dialog->CB2->Enabled()) << "an address cannot be watched";
    EXPECT_TRUE(dialog->B1->Enabled());
    dialog->edFileURI->SetText(u"");
    EXPECT_FALSE(dialog->B1->Enabled()) << "no name, nothing to confirm";
    dialog->edFileURI->SetText(u"/lists/one.m3u");
    EXPECT_TRUE(dialog->CB2->Enabled());
    EXPECT_TRUE(dialog->B1->Enabled());

    // Only the first dropped name counts: with notes.txt in front, the playlist behind it is
    // ignored. Deleting entry 0 makes two.m3u the first name, and the same drop is accepted.
    TNUXStringList drop;
    drop.Add(u"/lists/notes.txt");
    drop.Add(u"/lists/two.m3u");
    dialog->DropFiles(&drop);
    EXPECT_EQ(dialog->edFileURI->Text(), u"/lists/one.m3u") << "the first dropped file is no playlist";
    drop.Delete(0);
    dialog->DropFiles(&drop);
    EXPECT_EQ(dialog->edFileURI->Text(), u"/lists/two.m3u");
}

TEST_F(PreimageDialogsTest, PlaylistFileDialogStoresTheNameBeforeTheWatcherIsArmed)
{
    WriteDialogTestText(Files.Native("old.m3u"), "/m/a.mp3\n");
    WriteDialogTestText(Files.Native("new.m3u"), "/m/n.mp3\n");
    Manager->SetActiveStorage(Storage);
    auto* preimage = NewPreimage<TORVOPlaylistBasedPreimage>(u"TORVOPlaylistBasedPreimage");
    preimage->SetFileURI(Files.Path("old.m3u"));
    // The preimage now goes to the storage, so unlike in the other tests it is not wrapped in a
    // pointer that frees it.
    Storage->SetPreimage(preimage);
    WaitForReload(preimage);
    EXPECT_EQ(EntryNames(Storage), u"a");

    std::unique_ptr<TORVOPlaylistPreimageDialog, void (*)(TObject*)> dialog(
        New<TORVOPlaylistPreimageDialog>(nullptr), &Free);
    dialog->LoadFrom(preimage);
    dialog->edFileURI->SetText(Files.Path("new.m3u"));
    dialog->CB2->SetChecked(true);
    // Name and watch flag change in one call. If the flag were stored first, the watcher would be
    // armed on old.m3u and the loop below would not see the change to new.m3u.
    dialog->SaveTo(preimage);
    EXPECT_EQ(preimage->FileURI(), Files.Path("new.m3u"));
    EXPECT_TRUE(preimage->IsAutoSync());
    WaitForReload(preimage);
    EXPECT_EQ(EntryNames(Storage), u"n") << "a new file is read at once";

    // The watcher follows the new file, not the old one.
    WriteDialogTestText(Files.Native("new.m3u"), "/m/n.mp3\n/m/o.mp3\n");
    // Two clocks are served here: the wait gives the file system real time to report the change,
    // and Advance moves the test's time on for the timers. The loop ends as soon as both entries
    // are there, or after 100 rounds with the expectation below failing.
    for (int i = 0; i < 100 && EntryNames(Storage) != u"n o"; ++i) {
        TNUXEvent().WaitFor(20);
        Advance(500);
        WaitForReload(preimage);
    }
    EXPECT_EQ(EntryNames(Storage), u"n o");
}
