// Any item tree given to the engine's tree loader, as built packages hand it
// compiled scripts: loaded (every item checked) and, when it loads, run as
// script_compile runs. The bytes are read as items: a name and a text, each
// a length byte and that many bytes of UTF-8, then a count byte and that
// many child items.
#include <string>

#include "fuzz/script_host.h"

namespace {
struct TTreeBytes {
    const uint8_t* Data;
    size_t Size;
    size_t Pos = 0;
    size_t Items = 0;

    bool Text(UnicodeString& out)
    {
        if (Pos >= Size)
            return false;
        const size_t length = Data[Pos++];
        if (length > Size - Pos)
            return false;
        out = Utf8ToString(std::string(reinterpret_cast<const char*>(Data + Pos), length));
        Pos += length;
        return true;
    }
    // Depth is bounded here only so the reader ends; the loader checks it too.
    bool Item(TScriptItem& item, int depth)
    {
        if (depth > 400 || ++Items > 20000 || !Text(item.Name) || !Text(item.Text) || Pos >= Size)
            return false;
        const size_t count = Data[Pos++];
        item.Children.resize(count);
        for (auto& child : item.Children)
            if (!Item(child, depth + 1))
                return false;
        return true;
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TTreeBytes bytes{data, size};
    TScriptItem tree;
    if (!bytes.Item(tree, 0))
        return 0;
    TScriptFuzzHost host;
    try {
        host.Engine.LoadProgram(tree);
    } catch (const EFastScriptCompileError&) {
        return 0;
    }
    host.Run();
    return 0;
}
