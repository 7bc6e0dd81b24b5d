#pragma once
// ORVOSE's visual plug-in classes of the older interfaces as ORVO3SE's
// plug-in manager lists them: by name and interface version. Nothing here
// loads a library.
#include <vector>

#include "platform/rtl/System.h"

namespace v3 {

struct TBridgePluginClass {
    const char16_t* Name;
    Integer InterfaceVersion;
};

// The Sonique, version 2 and version 3 visual plug-in classes, in this order.
std::vector<TBridgePluginClass> OldVisualPluginClasses();

} // namespace v3
