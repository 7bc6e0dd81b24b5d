/*
 * Registers both test classes; the recorder also lists the four listener interfaces that it
 * inherits in its declaration.
 */
#include "tests/Playlists/PlaylistTestSupport.h"

IMPLEMENT_CLASS(TTestPlaylistManager)
IMPLEMENT_CLASS(TPlaylistRecorder, [](TClassBuilder<TPlaylistRecorder>& c) {
    c.Implements<IORVOPlaylistStorageChangeListener>();
    c.Implements<IORVOPlaylistStorageUpdateLockListener>();
    c.Implements<IORVOPlaylistStorageRemoveListener>();
    c.Implements<IORVOPlaylistStorageScanningListener>();
})
