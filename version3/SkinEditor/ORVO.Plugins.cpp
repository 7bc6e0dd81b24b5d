/*
 * Runs plug-in libraries and keeps track of what they register with the core. A TORVOPlugin wraps
 * one module, fetches its main interface through an export and passes it a presenter, which stands
 * in for the core and records the plug-in's extensions and services so that Finalize can withdraw
 * them. The manager owns the plug-ins, forwards system notifications to them, and unloads and
 * renames one that throws while handling a notification. A separate single unit passes message
 * calls on to the core's dispatcher and answers two visualization messages itself. The expected
 * order for a plug-in is Initialize, Finalize, then destruction.
 */
#include "version3/SkinEditor/ORVO.Plugins.h"

#include <mutex>

#include "platform/classes/Threads.h"
#include "platform/os/Files.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringUtils.h"
#include "platform/vcl/Dialogs.h"
#include "platform/win/MessageBoxFlags.h"
#include "version3/Bridge/Bridge.Plugins.h"
#include "version3/NUX/NUX.INI.h"
#include "version3/Services/Core/ORVO.Core.Messages.h"
#include "version3/Services/Core/ORVO.Core.Version.h"
#include "version3/Services/Files/ORVO.FileManager.h"

namespace v3 {

IMPLEMENT_CLASS(TORVOPluginPresenter, [](TClassBuilder<TORVOPluginPresenter>& c) {
    c.Implements<INUXLocalizationListener>();
    c.Implements<IORVOCore>();
})
IMPLEMENT_CLASS(TORVOPlugin)
IMPLEMENT_CLASS(TORVOCustomWrappedPlugin)
IMPLEMENT_CLASS(TORVOPluginManager,
                [](TClassBuilder<TORVOPluginManager>& c) { c.Implements<IORVOCoreSystemNotification>(); })
IMPLEMENT_CLASS(TORVOOldCoreUnit, [](TClassBuilder<TORVOOldCoreUnit>& c) {
    c.Implements<IORVOMessageHook>();
    c.Implements<IORVOCoreUnit>();
})

namespace {

constexpr char16_t SLangsFolder[] = u"Langs/";
constexpr char16_t SUnstableSuffix[] = u"_unstable";
// Compared with a message's parameter, whereas the 10 below is a message number; the equal values
// do not clash.
constexpr Integer CommandVisualizationAvailable = 10;
constexpr Cardinal MessageToggleVisualization = 10;
constexpr Cardinal PropertyVisualization = 4121;

bool OnMainThread() { return GetCurrentThreadId() == MainThreadID(); }

// Owned here: made on first use by PluginManager, deleted by SetPluginManager.
TORVOPluginManager* GPluginManager = nullptr;
// A plain pointer that owns nothing; the counted reference below keeps the unit alive.
TORVOOldCoreUnit* GOldCoreUnit = nullptr;
TComPtr<IORVOCoreUnit> GOldCoreUnitReference;

} // namespace

// --- Presenter --------------------------------------------------------------------------

TORVOPluginPresenter::TORVOPluginPresenter(TORVOPlugin* APlugin) : FPlugin(APlugin)
{
    TNUXLocalization::ListenerAdd(this);
}

TORVOPluginPresenter::~TORVOPluginPresenter() { TNUXLocalization::ListenerRemove(this); }

// An interface the presenter lacks is passed on as a request to create an object, so a query here
// may produce something new rather than another view of the presenter.
HRESULT TORVOPluginPresenter::QueryInterface(const TGUID& AIID, void** AObject)
{
    if (GetInterface(AIID, AObject))
        return S_OK;
    return CreateObject(AIID, AObject);
}

// Exceptions are turned into a result code, since the caller is plug-in code behind a binary
// interface.
HRESULT TORVOPluginPresenter::CreateObject(const TGUID& IID, void** AObject)
{
    try {
        return CoreCreateObject(IID, AObject);
    } catch (...) {
        return E_UNEXPECTED;
    }
}

HRESULT TORVOPluginPresenter::GetPath(Integer AKind, UnicodeString& APath)
{
    // Cleared first so that no old text is left in the caller's string when the lookup fails.
    APath.clear();
    try {
        return CoreGetFolder(AKind, APath);
    } catch (...) {
        return E_UNEXPECTED;
    }
}

HRESULT TORVOPluginPresenter::RegisterExtension(const TGUID& AServiceIID, IUnknown* AExtension)
{
    if (!OnMainThread())
        return E_ACCESSDENIED;
    std::lock_guard lock(FLock);
    const HRESULT result = CoreRegisterExtension(AServiceIID, AExtension);
    // Recorded only on S_OK. The service's IID is stored too, because withdrawing the extension
    // needs it and UnregisterExtension is given the object alone.
    if (result == S_OK)
        FExtensions[AExtension] = {AServiceIID, TComPtr<IUnknown>(AExtension)};
    return result;
}

HRESULT TORVOPluginPresenter::RegisterService(IUnknown* AService)
{
    if (!OnMainThread())
        return E_ACCESSDENIED;
    try {
        std::lock_guard lock(FLock);
        // This reference lasts until Finalize or until the core announces that the service is
        // unregistered.
        FServices.emplace_back(AService);
        return CoreRegisterService(AService);
    } catch (...) {
        return E_UNEXPECTED;
    }
}

HRESULT TORVOPluginPresenter::UnregisterExtension(IUnknown* AExtension)
{
    if (!OnMainThread())
        return E_ACCESSDENIED;
    std::lock_guard lock(FLock);
    const auto found = FExtensions.find(AExtension);
    // Either never registered through this presenter or already withdrawn.
    if (found == FExtensions.end())
        return E_HANDLE;
    // Copied out before the erase, which destroys the entry; the copy keeps the extension alive
    // through the core's call.
    const auto [iid, extension] = found->second;
    FExtensions.erase(found);
    return CoreUnregisterExtension(iid, extension.Get());
}

void TORVOPluginPresenter::LoadLocalization()
{
    const UnicodeString folder = ExtractFilePath(FPlugin->FileName()) + SLangsFolder;
    // The folder is looked for once and the answer kept, so a folder created later goes unnoticed
    // by this presenter.
    if (FLangsFolder == TLangsFolder::Unknown)
        FLangsFolder = DirectoryExists(folder) ? TLangsFolder::Yes : TLangsFolder::No;
    if (FLangsFolder == TLangsFolder::No)
        return;
    // The first file that exists is merged and ends the search: the current language, then
    // English, then Russian. With none of them nothing is merged.
    for (const UnicodeString& name : {CurrentLocalization()->GetShortFileName(), UnicodeString(u"English.lng"),
                                      UnicodeString(u"Russian.lng")}) {
        if (name.empty() || !FileExists(folder + name))
            continue;
        TNUXIniFile texts(folder + name, false);
        CurrentLocalization()->Merge(&texts, true);
        return;
    }
}

void TORVOPluginPresenter::Finalize()
{
    std::lock_guard lock(FLock);
    // Virtual files are flushed while the plug-in's extensions and services are still registered.
    if (FileManagerAssigned())
        FileManagerInstance()->VirtualFiles()->Flush();
    // The core may announce each removal while this loop runs. TORVOPlugin::Finalize raises its
    // lock count beforehand, so such a notice does not reach ProcessNotification and erase from
    // the map being walked.
    for (const auto& [key, extension] : FExtensions)
        CoreUnregisterExtension(extension.first, extension.second.Get());
    FExtensions.clear();
    for (const TComPtr<IUnknown>& service : FServices)
        CoreUnregisterService(service.Get());
    FServices.clear();
}

void TORVOPluginPresenter::ProcessNotification(Integer AKind, IUnknown* AData)
{
    // Forgets what the core has already removed, so that Finalize does not withdraw it a second
    // time. AData serves only as a pointer to compare.
    std::lock_guard lock(FLock);
    if (AKind == ORVOSystemNotificationServiceUnregistered)
        std::erase_if(FServices, [AData](const TComPtr<IUnknown>& AService) { return AService.Get() == AData; });
    else if (AKind == ORVOSystemNotificationExtensionUnregistered)
        FExtensions.erase(AData);
}

bool TORVOPluginPresenter::OwnsInterface(IUnknown* AObject)
{
    std::lock_guard lock(FLock);
    return FExtensions.contains(AObject) ||
           std::any_of(FServices.begin(), FServices.end(),
                       [AObject](const TComPtr<IUnknown>& AService) { return AService.Get() == AObject; });
}

// --- Plug-in ----------------------------------------------------------------------------

TORVOPlugin::TORVOPlugin(HMODULE AModule) : FModule(AModule) {}

void TORVOPlugin::AfterConstruction()
{
    // GetHeader throws when the library gives no header, so a plug-in that gets past this point
    // has a main interface until it is finalized.
    TNUXUnknownObject::AfterConstruction();
    FMainInterface = GetHeader();
}

TORVOPlugin::~TORVOPlugin()
{
    // The library's objects go before its code.
    FMainInterface = nullptr;
    FPresenter.reset();
    if (FModule) {
        // A destructor must not let an exception out, so a failure while the library unloads is
        // dropped.
        try {
            FreeLibrary(FModule);
        } catch (...) {
        }
    }
}

// Only looks for the export; the header function is not called.
bool TORVOPlugin::IsSupported(HMODULE AModule) { return GetProcAddress(AModule, ORVOPluginGetHeaderExport); }

TComPtr<IORVOPlugin> TORVOPlugin::GetHeader()
{
    const auto proc = reinterpret_cast<TORVOPluginGetHeaderProc>(FindExport(ORVOPluginGetHeaderExport));
    IORVOPlugin* header = nullptr;
    // A missing export counts as a failure, so both cases end in the same exception below.
    const HRESULT answer = proc ? proc(&header) : E_FAIL;
    TComPtr<IORVOPlugin> result;
    // Adopted before the answer is checked, so a header handed out along with a failure code is
    // still released.
    result.Attach(header);
    if (answer < 0 || !result)
        throw EORVOPluginError(Format(SORVOCannotLoadPlugin, {FileName()}));
    return result;
}

TORVOPluginPresenter* TORVOPlugin::Presenter()
{
    // Created on first need, which may be a notification arriving before Initialize.
    if (!FPresenter)
        FPresenter = std::make_unique<TORVOPluginPresenter>(this);
    return FPresenter.get();
}

void TORVOPlugin::Initialize()
{
    // A second call does nothing, nor does one after Finalize, which drops the main interface for
    // good.
    if (FInitialized || !FMainInterface)
        return;
    FInitialized = FMainInterface->Initialize(Presenter()) >= 0;
}

void TORVOPlugin::Finalize()
{
    if (FInitialized) {
        // While the count is above zero SystemNotification returns at once, which keeps the
        // notices caused by the withdrawals below away from a plug-in that is shutting down.
        ++FLockCount;
        try {
            FInitialized = false;
            // The registrations are withdrawn first, while the plug-in's own code is still running
            // normally.
            Presenter()->Finalize();
            FMainInterface->Finalize();
        } catch (...) {
            --FLockCount;
            // The interface is dropped on failure as well, so the plug-in cannot be initialized
            // again.
            FMainInterface = nullptr;
            throw;
        }
        --FLockCount;
    }
    FMainInterface = nullptr;
}

void TORVOPlugin::SystemNotification(Integer AKind, IUnknown* AData)
{
    if (FLockCount > 0)
        return;
    try {
        // The records are brought up to date before the plug-in hears the news. They are kept even
        // for a plug-in that is not initialized.
        Presenter()->ProcessNotification(AKind, AData);
        if (FInitialized)
            FMainInterface->SystemNotification(AKind, AData);
    } catch (...) {
        // This may destroy the object itself, so no member may be touched afterwards.
        PluginManager()->UnloadUnstable(FileName(), this);
    }
}

const char16_t* TORVOCustomWrappedPlugin::GetInfo(Integer AIndex)
{
    // The pointers lead into this object's own strings and hold only while it lives and the
    // strings are unchanged.
    switch (AIndex) {
    case 0: return FInfoName.c_str();
    case 1: return FInfoAuthor.c_str();
    case 2: return FInfoDescription.c_str();
    case 3: return FInfoFullDescription.c_str();
    default: return nullptr;
    }
}

// --- Manager ----------------------------------------------------------------------------

TORVOPluginManager::TORVOPluginManager() : FInfoCache(std::make_unique<TNUXStringList>())
{
    // Remembered so that the destructor unregisters only what was really registered.
    FRegistered = CoreRegisterService(static_cast<IORVOCoreSystemNotification*>(this)) == S_OK;
    RegisterPluginClass({u"TORVOPlugin", TORVOPlugin::InterfaceVersion()});
}

TORVOPluginManager::~TORVOPluginManager()
{
    // Last in the list goes first. Each plug-in has its own try block, so one that throws does not
    // keep the others from being finalized.
    for (auto plugin = FPlugins.rbegin(); plugin != FPlugins.rend(); ++plugin) {
        try {
            (*plugin)->Finalize();
        } catch (...) {
        }
    }
    // Unregistered before the list is cleared, so that notifications end before the plug-ins are
    // destroyed.
    if (FRegistered)
        CoreUnregisterService(static_cast<IORVOCoreSystemNotification*>(this));
    FPlugins.clear();
}

void TORVOPluginManager::SystemNotification(Integer AKind, IUnknown* AData)
{
    if (AKind <= 0)
        return;
    // A plug-in unloaded on the way leaves the list.
    for (size_t i = 0; i < FPlugins.size(); ++i)
        FPlugins[i]->SystemNotification(AKind, AData);
}

void TORVOPluginManager::UnloadByInterface(IUnknown* AObject)
{
    for (const std::unique_ptr<TORVOPlugin>& plugin : FPlugins)
        if (plugin->Presenter()->OwnsInterface(AObject)) {
            // The walk must end here, because unloading takes an entry out of the list.
            UnloadUnstable(plugin->FileName(), plugin.get());
            return;
        }
}

void TORVOPluginManager::UnloadUnstable(const UnicodeString& AFileName, TORVOPlugin* APlugin)
{
    // The flag stops a second unload from starting inside the first. The name check spares the
    // running program itself, whose file must not be renamed.
    if (FUnloading || SameText(AFileName, GetModuleFileName(0)))
        return;
    FUnloading = true;
    try {
        const auto found = std::find_if(FPlugins.begin(), FPlugins.end(),
                                        [APlugin](const std::unique_ptr<TORVOPlugin>& P) { return P.get() == APlugin; });
        if (found != FPlugins.end()) {
            // Moved out first, so the list no longer holds the plug-in when its destructor runs
            // and code called from there does not find it.
            std::unique_ptr<TORVOPlugin> plugin = std::move(*found);
            FPlugins.erase(found);
            try {
                plugin.reset();
            } catch (...) {
            }
        }
        // Follows the unloading, once the plug-in has let go of its library. "a.dll" becomes
        // "a.dll_unstable"; this happens even when no plug-in in the list matched.
        RenameFile(AFileName, AFileName + SUnstableSuffix);
    } catch (...) {
    }
    // The flag stays set while the message is open, so another failure in that time does not start
    // a nested unload. It is cleared whether or not the message throws.
    try {
        ShowUnstableMessage(Format(SORVOPluginUnstable, {ExtractFileName(AFileName)}));
    } catch (...) {
        FUnloading = false;
        throw;
    }
    FUnloading = false;
}

void TORVOPluginManager::ShowUnstableMessage(const UnicodeString& AText)
{
    MessageBoxW(0, AText, SORVOPluginsManager, MB_ICONERROR | MB_OK);
}

TORVOPluginManager* PluginManager()
{
    if (!GPluginManager)
        GPluginManager = new TORVOPluginManager();
    return GPluginManager;
}

void RegisterOldVisualPluginClasses()
{
    // Adds the classes the bridge lists to the one the manager's constructor registers.
    for (const TBridgePluginClass& pluginClass : OldVisualPluginClasses())
        PluginManager()->RegisterPluginClass({pluginClass.Name, pluginClass.InterfaceVersion});
}

void SetPluginManager(TORVOPluginManager* AManager)
{
    // Takes ownership of the new manager. The old one is still the global one while its destructor
    // finalizes the plug-ins, so a call to PluginManager from there does not create another.
    delete GPluginManager;
    GPluginManager = AManager;
}

const TUnit ORVOPluginsUnit{"ORVO.Plugins", nullptr, [] {
                                // The manager goes first, so plug-ins can still reach the old core
                                // unit while they are finalized.
                                SetPluginManager(nullptr);
                                TORVOOldCoreUnit::Unregister();
                            }};

// --- Old core unit ----------------------------------------------------------------------

TORVOOldCoreUnit::TORVOOldCoreUnit()
{
    GOldCoreUnit = this;
    if (IORVOServiceMessageDispatcher* dispatcher = CoreDispatcher())
        FHooked = dispatcher->Hook(this) == S_OK;
}

TORVOOldCoreUnit::~TORVOOldCoreUnit()
{
    // Only the instance the pointer names may clear it; a newer one would have replaced it.
    if (GOldCoreUnit == this)
        GOldCoreUnit = nullptr;
}

TComPtr<IORVOCoreUnit> TORVOOldCoreUnit::GetInstance()
{
    if (!GOldCoreUnitReference)
        GOldCoreUnitReference = TComPtr<IORVOCoreUnit>(New<TORVOOldCoreUnit>());
    return GOldCoreUnitReference;
}

void TORVOOldCoreUnit::Unregister()
{
    // A second call finds the flag cleared and does not unhook again.
    if (GOldCoreUnit && GOldCoreUnit->FHooked) {
        // The dispatcher's reference goes with the hook.
        GOldCoreUnit->FHooked = false;
        if (IORVOServiceMessageDispatcher* dispatcher = CoreDispatcher())
            dispatcher->Unhook(GOldCoreUnit);
    }
    // Released last, so the unit outlives the unhooking. If others still hold it, it lives on
    // without receiving messages.
    GOldCoreUnitReference = nullptr;
}

HRESULT TORVOOldCoreUnit::QueryInterface(const TGUID& AIID, void** AObject)
{
    // The unit's own interfaces win; after them the first service in the list that knows the
    // interface answers.
    if (TInterfacedObject::QueryInterface(AIID, AObject) == S_OK)
        return S_OK;
    for (const TComPtr<IUnknown>& service : FServices)
        if (service->QueryInterface(AIID, AObject) == S_OK)
            return S_OK;
    return E_NOINTERFACE;
}

HRESULT TORVOOldCoreUnit::GetVersionInfo(TORVOCoreUnitVersionInfo* AInfo)
{
    try {
        *AInfo = {CoreVersion, CoreBuild, CoreBuildDate, CoreBuildState};
        return S_OK;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

HRESULT TORVOOldCoreUnit::MessageHook(IORVOMessageHook* AHook)
{
    IORVOServiceMessageDispatcher* dispatcher = CoreDispatcher();
    // Without a dispatcher hooking and unhooking report E_UNEXPECTED, while registering a message
    // yields 0.
    return dispatcher ? dispatcher->Hook(AHook) : E_UNEXPECTED;
}

Cardinal TORVOOldCoreUnit::MessageRegister(const char16_t* AName)
{
    IORVOServiceMessageDispatcher* dispatcher = CoreDispatcher();
    return dispatcher ? dispatcher->New(AName) : 0;
}

HRESULT TORVOOldCoreUnit::MessageSend(Cardinal AMessage, Integer AParam1, void* AParam2)
{
    return CoreSendMessage(AMessage, AParam1, AParam2);
}

HRESULT TORVOOldCoreUnit::MessageUnhook(IORVOMessageHook* AHook)
{
    IORVOServiceMessageDispatcher* dispatcher = CoreDispatcher();
    return dispatcher ? dispatcher->Unhook(AHook) : E_UNEXPECTED;
}

void TORVOOldCoreUnit::CoreMessage(Cardinal AMessage, Integer AParam1, void*, HRESULT& AResult)
{
    // Any other message leaves AResult as it came in, so the answer of another hook is not
    // overwritten.
    if (AMessage == CoreCommandCanExecute && AParam1 == CommandVisualizationAvailable)
        AResult = S_OK;
    else if (AMessage == MessageToggleVisualization)
        AResult = CorePropertyToggle(PropertyVisualization) ? S_OK : E_NOTIMPL;
}

} // namespace v3
