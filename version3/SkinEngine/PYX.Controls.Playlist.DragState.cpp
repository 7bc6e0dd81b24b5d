/*
 * Keeps the one playlist drag on record in file-level state: PlaylistDragBegin fills it,
 * PlaylistDragEnd empties it and the queries read it, with the source playlist held only through
 * an object link.
 */
#include "version3/SkinEngine/PYX.Controls.Playlist.DragState.h"

#include "version3/NUX/NUX.Classes.Links.h"
#include "version3/Services/Playlists/ORVO.Playlists.Controller.h"
#include "version3/Services/Playlists/ORVO.Playlists.Storage.Playlist.h"

namespace v3 {

namespace {

bool InProgress = false;
// Weak: the playlist can be closed by a queued call during the drag loop.
TNUXObjectLink* SourceStorage = nullptr;

} // namespace

bool PlaylistDragInProgress() { return InProgress; }

TORVOPlaylistStorage* PlaylistDragSourceStorage()
{
    return SourceStorage ? static_cast<TORVOPlaylistStorage*>(SourceStorage->Object()) : nullptr;
}

TComPtr<IORVOPlaylistStorageData> PlaylistDragSourceData()
{
    TComPtr<IORVOPlaylistStorageData> data;
    if (InProgress)
        Supports(PlaylistController()->DragSource(), data);
    return data;
}

void PlaylistDragBegin(TORVOPlaylistStorage* AStorage, IORVOPlaylistStorageData* AData)
{
    // Whatever an earlier drag left on record is ended first, so its object link is removed before
    // SourceStorage takes a new one.
    PlaylistDragEnd();
    PlaylistController()->SetDragSource(AData);
    if (AStorage)
        SourceStorage = ObjectLinks()->Add(AStorage);
    InProgress = true;
}

void PlaylistDragEnd()
{
    InProgress = false;
    PlaylistController()->SetDragSource(nullptr);
    if (SourceStorage)
        ObjectLinks()->Remove(SourceStorage);
}

} // namespace v3
