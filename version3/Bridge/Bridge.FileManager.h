#pragma once
// ORVOSE's folder and shortcut expanders as ORVO3SE's file manager uses
// them: the receiver and expander interfaces with the core's identifiers and
// this generation's slots, the expand attributes as a handle on the shared
// module's object, and adapters that feed what the expanders find back to
// this generation's file manager (ORVOSE's is never made).
#include <functional>
#include <memory>
#include <optional>

#include "platform/classes/Units.h"
#include "platform/rtl/Unknown.h"
#include "platform/rtl/Variant.h"

namespace v3 {

struct IORVOFileManagerFilesReceiver : virtual IUnknown {
    DECLARE_INTERFACE(IORVOFileManagerFilesReceiver, IUnknown, "{4D11024C-7C90-4675-872F-57E61BD62394}")
    // AFileInfo: nil or an object answering IKUBFileInfo. Setting
    // ATerminated stops the walk.
    virtual void Add(const UnicodeString& AFileName, IUnknown* AFileInfo, bool& ATerminated) = 0;
};

// Asked of a files receiver for each folder before it is entered; ASkip
// leaves the folder and its subfolders out.
struct IORVOFileManagerPathReceiver : virtual IUnknown {
    DECLARE_INTERFACE(IORVOFileManagerPathReceiver, IUnknown, "{A689C050-731A-4C04-B51A-7014C8B36549}")
    virtual void Add(const UnicodeString& APath, bool& ASkip, bool& ATerminated) = 0;
};

class TORVOFileManagerExpandAttributes;

struct IORVOFileManagerObjectExpander : virtual IUnknown {
    DECLARE_INTERFACE(IORVOFileManagerObjectExpander, IUnknown, "{DA5565F8-736F-4593-B59E-BA11F3E8FAC8}")
    // True when this expander took the object. AAttributes: the file's
    // attributes, -1 when it does not exist.
    virtual bool Expand(const UnicodeString& AFileName, Integer AAttributes, bool& ATerminated,
                        TORVOFileManagerExpandAttributes* AExpandAttributes,
                        IORVOFileManagerFilesReceiver* AReceiver) = 0;
};

// Named values handed to an expanding run ("ScanForExts", "SortChildren",
// "Recursive", "CheckExt", "fmaExpandContainers", ...).
class TORVOFileManagerExpandAttributes {
public:
    struct TNative;

    TORVOFileManagerExpandAttributes();
    ~TORVOFileManagerExpandAttributes();
    TORVOFileManagerExpandAttributes(const TORVOFileManagerExpandAttributes&) = delete;
    TORVOFileManagerExpandAttributes& operator=(const TORVOFileManagerExpandAttributes&) = delete;

    // Sets or replaces a value.
    void Add(const UnicodeString& AName, const Variant& AValue);
    void Assign(const TORVOFileManagerExpandAttributes& AOther);
    bool GetAsBool(const UnicodeString& AName, bool ADefault) const;

    TNative& Native() const { return *FNative; }

private:
    std::unique_ptr<TNative> FNative;
};

// How an expander hands each object it found back to the file manager, with
// its attributes when the expander knows them (a folder listing's entries),
// as the file manager reads them: 0x10 for a folder, -1 missing, else 0.
using TFileManagerAddObjectProc =
    std::function<void(const UnicodeString& AFileName, std::optional<Integer> AFileAttrs, bool& ATerminated,
                       TORVOFileManagerExpandAttributes* AExpandAttributes, IORVOFileManagerFilesReceiver* AReceiver)>;

// The shared folder expander (each folder entered once per run, by device
// and inode; FIFOs and devices go on as files) and shortcut expander (a
// "*.lnk" that is a symbolic link), as this generation's expanders.
TComPtr<IORVOFileManagerObjectExpander> FileManagerDirectoryExpander(TFileManagerAddObjectProc AAddObject);
TComPtr<IORVOFileManagerObjectExpander> FileManagerShortcutExpander(TFileManagerAddObjectProc AAddObject);

// --- Plug-in file information and virtual files ------------------------------
// Both are the core's property lists: a file-info object (IORVOFileInfo,
// property 18 its file name) and a virtual file (IORVOVirtualFile;
// properties 0 its name, 1 the audio source file, 5 the format name). Each call answers E_NOINTERFACE for
// an object of another kind and E_UNEXPECTED for an exception inside.

HRESULT CoreFileInfoBeginUpdate(IUnknown* AInfo);
HRESULT CoreFileInfoEndUpdate(IUnknown* AInfo);
HRESULT CoreFileInfoReset(IUnknown* AInfo);
HRESULT CoreFileInfoAssign(IUnknown* ATarget, IUnknown* ASource);
HRESULT CoreFileInfoClone(IUnknown* AInfo, TComPtr<IUnknown>& AClone);
HRESULT CorePropertyListSetObject(IUnknown* AList, Integer AID, IUnknown* AValue);

// The file name of a plug-in file stream (IORVOFileStream); empty for any
// other stream.
UnicodeString CoreFileStreamFileName(IUnknown* AStream);

bool IsCoreVirtualFile(IUnknown* AObject);
HRESULT CoreVirtualFileCreateStream(IUnknown* AFile, TComPtr<IUnknown>& AStream);
HRESULT CoreVirtualFileGetFileInfo(IUnknown* AFile, IUnknown* AInfo);
bool CoreVirtualFileIsExists(IUnknown* AFile);
// Negative when the file changed since it was made.
HRESULT CoreVirtualFileSynchronize(IUnknown* AFile);

// The rest of AFileName after ABasePath when it starts with it and the match
// ends at a delimiter; otherwise AFileName (the shared playlist rule).
UnicodeString FileManagerRelativeFileName(const UnicodeString& AFileName, const UnicodeString& ABasePath);

// Its start-up routes the shared expanders' adding to the adapters above, so
// that ORVOSE's file manager is never asked; its shutdown restores the
// default.
extern const TUnit ORVOFileManagerBridgeUnit;

} // namespace v3
