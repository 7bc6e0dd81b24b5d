#pragma once
// What ORVOSE starts around its main window, shared by the program and the
// tests that run it whole: the units in the program's order and the skin
// runtime the editor edits in.
#include "SkinEditor/ORVOSE.SkinRuntime.Manager.h"

// Every unit after the windowing back end (which the caller starts first),
// ORVOSEMainUnit last.
void StartORVOSEProgramUnits();

// The edited skin runs in the skin engine's own manager: while this lives it
// is the editor's runtime and the localizations dialog's skin, and the
// manager's load errors go to the error dialog.
class TORVOSEProgramRuntime {
public:
    TORVOSEProgramRuntime();
    ~TORVOSEProgramRuntime();
    TORVOSEProgramRuntime(const TORVOSEProgramRuntime&) = delete;
    TORVOSEProgramRuntime& operator=(const TORVOSEProgramRuntime&) = delete;

private:
    TORVOSESkinRuntimeManager FRuntime;
};
