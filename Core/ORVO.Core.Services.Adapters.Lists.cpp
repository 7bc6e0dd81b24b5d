/*
 * Two small interface objects: a lockable list of interface references and a reader and writer of
 * one error record. List calls run their body through Locked, which holds FLock, so an index check
 * and the access that follows see the same list. The error object keeps its data in a
 * TKUBErrorLog, either its own or a borrowed one, and treats code 0 as no error recorded.
 */
#include <algorithm>

#include "Common/Common.StringObjects.h"
#include "Core/ORVO.Core.Services.Adapters.h"

IMPLEMENT_CLASS(TORVOObjectListAdapter, [](TClassBuilder<TORVOObjectListAdapter>& c) {
    c.Implements<IORVOObjectList>();
})
IMPLEMENT_CLASS(TORVOErrorInfoAdapter, [](TClassBuilder<TORVOErrorInfoAdapter>& c) {
    c.Implements<IORVOErrorInfo>();
})

// --- TORVOObjectListAdapter ----------------------------------------------------

TORVOObjectListAdapter::TORVOObjectListAdapter(Integer ACapacity) { FList.SetCapacity(std::max(ACapacity, 0)); }

template <class F>
HRESULT TORVOObjectListAdapter::Locked(F&& AFunc)
{
    return CallLocked(FLock, std::forward<F>(AFunc));
}

// Nil is accepted and takes up a slot; GetObject later answers E_NOINTERFACE for it.
HRESULT TORVOObjectListAdapter::Add(IUnknown* AObject)
{
    return Locked([&] {
        FList.Add(TComPtr<IUnknown>(AObject));
        return S_OK;
    });
}

HRESULT TORVOObjectListAdapter::Clear()
{
    return Locked([&] {
        FList.Clear();
        return S_OK;
    });
}

HRESULT TORVOObjectListAdapter::Delete(Integer AIndex)
{
    return Locked([&] {
        if (AIndex < 0 || AIndex >= FList.Count())
            return E_INVALIDARG;
        FList.Delete(AIndex);
        return S_OK;
    });
}

HRESULT TORVOObjectListAdapter::Insert(Integer AIndex, IUnknown* AObject)
{
    return Locked([&] {
        // The index may equal the count, which appends: with 3 items, 0 to 3 are valid here but
        // only 0 to 2 in Delete, GetObject and SetObject.
        if (AIndex < 0 || AIndex > FList.Count())
            return E_INVALIDARG;
        FList.Insert(AIndex, TComPtr<IUnknown>(AObject));
        return S_OK;
    });
}

HRESULT TORVOObjectListAdapter::GetObject(Integer AIndex, const TGUID& IID, void** AObject)
{
    if (!AObject)
        return E_POINTER;
    *AObject = nullptr;
    return Locked([&] {
        if (AIndex < 0 || AIndex >= FList.Count())
            return E_INVALIDARG;
        // The query runs inside the lock, so the item cannot be replaced or removed before the
        // caller has its own reference.
        const TComPtr<IUnknown>& item = FList[AIndex];
        return item ? item->QueryInterface(IID, AObject) : E_NOINTERFACE;
    });
}

HRESULT TORVOObjectListAdapter::SetObject(Integer AIndex, IUnknown* AObject)
{
    return Locked([&] {
        if (AIndex < 0 || AIndex >= FList.Count())
            return E_INVALIDARG;
        FList.SetItem(AIndex, TComPtr<IUnknown>(AObject));
        return S_OK;
    });
}

// --- TORVOErrorInfoAdapter -----------------------------------------------------

TORVOErrorInfoAdapter::TORVOErrorInfoAdapter() : TORVOErrorInfoAdapter(new TKUBErrorLog, true) {}

// A log that is not owned must outlive this object, because every call reads or writes it through
// the bare pointer.
TORVOErrorInfoAdapter::TORVOErrorInfoAdapter(TKUBErrorLog* AErrorLog, bool AOwned)
    : FErrorLog(AErrorLog), FErrorLogOwned(AOwned)
{
}

TORVOErrorInfoAdapter::TORVOErrorInfoAdapter(HRESULT AErrorCode, const UnicodeString& AMessage)
    : TORVOErrorInfoAdapter()
{
    // The delegated constructor has already finished here, so if this raises, the destructor still
    // runs and frees the new log.
    FErrorLog->SetInfo(AErrorCode, AMessage);
}

TORVOErrorInfoAdapter::~TORVOErrorInfoAdapter()
{
    if (FErrorLogOwned)
        delete FErrorLog;
}

HRESULT TORVOErrorInfoAdapter::GetInfo(HRESULT* AErrorCode, IORVOString** AMessage, IORVOString** ADetails)
{
    if (!AErrorCode || !AMessage || !ADetails)
        return E_POINTER;
    *AMessage = nullptr;
    *ADetails = nullptr;
    try {
        // With no error recorded the strings stay nil and AErrorCode is left untouched, so callers
        // must test the result before reading it.
        if (FErrorLog->Code() == 0)
            return E_FAIL;
        *AErrorCode = FErrorLog->Code();
        *AMessage = ORVOString(FErrorLog->Message()).Detach();
        *ADetails = ORVOString(FErrorLog->Details()).Detach();
        return S_OK;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

HRESULT TORVOErrorInfoAdapter::GetInfoFormatted(IORVOString** AInfo)
{
    if (!AInfo)
        return E_POINTER;
    *AInfo = nullptr;
    try {
        if (FErrorLog->Code() == 0)
            return E_FAIL;
        *AInfo = ORVOString(FErrorLog->MakeReport()).Detach();
        return S_OK;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

void TORVOErrorInfoAdapter::SetInfo(HRESULT AErrorCode, IORVOString* AMessage, IORVOString* ADetails)
{
    FErrorLog->SetInfo(AErrorCode, IORVOStringToString(AMessage), IORVOStringToString(ADetails));
}
