#pragma once
// Storage commands by URL scheme: a plug-in file system registered for the
// scheme, or the built-in one for plain paths and every other scheme.
#include <map>

#include "Core/ORVO.Core.Services.Adapters.h"
#include "NUX/Base/NUX.Classes.h"
#include "platform/rtl/DateTime.h"

#pragma pack(push, 1)
struct TORVOFileAttributes {
    Cardinal Attributes; // Windows attribute bits
    TDateTime TimeCreation;
    TDateTime TimeLastAccess;
    TDateTime TimeLastWrite;
    Int64 Reserved0;
    Int64 Reserved1;
    Int64 Reserved2;
};
#pragma pack(pop)
static_assert(sizeof(TORVOFileAttributes) == 52);

// A plug-in's file system: string property 1 is the scheme it serves; the
// commands are asked of the same object.
struct IORVOExtensionFileSystem : virtual IORVOPropertyList {
    DECLARE_INTERFACE(IORVOExtensionFileSystem, IORVOPropertyList, "{4F52564F-4578-7446-5300-000000000000}")
};

// The base of the two-operation commands; it has no identifier of its own.
struct IORVOFileSystemCustomFileCommand : virtual IUnknown {
    virtual HRESULT CanProcess(IORVOString* AFileName) = 0;
    virtual HRESULT Process(IORVOString* AFileName) = 0;
};

// Flags: bit 0 creates a file, bit 1 opens it for reading and writing,
// bit 2 reads through a buffer; none reads plainly.
struct IORVOFileSystemCommandStreaming : virtual IUnknown {
    DECLARE_INTERFACE(IORVOFileSystemCommandStreaming, IUnknown, "{4F465343-6D64-5374-7265-616D696E6700}")
    virtual HRESULT CreateStream(IORVOString* AFileName, Int64 AOffset, Int64 ASize, Cardinal AFlags,
                                 IORVOStream** AStream) = 0;
};

struct IORVOFileSystemCommandDropSource : virtual IUnknown {
    DECLARE_INTERFACE(IORVOFileSystemCommandDropSource, IUnknown, "{4F465343-6D64-4472-6F70-537263000000}")
    virtual HRESULT CreateStream(IORVOString* AFileName, IORVOStream** AStream) = 0;
};

struct IORVOFileSystemCommandOpenFileFolder : virtual IORVOFileSystemCustomFileCommand {
    DECLARE_INTERFACE(IORVOFileSystemCommandOpenFileFolder, IUnknown, "{4F465343-6D64-4669-6C65-466C64720000}")
};

struct IORVOFileSystemCommandFileInfo : virtual IUnknown {
    DECLARE_INTERFACE(IORVOFileSystemCommandFileInfo, IUnknown, "{4F465343-6D64-4669-6C65-457869737470}")
    virtual HRESULT GetFileAttrs(IORVOString* AFileName, TORVOFileAttributes* AAttrs) = 0;
    virtual HRESULT GetFileSize(IORVOString* AFileName, Int64* ASize) = 0;
    virtual HRESULT IsFileExists(IORVOString* AFileName) = 0;
};

struct IORVOFileSystemCommandDelete : virtual IORVOFileSystemCustomFileCommand {
    DECLARE_INTERFACE(IORVOFileSystemCommandDelete, IUnknown, "{4F465343-6D64-4465-6C65-746500000000}")
};

struct IORVOFileSystemCommandCopyToClipboard : virtual IUnknown {
    DECLARE_INTERFACE(IORVOFileSystemCommandCopyToClipboard, IUnknown, "{4F465343-6D64-436F-7079-32436C706264}")
    virtual HRESULT CopyToClipboard(IORVOObjectList* AFiles) = 0;
};

