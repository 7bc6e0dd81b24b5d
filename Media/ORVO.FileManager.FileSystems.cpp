/*
 * Answers storage commands for a file name by asking either the file system registered for the
 * name's scheme or the built-in one for local files. The service finds the object and queries it
 * for the wanted command interface, so callers need not know the kind of storage. The built-in
 * file system serves streams, file information and the clipboard itself, and passes queries for
 * folder display and deletion on to two command objects it holds. An extension has to be
 * registered before names of its scheme are looked up, otherwise they go to the built-in file
 * system.
 */
#include "Media/ORVO.FileManager.FileSystems.h"

#include <cerrno>

#include "Core/ORVO.Core.Services.Adapters.Classes.h"
#include "Media/ORVO.FileManager.FileURI.h"
#include "NUX/Base/NUX.Utils.Clipboard.h"
#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "NUX/Base/NUX.Utils.Shell.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "platform/os/WinErrors.h"

// Delete and open-folder are not listed here because QueryInterface answers them from separate
// objects.
IMPLEMENT_CLASS(TORVODefaultFileSystem, [](TClassBuilder<TORVODefaultFileSystem>& c) {
    c.Implements<IORVOFileSystemCommandStreaming, IORVOFileSystemCommandDropSource, IORVOFileSystemCommandFileInfo,
                 IORVOFileSystemCommandCopyToClipboard>();
})
IMPLEMENT_CLASS(TORVOServiceFileSystems,
                [](TClassBuilder<TORVOServiceFileSystems>& c) { c.Implements<IORVOServiceFileSystems>(); })

namespace {

constexpr Cardinal StreamingCreate = 1;
constexpr Cardinal StreamingReadWrite = 2;
constexpr Cardinal StreamingBuffered = 4;

class TDefaultOpenFileFolderCommand : public TComObject<IORVOFileSystemCommandOpenFileFolder> {
public:
    // Accepts every name; whether the folder can really be shown is known only from the result of
    // Process.
    HRESULT CanProcess(IORVOString*) override { return S_OK; }
    HRESULT Process(IORVOString* AFileName) override
    {
        return Guarded([&] { return ShellShowInFolder(IORVOStringToString(AFileName)) ? S_OK : E_FAIL; });
    }
};

class TDefaultDeleteCommand : public TComObject<IORVOFileSystemCommandDelete> {
public:
    // Only local files go to the trash.
    HRESULT CanProcess(IORVOString* AFileName) override
    {
        const UnicodeString name = IORVOStringToString(AFileName);
        // A virtual name such as "/m/a.cue:01" is a part of a container and has no file of its own
        // to delete, so it is refused like a URL.
        return WideIsURL(name) || TORVOFileURI::IsURI(name) ? E_FAIL : S_OK;
    }
    HRESULT Process(IORVOString* AFileName) override
    {
        // Process repeats the test because callers may come here without asking CanProcess first.
        if (Failed(CanProcess(AFileName)))
            return E_FAIL;
        return Guarded([&] { return ShellDeleteToRecycleBin(IORVOStringToString(AFileName)) ? S_OK : E_FAIL; });
    }
};

// The adapter is held by a counted pointer, and Detach passes that reference to the caller, who
// must release it.
HRESULT StreamOut(TORVOStreamAdapter* AAdapter, IORVOStream** AStream)
{
    *AStream = TComPtr<IORVOStream>(AAdapter).Detach();
    return S_OK;
}

} // namespace

// --- TORVODefaultFileSystem ------------------------------------------------

TORVODefaultFileSystem::TORVODefaultFileSystem()
    : FOpenFileFolder(static_cast<IUnknown*>(MakeCom<TDefaultOpenFileFolderCommand>().Get())),
      FDelete(static_cast<IUnknown*>(MakeCom<TDefaultDeleteCommand>().Get()))
{
}

// The two command identifiers must be caught before the inherited lookup, which knows nothing of
// the held objects.
HRESULT TORVODefaultFileSystem::QueryInterface(const TGUID& iid, void** obj)
{
    if (iid == IORVOFileSystemCommandOpenFileFolder::IID)
        return FOpenFileFolder->QueryInterface(iid, obj);
    if (iid == IORVOFileSystemCommandDelete::IID)
        return FDelete->QueryInterface(iid, obj);
    return TInterfacedObjectEx::QueryInterface(iid, obj);
}

