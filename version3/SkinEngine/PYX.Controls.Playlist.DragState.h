#pragma once
// A drag that started in a playlist view, as every playlist control sees it
// (the views, the playlist tabs) from the drag's begin to its end: that it
// runs, the playlist it came from and what it carries. Main thread only.
#include <vector>

#include "platform/rtl/Unknown.h"

namespace v3 {

class TORVOPlaylistItem;
class TORVOPlaylistStorage;

// The name under which a drop target tells a playlist drag that it takes
// files as stored (virtual files, addresses): "1" or "0".
inline constexpr char16_t PlaylistAllowVirtualFilesFormat[] = u"ORVO:AllowVirtualFiles";

// A dragging view hands out its playlist's selected items through this;
// the playlist controller holds it as its DragSource while the drag runs.
struct IORVOPlaylistStorageData : virtual IUnknown {
    DECLARE_INTERFACE(IORVOPlaylistStorageData, IUnknown, "{7720BDA6-F86E-44CB-9320-AEBC6D1C3BE2}")
    // False without a playlist.
    virtual bool GetSelectedItems(std::vector<TORVOPlaylistItem*>& AList) = 0;
};

// True from the drag's begin to its end; it blocks focus moves by keys and
// new drags in every playlist view.
bool PlaylistDragInProgress();
// The playlist dragged from; nil without a drag or once that playlist is
// gone (it may be closed while the drag runs).
TORVOPlaylistStorage* PlaylistDragSourceStorage();
// The dragging view's data, or nil without a drag.
TComPtr<IORVOPlaylistStorageData> PlaylistDragSourceData();

// The dragging view's calls, at the drag's begin and its end.
void PlaylistDragBegin(TORVOPlaylistStorage* AStorage, IORVOPlaylistStorageData* AData);
void PlaylistDragEnd();

} // namespace v3
