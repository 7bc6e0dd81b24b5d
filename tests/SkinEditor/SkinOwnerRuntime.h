#pragma once
// A running skin that is only the owner of its forms: what the structure
// helpers, unique names and reference look-ups ask of the runtime.
#include "SkinEditor/ORVOSE.SkinRuntime.h"
#include "platform/classes/Component.h"

class TSkinOwnerRuntime : public IORVOSESkinRuntime {
public:
    TSkinOwnerRuntime() { SetORVOSESkinRuntime(this); }
    ~TSkinOwnerRuntime() override
    {
        SetORVOSESkinRuntime(nullptr);
        Free(FOwner);
    }

    void SaveSkin(TPYXSkin*) override {}
    void LoadSkin(TPYXSkin*) override {}
    void UnloadSkin() override {}
    bool SkinLoaded() override { return true; }
    void SetCompatibilityMode(bool) override {}
    TPYXSkinManifest* SkinManifest() override { return nullptr; }
    void SetOnProgress(const TNUXProgressEvent&) override {}
    TComponent* Owner() override { return FOwner; }

    // Frees the forms and everything they own, and starts a new owner.
    void Renew()
    {
        Free(FOwner);
        FOwner = New<TComponent>(nullptr);
    }

    TComponent* FOwner = New<TComponent>(nullptr);
};
