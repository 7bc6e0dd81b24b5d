#include "platform/rtl/Unknown.h"

bool Supports(IUnknown* intf, const TGUID& iid, void** obj)
{
    *obj = nullptr;
    return intf && intf->QueryInterface(iid, obj) == S_OK && *obj;
}
