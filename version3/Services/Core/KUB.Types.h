#pragma once
// A list of interfaces that many threads walk while few change it.
#include <shared_mutex>
#include <vector>

#include "platform/rtl/Unknown.h"

namespace v3 {

// Add and Remove take the write lock, GetCount and Get the read lock.
class TORVOREWSInterfaceList {
public:
    void Add(IUnknown* AItem)
    {
        std::unique_lock lock(FLock);
        FItems.emplace_back(AItem);
    }
    void Remove(IUnknown* AItem)
    {
        std::unique_lock lock(FLock);
        std::erase_if(FItems, [AItem](const TComPtr<IUnknown>& AEntry) { return AEntry.Get() == AItem; });
    }
    Integer GetCount() const
    {
        std::shared_lock lock(FLock);
        return Integer(FItems.size());
    }
    // False for an index out of range.
    bool Get(Integer AIndex, TComPtr<IUnknown>& AItem) const
    {
        std::shared_lock lock(FLock);
        const bool valid = AIndex >= 0 && size_t(AIndex) < FItems.size();
        AItem = valid ? FItems[size_t(AIndex)] : nullptr;
        return valid;
    }
    // A copy taken under the read lock, so that callers run outside it.
    std::vector<TComPtr<IUnknown>> Snapshot() const
    {
        std::shared_lock lock(FLock);
        return FItems;
    }

private:
    mutable std::shared_mutex FLock;
    std::vector<TComPtr<IUnknown>> FItems;
};

} // namespace v3
