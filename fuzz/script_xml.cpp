// Any text as the text XML form of a compiled script: read, loaded (every
// item checked) and, when it loads, run as script_compile runs.
#include <string>

#include "fuzz/script_host.h"
#include "platform/script/ScriptXml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const UnicodeString text = Utf8ToString(std::string(reinterpret_cast<const char*>(data), size));
    TScriptFuzzHost host;
    try {
        host.Engine.LoadProgram(ScriptTreeFromXml(text));
    } catch (const EFastScriptCompileError&) {
        return 0;
    }
    host.Run();
    return 0;
}
