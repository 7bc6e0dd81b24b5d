#pragma once
// A stand-in core for the plug-in wrappers: it makes string objects and
// nothing else, and is handed to the wrappers for the fixture's life.
#include <gtest/gtest.h>

#include "Core/ORVO.Core.Services.Adapters.h"
#include "Core/ORVO.Core.h"
#include "Core/apiWrappers.h"

class TStringOnlyCore : public TComObject<IORVOCore> {
public:
    HRESULT CreateObject(const TGUID& IID, void** AObject) override
    {
        *AObject = nullptr;
        if (IID != IORVOString::IID)
            return E_NOINTERFACE;
        *AObject = ORVOString(u"").Detach();
        return S_OK;
    }
    HRESULT GetPath(Integer, IORVOString**) override { return E_NOTIMPL; }
    HRESULT RegisterExtension(const TGUID&, IUnknown*) override { return E_NOTIMPL; }
    HRESULT RegisterService(IUnknown*) override { return E_NOTIMPL; }
    HRESULT UnregisterExtension(IUnknown*) override { return E_NOTIMPL; }
};

class TWithStringCore : public testing::Test {
protected:
    void SetUp() override { TORVOAPIWrappers::Initialize(MakeCom<TStringOnlyCore>().Get()); }
    void TearDown() override { TORVOAPIWrappers::Finalize(); }
};

template <Interface I>
TComPtr<I> TakeRef(void* raw)
{
    TComPtr<I> p;
    p.Attach(static_cast<I*>(raw));
    return p;
}
