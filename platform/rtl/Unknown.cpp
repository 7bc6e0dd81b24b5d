/*
 * Wraps QueryInterface for callers whose pointer may be nil: Supports accepts S_OK alone,
 * SupportsEx accepts any success code, and SafeQueryInterface passes the object's own result
 * through.
 */
#include "platform/rtl/Unknown.h"

bool Supports(IUnknown* intf, const TGUID& iid, void** obj)
{
    *obj = nullptr;
    return intf && intf->QueryInterface(iid, obj) == S_OK && *obj;
}

bool SupportsEx(IUnknown* intf, const TGUID& iid, void** out)
{
    *out = nullptr;
    if (intf && Succeeded(intf->QueryInterface(iid, out)) && *out)
        return true;
    *out = nullptr;
    return false;
}

HRESULT SafeQueryInterface(IUnknown* intf, const TGUID& iid, void** out)
{
    if (!intf) {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    return intf->QueryInterface(iid, out);
}
