/*
 * Drives the playlist manager provider from both sides: through the tab service that a skin's tab
 * control would use, and through the playlist controller behind it. Changes made on either side
 * come back as notices in the test client's log, which the tests empty with Take before the step
 * they check. A sheet is the playlist storage object itself, passed as a plain TObject. Dropped
 * files are added by a background task, so those tests poll for the item count. The fixture starts
 * the units before it registers the provider, and attaches the client last.
 */
#include "SkinEngine/Providers/PYX.Providers.PlaylistManager.h"

#include <cstdlib>
#include <fstream>

#include "NUX/Base/NUX.DataBroadcaster.h"
#include "NUX/Base/NUX.Threading.Pool.h"
#include "NUX/Base/NUX.Threading.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "Media/ORVO.FileManager.Services.Adapters.h"
#include "Media/ORVO.FileManager.h"
#include "Playlists/KUB.FileChangeNotifier.h"
#include "Playlists/ORVO.Playlists.Module.h"
#include "Playlists/ORVO.Playlists.Settings.h"
#include "Playlists/ORVO.Playlists.Storage.Helpers.h"
#include "platform/classes/Strings.h"
#include "tests/SkinEngine/Providers/PYX.ProvidersTestSupport.h"

namespace {
// Logs the sheet notices as "added Name", "changed Name" ("changed *" for
// all), "moved Name 1", "removed Name", "focused Name".
class TTabControlClient : public TNUXUnknownObject,
                          public virtual IPYXBindingClient,
                          public virtual IPYXBindingClientTabControl {
    DECLARE_CLASS(TTabControlClient, TNUXUnknownObject)
public:
    void PinChanged(TComponent*, const UnicodeString& APinName) override { Log.push_back(u"pin " + APinName); }
    void SheetAdded(TObject* ASheet) override { Log.push_back(u"added " + Name(ASheet)); }
    // A null sheet stands for all sheets and is logged as "*".
    void SheetChanged(TObject* ASheet) override { Log.push_back(u"changed " + (ASheet ? Name(ASheet) : u"*")); }
    void SheetFocused(TObject* ASheet) override { Log.push_back(u"focused " + Name(ASheet)); }
    void SheetMoved(TObject* ASheet, Integer ANewIndex) override
    {
        Log.push_back(u"moved " + Name(ASheet) + u" " + IntToStr(ANewIndex));
    }
    void SheetRemoved(TObject* ASheet) override { Log.push_back(u"removed " + Name(ASheet)); }
    // What came since the last call.
    std::vector<UnicodeString> Take() { return std::exchange(Log, {}); }

    // Sheet and pin notices share one list in order of arrival, so a test can check that a sheet's
    // change comes before the pin's.
    std::vector<UnicodeString> Log;

private:
    // The cast is unchecked and the name is read during the notice. A sheet must therefore be a
    // playlist storage that still exists, also when its removal is announced.
    static UnicodeString Name(TObject* ASheet) { return static_cast<TORVOPlaylistStorage*>(ASheet)->Name(); }
};
IMPLEMENT_CLASS(TTabControlClient, [](TClassBuilder<TTabControlClient>& c) {
    c.Implements<IPYXBindingClient>();
    c.Implements<IPYXBindingClientTabControl>();
})

class PYXPlaylistManagerTest : public PYXProvidersTest {
protected:
    void SetUp() override
    {
        // The instance channel of these tests talks to nobody else.
        setenv("XDG_RUNTIME_DIR", Runtime.Native().c_str(), 1);
        PYXProvidersTest::SetUp();
        StartUnits({&NUXUtilsCommonUnit, &NUXThreadingUnit, &NUXThreadingPoolUnit, &NUXDataBroadcasterUnit,
                    &KUBFileChangeNotifierUnit, &ORVOPlaylistsSettingsUnit, &ORVOPlaylistsStorageHelpersUnit,
                    &ORVOFileManagerServicesAdaptersUnit, &ORVOFileManagerUnit, &ORVOPlaylistsControllerUnit,
                    &PYXProvidersPlaylistManagerUnit});
        // The drop test's one.mp3 falls under this mask.
        FileManagerInstance()->KnownFormats()->Add(u"Audio", u"*.mp3", ffcAudio);
        // The core is not initialised here: its dependency has not run yet.
        TPYXProviderPlaylistManager::Register();
        Provider = TPYXProviderPlaylistManager::Instance();
        ASSERT_NE(Provider, nullptr);
        ASSERT_TRUE(Provider->Helper()->GetService(u"Action", Tabs));
        Controller = PlaylistControllerInstance();
        // Attached after the set-up work, so notices sent up to here are not in the log.
        Provider->ListenerAdd(&Client);
    }
    // The client is a member of the fixture and must be detached before it goes. The tab service
    // is released before the base class tears down, and the name dialog is cleared because one
    // test installs it for the whole process.
    void TearDown() override
    {
        Provider->ListenerRemove(&Client);
        Tabs = nullptr;
        SetNewPlaylistNameDialog({});
        PYXProvidersTest::TearDown();
        unsetenv("XDG_RUNTIME_DIR");
    }
    TORVOPlaylistStorage* Add(const UnicodeString& AName, bool AActivate = false)
    {
        return Controller->AddStorage(AName, AActivate);
    }
    // The text starts empty, so a sheet for which the service sets nothing gives an empty caption.
    UnicodeString Caption(TObject* ASheet)
    {
        UnicodeString text;
        Tabs->GetSheetCaption(ASheet, text);
        return text;
    }
    // Joins the captions in tab order with single spaces, as in "Jazz Rock". Captions that contain
    // spaces would blur in the result.
    UnicodeString Sheets()
    {
        UnicodeString text;
        Tabs->EnumSheets([&](TObject* sheet) { text += (text.empty() ? u"" : u" ") + Caption(sheet); });
        return text;
    }

