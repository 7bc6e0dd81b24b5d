#pragma once
// ORVO3SE's built-in project templates, made the way the editor makes a
// project: the skin is built in the running skin engine, written back by
// the engine and saved by the project writer, so that a new project loads
// and saves back as it came. Both are the same small player: "DEFAULT" with
// the main window, the playlist and the equalizer as separate windows
// pinned to the main one, "DEFAULT2" all in one window, the playlist and
// the equalizer docked into it.
#include <string>
#include <vector>

#include "platform/rtl/System.h"

struct TV3ProjectTemplate {
    const char16_t* Resource;
    bool AllInOne;
};

// In the order of the project manager's template indexes.
const std::vector<TV3ProjectTemplate>& V3ProjectTemplates();
// Starts what the running skin needs to be built and written, and lets
// skin images keep their source pixels as the editor does.
void StartV3ProjectTemplateUnits();
// The template's project file. The skin engine must hold no skin; it holds
// none again afterwards. The main window is the master scene
// "ORVOMainForm": the editor's when registered, else one made for the
// while. Skin images must keep their source pixels.
std::string MakeV3ProjectTemplate(const TV3ProjectTemplate& ATemplate);
