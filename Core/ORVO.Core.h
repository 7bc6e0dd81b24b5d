#pragma once
// The process-wide container of the player core: services in registration
// order answering interface queries, factories of plug-in objects by
// interface identifier, extensions routed to the services that accept them,
// start-up and shutdown procedures of modules (dependencies), and the
// message dispatcher. Everything reaches it through CoreInstance.
#include <functional>
#include <unordered_map>

#include "Core/ORVO.Core.Messages.h"
#include "NUX/Base/NUX.Classes.Collections.h"
#include "NUX/Base/NUX.Classes.h"
#include "NUX/Base/NUX.Utils.Common.h" // E_HANDLE
#include "NUX/Base/NUX.Utils.Shell.h"
#include "platform/classes/Units.h"
#include "platform/rtl/Unknown.h"

struct IORVOString;

inline constexpr const char16_t* SCoreNotInitialized = u"Not initialized";

struct IORVOCore : virtual IUnknown {
    DECLARE_INTERFACE(IORVOCore, IUnknown, "{4F52564F-436F-7265-0000-000000000000}")
    virtual HRESULT CreateObject(const TGUID& IID, void** AObject) = 0;
    virtual HRESULT GetPath(Integer APathID, IORVOString** AValue) = 0;
    virtual HRESULT RegisterExtension(const TGUID& AServiceIID, IUnknown* AExtension) = 0;
    virtual HRESULT RegisterService(IUnknown* AService) = 0;
    // From every service that accepts extensions.
    virtual HRESULT UnregisterExtension(IUnknown* AExtension) = 0;
};

struct IORVOServiceAttrExtendable : virtual IUnknown {
    DECLARE_INTERFACE(IORVOServiceAttrExtendable, IUnknown, "{4F52564F-5372-7641-7474-724578740000}")
    virtual HRESULT RegisterExtension(IUnknown* AExtension) = 0;
    virtual HRESULT UnregisterExtension(IUnknown* AExtension) = 0;
};

struct IORVOServiceAttrObjects : virtual IUnknown {
    DECLARE_INTERFACE(IORVOServiceAttrObjects, IUnknown, "{4F52564F-5372-7641-7474-724F626A7300}")
    virtual HRESULT CreateObject(const TGUID& IID, void** AObject) = 0;
};

// Codes of SystemNotification.
inline constexpr Integer ORVO_SN_SERVICE_REGISTERED = 1;
inline constexpr Integer ORVO_SN_SERVICE_UNREGISTERED = 2;
inline constexpr Integer ORVO_SN_EXTENSION_UNREGISTERED = 3;

struct IORVOCoreSystemNotification : virtual IUnknown {
    DECLARE_INTERFACE(IORVOCoreSystemNotification, IUnknown, "{72F3D43A-D4BB-45F8-8B62-7EA1290FB762}")
    virtual void SystemNotification(Integer ACode, IUnknown* ASubject) = 0;
};

// A new object, or nil.
using TORVOCoreCreateObjectProc = std::function<TComPtr<IUnknown>()>;
// A module's start-up or shutdown routine; nil is unassigned.
using TObjectMethod = void (*)();

class TORVOCore : public TNUXUnknownObject, public virtual IORVOMessageHook, public virtual IORVOCore {
    DECLARE_CLASS(TORVOCore, TNUXUnknownObject)
public:
    TORVOCore();
    ~TORVOCore() override;

    // The core's own interfaces, else the first service, in registration
    // order, that answers without failing.
    HRESULT QueryInterface(const TGUID& iid, void** obj) override;

    // IORVOCore
    HRESULT CreateObject(const TGUID& IID, void** AObject) override;
    // Raises "CoreConfig is not initalized" before Initialize.
    HRESULT GetPath(Integer APathID, IORVOString** AValue) override;
    HRESULT RegisterExtension(const TGUID& AServiceIID, IUnknown* AExtension) override;
    HRESULT RegisterService(IUnknown* AService) override;
    HRESULT UnregisterExtension(IUnknown* AExtension) override;

    // Its first occurrence; E_HANDLE when absent.
    HRESULT UnregisterService(IUnknown* AService);
    HRESULT UnregisterExtension(const TGUID& AServiceIID, IUnknown* AExtension);
    // E_HANDLE when the service does not accept extensions.
    HRESULT UnregisterExtension(IUnknown* AService, IUnknown* AExtension);

    // Adds or replaces the factory of the identifier.
    void RegisterObject(const TGUID& IID, TORVOCoreCreateObjectProc AProc);
    void UnregisterObject(const TGUID& IID);

    // The initialize procedure runs at once once the core is initialized,
    // else with Initialize; the finalize procedure runs at CoreFinalize.
    void RegisterDependency(TObjectMethod AInitializeProc, TObjectMethod AFinalizeProc);
    // Runs it at once when the core is initialized.
    void UnregisterDependency(TObjectMethod AFinalizeProc);

    // The one-time start of the player core; later calls do nothing.
    void Initialize();
    // Raises "Not initialized" before Initialize; announces once that the
    // program is loaded.
    void Loaded();
    // Keeps the parameters and asks the application to close; the program
    // starts again from CoreFinalize.
    static void RestartApplication(const UnicodeString& AParams);
    // Keeps the mode and asks the application to close; CoreFinalize carries
    // the mode out once the settings are saved. A refused close drops it.
    static void ShutdownApplication(TShellShutdownMode AMode);

    IORVOServiceMessageDispatcher* Dispatcher() const { return FDispatcher.Get(); }

    // IORVOMessageHook: answers the read of the loaded property.
    void CoreMessage(Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT& AResult) override;

private:
    friend void CoreFinalize();

    // Asks every service that takes system notifications, under the lock.
    void Notify(Integer ACode, IUnknown* ASubject);
    // The service answering IID; false when only the core itself or nobody
    // answers. The core is never extendable.
    bool FindService(const TGUID& IID, TComPtr<IUnknown>& AService, bool& AIsCore);
    // The finalize part of CoreFinalize.
    void Finalize();

    // First, so that it goes last.
    TComPtr<IORVOServiceMessageDispatcher> FDispatcher;
    TNUXList<TObjectMethod> FDependenciesFinalizeProcs;
    TNUXList<TObjectMethod> FDependenciesInitializeProcs;
    std::unordered_map<TGUID, TORVOCoreCreateObjectProc> FObjects;
    TNUXThreadList<TComPtr<IUnknown>> FServices;
};

// Seams for a program that brings its own dispatcher and folder table; set
// before the first CoreInstance. Nil restores the defaults (the core's
// dispatcher, CoreConfigGetPath).
using TORVOCoreDispatcherFactory = std::function<TComPtr<IORVOServiceMessageDispatcher>()>;
using TORVOCorePathFunction = std::function<UnicodeString(Integer APathID)>;
void SetCoreDispatcherFactory(TORVOCoreDispatcherFactory AFactory);
void SetCorePathFunction(TORVOCorePathFunction AFunction);

// Created on the first call; nil only after CoreFinalize.
TORVOCore* CoreInstance();
// Runs the finalize procedures and saves the settings when the core was
// initialized, restarts the program when asked, then frees the core.
void CoreFinalize();
bool CoreMultiUserMode();
// The help folder and the language file's File/Help entry.
UnicodeString CoreHelpFileName();

// Shutdown runs CoreFinalize.
extern const TUnit ORVOCoreUnit;
