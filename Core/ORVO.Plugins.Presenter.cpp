/*
 * Records what one plug-in registers while its calls travel on to the core. Each entry in
 * FServices or FExtensions holds a reference, lets Owns recognise the interface and gives Finalize
 * its work list. FLock covers registering, unregistering and finalizing; Owns and
 * ProcessSystemNotification take no lock, and the latter can run in the middle of Finalize. Apart
 * from that, the object listens for the program's language and merges the plug-in's own texts into
 * it.
 */
#include "Core/ORVO.Plugins.Presenter.h"

#include <mutex>

#include "Core/ORVO.Core.VirtualFiles.h"
#include "Core/ORVO.Plugins.h"
#include "NUX/Base/NUX.FileFormats.INI.h"
#include "platform/os/Files.h"

IMPLEMENT_CLASS(TORVOPluginPresenter, [](TClassBuilder<TORVOPluginPresenter>& c) {
    c.Implements<INUXLocalizationListener2>();
    c.Implements<INUXLocalizationListener>();
    c.Implements<IORVOCore>();
})

bool TORVOPluginExtensionInfoList::Contains(IUnknown* AIntf) const
{
    for (const auto& item : FItems)
        if (item.first.Get() == AIntf)
            return true;
    return false;
}

TORVOPluginPresenter::TORVOPluginPresenter(TORVOPlugin* AOwner) : FOwner(AOwner) {}

void TORVOPluginPresenter::AfterConstruction()
{
    TNUXUnknownObject::AfterConstruction();
    // Must stay paired with the removal in BeforeDestruction, with the same interface pointer, so
    // that no destroyed listener remains registered.
    TNUXLocalization::ListenerAdd(static_cast<INUXLocalizationListener2*>(this));
}

void TORVOPluginPresenter::BeforeDestruction()
{
    TNUXLocalization::ListenerRemove(static_cast<INUXLocalizationListener2*>(this));
    TNUXUnknownObject::BeforeDestruction();
}

HRESULT TORVOPluginPresenter::QueryInterface(const TGUID& AIID, void** AObj)
{
    // The object's own interfaces come first, so a plug-in asking for IORVOCore gets this
    // presenter back and its later registrations are still recorded.
    if (TNUXUnknownObject::QueryInterface(AIID, AObj) == S_OK)
        return S_OK;
    try {
        if (TORVOCore* core = CoreInstance())
            return core->QueryInterface(AIID, AObj) == S_OK ? S_OK : E_NOINTERFACE;
    } catch (...) {
        return E_UNEXPECTED;
    }
    return E_NOINTERFACE;
}

HRESULT TORVOPluginPresenter::CreateObject(const TGUID& IID, void** AObject)
{
    try {
        return CoreInstance()->CreateObject(IID, AObject);
    } catch (...) {
        return E_UNEXPECTED;
    }
}

HRESULT TORVOPluginPresenter::GetPath(Integer APathID, IORVOString** AValue)
{
    try {
        // Cleared before the call, so that an exception does not leave the caller with an
        // uninitialized pointer.
        if (AValue)
            *AValue = nullptr;
        return CoreInstance()->GetPath(APathID, AValue);
    } catch (...) {
        return E_UNEXPECTED;
    }
}

