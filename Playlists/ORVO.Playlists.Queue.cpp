/*
 * Reorders the playback queue, writes it out as a playlist and carries it between sessions in an
 * INI file. The list and its change reports come from the base template, so edits here end in
 * Changed, directly or through Add and Delete. ConfigSave stores each entry as a playlist name and
 * an index, and ConfigLoad resolves these against the storage manager, so the playlists must be
 * known to it beforehand.
 */
#include "Playlists/ORVO.Playlists.Queue.h"

#include "NUX/Base/NUX.Utils.Strings.h"
#include "Playlists/ORVO.Playlists.Formats.h"
#include "Playlists/ORVO.Playlists.Settings.h"
#include "platform/os/Files.h"

IMPLEMENT_CLASS(TORVOPlaylistQueue)

TORVOPlaylistQueue::TORVOPlaylistQueue() : TList([](TORVOPlaylistItem* AItem) { return AItem->Storage(); }) {}

bool TORVOPlaylistQueue::ChangePlace(Integer AOldIndex, Integer ANewIndex)
{
    // ANewIndex is the entry's place in the finished list. Moving 0 to 2 in A B C D leaves B C D
    // after the erase and gives B C A D.
    if (!IsValid(AOldIndex) || !IsValid(ANewIndex))
        return false;
    TORVOPlaylistItem* item = FList[size_t(AOldIndex)];
    FList.erase(FList.begin() + AOldIndex);
    FList.insert(FList.begin() + ANewIndex, item);
    Changed(true);
    return true;
}

void TORVOPlaylistQueue::SaveAsPlaylist(const UnicodeString& AFileName)
{
    SaveAsPlaylist(AFileName, PlaylistCommonSettings()->SaveAbsolutePaths());
}

void TORVOPlaylistQueue::SaveAsPlaylist(const UnicodeString& AFileName, bool ASaveAbsolutePaths)
{
    const TORVOPlaylistFormatInfo* format;
    if (!PlaylistFormatManager()->Find(AFileName, format) || !format->WriterClass)
        return;
    SaveFileAtomically(AFileName, [&](const UnicodeString& ATempName) {
        TORVOPlaylistFormatWriterPtr writer(format->WriterClass->CreateOnFile(ATempName));
        writer->SetSaveAbsolutePaths(ASaveAbsolutePaths);
        for (TORVOPlaylistItem* item : FList)
            writer->WriteItem(item, -1);
        // The writer must finish, and leave scope, before the temporary file takes the target's
        // place.
        writer->Finish();
    });
}

void TORVOPlaylistQueue::NotifyPlayableItemChanged(IORVOPlaybackQueueItemEx* AInfo)
{
    if (!AInfo || !AInfo->WasTakenFrom(this))
        return;
    // Only the front entry is removed, so a later repeat stays: A B A becomes B A. The mark is set
    // first because Delete may call listeners at once.
    if (AInfo->GetPlaylistItem() == First()) {
        AInfo->MarkAsTakenFromQueue();
        Delete(0);
    }
}

void TORVOPlaylistQueue::ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection)
{
    // Both sections go first, so no old entries remain when saving the queue is switched off.
    AConfig->DeleteSection(ASection);
    AConfig->DeleteSection(ASection + u"_Storage");
    AConfig->WriteBool(ASection, u"Enabled", Enabled());
    AConfig->WriteBool(ASection, u"SaveQueue", FSaveQueueAtClose);
    if (!FSaveQueueAtClose)
        return;
    UnicodeString lines;
    for (TORVOPlaylistItem* item : FList)
        lines += item->Storage()->FileNameShort() + u"=" + IntToStr(item->AbsoluteIndex()) + u"\r\n";
    // Written as one block of text because several lines may start with the same name, such as
    // "Rock=4" and "Rock=7", and their order is the queue's order.
    AConfig->SetSectionData(ASection + u"_Storage", lines);
}

namespace {
TORVOPlaylistStorage* FindQueuedStorage(TORVOPlaylistStorageManager* AManager, const UnicodeString& AName)
{
    // A file name match in any playlist beats a display name match, hence two full passes.
    for (Integer i = 0; i < AManager->StoragesCount(); ++i)
        if (WideSameText(AManager->Storages(i)->FileNameShort(), AName))
            return AManager->Storages(i);
    for (Integer i = 0; i < AManager->StoragesCount(); ++i)
        if (WideSameText(AManager->Storages(i)->Name(), AName))
            return AManager->Storages(i);
    return nullptr;
}
} // namespace

void TORVOPlaylistQueue::ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection,
                                    TORVOPlaylistStorageManager* AManager)
{
    SetEnabled(AConfig->ReadBool(ASection, u"Enabled", true));
    FSaveQueueAtClose = AConfig->ReadBool(ASection, u"SaveQueue", true);
    if (!FSaveQueueAtClose)
        return;
    TNUXStringList lines;
    lines.SetText(AConfig->GetSectionData(ASection + u"_Storage"));
    // The bracket turns many additions into a single report at EndUpdate.
    BeginUpdate();
    TORVOPlaylistStorage* storage = nullptr;
    for (Integer i = 0; i < lines.Count(); ++i) {
        const UnicodeString line = lines.Strings(i);
        const size_t equals = line.find(u'=');
        if (equals == UnicodeString::npos)
            continue;
        const UnicodeString name = line.substr(0, equals);
        // Consecutive lines of one playlist reuse the storage already found.
        if (!storage || !WideSameText(storage->FileNameShort(), name))
            storage = FindQueuedStorage(AManager, name);
        if (!storage)
            continue;
        storage->ContentNeeded();
        // An index that is not a number becomes -1; a line for which GetItem returns nothing is
        // skipped.
        if (TORVOPlaylistItem* item = storage->GetItem(StrToIntDef(line.substr(equals + 1), -1)))
            Add(item);
    }
    EndUpdate();
}
