// Docking layout text: any bytes either fail with EDockLayoutError (or as
// UTF-8) or give a layout whose text reads back to the same layout.
#include <cstdlib>

#include "platform/dock/DockLayout.h"
#include "platform/os/Encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    UnicodeString text;
    try {
        text = TEncoding::UTF8()->GetString(TByteView(data, size));
    } catch (const EEncodingError&) {
        return 0;
    }
    TDockLayout layout;
    try {
        layout = ReadDockLayout(text);
    } catch (const EDockLayoutError&) {
        return 0;
    }
    const UnicodeString written = WriteDockLayout(layout);
    if (WriteDockLayout(ReadDockLayout(written)) != written)
        std::abort();
    return 0;
}
