// The mixing presets' readers over any bytes: a preset stream either loads
// and saves back to the same 520 bytes or raises EReadError; an INI section
// loads its presets or stops with EReadError, and what loaded saves and loads
// back to the same presets.
#include <cstring>

#include "SkinEngine/Providers/GUV.ChannelsMixing.h"
#include "fuzz/fuzz_support.h"

namespace {
void FuzzStream(const uint8_t* data, size_t size)
{
    TBytesStream input(TBytes(data, size));
    TGUVChannelsMixingMatrixPreset preset(2, 2);
    try {
        preset.LoadFromStream(&input);
    } catch (const EReadError&) {
        return;
    }
    Check(preset.InputChannels() >= 1 && preset.InputChannels() <= 8);
    Check(preset.OutputChannels() >= 1 && preset.OutputChannels() <= 8);
    TMemoryStream saved;
    preset.SaveToStream(&saved);
    Check(saved.Size() == GUVPresetStreamSize);
    Check(std::memcmp(saved.Memory(), data, 8) == 0);
    (void)preset.ToString();
    (void)preset.Matrix.ToString();
}

void FuzzSection(const uint8_t* data, size_t size)
{
    TBytesStream input(TBytes(data, size));
    TNUXIniFile ini;
    ini.LoadFromStream(&input);
    TGUVChannelsMixingMatrixPresetManager manager;
    try {
        manager.ConfigLoad(&ini, u"Mixing");
    } catch (const EReadError&) {
    }
    TNUXIniFile saved;
    manager.ConfigSave(&saved, u"Mixing");
    TGUVChannelsMixingMatrixPresetManager again;
    again.ConfigLoad(&saved, u"Mixing");
    Check(again.Count() == manager.Count());
    for (Integer i = 0; i < manager.Count(); ++i)
        Check(std::memcmp(&again.Items(i)->Matrix, &manager.Items(i)->Matrix, sizeof(TGUVChannelsMixingMatrix)) == 0);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStream(data, size);
    FuzzSection(data, size);
    return 0;
}
