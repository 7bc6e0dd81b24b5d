/*
 * Keeps copies of file info by file name and hands them out again while the file's find data still
 * matches. Add puts a copy at the end of a list and its iterator into a map by name; both Get
 * overloads go through Fresh, which checks the file again and drops an entry that no longer fits.
 * Until destruction, entries leave only through Erase, called for a misfit, for excess over the
 * capacity or for age, which keeps list and map in step. One lock guards both, and a timer does
 * the removal by age.
 */
#include "Media/ORVO.FileManager.Cache.h"

#include <algorithm>
#include <mutex>

#include "Media/ORVO.FileManager.FileURI.h"

IMPLEMENT_CLASS(TORVOFileInfoCache)

namespace {

TKUBCustomFileInfo* FileInfoRecord(IORVOFileInfo* AInfo)
{
    TComPtr<IKUBFileInfo> record;
    return AInfo && Supports(AInfo, record) ? record->GetData() : nullptr;
}

} // namespace

TORVOFileInfoCache::TORVOFileInfoCache()
    : FFlushTimer(TNUXTimer::CreateEx(TNotifyEvent(this, &TORVOFileInfoCache::FlushTimerHandler), FlushInterval, false))
{
}

TORVOFileInfoCache::~TORVOFileInfoCache()
{
    {
        std::lock_guard lock(FLock);
        // Cancels a postponed timer start that is still queued for this object; left there, it
        // would run on a freed timer.
        TNUXMainThread::Unsubscribe(this);
        Free(FFlushTimer);
    }
    FByName.clear();
    FItems.clear();
}

const TORVOFileInfoCache::TItem* TORVOFileInfoCache::Fresh(const UnicodeString& AFileName,
                                                           const TKUBCustomFileInfo* AWanted, TORVOFileFindData& AData)
{
    auto named = FByName.find(AFileName);
    if (named == FByName.end())
        return nullptr;
    const TItems::iterator it = named->second.front();
    CheckFileData(AFileName, AData);
    if (it->FindData == AData && it->Record && AWanted && it->Record->InheritsFrom(AWanted->ClassType()))
        return &*it;
    // Only the front entry of a name is looked at, so a misfit left there would hide newer entries
    // of the same name.
    Erase(it);
    return nullptr;
}

bool TORVOFileInfoCache::Get(const UnicodeString& AFileName, IORVOFileInfo* AInfo, TORVOFileFindData& AData)
{
    TKUBCustomFileInfo* wanted = FileInfoRecord(AInfo);
    std::lock_guard lock(FLock);
    const TItem* item = Fresh(AFileName, wanted, AData);
    // A hit implies that AInfo is not null, because Fresh returns nothing without a wanted record.
    return item && AInfo->Assign(item->FileInfo.Get()) == S_OK;
}

bool TORVOFileInfoCache::Get(const UnicodeString& AFileName, TKUBCustomFileInfo* AInfo, TORVOFileFindData& AData)
{
    std::lock_guard lock(FLock);
    const TItem* item = Fresh(AFileName, AInfo, AData);
    if (!item)
        return false;
    AInfo->Clear();
    AInfo->Assign(item->Record);
    return true;
}

void TORVOFileInfoCache::Add(const UnicodeString& AFileName, IORVOFileInfo* AInfo, TORVOFileFindData& AData)
{
    if (!AInfo || TORVOFileURI::IsURI(AFileName))
        return;
    CheckFileData(AFileName, AData);
    if (!(AData.State & TORVOFileFindData::StateFound))
        return;
    // The copy is made before the lock is taken, so cloning holds up no other thread. Attach then
    // takes over the reference from Clone without adding one.
    IORVOFileInfo* copy = nullptr;
    if (AInfo->Clone(&copy) != S_OK || !copy)
        return;
    TItem item;
    item.Date = Now();
    item.FileInfo.Attach(copy);
    item.Record = FileInfoRecord(copy);
    item.FileName = AFileName;
    item.FindData = AData;
    std::lock_guard lock(FLock);
    FItems.push_back(std::move(item));
    FByName[AFileName].push_back(std::prev(FItems.end()));
    Trim();
    // The timer lives in the main thread; it fires a minute after the last addition.
    TNUXMainThread::RunPostponed(
        [this] {
            FFlushTimer->Restart();
            FFlushTimer->SetEnabled(true);
        },
        this);
}

void TORVOFileInfoCache::RemoveObsolete()
{
    std::lock_guard lock(FLock);
    const TDateTime limit = Now() - FThresholdObsolete;
    // Entries are dated in insertion order, so the obsolete ones lead, up to
    // the newest of them.
    auto newestObsolete = std::find_if(FItems.rbegin(), FItems.rend(), [&](const TItem& AItem) { return AItem.Date < limit; });
    // With entries 12, 11 and 9 minutes old and a threshold of 10, the reverse search stops at the
    // second and base() points at the third, so two go. With none obsolete, base() is begin() and
    // nothing goes.
    for (auto end = newestObsolete.base(); FItems.begin() != end;)
        Erase(FItems.begin());
    FFlushTimer->SetEnabled(!FItems.empty());
}

void TORVOFileInfoCache::SetCapacity(Integer AValue)
{
    std::lock_guard lock(FLock);
    FCapacity = std::max(AValue, 1);
    Trim();
}

Integer TORVOFileInfoCache::Count()
{
    std::lock_guard lock(FLock);
    return Integer(FItems.size());
}

void TORVOFileInfoCache::FlushTimerHandler(TObject*) { RemoveObsolete(); }

void TORVOFileInfoCache::Trim()
{
    while (Integer(FItems.size()) > FCapacity)
        Erase(FItems.begin());
}

void TORVOFileInfoCache::Erase(TItems::iterator AItem)
{
    // The map is handled first because it needs the entry's name and a valid iterator, and the
    // list erase ends both.
    auto named = FByName.find(AItem->FileName);
    auto& entries = named->second;
    entries.erase(std::find(entries.begin(), entries.end(), AItem));
    if (entries.empty())
        FByName.erase(named);
    FItems.erase(AItem);
}
