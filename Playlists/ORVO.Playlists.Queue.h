#pragma once
// The playback queue: entries of any playlist that are to be heard next, ahead
// of the playlists' own order. The same entry may stand in it more than once.
// Listeners hear of every change once the outermost update bracket closes.
#include <algorithm>
#include <vector>

#include "NUX/Base/NUX.Classes.Collections.h"
#include "NUX/Base/NUX.Classes.h"
#include "NUX/Base/NUX.FileFormats.INI.h"
#include "Playlists/ORVO.Playlists.Storage.h"
#include "platform/rtl/NumberText.h"

struct IORVOPlaylistQueueListener : virtual IUnknown {
    DECLARE_INTERFACE(IORVOPlaylistQueueListener, IUnknown, "{4F52564F-506C-7351-7565-75654C737400}")
    virtual void QueueContentChanged() = 0;
    virtual void QueueStateChanged() = 0;
};

// The queue's list of entries and its change reporting, shared by the
// generations: TEntry is a playlist's entry, TPlaylist the playlist it belongs
// to (APlaylistOf tells which) and TListener an interface with
// QueueContentChanged and QueueStateChanged.
template <class TEntry, class TPlaylist, class TListener>
class TORVOPlaylistQueueList {
public:
    using TPlaylistOf = TPlaylist* (*)(TEntry*);

    explicit TORVOPlaylistQueueList(TPlaylistOf APlaylistOf) : FPlaylistOf(APlaylistOf) {}
    TORVOPlaylistQueueList(const TORVOPlaylistQueueList&) = delete;
    TORVOPlaylistQueueList& operator=(const TORVOPlaylistQueueList&) = delete;

    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate()
    {
        if (--FUpdateCount == 0 && FHasChanges)
            Changed(true);
    }
    void ListenerAdd(IUnknown* AListener) { FListeners.Add(AListener); }
    void ListenerRemove(IUnknown* AListener) { FListeners.Remove(AListener); }

    // Each entry added is a change of its own.
    void Add(TEntry* AItem, bool AInsertAtQueueBegining = false)
    {
        FList.insert(AInsertAtQueueBegining ? FList.begin() : FList.end(), AItem);
        Changed(true);
    }
    // At the beginning the entries stand at the front in their given order.
    void Add(const std::vector<TEntry*>& AList, bool AInsertAtQueueBegining = false)
    {
        if (AInsertAtQueueBegining)
            for (auto it = AList.rbegin(); it != AList.rend(); ++it)
                Add(*it, true);
        else
            for (TEntry* item : AList)
                Add(item, false);
    }
    void Clear()
    {
        FList.clear();
        Changed(true);
    }
    void Delete(Integer AIndex)
    {
        if (!IsValid(AIndex))
            return;
        FList.erase(FList.begin() + AIndex);
        Changed(true);
    }
    void Delete(TEntry* AItem, bool AFirstOnly)
    {
        BeginUpdate();
        for (Integer index = IndexOf(AItem); index >= 0; index = AFirstOnly ? -1 : IndexOf(AItem))
            Delete(index);
        EndUpdate();
    }
    void Delete(const std::vector<TEntry*>& AList, bool AFirstOnly)
    {
        BeginUpdate();
        for (TEntry* item : AList)
            Delete(item, AFirstOnly);
        EndUpdate();
    }
    // Every queued entry of the playlist.
    void DeleteStorage(TPlaylist* AStorage)
    {
        BeginUpdate();
        for (Integer i = Count() - 1; i >= 0; --i)
            if (FPlaylistOf(FList[size_t(i)]) == AStorage)
                Delete(i);
        EndUpdate();
    }

    Integer IndexOf(TEntry* AItem) const
    {
        auto it = std::find(FList.begin(), FList.end(), AItem);
        return it == FList.end() ? -1 : Integer(it - FList.begin());
    }
    bool IsValid(Integer AIndex) const { return AIndex >= 0 && AIndex < Count(); }
    // Nil out of range.
    TEntry* GetItem(Integer AIndex) const { return IsValid(AIndex) ? FList[size_t(AIndex)] : nullptr; }
    Integer Count() const { return Integer(FList.size()); }
    TEntry* First() const { return GetItem(0); }
    bool Active() const { return FEnabled && !FList.empty(); }
    bool Enabled() const { return FEnabled; }
    // A state change only.
    void SetEnabled(bool AValue)
    {
        if (FEnabled == AValue)
            return;
        FEnabled = AValue;
        Changed(false);
    }

    // "[3]" for a single position, "[1+]" when the entry comes again later.
    static UnicodeString FormatMarker(Integer AIndex, bool ASingleEntry)
    {
        return u"[" + IntToStr(AIndex + 1) + (ASingleEntry ? u"" : u"+") + u"]";
    }
    // "" when the entry is not queued.
    UnicodeString FormatMarker(TEntry* AItem) const
    {
        const Integer index = IndexOf(AItem);
        if (index < 0)
            return {};
        const bool single = std::find(FList.begin() + index + 1, FList.end(), AItem) == FList.end();
        return FormatMarker(index, single);
    }

protected:
    // Listeners hear once the outermost update bracket closes.
    void Changed(bool AContent)
    {
        FHasChanges = true;
        if (FUpdateCount > 0)
            return;
        FHasChanges = false;
        if (AContent)
            FListeners.template Enum<TListener>([](TListener* l) { l->QueueContentChanged(); });
        FListeners.template Enum<TListener>([](TListener* l) { l->QueueStateChanged(); });
    }

    std::vector<TEntry*> FList;

private:
    TPlaylistOf FPlaylistOf;
    bool FEnabled = true;
    bool FHasChanges = false;
    TNUXListenerList FListeners;
    Integer FUpdateCount = 0;
};

class TORVOPlaylistQueue : public TNUXUnknownObject,
                           public TORVOPlaylistQueueList<TORVOPlaylistItem, TORVOPlaylistStorage, IORVOPlaylistQueueListener> {
    DECLARE_CLASS(TORVOPlaylistQueue, TNUXUnknownObject)
    using TList = TORVOPlaylistQueueList<TORVOPlaylistItem, TORVOPlaylistStorage, IORVOPlaylistQueueListener>;
public:
    TORVOPlaylistQueue();

    using TList::Delete;
    void Delete(TORVOPlaylistStorage* AStorage) { DeleteStorage(AStorage); }
    bool ChangePlace(Integer AOldIndex, Integer ANewIndex);

    bool SaveQueueAtClose() const { return FSaveQueueAtClose; }
    void SetSaveQueueAtClose(bool AValue) { FSaveQueueAtClose = AValue; }

    // The queued entries in order, through the writer of the file's
    // extension (nothing without one); saved atomically.
    void SaveAsPlaylist(const UnicodeString& AFileName);
    void SaveAsPlaylist(const UnicodeString& AFileName, bool ASaveAbsolutePaths);

    // The entry that starts playing leaves the queue when it was taken from it.
    void NotifyPlayableItemChanged(IORVOPlaybackQueueItemEx* AInfo);

    // Lines of ASection + "_Storage" name the playlist (its short file name)
    // and the entry's absolute index; playlists are looked up in AManager.
    void ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection, TORVOPlaylistStorageManager* AManager);
    void ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection);

private:
    bool FSaveQueueAtClose = false;
};
