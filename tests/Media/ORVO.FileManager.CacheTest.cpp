/*
 * Checks when a cached file info is served, what drops it and how many entries the cache holds.
 * The tests build their own cache and temporary folder, store entries through AddToFileInfoCache
 * and mostly read them back through CachedTitle, so that one title string tells whether a lookup
 * hit and which entry answered. Files have to be on disk before they are added, because an entry
 * is tied to the state of its file. Two tests call Get directly, where the type of the receiving
 * record or its contents after a miss matter.
 */
#include "Media/ORVO.FileManager.Cache.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include "tests/support/MediaTestSupport.h"

namespace {

using TFileInfoCachePtr = std::unique_ptr<TORVOFileInfoCache, void (*)(TORVOFileInfoCache*)>;

TFileInfoCachePtr MakeFileInfoCache()
{
    return TFileInfoCachePtr(New<TORVOFileInfoCache>(), [](TORVOFileInfoCache* c) { Free(c); });
}

TComPtr<IORVOFileInfo> TitledFileInfo(const UnicodeString& ATitle)
{
    TComPtr<IORVOFileInfo> info(New<TORVOFileInfoAdapter>());
    // Property 25 is the title here: the text stored under it is what CachedTitle reads back
    // through Title().
    info->SetValueAsObject(25, ORVOString(ATitle).Get());
    return info;
}

// Gives the marker <miss> instead of an empty string, so that a miss cannot be mistaken for an
// entry without a title.
UnicodeString CachedTitle(TORVOFileInfoCache* ACache, const UnicodeString& AFileName)
{
    TComPtr<IORVOFileInfo> info(New<TORVOFileInfoAdapter>());
    TORVOFileFindData data;
    if (!ACache->Get(AFileName, info.Get(), data))
        return u"<miss>";
    TComPtr<IKUBFileInfo> record;
    Supports(info.Get(), record);
    return UnicodeString(record->GetData()->Title());
}

void AddToFileInfoCache(TORVOFileInfoCache* ACache, const UnicodeString& AFileName, const UnicodeString& ATitle)
{
    // The test fills in no size or time, so whatever the cache later compares with the file it has
    // to obtain by itself.
    TORVOFileFindData data;
    ACache->Add(AFileName, TitledFileInfo(ATitle).Get(), data);
}

} // namespace

