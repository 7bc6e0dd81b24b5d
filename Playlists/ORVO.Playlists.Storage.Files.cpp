// The playlist's file: reading its content on first need, saving internal
// playlists under the manager's StoragesPath, exporting to any writable
// format, and deleting the file when the playlist goes.
#include <memory>

#include "NUX/Base/NUX.FileFormats.INI.h"
#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "NUX/Base/NUX.Utils.Shell.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "Playlists/ORVO.Playlists.Formats.h"
#include "Playlists/ORVO.Playlists.Preimages.h"
#include "Playlists/ORVO.Playlists.Settings.h"
#include "Playlists/ORVO.Playlists.Storage.h"
#include "platform/os/Files.h"

namespace {
// Marks the files the storage may rename, overwrite or delete by itself; other files are left
// alone when the playlist is saved, renamed or removed.
constexpr const char16_t* InternalPlaylistExt = u".orvopl4";
constexpr const char16_t* CustomDataSettings = u"SETTINGS";
constexpr const char16_t* CustomDataPreimage = u"PREIMAGE";

bool HasInternalExt(const UnicodeString& AFileName)
{
    return WideSameText(WideExtractFileExt(AFileName), InternalPlaylistExt);
}

// Groups and entries as a reader reports them, appended to the playlist.
class TORVOPlaylistStorageLoadReceiver : public TNUXInterfacedObject, public virtual IORVOPlaylistItemsReceiver {
    DECLARE_CLASS(TORVOPlaylistStorageLoadReceiver, TNUXInterfacedObject)
public:
    // The storage is borrowed and has to outlive the receiver, which lives for one ReadContent
    // call.
    explicit TORVOPlaylistStorageLoadReceiver(TORVOPlaylistStorage* AStorage) : FStorage(AStorage) {}
    void OnGroup(const UnicodeString& AName, bool AExpanded) override
    {
        FStorage->Groups()->Add(AName)->SetExpanded(AExpanded);
    }
    void OnItem(const UnicodeString& AFileName, IKUBFileInfo* AFileInfo, Integer APlaybackQueueIndex) override
    {
        // An entry joins the group reported last, so a reader has to report a group before the
        // entries that belong to it.
        TORVOPlaylistItem* item = FStorage->InsertItem(AFileName, AFileInfo, -1);
        item->SetPlaybackQueueIndex(APlaybackQueueIndex);
        item->SetGroup(FStorage->Groups()->Last());
    }

private:
    TORVOPlaylistStorage* FStorage;
};
} // namespace

IMPLEMENT_CLASS(TORVOPlaylistStorageLoadReceiver, [](TClassBuilder<TORVOPlaylistStorageLoadReceiver>& c) {
    c.Implements<IORVOPlaylistItemsReceiver>();
})

void TORVOPlaylistStorage::LoadContentFromFile()
{
    // Without a file name or a reader for it the playlist keeps its present state, settings
    // included.
    TORVOPlaylistFormatReaderPtr reader;
    if (FFileName.empty() || !PlaylistFormatManager()->CreateReader(FFileName, reader))
        return;
    // Remembered because filling the playlist may disturb it; it is put back both after success
    // and before an error goes on.
    const bool shuffled = FPlaybackQueueShuffled;
    try {
        TORVOPlaylistSummary summary;
        summary.Reset();
        TComPtr<TORVOPlaylistStorageLoadReceiver> receiver(New<TORVOPlaylistStorageLoadReceiver>(this));
        reader->ReadContent(summary, receiver.Get());
        // A file that carries no name leaves the present one, together with its automatic flag; an
        // empty ID is passed over in the same way. The remaining summary fields are taken as they
        // are.
        if (!summary.Name.empty()) {
            FName = summary.Name;
            FNameIsAutoSet = summary.NameIsAutoSet;
        }
        if (!summary.ID.empty())
            SetID(summary.ID);
        FReadOnly = summary.ReadOnly;
        FPlaybackCursor = summary.PlaybackCursor;
        FPlaybackCursorAutoBookmark = summary.PlaybackCursorAutoBookmark;
        FSortingTemplate = summary.SortingTemplate;
        UnicodeString settings;
        // The settings travel as the text of one nameless INI section, the counterpart of what
        // SaveContent writes. A file without them gets all three UseGlobal flags, so such a
        // playlist follows the global settings.
        if (reader->ReadCustomData(CustomDataSettings, settings)) {
            TNUXIniFile ini;
            ini.SetSectionData(u"", settings);
            FSettings->ConfigLoad(&ini, u"");
        } else
            for (TORVOPlaylistSettingsFlag flag :
                 {psfUseGlobalFormattingSettings, psfUseGlobalGrouppingSettings, psfUseGlobalLayoutSettings})
                FSettings->SetFlag(flag, true);
        std::unique_ptr<TMemoryStream> preimage;
        if (reader->ReadCustomData(CustomDataPreimage, preimage) && preimage) {
            // Rewound because the position left by the reader need not be the start, and Load
            // reads from the current one.
            preimage->SetPosition(0);
            SetPreimage(TORVOPlaylistPreimageRepository::Load(this, preimage.get()));
        } else
            SetPreimage(nullptr);
    } catch (...) {
        SetPlaybackQueueShuffled(shuffled);
        throw;
    }
    SetPlaybackQueueShuffled(shuffled);
}

