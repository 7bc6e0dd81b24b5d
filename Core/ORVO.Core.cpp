/*
 * Holds the one TORVOCore object, through which plug-ins find services, create objects and attach
 * extensions. Lookups ask the core itself first and then walk the locked service list in order of
 * registration. Initialize loads the settings and the language, registers the built-in services
 * and runs the queued start procedures; Loaded then announces the end of the start, and Finalize
 * undoes the setup. Restart and shutdown requests are kept in file-level flags while the main form
 * closes, and Finalize carries them out last.
 */
#include "Core/ORVO.Core.h"

#include "Core/ORVO.Core.Config.h"
#include "Core/ORVO.Core.Services.Tasks.h"
#include "Core/ORVO.Core.Services.Adapters.h"
#include "Core/ORVO.Core.Services.GUI.h"
#include "Core/apiWrappers.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "NUX/Base/NUX.Utils.Shell.h"
#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "platform/rtl/Format.h"
#include "platform/vcl/Forms.h"
#include "platform/win/MessageBoxFlags.h"

IMPLEMENT_CLASS(TORVOCore, [](TClassBuilder<TORVOCore>& c) { c.Implements<IORVOCore, IORVOMessageHook>(); })

namespace {
TORVOCore* Instance = nullptr;
constexpr const char16_t* SSettingsNotSaved = u"The settings cannot be saved: the folder \"%s\" cannot be written.";
// While false, RegisterDependency queues its start procedures, and UnregisterDependency does not
// call the finalize procedure.
bool Initialized = false;
bool IsLoaded = false;
bool MultiUserMode = false;
// Set when the close is requested, cleared again if the close is refused, and used up by Finalize.
bool RestartRequested = false;
UnicodeString RestartParams;
bool ShutdownRequested = false;
TShellShutdownMode ShutdownMode = sdPowerOff;
// Hears the language changes while the core runs.
TComPtr<INUXLocalizationListener> MUIService;

// Holds the service list's lock for a walk; walks may raise.
struct TServicesLock {
    explicit TServicesLock(TNUXThreadList<TComPtr<IUnknown>>& AList) : List(AList), Items(AList.LockList()) {}
    ~TServicesLock() { List.UnlockList(); }
    // A copy would unlock the list a second time.
    TServicesLock(const TServicesLock&) = delete;
    TServicesLock& operator=(const TServicesLock&) = delete;

    TNUXThreadList<TComPtr<IUnknown>>& List;
    TNUXList<TComPtr<IUnknown>>& Items;
};

TORVOCoreDispatcherFactory DispatcherFactory;
TORVOCorePathFunction PathFunction;

TComPtr<IORVOServiceMessageDispatcher> CreateDispatcher()
{
    if (DispatcherFactory)
        return DispatcherFactory();
    return TComPtr<IORVOServiceMessageDispatcher>(New<TORVOCoreMessageDispatcher>());
}

void FinalizeCoreUnit() { CoreFinalize(); }

// Whether the service itself answers IID, taking no reference. A query may
// answer with another object of the service's (an extension), whose count
// cannot be given back through the untyped answer; such answers do not make
// the service one that is found by IID.
bool AnswersItself(IUnknown* AService, const TGUID& IID)
{
    if (auto* object = dynamic_cast<TObject*>(AService))
        return object->ClassType()->FindInterface(IID) != nullptr;
    void* p = nullptr;
    if (Failed(AService->QueryInterface(IID, &p)))
        return false;
    AService->_Release(); // a plain counted object answers for itself
    return true;
}
} // namespace

const TUnit ORVOCoreUnit = {"ORVO.Core", nullptr, &FinalizeCoreUnit};

// Used once, in the core's constructor, so it has to be set before the first call of CoreInstance.
void SetCoreDispatcherFactory(TORVOCoreDispatcherFactory AFactory) { DispatcherFactory = std::move(AFactory); }

// Looked up at each GetPath call, so a function set later still takes effect; an empty one brings
// back the configuration's own paths.
void SetCorePathFunction(TORVOCorePathFunction AFunction) { PathFunction = std::move(AFunction); }

TORVOCore::TORVOCore() : FDispatcher(CreateDispatcher())
{
    // Lets CoreMessage answer requests for ORVO_PROP_LOADED; the destructor unhooks before the
    // object goes.
    FDispatcher->Hook(this);
}

TORVOCore::~TORVOCore() { FDispatcher->Unhook(this); }

HRESULT TORVOCore::QueryInterface(const TGUID& iid, void** obj)
{
    // The core's own interfaces win over those of a service. After that the first registered
    // service that answers is taken, so a plug-in can reach a service by querying the core.
    if (GetInterface(iid, obj))
        return S_OK;
    TServicesLock lock(FServices);
    for (Integer i = 0; i < lock.Items.Count(); ++i) {
        HRESULT result = lock.Items[i]->QueryInterface(iid, obj);
        if (Succeeded(result))
            return result;
    }
    *obj = nullptr;
    return E_NOINTERFACE;
}