HRESULT TORVOPluginPresenter::RegisterExtension(const TGUID& AServiceIID, IUnknown* AExtension)
{
    // The thread is checked before the lock, so a refused call never waits.
    if (!IsMainThread())
        return E_ACCESSDENIED;
    std::lock_guard guard(FLock);
    try {
        const HRESULT result = CoreInstance()->RegisterExtension(AServiceIID, AExtension);
        // A refused extension is not recorded; otherwise Finalize would withdraw something the
        // core never took.
        if (Succeeded(result))
            FExtensions.Add(AExtension, AServiceIID);
        return result;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

HRESULT TORVOPluginPresenter::RegisterService(IUnknown* AService)
{
    if (!IsMainThread())
        return E_ACCESSDENIED;
    std::lock_guard guard(FLock);
    try {
        // Recorded before the core's call, unlike an extension, so Owns already recognises the
        // service while the core takes it in.
        FServices.emplace_back(AService);
        return CoreInstance()->RegisterService(AService);
    } catch (...) {
        return E_UNEXPECTED;
    }
}

HRESULT TORVOPluginPresenter::UnregisterExtension(IUnknown* AExtension)
{
    if (!IsMainThread())
        return E_ACCESSDENIED;
    std::lock_guard guard(FLock);
    bool found = false;
    // Runs backwards because Delete shifts the later entries down. With the extension at 0 and 2
    // of three pairs, 2 goes first and index 0 is still right.
    for (size_t i = FExtensions.Count(); i-- > 0;) {
        if (FExtensions[i].first.Get() != AExtension)
            continue;
        found = true;
        const TGUID service = FExtensions[i].second;
        // Both halves are copied out before Delete destroys the pair; the counted pointer keeps
        // the extension alive during the core's call.
        TComPtr<IUnknown> extension = FExtensions[i].first;
        FExtensions.Delete(i);
        try {
            CoreInstance()->UnregisterExtension(service, extension.Get());
        } catch (...) {
        }
    }
    return found ? S_OK : E_HANDLE;
}

void TORVOPluginPresenter::Finalize()
{
    std::lock_guard guard(FLock);
    // Without a core there is nothing to withdraw from, and only the references are dropped below.
    TORVOCore* core = CoreInstance();
    if (core) {
        // Containers opened through the plug-in's file systems go first.
        TComPtr<IORVOServiceVirtualFilesCache> virtualFiles;
        if (Supports(static_cast<IORVOCore*>(core), virtualFiles))
            virtualFiles->FlushVirtualFiles();
        for (size_t i = 0; i < FExtensions.Count(); ++i)
            core->UnregisterExtension(FExtensions[i].second, FExtensions[i].first.Get());
        // A service the core drops tells us through notification 2 meanwhile.
        const std::vector<TComPtr<IUnknown>> services = FServices;
        for (const auto& service : services)
            core->UnregisterService(service.Get());
    }
    // No file-format entries are ever made here (FFileFormats stays empty).
    FExtensions.Clear();
    FServices.clear();
    FFileFormats.clear();
}

void TORVOPluginPresenter::ProcessSystemNotification(Integer AID, IUnknown* AData)
{
    if (AID != ORVO_SN_SERVICE_UNREGISTERED)
        return;
    for (auto it = FServices.begin(); it != FServices.end(); ++it)
        if (it->Get() == AData) {
            // One entry goes per notification, so a service registered twice keeps its second
            // entry. Erasing invalidates the iterator, hence the immediate return.
            FServices.erase(it);
            return;
        }
}

bool TORVOPluginPresenter::Owns(IUnknown* AIntf) const
{
    if (!AIntf)
        return false;
    for (const auto& service : FServices)
        if (service.Get() == AIntf)
            return true;
    return FExtensions.Contains(AIntf);
}

bool TORVOPluginPresenter::HasLocalizations()
{
    // The folder is looked up once and the answer kept; a folder created later is not noticed.
    if (FHasLocalizations == nuxDefault)
        FHasLocalizations = BoolToNUXBoolean(DirectoryExists(FOwner->WorkPath() + u"Langs/"));
    return FHasLocalizations == nuxTrue;
}

void TORVOPluginPresenter::LoadLocalization()
{
    TNUXLocalization* localization = CurrentLocalization();
    if (!localization || !HasLocalizations())
        return;
    const UnicodeString folder = FOwner->WorkPath() + u"Langs/";
    // If the program runs in German.lng and the folder lacks it, English.lng is merged and
    // Russian.lng is not looked at.
    for (const UnicodeString& name : {localization->ShortFileName(), UnicodeString(u"English.lng"),
                                      UnicodeString(u"Russian.lng")}) {
        if (name.empty() || !FileExists(folder + name))
            continue;
        TNUXIniFile file;
        file.LoadFromFile(folder + name);
        localization->Merge(&file, false);
        return;
    }
}
