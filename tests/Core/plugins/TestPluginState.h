#pragma once
// What the test plug-ins let their tests see and steer, through the export
// "TestPluginState".
#include <cstdint>
#include <filesystem>
#include <unistd.h>

struct TTestPluginState {
    int32_t Initialized = 0;
    int32_t Finalized = 0;
    int32_t Notifications = 0;
    int32_t Draws = 0;
    int32_t Clicks = 0;
    int32_t LastClickX = -1;
    int32_t LastLevelL = -1;
    int32_t LastWave0 = 0;
    int32_t InitializeResult = 0; // HRESULT the header's Initialize answers
    bool RaiseInDraw = false;
    bool CoreUnitGiven = false;
};

using TTestPluginStateProc = TTestPluginState* (*)();

// The test plug-ins are built into "plugins" beside the test executables.
inline std::filesystem::path TestPluginsFolder()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "plugins";
}