// Finds the object that owns IID rather than an interface pointer. AIsCore tells callers that it
// is the core itself, which takes no extensions.
bool TORVOCore::FindService(const TGUID& IID, TComPtr<IUnknown>& AService, bool& AIsCore)
{
    void* p = nullptr;
    AIsCore = GetInterface(IID, &p);
    if (AIsCore) {
        AService = static_cast<IUnknown*>(static_cast<IORVOCore*>(this));
        return true;
    }
    TServicesLock lock(FServices);
    for (Integer i = 0; i < lock.Items.Count(); ++i) {
        IUnknown* service = lock.Items[i].Get();
        if (!AnswersItself(service, IID))
            continue;
        AService = service;
        return true;
    }
    return false;
}

HRESULT TORVOCore::CreateObject(const TGUID& IID, void** AObject)
{
    *AObject = nullptr;
    // A registered factory decides alone: if it returns nothing, the services are not asked. The
    // local pointer gives up its reference on return, and the caller keeps the one from
    // QueryInterface.
    if (auto factory = FObjects.find(IID); factory != FObjects.end()) {
        TComPtr<IUnknown> object = factory->second();
        return object ? object->QueryInterface(IID, AObject) : E_NOINTERFACE;
    }
    TServicesLock lock(FServices);
    for (Integer i = 0; i < lock.Items.Count(); ++i) {
        TComPtr<IORVOServiceAttrObjects> creator;
        if (!Supports(lock.Items[i], creator))
            continue;
        HRESULT result = creator->CreateObject(IID, AObject);
        // A service that cannot create the object is passed over, and the first success ends the
        // walk.
        if (Succeeded(result))
            return result;
    }
    return E_NOINTERFACE;
}

HRESULT TORVOCore::GetPath(Integer APathID, IORVOString** AValue)
{
    *AValue = nullptr;
    const UnicodeString folder = PathFunction ? PathFunction(APathID) : CoreConfigGetPath(APathID);
    // An empty folder is how an unknown path id shows itself.
    if (folder.empty())
        return E_INVALIDARG;
    TComPtr<IORVOString> text(New<TORVOStringAdapter>(folder));
    *AValue = text.Detach();
    return S_OK;
}

HRESULT TORVOCore::RegisterExtension(const TGUID& AServiceIID, IUnknown* AExtension)
{
    TComPtr<IUnknown> service;
    bool isCore;
    TComPtr<IORVOServiceAttrExtendable> extendable;
    if (!FindService(AServiceIID, service, isCore) || isCore || !Supports(service, extendable))
        return E_NOINTERFACE;
    // The service's own code may raise here; the caller gets a result code instead of the
    // exception.
    try {
        extendable->RegisterExtension(AExtension);
    } catch (...) {
        return E_UNEXPECTED;
    }
    return S_OK;
}

HRESULT TORVOCore::RegisterService(IUnknown* AService)
{
    if (!AService)
        return E_INVALIDARG; // a nil entry would break every later lookup
    // Listed before the notification, so a service that listens for notifications also hears of
    // its own registration.
    FServices.Add(TComPtr<IUnknown>(AService));
    Notify(ORVO_SN_SERVICE_REGISTERED, AService);
    return S_OK;
}

HRESULT TORVOCore::UnregisterService(IUnknown* AService)
{
    TComPtr<IUnknown> removed; // released after the lock
    {
        TServicesLock lock(FServices);
        // One entry is removed per call: a service registered twice stays listed once.
        Integer index = lock.Items.IndexOf(TComPtr<IUnknown>(AService));
        if (index < 0)
            return E_HANDLE;
        removed = lock.Items[index];
        lock.Items.Delete(index);
    }
    // The entry is already gone from the list, but "removed" still holds a reference, so AService
    // stays valid while the listeners look at it.
    Notify(ORVO_SN_SERVICE_UNREGISTERED, AService);
    return S_OK;
}

HRESULT TORVOCore::UnregisterExtension(IUnknown* AExtension)
{
    TServicesLock lock(FServices);
    for (Integer i = 0; i < lock.Items.Count(); ++i) {
        // The copy keeps the service alive through the call, even if its entry leaves the list
        // meanwhile. Notify locks the list again inside this walk, so the lock must allow the same
        // thread to enter twice.
        TComPtr<IUnknown> service = lock.Items[i];
        // The result is dropped on purpose of the walk: services that take no extensions answer
        // E_HANDLE, and the others must still be reached.
        UnregisterExtension(service.Get(), AExtension);
    }
    return S_OK;
}

