#pragma once
// The receivers of an adding or scanning run and the built-in object
// expanders: a folder becomes its files (and those of its subfolders), a
// shortcut its target, each fed back through the file manager's AddObject.
#include <optional>

#include "Core/ORVO.Core.Services.Adapters.h"
#include "Media/ORVO.FileManager.Formats.h"

struct IORVOFileManagerFilesReceiver : virtual IUnknown {
    DECLARE_INTERFACE(IORVOFileManagerFilesReceiver, IUnknown, "{4D11024C-7C90-4675-872F-57E61BD62394}")
    // AFileInfo: nil or an object answering IKUBFileInfo. Setting ATerminated stops the run.
    virtual void ReceiveFile(const UnicodeString& AFileName, IUnknown* AFileInfo, bool& ATerminated) = 0;
};

// Told of every folder before it is read; ASkip leaves it and its subfolders out.
struct IORVOFileManagerPathReceiver : virtual IUnknown {
    DECLARE_INTERFACE(IORVOFileManagerPathReceiver, IUnknown, "{A689C050-731A-4C04-B51A-7014C8B36549}")
    virtual void ReceivePath(const UnicodeString& APath, bool& ASkip, bool& ATerminated) = 0;
};

struct IORVOFileManagerObjectExpander : virtual IUnknown {
    DECLARE_INTERFACE(IORVOFileManagerObjectExpander, IUnknown, "{DA5565F8-736F-4593-B59E-BA11F3E8FAC8}")
    // True when the object was taken care of.
    virtual bool Expand(const UnicodeString& AFileName, Cardinal AFileAttrs, IORVOFileManagerFilesReceiver* AReceiver,
                        TORVOFileManagerExpandAttributes* AAttributes, bool& ATerminated) = 0;
};

// How the expanders hand what they found back for adding. AFileAttrs is
// empty when they are to be read. The default is the file manager's
// AddObject; a program with a file manager of its own sets its own at
// start-up (nil restores the default).
using TORVOFileManagerAddObjectProc = void (*)(const UnicodeString& AFileName, std::optional<Cardinal> AFileAttrs,
                                               IORVOFileManagerFilesReceiver* AReceiver,
                                               TORVOFileManagerExpandAttributes* AAttributes, bool& ATerminated);
void SetORVOFileManagerAddObjectProc(TORVOFileManagerAddObjectProc AProc);
// The default.
void AddObjectToFileManager(const UnicodeString& AFileName, std::optional<Cardinal> AFileAttrs,
                            IORVOFileManagerFilesReceiver* AReceiver, TORVOFileManagerExpandAttributes* AAttributes,
                            bool& ATerminated);

// Folders, with attributes given. Each folder is entered once per run (by
// device and inode), so links to an ancestor end.
class TORVOFileManagerExpanderDirectory : public TInterfacedObjectEx, public virtual IORVOFileManagerObjectExpander {
    DECLARE_CLASS(TORVOFileManagerExpanderDirectory, TInterfacedObjectEx)
public:
    bool Expand(const UnicodeString& AFileName, Cardinal AFileAttrs, IORVOFileManagerFilesReceiver* AReceiver,
                TORVOFileManagerExpandAttributes* AAttributes, bool& ATerminated) override;
};

// "*.lnk" files that are symbolic links; their target goes to AddObject
// with its own attributes, so a link to a folder expands as a folder.
class TORVOFileManagerExpanderShortcut : public TInterfacedObjectEx, public virtual IORVOFileManagerObjectExpander {
    DECLARE_CLASS(TORVOFileManagerExpanderShortcut, TInterfacedObjectEx)
public:
    bool Expand(const UnicodeString& AFileName, Cardinal AFileAttrs, IORVOFileManagerFilesReceiver* AReceiver,
                TORVOFileManagerExpandAttributes* AAttributes, bool& ATerminated) override;
};
