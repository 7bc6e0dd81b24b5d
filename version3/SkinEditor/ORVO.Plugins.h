#pragma once
// The preview's plug-in host: a plug-in object over a library (none for the
// built-in visualization), the presenter through which a plug-in sees the
// core and which undoes its registrations, the manager that keeps the
// plug-in classes and unloads a plug-in that fails, the base of plug-ins of
// the older interface, and the core unit those get. This program loads no
// plug-in libraries, so the manager's list of loaded plug-ins stays empty.
#include <map>
#include <memory>
#include <vector>

#include "platform/classes/Object.h"
#include "platform/os/Modules.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Unknown.h"
#include "version3/Bridge/Bridge.Core.h"
#include "version3/NUX/NUX.Classes.h"
#include "version3/NUX/NUX.MUI.h"
#include "version3/NUX/NUX.Threading.h"

namespace v3 {

DECLARE_EXCEPTION(EORVOPluginError, Exception);
inline constexpr const char16_t* SORVOCannotLoadPlugin = u"Cannot load plugin \"%s\"";
inline constexpr const char16_t* SORVOPluginUnstable =
    u"Plugin \"%s\" raise exception and will be automatically unload! We do not recommend you using this version "
    u"of the plugin for stability reasons!";
inline constexpr const char16_t* SORVOPluginsManager = u"Plugins Manager";

inline constexpr Integer ORVOPluginInterfaceVersion = 3600;
inline constexpr const char* ORVOPluginGetHeaderExport = "ORVOPluginGetHeader";
inline constexpr Integer ORVOPluginCategoryVisual = 4;
// System notifications: a service or an extension left the core.
inline constexpr Integer ORVOSystemNotificationServiceUnregistered = 2;
inline constexpr Integer ORVOSystemNotificationExtensionUnregistered = 3;

// What the presenter offers a plug-in in place of the core.
struct IORVOCore : virtual IUnknown {
    DECLARE_INTERFACE(IORVOCore, IUnknown, "{4F52564F-436F-7265-0000-000000000000}")
    virtual HRESULT CreateObject(const TGUID& IID, void** AObject) = 0;
    virtual HRESULT GetPath(Integer AKind, UnicodeString& APath) = 0;
    virtual HRESULT RegisterExtension(const TGUID& AServiceIID, IUnknown* AExtension) = 0;
    virtual HRESULT RegisterService(IUnknown* AService) = 0;
    virtual HRESULT UnregisterExtension(IUnknown* AExtension) = 0;
};

// A plug-in's main interface. It has no identifier: the host only gets it
// from the library's export or from the plug-in object itself.
struct IORVOPlugin : virtual IUnknown {
    // UTF-16 text or nil; 0 name, 1 author, 2 short, 3 full description.
    virtual const char16_t* GetInfo(Integer AIndex) = 0;
    virtual Integer GetCategories() = 0;
    virtual HRESULT Initialize(IORVOCore* ACore) = 0;
    virtual HRESULT Finalize() = 0;
    virtual void SystemNotification(Integer AKind, IUnknown* AData) = 0;
};
using TORVOPluginGetHeaderProc = HRESULT (*)(IORVOPlugin** AHeader);

struct IORVOCoreSystemNotification : virtual IUnknown {
    // The core's identifier and slot: the core tells its services this way.
    DECLARE_INTERFACE(IORVOCoreSystemNotification, IUnknown, "{72F3D43A-D4BB-45F8-8B62-7EA1290FB762}")
    virtual void SystemNotification(Integer AKind, IUnknown* AData) = 0;
};

class TORVOPlugin;

// Stands for the core before one plug-in and remembers what the plug-in
// registered, so that finalizing it takes everything back.
class TORVOPluginPresenter : public TNUXUnknownObject,
                             public virtual INUXLocalizationListener,
                             public virtual IORVOCore {
    DECLARE_CLASS(TORVOPluginPresenter, TNUXUnknownObject)
public:
    explicit TORVOPluginPresenter(TORVOPlugin* APlugin);
    ~TORVOPluginPresenter() override;

    // The presenter's own interfaces first, then the core's objects.
    HRESULT QueryInterface(const TGUID& AIID, void** AObject) override;

    HRESULT CreateObject(const TGUID& IID, void** AObject) override;
    HRESULT GetPath(Integer AKind, UnicodeString& APath) override;
    // The registrations answer E_ACCESSDENIED off the main thread.
    HRESULT RegisterExtension(const TGUID& AServiceIID, IUnknown* AExtension) override;
    HRESULT RegisterService(IUnknown* AService) override;
    // E_HANDLE for an extension this plug-in did not register.
    HRESULT UnregisterExtension(IUnknown* AExtension) override;

    void LangChanged() override {}
    // Merges the plug-in's own language file, when it has a "Langs" folder.
    void LangInitialize() override { LoadLocalization(); }
    void LoadLocalization();

    // Takes back every extension and service the plug-in registered.
    void Finalize();
    // Forgets a service (kind 2) or an extension (kind 3) the core dropped.
    void ProcessNotification(Integer AKind, IUnknown* AData);
    bool OwnsInterface(IUnknown* AObject);

private:
    TORVOPlugin* FPlugin;
    std::map<IUnknown*, std::pair<TGUID, TComPtr<IUnknown>>> FExtensions;
    std::vector<TComPtr<IUnknown>> FServices;
    enum class TLangsFolder { Unknown, No, Yes } FLangsFolder = TLangsFolder::Unknown;
    TNUXCriticalSection FLock;
};

class TORVOPlugin : public TNUXUnknownObject {
    DECLARE_CLASS(TORVOPlugin, TNUXUnknownObject)
public:
    // Keeps the library, which is freed with the object; 0 for a plug-in
    // without one.
    explicit TORVOPlugin(HMODULE AModule);
    // Asks for the main interface; raises EORVOPluginError.
    void AfterConstruction() override;
    ~TORVOPlugin() override;

