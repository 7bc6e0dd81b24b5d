#pragma once
// The IUnknown of objects whose owner keeps their lifetime: QueryInterface
// from the class's interface table; _AddRef and _Release count nothing (-1),
// and are among the most called functions of the programs.
#include "platform/classes/Object.h"
#include "platform/rtl/Unknown.h"

#define NONCOUNTED_UNKNOWN                                                   \
public:                                                                      \
    HRESULT QueryInterface(const TGUID& iid, void** obj) override            \
    {                                                                        \
        return GetInterface(iid, obj) ? S_OK : E_NOINTERFACE;                \
    }                                                                        \
    Integer _AddRef() override { return -1; }                                \
    Integer _Release() override { return -1; }
