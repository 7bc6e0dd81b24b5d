#pragma once
// The playback queue ORVO3SE shares with ORVOSE: the same list of entries of
// any playlist, heard next ahead of the playlists' own order, over this
// generation's items. The same entry may stand in it more than once.
#include <memory>
#include <vector>

#include "platform/rtl/System.h"
#include "platform/rtl/Unknown.h"
#include "version3/NUX/NUX.Classes.h"

namespace v3 {

class TORVOCustomPlaylistStorage;
class TORVOPlaylistItem;

// Told after every change, once the outermost update bracket closes.
struct IORVOPlaylistQueueListener : virtual IUnknown {
    DECLARE_INTERFACE(IORVOPlaylistQueueListener, IUnknown, "{035592CE-0FB7-4625-89DF-CD01DD24D9F8}")
    virtual void QueueContentChanged() = 0;
    virtual void QueueStateChanged() = 0;
};

class TORVOPlaylistQueue : public TNUXUnknownObject {
    DECLARE_CLASS(TORVOPlaylistQueue, TNUXUnknownObject)
public:
    // An entry's playlist is the item's own; the queue cannot read an item,
    // so its owner says how.
    using TPlaylistOf = TORVOCustomPlaylistStorage* (*)(TORVOPlaylistItem*);

    explicit TORVOPlaylistQueue(TPlaylistOf APlaylistOf);
    ~TORVOPlaylistQueue() override;

    void BeginUpdate();
    void EndUpdate();
    void ListenerAdd(IUnknown* AListener);
    void ListenerRemove(IUnknown* AListener);

    // At the beginning the entries stand at the front in their given order.
    void Add(const std::vector<TORVOPlaylistItem*>& AList, bool AInsertAtQueueBegining = false);
    // Every entry of each item, or only its first.
    void Delete(const std::vector<TORVOPlaylistItem*>& AList, bool AFirstOnly);
    void Delete(TORVOPlaylistItem* AItem, bool AFirstOnly);
    // Every entry whose item belongs to the playlist.
    void DeleteStorage(TORVOCustomPlaylistStorage* AStorage);

    Integer IndexOf(TORVOPlaylistItem* AItem) const;
    // Nil out of range.
    TORVOPlaylistItem* GetItem(Integer AIndex) const;
    Integer Count() const;
    // Enabled and not empty.
    bool Active() const;

    // "[3]" for a single position, "[1+]" when the entry comes again later.
    static UnicodeString FormatMarker(Integer AIndex, bool ASingleEntry);
    // "" when the item is not queued.
    UnicodeString FormatMarker(TORVOPlaylistItem* AItem) const;

private:
    struct TList;
    std::unique_ptr<TList> FList;
};

} // namespace v3