// Writes the summary, the settings, the entries with their group headings and last the preimage,
// if there is one. The content must already be loaded; ExportToFile sees to that.
void TORVOPlaylistStorage::SaveContent(TORVOPlaylistFormatCustomWriter* AWriter)
{
    AWriter->WriteSummary(GetSummary());
    TNUXIniFile ini;
    FSettings->ConfigSave(&ini, u"");
    AWriter->WriteCustomData(CustomDataSettings, ini.GetSectionData(u""));
    TORVOPlaylistGroup* group = nullptr;
    for (Integer i = 0; i < ItemsCount(); ++i) {
        TORVOPlaylistItem* item = GetItem(i);
        // The second part assigns on purpose. A heading is written whenever the group differs from
        // that of the entry before: groups A, A, B, A give the headings A, B, A. An entry without
        // a group sets the pointer to null and writes none, so a following A is announced again.
        // Groups without entries are not written.
        if (item->Group() != group && (group = item->Group()))
            AWriter->WriteGroup(group->Name(), group->Expanded());
        AWriter->WriteItem(item, item->PlaybackQueueIndex());
    }
    // The cast gives null for no preimage and for one of another class, and then no preimage data
    // is written.
    if (auto* preimage = dynamic_cast<TORVOPlaylistCustomPreimage*>(FPreimage)) {
        TMemoryStream stream;
        TORVOPlaylistPreimageRepository::Save(preimage, &stream);
        AWriter->WriteCustomData(CustomDataPreimage, &stream);
    }
}

bool TORVOPlaylistStorage::ExportToFile(const UnicodeString& AFileName)
{
    return ExportToFile(AFileName, PlaylistCommonSettings()->SaveAbsolutePaths());
}

bool TORVOPlaylistStorage::ExportToFile(const UnicodeString& AFileName, bool ASaveAbsolutePaths)
{
    const TORVOPlaylistFormatInfo* format;
    // Decided before anything is loaded or written: an unknown format, or one that can only be
    // read, returns false and leaves the target untouched.
    if (!PlaylistFormatManager()->Find(AFileName, format) || !format->WriterClass)
        return false;
    // Content is read on first need, so without this a playlist not opened yet would be exported
    // empty.
    ContentNeeded();
    // The format is the target's; the writer writes the temporary file beside
    // it, and a failed save leaves the old file and nothing beside it.
    SaveFileAtomically(AFileName, [&](const UnicodeString& ATempName) {
        TORVOPlaylistFormatWriterPtr writer(format->WriterClass->CreateOnFile(ATempName));
        writer->SetSaveAbsolutePaths(ASaveAbsolutePaths);
        SaveContent(writer.get());
        // Has to run inside the callback, while the temporary file has not yet taken the target's
        // place.
        writer->Finish();
    });
    return true;
}

UnicodeString TORVOPlaylistStorage::GetDefaultFileName() const
{
    // Replaces characters that Windows forbids in file names, on a copy: Mix/1: "Live"? becomes
    // Mix_1_ 'Live'_. FName itself keeps its spelling. The folder is joined as it stands, so
    // StoragesPath has to end with its separator.
    UnicodeString name = FName;
    for (char16_t& c : name)
        if (c == u'"')
            c = u'\'';
        else if (UnicodeString(u"<>*:?|\\/").find(c) != UnicodeString::npos)
            c = u'_';
    return FManager->StoragesPath() + name + InternalPlaylistExt;
}

void TORVOPlaylistStorage::RenameStorageFile()
{
    const UnicodeString target = GetDefaultFileName();
    if (WideSameText(FFileName, target))
        return;
    // A file of another format among ours is never moved, only forgotten.
    if (IsInternalPlaylist() && HasInternalExt(FFileName) && FileExists(FFileName)) {
        // Another playlist may already own the target name, so a free variant is taken. If the
        // rename fails, FFileName still points to the existing file.
        const UnicodeString unique = WideGetUniqueFileName(target);
        if (WideRenameFile(FFileName, unique))
            FFileName = unique;
    } else
        FFileName.clear();
}

void TORVOPlaylistStorage::ContentSave()
{
    // A playlist that was not loaded has nothing in memory to save, and its file is still the
    // valid copy.
    if (!FLoaded)
        return;
    // Only our own files are written: a playlist opened from the user's file
    // (or a file of another format among ours) forgets the name and keeps the file.
    if (!IsInternalPlaylist() || !HasInternalExt(FFileName))
        FFileName.clear();
    if (FManager->StoragesPath().empty())
        return;
    // A name cleared above, or one never set, is replaced by a free one, so the new file does not
    // overwrite another playlist's.
    if (FFileName.empty())
        FFileName = WideGetUniqueFileName(GetDefaultFileName());
    // An unmodified playlist is still written when its file is absent, as after the name was just
    // chosen.
    if (FModified || !FileExists(FFileName)) {
        ExportToFile(FFileName);
        FModified = false;
    }
}

void TORVOPlaylistStorage::DeleteStorageFile()
{
    // Saved first so that the file moved to the recycle bin below holds the latest content and can
    // be restored.
    if (FLoaded && !IsEmpty() && AllowSaveContent())
        ContentSave();
    if (IsInternalPlaylist() && HasInternalExt(FFileName) && FileExists(FFileName)) {
        // An empty playlist has nothing worth restoring, so its file is deleted outright. A file
        // that is not ours skips this block and merely has its name forgotten.
        if (IsEmpty())
            DeleteFile(FFileName);
        else
            ShellDeleteToRecycleBin(FFileName);
    }
    FFileName.clear();
}
