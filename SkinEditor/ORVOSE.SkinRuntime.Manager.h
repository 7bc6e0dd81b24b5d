#pragma once
// The editor's view of the skin runtime, answered by the runtime's manager.
#include "SkinEditor/ORVOSE.SkinRuntime.h"
#include "SkinEngine/PYX.Manager.h"

class TORVOSESkinRuntimeManager : public IORVOSESkinRuntime {
public:
    explicit TORVOSESkinRuntimeManager(TPYXManager* AManager) : FManager(AManager) {}

    void SaveSkin(TPYXSkin* ASkin) override { FManager->SaveSkin(ASkin); }
    void LoadSkin(TPYXSkin* ASkin) override { FManager->LoadSkin(ASkin); }
    void UnloadSkin() override { FManager->UnloadSkin(); }
    bool SkinLoaded() override { return FManager->SkinLoaded(); }
    void SetCompatibilityMode(bool AValue) override { FManager->SetCompatibilityMode(AValue); }
    TPYXSkinManifest* SkinManifest() override { return FManager->SkinManifest(); }
    void SetOnProgress(const TNUXProgressEvent& AEvent) override { FManager->OnProgress = AEvent; }
    TComponent* Owner() override { return FManager; }

private:
    TPYXManager* FManager;
};