    // Whether the library exports "ORVOPluginGetHeader".
    static bool IsSupported(HMODULE AModule);
    static constexpr Integer InterfaceVersion() { return ORVOPluginInterfaceVersion; }

    // Once; the presenter stands for the core.
    void Initialize();
    // The presenter's and the plug-in's finalization, then the main interface
    // is released; notifications that arrive meanwhile are ignored.
    void Finalize();
    // A plug-in that fails here is unloaded as unstable.
    void SystemNotification(Integer AKind, IUnknown* AData);

    // The library's file; the program's own without one.
    UnicodeString FileName() const { return GetModuleFileName(FModule); }
    bool Initialized() const { return FInitialized; }
    HMODULE Module() const { return FModule; }
    IORVOPlugin* MainInterface() const { return FMainInterface.Get(); }
    TORVOPluginPresenter* Presenter();

protected:
    // The library's export; raises EORVOPluginError.
    virtual TComPtr<IORVOPlugin> GetHeader();
    void ReleaseMainInterface() { FMainInterface = nullptr; }
    virtual void* FindExport(const char* AName) const { return GetProcAddress(FModule, AName); }

private:
    HMODULE FModule;
    TComPtr<IORVOPlugin> FMainInterface;
    bool FInitialized = false;
    Integer FLockCount = 0;
    std::unique_ptr<TORVOPluginPresenter> FPresenter;
};

// A plug-in of the older interface generation: it is its own main
// interface and needs no library.
class TORVOCustomWrappedPlugin : public TORVOPlugin, public virtual IORVOPlugin {
    DECLARE_CLASS(TORVOCustomWrappedPlugin, TORVOPlugin)
public:
    explicit TORVOCustomWrappedPlugin(HMODULE AModule = 0) : TORVOPlugin(AModule) {}
    // Its main interface is itself: released while that part still exists.
    ~TORVOCustomWrappedPlugin() override { ReleaseMainInterface(); }

    const char16_t* GetInfo(Integer AIndex) override;
    Integer GetCategories() override = 0;
    HRESULT Initialize(IORVOCore*) override { return S_OK; }
    HRESULT Finalize() override { return S_OK; }
    void SystemNotification(Integer, IUnknown*) override {}

    // The plug-in object's own operations, which the interface's hide.
    void InitializePlugin() { TORVOPlugin::Initialize(); }
    void FinalizePlugin() { TORVOPlugin::Finalize(); }

protected:
    TComPtr<IORVOPlugin> GetHeader() override { return TComPtr<IORVOPlugin>(this); }

