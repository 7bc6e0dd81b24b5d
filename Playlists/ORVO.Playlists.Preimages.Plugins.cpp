/*
 * Wraps a plug-in's preimage so that a playlist can own it like a built-in one. The wrapper holds
 * the plug-in's object in FHandle and passes settings, dialog and configuration calls to it, while
 * the plug-in reports changes back through the listener methods. CreateTask starts a task that
 * asks the plug-in for a list of files, turns it into names and has the file manager expand them
 * into FFiles. FHandle becomes empty once the factory is removed, so the methods here allow for a
 * null handle.
 */
#include "Playlists/ORVO.Playlists.Preimages.Plugins.h"

#include <memory>

#include "Core/apiWrappers.h"
#include "Media/ORVO.FileManager.Services.Adapters.h"
#include "Media/ORVO.FileManager.h"
#include "NUX/Base/NUX.Threading.h"
#include "Playlists/ORVO.Playlists.Formats.h"
#include "platform/rtl/Format.h"

namespace {
// Plug-ins answer to these numbers, so they must stay equal to the ids listed in the header.
constexpr Integer PreimagePropID = 1;
constexpr Integer PreimagePropAutoSync = 2;
constexpr Integer PreimagePropHasDialog = 3;
constexpr Integer PreimagePropSortTemplate = 4;

// A missing handle or a failed read counts as 0, so HasDialog and IsAutoSync answer false once the
// plug-in's object is gone.
Integer PluginPreimageInt(IORVOPlaylistPreimage* AHandle, Integer AID)
{
    Integer value = 0;
    if (!AHandle || Failed(AHandle->GetValueAsInt32(AID, &value)))
        return 0;
    return value;
}

UnicodeString PluginPreimageString(IORVOPlaylistPreimage* AHandle, Integer AID)
{
    UnicodeString text;
    try {
        if (AHandle && !PropertyListGetString(AHandle, AID, text))
            text.clear();
    } catch (const Exception&) {
        text.clear(); // a failing read counts as empty
    }
    return text;
}

// Runs while the wrapper's base class is being constructed. An unknown ID therefore throws before
// Initialize is called, and the plug-in never receives a pointer to a half-built listener.
TORVOPlaylistPreimageFactory* PluginPreimageFactory(IORVOPlaylistPreimage* AHandle)
{
    const UnicodeString id = PluginPreimageString(AHandle, PreimagePropID);
    TORVOPlaylistPreimageFactory* factory = nullptr;
    if (!TORVOPlaylistPreimageRepository::FindByID(id, factory))
        throw Exception(Format(SPreimageFactoryNotFound, {id}));
    return factory;
}

// Asks the plug-in for its files on a pool thread and lets the file manager
// expand them.
class TORVOPlaylistPluginBasedPreimageTask : public TORVOPlaylistCustomPreimageTask,
                                             public virtual IORVOTaskOwner,
                                             public virtual IORVOFileManagerFilesReceiver {
    DECLARE_CLASS(TORVOPlaylistPluginBasedPreimageTask, TORVOPlaylistCustomPreimageTask)
public:
    // The task keeps its own reference to the plug-in's object, so FactoryRemoved can reset the
    // wrapper's handle while a reload is still running.
    explicit TORVOPlaylistPluginBasedPreimageTask(TORVOPlaylistPluginBasedPreimage* APreimage)
        : TORVOPlaylistCustomPreimageTask(APreimage), FHandle(APreimage->Handle())
    {
    }

    TORVOPlaylistPluginBasedPreimage* Preimage() const
    {
        return static_cast<TORVOPlaylistPluginBasedPreimage*>(FPreimage);
    }
    // Answers with the LongBool form of true, -1, which the plug-in interface expects.
    BOOL IsCanceled() override { return Canceled() ? -1 : 0; }
    void ReceiveFile(const UnicodeString& AFileName, IUnknown* AFileInfo, bool& ATerminated) override
    {
        FFiles->Add(AFileName, nullptr, AFileInfo);
        // Cancelling takes effect with the next file delivered: that file is still added, then the
        // expansion is told to stop.
        ATerminated = Canceled();
    }

protected:
    void Execute() override
    {
        TComPtr<IORVOPlaylistPreimageDataProvider> provider;
        if (!FHandle || !Supports(FHandle.Get(), provider)) {
            FSourceFailed = true; // nothing to ask: keep what the playlist has
            return;
        }
        // Refreshed at each reload, which is why DoSave does not store it; a failing read leaves
        // the template empty.
        Preimage()->SetSortTemplate(PluginPreimageString(FHandle.Get(), PreimagePropSortTemplate));
        Cardinal flags = 0;
        IORVOObjectList* rawList = nullptr;
        const HRESULT result = Guarded([&] { return provider->GetFiles(this, &flags, &rawList); });
        TComPtr<IORVOObjectList> list;
        // Taken over before the result is checked, so a list handed out together with a failure
        // code is still released.
        list.Attach(rawList);
        if (Failed(result) || !list) {
            FSourceFailed = true;
            return;
        }
        TNUXStringList names;
        names.SetCapacity(list->GetCount());
        for (Integer i = 0; i < list->GetCount(); ++i) {
            // One flag sets the element type for the whole list. An element that lacks the
            // expected interface is skipped, and the rest of the reload goes on.
            if (flags & PreimageFilesAreFileInfos) {
                void* raw = nullptr;
                if (Failed(list->GetObject(i, IKUBFileInfo::IID, &raw)) || !raw)
                    continue;
                TComPtr<IKUBFileInfo> info;
                info.Attach(static_cast<IKUBFileInfo*>(raw));
                // The data is copied into the program's own file-info object, so the names list
                // does not hold on to the plug-in's object.
                auto* copy = New<TKUBFileInfo>();
                TComPtr<IKUBFileInfo> keeper(New<TKUBFileInfoKeeper>(copy));
                copy->Assign(info->GetData());
                names.Add(copy->FileName(), nullptr, keeper.Get());
            } else {
                void* raw = nullptr;
                if (Failed(list->GetObject(i, IORVOString::IID, &raw)) || !raw)
                    continue;
                TComPtr<IORVOString> name;
                name.Attach(static_cast<IORVOString*>(raw));
                names.Add(IORVOStringToString(name.Get()));
            }
        }
        if (!FileManagerAssigned()) {
            FSourceFailed = true; // nothing can expand the names
            return;
        }
        // The plug-in's bits say what to leave out while the attributes say what to do, hence the
        // comparisons with 0. With flags = 9 (1 + 8) CheckExt is false and containers are still
        // expanded; with flags = 0 both are true.
        TORVOFileManagerExpandAttributes attributes;
        attributes.Add(u"Recursive", true);
        attributes.Add(u"SortChildren", false);
        attributes.Add(u"CheckExt", (flags & PreimageFilesNoExtCheck) == 0);
        attributes.Add(u"fmaExpandContainers", (flags & PreimageFilesNoContainers) == 0);
        attributes.Add(u"ScanForExts", FileManagerInstance()->KnownFormats()->GetExts({ffcAudio, ffcCompactDisk}));
        bool terminated = false;
        // Results come back through ReceiveFile on this task, which fills FFiles.
        FileManagerInstance()->AddObjects(&names, this, &attributes, terminated);
    }

private:
    TComPtr<IORVOPlaylistPreimage> FHandle;
};
} // namespace

