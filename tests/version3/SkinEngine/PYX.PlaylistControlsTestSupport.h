#pragma once
// The units the playlist skin controls stand on, up to the playlist
// controller, over a profile in a folder of the test's own.
#include "platform/classes/Units.h"
#include "tests/support/TestFolder.h"
#include "version3/Bridge/Bridge.Core.h"
#include "version3/Bridge/Bridge.FileManager.h"
#include "version3/NUX/NUX.Threading.Tasks.h"
#include "version3/Services/Core/ORVO.Core.Adapters.Images.h"
#include "version3/Services/Core/ORVO.Core.Config.h"
#include "version3/Services/Core/ORVO.Core.Messages.h"
#include "version3/Services/Files/ORVO.FileManager.h"
#include "version3/Services/Playlists/ORVO.Playlists.Controller.h"
#include "version3/Services/Playlists/ORVO.Playlists.Formats.ORVOPL.h"
#include "version3/Services/Playlists/ORVO.Playlists.Storage.Helpers.h"
#include "version3/Services/Playlists/ORVO.Playlists.Storage.Playlist.h"
#include "version3/Services/Tags/ORVO.TagLibraryService.h"
#include "version3/Services/Tags/QEM.Core.h"

namespace v3 {

// Started by the constructor; the controller goes first at the end, the
// other units with the test's StopUnits.
struct TPYXPlaylistControllerStage {
    TPYXPlaylistControllerStage()
    {
        StartUnits({&NUXThreadingUnit, &ORVOCoreMessagesUnit, &ORVOCoreUnit, &ORVOCoreAdaptersImagesUnit,
                    &QEMCoreUnit, &ORVOTagLibraryServiceUnit, &ORVOFileManagerBridgeUnit, &ORVOFileManagerUnit});
        const Integer pls[] = {1};
        CoreConfigInitialize(Folder.Dir(), pls, 0);
        StartUnits({&NUXThreadingTasksUnit, &ORVOPlaylistsSettingsUnit, &ORVOPlaylistsFormatsUnit,
                    &ORVOPlaylistsFormatsORVOPLUnit, &ORVOPlaylistsStorageUnit, &ORVOPlaylistsControllerUnit});
    }
    void Finish() { ORVOPlaylistsControllerUnit.Finalize(); }

    TTestFolder Folder;
};

} // namespace v3
