/*
 * Runs a plug-in from a loaded library to its unloading, and gives older visual plug-ins a
 * substitute for the core. The header is taken right after construction, Initialize hands it the
 * presenter, notifications and dialogs go through it, and Finalize drops it for good before the
 * destructor frees the library. Whether a plug-in is enabled is kept in the manager's list, not in
 * the object. The old core unit is a separate global object that passes messages to the core's
 * dispatcher and lends out registered services.
 */
#include "Core/ORVO.Plugins.h"

#include <dlfcn.h>
#include <link.h>

#include "Core/ORVO.Core.Version.h"
#include "Core/ORVO.Plugins.Manager.h"
#include "Core/ORVO.Plugins.Presenter.h"
#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "platform/os/Files.h"
#include "platform/rtl/Format.h"

IMPLEMENT_CLASS(TORVOPlugin)
IMPLEMENT_CLASS(TORVOCustomWrappedPlugin)
IMPLEMENT_CLASS(TORVOOldCoreUnit, [](TClassBuilder<TORVOOldCoreUnit>& c) {
    c.Implements<IORVOMessageHook>();
    c.Implements<IORVOCoreUnit>();
})

namespace {
// Null until GetInstance first runs and again after Unregister; ServiceUnregister then has nothing
// to do.
TComPtr<TORVOOldCoreUnit> GOldCoreUnit;

// The path the loader opened the library by.
UnicodeString PluginModuleFileName(HMODULE AHandle)
{
    // The loader owns l_name, so the caller gets a converted string. A zero handle or a failed
    // dlinfo gives an empty path, not an error.
    link_map* map = nullptr;
    if (AHandle && dlinfo(reinterpret_cast<void*>(AHandle), RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name)
        return Utf8ToString(map->l_name);
    return {};
}
} // namespace

// --- Categories -----------------------------------------------------------------

TORVOPluginCategories TORVOPluginCategoriesHelper::FromInteger(Integer AValue)
{
    TORVOPluginCategories result;
    // Bits above opcDSP are ignored: 5 is 1 + 4 and gives opcAddon and opcVisual, while 16 gives
    // an empty set.
    for (Integer i = 0; i <= Integer(opcDSP); ++i)
        if (AValue & (1 << i))
            result.Include(TORVOPluginCategory(i));
    return result;
}

Integer TORVOPluginCategoriesHelper::ToInteger(TORVOPluginCategories ACategories)
{
    Integer result = 0;
    // A set of opcDecoder and opcDSP gives 2 + 8 = 10. Both loops end at opcDSP, so a category
    // added after it needs both bounds moved.
    for (Integer i = 0; i <= Integer(opcDSP); ++i)
        if (ACategories.Contains(TORVOPluginCategory(i)))
            result |= 1 << i;
    return result;
}

// --- TORVOPlugin ----------------------------------------------------------------

TORVOPlugin::TORVOPlugin(HMODULE AHandle) : FLibraryHandle(AHandle) {}

void TORVOPlugin::AfterConstruction()
{
    TNUXUnknownObject::AfterConstruction();
    try {
        // GetHeader is virtual and can't be called from the constructor, where the override of a
        // derived class would not be reached yet.
        FHeader = GetHeader();
    } catch (...) {
        // Whoever loaded the library frees it.
        FLibraryHandle = 0;
        // The destructor now skips FreeLibrary, so the library isn't freed twice.
        throw;
    }
}

void TORVOPlugin::BeforeDestruction()
{
    // Runs while the object is still whole, so a wrapped plug-in's overrides can still be called,
    // and FHeader is released while the library's code is still loaded.
    Finalize();
    TNUXUnknownObject::BeforeDestruction();
}

TORVOPlugin::~TORVOPlugin()
{
    // The presenter may hold the library's objects.
    FreeAndNil(FPresenter);
    if (FLibraryHandle) {
        // Destructors are noexcept by default, so an exception leaving this one would end the
        // program.
        try {
            FreeLibrary(FLibraryHandle);
        } catch (...) {
        }
    }
}

const TORVOPluginType& TORVOPlugin::Type()
{
    // Built on the first call. IsSupported only looks the export up without calling it, so a
    // library can pass this check and still fail in GetHeader.
    static const TORVOPluginType type{
        u"TORVOPlugin", 3600,
        [](HMODULE AHandle) { return GetProcAddress(AHandle, ORVOPluginGetHeaderExport) != nullptr; },
        [](HMODULE AHandle) -> TORVOPlugin* { return New<TORVOPlugin>(AHandle); }};
    return type;
}

TComPtr<IORVOPlugin> TORVOPlugin::GetHeader()
{
    TComPtr<IORVOPlugin> header;
    auto proc = reinterpret_cast<TORVOPluginGetHeaderProc>(GetProcAddress(FLibraryHandle, ORVOPluginGetHeaderExport));
    IORVOPlugin* p = nullptr;
    // A missing export, a failing result and a success that leaves the pointer null all end in the
    // same error.
    if (!proc || Failed(proc(&p)) || !p)
        throw EORVOPluginError(Format(SORVOCannotLoadPlugin, {FileName()}));
    // Attach takes over the reference the library handed out; one more would keep the header alive
    // past Finalize.
    header.Attach(p);
    return header;
}

TORVOPluginPresenter* TORVOPlugin::Presenter()
{
    if (!FPresenter)
        FPresenter = New<TORVOPluginPresenter>(this);
    return FPresenter;
}

void TORVOPlugin::Initialize()
{
    // A call after Finalize does nothing either: FHeader is then null, and only AfterConstruction
    // sets it.
    if (FInitialized || !FHeader)
        return;
    // While the count is above zero SystemNotification returns at once, so a plug-in gets no
    // notifications in the middle of its own start.
    ++FLockCount;
    bool raised = false;
    try {
        Presenter()->LoadLocalization();
        if (Succeeded(FHeader->Initialize(static_cast<IORVOCore*>(Presenter()))))
            FInitialized = true;
        else
            Presenter()->Finalize();
    } catch (...) {
        // Kept as a flag so that the presenter is finalized and the lock count restored first; the
        // caller then gets EAbort in place of the original error.
        raised = true;
        try {
            Presenter()->Finalize();
        } catch (...) {
        }
    }
    if (!raised)
        SetEnabled(true);
    --FLockCount;
    if (raised)
        throw EAbort(u"");
}

void TORVOPlugin::Finalize()
{
    if (FInitialized) {
        ++FLockCount;
        // Cleared before the calls below, so the dialog methods already see the plug-in as stopped
        // while it shuts down.
        FInitialized = false;
        try {
            Presenter()->Finalize();
            FHeader->Finalize();
        } catch (...) {
            --FLockCount;
            FHeader = nullptr;
            throw;
        }
        --FLockCount;
    }
    FHeader = nullptr;
}

void TORVOPlugin::SystemNotification(Integer AID, IUnknown* AData)
{
    if (FLockCount > 0)
        return;
    try {
        // The presenter gets the notification even when the header was not initialized.
        Presenter()->ProcessSystemNotification(AID, AData);
        if (FInitialized && FHeader)
            FHeader->SystemNotification(AID, AData);
    } catch (...) {
        ReportFailure();
    }
}

bool TORVOPlugin::CanShowDialog()
{
    if (!FInitialized || !FHeader)
        return false;
    try {
        TComPtr<IORVOExternalOptionsDialog> dialog;
        return Supports(FHeader.Get(), dialog);
    } catch (...) {
        ReportFailure();
        return false;
    }
}

bool TORVOPlugin::ShowDialog(HWND AOwnerWindow)
{
    if (!FInitialized || !FHeader)
        return false;
    try {
        TComPtr<IORVOExternalOptionsDialog> dialog;
        // The dialog is optional: a header without this interface gives false and reports no
        // failure, while an exception does report one.
        if (!Supports(FHeader.Get(), dialog))
            return false;
        dialog->Show(AOwnerWindow);
        return true;
    } catch (...) {
        ReportFailure();
        return false;
    }
}

bool TORVOPlugin::Enabled() const
{
    TORVOPluginManager* manager = TORVOPluginManager::Instance();
    return !manager || manager->DisabledPlugins()->IndexOf(ID()) < 0;
}

void TORVOPlugin::SetEnabled(bool AValue)
{
    // Without a manager Enabled is true, so SetEnabled(true) from Initialize returns here before a
    // manager is needed.
    if (AValue == Enabled())
        return;
    TORVOPluginManager* manager = PluginManager();
    if (AValue)
        manager->DisabledPlugins()->Remove(ID());
    else {
        // The cache is keyed by the full path, the disabled list by the bare file name, so the
        // list doesn't depend on the folder.
        manager->InfoCache()->Add(FileName(), this);
        manager->DisabledPlugins()->Add(ID());
    }
}

UnicodeString TORVOPlugin::FileName() const
{
    return FLibraryHandle ? PluginModuleFileName(FLibraryHandle) : WideGetApplicationFileName();
}

UnicodeString TORVOPlugin::WorkPath() const { return IncludeTrailingPathDelimiter(ExtractFileDir(FileName())); }

UnicodeString TORVOPlugin::ID() const { return ExtractFileName(FileName()); }

TORVOPluginCategories TORVOPlugin::Categories()
{
    Integer bits = 0;
    try {
        if (FHeader)
            bits = FHeader->GetCategories();
    } catch (...) {
        bits = 0;
    }
    TORVOPluginCategories result = TORVOPluginCategoriesHelper::FromInteger(bits);
    // Covers a missing header, a failing GetCategories and a value with no known bits, such as 16.
    if (result.Empty())
        result.Include(opcAddon);
    return result;
}

UnicodeString TORVOPlugin::GetInfoText(Integer AIndex)
{
    try {
        if (const char16_t* text = FHeader ? FHeader->GetInfo(AIndex) : nullptr)
            return text;
    } catch (...) {
    }
    return {};
}

void TORVOPlugin::ReportFailure() { PluginManager()->ProcessFailure(FileName(), this); }

// --- TORVOCustomWrappedPlugin ---------------------------------------------------

TComPtr<IORVOPlugin> TORVOCustomWrappedPlugin::GetHeader() { return TComPtr<IORVOPlugin>(static_cast<IORVOPlugin*>(this)); }

const char16_t* TORVOCustomWrappedPlugin::GetInfo(Integer AIndex)
{
    // The pointers refer to this object's own strings and hold only until a string changes or the
    // object is destroyed.
    switch (AIndex) {
    case ORVO_PLUGIN_INFO_NAME: return FInfoName.c_str();
    case ORVO_PLUGIN_INFO_AUTHOR: return FInfoAuthor.c_str();
    case ORVO_PLUGIN_INFO_DESCRIPTION: return FInfoDescription.c_str();
    case ORVO_PLUGIN_INFO_FULLDESCRIPTION: return FInfoDescription2.c_str();
    default: return nullptr;
    }
}

// --- TORVOOldCoreUnit -----------------------------------------------------------

TORVOOldCoreUnit::TORVOOldCoreUnit()
{
    if (TORVOCore* core = CoreInstance()) {
        // Without a core FHooked stays false, and Unregister then skips the unhooking.
        core->Dispatcher()->Hook(this);
        FHooked = true;
    }
}

// Freed while hooked only by the dispatcher's own last release.
void TORVOOldCoreUnit::BeforeDestruction() { TNUXInterfacedObject::BeforeDestruction(); }

IORVOCoreUnit* TORVOOldCoreUnit::GetInstance()
{
    if (!GOldCoreUnit)
        GOldCoreUnit = TComPtr<TORVOOldCoreUnit>(New<TORVOOldCoreUnit>());
    // The caller gets no reference of its own; GOldCoreUnit keeps the unit alive.
    return GOldCoreUnit.Get();
}

void TORVOOldCoreUnit::ServiceRegister(IUnknown* AIntf)
{
    GetInstance();
    // Duplicates aren't checked: an interface registered twice needs two ServiceUnregister calls.
    GOldCoreUnit->FServices.emplace_back(AIntf);
}

void TORVOOldCoreUnit::ServiceUnregister(IUnknown* AIntf)
{
    if (!GOldCoreUnit)
        return;
    auto& services = GOldCoreUnit->FServices;
    for (auto it = services.begin(); it != services.end(); ++it)
        if (it->Get() == AIntf) {
            // Erasing invalidates the iterator, so the loop must end here.
            services.erase(it);
            return;
        }
}

// The global is emptied before the unhooking, so a later GetInstance builds a new unit instead of
// returning the one being dropped.
void TORVOOldCoreUnit::Unregister()
{
    // The dispatcher's hook reference keeps it alive until it is unhooked.
    if (TComPtr<TORVOOldCoreUnit> unit = std::move(GOldCoreUnit); unit && unit->FHooked) {
        if (TORVOCore* core = CoreInstance())
            core->Dispatcher()->Unhook(unit.Get());
        unit->FHooked = false;
    }
}

HRESULT TORVOOldCoreUnit::QueryInterface(const TGUID& AIID, void** AObj)
{
    if (TNUXInterfacedObject::QueryInterface(AIID, AObj) == S_OK)
        return S_OK;
    // Services are asked in the order they were registered, so the earlier one wins when two offer
    // the same interface.
    for (const auto& service : FServices)
        if (service->QueryInterface(AIID, AObj) == S_OK)
            return S_OK;
    return E_NOINTERFACE;
}

HRESULT TORVOOldCoreUnit::GetVersionInfo(TORVOCoreUnitVersionInfo* AInfo)
{
    try {
        if (!AInfo)
            return E_INVALIDARG;
        AInfo->VersionNumber = CoreVersionID();
        AInfo->BuildNumber = CoreBuildNumber();
        AInfo->BuildDate = CoreBuildDateStamp();
        AInfo->BuildState = ORVOBuildState;
        return S_OK;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

HRESULT TORVOOldCoreUnit::MessageHook(IORVOMessageHook* AHook) { return CoreInstance()->Dispatcher()->Hook(AHook); }

Cardinal TORVOOldCoreUnit::MessageRegister(const char16_t* AName) { return CoreInstance()->Dispatcher()->New(AName); }

HRESULT TORVOOldCoreUnit::MessageSend(Cardinal AMessage, Integer AParam1, void* AParam2)
{
    return CoreSendMessage(AMessage, AParam1, AParam2);
}

HRESULT TORVOOldCoreUnit::MessageUnhook(IORVOMessageHook* AHook) { return CoreInstance()->Dispatcher()->Unhook(AHook); }

void TORVOOldCoreUnit::CoreMessage(Cardinal AMessage, Integer AParam1, void*, HRESULT& AResult)
{
    // Command 10 is both announced as available and carried out here, so the two branches belong
    // together. For other messages AResult keeps the value it came with.
    if (AMessage == ORVO_CMD_ISCOMMANDAVAILABLE && AParam1 == 10)
        AResult = S_OK;
    else if (AMessage == 10)
        AResult = CorePropertyToggle(4121) ? S_OK : E_NOTIMPL;
}