// The modes are tried in a fixed order: window, buffered, create, read-write, plain read. The
// first match wins, so a window asked for with the buffered flag is opened as a plain window.
HRESULT TORVODefaultFileSystem::CreateStream(IORVOString* AFileName, Int64 AOffset, Int64 ASize, Cardinal AFlags,
                                             IORVOStream** AStream)
{
    if (!AStream)
        return E_POINTER;
    *AStream = nullptr;
    const bool writes = AFlags & (StreamingCreate | StreamingReadWrite);
    const UnicodeString fileName = IORVOStringToString(AFileName);
    // Cleared so that an error number left by an earlier call is not taken for the cause of a
    // failure below.
    errno = 0;
    try {
        // Both conditions are needed for a window: offset 0 with size 100 is one, while offset 0
        // with size 0 means the whole file.
        if (AOffset >= 0 && ASize > 0) {
            // Windows and buffered streams are for reading only, so a writing flag is refused
            // before the file is touched.
            if (writes)
                return E_INVALIDARG;
            return StreamOut(New<TORVOFileStreamAdapterEx>(new TNUXClippedFileStream(fileName, AOffset, ASize), true),
                             AStream);
        }
        if (AFlags & StreamingBuffered) {
            if (writes)
                return E_INVALIDARG;
            return StreamOut(New<TORVOFileStreamAdapterEx>(
                                 new TNUXBufferedFileStream(fileName, fmOpenRead | fmShareDenyNone), true),
                             AStream);
        }
        // Tested before read-write, so flags 1 and 2 together (3) create the file. Both writing
        // modes open it exclusively, while the reading modes let others share it.
        if (AFlags & StreamingCreate)
            return StreamOut(New<TORVOFileStreamAdapterEx>(new TNUXFileStream(fileName, fmCreate | fmShareExclusive),
                                                           false),
                             AStream);
        if (AFlags & StreamingReadWrite)
            return StreamOut(New<TORVOFileStreamAdapterEx>(
                                 new TNUXFileStream(fileName, fmOpenReadWrite | fmShareExclusive), false),
                             AStream);
        return StreamOut(New<TORVOFileStreamAdapterEx>(new TNUXFileStream(fileName, fmOpenRead | fmShareDenyNone), true),
                         AStream);
    } catch (...) {
        // Exceptions from opening the file must not cross the interface, so they end here as an
        // error code.
        return HResultFromLastError();
    }
}

HRESULT TORVODefaultFileSystem::CreateStream(IORVOString* AFileName, IORVOStream** AStream)
{
    // An offset and size of -1 fail the window test and flags of 0 choose no special mode, which
    // leaves a plain shared read.
    return CreateStream(AFileName, -1, -1, 0, AStream);
}

HRESULT TORVODefaultFileSystem::GetFileAttrs(IORVOString* AFileName, TORVOFileAttributes* AAttrs)
{
    if (!AAttrs)
        return E_POINTER;
    return Guarded([&] {
        TWin32FindData data;
        // The lookup comes before the first write to AAttrs, so a missing file leaves the caller's
        // record as it was.
        if (!TNUXFileDateTimeHelper::GetFileData(IORVOStringToString(AFileName), data))
            return E_FAIL;
        *AAttrs = TORVOFileAttributes{};
        AAttrs->Attributes = Cardinal(data.Attributes);
        AAttrs->TimeCreation = TNUXFileDateTimeHelper::DecodeTime(data.CreationTime);
        AAttrs->TimeLastAccess = TNUXFileDateTimeHelper::DecodeTime(data.LastAccessTime);
        AAttrs->TimeLastWrite = TNUXFileDateTimeHelper::DecodeTime(data.LastWriteTime);
        return S_OK;
    });
}

HRESULT TORVODefaultFileSystem::GetFileSize(IORVOString* AFileName, Int64* ASize)
{
    if (!ASize)
        return E_POINTER;
    return Guarded([&] {
        *ASize = WideFileSize(IORVOStringToString(AFileName));
        return S_OK;
    });
}

HRESULT TORVODefaultFileSystem::IsFileExists(IORVOString* AFileName)
{
    return Guarded([&] {
        const UnicodeString name = IORVOStringToString(AFileName);
        // A URL is accepted without contacting its server, so S_OK says nothing about whether it
        // can be reached.
        if (WideIsURL(name))
            return S_OK;
        // An existing file is never a virtual-file URI, so the whole name goes first.
        return WideFileExists(name) || WideFileExists(TORVOFileURI::ExtractContainerFileName(name)) ? S_OK : E_FAIL;
    });
}

HRESULT TORVODefaultFileSystem::CopyToClipboard(IORVOObjectList* AFiles)
{
    return Guarded([&] {
        std::unique_ptr<TNUXStringList> files(ObjectListToStringList(AFiles));
        // Leaving here for an empty list keeps the present clipboard contents and makes First()
        // below valid.
        if (!files || files->Count() == 0)
            return E_FAIL;
        // Only the first entry is tested; a mixed list goes out whole in the form that entry
        // chooses.
        if (WideIsURL(files->First()))
            ClipboardSetText(files->GetAsText(u"\r\n", false));
        else
            ClipboardSetFiles(files.get());
        return S_OK;
    });
}

// --- TORVOServiceFileSystems ---------------------------------------------------

TORVOServiceFileSystems::TORVOServiceFileSystems()
    : FDefault(static_cast<IORVOFileSystemCommandStreaming*>(New<TORVODefaultFileSystem>()))
{
}

