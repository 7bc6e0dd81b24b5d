/*
 * Checks how a playlist is filled from another playlist, which is either a local file or an HTTP
 * address on a loopback server. The tests bind a preimage to the storage, wait for its reload and
 * compare the names of the entries. Any read that fails has to leave the existing entries alone,
 * whereas a readable empty file clears them. Timers run on a clock that moves only when a test
 * advances it, while reloads and file notifications take real time, so waiting for a watched file
 * has to serve both.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>

#include "Media/ORVO.FileManager.Services.Adapters.h"
#include "Media/ORVO.FileManager.h"
#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.WEB.h"
#include "Playlists/ORVO.Playlists.Formats.Codecs.M3U.h"
#include "Playlists/ORVO.Playlists.Formats.h"
#include "Playlists/ORVO.Playlists.Preimages.Folders.h"
#include "Playlists/ORVO.Playlists.Preimages.PlaylistFile.h"
#include "platform/win/Windows.h"
#include "tests/Playlists/PlaylistTestSupport.h"
#include "tests/support/LoopbackHttpServer.h"

namespace {
// The time is not set back between tests, so each one goes on from where the last one left it.
std::atomic<UInt64> gPlaylistFileNow{5000000};
UInt64 PlaylistFileTestClock() { return gPlaylistFileNow.load(); }

void WriteText(const std::string& AName, const std::string& AText)
{
    std::ofstream(AName, std::ios::binary | std::ios::trunc) << AText;
}

class PlaylistFilePreimageTest : public PlaylistTest {
protected:
    void SetUp() override
    {
        // The clock is replaced before any unit starts, so that no timer begins on real time.
        // TearDown goes the other way round and restores it only after the base class has
        // finished.
        SetTimerClock(&PlaylistFileTestClock);
        PlaylistTest::SetUp();
        StartUnits({&NUXClassesMessageWindowUnit, &NUXClassesTimerUnit, &NUXUtilsFileSystemWatcherUnit,
                    &ORVOFileManagerServicesAdaptersUnit, &ORVOFileManagerUnit, &ORVOPlaylistsFormatsUnit,
                    &ORVOPlaylistsFormatsCodecsM3UUnit, &ORVOPlaylistsPreimagesUnit,
                    &ORVOPlaylistsPreimagesFoldersUnit, &ORVOPlaylistsPreimagesPlaylistFileUnit});
        FileManagerInstance()->KnownFormats()->Add(u"Audio", u"*.mp3;", ffcAudio);
        WriteText(Files.Native("list.m3u"), "/m/a.mp3\n/m/b.mp3\n");
    }
    void TearDown() override
    {
        PlaylistTest::TearDown();
        SetTimerClock(nullptr);
    }
    static TORVOPlaylistBasedPreimage* NewPreimage(const UnicodeString& AFileURI)
    {
        TORVOPlaylistPreimageFactory* factory = nullptr;
        EXPECT_TRUE(TORVOPlaylistPreimageRepository::FindByID(u"TORVOPlaylistBasedPreimage", factory));
        auto* preimage = static_cast<TORVOPlaylistBasedPreimage*>(factory->CreatePreimage());
        preimage->SetFileURI(AFileURI);
        return preimage;
    }
    // The address is set before the preimage is handed over, because binding to an active,
    // writable storage starts a reload at once. Callers wait for that reload before they look at
    // the entries.
    TORVOPlaylistBasedPreimage* Bind(const UnicodeString& AFileURI)
    {
        Manager->SetActiveStorage(Storage);
        TORVOPlaylistBasedPreimage* preimage = NewPreimage(AFileURI);
        Storage->SetPreimage(preimage);
        return preimage;
    }
    TORVOPlaylistBasedPreimage* Preimage() const
    {
        // Gives null when the storage holds no preimage or one of another class.
        return dynamic_cast<TORVOPlaylistBasedPreimage*>(Storage->Preimage());
    }
    // Serves the reload's calls until it is done.
    void ReloadAndWait()
    {
        Preimage()->Reload();
        WaitForReload();
    }
    // Waits in steps of 5 ms for at most 3000 rounds, about 15 seconds. That is longer than the
    // ten seconds for which the stalled server can hold a request.
    void WaitForReload()
    {
        TNUXEvent never;
        for (int i = 0; i < 3000 && Preimage()->IsReloading(); ++i)
            never.WaitFor(5);
        EXPECT_FALSE(Preimage()->IsReloading());
    }
    // Moving the clock alone runs nothing. Draining the message queue afterwards is what delivers
    // the timers that have become due, and the loop stops when the queue is empty instead of
    // waiting for more.
    static void Advance(UInt64 ms)
    {
        gPlaylistFileNow += ms;
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
    }
    static UnicodeString Stored(TORVOPlaylistCustomPreimage* APreimage)
    {
        TMemoryStream stream;
        TORVOPlaylistPreimageRepository::Save(APreimage, &stream);
        return Utf8ToString(std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size())));
    }
    static TORVOPlaylistCustomPreimage* Load(const std::string& AText)
    {
        TBytesStream bytes(TBytes(AText.begin(), AText.end()));
        // The cast gives the null pointer a type so that the overload taking a storage is chosen.
        // The result belongs to the caller until it is bound.
        return TORVOPlaylistPreimageRepository::Load(static_cast<TORVOPlaylistStorage*>(nullptr), &bytes);
    }

    TTestFolder Files{"orvo-playlist-preimage"};
};
} // namespace

TEST_F(PlaylistFilePreimageTest, StoredFormCarriesItsFlagsOnTheNodeAndTheAddressInURI)
{
    std::unique_ptr<TORVOPlaylistBasedPreimage, void (*)(TObject*)> preimage(NewPreimage(u"/lists/a.m3u"), &Free);
    preimage->SetAutoSyncOnStartup(true);
    preimage->SetSortTemplate(u"%T");
    const std::string text = StringToUtf8(Stored(preimage.get()));
    EXPECT_NE(text.find("class=\"TORVOPlaylistBasedPreimage\""), std::string::npos) << text;
    // A flag that is off is written as "0", not left out.
    EXPECT_NE(text.find("AutoSyncOnChanges=\"0\""), std::string::npos) << text;
    EXPECT_NE(text.find("AutoSyncOnStartup=\"1\""), std::string::npos) << text;
    EXPECT_NE(text.find("<URI>/lists/a.m3u</URI>"), std::string::npos) << text;
    std::unique_ptr<TORVOPlaylistCustomPreimage, void (*)(TObject*)> loaded(Load(text), &Free);
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->IsSameAs(preimage.get()));
    EXPECT_TRUE(loaded->HasChanges()) << "synchronised on start-up";

    // An address stored with auto-sync keeps the flag but is never watched.
    TORVOPlaylistCustomPreimage* url = Load(
        "<preimage class=\"TORVOPlaylistBasedPreimage\" AutoSyncOnChanges=\"1\"><uri>http://127.0.0.1:9/l.m3u</uri>"
        "</preimage>");
    ASSERT_NE(url, nullptr);
    auto* based = static_cast<TORVOPlaylistBasedPreimage*>(url);
    EXPECT_EQ(based->FileURI(), u"http://127.0.0.1:9/l.m3u") << "the child is found ignoring case";
    EXPECT_TRUE(based->AutoSyncOnChanges());
    Storage->SetReadOnly(true); // bound, but no reload starts
    Storage->SetPreimage(url);
    EXPECT_FALSE(url->IsAutoSync());

    // Without "URI" the preimage is empty and a reload does nothing.
    TORVOPlaylistCustomPreimage* empty = Load("<preimage class=\"TORVOPlaylistBasedPreimage\"/>");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->IsEmpty());
    // With the storage writable and active again, only the missing address is left as a reason for
    // the reload not to start.
    Storage->SetReadOnly(false);
    Manager->SetActiveStorage(Storage);
    Storage->SetPreimage(empty);
    empty->Reload();
    EXPECT_FALSE(empty->IsReloading());
}

TEST_F(PlaylistFilePreimageTest, ALocalPlaylistFillsThePlaylistAndAFailedReadKeepsIt)
{
    Bind(Files.Path("list.m3u"));
    ReloadAndWait();
    EXPECT_EQ(Names(), u"a b");

    // Gone for a moment: the entries stay.
    std::filesystem::remove(Files.Native("list.m3u"));
    ReloadAndWait();
    EXPECT_EQ(Names(), u"a b");

    // A readable but empty playlist empties it.
    WriteText(Files.Native("list.m3u"), "");
    ReloadAndWait();
    EXPECT_EQ(Names(), u"");

    // A name that is no playlist collects nothing and keeps the entries.
    AddEntries({u"c"});
    Preimage()->SetFileURI(Files.Path("notes.txt"));
    ReloadAndWait();
    EXPECT_EQ(Names(), u"c");
}

TEST_F(PlaylistFilePreimageTest, AWatchedFileReloadsWhenItChanges)
{
    TORVOPlaylistBasedPreimage* preimage = Bind(Files.Path("list.m3u"));
    // The reload started by binding is finished first, so that it cannot be mistaken for one
    // caused by the watcher.
    WaitForReload();
    preimage->SetAutoSyncOnChanges(true);
    ASSERT_TRUE(preimage->IsAutoSync());
    WaitForReload();
    EXPECT_EQ(Names(), u"a b");
    WriteText(Files.Native("list.m3u"), "/m/c.mp3\n");
    for (int i = 0; i < 100 && Names() != u"c"; ++i) {
        TNUXEvent().WaitFor(20);
        Advance(500);
        // The change may not have been noticed in this round, so the wait is needed only when a
        // reload is running.
        if (preimage->IsReloading())
            WaitForReload();
    }
    EXPECT_EQ(Names(), u"c");
}

TEST_F(PlaylistFilePreimageTest, AnAddressIsDownloadedAndAFailedDownloadKeepsTheEntries)
{
    std::string body = "#EXTM3U\n/m/x.mp3\n/m/y.mp3\n";
    // The server is held by pointer so that the test can shut it down halfway. The handler reads
    // body by reference, so body is declared first and outlives it.
    auto server = std::make_unique<TTestServer>([&](const TExchange& request) {
        if (request.Target == "/big.m3u")
            return OkResponse(std::string(size_t(MaxPlaylistDownloadSize) + 1, '#'));
        if (request.Target == "/missing.m3u")
            return Response(404, "Not Found", "");
        return OkResponse(body);
    });
    TORVOPlaylistBasedPreimage* preimage = Bind(server->Url("/list.m3u"));
    WaitForReload();
    EXPECT_EQ(Names(), u"x y");
    preimage->SetAutoSyncOnChanges(true);
    EXPECT_FALSE(preimage->IsAutoSync()) << "an address is never watched";

    struct Case {
        const char* Name;
        std::string Path;
    };
    for (const Case& c : {Case{"too large", "/big.m3u"}, Case{"not found", "/missing.m3u"}}) {
        preimage->SetFileURI(server->Url(c.Path));
        ReloadAndWait();
        EXPECT_EQ(Names(), u"x y") << c.Name;
    }
    // The address is taken while the server still exists, since the pointer is null after the
    // reset.
    const UnicodeString gone = server->Url("/list.m3u");
    server.reset();
    preimage->SetFileURI(gone);
    ReloadAndWait();
    EXPECT_EQ(Names(), u"x y") << "the server went away";
}

TEST_F(PlaylistFilePreimageTest, AStalledServerRunsIntoTheTimeOut)
{
    // Binding starts the download, so the short time-out has to be in place before that.
    SetHttpTimeOut(1000);
    TTestServer stalling([&](const TExchange&) {
        // The answer is held back for up to ten seconds against a time-out of one, so the client
        // gives up first. If it did not, "late" would replace "kept".
        stalling.Hold.WaitForNoSynchronize(10000);
        return OkResponse("/m/late.mp3\n");
    });
    AddEntries({u"kept"});
    Bind(stalling.Url("/slow.m3u"));
    WaitForReload();
    EXPECT_EQ(Names(), u"kept");
    // The time-out is not part of the fixture, so it is raised again here to keep the short value
    // from reaching later tests.
    SetHttpTimeOut(5000);
}
