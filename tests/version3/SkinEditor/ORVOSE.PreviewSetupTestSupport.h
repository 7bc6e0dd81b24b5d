#pragma once
// The preview as the main window sets it up, on the editor's test host: the
// player services it needs, the emulators, the master scenes and the demo
// data, in the main window's order; the master scenes go before the skin
// engine's and the host's own clean-up.
#include <gtest/gtest.h>

#include "platform/vcl/Forms.h"
#include "tests/platform/os/XdgTestSupport.h"
#include "tests/support/TestFolder.h"
#include "version3/Bridge/Bridge.FileManager.h"
#include "version3/NUX/NUX.Threading.Tasks.h"
#include "version3/Services/Core/ORVO.Core.Adapters.Images.h"
#include "version3/Services/Core/ORVO.Core.Adapters.h"
#include "version3/Services/Core/ORVO.Core.Config.h"
#include "version3/Services/Core/ORVO.Core.Messages.h"
#include "version3/Services/Files/ORVO.FileInfo.Formatter.h"
#include "version3/Services/Files/ORVO.FileManager.h"
#include "version3/Services/Playlists/ORVO.Playlists.Controller.h"
#include "version3/Services/Playlists/ORVO.Playlists.Formats.ORVOPL.h"
#include "version3/Services/Playlists/ORVO.Playlists.Formats.h"
#include "version3/Services/Playlists/ORVO.Playlists.Settings.h"
#include "version3/Services/Playlists/ORVO.Playlists.Storage.Helpers.h"
#include "version3/Services/Tags/ORVO.TagLibraryService.h"
#include "version3/Services/Tags/QEM.Core.h"
#include "version3/SkinEditor/ORVOSE.Emulators.h"
#include "version3/SkinEditor/ORVOSE.Providers.h"
#include "version3/SkinEditor/PYX.Providers.Actions.h"
#include "version3/SkinEditor/PYX.Providers.FileInfo.h"
#include "version3/SkinEngine/PYX.Controls.RunningLine.h"

namespace v3 {

class TPreviewSetup {
public:
    // After the editor's units; TMPDIR and the XDG folders in a sandbox.
    void Start()
    {
        Sandbox.Set("TMPDIR", Sandbox.Root);
        const Integer kinds[] = {1};
        CoreConfigInitialize(Folder.Dir(), kinds, 0);
        StartUnits({&NUXThreadingTasksUnit, &ORVOCoreMessagesUnit, &ORVOCoreUnit, &ORVOCoreAdaptersUnit,
                    &ORVOCoreAdaptersImagesUnit, &QEMCoreUnit, &ORVOTagLibraryServiceUnit, &ORVOFileManagerBridgeUnit,
                    &ORVOFileManagerUnit, &ORVOFileInfoFormatterUnit, &ORVOPlaylistsSettingsUnit,
                    &ORVOPlaylistsFormatsUnit, &ORVOPlaylistsFormatsORVOPLUnit, &ORVOPlaylistsStorageUnit,
                    &ORVOPlaylistsControllerUnit, &PYXRunningLineUnit, &PYXProvidersFileInfoUnit,
                    &PYXProvidersActionsUnit, &ORVOSEProvidersUnit});
        TORVOSEProviders::InitializeEmulators();
        TORVOSEProviders::RegisterMasterForms();
        TORVOSEProviders::InitializeDemoData();
        Started = true;
    }
    // Before the units stop.
    void Stop()
    {
        if (!Started)
            return;
        ORVOSEProvidersUnit.Finalize();
        ORVOPlaylistsControllerUnit.Finalize();
        Started = false;
    }
    ~TPreviewSetup() { CoreFinalize(); }

    static TComponent* MainFormComponent(const UnicodeString& AName)
    {
        TComponent* main = Application->FindComponent(u"ORVOMainForm");
        return main ? main->FindComponent(AName) : nullptr;
    }
    template <Interface I>
    static TComPtr<I> Service(TComponent* AProvider, const UnicodeString& APin)
    {
        TComPtr<IPYXBindingProvider> provider;
        TComPtr<I> result;
        void* service = nullptr;
        if (Supports(AProvider, provider) && provider->GetService(APin, I::IID, &service))
            result.Attach(static_cast<I*>(service));
        return result;
    }

    TXdgSandbox Sandbox;
    TTestFolder Folder;
    bool Started = false;
};

} // namespace v3
