#pragma once
// The playback queue: entries of any playlist that are to be heard next, ahead
// of the playlists' own order. The same entry may stand in it more than once.
// Listeners hear of every change once the outermost update bracket closes.
#include <vector>

#include "NUX/Base/NUX.Classes.Collections.h"
#include "NUX/Base/NUX.Classes.h"
#include "NUX/Base/NUX.FileFormats.INI.h"
#include "Playlists/ORVO.Playlists.Storage.h"

struct IORVOPlaylistQueueListener : virtual IUnknown {
    DECLARE_INTERFACE(IORVOPlaylistQueueListener, IUnknown, "{4F52564F-506C-7351-7565-75654C737400}")
    virtual void QueueContentChanged() = 0;
    virtual void QueueStateChanged() = 0;
};

class TORVOPlaylistQueue : public TNUXUnknownObject {
    DECLARE_CLASS(TORVOPlaylistQueue, TNUXUnknownObject)
public:
    TORVOPlaylistQueue() = default;

    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    void ListenerAdd(IUnknown* AListener) { FListeners.Add(AListener); }
    void ListenerRemove(IUnknown* AListener) { FListeners.Remove(AListener); }

    // Each entry added is a change of its own.
    void Add(TORVOPlaylistItem* AItem, bool AInsertAtQueueBegining = false);
    // At the beginning the entries stand at the front in their given order.
    void Add(const std::vector<TORVOPlaylistItem*>& AList, bool AInsertAtQueueBegining = false);
    void Clear();
    void Delete(Integer AIndex);
    void Delete(TORVOPlaylistItem* AItem, bool AFirstOnly);
    void Delete(const std::vector<TORVOPlaylistItem*>& AList, bool AFirstOnly);
    // Every queued entry of the playlist.
    void Delete(TORVOPlaylistStorage* AStorage);
    bool ChangePlace(Integer AOldIndex, Integer ANewIndex);

    Integer IndexOf(TORVOPlaylistItem* AItem) const;
    bool IsValid(Integer AIndex) const { return AIndex >= 0 && AIndex < Count(); }
    // Nil out of range.
    TORVOPlaylistItem* GetItem(Integer AIndex) const { return IsValid(AIndex) ? FList[size_t(AIndex)] : nullptr; }
    Integer Count() const { return Integer(FList.size()); }
    TORVOPlaylistItem* First() const { return GetItem(0); }
    bool Active() const { return FEnabled && !FList.empty(); }
    bool Enabled() const { return FEnabled; }
    // A state change only.
    void SetEnabled(bool AValue);
    bool SaveQueueAtClose() const { return FSaveQueueAtClose; }
    void SetSaveQueueAtClose(bool AValue) { FSaveQueueAtClose = AValue; }

    // "[3]" for a single position, "[1+]" when the entry comes again later.
    static UnicodeString FormatMarker(Integer AIndex, bool ASingleEntry);
    // "" when the entry is not queued.
    UnicodeString FormatMarker(TORVOPlaylistItem* AItem) const;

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
    void Changed(bool AContent);

    bool FEnabled = true;
    bool FHasChanges = false;
    std::vector<TORVOPlaylistItem*> FList;
    TNUXListenerList FListeners;
    bool FSaveQueueAtClose = false;
    Integer FUpdateCount = 0;
};
