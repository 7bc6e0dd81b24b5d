/*
 * Holds a playlist in memory: its items, groups, focus, playback indexes, and the file they are
 * kept in between sessions. The file's header is read at once, its items when ContentNeeded first
 * runs. Larger edits run between SaveFocus and RestoreFocus, which also take the update lock.
 * Meanwhile changes gather as bits in FPendingChanges and as flags in FState. When the outermost
 * lock ends, Validate regroups and rebuilds the visible rows, then Changed renumbers the playback
 * indexes and tells the listeners. A background re-scan fills in file information through waiting
 * main-thread calls, and edits that shift items stop it first with ScanStop.
 */
#include "version3/Services/Playlists/ORVO.Playlists.Storage.Playlist.h"

#include <algorithm>
#include <vector>

#include "Common/Common.StableSort.h"
#include "platform/os/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/NumberText.h"
#include "version3/Bridge/Bridge.Shell.h"
#include "version3/NUX/NUX.Classes.Links.h"
#include "version3/NUX/NUX.FileUtils.h"
#include "version3/NUX/NUX.StringsUtils.h"
#include "version3/NUX/NUX.SysUtils.h"
#include "version3/Services/Files/ORVO.FileInfo.Formatter.h"
#include "version3/Services/Files/ORVO.FileManager.FileNames.h"
#include "version3/Services/Files/ORVO.FileManager.h"
#include "version3/Services/Playlists/ORVO.Playlists.Formats.h"
#include "version3/Services/Playlists/ORVO.Playlists.Storage.Helpers.h"

