#pragma once
// The parts of container files (one track of an image-plus-cue file, ...):
// the containers a plug-in's file expander delivers, by part name, and the
// cache of expanded containers by container file name. The parts are the
// core's virtual files (Bridge.FileManager).
#include <map>

#include "platform/rtl/Unknown.h"
#include "version3/NUX/NUX.Classes.h"
#include "version3/NUX/NUX.Threading.h"
#include "version3/Services/Core/ORVO.Core.Adapters.h"

namespace v3 {

// A plug-in's expander of container files.
struct IORVOExtensionFileExpander : virtual IUnknown {
    DECLARE_INTERFACE(IORVOExtensionFileExpander, IUnknown, "{4F52564F-4578-7446-696C-654578706472}")
    // AList: the container's virtual files.
    virtual HRESULT Expand(IORVOString* AFileName, IORVOObjectList** AList, IUnknown* AProgress) = 0;
};

struct IORVOFileContainer : virtual IUnknown {
    DECLARE_INTERFACE(IORVOFileContainer, IUnknown, "{4B554246-696C-6543-6F6E-7461696E6572}")
    virtual bool Find(const UnicodeString& APartName, TComPtr<IUnknown>& AFile) = 0;
    virtual bool GetItem(Integer AIndex, TComPtr<IUnknown>& AFile) = 0;
    virtual Integer GetCount() = 0;
    // FileName + ":" + the part name.
    virtual UnicodeString GetName(Integer AIndex) = 0;
    virtual UnicodeString GetFileName() = 0;
};

// The parts of one container, in the order added; FileName is the first
// accepted part's container. The list is built before it is shared, so it
// takes no lock.
class TORVOFileContainer : public TNUXInterfacedObject, public virtual IORVOFileContainer {
    DECLARE_CLASS(TORVOFileContainer, TNUXInterfacedObject)
public:
    TORVOFileContainer() = default;
    // Every entry that is a virtual file.
    explicit TORVOFileContainer(IORVOObjectList* AList);

    // Ignored unless its name (property 0) is virtual and names this
    // container (exactly, as the file system compares); a part already there
    // is replaced.
    void Add(IUnknown* AVirtualFile);

    bool Find(const UnicodeString& APartName, TComPtr<IUnknown>& AFile) override;
    bool GetItem(Integer AIndex, TComPtr<IUnknown>& AFile) override;
    Integer GetCount() override { return Integer(FParts.size()); }
    UnicodeString GetName(Integer AIndex) override;
    UnicodeString GetFileName() override { return FFileName; }

private:
    struct TPart {
        UnicodeString Name;
        TComPtr<IUnknown> File;
    };
    UnicodeString FFileName;
    std::vector<TPart> FParts;
};

// Every operation holds the lock.
class TORVOVirtualFileCacheList : public TObject {
    DECLARE_CLASS(TORVOVirtualFileCacheList, TObject)
public:
    // Under its FileName, replacing an older entry.
    void Add(IORVOFileContainer* AContainer);
    bool Find(const UnicodeString& AVirtualName, TComPtr<IUnknown>& AFile);
    void Flush();
    void Remove(const UnicodeString& AContainerFileName);

private:
    std::map<UnicodeString, TComPtr<IORVOFileContainer>> FItems;
    TNUXCriticalSection FLock;
};

} // namespace v3