TEST(FileInfoCache, HitsUntilTheFileChanges)
{
    TTempDir dir;
    const UnicodeString file = dir.File("a.mp3");
    WriteBytes(file, "abc");
    TFileInfoCachePtr cache = MakeFileInfoCache();
    AddToFileInfoCache(cache.get(), file, u"Song");
    EXPECT_EQ(CachedTitle(cache.get(), file), u"Song");
    EXPECT_EQ(CachedTitle(cache.get(), dir.File("A.mp3")), u"<miss>"); // names compare exactly

    // Reading the file (which may move its access time) keeps the hit.
    EXPECT_EQ(ReadBytes(file), "abc");
    EXPECT_EQ(CachedTitle(cache.get(), file), u"Song");

    // A new write time drops the entry.
    const std::string path = StringToUtf8(file);
    // Element 0 is the access time, which UTIME_OMIT leaves alone; element 1 moves the write time
    // to 2000 seconds after the epoch, so far from the present that no coarse time step can hide
    // the change.
    struct timespec times[2] = {{0, UTIME_OMIT}, {2000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    EXPECT_EQ(CachedTitle(cache.get(), file), u"<miss>");
    // The lookup removes the stale entry itself; it does not just report a miss.
    EXPECT_EQ(cache->Count(), 0);

    AddToFileInfoCache(cache.get(), file, u"Song");
    std::filesystem::remove(path);
    EXPECT_EQ(CachedTitle(cache.get(), file), u"<miss>");
    AddToFileInfoCache(cache.get(), file, u"Gone"); // a missing file is never added
    // Zero shows two things: the lookup dropped the entry of the deleted file, and the Add after
    // it stored nothing.
    EXPECT_EQ(cache->Count(), 0);
}

TEST(FileInfoCache, CapacityAndWhatIsNeverCached)
{
    TTempDir dir;
    TFileInfoCachePtr cache = MakeFileInfoCache();
    EXPECT_FALSE(cache->FlushTimerEnabled());
    // Eleven files meet a default capacity of 10: adding f10 pushes out f0, the oldest, and f1
    // stays.
    for (int i = 0; i < 11; ++i) {
        const UnicodeString file = dir.File(("f" + std::to_string(i)).c_str());
        WriteBytes(file, "x");
        AddToFileInfoCache(cache.get(), file, u"T");
    }
    EXPECT_EQ(cache->Count(), 10);
    EXPECT_EQ(CachedTitle(cache.get(), dir.File("f0")), u"<miss>");
    EXPECT_EQ(CachedTitle(cache.get(), dir.File("f1")), u"T");
    // A capacity of 0 is raised to 1, and the surplus leaves at once: Count falls from 10 to 1
    // without another Add.
    cache->SetCapacity(0);
    EXPECT_EQ(cache->Capacity(), 1);
    EXPECT_EQ(cache->Count(), 1);

    // The container is written to disk, so the miss below comes from the name being a part inside
    // it and not from a missing file.
    const UnicodeString container = dir.File("b.cue");
    WriteBytes(container, "x");
    AddToFileInfoCache(cache.get(), container + u":Track 1", u"T");
    EXPECT_EQ(CachedTitle(cache.get(), container + u":Track 1"), u"<miss>");
}

TEST(FileInfoCache, RecordClassMustFit)
{
    TTempDir dir;
    const UnicodeString file = dir.File("a.mp3");
    WriteBytes(file, "abc");
    TFileInfoCachePtr cache = MakeFileInfoCache();
    // The cache keeps TKUBFileInfo copies: a plain record's request fits.
    AddToFileInfoCache(cache.get(), file, u"Song");
    TKUBCustomFileInfo plain;
    // With soReference the adapter works on plain without owning it. The record is declared first
    // because locals are destroyed in reverse order, so it outlives the adapter that points to it.
    TComPtr<IORVOFileInfo> plainInfo(New<TORVOFileInfoAdapter>(&plain, 0, soReference));
    TORVOFileFindData data;
    ASSERT_TRUE(cache->Get(file, plainInfo.Get(), data));
    EXPECT_EQ(plain.Title(), u"Song");
}

TEST(FileInfoCache, ObsoleteEntriesLeaveAtTheTimer)
{
    TTempDir dir;
    const UnicodeString file = dir.File("a.mp3");
    WriteBytes(file, "abc");
    TFileInfoCachePtr cache = MakeFileInfoCache();
    AddToFileInfoCache(cache.get(), file, u"Song");
    cache->RemoveObsolete();
    EXPECT_EQ(cache->Count(), 1);
    // The threshold is in days: -1 / 86400 is minus one second, so even an entry of age zero is
    // past it.
    cache->SetThresholdObsolete(-1.0 / (24 * 3600)); // everything counts as older than that
    cache->RemoveObsolete();
    EXPECT_EQ(cache->Count(), 0);
    EXPECT_FALSE(cache->FlushTimerEnabled());
}

TEST(FileInfoCache, AFileAddedTwiceServesItsFirstEntryUntilThatLeaves)
{
    TTempDir dir;
    const UnicodeString file = dir.File("a.mp3"), other = dir.File("b.mp3");
    WriteBytes(file, "abc");
    WriteBytes(other, "abc");
    TFileInfoCachePtr cache = MakeFileInfoCache();
    cache->SetCapacity(3);
    AddToFileInfoCache(cache.get(), file, u"First");
    AddToFileInfoCache(cache.get(), other, u"Other");
    // The second Add does not replace the first entry; both stay, and a lookup finds the older
    // one.
    AddToFileInfoCache(cache.get(), file, u"Second");
    EXPECT_EQ(CachedTitle(cache.get(), file), u"First");
    // Order of adding decides who leaves, not order of use: First goes although it was the last
    // one served, and in the next step Other goes before Second although it was read later.
    cache->SetCapacity(2); // the oldest leaves
    EXPECT_EQ(CachedTitle(cache.get(), file), u"Second");
    EXPECT_EQ(CachedTitle(cache.get(), other), u"Other");
    cache->SetCapacity(1);
    EXPECT_EQ(CachedTitle(cache.get(), other), u"<miss>");
    EXPECT_EQ(CachedTitle(cache.get(), file), u"Second");
    EXPECT_EQ(cache->Count(), 1);
}

TEST(FileInfoCache, ARecordTakesAHitWholeAndAMissLeavesItAlone)
{
    TTempDir dir;
    const UnicodeString file = dir.File("a.mp3");
    WriteBytes(file, "abc");
    TFileInfoCachePtr cache = MakeFileInfoCache();
    AddToFileInfoCache(cache.get(), file, u"Song");
    TKUBFileInfo record;
    // Artist and bit rate are planted because the cached entry has neither: a hit that merged
    // instead of replacing would leave them behind.
    record.SetArtist(u"Earlier");
    record.StreamInfo.BitRate = 320;
    TORVOFileFindData data;
    ASSERT_TRUE(cache->Get(file, &record, data));
    EXPECT_EQ(record.Title(), u"Song");
    EXPECT_EQ(record.Artist(), u""); // what the entry lacks does not survive
    EXPECT_EQ(record.StreamInfo.BitRate, 0u);

    // Two kinds of miss follow, a name never added and a known file with a new write time. The
    // second also drops the entry, yet the caller's record must come through both unchanged.
    record.SetArtist(u"Kept");
    TORVOFileFindData other;
    EXPECT_FALSE(cache->Get(dir.File("b.mp3"), &record, other));
    struct timespec times[2] = {{0, UTIME_OMIT}, {2000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, StringToUtf8(file).c_str(), times, 0), 0);
    TORVOFileFindData changed;
    EXPECT_FALSE(cache->Get(file, &record, changed));
    EXPECT_EQ(cache->Count(), 0);
    EXPECT_EQ(record.Artist(), u"Kept");
}