HRESULT TORVOCore::UnregisterExtension(const TGUID& AServiceIID, IUnknown* AExtension)
{
    TComPtr<IUnknown> service;
    bool isCore;
    if (!FindService(AServiceIID, service, isCore))
        return E_NOINTERFACE;
    return isCore ? E_HANDLE : UnregisterExtension(service.Get(), AExtension);
}

HRESULT TORVOCore::UnregisterExtension(IUnknown* AService, IUnknown* AExtension)
{
    TComPtr<IORVOServiceAttrExtendable> extendable;
    if (!Supports(AService, extendable))
        return E_HANDLE;
    extendable->UnregisterExtension(AExtension);
    Notify(ORVO_SN_EXTENSION_UNREGISTERED, AExtension);
    return S_OK;
}

void TORVOCore::Notify(Integer ACode, IUnknown* ASubject)
{
    // The list stays locked while the listeners run, so changes from other threads wait. Count is
    // read again at each step, because a listener may itself change the list on this thread.
    TServicesLock lock(FServices);
    for (Integer i = 0; i < lock.Items.Count(); ++i) {
        TComPtr<IORVOCoreSystemNotification> listener;
        if (Supports(lock.Items[i], listener))
            listener->SystemNotification(ACode, ASubject);
    }
}

// A second registration for the same IID replaces the first.
void TORVOCore::RegisterObject(const TGUID& IID, TORVOCoreCreateObjectProc AProc) { FObjects[IID] = std::move(AProc); }

void TORVOCore::UnregisterObject(const TGUID& IID) { FObjects.erase(IID); }

void TORVOCore::RegisterDependency(TObjectMethod AInitializeProc, TObjectMethod AFinalizeProc)
{
    // Once the core is up there is no later run to wait for, so the procedure is called at once.
    if (AInitializeProc) {
        if (Initialized)
            AInitializeProc();
        else
            FDependenciesInitializeProcs.Add(AInitializeProc);
    }
    if (AFinalizeProc)
        FDependenciesFinalizeProcs.Add(AFinalizeProc);
}

void TORVOCore::UnregisterDependency(TObjectMethod AFinalizeProc)
{
    // Runs only for a procedure that was still registered, and only while the core is up. Finalize
    // clears Initialized first, so a procedure that unregisters during it is not called a second
    // time from here.
    if (FDependenciesFinalizeProcs.Remove(AFinalizeProc) >= 0 && Initialized)
        AFinalizeProc();
}

void TORVOCore::Initialize()
{
    if (Initialized)
        return;
    TORVOCoreAtom::Allocate(); // only announces this instance
    // The mode decides the profile folder, and the configuration must be open before any path is
    // asked of it.
    MultiUserMode = TORVOCoreSystemProfile::MultiUserMode();
    const UnicodeString profile = GetProfileRoot(MultiUserMode);
    CoreConfigInitialize(profile);
    // Said once: every later save of the settings would fail the same way.
    if (!CoreFolderWritable(profile))
        NUXMessageBox(0, Format(SSettingsNotSaved, {profile}), {}, MB_ICONWARNING | MB_OK);
    LangFilesFolder = CoreConfigGetPath(ORVO_PATH_LANGS);
    TComPtr<INUXLocalizationListener> listener(New<TORVOCoreLanguageListener>());
    // Added before the language file is loaded, so that this listener hears of the first load.
    TNUXLocalization::ListenerAdd(listener.Get());
    if (const UnicodeString lang = ChooseLangFile(); !lang.empty())
        CurrentLocalization()->LoadFromFile(lang);
    RegisterService(static_cast<IORVOServiceConfig*>(New<TORVOCoreServiceConfig>()));
    RegisterService(static_cast<IORVOServiceConnectionSettings*>(New<TORVOCoreServiceConnectionSettings>()));
    RegisterService(static_cast<IORVOServiceHTTPClient*>(New<TORVOCoreServiceHttpClient>()));
    // Joins the listeners after the start language is loaded, so this service does not report that
    // load as a change. The file-level reference is kept for Finalize, which has to remove the
    // same listener.
    MUIService = static_cast<INUXLocalizationListener3*>(New<TORVOCoreServiceMUI>());
    TNUXLocalization::ListenerAdd(MUIService.Get());
    RegisterService(MUIService.Get());
    RegisterService(static_cast<IORVOServiceShutdown*>(New<TORVOCoreServiceShutdown>()));
    RegisterService(static_cast<IORVOServiceThreadPool*>(New<TORVOCoreServiceThreading>()));
    RegisterService(static_cast<IORVOServiceUI*>(New<TORVOCoreServiceUI>()));
    RegisterService(static_cast<IORVOServiceVersionInfo*>(New<TORVOCoreServiceVersion>()));
    // The dispatcher is the last of the built-in services.
    RegisterService(static_cast<IUnknown*>(FDispatcher.Get()));
    // Comes after the registrations, so the wrappers can find the built-in services in the core
    // they are given.
    TORVOAPIWrappers::Initialize(this);
    // Procedures that the running ones register join this run, so that none is lost.
    for (Integer i = 0; i < FDependenciesInitializeProcs.Count(); ++i)
        FDependenciesInitializeProcs[i]();
    FDependenciesInitializeProcs.Clear();
    Initialized = true;
}