namespace v3 {

namespace {
// A name that begins like this counts as generated, so CheckAutoName lets later additions rename
// the playlist.
constexpr const char16_t* AutoNamePrefix = u"Pls at ";
// ContentSave writes own files in this format; ValidateFileName replaces a file in the playlists
// folder that has another extension.
constexpr const char16_t* OwnExtension = u".orvopl";

bool StartsWithText(const UnicodeString& AText, std::u16string_view APrefix)
{
    return AText.size() >= APrefix.size() && WideSameText(AText.substr(0, APrefix.size()), UnicodeString(APrefix));
}

// Hyphens stand where a clock has colons, so GetDefaultFileName, which turns colons into
// underscores, leaves such a name as it is.
UnicodeString TimeName() { return AutoNamePrefix + FormatDateTime(u"hh-nn-ss", Now()); }

bool IsDelimiter(char16_t C) { return C == u'/' || C == u'\\'; }
} // namespace

// A comparison of text alone, without asking the disk. Files in subfolders count as inside, the
// folder's own path does not.
bool IsInPlaylistsFolder(const UnicodeString& AFileName, const UnicodeString& AFolder)
{
    // An empty folder would be a prefix of any path, so it is refused first. The length test also
    // guarantees that the character at AFolder.size(), read below, exists.
    if (AFolder.empty() || AFileName.size() <= AFolder.size() ||
        !WideSameText(AFileName.substr(0, AFolder.size()), AFolder))
        return false;
    // "/pls" holds "/pls/a.orvopl", not "/pls2/a.orvopl".
    return IsDelimiter(AFolder.back()) || IsDelimiter(AFileName[AFolder.size()]);
}

// Gives the name itself when no such file exists, otherwise the first free numbered one: with
// "Rock.orvopl" and "Rock (2).orvopl" taken, "Rock (3).orvopl".
UnicodeString MakeFreeFileName(const UnicodeString& AFileName)
{
    if (!WideFileExists(AFileName))
        return AFileName;
    const UnicodeString ext = WideExtractFileExt(AFileName);
    const UnicodeString stem = AFileName.substr(0, AFileName.size() - ext.size());
    for (Integer n = 2;; ++n) {
        const UnicodeString name = stem + u" (" + IntToStr(n) + u")" + ext;
        if (!WideFileExists(name))
            return name;
    }
}

// Gives m:ss, h:mm:ss or d:hh:mm:ss, depending on the largest unit that is not zero.
UnicodeString PlaylistDurationText(Int64 AMilliseconds)
{
    // Part of a second counts as a whole one: 1000 ms gives 1 second, 1001 ms gives 2.
    Int64 seconds = (AMilliseconds + 999) / 1000;
    if (AMilliseconds <= 0)
        seconds = 0;
    // For 90061 seconds this gives 1 day, 25 % 24 = 1 hour and 1501 % 60 = 1 minute, with 1 second
    // left over: "1:01:01:01".
    const Int64 days = seconds / 86400, hours = seconds / 3600 % 24, minutes = seconds / 60 % 60;
    seconds %= 60;
    UnicodeString text;
    if (days > 0)
        text = IntToStr(days) + u":" + IntToStrTwoDigits(Integer(hours)) + u":";
    else if (hours > 0)
        text = IntToStr(hours) + u":";
    // Minutes get a leading zero only when a larger unit stands before them: 65 seconds read
    // "1:05", 3665 seconds "1:01:05".
    text += (text.empty() ? IntToStr(minutes) : IntToStrTwoDigits(Integer(minutes))) + u":" +
            IntToStrTwoDigits(Integer(seconds));
    return text;
}

UnicodeString PlaylistSizeText(Int64 ABytes) { return FormatFileSize(ABytes, false); }

// --- Life and identity ----------------------------------------------------------------

TORVOPlaylistStorage::TORVOPlaylistStorage(IORVOPlaylistStorageContainer* AEventsHandler)
    : FEventsHandler(AEventsHandler), FSettings(New<TORVOPlaylistSettings>())
{
    // From here on a change of the settings arrives in SettingsChanged; BeforeDestruction undoes
    // this.
    FSettings->ListenerAdd(this);
    SetID(CreateGUIDString());
}

void TORVOPlaylistStorage::BeforeDestruction()
{
    // With pssValidating set for good, Validate returns at once, and pssRemoving keeps Scan from
    // starting, so emptying the list in the destructor neither regroups nor starts a new task.
    FSettings->ListenerRemove(this);
    FState.Include(pssValidating);
    FState.Include(pssRemoving);
    TORVOCustomPlaylistStorage::BeforeDestruction();
}

TORVOPlaylistStorage::~TORVOPlaylistStorage()
{
    ReleaseObjectLinks(this);
    ClearContent();
    // Freed after ClearContent, whose closing report can still lead through UpdatePlaybackQueue to
    // RegroupItems, which reads the settings.
    Free(FSettings);
}

// Sets the playlist up either as a new, empty one (no file name) or from a file, of which only the
// header is read here; the items wait for ContentNeeded.
void TORVOPlaylistStorage::Initialize(const UnicodeString& AName, const UnicodeString& AFileName)
{
    FName = AName;
    FPreimage.clear();
    // Without a file there is nothing to load. With one this stays false until ContentNeeded runs,
    // and until then ContentSave does nothing, so an unread playlist cannot overwrite its file
    // with an empty list.
    FContentLoaded = AFileName.empty();
    FFileName = AFileName;
    if (AFileName.empty())
        SetID(CreateGUIDString());
    else {
        const TORVOPlaylistStorageSummary summary = ReadPlaylistSummary(AFileName);
        FReadOnly = summary.ReadOnly;
        // The caller's name wins, then the one stored in the header, then the file's own name
        // without its extension.
        if (FName.empty())
            FName = !summary.Name.empty() ? summary.Name : WideExtractFileNameWithoutExt(AFileName);
        // A file whose header holds an ID counts as the playlist's own; ContentNeeded then treats
        // the freshly loaded content as unmodified.
        FOwnFile = !summary.ID.empty();
        // SetID ignores an empty value, so for a file without an ID the playlist keeps the one it
        // already has.
        SetID(summary.ID);
    }
    if (FName.empty())
        FName = TimeName();
    CheckAutoName();
    ClearContent();
    Changed(pscName);
}

// FName must be set before RenameOwnFile, which derives the new file name from it. CheckAutoName
// then ends automatic naming unless the new name has the generated prefix.
void TORVOPlaylistStorage::SetName(const UnicodeString& AValue)
{
    if (FName == AValue)
        return;
    FName = AValue;
    SetModified(true);
    RenameOwnFile();
    CheckAutoName();
    Changed(pscName);
}

// Keeps IDs unique within the container: while another playlist holds the ID, a new GUID is drawn.
// Two copies of one playlist file thus end up with different IDs. Finding this playlist itself is
// no conflict.
void TORVOPlaylistStorage::SetID(const UnicodeString& AValue)
{
    if (AValue.empty() || AValue == FID)
        return;
    UnicodeString id = AValue;
    TORVOPlaylistStorage* other = nullptr;
    while (FEventsHandler && FEventsHandler->FindStorageByID(id, other) && other != this)
        id = CreateGUIDString();
    FID = id;
    SetModified(true);
}

void TORVOPlaylistStorage::SetPreimage(const UnicodeString& AValue)
{
    if (FPreimage == AValue)
        return;
    FPreimage = AValue;
    Changed(pscPreimage);
}

// Read-only stops Add, AddNoExpand, Sort, MoveItems, Delete and DeleteList. AddItem does not check
// it.
void TORVOPlaylistStorage::SetReadOnly(bool AValue)
{
    if (FReadOnly == AValue)
        return;
    FReadOnly = AValue;
    Changed(pscReadOnly);
}

bool TORVOPlaylistStorage::IsDefault() const { return WideSameText(FName, u"Default"); }

// Saving can be switched off only for the playlist named "Default"; any other may be saved.
bool TORVOPlaylistStorage::AllowSaveContent() const
{
    return !IsDefault() || PlaylistCommonSettings()->SaveDefaultPlaylist;
}

void TORVOPlaylistStorage::SetModified(bool AValue)
{
    if (FModified == AValue)
        return;
    FModified = AValue;
    // Passes no change bit, so listeners hear nothing unless other changes are already pending.
    if (AValue)
        Changed(TORVOPlaylistChanges(0));
}

void TORVOPlaylistStorage::CheckAutoName() { FSettings->SetFlag(psfAutoName, StartsWithText(FName, AutoNamePrefix)); }

// Renames an automatically named playlist after its present content; does nothing once the flag is
// off.
void TORVOPlaylistStorage::UpdateAutoName()
{
    if (!FSettings->GetFlag(psfAutoName))
        return;
    SetName(GenerateAutoName());
    // SetName has just run CheckAutoName, which clears the flag for a name such as "Rock" that
    // lacks the prefix. Setting it again lets the next addition rename the playlist too.
    FSettings->SetFlag(psfAutoName, true);
}

UnicodeString TORVOPlaylistStorage::GenerateAutoName()
{
    // An empty playlist has nothing to be named after, so it keeps its name.
    if (GetCount() == 0)
        return FName;
    // The folder that the items have in common names the playlist; without one, the first item's
    // file does.
    UnicodeString source;
    if (!Items()->CalcCommonPath(source))
        source = GetItem(0)->FileName();
    return PlaylistAutoName(source);
}

UnicodeString PlaylistDefaultName() { return TimeName(); }

// Derives a name from a path: a playlist file gives its own name, a virtual file the time, and
// anything else the last folder, so "/music/Rock/" and a supported audio file "/music/Rock/a.mp3"
// both give "Rock".
UnicodeString PlaylistAutoName(const UnicodeString& ASource)
{
    UnicodeString candidate;
    const UnicodeString ext = WideExtractFileExt(ASource);
    const TORVOPlaylistFormatInfo* format = nullptr;
    if (!ext.empty() && PlaylistFormats()->FindFormat(ASource, format))
        candidate = WideExtractFileNameWithoutExt(ASource);
    else if (IsVirtualFile(ASource))
        candidate = TimeName();
    else {
        // An extension alone does not make a file: "/music/Vol.2" seems to have one, but unless it
        // is a known audio type the path is taken as a folder and gives "Vol.2".
        const bool folderLike = ASource.empty() || IsDelimiter(ASource.back()) || ext.empty() ||
                                !FileManagerInstance()->KnownFormats()->IsSupported(ASource, {ffcAudio});
        UnicodeString folder = folderLike ? ASource : WideExtractFilePath(ASource);
        // With a delimiter left at the end the name extracted below would be empty. A path of
        // delimiters alone becomes empty here and falls back to the time name.
        while (!folder.empty() && IsDelimiter(folder.back()))
            folder.pop_back();
        candidate = WideExtractFileName(folder);
    }
    return candidate.empty() ? TimeName() : candidate;
}

// --- Own file -------------------------------------------------------------------------------

UnicodeString TORVOPlaylistStorage::PlaylistsFolder()
{
    UnicodeString folder;
    if (FEventsHandler)
        FEventsHandler->GetPlaylistsFolder(folder);
    return folder;
}

bool TORVOPlaylistStorage::InPlaylistsFolder(const UnicodeString& AFileName)
{
    return IsInPlaylistsFolder(AFileName, PlaylistsFolder());
}

// The file name under which the playlist would be kept, whether or not such a file exists.
// Characters that file systems reserve become underscores: "AC/DC: Live" gives "AC_DC_
// Live.orvopl".
UnicodeString TORVOPlaylistStorage::GetDefaultFileName()
{
    UnicodeString name = FName;
    for (char16_t& c : name)
        if (std::u16string_view(u"\"<>*:?|/\\").find(c) != std::u16string_view::npos)
            c = u'_';
    // Without a playlists folder the result is a bare name with no path, which is why ContentSave
    // checks the folder before using it.
    UnicodeString folder = PlaylistsFolder();
    if (!folder.empty() && !IsDelimiter(folder.back()))
        folder += u'/';
    return folder + name + OwnExtension;
}

bool TORVOPlaylistStorage::TrashFile(const UnicodeString& AFileName)
{
    return WideFileExists(AFileName) && ShellDeleteToRecycleBin(AFileName);
}

// Decides whether ContentSave may go on writing to FFileName; an emptied name makes it choose a
// new one. Until the content is loaded the file is still needed as its source, so nothing happens
// then.
void TORVOPlaylistStorage::ValidateFileName()
{
    if (!FContentLoaded || FFileName.empty())
        return;
    if (!InPlaylistsFolder(FFileName)) {
        // A file of the user's stays where it is, untouched.
        FFileName.clear();
        return;
    }
    // The content is already in memory, so a file of another format can go to the trash, and
    // ContentSave writes a new one in the own format.
    if (!WideSameText(WideExtractFileExt(FFileName), OwnExtension)) {
        TrashFile(FFileName);
        FFileName.clear();
    }
}

// Makes the own file follow the playlist's name. A target that differs only in case counts as the
// same name.
void TORVOPlaylistStorage::RenameOwnFile()
{
    const UnicodeString target = GetDefaultFileName();
    if (FFileName.empty() || WideSameText(target, FFileName))
        return;
    if (!InPlaylistsFolder(FFileName) || !WideFileExists(FFileName)) {
        FFileName.clear();
        return;
    }
    const UnicodeString freeName = MakeFreeFileName(target);
    // If renaming fails, FFileName keeps the old name and later saves still reach the existing
    // file.
    if (WideRenameFile(FFileName, freeName))
        FFileName = freeName;
}

// Writes the playlist to its own file, choosing a name first if it has none. An unread playlist is
// left alone, as its file already holds the content.
void TORVOPlaylistStorage::ContentSave()
{
    if (!FContentLoaded)
        return;
    ValidateFileName();
    if (FFileName.empty()) {
        // Without a playlists folder an own file would land wherever the
        // process happens to run.
        if (PlaylistsFolder().empty())
            return;
        FFileName = MakeFreeFileName(GetDefaultFileName());
    }
    // Unmodified content is still written when its file has disappeared.
    if (!FModified && WideFileExists(FFileName))
        return;
    // The marks change only after a successful write, so after a failure the next call tries
    // again.
    if (ExportToFile(FFileName)) {
        FOwnFile = true;
        FModified = false;
    }
}

bool TORVOPlaylistStorage::ExportToFile(const UnicodeString& AFileName)
{
    return ExportToFile(AFileName, PlaylistCommonSettings()->SaveAbsolutePaths);
}

bool TORVOPlaylistStorage::ExportToFile(const UnicodeString& AFileName, bool AAbsolutePaths)
{
    TORVOPlaylistFormatWriterPtr writer;
    if (!PlaylistFormats()->CreateWriter(AFileName, AAbsolutePaths, writer))
        return false;
    TORVOPlaylistStorageStatistics statistics;
    // GetStatistics loads the content when needed, so exporting also works for a playlist whose
    // items have not been read yet.
    GetStatistics(statistics);
    writer->WriteCustomData(pcdID, FID);
    writer->WriteCustomData(pcdName, FName);
    writer->WriteCustomData(pcdCursor, FPlaybackCursor);
    writer->WriteCustomData(pcdSummary, IntToStr(statistics.Count) + u" / " +
                                            PlaylistDurationText(statistics.TotalDuration) + u" / " +
                                            PlaylistSizeText(statistics.TotalSize));
    writer->WriteCustomData(pcdFlags, Integer(FSettings->Flags()));
    if (!FSortingTemplate.empty())
        writer->WriteCustomData(pcdSortBy, FSortingTemplate);
    if (FReadOnly)
        writer->WriteCustomData(pcdReadOnly, 1);
    if (!FPreimage.empty())
        writer->WriteCustomData(pcdPreimage, FPreimage);
    // Custom templates are stored only while the matching default flag is off.
    if (!FSettings->GetFlag(psfDefaultGrouping))
        writer->WriteCustomData(pcdFormatGroup, FSettings->GroupFormatLine);
    if (!FSettings->GetFlag(psfDefaultFormatting)) {
        writer->WriteCustomData(pcdFormatLine1, FSettings->FormatMainLine);
        writer->WriteCustomData(pcdFormatLine2, FSettings->FormatSecondLine);
    }
    TORVOPlaylistGroup* group = nullptr;
    // A group is written each time it differs from the previous item's group, ahead of the items
    // that belong to it.
    for (Integer i = 0; i < GetCount(); ++i) {
        TORVOPlaylistItem* item = GetItem(i);
        if (item->Group() != group && item->Group())
            writer->WriteGroup(item->Group()->Name, item->Group()->Expanded());
        group = item->Group();
        // The playback index is stored with each item, so a shuffled order survives closing;
        // ContentNeeded recognises it with IsShuffled.
        writer->WriteItem(item, item->PlaybackIndex);
    }
    // A writer that could not write is no success: the content stays modified.
    return writer->Save();
}

void TORVOPlaylistStorage::DeleteStorageFile()
{
    // Saved once more first, so that the file put in the trash holds the latest content.
    if (FContentLoaded && GetCount() > 0 && AllowSaveContent())
        ContentSave();
    if (!FFileName.empty() && InPlaylistsFolder(FFileName)) {
        // Only a list that was loaded and is really empty is deleted outright. An unread one also
        // counts zero items, but its file may hold some, so that goes to the trash.
        if (FContentLoaded && GetCount() == 0)
            WideDeleteFile(FFileName);
        else
            TrashFile(FFileName);
    }
    FFileName.clear();
}

void TORVOPlaylistStorage::ContentNeeded()
{
    if (FContentLoaded)
        return;
    BeginUpdate();
    try {
        // Set before the loading starts, so that a nested call made while items arrive returns at
        // once instead of loading a second time.
        FContentLoaded = true;
        // Remembers the mode asked for, because FShuffled is about to describe what the file
        // holds.
        const bool shuffled = FShuffled;
        {
            TComPtr<IORVOPlaylistReceiver> loader(New<TORVOPlaylistStoragePlaylistLoadingHelper>(this));
            PlaylistFormats()->Load(FFileName, loader.Get(), PlaylistLoadAll);
        }
        // With FShuffled set to the file's state, SetShuffled rebuilds the indexes only if the
        // wanted mode differs. A file stored shuffled and opened in shuffle mode therefore keeps
        // its order.
        FShuffled = TORVOPlaylistStoragePlaybackQueueHelper::IsShuffled(Items());
        SetShuffled(shuffled);
        // Makes the last EndUpdate look for items whose information is incomplete.
        FState.Include(pssRescanNeeded);
        if (FOwnFile)
            FModified = false;
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    // The report sent by EndUpdate can set the mark again through Changed, so it is cleared a
    // second time.
    if (FOwnFile)
        FModified = false;
}

// Empties the list. The playing item is looked up and reported while the items still exist, and
// whatever the handler answers about restarting is not used here.
void TORVOPlaylistStorage::ClearContent()
{
    SaveFocus();
    ScanStop();
    if (TORVOPlaylistItem* playing = GetPlayingItem(); playing && FEventsHandler) {
        bool restart = false;
        FEventsHandler->PlayingItemDeleting(0, playing, restart);
    }
    if (FEventsHandler)
        FEventsHandler->RemoveFromPlaybackQueue(this);
    Items()->Clear();
    RestoreFocus();
}

// --- Adding and deleting ----------------------------------------------------------------------

TORVOPlaylistItem* TORVOPlaylistStorage::AddItem(const UnicodeString& AFileName, IKUBFileInfo* AFileInfo,
                                                 Integer AIndex)
{
    auto* item = New<TORVOPlaylistItem>(this);
    if (AFileInfo)
        item->Assign(AFileInfo->GetData());
    // Set after Assign, so that the name passed in stands whatever the information contains.
    item->SetFileName(AFileName);
    const Integer count = GetCount();
    // -1 appends, anything lower picks a random place, and other values are clamped. With 10
    // items, -2 draws from 0 to 10, where 10 means the end, and 50 becomes 10.
    const Integer at = AIndex < -1 ? PlaylistRandom(count + 1) : AIndex == -1 ? count : std::clamp(AIndex, 0, count);
    Items()->Insert(at, item);
    return item;
}

namespace {
// Collects what the file manager expands, with the information it read.
class TFileAddingReceiver : public TNUXInterfacedObject, public virtual IORVOFileManagerFilesReceiver {
    DECLARE_CLASS(TFileAddingReceiver, TNUXInterfacedObject)
public:
    explicit TFileAddingReceiver(TNUXStringList* AList) : FList(AList) { FList->SetCapacity(10000); }
    void Add(const UnicodeString& AFileName, IUnknown* AFileInfo, bool&) override
    {
        // The information already read travels with the name; AddNoExpand takes it out again and
        // passes it to AddItem.
        FList->Add(AFileName, nullptr, AFileInfo);
    }

private:
    TNUXStringList* FList;
};
IMPLEMENT_CLASS(TFileAddingReceiver, [](TClassBuilder<TFileAddingReceiver>& c) {
    c.Implements<IORVOFileManagerFilesReceiver>();
})
} // namespace

// Translates the option bits into the named attributes that the expansion of files and folders
// works with, then continues in the overload below.
bool TORVOPlaylistStorage::Add(TNUXStringList* AFiles, Integer AOptions, Integer AInsertIndex)
{
    TORVOFileManagerExpandAttributes attributes;
    attributes.Add(u"ScanForExts", FileManagerInstance()->KnownFormats()->GetExts({ffcAudio, ffcCompactDisk}));
    attributes.Add(u"SortChildren", (AOptions & psaoSortItems) != 0);
    attributes.Add(u"Recursive", (AOptions & psaoRecursiveScan) != 0);
    return Add(AFiles, AOptions, AInsertIndex, &attributes);
}

bool TORVOPlaylistStorage::Add(TNUXStringList* AFiles, Integer AOptions, Integer AInsertIndex,
                               TORVOFileManagerExpandAttributes* AAttributes)
{
    if (FReadOnly)
        return false;
    // Sorts the caller's own list in place.
    if (AOptions & psaoSortItems)
        AFiles->SortLogical();
    if (!(AOptions & psaoNoThreading)) {
        // In this branch true means only that the task was handed over; the items arrive later.
        const TORVOFileManagerExpandAttributes none;
        TaskDispatcher()->Run(New<TORVOPlaylistStorageAsyncFileAddingTask>(this, AOptions, AAttributes ? *AAttributes : none,
                                                                           AInsertIndex, AFiles));
        return true;
    }
    TNUXStringList found;
    BeginUpdate();
    try {
        TComPtr<IORVOFileManagerFilesReceiver> receiver(New<TFileAddingReceiver>(&found));
        FileManagerInstance()->AddObjects(AFiles, receiver.Get(), AAttributes);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    // Finding no files is not a failure, whereas AddNoExpand would return false for an empty list.
    return found.Count() == 0 || AddNoExpand(&found, AOptions, AInsertIndex);
}

// Inserts the files as they are, without expanding folders or containers. The whole insertion runs
// under one update lock, so listeners get one combined report.
bool TORVOPlaylistStorage::AddNoExpand(TNUXStringList* AFiles, Integer AOptions, Integer AInsertIndex)
{
    if (FReadOnly || AFiles->Count() == 0)
        return false;
    const bool wasEmpty = GetCount() == 0;
    TORVOPlaylistItem* first = nullptr;
    BeginUpdate();
    try {
        // The stored items must be in the list before new ones are inserted, as the insert index
        // counts from the start of the complete list.
        ContentNeeded();
        ScanStop();
        if (AOptions & psaoSortItems)
            AFiles->SortLogical();
        SaveFocus();
        std::vector<TORVOPlaylistItem*> added;
        Integer index = AInsertIndex;
        for (Integer i = 0; i < AFiles->Count(); ++i) {
            TComPtr<IKUBFileInfo> info;
            Supports(AFiles->GetInterface(i), info);
            added.push_back(AddItem(AFiles->GetString(i), info.Get(), index));
            // A fixed position moves on with each file to keep their order: three files inserted
            // at 5 land at 5, 6 and 7. Negative values stay as they are, so each file is appended
            // or gets its own random place.
            if (index >= 0)
                ++index;
        }
        first = added.front();
        if ((AOptions & psaoAddInQueue) && FEventsHandler)
            FEventsHandler->AddToPlaybackQueue(added);
        UpdateAutoName();
        FState.Include(pssRescanNeeded);
        // The old focus is put back before the first new item may take it; the other way round,
        // the new focus would be overwritten.
        RestoreFocus();
        if (AOptions & psaoSetFocus)
            first->SetFocus();
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    // Waits for EndUpdate because, unless an outer lock is still held, that is when the new items
    // get their playback indexes.
    if ((AOptions & psaoStartPlayback) && FEventsHandler) {
        if (wasEmpty)
            FEventsHandler->StartPlayback(this);
        else
            FEventsHandler->StartPlayback(first);
    }
    return true;
}

// Orders the items by the caller's comparison, which returns a negative number when its first item
// belongs before the second; AData is passed through to it untouched.
void TORVOPlaylistStorage::Sort(TORVOPlaylistItemCompare ACompare, void* AData)
{
    if (FReadOnly)
        return;
    ContentNeeded();
    SaveFocus();
    ScanStop();
    // The order changes, the members do not, so no item is told. The caller's
    // comparison is most of the time: the sort asks it as little as it can.
    // Sorted in a copy, so that a comparison that throws leaves the order.
    void** items = Items()->List();
    std::vector<void*> order(items, items + GetCount());
    try {
        StableSortFewerComparisons(order.data(), order.data() + order.size(), [&](void* A, void* B) {
            return ACompare(static_cast<TORVOPlaylistItem*>(A), static_cast<TORVOPlaylistItem*>(B), AData) < 0;
        });
    } catch (...) {
        // Closes the update lock that SaveFocus opened, which would otherwise stay held after the
        // exception.
        RestoreFocus();
        throw;
    }
    std::copy(order.begin(), order.end(), items);
    // This clears FSortingTemplate, so a caller that wants the template remembered has to set it
    // after sorting.
    ItemListChanged();
    FState.Include(pssRegroupNeeded);
    RestoreFocus();
}

// AIndex is a position in the list as it stands before the move. Moving B and D of A B C D E to 4
// empties their slots, inserts both before E and packs the list to A C B D E.
void TORVOPlaylistStorage::MoveItems(Integer AIndex, const std::vector<TORVOPlaylistItem*>& AItems)
{
    if (FReadOnly || AIndex < 0 || AIndex > GetCount())
        return;
    ScanStop();
    SaveFocus();
    // Empty the moved items' slots, insert them together, then pack the gaps.
    std::vector<TORVOPlaylistItem*> moved;
    void** slots = Items()->List();
    for (TORVOPlaylistItem* item : AItems) {
        const Integer index = Items()->IndexOf(item);
        // Items that are not in this playlist are passed over.
        if (index >= 0) {
            slots[index] = nullptr;
            moved.push_back(item);
        }
    }
    std::vector<void*> order(slots, slots + GetCount());
    // Inserting before the gaps are packed keeps AIndex valid, as no item has shifted yet.
    order.insert(order.begin() + AIndex, moved.begin(), moved.end());
    order.erase(std::remove(order.begin(), order.end(), nullptr), order.end());
    std::copy(order.begin(), order.end(), Items()->List());
    FState.Include(pssUpdateVisibleItemsNeeded);
    Changed(pscVisibleItems);
    RestoreFocus();
}

void TORVOPlaylistStorage::ChangeSelection(Integer AMode)
{
    BeginChanges();
    Items()->ChangeSelection(AMode);
    EndChanges();
}

std::vector<TORVOPlaylistItem*> TORVOPlaylistStorage::GetSelection() const
{
    std::vector<TORVOPlaylistItem*> selection;
    selection.reserve(FVisibleItems.size());
    for (Integer i = 0; i < GetCount(); ++i)
        if (GetItem(i)->Selected())
            selection.push_back(GetItem(i));
    return selection;
}

// Appends the names of the items that pass the filters in AOptions, in list order; each option set
// narrows or changes the result.
void TORVOPlaylistStorage::GetFiles(TNUXStringList* AList, Integer AOptions)
{
    for (Integer i = 0; i < GetCount(); ++i) {
        TORVOPlaylistItem* item = GetItem(i);
        const bool url = item->HasFlag(pifURL);
        if ((url && (AOptions & gfoExcludeURL)) || (!item->Selected() && (AOptions & gfoSelected)) ||
            (!item->HasFlag(pifVisible) && (AOptions & gfoVisible)))
            continue;
        UnicodeString name = item->FileName();
        // Tracks held in one container file are replaced by that file, listed once: twelve tracks
        // of one album image give a single name. Other repeated names are kept.
        if (!url && (AOptions & gfoCollapseVirtualFiles) && IsVirtualFileOnDisk(name)) {
            name = GetContainerFileName(name);
            if (AList->IndexOf(name) >= 0)
                continue;
        }
        // A collapsed name is an ordinary file on disk; a name left as it is may be virtual, so
        // the file manager is asked instead.
        if (!url && (AOptions & gfoCheckExists) &&
            !((AOptions & gfoCollapseVirtualFiles) ? WideFileExists(name) : FileManagerInstance()->IsFileExists(name)))
            continue;
        TComPtr<IKUBFileInfo> info;
        if (AOptions & gfoFileInfo) {
            // A copy, so that the list's information does not follow later changes to the item.
            auto* copy = new TKUBFileInfo();
            copy->Assign(item);
            info = TComPtr<IKUBFileInfo>(New<TKUBFileInfoKeeper>(copy));
        }
        AList->Add(name, nullptr, info.Get());
    }
}

void TORVOPlaylistStorage::Delete(TORVOPlaylistItemFilter AFilter, void* AData, bool APhysicallyDelete)
{
    if (FReadOnly)
        return;
    ContentNeeded();
    // Matches are gathered before anything is removed, as removal shifts the indexes this loop
    // runs on.
    std::vector<TORVOPlaylistItem*> matching;
    for (Integer i = 0; i < GetCount(); ++i)
        if (AFilter(AData, GetItem(i)))
            matching.push_back(GetItem(i));
    // Taking items out leaves the rest in sorted order, so the template that ItemListChanged
    // clears is put back afterwards.
    const UnicodeString sortingTemplate = FSortingTemplate;
    DeleteList(matching, APhysicallyDelete);
    FSortingTemplate = sortingTemplate;
}

void TORVOPlaylistStorage::DeleteSelected(bool APhysicallyDelete)
{
    Delete([](void*, TORVOPlaylistItem* AItem) { return AItem->Selected(); }, nullptr, APhysicallyDelete);
}

// Removes and frees the given items, unless the container refuses. With APhysicallyDelete their
// files go too.
void TORVOPlaylistStorage::DeleteList(const std::vector<TORVOPlaylistItem*>& AItems, bool APhysicallyDelete)
{
    if (FReadOnly || (FEventsHandler && !FEventsHandler->CanDeleteFiles(this, AItems, APhysicallyDelete ? 1 : 0)))
        return;
    SaveFocus();
    ScanStop();
    bool restart = false;
    TORVOPlaylistItem* playing = GetPlayingItem();
    if (playing && FEventsHandler && std::find(AItems.begin(), AItems.end(), playing) != AItems.end())
        FEventsHandler->PlayingItemDeleting(APhysicallyDelete ? 1 : 0, playing, restart);
    UnicodeString names;
    // Refers to the entry SaveFocus has just pushed. A further push could move the vector's
    // storage and invalidate it; Validate, which would push one, is held off by the update lock.
    TFocusState& focus = FSavedFocus.back();
    for (auto it = AItems.rbegin(); it != AItems.rend(); ++it) {
        TORVOPlaylistItem* item = *it;
        const Integer index = item->GetIndex();
        if (index < 0)
            continue;
        // The walk runs backwards and puts each name in front, so the finished text follows the
        // order of AItems.
        names = item->FileName() + (names.empty() ? u"" : u"\r\n") + names;
        if (FEventsHandler)
            FEventsHandler->RemoveFromPlaybackQueue(item);
        // Each item removed ahead of the focused one moves its position down. With the focus at 5
        // and items 1, 3 and 5 deleted it ends at 3, where the former item 6 now stands.
        if (index < focus.FirstItemIndex)
            --focus.FirstItemIndex;
        // Taken out of the list before it is freed, so the list does not hold a pointer to a dead
        // item.
        Items()->Extract(item);
        Free(item);
    }
    // The files go to the trash on a background task.
    if (APhysicallyDelete && !names.empty())
        AsyncPhysicallyRemoveFiles(names);
    RestoreFocus();
    if (restart && FEventsHandler)
        FEventsHandler->StartPlayback(this);
}

// Drops the references to an item that is going away: from the playback queue, the current focus,
// the saved focus states and the list.
void TORVOPlaylistStorage::ItemRemoving(TORVOPlaylistItem* AItem)
{
    if (FEventsHandler)
        FEventsHandler->RemoveFromPlaybackQueue(AItem);
    if (FFocused == AItem)
        FFocused = nullptr;
    for (TFocusState& saved : FSavedFocus)
        if (saved.FirstItem == AItem) {
            // FirstItemIndex stays, so RestoreFocus can still find the item that takes this one's
            // place.
            saved.FirstItem = nullptr;
            if (saved.Focused == AItem)
                saved.Focused = nullptr;
        }
    Items()->Extract(AItem);
}

// --- Focus ---------------------------------------------------------------------------------------

void TORVOPlaylistStorage::SetFocused(TObject* ATarget)
{
    if (ATarget == FFocused)
        return;
    FFocused = ATarget;
    Changed(pscFocus);
}

TORVOPlaylistStorage::TFocusState TORVOPlaylistStorage::GetFocusState() const
{
    TFocusState state;
    state.Focused = FFocused;
    // For a focused group its first item is remembered as well, in case the group does not survive
    // the edit.
    if (auto* group = dynamic_cast<TORVOPlaylistGroup*>(FFocused)) {
        state.Group = group;
        state.FirstItem = group->Items()->First();
    } else
        state.FirstItem = dynamic_cast<TORVOPlaylistItem*>(FFocused);
    state.FirstItemIndex = state.FirstItem ? state.FirstItem->GetIndex() : -1;
    state.Selected = state.FirstItem && !state.Group && state.FirstItem->Selected();
    return state;
}

// Must be paired with RestoreFocus: it takes the update lock as well as pushing the focus. The
// states form a stack, so pairs may be nested.
void TORVOPlaylistStorage::SaveFocus()
{
    BeginUpdate();
    FSavedFocus.push_back(GetFocusState());
}

void TORVOPlaylistStorage::RestoreFocus()
{
    const TFocusState saved = FSavedFocus.back();
    FSavedFocus.pop_back();
    TObject* target = nullptr;
    TORVOPlaylistItem* item = nullptr;
    // Looks for the best surviving target: the same group if it still has items, then the same
    // item, then whatever stands at its old position, then the last item. If the last of 10 items
    // was deleted, position 9 is vacant and item 8 is chosen. If nothing had the focus, the saved
    // position is -1 and nothing gets it.
    if (IsValid(saved.Group) && saved.Group->Items()->Count() > 0)
        target = saved.Group;
    else if (IsValid(saved.FirstItem))
        item = saved.FirstItem;
    else if ((item = GetItem(saved.FirstItemIndex)) == nullptr && GetCount() > 0 && saved.FirstItemIndex != -1)
        item = GetItem(GetCount() - 1);
    // An item inside a collapsed group has no row of its own, so the group takes the focus.
    if (item)
        target = item->Group() && !item->Group()->Expanded() ? static_cast<TObject*>(item->Group()) : item;
    SetFocused(target);
    // The item that replaces a selected one becomes selected as well, but a group standing in for
    // it does not.
    if (saved.Selected && target == item && item)
        item->SetSelected(1);
    EndUpdate();
}

// --- Queries --------------------------------------------------------------------------------------

bool TORVOPlaylistStorage::IsValid(const TORVOPlaylistGroup* AGroup) const
{
    return AGroup && Groups()->IndexOf(const_cast<TORVOPlaylistGroup*>(AGroup)) >= 0;
}

bool TORVOPlaylistStorage::IsValid(const TORVOPlaylistItem* AItem) const
{
    return AItem && Items()->IndexOf(const_cast<TORVOPlaylistItem*>(AItem)) >= 0;
}

// Gives the row in the visible list, or -1 for an item hidden in a collapsed group.
Integer TORVOPlaylistStorage::VisibleIndexOf(const TORVOPlaylistItem* AItem) const
{
    auto it = std::find(FVisibleItems.begin(), FVisibleItems.end(), AItem);
    return it == FVisibleItems.end() ? -1 : Integer(it - FVisibleItems.begin());
}

TORVOPlaylistItem* TORVOPlaylistStorage::GetPlayingItem() const
{
    // The cursor is a playback index, not a list position; under shuffle, cursor 0 may belong to
    // an item anywhere in the list.
    return FPlaybackCursor >= 0 ? Items()->GetByPlaybackQueueIndex(FPlaybackCursor) : nullptr;
}

void TORVOPlaylistStorage::SetPlaybackCursor(Integer AIndex)
{
    AIndex = std::max(AIndex, -1);
    if (AIndex == FPlaybackCursor)
        return;
    FPlaybackCursor = AIndex;
    Changed(pscPlaybackCursor);
}

void TORVOPlaylistStorage::SetShuffled(bool AValue)
{
    if (FShuffled == AValue)
        return;
    FShuffled = AValue;
    // A change of mode renumbers the whole list but keeps the current item current.
    UpdatePlaybackQueue(true, true);
}

void TORVOPlaylistStorage::GetStatistics(TORVOPlaylistStorageStatistics& AStatistics)
{
    ContentNeeded();
    AStatistics = {};
    AStatistics.Count = GetCount();
    for (Integer i = 0; i < GetCount(); ++i) {
        TORVOPlaylistItem* item = GetItem(i);
        const Int64 duration = item->StreamInfo.Duration;
        AStatistics.TotalDuration += duration;
        AStatistics.TotalSize += item->FileSize();
        AStatistics.LongestDuration = std::max(AStatistics.LongestDuration, duration);
        // Selected items are counted in the overall totals and again in the selection's own.
        if (item->Selected()) {
            ++AStatistics.SelectedCount;
            AStatistics.SelectedDuration += duration;
            AStatistics.SelectedSize += item->FileSize();
        }
    }
}

// --- Updates and reports ----------------------------------------------------------------------

void TORVOPlaylistStorage::Changed(TORVOPlaylistChanges AChanges)
{
    // While the lock is held the bits only accumulate; the last EndChanges calls again with no
    // bits to send them.
    FPendingChanges |= AChanges;
    if (FChangesLockCount > 0)
        return;
    FModified = FModified || (FPendingChanges & PlaylistModifyingChanges) != 0;
    // The playback indexes are renewed before listeners can read them. If this moves the cursor,
    // SetPlaybackCursor calls Changed again, and that nested call reports the pending bits and
    // leaves none for this one.
    if (FPendingChanges & ChangeBit(pscVisibleItems)) {
        FlushFormattingCaches();
        UpdatePlaybackQueue(false, true);
    }
    if (FPendingChanges & (ChangeBit(pscTrackInfo) | ChangeBit(pscStatistic)))
        Groups()->ResetInfo();
    if (FPendingChanges != 0) {
        const TORVOPlaylistChanges changes = FPendingChanges;
        // The lock keeps a change made by a listener from starting another round of reports inside
        // this one.
        ++FChangesLockCount;
        try {
            FListeners.Enum([&](IUnknown* AListener) {
                TComPtr<IORVOPlaylistStorageListener> listener;
                if (Supports(AListener, listener))
                    listener->StorageChanged(this, changes, 0);
            });
        } catch (...) {
            --FChangesLockCount;
            FPendingChanges = 0;
            throw;
        }
        --FChangesLockCount;
    }
    // What a listener raised meanwhile is dropped.
    FPendingChanges = 0;
}

void TORVOPlaylistStorage::EndChanges()
{
    if (--FChangesLockCount == 0)
        Changed(TORVOPlaylistChanges(0));
}

void TORVOPlaylistStorage::BeginUpdate()
{
    // The viewer hears only of the first lock and the last unlock, not of nested ones.
    if (FUpdateCount++ == 0 && FViewer)
        FViewer->UpdateLockChanged();
    BeginChanges();
}

void TORVOPlaylistStorage::EndUpdate()
{
    // Runs while the count is still 1, so the SaveFocus and RestoreFocus pair inside Validate goes
    // to 2 and back and does not end the update a second time. Validate is forced because it
    // otherwise declines during an update.
    if (FUpdateCount == 1)
        Validate(true);
    EndChanges();
    // The re-scan has to wait until the count is zero, since Scan refuses to start during an
    // update.
    if (--FUpdateCount == 0) {
        if (FState.Contains(pssRescanNeeded)) {
            FState.Exclude(pssRescanNeeded);
            if (PlaylistCommonSettings()->AutoScanPlaylists && !FScanTask)
                Scan(0, true);
        }
        if (FViewer)
            FViewer->UpdateLockChanged();
    }
}

// Brings groups and visible rows up to date, if either is marked as stale. Unforced calls during
// an update do nothing; the marks stay for the last EndUpdate.
void TORVOPlaylistStorage::Validate(bool AForce)
{
    if ((!AForce && IsUpdating()) || FState.Contains(pssValidating) ||
        (!FState.Contains(pssRegroupNeeded) && !FState.Contains(pssUpdateVisibleItemsNeeded)))
        return;
    // Regrouping and restoring the focus come back here through nested updates and list changes;
    // this flag turns those calls away.
    FState.Include(pssValidating);
    SaveFocus();
    // Groups come before the visible rows, because an item's visibility depends on its group being
    // expanded.
    if (FState.Contains(pssRegroupNeeded)) {
        FState.Exclude(pssRegroupNeeded);
        RegroupItems();
    }
    RebuildVisibleItems();
    FState.Exclude(pssRegroupNeeded);
    FState.Exclude(pssUpdateVisibleItemsNeeded);
    // Only noted at this point, as SaveFocus holds the change lock; it is sent once the outermost
    // lock ends.
    Changed(pscVisibleItems);
    RestoreFocus();
    FState.Exclude(pssValidating);
}

void TORVOPlaylistStorage::UpdateVisibleItems()
{
    // During validation the rows are rebuilt anyway, so no further request is recorded.
    if (!FState.Contains(pssValidating))
        FState.Include(pssUpdateVisibleItemsNeeded);
    Validate(false);
}

void TORVOPlaylistStorage::RebuildVisibleItems()
{
    FVisibleItems.clear();
    FVisibleItems.reserve(size_t(GetCount()));
    for (Integer i = 0; i < GetCount(); ++i) {
        TORVOPlaylistItem* item = Items()->WalkTo(i);
        // An item without a group is always visible, one in a group only while the group is
        // expanded.
        const bool visible = !item->Group() || item->Group()->Expanded();
        item->SetFlag(pifVisible, visible);
        if (visible)
            FVisibleItems.push_back(item);
    }
}

void TORVOPlaylistStorage::RegroupItems()
{
    BeginUpdate();
    if (!FSettings->GetEffectiveGroupingFlag(psfGroupItems))
        Groups()->Clear();
    else
        Regroup();
    Changed(pscVisibleItems);
    EndUpdate();
}

void TORVOPlaylistStorage::UpdatePlaybackQueue(bool AReset, bool AKeepCurrent)
{
    // A pending regrouping is done first, so the indexes are built on the groups as they will
    // stay.
    if (FState.Contains(pssRegroupNeeded)) {
        FState.Exclude(pssRegroupNeeded);
        RegroupItems();
    }
    // The helpers adjust a copy, so that SetPlaybackCursor can compare it with the old value and
    // report only a real change.
    Integer cursor = FPlaybackCursor;
    if (FShuffled)
        TORVOPlaylistStoragePlaybackQueueHelper::BuildIndexesForShuffleMode(Items(), cursor, AKeepCurrent, AReset);
    else
        TORVOPlaylistStoragePlaybackQueueHelper::BuildIndexesForNormalMode(Items(), cursor);
    SetPlaybackCursor(cursor);
}

// Called after the list's content or order changed. The list no longer counts as sorted by the
// template, and groups and rows become stale, except while Validate is itself at work on them.
void TORVOPlaylistStorage::ItemListChanged()
{
    FSortingTemplate.clear();
    if (!FState.Contains(pssValidating)) {
        FState.Include(pssRegroupNeeded);
        FState.Include(pssUpdateVisibleItemsNeeded);
    }
    Validate(false);
    Changed(pscStatistic);
}

void TORVOPlaylistStorage::SettingsChanged(TORVOPlaylistSettingsChanges AChanges)
{
    if (AChanges.Contains(psFormating))
        FlushFormattingCaches();
    if (AChanges.Contains(psGrouping))
        FState.Include(pssRegroupNeeded);
    Validate(false);
    // The settings are written into the playlist's file, so changing them makes the content worth
    // saving again.
    SetModified(true);
}

UnicodeString TORVOPlaylistStorage::FormatItem(const UnicodeString& ATemplate, TORVOPlaylistItem* AItem,
                                               Byte ADisplayOptions)
{
    UnicodeString text;
    PlaylistItemFormatter()->Format(ATemplate, AItem, text, ADisplayOptions);
    return text;
}

// --- Re-scan ----------------------------------------------------------------------------------

// Reads on the worker only the file; the playlist and its items are read and
// written in waiting main-thread calls, as the main thread changes them.
class TORVOPlaylistStorageTagsScanTask : public TNUXTask {
    DECLARE_CLASS(TORVOPlaylistStorageTagsScanTask, TNUXTask)
public:
    TORVOPlaylistStorageTagsScanTask(TORVOPlaylistStorage* AStorage, bool AOnlyIncomplete, Integer AStartIndex)
        : FStorage(AStorage), FOnlyIncomplete(AOnlyIncomplete), FStartIndex(AStartIndex)
    {
    }

protected:
    // Reports the start, scans, and reports the end even after a cancel or an exception, so the
    // playlist does not stay marked as scanning.
    void Execute() override
    {
        RunInMainThread([this] { FStorage->ScanStateChanged(true); }, true);
        try {
            ScanItems();
        } catch (...) {
            // The end step below clears the scanning state in every case.
        }
        RunInMainThread([this] { FStorage->ScanFinished(this, FChanged); }, true);
    }

private:
    void ScanItems()
    {
        DWORD lastReport = GetTickCount();
        // Goes by position and asks for the item anew each time, so items appended during the scan
        // are reached too. The scan ends at the first position without an item.
        for (Integer index = FStartIndex; !IsCanceled(); ++index) {
            TORVOPlaylistItem* item = nullptr;
            UnicodeString name;
            Integer count = 0;
            RunInMainThread(
                [&] {
                    count = FStorage->GetCount();
                    item = FStorage->GetItem(index);
                    // The name stays empty for an item that needs no reading, and the loop then
                    // moves on to the next.
                    if (item && (!FOnlyIncomplete || item->StreamInfo.Duration == 0 || item->FileSize() == 0))
                        name = item->FileName();
                },
                true);
            if (!item)
                break;
            if (!name.empty()) {
                TKUBFileInfo buffer;
                // The slow part, reading the file, is the step that stays on the worker, with a
                // buffer of its own.
                const bool read = FileManagerInstance()->FileGetInfo(name, &buffer);
                // Both position and item are passed, so that the playlist can tell whether the
                // same item is still there.
                RunInMainThread([&] { FStorage->ApplyScannedInfo(index, item, read ? &buffer : nullptr); }, true);
                FChanged = true;
            }
            // Limits progress reports to one in 200 ms. The unsigned subtraction also holds when
            // the tick counter wraps around to zero.
            if (GetTickCount() - lastReport >= 200) {
                lastReport = GetTickCount();
                // Position 50 of 200 gives 25. The lower bound of 1 rules out a division by zero.
                const Single progress = Single(index) * 100 / Single(std::max(count, 1));
                RunInMainThread([&] { FStorage->ScanProgressChanged(progress); }, true);
            }
        }
    }

    TORVOPlaylistStorage* FStorage;
    bool FOnlyIncomplete;
    Integer FStartIndex;
    bool FChanged = false;
};

IMPLEMENT_CLASS(TORVOPlaylistStorageTagsScanTask)

void TORVOPlaylistStorage::Scan(Integer AStartIndex, bool AOnlyIncomplete)
{
    if (FState.Contains(pssRemoving) || IsUpdating())
        return;
    // There is one scan per playlist at a time, so a running one is cancelled before the next
    // starts.
    ScanStop();
    // A full re-scan reads containers anew.
    if (!AOnlyIncomplete)
        FileManagerInstance()->VirtualFiles()->Flush();
    FScanTask = TaskDispatcher()->Run(New<TORVOPlaylistStorageTagsScanTask>(this, AOnlyIncomplete,
                                                                            std::max(AStartIndex, 0)));
}

void TORVOPlaylistStorage::ScanStop()
{
    if (!FScanTask)
        return;
    // Notes that work was cut short; the last EndUpdate then starts a new scan, if automatic
    // scanning is on.
    FState.Include(pssRescanNeeded);
    // FScanTask is cleared before the cancel, so the old task's ScanFinished no longer matches it
    // and a nested ScanStop returns at once.
    TNUXTask* task = std::exchange(FScanTask, nullptr);
    TaskDispatcher()->Cancel(task, true);
}

void TORVOPlaylistStorage::ScanStateChanged(bool AScanning)
{
    if (AScanning)
        FState.Include(pssScanning);
    else
        FState.Exclude(pssScanning);
    if (FViewer)
        FViewer->ScanningStateChanged();
}

void TORVOPlaylistStorage::ScanProgressChanged(Single AProgress)
{
    FScanProgress = AProgress;
    if (FViewer)
        FViewer->ScanningStateChanged();
}

void TORVOPlaylistStorage::ApplyScannedInfo(Integer AIndex, TORVOPlaylistItem* AItem, TKUBCustomFileInfo* AInfo)
{
    // The item read may have gone meanwhile.
    if (GetItem(AIndex) != AItem)
        return;
    // The re-scan's own changes wait for its end, to be reported together;
    // what others changed meanwhile stays pending as it was.
    const TORVOPlaylistChanges pending = std::exchange(FPendingChanges, TORVOPlaylistChanges(0));
    ++FChangesLockCount;
    try {
        // The item is presumed alive; only a file that could not be read, is no URL and is missing
        // on disk gets the mark again.
        AItem->SetFlag(pifDead, false);
        if (AInfo) {
            // The item keeps its own file name, whatever name the information read brings with it.
            const UnicodeString name = AItem->FileName();
            AItem->Assign(AInfo);
            AItem->SetFileName(name);
        } else if (!AItem->HasFlag(pifURL)) {
            AItem->StreamInfo.Clear();
            AItem->SetFlag(pifDead, !WideFileExists(AItem->FileName()));
        }
    } catch (...) {
        --FChangesLockCount;
        FScanChanges |= std::exchange(FPendingChanges, pending);
        throw;
    }
    --FChangesLockCount;
    // Moves the bits this item raised to FScanChanges and puts the earlier ones back: with a focus
    // change pending and track information raised here, only the focus change stays pending.
    FScanChanges |= std::exchange(FPendingChanges, pending);
}

void TORVOPlaylistStorage::ScanFinished(TNUXTask* ATask, bool AChanged)
{
    // What the re-scan changed, the new statistics and the regrouped rows in
    // one report.
    BeginChanges();
    FState.Exclude(pssScanning);
    // A scan that read nothing and gathered no changes causes no regrouping and no report of new
    // track information.
    if (AChanged || FScanChanges) {
        FState.Include(pssRegroupNeeded);
        Changed(TORVOPlaylistChanges(std::exchange(FScanChanges, TORVOPlaylistChanges(0)) | ChangeBit(pscTrackInfo) |
                                     ChangeBit(pscStatistic)));
    }
    if (FViewer)
        FViewer->ScanningStateChanged();
    Validate(false);
    EndChanges();
    // A cancelled task may finish after its successor was started, and must not clear the pointer
    // to that one.
    if (FScanTask == ATask)
        FScanTask = nullptr;
}

IMPLEMENT_CLASS(TORVOPlaylistStorage, [](TClassBuilder<TORVOPlaylistStorage>& c) {
    c.Implements<IORVOPlaylistSettingsListener>();
})

} // namespace v3
