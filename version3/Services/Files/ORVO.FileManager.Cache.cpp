/*
 * Keeps clones of file information in a list in insertion order, with an index from each name to
 * its items, and answers a lookup only while the file's stat record equals the stored one. Add
 * appends and trims to the capacity, Find drops a stale item, and a main-thread timer removes
 * those past their lifetime. The index holds iterators into the list, so both must change together
 * under the lock.
 */
#include "version3/Services/Files/ORVO.FileManager.Cache.h"

#include <mutex>

#include "platform/classes/Threads.h"
#include "version3/Bridge/Bridge.FileManager.h"
#include "version3/Services/Files/ORVO.FileInfo.Adapter.h"
#include "version3/Services/Files/ORVO.FileManager.FileNames.h"

namespace v3 {

IMPLEMENT_CLASS(TORVOFileInfoCache)

TORVOFileInfoCache::TORVOFileInfoCache()
    : FTimer(TNUXTimer::CreateEx(ExpiryInterval, TNotifyEvent(this, &TORVOFileInfoCache::TimerTick), false)),
      FSelf(std::make_shared<TORVOFileInfoCache*>(this))
{
}

// The back pointer is cleared first, so an EnableTimer call still waiting in the main thread's
// queue finds no cache and does nothing.
TORVOFileInfoCache::~TORVOFileInfoCache()
{
    *FSelf = nullptr;
    Free(FTimer);
}

void TORVOFileInfoCache::SetCapacity(Integer AValue)
{
    std::lock_guard lock(FLock);
    FCapacity = std::max(AValue, 1);
    Trim();
}

void TORVOFileInfoCache::LoadFileData(const UnicodeString& AFileName, TORVOFileFindData& AFindData)
{
    AFindData = TORVOFileFindData();
    CheckFileData(AFileName, AFindData);
}

void TORVOFileInfoCache::EnsureFileData(const UnicodeString& AFileName, TORVOFileFindData& AFindData)
{
    CheckFileData(AFileName, AFindData);
}

void TORVOFileInfoCache::Add(const UnicodeString& AFileName, IUnknown* AInfo, TORVOFileFindData& AFindData)
{
    // A part inside a container has no stat record of its own, so a change could not be noticed.
    if (IsVirtualFileOnDisk(AFileName))
        return;
    TComPtr<IUnknown> clone;
    // The clone is made before the lock is taken, so other threads do not wait for it.
    if (CoreFileInfoClone(AInfo, clone) != S_OK)
        return;
    {
        std::lock_guard lock(FLock);
        EnsureFileData(AFileName, AFindData);
        FItems.push_back({Now(), AFindData, clone, FileInfoData(clone.Get()), AFileName});
        // List iterators stay valid while other items come and go, which is what lets the index
        // keep them.
        FByName[AFileName].push_back(std::prev(FItems.end()));
        Trim();
    }
    EnableTimer();
}

const TORVOFileInfoCacheItem* TORVOFileInfoCache::Fresh(const UnicodeString& AFileName, TORVOFileFindData& AFindData)
{
    const auto named = FByName.find(AFileName);
    if (named == FByName.end())
        return nullptr;
    const TItems::iterator item = named->second.front();
    // A record the caller has already read is used as it is, so passing the same one to Find and
    // then Add reads the file's data once.
    EnsureFileData(AFileName, AFindData);
    if (item->FindData == AFindData)
        return &*item;
    // The index entry goes before the list item it points to. A newer item of the same name is not
    // tried until the next lookup.
    named->second.pop_front();
    if (named->second.empty())
        FByName.erase(named);
    FItems.erase(item);
    return nullptr;
}

bool TORVOFileInfoCache::Find(const UnicodeString& AFileName, IUnknown* ATarget, TORVOFileFindData& AFindData)
{
    std::lock_guard lock(FLock);
    const TORVOFileInfoCacheItem* item = Fresh(AFileName, AFindData);
    return item && CoreFileInfoAssign(ATarget, item->Info.Get()) == S_OK;
}

bool TORVOFileInfoCache::Find(const UnicodeString& AFileName, TKUBCustomFileInfo* ATarget,
                              TORVOFileFindData& AFindData)
{
    std::lock_guard lock(FLock);
    const TORVOFileInfoCacheItem* item = Fresh(AFileName, AFindData);
    if (!item || !item->Record)
        return false;
    // The target may be the cached record itself, which then needs no copying.
    if (item->Record != ATarget)
        ATarget->Assign(item->Record);
    return true;
}

void TORVOFileInfoCache::TimerTick(TObject*) { Expire(); }

void TORVOFileInfoCache::Expire()
{
    std::lock_guard lock(FLock);
    const TDateTime now = Now();
    // In insertion order: everything up to the newest expired item goes.
    size_t expired = 0, at = 0;
    // Ages need not fall along the list if the clock was set back: with 12, 3 and 11 minutes,
    // expired ends at 3 and all three items go.
    for (const TORVOFileInfoCacheItem& item : FItems) {
        ++at;
        if (now - item.AddedAt > Lifetime)
            expired = at;
    }
    while (expired-- > 0)
        DeleteOldest();
    if (FItems.empty())
        FTimer->SetEnabled(false);
}

Integer TORVOFileInfoCache::Count()
{
    std::lock_guard lock(FLock);
    return Integer(FItems.size());
}

void TORVOFileInfoCache::Trim()
{
    while (FItems.size() > size_t(FCapacity))
        DeleteOldest();
}

void TORVOFileInfoCache::DeleteOldest()
{
    // Needs a non-empty list. Add appends to the list and to the name's queue together, so the
    // front of both is the same item.
    const auto named = FByName.find(FItems.front().FileName);
    named->second.pop_front();
    if (named->second.empty())
        FByName.erase(named);
    FItems.pop_front();
}

void TORVOFileInfoCache::EnableTimer()
{
    if (GetCurrentThreadId() == MainThreadID()) {
        if (!FTimer->Enabled())
            FTimer->SetEnabled(true);
        return;
    }
    // A worker sends the call to the main thread, where the branch above handles it; the weak
    // pointer does not prolong the cache's life.
    std::weak_ptr<TORVOFileInfoCache*> self = FSelf;
    RunInMainThread(
        [self] {
            if (auto cache = self.lock(); cache && *cache)
                (*cache)->EnableTimer();
        },
        false);
}

} // namespace v3