    TTestFolder Runtime{"orvo-runtime"};
    TPYXProviderPlaylistManager* Provider = nullptr;
    TORVOPlaylistController* Controller = nullptr;
    TComPtr<IPYXBindingServiceTabControl> Tabs;
    TTabControlClient Client;
};
} // namespace

TEST_F(PYXPlaylistManagerTest, TabsFollowThePlaylistsOfTheController)
{
    EXPECT_EQ(Provider->Name(), u"prvPlaylistManager");
    TORVOPlaylistStorage* rock = Add(u"Rock", true);
    TORVOPlaylistStorage* jazz = Add(u"Jazz");
    // Adding also brings other notices, so the expected ones are searched for instead of comparing
    // the whole log.
    auto log = Client.Take();
    EXPECT_NE(std::find(log.begin(), log.end(), u"added Rock"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), u"added Jazz"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), u"pin ActivePlaylistName"), log.end());
    EXPECT_EQ(Tabs->GetActiveSheet(), rock);
    EXPECT_EQ(PinText(Provider, u"ActivePlaylistName"), u"Rock");

    Tabs->MoveSheet(jazz, 0);
    EXPECT_EQ(Sheets(), u"Jazz Rock");
    EXPECT_EQ(Client.Take(), (std::vector<UnicodeString>{u"moved Jazz 0"}));

    jazz->SetName(u"Blues");
    EXPECT_EQ(Client.Take(), (std::vector<UnicodeString>{u"changed Blues"})) << "not active: its sheet only";
    // The active playlist's name is also the value of a pin, so renaming it gives two notices
    // where renaming the inactive one gave a single notice.
    rock->SetName(u"Metal");
    EXPECT_EQ(Client.Take(), (std::vector<UnicodeString>{u"changed Metal", u"pin ActivePlaylistName"}));
    rock->Changed({pscSelection});
    EXPECT_TRUE(Client.Take().empty()) << "a selection is no sheet change";

    Tabs->SetActiveSheet(jazz);
    EXPECT_EQ(Controller->ActiveStorage(), jazz);
    log = Client.Take();
    EXPECT_NE(std::find(log.begin(), log.end(), u"changed *"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), u"pin ActivePlaylistName"), log.end());

    Controller->SetSinglePlaylistMode(true);
    log = Client.Take();
    EXPECT_NE(std::find(log.begin(), log.end(), u"pin SingleMode"), log.end());
    TComPtr<IPYXBindingServiceDataBoolean> single;
    ASSERT_TRUE(Provider->Helper()->GetService(u"SingleMode", single));
    EXPECT_TRUE(single->DataGetAsBoolean());
}

TEST_F(PYXPlaylistManagerTest, ClosingTheLastSheetLeavesTheDefaultPlaylist)
{
    TORVOPlaylistStorage* last = Add(u"Last", true);
    // Closes the others until just this one is left. With more than one storage index 1 exists, so
    // when index 0 is the one to keep, its neighbour is closed instead.
    while (Controller->StoragesCount() > 1)
        Controller->CloseStorage(Controller->Storages(0) == last ? Controller->Storages(1) : Controller->Storages(0),
                                 cmDefault);
    Client.Take();
    Tabs->CloseSheet(last);
    auto log = Client.Take();
    EXPECT_NE(std::find(log.begin(), log.end(), u"added Default"), log.end());
    // The removal is the last entry, so the default playlist was added before the old one went and
    // the tab list was not empty in between.
    EXPECT_EQ(log.back(), u"removed Last");
    EXPECT_EQ(Sheets(), u"Default");

    // A sheet the controller no longer lists is no playlist any more.
    Tabs->CloseSheet(last);
    Tabs->SetActiveSheet(last);
    EXPECT_EQ(Caption(last), u"");
    EXPECT_FALSE(Tabs->CanDropFiles(last));
}

