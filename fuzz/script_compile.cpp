// Any text as a skin script: compiled (parser and checker) and, when it
// compiles, run with a small step budget, then its "Execute" called. A
// script may raise anything derived from Exception; a crash, a hang or
// memory beyond the limits is a finding.
#include <string>

#include "fuzz/script_host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const UnicodeString text = Utf8ToString(std::string(reinterpret_cast<const char*>(data), size));
    TScriptFuzzHost host;
    try {
        host.Engine.Compile(text);
    } catch (const EFastScriptCompileError&) {
        return 0;
    }
    host.Run();
    return 0;
}
