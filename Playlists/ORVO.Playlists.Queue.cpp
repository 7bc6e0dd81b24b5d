#include "Playlists/ORVO.Playlists.Queue.h"

#include <algorithm>

#include "NUX/Base/NUX.Utils.Strings.h"
#include "Playlists/ORVO.Playlists.Formats.h"
#include "Playlists/ORVO.Playlists.Settings.h"
#include "platform/os/Files.h"
#include "platform/rtl/NumberText.h"

IMPLEMENT_CLASS(TORVOPlaylistQueue)

void TORVOPlaylistQueue::EndUpdate()
{
    if (--FUpdateCount == 0 && FHasChanges)
        Changed(true);
}

void TORVOPlaylistQueue::Changed(bool AContent)
{
    FHasChanges = true;
    if (FUpdateCount > 0)
        return;
    FHasChanges = false;
    if (AContent)
        FListeners.Enum<IORVOPlaylistQueueListener>([](IORVOPlaylistQueueListener* l) { l->QueueContentChanged(); });
    FListeners.Enum<IORVOPlaylistQueueListener>([](IORVOPlaylistQueueListener* l) { l->QueueStateChanged(); });
}

void TORVOPlaylistQueue::Add(TORVOPlaylistItem* AItem, bool AInsertAtQueueBegining)
{
    FList.insert(AInsertAtQueueBegining ? FList.begin() : FList.end(), AItem);
    Changed(true);
}

void TORVOPlaylistQueue::Add(const std::vector<TORVOPlaylistItem*>& AList, bool AInsertAtQueueBegining)
{
    if (AInsertAtQueueBegining)
        for (auto it = AList.rbegin(); it != AList.rend(); ++it)
            Add(*it, true);
    else
        for (TORVOPlaylistItem* item : AList)
            Add(item, false);
}

void TORVOPlaylistQueue::Clear()
{
    FList.clear();
    Changed(true);
}

void TORVOPlaylistQueue::Delete(Integer AIndex)
{
    if (!IsValid(AIndex))
        return;
    FList.erase(FList.begin() + AIndex);
    Changed(true);
}

void TORVOPlaylistQueue::Delete(TORVOPlaylistItem* AItem, bool AFirstOnly)
{
    BeginUpdate();
    for (Integer index = IndexOf(AItem); index >= 0; index = AFirstOnly ? -1 : IndexOf(AItem))
        Delete(index);
    EndUpdate();
}

void TORVOPlaylistQueue::Delete(const std::vector<TORVOPlaylistItem*>& AList, bool AFirstOnly)
{
    BeginUpdate();
    for (TORVOPlaylistItem* item : AList)
        Delete(item, AFirstOnly);
    EndUpdate();
}

void TORVOPlaylistQueue::Delete(TORVOPlaylistStorage* AStorage)
{
    BeginUpdate();
    for (Integer i = Count() - 1; i >= 0; --i)
        if (FList[size_t(i)]->Storage() == AStorage)
            Delete(i);
    EndUpdate();
}

bool TORVOPlaylistQueue::ChangePlace(Integer AOldIndex, Integer ANewIndex)
{
    if (!IsValid(AOldIndex) || !IsValid(ANewIndex))
        return false;
    TORVOPlaylistItem* item = FList[size_t(AOldIndex)];
    FList.erase(FList.begin() + AOldIndex);
    FList.insert(FList.begin() + ANewIndex, item);
    Changed(true);
    return true;
}

Integer TORVOPlaylistQueue::IndexOf(TORVOPlaylistItem* AItem) const
{
    auto it = std::find(FList.begin(), FList.end(), AItem);
    return it == FList.end() ? -1 : Integer(it - FList.begin());
}

void TORVOPlaylistQueue::SetEnabled(bool AValue)
{
    if (FEnabled == AValue)
        return;
    FEnabled = AValue;
    Changed(false);
}

UnicodeString TORVOPlaylistQueue::FormatMarker(Integer AIndex, bool ASingleEntry)
{
    return u"[" + IntToStr(AIndex + 1) + (ASingleEntry ? u"" : u"+") + u"]";
}

UnicodeString TORVOPlaylistQueue::FormatMarker(TORVOPlaylistItem* AItem) const
{
    Integer index = IndexOf(AItem);
    if (index < 0)
        return {};
    const bool single = std::find(FList.begin() + index + 1, FList.end(), AItem) == FList.end();
    return FormatMarker(index, single);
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
        writer->Finish();
    });
}

void TORVOPlaylistQueue::NotifyPlayableItemChanged(IORVOPlaybackQueueItemEx* AInfo)
{
    if (!AInfo || !AInfo->WasTakenFrom(this))
        return;
    if (AInfo->GetPlaylistItem() == First()) {
        AInfo->MarkAsTakenFromQueue();
        Delete(0);
    }
}

void TORVOPlaylistQueue::ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection)
{
    AConfig->DeleteSection(ASection);
    AConfig->DeleteSection(ASection + u"_Storage");
    AConfig->WriteBool(ASection, u"Enabled", FEnabled);
    AConfig->WriteBool(ASection, u"SaveQueue", FSaveQueueAtClose);
    if (!FSaveQueueAtClose)
        return;
    UnicodeString lines;
    for (TORVOPlaylistItem* item : FList)
        lines += item->Storage()->FileNameShort() + u"=" + IntToStr(item->AbsoluteIndex()) + u"\r\n";
    AConfig->SetSectionData(ASection + u"_Storage", lines);
}

namespace {
TORVOPlaylistStorage* FindQueuedStorage(TORVOPlaylistStorageManager* AManager, const UnicodeString& AName)
{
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
    BeginUpdate();
    TORVOPlaylistStorage* storage = nullptr;
    for (Integer i = 0; i < lines.Count(); ++i) {
        const UnicodeString line = lines.Strings(i);
        const size_t equals = line.find(u'=');
        if (equals == UnicodeString::npos)
            continue;
        const UnicodeString name = line.substr(0, equals);
        if (!storage || !WideSameText(storage->FileNameShort(), name))
            storage = FindQueuedStorage(AManager, name);
        if (!storage)
            continue;
        storage->ContentNeeded();
        if (TORVOPlaylistItem* item = storage->GetItem(StrToIntDef(line.substr(equals + 1), -1)))
            Add(item);
    }
    EndUpdate();
}
