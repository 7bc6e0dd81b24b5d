// ORVO3SE, the editor of version 3 skins: starts the units, the main window
// with the command line's file, and runs the message loop.
#include "platform/vcl/Forms.h"
#include "platform/win/x11/X11Backend.h"
#include "version3/Bridge/Bridge.Desktop.h"
#include "version3/NUX/NUX.FileUtils.h"
#include "version3/SkinEditor/ORVOSE.MainForm.h"
#include "version3/SkinEditor/ORVOSE.Program.h"

#include <cstdio>

namespace {

int RunMainWindow()
{
    try {
        Application->Initialize();
        Application->SetMainFormOnTaskBar(true);
        v3::TORVOSEMainForm* mainForm = nullptr;
        Application->CreateForm(mainForm);
        Application->Run();
        // Its settings go to the file before the main unit writes it; what
        // the skin's last forms posted runs before the units stop.
        Free(mainForm);
        Application->ProcessMessages();
    } catch (const Exception& e) {
        std::fprintf(stderr, "ORVO3SE: %s\n", StringToUtf8(e.Message()).c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main()
{
    StartUnits({&X11Unit, &FormsUnit});
    v3::StartBridgeUnits();
    v3::StartORVO3SEProgramUnits(v3::ORVOSEMainUnit);
    v3::SetORVOSECommandLine(v3::GetCommandLineParams());
    const int result = RunMainWindow();
    StopUnits();
    return result;
}