    UnicodeString FInfoName;
    UnicodeString FInfoAuthor;
    UnicodeString FInfoDescription;
    UnicodeString FInfoFullDescription;
};

// A plug-in class as the manager keeps it.
struct TORVOPluginType {
    const char16_t* Name;
    Integer InterfaceVersion;
};

class TORVOPluginManager : public TNUXUnknownObject, public virtual IORVOCoreSystemNotification {
    DECLARE_CLASS(TORVOPluginManager, TNUXUnknownObject)
public:
    // Registers itself with the core and registers TORVOPlugin.
    TORVOPluginManager();
    // Finalizes the plug-ins from the last to the first.
    ~TORVOPluginManager() override;

    void RegisterPluginClass(const TORVOPluginType& AType) { FClasses.push_back(AType); }
    const std::vector<TORVOPluginType>& PluginClasses() const { return FClasses; }
    TNUXStringList* InfoCache() const { return FInfoCache.get(); }
    const std::vector<std::unique_ptr<TORVOPlugin>>& Plugins() const { return FPlugins; }

    // Kinds above 0 go to every loaded plug-in in order.
    void SystemNotification(Integer AKind, IUnknown* AData) override;
    // Unloads the plug-in whose presenter owns the object, if any.
    void UnloadByInterface(IUnknown* AObject);
    // Frees the plug-in, renames its file so it is not taken again and tells
    // the user; never for the program's own file, never while unloading.
    void UnloadUnstable(const UnicodeString& AFileName, TORVOPlugin* APlugin);

protected:
    void AddPlugin(std::unique_ptr<TORVOPlugin> APlugin) { FPlugins.push_back(std::move(APlugin)); }
    virtual void ShowUnstableMessage(const UnicodeString& AText);

private:
    std::unique_ptr<TNUXStringList> FInfoCache;
    std::vector<std::unique_ptr<TORVOPlugin>> FPlugins;
    std::vector<TORVOPluginType> FClasses;
    bool FUnloading = false;
    bool FRegistered = false;
};

// The process's manager: created on first use, freed by ORVOPluginsUnit.
TORVOPluginManager* PluginManager();
// At program start: the older interfaces' visual plug-in classes after
// TORVOPlugin.
void RegisterOldVisualPluginClasses();
// For tests: a manager of a subclass in place of the process's; nil frees it.
void SetPluginManager(TORVOPluginManager* AManager);
extern const TUnit ORVOPluginsUnit;

struct TORVOCoreUnitVersionInfo {
    Integer Version;
    Integer Build;
    Cardinal BuildDate;
    const char16_t* State;
};

// The core as plug-ins of the older interface reach it.
struct IORVOCoreUnit : virtual IUnknown {
    DECLARE_INTERFACE(IORVOCoreUnit, IUnknown, "{4F52564F-436F-7265-556E-697400000000}")
    virtual HRESULT GetVersionInfo(TORVOCoreUnitVersionInfo* AInfo) = 0;
    virtual HRESULT MessageHook(IORVOMessageHook* AHook) = 0;
    virtual Cardinal MessageRegister(const char16_t* AName) = 0;
    virtual HRESULT MessageSend(Cardinal AMessage, Integer AParam1, void* AParam2) = 0;
    virtual HRESULT MessageUnhook(IORVOMessageHook* AHook) = 0;
};

// One per process, hooked into the core's dispatcher while it lives.
// Over this generation's interfaced object, message hook and service list; version 4 keeps its own.
class TORVOOldCoreUnit : public TInterfacedObject, public virtual IORVOMessageHook, public virtual IORVOCoreUnit {
    DECLARE_CLASS(TORVOOldCoreUnit, TInterfacedObject)
public:
    TORVOOldCoreUnit();
    ~TORVOOldCoreUnit() override;

    // Created on first use.
    static TComPtr<IORVOCoreUnit> GetInstance();
    // Drops the process's reference.
    static void Unregister();

    // Its own interfaces, then the first registered service that answers.
    HRESULT QueryInterface(const TGUID& AIID, void** AObject) override;

    HRESULT GetVersionInfo(TORVOCoreUnitVersionInfo* AInfo) override;
    HRESULT MessageHook(IORVOMessageHook* AHook) override;
    Cardinal MessageRegister(const char16_t* AName) override;
    HRESULT MessageSend(Cardinal AMessage, Integer AParam1, void* AParam2) override;
    HRESULT MessageUnhook(IORVOMessageHook* AHook) override;
    // Command 10 is available; message 10 toggles property 4121.
    void CoreMessage(Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT& AResult) override;

private:
    std::vector<TComPtr<IUnknown>> FServices;
    bool FHooked = false;
};

} // namespace v3
