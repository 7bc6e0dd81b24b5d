#pragma once
// A small time-limited cache of file information by file name, good while
// the file's stat record (size, modification and change times, identity;
// not the access time, which reading the file moves) stays the same.
#include <deque>
#include <list>
#include <memory>
#include <unordered_map>

#include "Common/Common.FileStat.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Unknown.h"
#include "version3/Services/Files/KUB.FileInfo.h"
#include "version3/NUX/NUX.Threading.Timers.h"

namespace v3 {

struct TORVOFileInfoCacheItem {
    TDateTime AddedAt;
    TORVOFileFindData FindData;
    TComPtr<IUnknown> Info; // a clone of the plug-in file information
    TKUBCustomFileInfo* Record = nullptr; // Info's record when Info is this system's
    UnicodeString FileName;
};

// Reached from workers and the main thread; every operation holds the lock.
// The expiry timer is the main thread's: an Add on a worker enables it
// through the main thread's queue.
class TORVOFileInfoCache : public TObject {
    DECLARE_CLASS(TORVOFileInfoCache, TObject)
public:
    TORVOFileInfoCache();
    ~TORVOFileInfoCache() override;

    static constexpr Cardinal ExpiryInterval = 60000; // ms

    Integer Capacity() const { return FCapacity; }
    // At least 1; trims at once.
    void SetCapacity(Integer AValue);
    // Days, as the date-time values of the items; 10 minutes.
    TDateTime Lifetime = 10.0 / (24 * 60);

    // The stat record of the file; "read" but not "found" when it is no
    // regular file or does not exist.
    static void LoadFileData(const UnicodeString& AFileName, TORVOFileFindData& AFindData);
    // Loads it unless it was read.
    static void EnsureFileData(const UnicodeString& AFileName, TORVOFileFindData& AFindData);

    // Ignores virtual files (IsVirtualFileOnDisk) and an info that cannot be
    // cloned.
    void Add(const UnicodeString& AFileName, IUnknown* AInfo, TORVOFileFindData& AFindData);
    // The oldest item of the name: assigned to ATarget while its stat record
    // is unchanged, otherwise dropped.
    bool Find(const UnicodeString& AFileName, IUnknown* ATarget, TORVOFileFindData& AFindData);
    // The same straight into a record, past the interfaces. An item whose
    // information is a plug-in's answers no record, as its adapter refuses
    // to assign it.
    bool Find(const UnicodeString& AFileName, TKUBCustomFileInfo* ATarget, TORVOFileFindData& AFindData);
    // The timer's tick: drops every item older than Lifetime; the timer stops
    // with the last item.
    void Expire();

    Integer Count();
    bool TimerEnabled() const { return FTimer->Enabled(); }

private:
    using TItems = std::list<TORVOFileInfoCacheItem>;

    void TimerTick(TObject* ASender);
    void Trim();
    // Under the lock: the oldest item of the name while its file is unchanged;
    // a stale item is dropped.
    const TORVOFileInfoCacheItem* Fresh(const UnicodeString& AFileName, TORVOFileFindData& AFindData);
    // The oldest item overall, which is the oldest of its name too.
    void DeleteOldest();
    void EnableTimer();

    Integer FCapacity = 10;
    TItems FItems; // in insertion order
    // Each name's items, oldest first, so a lookup needs no walk.
    std::unordered_map<UnicodeString, std::deque<TItems::iterator>> FByName;
    TNUXCriticalSection FLock;
    TNUXTimer* FTimer;
    // Queued main-thread calls find the cache through this while it lives.
    std::shared_ptr<TORVOFileInfoCache*> FSelf;
};

} // namespace v3
