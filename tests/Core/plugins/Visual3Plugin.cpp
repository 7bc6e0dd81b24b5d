// A version 3 visual plug-in library. It also exports the version 2 and
// Sonique queries (both finding nothing), so that the host has to choose.
#include "Core/ORVO.Plugins.Types.h"
#include "tests/Core/plugins/TestPluginState.h"

namespace {
// Lives as long as the library is loaded, so the pointer handed out by TestPluginState must not be
// used after unloading.
TTestPluginState GState;

class TTestVisual3 : public TComObject<IORVOVisualPlugin3> {
public:
    const char16_t* GetAuthor() override { return u"Old Author"; }
    const char16_t* GetName() override { return u"Old Scope"; }
    const char16_t* GetDescription() override { return nullptr; }
    Integer GetFlags() override { return 1; }
    void Initialize(IORVOCoreUnit* ACoreUnit) override
    {
        ++GState.Initialized;
        // Only the presence of the core unit is noted; no reference to it is kept.
        GState.CoreUnitGiven = ACoreUnit != nullptr;
    }
    void Finalize() override { ++GState.Finalized; }
    void Click(Integer X, Integer) override
    {
        ++GState.Clicks;
        GState.LastClickX = X;
    }
    void Render(HDC, TORVOOldVisualData* AData) override
    {
        ++GState.Draws;
        // AData has to be valid here, as its level and first wave value are read without a check.
        GState.LastLevelL = AData->LevelL;
        GState.LastWave0 = AData->WaveForm[0][0];
    }
    void Resize(Integer, Integer) override {}
};
} // namespace

// Each call makes a new object whose first reference passes to the caller, while the counters in
// GState are shared by all of them.
extern "C" __attribute__((visibility("default"))) BOOL ORVO_QueryVisual3(IORVOVisualPlugin3** AHeader)
{
    *AHeader = new TTestVisual3;
    return 1;
}

extern "C" __attribute__((visibility("default"))) IORVOVisualPlugin2* ORVO_QueryVisual() { return nullptr; }

extern "C" __attribute__((visibility("default"))) TSoniqueVisStruct* QueryModule() { return nullptr; }

extern "C" __attribute__((visibility("default"))) TTestPluginState* TestPluginState() { return &GState; }
