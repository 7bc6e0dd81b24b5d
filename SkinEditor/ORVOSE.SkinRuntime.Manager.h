/*
 * Adapts the skin runtime's manager to the two interfaces the editor talks to. Calls pass straight
 * through to the manager, except that Owner answers with the manager itself and LanguageNames
 * builds its list from the language files found. Nothing is cached here, so the answers follow the
 * manager's current state.
 */
#pragma once
// The editor's view of the skin runtime, answered by the runtime's manager.
#include "NUX/Graphics/NUX.MUI.h"
#include "platform/os/Files.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.Localizations.h"
#include "SkinEditor/ORVOSE.SkinRuntime.h"
#include "SkinEngine/Runtime/PYX.Manager.h"

class TORVOSESkinRuntimeManager : public IORVOSESkinRuntime, public IORVOSESkinLocalizations {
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

    // IORVOSESkinLocalizations: a column per language file of the program.
    TPYXCustomLocalizations* CustomLocalizations() override { return FManager->CustomLocalizations(); }
    std::vector<UnicodeString> LanguageNames() override
    {
        TNUXStringList files;
        EnumLanguageFiles(&files);
        std::vector<UnicodeString> names;
        // ExtractFileName strips the directory and keeps the extension; the names stay in the
        // order of the file list.
        for (Integer i = 0; i < files.Count(); ++i)
            names.push_back(ExtractFileName(files.Strings(i)));
        return names;
    }
    void Relocalize() override { FManager->ApplyLocalizations(); }

private:
    // Not owned: it must be non-null and outlive this object.
    TPYXManager* FManager;
};