bool TORVOServiceFileSystems::FindExtension(const UnicodeString& AScheme, TComPtr<IORVOExtensionFileSystem>& AExtension)
{
    // Keys are stored in lower case by RegisterExtension, so the lookup must lower the scheme in
    // the same way. On a miss AExtension is left alone.
    auto it = FExtensions.find(WideLowerCase(AScheme));
    if (it == FExtensions.end())
        return false;
    AExtension = it->second;
    return true;
}

HRESULT TORVOServiceFileSystems::Get(const UnicodeString& AFileName, const TGUID& IID, void** AObj)
{
    if (!AObj)
        return E_POINTER;
    *AObj = nullptr;
    TComPtr<IORVOExtensionFileSystem> extension;
    // Once an extension is found its answer is final: a command it lacks is not looked for in the
    // default file system.
    if (FindExtension(WideExtractURLScheme(AFileName), extension))
        return extension->QueryInterface(IID, AObj);
    return GetDefault(IID, AObj);
}

HRESULT TORVOServiceFileSystems::Get(IORVOString* AFileName, const TGUID& IID, void** AObj)
{
    return Guarded([&] { return Get(IORVOStringToString(AFileName), IID, AObj); });
}

HRESULT TORVOServiceFileSystems::GetDefault(const TGUID& IID, void** AObj) { return FDefault->QueryInterface(IID, AObj); }

IORVOFileSystemCustomFileCommand* TORVOServiceFileSystems::GetFileCommand(const TGUID& ACommandIID,
                                                                          IORVOString* AFileName,
                                                                          TComPtr<IUnknown>& AHolder)
{
    // ACommandIID must be the delete or the open-folder identifier, because every other one would
    // be cast as open-folder below. The untyped pointer has to be cast to the very interface that
    // was asked for before going to the base, since virtual inheritance can place the base at
    // another address.
    void* obj = nullptr;
    if (Failed(Get(AFileName, ACommandIID, &obj)) || !obj)
        return nullptr;
    // Both command interfaces start with the two operations of their base.
    IORVOFileSystemCustomFileCommand* command =
        ACommandIID == IORVOFileSystemCommandDelete::IID
            ? static_cast<IORVOFileSystemCustomFileCommand*>(static_cast<IORVOFileSystemCommandDelete*>(obj))
            : static_cast<IORVOFileSystemCustomFileCommand*>(static_cast<IORVOFileSystemCommandOpenFileFolder*>(obj));
    // Attach takes over the reference that Get returned without adding one. The raw pointer
    // returned next is valid only while AHolder lives.
    AHolder.Attach(static_cast<IUnknown*>(command));
    return command;
}

bool TORVOServiceFileSystems::CanProcess(const TGUID& ACommandIID, IORVOString* AFileName)
{
    TComPtr<IUnknown> holder;
    IORVOFileSystemCustomFileCommand* command = GetFileCommand(ACommandIID, AFileName, holder);
    return command && Succeeded(command->CanProcess(AFileName));
}

bool TORVOServiceFileSystems::Process(const TGUID& ACommandIID, IORVOString* AFileName)
{
    TComPtr<IUnknown> holder;
    IORVOFileSystemCustomFileCommand* command = GetFileCommand(ACommandIID, AFileName, holder);
    // CanProcess is not asked first; a command that has to refuse names must do so in its own
    // Process, as the default delete does.
    return command && Succeeded(command->Process(AFileName));
}

bool TORVOServiceFileSystems::HasExtensionFor(const UnicodeString& AScheme)
{
    TComPtr<IORVOExtensionFileSystem> extension;
    return FindExtension(AScheme, extension);
}

bool TORVOServiceFileSystems::HasDropSourceSupport(const UnicodeString& AScheme)
{
    TComPtr<IORVOExtensionFileSystem> extension;
    // There is no fallback here: a scheme without an extension answers false, although the default
    // file system has the drop source command itself.
    return FindExtension(AScheme, extension) && Supports<IORVOFileSystemCommandDropSource>(extension);
}

void TORVOServiceFileSystems::RegisterExtension(IORVOExtensionFileSystem* AExtension)
{
    if (!AExtension)
        return;
    void* value = nullptr;
    if (Failed(AExtension->GetValueAsObject(1, IORVOString::IID, &value)))
        return;
    TComPtr<IORVOString> scheme;
    // The reference returned by GetValueAsObject is taken over, so the string is released on
    // leaving.
    scheme.Attach(static_cast<IORVOString*>(value));
    // try_emplace leaves an existing entry alone. With "ABC" registered, a later "abc" has the
    // same key and is dropped.
    FExtensions.try_emplace(WideLowerCase(IORVOStringToString(scheme.Get())), AExtension);
}

void TORVOServiceFileSystems::UnregisterExtension(IORVOExtensionFileSystem* AExtension)
{
    // The search goes by object and not by scheme, so an extension that lost its scheme to an
    // earlier one does not remove the winner.
    for (auto it = FExtensions.begin(); it != FExtensions.end(); ++it)
        if (it->second == AExtension) {
            FExtensions.erase(it);
            // The loop must end here, since erasing has made the iterator invalid.
            return;
        }
}
