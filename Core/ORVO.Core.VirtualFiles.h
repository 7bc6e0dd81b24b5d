#pragma once
// The file manager's cache of opened file containers, as the core's
// services see it: a plug-in whose file systems go must not leave
// containers they opened behind. The file manager registers it.
#include "platform/rtl/Unknown.h"

struct IORVOServiceVirtualFilesCache : virtual IUnknown {
    DECLARE_INTERFACE(IORVOServiceVirtualFilesCache, IUnknown, "{4F52564F-5372-7656-4643-616368650000}")
    virtual void FlushVirtualFiles() = 0;
};