void TORVOCore::Loaded()
{
    if (!Initialized)
        throw Exception(SCoreNotInitialized);
    if (IsLoaded)
        return;
    // Set before the two announcements, so that a listener asking for ORVO_PROP_LOADED in reply
    // already reads true. It also makes a second call do nothing.
    IsLoaded = true;
    CorePropertyChangedInt32(ORVO_PROP_LOADED, -1);
    CoreSendMessage(ORVO_EVENT_LOADED, 0, nullptr);
}

namespace {
// The main form closes as the user's close does, with its questions; a
// refused close keeps the program running and drops what was asked for.
void CloseApplication(bool& ARequested)
{
    // The postponed procedure runs after this function has returned and holds ARequested by
    // reference, so callers must pass a variable that lives on, as both do with the file-level
    // flags.
    ARequested = true;
    TNUXMainThread::RunPostponed([&ARequested] {
        TForm* form = Application ? Application->MainForm() : nullptr;
        if (!form) {
            TNUXAppUtils::PostTerminate();
            return;
        }
        form->Close();
        // An accepted close leaves WM_QUIT in the queue. Without it the close was refused, and a
        // flag left set would restart or shut down at some later, ordinary exit.
        if (!TMessagesHelper::IsInQueue(0, WM_QUIT))
            ARequested = false;
    });
}
} // namespace

void TORVOCore::RestartApplication(const UnicodeString& AParams)
{
    if (!Instance)
        return;
    RestartParams = AParams;
    CloseApplication(RestartRequested);
}

void TORVOCore::ShutdownApplication(TShellShutdownMode AMode)
{
    if (!Instance)
        return;
    // A later request replaces the mode of an earlier one that is still waiting.
    ShutdownMode = AMode;
    CloseApplication(ShutdownRequested);
}

void TORVOCore::CoreMessage(Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT& AResult)
{
    // Answers only the request with parameter 0; other messages leave AResult as it was.
    if (AMessage != ORVO_PROP_LOADED || AParam1 != 0)
        return;
    MessageParamWriteBoolean(AParam2, IsLoaded); // nil or a bad address: nothing written
    AResult = S_OK;
}

void TORVOCore::Finalize()
{
    // Cleared first, so that a nested CoreFinalize does not start this again and unregistering
    // procedures are not run twice.
    Initialized = false;
    TORVOAPIWrappers::Finalize();
    TNUXLocalization::ListenerRemove(MUIService.Get());
    MUIService = nullptr;
    // Last registered goes first. A procedure may unregister others, so the index is checked
    // against the current count: if the third of three removes two entries, index 1 is skipped and
    // index 0 still runs.
    for (Integer i = FDependenciesFinalizeProcs.Count() - 1; i >= 0; --i)
        if (i < FDependenciesFinalizeProcs.Count())
            FDependenciesFinalizeProcs[i]();
    FDependenciesFinalizeProcs.Clear();
    // Only after the finalize procedures, which may still need the settings.
    CoreConfigFinalize();
    TORVOCoreAtom::Deallocate();
    // The settings are closed and the announcement of this instance is withdrawn by now, so the
    // new process does not meet either.
    if (RestartRequested) {
        RestartRequested = false;
        // The program itself with an argument vector, never through a shell.
        ShellOpenEx(WideGetApplicationFileName(), RestartParams);
    }
    if (ShutdownRequested) {
        ShutdownRequested = false;
        ShellShutdown(ShutdownMode);
    }
}

TORVOCore* CoreInstance()
{
    // Created on first use and not yet initialized. A call after CoreFinalize makes a new core,
    // which needs Initialize again.
    if (!Instance)
        Instance = New<TORVOCore>();
    return Instance;
}

void CoreFinalize()
{
    // Runs both as the unit's finalizer and on direct calls. A second run finds no instance and
    // only resets the flags; a core that was never initialized is just freed.
    if (Instance && Initialized)
        Instance->Finalize();
    FreeAndNil(Instance);
    Initialized = false;
    IsLoaded = false;
    ShutdownRequested = false;
}

bool CoreMultiUserMode() { return MultiUserMode; }

UnicodeString CoreHelpFileName()
{
    // Each language can name its own help file; the English one is used when the language has no
    // such entry.
    return CoreConfigGetPath(ORVO_PATH_HELP) + ReadLocalizedString(u"File", u"Help", u"ORVO-en.chm");
}
