#include "version3/Services/Files/ORVO.FileManager.Cache.h"

#include <gtest/gtest.h>

#include <thread>

#include "tests/support/TestOwned.h"
#include "tests/version3/Services/Files/FileManagerTestSupport.h"

namespace v3 {
namespace {

TComPtr<IUnknown> InfoTitled(const UnicodeString& ATitle)
{
    TComPtr<IUnknown> info = NewFileInfoAdapter();
    FileInfoData(info.Get())->SetTitle(ATitle);
    return info;
}

UnicodeString FoundTitle(TORVOFileInfoCache& ACache, const UnicodeString& AName)
{
    TComPtr<IUnknown> target = NewFileInfoAdapter();
    TORVOFileFindData data;
    // A copy: the title is read from the record that target frees.
    return UnicodeString(ACache.Find(AName, target.Get(), data) ? FileInfoData(target.Get())->Title() : u"(none)");
}

void AddOnAWorker(TORVOFileInfoCache& ACache, const UnicodeString& AName)
{
    std::thread([&] {
        TORVOFileFindData data;
        ACache.Add(AName, InfoTitled(u"A").Get(), data);
    }).join();
}

class V3FileInfoCacheTest : public V3FileManagerTest {};

} // namespace

TEST_F(V3FileInfoCacheTest, TheOldestItemGoesBeyondCapacity)
{
    TTestFolder folder("v3-cache");
    TOwned<TORVOFileInfoCache> cache(New<TORVOFileInfoCache>());
    for (int i = 0; i < 11; ++i) {
        const std::string name = folder.Native(std::to_string(i));
        std::ofstream(name) << i;
        TORVOFileFindData data;
        cache->Add(Utf8ToString(name), InfoTitled(IntToStr(i)).Get(), data);
    }
    EXPECT_EQ(cache->Count(), 10);
    EXPECT_EQ(FoundTitle(*cache, folder.Path("0")), u"(none)");
    EXPECT_EQ(FoundTitle(*cache, folder.Path("10")), u"10");
    cache->SetCapacity(0);
    EXPECT_EQ(cache->Count(), 1);
}

// A stale item is dropped on sight; a virtual file is never cached.
TEST_F(V3FileInfoCacheTest, AChangedFileDropsItsItem)
{
    TTestFolder folder("v3-cache");
    TOwned<TORVOFileInfoCache> cache(New<TORVOFileInfoCache>());
    const std::string name = folder.Native("a.mp3");
    std::ofstream(name) << "x";
    TORVOFileFindData data;
    cache->Add(Utf8ToString(name), InfoTitled(u"A").Get(), data);
    std::ofstream(name, std::ios::app) << "longer";
    EXPECT_EQ(FoundTitle(*cache, Utf8ToString(name)), u"(none)");
    EXPECT_EQ(cache->Count(), 0);

    std::ofstream(folder.Native("image.cue")) << "x";
    TORVOFileFindData partData;
    cache->Add(folder.Path("image.cue:01"), InfoTitled(u"P").Get(), partData);
    EXPECT_EQ(cache->Count(), 0);
}

// Items of one name answer oldest first: a stale one or one trimmed away
// leaves the next of its name answering, the last takes the name with it.
TEST_F(V3FileInfoCacheTest, ItemsOfOneNameAnswerOldestFirst)
{
    TTestFolder folder("v3-cache");
    TOwned<TORVOFileInfoCache> cache(New<TORVOFileInfoCache>());
    const std::string a = folder.Native("a.mp3"), b = folder.Native("b.mp3");
    std::ofstream(a) << "x";
    std::ofstream(b) << "x";
    const auto add = [&](const std::string& AName, const UnicodeString& ATitle) {
        TORVOFileFindData data;
        cache->Add(Utf8ToString(AName), InfoTitled(ATitle).Get(), data);
    };
    add(a, u"A1");
    add(b, u"B");
    add(a, u"A2");
    EXPECT_EQ(FoundTitle(*cache, Utf8ToString(a)), u"A1");
    std::ofstream(a, std::ios::app) << "longer";
    add(a, u"A3");
    EXPECT_EQ(FoundTitle(*cache, Utf8ToString(a)), u"(none)"); // A1 goes
    EXPECT_EQ(FoundTitle(*cache, Utf8ToString(a)), u"(none)"); // A2 goes
    EXPECT_EQ(FoundTitle(*cache, Utf8ToString(a)), u"A3");
    EXPECT_EQ(cache->Count(), 2);

    add(a, u"A4");
    cache->SetCapacity(1); // B and A3 go, oldest first
    EXPECT_EQ(FoundTitle(*cache, Utf8ToString(b)), u"(none)");
    EXPECT_EQ(FoundTitle(*cache, Utf8ToString(a)), u"A4");
    add(b, u"B2");
    EXPECT_EQ(FoundTitle(*cache, Utf8ToString(a)), u"(none)");
    EXPECT_EQ(FoundTitle(*cache, Utf8ToString(b)), u"B2");
}

// The expiry timer belongs to the main thread: a worker's Add enables it
// through the main thread's queue.
TEST_F(V3FileInfoCacheTest, AWorkersAddEnablesTheTimerOnTheMainThread)
{
    TTestFolder folder("v3-cache");
    std::ofstream(folder.Native("a.mp3")) << "x";
    TOwned<TORVOFileInfoCache> cache(New<TORVOFileInfoCache>());
    AddOnAWorker(*cache, folder.Path("a.mp3"));
    EXPECT_FALSE(cache->TimerEnabled());
    PumpMainThread();
    EXPECT_TRUE(cache->TimerEnabled());

    cache->Lifetime = -1; // every item is older than that
    cache->Expire();
    EXPECT_EQ(cache->Count(), 0);
    EXPECT_FALSE(cache->TimerEnabled());
}

TEST_F(V3FileInfoCacheTest, AQueuedEnablingOutlivedByItsCacheDoesNothing)
{
    TTestFolder folder("v3-cache");
    std::ofstream(folder.Native("a.mp3")) << "x";
    TOwned<TORVOFileInfoCache> cache(New<TORVOFileInfoCache>());
    AddOnAWorker(*cache, folder.Path("a.mp3"));
    cache.reset();
    PumpMainThread();
}

} // namespace v3
