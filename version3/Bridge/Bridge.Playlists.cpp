/*
 * Runs the playback queue through one instance of the shared queue template, typed with this
 * generation's item, playlist and listener classes. Every method hands its arguments on unchanged,
 * and the list object is the only state kept here. The function given to the constructor goes on
 * to that list, since the item type is only declared, not defined, in the queue's own header.
 */
#include "version3/Bridge/Bridge.Playlists.h"

#include "Playlists/ORVO.Playlists.Queue.h"

namespace v3 {

// Defined here and only declared in the header, so code that includes the header does not need the
// template. The inherited constructors let the playlist function reach the template directly.
struct TORVOPlaylistQueue::TList
    : ::TORVOPlaylistQueueList<TORVOPlaylistItem, TORVOCustomPlaylistStorage, IORVOPlaylistQueueListener> {
    using TORVOPlaylistQueueList::TORVOPlaylistQueueList;
};

IMPLEMENT_CLASS(TORVOPlaylistQueue)

TORVOPlaylistQueue::TORVOPlaylistQueue(TPlaylistOf APlaylistOf) : FList(std::make_unique<TList>(APlaylistOf)) {}

// Has to stand after TList's definition: the unique_ptr deletes the list here, which needs the
// complete type.
TORVOPlaylistQueue::~TORVOPlaylistQueue() = default;

void TORVOPlaylistQueue::BeginUpdate() { FList->BeginUpdate(); }
void TORVOPlaylistQueue::EndUpdate() { FList->EndUpdate(); }
void TORVOPlaylistQueue::ListenerAdd(IUnknown* AListener) { FList->ListenerAdd(AListener); }
void TORVOPlaylistQueue::ListenerRemove(IUnknown* AListener) { FList->ListenerRemove(AListener); }

void TORVOPlaylistQueue::Add(const std::vector<TORVOPlaylistItem*>& AList, bool AInsertAtQueueBegining)
{
    FList->Add(AList, AInsertAtQueueBegining);
}

void TORVOPlaylistQueue::Delete(const std::vector<TORVOPlaylistItem*>& AList, bool AFirstOnly)
{
    FList->Delete(AList, AFirstOnly);
}

void TORVOPlaylistQueue::Delete(TORVOPlaylistItem* AItem, bool AFirstOnly) { FList->Delete(AItem, AFirstOnly); }
void TORVOPlaylistQueue::DeleteStorage(TORVOCustomPlaylistStorage* AStorage) { FList->DeleteStorage(AStorage); }
Integer TORVOPlaylistQueue::IndexOf(TORVOPlaylistItem* AItem) const { return FList->IndexOf(AItem); }
TORVOPlaylistItem* TORVOPlaylistQueue::GetItem(Integer AIndex) const { return FList->GetItem(AIndex); }
Integer TORVOPlaylistQueue::Count() const { return FList->Count(); }
bool TORVOPlaylistQueue::Active() const { return FList->Active(); }

UnicodeString TORVOPlaylistQueue::FormatMarker(Integer AIndex, bool ASingleEntry)
{
    // Asks the type and not FList, because this overload is static and works from the two
    // arguments alone.
    return TList::FormatMarker(AIndex, ASingleEntry);
}

UnicodeString TORVOPlaylistQueue::FormatMarker(TORVOPlaylistItem* AItem) const { return FList->FormatMarker(AItem); }

} // namespace v3
