/*
 * Registers one factory for each of four plain data interfaces with the core, so that empty
 * objects can be created by interface identifier.
 */
#include "Core/ORVO.Core.Services.Adapters.h"

#include "Core/ORVO.Core.h"

namespace {
template <class T, Interface I>
TComPtr<IUnknown> CreateEmpty()
{
    // T needs a default constructor, and the cast compiles only if T implements I.
    return TComPtr<IUnknown>(static_cast<I*>(New<T>()));
}
} // namespace

const TUnit ORVOCoreServicesAdaptersUnit = {
    "ORVO.Core.Services.Adapters",
    [] {
        TORVOCore* core = CoreInstance();
        core->RegisterObject(IORVOString::IID, &CreateEmpty<TORVOStringAdapter, IORVOString>);
        core->RegisterObject(IORVOObjectList::IID, &CreateEmpty<TORVOObjectListAdapter, IORVOObjectList>);
        core->RegisterObject(IORVOErrorInfo::IID, &CreateEmpty<TORVOErrorInfoAdapter, IORVOErrorInfo>);
        core->RegisterObject(IORVOMemoryStream::IID, &CreateEmpty<TORVOMemoryStreamAdapter, IORVOMemoryStream>);
    },
    nullptr,
};
