// The instance channel's frame reader over any payload: it never reads past
// the bytes, and what it accepts is written back to the very same bytes.
#include <string>

#include "NUX/Base/NUX.DataBroadcaster.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view payload(reinterpret_cast<const char*>(data), size);
    detail::TNUXBroadcastFrame frame;
    if (!detail::ParseBroadcastFrame(payload, frame))
        return 0;
    const std::string again = frame.Kind == 1 ? detail::BroadcastHelloFrame(frame.Peer)
                                              : detail::BroadcastMessageFrame(frame.Id, frame.Name, frame.Text);
    Check(again.size() == size + 4 && again.substr(4) == payload);
    return 0;
}