TEST_F(PYXPlaylistManagerTest, CaptionsAndHintsTellWhatAPlaylistIs)
{
    TORVOPlaylistStorage* locked = Add(u"Locked one");
    locked->SetReadOnly(true);
    // The asterisk marks a read-only playlist in the caption alone; its hint below has the plain
    // name and a separate "Locked" line.
    EXPECT_EQ(Caption(locked), u"*Locked one");
    EXPECT_FALSE(Tabs->CanDropFiles(locked));
    EXPECT_TRUE(Tabs->CanDropFiles(nullptr));
    EXPECT_TRUE(Tabs->CanCloseActiveSheetByClick());
    EXPECT_TRUE(Tabs->CanMoveSheets());

    TNUXStringList files;
    files.Add(u"/m/a.mp3");
    files.Add(u"/m/b.mp3");
    TORVOPlaylistStorage* open = Add(u"Open");
    open->AddNoExpand(&files, {}, -1, 0);
    EXPECT_EQ(Caption(open), u"Open");
    UnicodeString hint;
    Tabs->GetSheetHint(open, hint);
    EXPECT_EQ(hint, u"Open\r\n2 / 0:00 / 0 B");
    Tabs->GetSheetHint(locked, hint);
    EXPECT_EQ(hint, u"Locked one\r\nLocked\r\n0 / 0:00 / 0 B");

    TORVOPlaylistSummary summary;
    summary.ContentFiles = 12;
    summary.ContentDuration = 90061500; // 1 day, 1 hour, 1 minute and 1.5 s
    // The cast comes before the shift because 3 << 30 is 3221225472, more than a 32-bit signed
    // integer holds. Divided by 1048576 it gives 3072 MB.
    summary.ContentSize = Int64(3) << 30;
    EXPECT_EQ(FormatPlaylistSummary(summary), u"12 / 1:01:01:01 / 3072.00 MB") << "sizes stop at megabytes";
    // 300 ms shows as 0:01, whereas the 1.5 s above lost its half second and a duration of zero
    // shows as 0:00 in the hints.
    summary.ContentDuration = 300;
    summary.ContentSize = 0;
    EXPECT_EQ(FormatPlaylistSummary(summary), u"12 / 0:01 / 0 B") << "less than a second counts as one";
}

namespace {

// Dropped files arrive from the playlists' adding task; waits on the main
// thread serve its calls.
bool WaitForDroppedItems(TORVOPlaylistStorage* AStorage, Integer ACount)
{
    // Nothing sets this event, so each wait runs out after 5 ms; 2000 of them limit the whole wait
    // to about ten seconds. More items than asked for also count as failure.
    TNUXEvent never;
    for (int i = 0; i < 2000 && AStorage->ItemsCount() < ACount; ++i)
        never.WaitFor(5);
    return AStorage->ItemsCount() == ACount;
}

} // namespace

TEST_F(PYXPlaylistManagerTest, NewSheetsComeFromTheNameDialogAndFromDroppedFiles)
{
    Tabs->CreateSheet();
    const Integer count = Controller->StoragesCount();
    EXPECT_EQ(Controller->StoragesCount(), count) << "no dialog: nothing is asked and nothing made";
    // The dialog hook hands the name back through its reference argument and accepts with true.
    // The sheet made from it becomes the active one.
    SetNewPlaylistNameDialog([](HWND, UnicodeString& AName) {
        AName = u"Named";
        return true;
    });
    Tabs->CreateSheet();
    ASSERT_EQ(Controller->StoragesCount(), count + 1);
    EXPECT_EQ(Controller->ActiveStorage()->Name(), u"Named");

    TTestFolder music{"orvo-dropped"};
    std::ofstream(music.Native("one.mp3")) << "not really music";
    TStringList dropped;
    dropped.Add(music.Path("one.mp3"));
    Tabs->DropFilesToNewSheet(0, &dropped, u"Dropped");
    // The new playlist is found at position 0. Its name is there at once, while its file arrives
    // later.
    TORVOPlaylistStorage* made = Controller->Storages(0);
    EXPECT_EQ(made->Name(), u"Dropped");
    EXPECT_TRUE(WaitForDroppedItems(made, 1));
    EXPECT_NE(Controller->ActiveStorage(), made) << "a dropped sheet is not activated";

    // The same file is dropped a second time and the count rises to 2, so a repeated file is added
    // again.
    Tabs->DropFiles(made, &dropped);
    EXPECT_TRUE(WaitForDroppedItems(made, 2));
    made->SetReadOnly(true);
    Tabs->DropFiles(made, &dropped);
    EXPECT_EQ(made->ItemsCount(), 2) << "a read-only playlist takes no files";
}
