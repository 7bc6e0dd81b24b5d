/*
 * Keeps clones of file info objects by file name, each with the find data its file had when it was
 * added, so that a later lookup can reuse the info while the file is unchanged. Add puts a clone
 * at the back of FItems and starts the timer; Find copies a hit into the caller's object and drops
 * an item whose find data differs. Trim and Expire take items off the front, the oldest first.
 * FLock guards the list, while the timer is switched on in the main thread.
 */
#include "version3/Services/ORVO.FileManager.Cache.h"

#include <mutex>

#include "platform/classes/Threads.h"
#include "version3/Bridge/Bridge.FileManager.h"
#include "version3/Services/ORVO.FileManager.FileNames.h"

namespace v3 {

IMPLEMENT_CLASS(TORVOFileInfoCache)

TORVOFileInfoCache::TORVOFileInfoCache()
    : FTimer(TNUXTimer::CreateEx(ExpiryInterval, TNotifyEvent(this, &TORVOFileInfoCache::TimerTick), false)),
      FSelf(std::make_shared<TORVOFileInfoCache*>(this))
{
}

// Clears the shared self pointer first, so an EnableTimer call still queued for the main thread
// finds no cache and does nothing.
TORVOFileInfoCache::~TORVOFileInfoCache()
{
    *FSelf = nullptr;
    Free(FTimer);
}

void TORVOFileInfoCache::SetCapacity(Integer AValue)
{
    std::lock_guard lock(FLock);
    // Zero or a negative value becomes 1, so Trim's cast to size_t gets no negative number from
    // here.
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
    if (IsVirtualFileOnDisk(AFileName))
        return;
    TComPtr<IUnknown> clone;
    if (CoreFileInfoClone(AInfo, clone) != S_OK)
        return;
    {
        // The clone is made before the lock is taken, so other threads don't wait for the copying.
        std::lock_guard lock(FLock);
        EnsureFileData(AFileName, AFindData);
        FItems.push_back({Now(), AFindData, clone, AFileName});
        Trim();
    }
    EnableTimer();
}

bool TORVOFileInfoCache::Find(const UnicodeString& AFileName, IUnknown* ATarget, TORVOFileFindData& AFindData)
{
    std::lock_guard lock(FLock);
    for (auto it = FItems.begin(); it != FItems.end(); ++it) {
        if (it->FileName != AFileName)
            continue;
        EnsureFileData(AFileName, AFindData);
        if (it->FindData == AFindData)
            return CoreFileInfoAssign(ATarget, it->Info.Get()) == S_OK;
        FItems.erase(it);
        return false;
    }
    return false;
}

void TORVOFileInfoCache::TimerTick(TObject*) { Expire(); }

void TORVOFileInfoCache::Expire()
{
    std::lock_guard lock(FLock);
    const TDateTime now = Now();
    // In insertion order: everything up to the newest expired item goes.
    auto newestExpired = FItems.end();
    // The scan goes on past live items: with items 0 and 2 expired, items 0 to 2 all go, even if a
    // clock change makes item 1 look live.
    for (auto it = FItems.begin(); it != FItems.end(); ++it)
        if (now - it->AddedAt > Lifetime)
            newestExpired = it;
    if (newestExpired != FItems.end())
        FItems.erase(FItems.begin(), newestExpired + 1);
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
        FItems.pop_front();
}

void TORVOFileInfoCache::EnableTimer()
{
    if (GetCurrentThreadId() == MainThreadID()) {
        if (!FTimer->Enabled())
            FTimer->SetEnabled(true);
        return;
    }
    std::weak_ptr<TORVOFileInfoCache*> self = FSelf;
    RunInMainThread(
        [self] {
            if (auto cache = self.lock(); cache && *cache)
                (*cache)->EnableTimer();
        },
        false);
}

} // namespace v3
