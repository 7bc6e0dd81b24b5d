#pragma once
// The host's object for one plug-in: its library (none for built-in ones)
// and its header, initialized with a presenter that stands for the core;
// the base of plug-ins that serve as their own header; and the unit that
// older visual plug-ins get instead of the core.
#include <vector>

#include "Core/ORVO.Core.h"
#include "Core/ORVO.Plugins.Types.h"
#include "platform/os/Modules.h"
#include "platform/rtl/Exceptions.h"
#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Set.h"

DECLARE_EXCEPTION(EORVOPluginError, Exception);
inline constexpr const char16_t* SORVOCannotLoadPlugin = u"Cannot load plugin \"%s\"";

DECLARE_ENUM(TORVOPluginCategory, opcAddon, opcDecoder, opcVisual, opcDSP)
using TORVOPluginCategories = TSet<TORVOPluginCategory>;

class TORVOPluginCategoriesHelper {
public:
    TORVOPluginCategoriesHelper() = delete;
    // Bits 1, 2, 4, 8 in the members' order.
    static TORVOPluginCategories FromInteger(Integer AValue);
    static Integer ToInteger(TORVOPluginCategories ACategories);
};

class TORVOPlugin;
class TORVOPluginPresenter;

// What the manager knows of a plug-in class: its interface version, whether
// a library speaks its interface, and how to make one for a library.
struct TORVOPluginType {
    const char16_t* Name;
    Integer InterfaceVersion;
    bool (*IsSupported)(HMODULE AHandle);
    TORVOPlugin* (*Create)(HMODULE AHandle);
};

class TORVOPlugin : public TNUXUnknownObject {
    DECLARE_CLASS(TORVOPlugin, TNUXUnknownObject)
public:
    // Keeps the library; it is freed with the object.
    explicit TORVOPlugin(HMODULE AHandle);
    // Takes the header; a failure leaves the library to the caller.
    void AfterConstruction() override;
    void BeforeDestruction() override;
    ~TORVOPlugin() override;

    // Version 3600: libraries that export "ORVOPluginGetHeader".
    static const TORVOPluginType& Type();

    // Once; the presenter stands for the core.
    void Initialize();
    void Finalize();
    void SystemNotification(Integer AID, IUnknown* AData);
    bool CanShowDialog();
    bool ShowDialog(HWND AOwnerWindow);

    bool Enabled() const;
    void SetEnabled(bool AValue);
    // The library's file; the program's own for built-in plug-ins.
    UnicodeString FileName() const;
    // FileName's folder with a trailing delimiter.
    UnicodeString WorkPath() const;
    // FileName without its folder.
    UnicodeString ID() const;
    UnicodeString Author() { return GetInfoText(ORVO_PLUGIN_INFO_AUTHOR); }
    UnicodeString Name() { return GetInfoText(ORVO_PLUGIN_INFO_NAME); }
    UnicodeString ShortDescription() { return GetInfoText(ORVO_PLUGIN_INFO_DESCRIPTION); }
    UnicodeString FullDescription() { return GetInfoText(ORVO_PLUGIN_INFO_FULLDESCRIPTION); }
    // An empty set reads as an add-on.
    TORVOPluginCategories Categories();

    bool Initialized() const { return FInitialized; }
    HMODULE LibraryHandle() const { return FLibraryHandle; }
    IORVOPlugin* Header() const { return FHeader.Get(); }
    TORVOPluginPresenter* Presenter();
    // Asks the manager to unload this plug-in.
    void ReportFailure();

protected:
    // The library's "ORVOPluginGetHeader"; raises EORVOPluginError.
    virtual TComPtr<IORVOPlugin> GetHeader();
    // Nil or a failing text reads as empty.
    UnicodeString GetInfoText(Integer AIndex);

    TComPtr<IORVOPlugin> FHeader;
    bool FInitialized = false;
    HMODULE FLibraryHandle;
    Integer FLockCount = 0;
    TORVOPluginPresenter* FPresenter = nullptr;
};

// A plug-in that is its own header: no library is needed.
class TORVOCustomWrappedPlugin : public TORVOPlugin, public virtual IORVOPlugin {
    DECLARE_CLASS(TORVOCustomWrappedPlugin, TORVOPlugin)
public:
    using TORVOPlugin::TORVOPlugin;

    const char16_t* GetInfo(Integer AIndex) override;
    Integer GetCategories() override = 0;
    HRESULT Initialize(IORVOCore*) override { return S_OK; }
    HRESULT Finalize() override { return S_OK; }
    void SystemNotification(Integer, IUnknown*) override {}

    // The plug-in object's own operations, by their names there.
    void InitializePlugin() { TORVOPlugin::Initialize(); }
    void FinalizePlugin() { TORVOPlugin::Finalize(); }

protected:
    TComPtr<IORVOPlugin> GetHeader() override;

    UnicodeString FInfoName;
    UnicodeString FInfoAuthor;
    UnicodeString FInfoDescription;
    UnicodeString FInfoDescription2;
};

// The core as version 3 visual plug-ins see it; one instance, hooked into
// the core's dispatcher.
// Over this generation's interfaced object, message hook and service list; version 3 keeps its own.
class TORVOOldCoreUnit : public TNUXInterfacedObject, public virtual IORVOMessageHook, public virtual IORVOCoreUnit {
    DECLARE_CLASS(TORVOOldCoreUnit, TNUXInterfacedObject)
public:
    TORVOOldCoreUnit();
    void BeforeDestruction() override;

    // Created on first use.
    static IORVOCoreUnit* GetInstance();
    static void ServiceRegister(IUnknown* AIntf);
    static void ServiceUnregister(IUnknown* AIntf);
    // Drops the global reference.
    static void Unregister();

    // Its own interfaces, then the first registered service that answers.
    HRESULT QueryInterface(const TGUID& AIID, void** AObj) override;

    HRESULT GetVersionInfo(TORVOCoreUnitVersionInfo* AInfo) override;
    HRESULT MessageHook(IORVOMessageHook* AHook) override;
    Cardinal MessageRegister(const char16_t* AName) override;
    HRESULT MessageSend(Cardinal AMessage, Integer AParam1, void* AParam2) override;
    HRESULT MessageUnhook(IORVOMessageHook* AHook) override;
    void CoreMessage(Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT& AResult) override;

private:
    std::vector<TComPtr<IUnknown>> FServices;
    bool FHooked = false;
};
