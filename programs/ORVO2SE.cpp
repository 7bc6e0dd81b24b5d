// ORVO2SE, the editor of version 2 skins: starts the units and the main
// window and runs the message loop. It takes no arguments.
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/win/x11/X11Backend.h"
#include "version2/SkinEditor/ORVO2SkinElements.h"
#include "version2/SkinEditor/ORVODockEngine.h"
#include "version2/SkinEditor/ORVOSEClones.h"
#include "version2/SkinEditor/ORVOSEDesktop.h"
#include "version2/SkinEditor/ORVOSEMain.h"
#include "version2/SkinEditor/ORVOSkinRuntime.h"
#include "version2/Toolkit/DrelvoDialogs.h"
#include "version2/Toolkit/DrelvoEngine.h"
#include "version2/Toolkit/DrelvoMenuPainter.h"
#include "version2/Toolkit/ORVODropTarget.h"
#include "version2/Toolkit/ORVOLangFile.h"

#include <cstdio>

int main()
{
    using namespace v2;
    StartUnits({&X11Unit, &MenusUnit, &FormsUnit, &DrelvoEngineUnit, &DrelvoMenusUnit, &DrelvoDialogsUnit, &ORVOLangFileUnit,
                &ORVODropTargetUnit, &ORVODockEngineUnit, &ORVOSkinRuntimeUnit, &ORVO2SkinElementsUnit, &ORVOSEDesignerUnit,
                &ORVOSEElementsUnit});
    int result = 0;
    try {
        Application->Initialize();
        // Dialogs are owned by the main window, so they stay above it.
        Application->SetMainFormOnTaskBar(true);
        TORVOSEMainForm* mainForm = nullptr;
        Application->CreateForm(mainForm);
        Application->Run();
        // Its settings go to the file while the units still stand.
        Free(mainForm);
    } catch (const Exception& e) {
        std::fprintf(stderr, "ORVO2SE: %s\n", StringToUtf8(e.Message()).c_str());
        result = 1;
    }
    StopUnits();
    return result;
}
