/*
 * Registers the recorder's class together with the receiver interface it implements.
 */
#include "tests/Playlists/PlaylistFormatsTestSupport.h"

IMPLEMENT_CLASS(TPlaylistItemsRecorder, [](TClassBuilder<TPlaylistItemsRecorder>& c) {
    c.Implements<IORVOPlaylistItemsReceiver>();
})