struct IORVOServiceFileSystems : virtual IUnknown {
    DECLARE_INTERFACE(IORVOServiceFileSystems, IUnknown, "{4F52564F-5372-7646-5300-000000000000}")
    virtual HRESULT Get(IORVOString* AFileName, const TGUID& IID, void** AObj) = 0;
    virtual HRESULT GetDefault(const TGUID& IID, void** AObj) = 0;
};

// Local files. The two-operation commands are objects of their own, as one
// object cannot answer CanProcess for both.
class TORVODefaultFileSystem : public TInterfacedObjectEx,
                               public virtual IORVOFileSystemCommandStreaming,
                               public virtual IORVOFileSystemCommandDropSource,
                               public virtual IORVOFileSystemCommandFileInfo,
                               public virtual IORVOFileSystemCommandCopyToClipboard {
    DECLARE_CLASS(TORVODefaultFileSystem, TInterfacedObjectEx)
public:
    TORVODefaultFileSystem();
    HRESULT QueryInterface(const TGUID& iid, void** obj) override;

    // A window of the file when offset >= 0 and size > 0. Failures answer the
    // system's error as a Windows HRESULT.
    HRESULT CreateStream(IORVOString* AFileName, Int64 AOffset, Int64 ASize, Cardinal AFlags,
                         IORVOStream** AStream) override;
    HRESULT CreateStream(IORVOString* AFileName, IORVOStream** AStream) override;
    // Local times in 2-second steps.
    HRESULT GetFileAttrs(IORVOString* AFileName, TORVOFileAttributes* AAttrs) override;
    HRESULT GetFileSize(IORVOString* AFileName, Int64* ASize) override;
    // URLs exist; a virtual file exists with its container file.
    HRESULT IsFileExists(IORVOString* AFileName) override;
    // A list starting with a URL goes as text, others as a file drop.
    HRESULT CopyToClipboard(IORVOObjectList* AFiles) override;

private:
    TComPtr<IUnknown> FOpenFileFolder;
    TComPtr<IUnknown> FDelete;
};

class TORVOServiceFileSystems : public TNUXUnknownObject, public virtual IORVOServiceFileSystems {
    DECLARE_CLASS(TORVOServiceFileSystems, TNUXUnknownObject)
public:
    TORVOServiceFileSystems();

    // The extension of the name's scheme (E_NOINTERFACE when it lacks the
    // command), else the default file system.
    HRESULT Get(IORVOString* AFileName, const TGUID& IID, void** AObj) override;
    HRESULT Get(const UnicodeString& AFileName, const TGUID& IID, void** AObj);
    template <Interface I>
    bool Get(const UnicodeString& AFileName, TComPtr<I>& AObj)
    {
        void* obj = nullptr;
        const bool found = Succeeded(Get(AFileName, I::IID, &obj));
        AObj.Attach(static_cast<I*>(obj));
        return found;
    }
    HRESULT GetDefault(const TGUID& IID, void** AObj) override;

    // The two-operation commands; false when there is no such command.
    bool CanProcess(const TGUID& ACommandIID, IORVOString* AFileName);
    bool Process(const TGUID& ACommandIID, IORVOString* AFileName);

    // Schemes ignore case.
    bool HasExtensionFor(const UnicodeString& AScheme);
    bool HasDropSourceSupport(const UnicodeString& AScheme);
    // The first extension of a scheme wins; one whose scheme cannot be read is ignored.
    void RegisterExtension(IORVOExtensionFileSystem* AExtension);
    void UnregisterExtension(IORVOExtensionFileSystem* AExtension);

private:
    bool FindExtension(const UnicodeString& AScheme, TComPtr<IORVOExtensionFileSystem>& AExtension);
    IORVOFileSystemCustomFileCommand* GetFileCommand(const TGUID& ACommandIID, IORVOString* AFileName,
                                                     TComPtr<IUnknown>& AHolder);

    TComPtr<IUnknown> FDefault;
    // Filled during start-up, then only read.
    std::map<UnicodeString, TComPtr<IORVOExtensionFileSystem>> FExtensions;
};
