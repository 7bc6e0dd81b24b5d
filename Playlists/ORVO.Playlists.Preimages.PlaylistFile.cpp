/*
 * Implements a preimage whose items come from another playlist, together with its reload task,
 * storage and factory. CreateTask makes a task that checks the extension, then reads the local
 * file or downloads the address into memory, and the format manager hands each entry back through
 * OnItem into FFiles. Every early exit from the task sets FSourceFailed, which tells a failed
 * source from an empty playlist. For local files CreateSyncTask also registers a watcher that
 * reports to FileSystemChanged.
 */
#include "Playlists/ORVO.Playlists.Preimages.PlaylistFile.h"

#include <memory>

#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "NUX/Base/NUX.Web.Http.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "Playlists/ORVO.Playlists.Formats.h"
#include "Playlists/ORVO.Playlists.Preimages.PlaylistFile.Dialog.h"
#include "platform/os/Clock.h"

namespace {
constexpr Integer PlaylistFilePreimageNameMessage = 143;
// Also the longest a cancel request waits to be noticed during a download.
constexpr DWORD PlaylistDownloadPollInterval = 50; // ms

// Reads the playlist on a pool thread; the address is taken when the reload
// starts.
class TORVOPlaylistBasedPreimageTask : public TORVOPlaylistCustomPreimageTask,
                                       public virtual IORVOPlaylistItemsReceiver {
    DECLARE_CLASS(TORVOPlaylistBasedPreimageTask, TORVOPlaylistCustomPreimageTask)
public:
    // Keeping a copy of the address lets Execute run without reading the preimage, whose FileURI
    // may be edited meanwhile.
    explicit TORVOPlaylistBasedPreimageTask(TORVOPlaylistBasedPreimage* APreimage)
        : TORVOPlaylistCustomPreimageTask(APreimage), FFileURI(APreimage->FileURI())
    {
    }

    // Groups of the source playlist are dropped, so its entries arrive as one flat list.
    void OnGroup(const UnicodeString&, bool) override {}
    void OnItem(const UnicodeString& AFileName, IKUBFileInfo* AFileInfo, Integer) override
    {
        FFiles->Add(AFileName, nullptr, AFileInfo);
    }

protected:
    void Execute() override
    {
        // The extension serves twice: it decides whether the source is readable at all, and it
        // names the format for downloaded data, which has no file name to judge by.
        const UnicodeString ext = PlaylistFileExt(FFileURI);
        TORVOPlaylistFormatManager* formats = PlaylistFormatManager();
        if (ext.empty() || !WideIsMaskListContainsExt(formats->CreateOpenDialogExtList(), ext)) {
            FSourceFailed = true; // nothing this program reads: keep what the playlist has
            return;
        }
        try {
            if (WideIsURL(FFileURI)) {
                TMemoryStream data;
                if (!Download(data))
                    return;
                // The download leaves the position behind the last byte written, so without the
                // rewind the reader would find no data.
                data.SetPosition(0);
                formats->LoadItems(&data, ext, this);
            } else {
                // A file that is briefly gone reads as an empty list; tell it
                // apart from an empty playlist before reading.
                if (!CanOpen())
                    return;
                formats->LoadItems(FFileURI, this);
            }
        } catch (const Exception&) {
            FSourceFailed = true;
        }
    }

private:
    bool CanOpen()
    {
        try {
            // Opened only to see whether it can be; sharing everything keeps the probe from
            // failing merely because another program has the file open for writing.
            TNUXFileStream probe(FFileURI, fmOpenRead | fmShareDenyNone);
            return true;
        } catch (const Exception&) {
            FSourceFailed = true;
            return false;
        }
    }

    // Bounded in size and time; a cancelled reload stops it at once.
    bool Download(TMemoryStream& AData)
    {
        TNUXHttpClientSyncTaskHandler handler(&AData, MaxPlaylistDownloadSize);
        const TNUXTaskHandle request = TNUXHttpClient::Get(FFileURI, &handler, {hcoThreading});
        // Set once before the loop, so the 60000 ms cover the whole request and not each wait; at
        // 50 ms a wait that is about 1200 rounds.
        const UInt64 deadline = GetTickCount64() + PlaylistDownloadTimeOut;
        for (;;) {
            const TWaitResult wait = TaskDispatcher()->WaitFor(request, PlaylistDownloadPollInterval);
            if (wait != wrTimeout)
                break;
            // Checked only after a wait that timed out, so a request that has just finished is
            // still used even if the deadline has passed.
            if (Canceled() || GetTickCount64() >= deadline) {
                TNUXHttpClient::Cancel(request, true);
                FSourceFailed = true;
                return false;
            }
        }
        // The end of the wait only means that the request is over; the handler's error code tells
        // whether it succeeded.
        if (handler.ErrorInfo().ErrorCode != 0) {
            FSourceFailed = true;
            return false;
        }
        return true;
    }

    UnicodeString FFileURI;
};
} // namespace

