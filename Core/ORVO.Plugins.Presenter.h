#pragma once
// The core as one plug-in sees it: every call goes on to the real core, and
// the services and extensions the plug-in registers are remembered, so that
// finalizing the plug-in withdraws exactly those. It also merges the
// plug-in's own language file into the program's.
#include <utility>
#include <vector>

#include "Core/ORVO.Core.h"
#include "NUX/Base/NUX.Threading.h"
#include "NUX/Graphics/NUX.MUI.h"

class TORVOPlugin;

// Pairs of a registered extension and the service it went to.
class TORVOPluginExtensionInfoList {
public:
    void Add(IUnknown* AIntf, const TGUID& AServiceIID) { FItems.emplace_back(AIntf, AServiceIID); }
    bool Contains(IUnknown* AIntf) const;
    size_t Count() const { return FItems.size(); }
    const std::pair<TComPtr<IUnknown>, TGUID>& operator[](size_t AIndex) const { return FItems[AIndex]; }
    void Delete(size_t AIndex) { FItems.erase(FItems.begin() + std::ptrdiff_t(AIndex)); }
    void Clear() { FItems.clear(); }

private:
    std::vector<std::pair<TComPtr<IUnknown>, TGUID>> FItems;
};

class TORVOPluginPresenter : public TNUXUnknownObject,
                             public virtual INUXLocalizationListener2,
                             public virtual INUXLocalizationListener,
                             public virtual IORVOCore {
    DECLARE_CLASS(TORVOPluginPresenter, TNUXUnknownObject)
public:
    explicit TORVOPluginPresenter(TORVOPlugin* AOwner);
    void AfterConstruction() override;
    void BeforeDestruction() override;

    // Its own interfaces, else what the core answers.
    HRESULT QueryInterface(const TGUID& AIID, void** AObj) override;

    HRESULT CreateObject(const TGUID& IID, void** AObject) override;
    HRESULT GetPath(Integer APathID, IORVOString** AValue) override;
    // Registrations are taken on the main thread only.
    HRESULT RegisterExtension(const TGUID& AServiceIID, IUnknown* AExtension) override;
    HRESULT RegisterService(IUnknown* AService) override;
    // Every pair holding the extension; E_HANDLE when there is none.
    HRESULT UnregisterExtension(IUnknown* AExtension) override;

    void LangChanged() override {}
    void LangInitialize() override { LoadLocalization(); }

    // Withdraws every registration made through this presenter.
    void Finalize();
    // Code 2: the core has dropped that service itself.
    void ProcessSystemNotification(Integer AID, IUnknown* AData);
    // A service or extension the plug-in registered.
    bool Owns(IUnknown* AIntf) const;
    // The first of the program's language, English and Russian found in the
    // plug-in's "Langs" folder, merged without overwriting.
    void LoadLocalization();

    const std::vector<TComPtr<IUnknown>>& Services() const { return FServices; }
    const TORVOPluginExtensionInfoList& Extensions() const { return FExtensions; }

private:
    bool HasLocalizations();

    TORVOPlugin* FOwner;
    std::vector<TComPtr<IUnknown>> FServices;
    TORVOPluginExtensionInfoList FExtensions;
    std::vector<std::uintptr_t> FFileFormats;
    TNUXBoolean FHasLocalizations = nuxDefault;
    TNUXCriticalSection FLock;
};
