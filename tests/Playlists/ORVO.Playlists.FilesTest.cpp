// A playlist of real files: expanded from folders through the file manager,
// tagged, grouped by folder, sorted, shuffled and played through, reporting
// once per outermost bracket.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

#include "Media/ORVO.FileManager.Services.Adapters.h"
#include "Media/ORVO.FileManager.h"
#include "Media/QEM.Core.Genres.h"
#include "Media/QEM.Core.h"
#include "Media/QEM.FileFormats.FLAC.h"
#include "Media/QEM.FileFormats.MP3.h"
#include "Media/QEM.FileFormats.OPUS.h"
#include "Media/QEM.FileFormats.OggVorbis.h"
#include "Media/QEM.FileFormats.WavPack.h"
#include "Media/QEM.Tags.APEv2.h"
#include "Media/QEM.Tags.ID3v1.h"
#include "Media/QEM.Tags.ID3v2.h"
#include "Media/QEM.Tags.VorbisComments.h"
#include "tests/Playlists/PlaylistTestSupport.h"
#include "tests/support/TestData.h"

namespace {

using TChanges = TORVOPlaylistStorageChanges;

class PlaylistFilesTest : public PlaylistTest {
protected:
    void SetUp() override
    {
        PlaylistTest::SetUp();
        StartUnits({&QEMCoreUnit, &QEMCoreGenresUnit, &QEMTagsID3v1Unit, &QEMTagsID3v2Unit, &QEMTagsAPEv2Unit,
                    &QEMTagsVorbisCommentsUnit, &QEMFileFormatsMP3Unit, &QEMFileFormatsFLACUnit,
                    &QEMFileFormatsOggVorbisUnit, &QEMFileFormatsOPUSUnit, &QEMFileFormatsWavPackUnit,
                    &ORVOFileManagerServicesAdaptersUnit, &ORVOFileManagerUnit});
        FileManagerInstance()->KnownFormats()->Add(u"Audio", TagsManager()->SupportExts(), ffcAudio);
        SetPlaylistRandomClock([]() -> UInt64 { return 3; });
        const std::string media = TestDataFolder() + "/media/";
        const std::vector<std::pair<std::string, std::vector<std::string>>> albums = {
            {"Album A", {"tone.flac", "tone.ogg", "v24.mp3"}},
            {"Album B", {"cbr.mp3", "vbr.mp3", "tone.opus", "tone.wv"}}};
        for (const auto& [folder, names] : albums) {
            std::filesystem::create_directories(Folder.Native(folder));
            for (const std::string& name : names)
                std::filesystem::copy_file(media + name, Folder.Native(folder) + "/" + name);
        }
    }
    void TearDown() override
    {
        SetPlaylistRandomClock(nullptr);
        PlaylistTest::TearDown();
    }

    // Runs one outermost bracket of work and answers the one report it made.
    TChanges OneReport(const std::function<void()>& AWork)
    {
        const size_t before = Recorder->ChangeReports().size();
        AWork();
        const std::vector<TChanges> reports = Recorder->ChangeReports();
        EXPECT_EQ(reports.size(), before + 1);
        return reports.size() == before + 1 ? reports.back() : TChanges();
    }
    UnicodeString FolderOf(Integer AIndex) const
    {
        UnicodeString name = Item(AIndex)->FileName();
        name.resize(name.rfind(u'/'));
        return name.substr(name.rfind(u'/') + 1);
    }

    TTestFolder Folder{"orvo-playlist-files"};
};

} // namespace

TEST_F(PlaylistFilesTest, FoldersBecomeGroupedSortedShuffledPlaylistsThatPlayThrough)
{
    TNUXStringList folders;
    folders.Add(Folder.Path("Album B"));
    folders.Add(Folder.Path("Album A"));
    TChanges changes = OneReport([&] { Storage->Add(&folders, {psaoNoThreading, psaoRecursiveScan}, -1, 0); });
    EXPECT_TRUE(changes.Contains(pscStatistic) && changes.Contains(pscVisibleItems));
    ASSERT_EQ(Storage->ItemsCount(), 7);
    EXPECT_EQ(FolderOf(0), u"Album B");

    // Groups by folder.
    ASSERT_EQ(Storage->Groups()->Count(), 2);
    EXPECT_EQ(Storage->Groups()->Items(0)->Name(), Folder.Path("Album B"));
    EXPECT_EQ(Storage->Groups()->Items(0)->Links()->Count(), 4);
    EXPECT_EQ(Storage->Groups()->Items(1)->Links()->Count(), 3);

    // Tags read in one bracket, as a tag scan does: one report of the changed
    // information.
    changes = OneReport([&] {
        Storage->BeginUpdate();
        for (TORVOPlaylistItem* item : *Storage->Items()) {
            TKUBFileInfo record;
            EXPECT_TRUE(FileManagerInstance()->FileGetInfo(item->FileName(), &record)) << StringToUtf8(item->FileName());
            record.SetFileName(item->FileName());
            item->Assign(&record);
        }
        Storage->EndUpdate();
    });
    EXPECT_TRUE(changes.Contains(pscTrackInfo));
    EXPECT_EQ(Item(Storage->Items()->Find(Folder.Path("Album A/tone.flac"), 0))->Title(), u"T\u00EDtulo");
    EXPECT_GT(Storage->ContentInfo().Total.Duration, 0);

    // Sorted by folder, disk, track and name: Album A first, the groups follow.
    changes = OneReport([&] { Storage->SortByFileName(); });
    EXPECT_TRUE(changes.Contains(pscStatistic) && changes.Contains(pscVisibleItems));
    EXPECT_EQ(Storage->SortingTemplate(), u"%D %DN %TN %F");
    for (Integer i = 0; i < 7; ++i)
        EXPECT_EQ(FolderOf(i), i < 3 ? u"Album A" : u"Album B") << i;
    EXPECT_EQ(Storage->Groups()->Items(0)->Links()->First(), Item(0));
    const UnicodeString sorted = Names();
    Storage->SortByFileName();
    EXPECT_EQ(Names(), sorted);

    // Shuffled: every entry once per cycle, one report per step.
    Storage->SetPlaybackQueueShuffled(true);
    std::set<TORVOPlaylistItem*> played;
    TORVOPlaylistItem* item = Storage->FindNext(nullptr, ntsmGetFirst, true);
    TORVOPlaylistItem* last = nullptr;
    while (item) {
        EXPECT_TRUE(played.insert(item).second);
        EXPECT_EQ(OneReport([&] { Storage->SetPlayingItem(item); }), TChanges{pscPlaybackCursor});
        last = item;
        item = Storage->FindNext(nullptr, ntsmNextAfterCursor, true);
    }
    EXPECT_EQ(played.size(), 7u);
    TORVOPlaylistItem* next = Storage->FindNext(nullptr, ntsmGetFirst, true);
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, last) << "a new cycle starts elsewhere";
    EXPECT_EQ(Storage->FindNext(next, ntsmNextAfterItem, true)->PlaybackQueueIndex(), 1);
}
