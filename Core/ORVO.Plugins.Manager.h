#pragma once
// The host of plug-in libraries.
#include "NUX/Base/NUX.Classes.h"
#include "platform/rtl/Unknown.h"

class TORVOPluginManager : public TNUXUnknownObject {
    DECLARE_CLASS(TORVOPluginManager, TNUXUnknownObject)
public:
    // The global manager, or nil before its first use.
    static TORVOPluginManager* Instance();
    // Unloads the plug-in that registered the interface; nothing when none did.
    void ProcessFailure(IUnknown* AIntf);
};
