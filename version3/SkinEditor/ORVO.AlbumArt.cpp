/*
 * Queries the core for the album-art service and raises an exception instead of returning nil.
 */
#include "version3/SkinEditor/ORVO.AlbumArt.h"

#include "platform/rtl/Exceptions.h"
#include "version3/Bridge/Bridge.Core.h"

namespace v3 {

TComPtr<IORVOAlbumArtManager> AlbumArtManager()
{
    void* service = nullptr;
    TComPtr<IORVOAlbumArtManager> manager;
    // Attach adopts the reference the query handed out without adding another.
    if (Succeeded(CoreQueryService(IORVOAlbumArtManager::IID, &service)))
        manager.Attach(static_cast<IORVOAlbumArtManager*>(service));
    if (!manager)
        throw Exception(SAlbumArtManagerNotRegistered);
    return manager;
}

} // namespace v3
