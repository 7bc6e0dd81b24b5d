#pragma once
// The album-art manager as the core's service: it looks for the cover of a
// file-information record and answers a receiver, maybe before the request
// returns. Flags are the manager's; callers only pass them.
#include "version3/Services/Core/ORVO.Core.Adapters.Images.h"
#include "version3/Services/Files/KUB.FileInfo.h"

namespace v3 {

inline constexpr char16_t SAlbumArtManagerNotRegistered[] = u"IORVOAlbumArtManager is not registered";

struct IORVOAlbumArtReceiver : virtual IUnknown {
    DECLARE_INTERFACE(IORVOAlbumArtReceiver, IUnknown, "{1B7FCF8C-B72F-4785-95CB-0DCBBBE6CC70}")
    // Either may be nil.
    virtual void ReceiveAlbumArt(IORVOImage* AImage, IORVOImageContainer* AContainer) = 0;
};

// A request's number; 0 is none.
using TORVOAlbumArtRequest = NativeUInt;

struct IORVOAlbumArtManager : virtual IUnknown {
    DECLARE_INTERFACE(IORVOAlbumArtManager, IUnknown, "{10990EB8-D409-4BFF-BFB1-8CD1E323103E}")
    virtual TORVOAlbumArtRequest RequestAlbumArt(TKUBCustomFileInfo* AFileInfo, IORVOAlbumArtReceiver* AReceiver,
                                                 Byte AFlags) = 0;
    // Its receiver is not answered afterwards.
    virtual void CancelRequest(TORVOAlbumArtRequest ARequest) = 0;
};

// The core's manager, looked up on every call; raises
// SAlbumArtManagerNotRegistered without one.
TComPtr<IORVOAlbumArtManager> AlbumArtManager();

} // namespace v3
