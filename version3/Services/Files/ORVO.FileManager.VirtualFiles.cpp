/*
 * Holds the parts of container files and caches expanded containers. A container takes its parts
 * from an object list, keeps them in the order added and finds one by comparing part names in
 * turn. The cache maps a container's file name to the container; a lookup splits the full virtual
 * name, picks the container by the first half and passes the second half on to it.
 */
#include "version3/Services/Files/ORVO.FileManager.VirtualFiles.h"

#include <mutex>

#include "version3/Bridge/Bridge.FileManager.h"
#include "version3/Services/Files/ORVO.FileManager.FileNames.h"

namespace v3 {

IMPLEMENT_CLASS(TORVOFileContainer, [](TClassBuilder<TORVOFileContainer>& c) {
    c.Implements<IORVOFileContainer>();
})
IMPLEMENT_CLASS(TORVOVirtualFileCacheList)

TORVOFileContainer::TORVOFileContainer(IORVOObjectList* AList)
{
    if (!AList)
        return;
    for (Integer i = 0; i < AList->GetCount(); ++i) {
        IUnknown* raw = nullptr;
        if (AList->GetObject(i, IUnknown::IID, reinterpret_cast<void**>(&raw)) != S_OK)
            continue;
        TComPtr<IUnknown> entry;
        // Attach takes over the reference from GetObject, so entries skipped below are released
        // too.
        entry.Attach(raw);
        if (IsCoreVirtualFile(entry.Get()))
            Add(entry.Get());
    }
}

void TORVOFileContainer::Add(IUnknown* AVirtualFile)
{
    UnicodeString container, part;
    if (!SplitVirtualFile(TORVOStringHelper::ToString(GetValueAsString(AVirtualFile, 0).Get()), container, part))
        return;
    // The first accepted part fixes the container's name, and parts of other containers are
    // dropped from then on: after a part of a.cue, one of b.cue is ignored.
    if (FParts.empty())
        FFileName = container;
    else if (container != FFileName)
        return;
    for (TPart& existing : FParts)
        if (existing.Name == part) {
            // Replacing in place keeps this part's index and those of the parts after it.
            existing.File = AVirtualFile;
            return;
        }
    FParts.push_back({part, AVirtualFile});
}

bool TORVOFileContainer::Find(const UnicodeString& APartName, TComPtr<IUnknown>& AFile)
{
    for (const TPart& part : FParts)
        if (part.Name == APartName) {
            AFile = part.File;
            return true;
        }
    AFile.Reset();
    return false;
}

bool TORVOFileContainer::GetItem(Integer AIndex, TComPtr<IUnknown>& AFile)
{
    const bool valid = AIndex >= 0 && size_t(AIndex) < FParts.size();
    // An index out of range also clears AFile, so no earlier object stays in it.
    AFile = valid ? FParts[size_t(AIndex)].File : nullptr;
    return valid;
}

UnicodeString TORVOFileContainer::GetName(Integer AIndex)
{
    return AIndex >= 0 && size_t(AIndex) < FParts.size() ? FFileName + u":" + FParts[size_t(AIndex)].Name
                                                          : UnicodeString();
}

void TORVOVirtualFileCacheList::Add(IORVOFileContainer* AContainer)
{
    if (!AContainer)
        return;
    std::lock_guard lock(FLock);
    FItems[AContainer->GetFileName()] = AContainer;
}

bool TORVOVirtualFileCacheList::Find(const UnicodeString& AVirtualName, TComPtr<IUnknown>& AFile)
{
    AFile.Reset();
    UnicodeString container, part;
    if (!SplitVirtualFile(AVirtualName, container, part))
        return false;
    std::lock_guard lock(FLock);
    const auto it = FItems.find(container);
    // The lock also covers the container's own search.
    return it != FItems.end() && it->second->Find(part, AFile);
}

void TORVOVirtualFileCacheList::Flush()
{
    std::lock_guard lock(FLock);
    FItems.clear();
}

void TORVOVirtualFileCacheList::Remove(const UnicodeString& AContainerFileName)
{
    std::lock_guard lock(FLock);
    FItems.erase(AContainerFileName);
}

} // namespace v3
