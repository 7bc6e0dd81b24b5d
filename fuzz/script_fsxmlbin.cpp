// Any bytes as the stored compiled form of a skin script: the binary
// document ("FSXMLBIN") or, without its magic, the text XML form, read into
// an item tree, loaded (every item checked) and, when it loads, run as
// script_compile runs.
#include "SkinEngine/Runtime/PYX.Scripts.Binary.h"
#include "fuzz/script_host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TMemoryStream stream;
    stream.Write(data, Int64(size));
    stream.SetPosition(0);
    TScriptFuzzHost host;
    try {
        host.Engine.LoadProgram(PYXScriptTreeLoadFromStream(&stream));
    } catch (const Exception&) {
        return 0;
    }
    host.Run();
    return 0;
}
