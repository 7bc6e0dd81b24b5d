// Any INI text as the settings of a storage and its controller over a fixed
// generated library: the load and the fetches it starts may not fail, and
// what a load leaves must save, load into fresh objects and save the same.
#include <cstdint>

#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "tests/MusicLibrary/DataLibrary/YOXDataViewTestSupport.h"
#include "fuzz/fuzz_support.h"

namespace {
TYOXTestDispatcher* gDispatcher = nullptr;

// The settings one storage and controller leave after loading `ini`, as
// the bytes of their INI file.
TBytes LoadedAndSaved(TNUXIniFile& ini)
{
    auto* storage = New<TYOXTestStorage>(TYOXTestStorage::TOptions{.Rows = 40});
    auto* controller = New<TYOXTestController>(storage, gDispatcher);
    controller->ConfigLoad(&ini, u"Lib");
    gDispatcher->WaitIdle();
    TNUXIniFile saved;
    controller->ConfigSave(&saved, u"Lib");
    Free(controller);
    Free(storage);
    TBytesStream stream;
    saved.SaveToStream(&stream);
    return stream.Bytes();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartUnits({&NUXObjectLinksUnit, &NUXClassesMessageWindowUnit, &NUXClassesTimerUnit, &NUXThreadingUnit,
                &NUXMUIUnit});
    SetLocalizationFormsProc([](std::vector<HWND>&) {});
    gDispatcher = New<TYOXTestDispatcher>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TNUXIniFile ini;
    try {
        TBytesStream stream(TBytes(data, data + size));
        ini.LoadFromStream(&stream);
    } catch (const Exception&) {
        return 0; // not INI text at all
    }
    const TBytes first = LoadedAndSaved(ini);
    TNUXIniFile again;
    TBytesStream stream(first);
    again.LoadFromStream(&stream);
    Check(LoadedAndSaved(again) == first);
    return 0;
}