IMPLEMENT_CLASS(TORVOPlaylistBasedPreimage)
IMPLEMENT_CLASS(TORVOPlaylistBasedPreimageFactory)
IMPLEMENT_CLASS(TORVOPlaylistBasedPreimageTask, [](TClassBuilder<TORVOPlaylistBasedPreimageTask>& c) {
    c.Implements<IORVOPlaylistItemsReceiver>();
})

TNUXTask* TORVOPlaylistBasedPreimage::CreateTask() { return New<TORVOPlaylistBasedPreimageTask>(this); }

bool TORVOPlaylistBasedPreimage::ExecuteDialog(HWND AOwnerWndHandle)
{
    return TORVOPlaylistPreimageDialog::Execute(this, AOwnerWndHandle);
}

void TORVOPlaylistBasedPreimage::CreateSyncTask(TComPtr<INUXFileSystemWatcherTask>& ATask)
{
    // An address cannot be watched.
    if (FFileURI.empty() || WideIsURL(FFileURI))
        return;
    // ATask is set only here, so an empty name or an address leaves the caller without a watcher.
    ATask = FileSystemWatcher()->AddFile(FFileURI,
                                         TNUXFileSystemWatcherNotifyEvent(this, &TORVOPlaylistBasedPreimage::FileSystemChanged));
}

void TORVOPlaylistBasedPreimage::DoAssignData(TORVOPlaylistCustomAutoSyncPreimage* ASource)
{
    // A source of another auto-sync kind has no address to give, and the current one stays.
    if (auto* source = dynamic_cast<TORVOPlaylistBasedPreimage*>(ASource))
        FFileURI = source->FFileURI;
}

void TORVOPlaylistBasedPreimage::DoLoadData(TNUXXMLNode* ANode)
{
    // Cleared first, so a node without a URI child loads as an empty preimage instead of keeping
    // the former address. The name is matched ignoring case and the first match wins.
    FFileURI.clear();
    for (Integer i = 0; i < ANode->Count(); ++i)
        if (WideSameText(Utf8ToString(ANode->Nodes(i)->NodeName()), u"URI")) {
            FFileURI = ANode->Nodes(i)->NodeValue();
            break;
        }
    // The attribute and child names must match those DoSave writes; a missing flag reads as off.
    SetAutoSyncOnStartup(ANode->Attributes()->GetValueAsBoolean("AutoSyncOnStartup", false));
    SetAutoSyncOnChanges(ANode->Attributes()->GetValueAsBoolean("AutoSyncOnChanges", false));
}

void TORVOPlaylistBasedPreimage::DoSave(TNUXXMLNode* ANode) const
{
    TORVOPlaylistCustomAutoSyncPreimage::DoSave(ANode);
    ANode->Attributes()->SetValueAsBoolean("AutoSyncOnChanges", AutoSyncOnChanges());
    ANode->Attributes()->SetValueAsBoolean("AutoSyncOnStartup", AutoSyncOnStartup());
    ANode->Add("URI")->SetNodeValue(FFileURI);
}

TORVOPlaylistCustomPreimage* TORVOPlaylistBasedPreimageFactory::CreatePreimage()
{
    return New<TORVOPlaylistBasedPreimage>(this);
}

UnicodeString TORVOPlaylistBasedPreimageFactory::GetName()
{
    // An empty localized part falls back to the English name, so the kind is not listed without a
    // name.
    const UnicodeString name = ReadLocalizedMessagePart(PlaylistFilePreimageNameMessage, 3);
    return name.empty() ? UnicodeString(u"Playlist file") : name;
}

const TUnit ORVOPlaylistsPreimagesPlaylistFileUnit{
    "ORVO.Playlists.Preimages.PlaylistFile",
    [] { TORVOPlaylistPreimageRepository::Register(New<TORVOPlaylistBasedPreimageFactory>()); }, nullptr};
