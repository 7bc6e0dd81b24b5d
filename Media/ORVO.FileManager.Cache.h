#pragma once
// The file info of the last few local files that the file manager filled,
// served again while the file's stat record is unchanged.
#include <list>
#include <unordered_map>
#include <vector>

#include "Common/Common.FileStat.h"
#include "Media/ORVO.FileManager.Services.Adapters.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.Threading.h"
#include "platform/rtl/DateTime.h"

class TORVOFileInfoCache : public TObject {
    DECLARE_CLASS(TORVOFileInfoCache, TObject)
public:
    static constexpr Cardinal FlushInterval = 60000; // ms

    TORVOFileInfoCache();
    ~TORVOFileInfoCache() override;

    // Fills AInfo from the first entry of the name (exact, as file names are) while the
    // file is unchanged and the record classes fit; a stale entry is dropped.
    bool Get(const UnicodeString& AFileName, IORVOFileInfo* AInfo, TORVOFileFindData& AData);
    // The same straight into a record: cleared, then given the entry's content,
    // as a reset and an assignment through its adapter do.
    bool Get(const UnicodeString& AFileName, TKUBCustomFileInfo* AInfo, TORVOFileFindData& AData);
    // Stores a copy for an existing local file; virtual-file URIs never.
    void Add(const UnicodeString& AFileName, IORVOFileInfo* AInfo, TORVOFileFindData& AData);
    // The flush timer's work: drops the entries older than the threshold.
    void RemoveObsolete();

    Integer Capacity() const { return FCapacity; }
    // At least 1; trims at once.
    void SetCapacity(Integer AValue);
    TDateTime ThresholdObsolete() const { return FThresholdObsolete; }
    void SetThresholdObsolete(TDateTime AValue) { FThresholdObsolete = AValue; }
    Integer Count();
    bool FlushTimerEnabled() const { return FFlushTimer->Enabled(); }

private:
    struct TItem {
        TDateTime Date;
        TORVOFileFindData FindData;
        TComPtr<IORVOFileInfo> FileInfo;
        TKUBCustomFileInfo* Record = nullptr; // FileInfo's record, looked up once
        UnicodeString FileName;
    };
    using TItems = std::list<TItem>;
    void FlushTimerHandler(TObject* ASender);
    // Under the lock: the name's first entry while the file is unchanged and its
    // record is of AWanted's class or a descendant; a stale entry is dropped.
    const TItem* Fresh(const UnicodeString& AFileName, const TKUBCustomFileInfo* AWanted, TORVOFileFindData& AData);
    void Trim();
    void Erase(TItems::iterator AItem);

    Integer FCapacity = 10;
    TNUXTimer* FFlushTimer;
    TItems FItems; // oldest first
    // The entries of each name, oldest first, so that a hit costs no walk.
    struct TSameFileName {
        bool operator()(const UnicodeString& A, const UnicodeString& B) const { return SameFileName(A, B); }
    };
    std::unordered_map<UnicodeString, std::vector<TItems::iterator>, std::hash<UnicodeString>, TSameFileName> FByName;
    TNUXCriticalSection FLock{this, u"ORVO.FileInfoCache.Lock"};
    TDateTime FThresholdObsolete = 10.0 / (24 * 60);
};