IMPLEMENT_CLASS(TORVOPlaylistPluginBasedPreimage, [](TClassBuilder<TORVOPlaylistPluginBasedPreimage>& c) {
    c.Implements<IORVOPlaylistPreimageListener>();
})
IMPLEMENT_CLASS(TORVOPlaylistPluginBasedPreimageTask, [](TClassBuilder<TORVOPlaylistPluginBasedPreimageTask>& c) {
    c.Implements<IORVOTaskOwner>();
    c.Implements<IORVOFileManagerFilesReceiver>();
})

UnicodeString PreimageConfigToHex(const void* AData, size_t ASize)
{
    static constexpr char16_t digits[] = u"0123456789ABCDEF";
    UnicodeString text;
    text.reserve(ASize * 2);
    for (size_t i = 0; i < ASize; ++i) {
        const Byte b = static_cast<const Byte*>(AData)[i];
        // The high half goes first: byte 79 (0x4F) gives 4 and 15, written as "4F".
        // PreimageConfigFromHex relies on this order.
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

std::string PreimageConfigFromHex(std::u16string_view AText)
{
    if (AText.size() % 2)
        return {};
    std::string data;
    data.reserve(AText.size() / 2);
    for (size_t i = 0; i < AText.size(); i += 2) {
        // Rebuilds the byte from a pair: "4F" gives 4 * 16 + 15 = 79. One bad digit discards
        // everything decoded so far, so the caller never gets a truncated configuration.
        const Integer high = PlaylistHexDigit(AText[i]), low = PlaylistHexDigit(AText[i + 1]);
        if (high < 0 || low < 0)
            return {};
        data += char(high * 16 + low);
    }
    return data;
}

TORVOPlaylistPluginBasedPreimage::TORVOPlaylistPluginBasedPreimage(IORVOPlaylistPreimage* AHandle)
    : TORVOPlaylistCustomPreimage(PluginPreimageFactory(AHandle)), FHandle(AHandle)
{
    // Comes last, when the base class and FHandle are ready, because the plug-in may use the
    // listener from here on.
    FHandle->Initialize(this);
}

TORVOPlaylistPluginBasedPreimage::~TORVOPlaylistPluginBasedPreimage()
{
    // Moving the handle out first leaves FHandle empty while the plug-in finalizes, so a call back
    // into the wrapper finds no object. After FactoryRemoved there is nothing left to finalize.
    if (TComPtr<IORVOPlaylistPreimage> handle = std::move(FHandle))
        Guarded([&] { return handle->Finalize(); });
}

bool TORVOPlaylistPluginBasedPreimage::ExecuteDialog(HWND AOwnerWndHandle)
{
    return FHandle && Succeeded(Guarded([&] { return FHandle->ExecuteDialog(AOwnerWndHandle); }));
}

bool TORVOPlaylistPluginBasedPreimage::HasDialog() { return PluginPreimageInt(FHandle.Get(), PreimagePropHasDialog) != 0; }

bool TORVOPlaylistPluginBasedPreimage::IsAutoSync() { return PluginPreimageInt(FHandle.Get(), PreimagePropAutoSync) != 0; }

TNUXTask* TORVOPlaylistPluginBasedPreimage::CreateTask() { return New<TORVOPlaylistPluginBasedPreimageTask>(this); }

HRESULT TORVOPlaylistPluginBasedPreimage::DataChanged()
{
    // The plug-in may call from a thread of its own, so the reload is started on the main thread;
    // DefinitionChanged does the same.
    TNUXMainThread::RunImmediately([this] { ReloadNeeded(); });
    return S_OK;
}

HRESULT TORVOPlaylistPluginBasedPreimage::DefinitionChanged()
{
    TNUXMainThread::RunImmediately([this] { Changed(); });
    return S_OK;
}

void TORVOPlaylistPluginBasedPreimage::FactoryRemoved()
{
    // Resetting the handle here also keeps the destructor from calling Finalize later.
    FHandle.Reset();
    TORVOPlaylistCustomPreimage::FactoryRemoved();
}

void TORVOPlaylistPluginBasedPreimage::DoAssign(TORVOPlaylistCustomPreimage* ASource)
{
    TORVOPlaylistCustomPreimage::DoAssign(ASource);
    auto* source = dynamic_cast<TORVOPlaylistPluginBasedPreimage*>(ASource);
    // Configurations are private to each plug-in, so one is passed on only between two live
    // objects with the same factory ID. In other cases just the base class's part is assigned.
    if (!source || !source->FHandle || !FHandle ||
        PluginPreimageString(FHandle.Get(), PreimagePropID) != PluginPreimageString(source->FHandle.Get(), PreimagePropID))
        return;
    TComPtr<IORVOStream> stream(static_cast<IORVOStream*>(New<TORVOMemoryStreamAdapter>()));
    source->FHandle->ConfigSave(stream.Get());
    // ConfigSave leaves the position at the end; without going back to the start, ConfigLoad would
    // read nothing.
    stream->Seek(0, 0);
    FHandle->ConfigLoad(stream.Get());
}

void TORVOPlaylistPluginBasedPreimage::DoLoad(TNUXXMLNode* ANode)
{
    if (!FHandle)
        return;
    // Malformed text decodes to no bytes, and the plug-in is then given an empty stream to load.
    const std::string data = PreimageConfigFromHex(ANode->NodeValue());
    TMemoryStream memory;
    memory.Write(data.data(), Int64(data.size()));
    memory.SetPosition(0);
    // With soReference the adapter does not own the memory stream, which is a local variable and
    // must not be freed by it.
    TComPtr<IORVOStream> stream(static_cast<IORVOStream*>(New<TORVOStreamAdapter>(&memory, soReference)));
    FHandle->ConfigLoad(stream.Get());
}

void TORVOPlaylistPluginBasedPreimage::DoSave(TNUXXMLNode* ANode) const
{
    // The sort template comes from the plug-in at every reload: not stored.
    if (!FHandle)
        return;
    // A memory stream object is used because its bytes can be read directly through GetData for
    // the hex conversion.
    TComPtr<IORVOMemoryStream> stream = CoreCreateObject<IORVOMemoryStream>();
    FHandle->ConfigSave(stream.Get());
    const Int64 size = stream->GetSize();
    // A size below zero is treated as empty; otherwise the text is twice the size, so 3 bytes
    // become 6 characters.
    ANode->SetNodeValue(PreimageConfigToHex(stream->GetData(), size_t(size > 0 ? size : 0)));
}
