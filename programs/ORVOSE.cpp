// ORVOSE, the editor of version 4 skins: starts the units, the dialogs' data
// and the main window, and runs the message loop.
#include "Core/ORVO.Dialogs.Data.h"
#include "SkinEditor/ORVOSE.Main.h"
#include "SkinEditor/ORVOSE.Program.h"
#include "platform/vcl/Forms.h"
#include "platform/win/x11/X11Backend.h"

#include <cstdio>

namespace {

int RunMainWindow()
{
    TORVOSEProgramRuntime runtime;
    try {
        Application->Initialize();
        Application->SetMainFormOnTaskBar(true);
        dmDialogsData = New<TdmDialogsData>(Application);
        TORVOSEMainForm* mainForm = nullptr;
        Application->CreateForm(mainForm);
        Application->Run();
        // Its settings go to the file before the core saves and closes it.
        Free(mainForm);
    } catch (const Exception& e) {
        std::fprintf(stderr, "ORVOSE: %s\n", StringToUtf8(e.Message()).c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    SetORVOSEStartupFile(ORVOSECommandLineFile(argc, argv));
    StartUnits({&X11Unit});
    StartORVOSEProgramUnits();
    const int result = RunMainWindow();
    StopUnits();
    return result;
}
