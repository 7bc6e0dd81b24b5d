#pragma once
// ORVOSE's player core as ORVO3SE reaches it: the service container, the
// object factories and the folders, with this generation's dispatcher and
// folder table behind it. Objects cross as IUnknown with an identifier and
// are never called through the core's own interfaces.
#include <functional>

#include "platform/classes/Units.h"
#include "platform/rtl/Unknown.h"

namespace v3 {

// The message interfaces of the plug-in interface, with the core's
// identifiers and slots.
struct IORVOMessageHook : virtual IUnknown {
    DECLARE_INTERFACE(IORVOMessageHook, IUnknown, "{FC6FB524-A959-4089-AA0A-EA40AB7374CD}")
    // Answers by changing AResult; leaves it as it is for a message it does
    // not handle.
    virtual void CoreMessage(Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT& AResult) = 0;
};

struct IORVOServiceMessageDispatcher : virtual IUnknown {
    DECLARE_INTERFACE(IORVOServiceMessageDispatcher, IUnknown, "{4F52564F-5372-764D-7367-447370720000}")
    virtual HRESULT Send(Cardinal AMessage, Integer AParam1, void* AParam2) = 0;
    // 65536 + the name's index among the names registered so far.
    virtual Cardinal New(const char16_t* AName) = 0;
    virtual HRESULT Hook(IORVOMessageHook* AHook) = 0;
    virtual HRESULT Unhook(IORVOMessageHook* AHook) = 0;
};

using TCoreCreateObjectProc = std::function<TComPtr<IUnknown>()>;
using TCorePathFunction = std::function<UnicodeString(Integer AKind)>;

// Before the first use of the core: the dispatcher it keeps (registered as
// its service, answering its own hook through this generation's) and the
// folders its GetPath answers.
void CoreInstallGeneration(IORVOServiceMessageDispatcher* ADispatcher, TCorePathFunction APath);
// The installed dispatcher, once the core exists; nil before the
// installation and after ORVOCoreUnit's shutdown.
IORVOServiceMessageDispatcher* CoreDispatcher();

HRESULT CoreCreateObject(const TGUID& IID, void** AObject);
// Adds or replaces the factory of the identifier.
void CoreRegisterObject(const TGUID& IID, TCoreCreateObjectProc AProc);
HRESULT CoreRegisterService(IUnknown* AService);
// E_HANDLE when it is not registered.
HRESULT CoreUnregisterService(IUnknown* AService);
// To the service that answers AServiceIID.
HRESULT CoreRegisterExtension(const TGUID& AServiceIID, IUnknown* AExtension);
HRESULT CoreUnregisterExtension(const TGUID& AServiceIID, IUnknown* AExtension);
// The first registered service that answers IID (a counted reference), or
// E_NOINTERFACE; not for the identifiers the core answers itself (its own
// interface and the message hook's).
HRESULT CoreQueryService(const TGUID& IID, void** AService);
// The folder the core's GetPath answers for a kind, through its string
// object; an error HRESULT leaves AFolder empty.
HRESULT CoreGetFolder(Integer AKind, UnicodeString& AFolder);

// Its shutdown frees the core.
extern const TUnit ORVOCoreUnit;

} // namespace v3
