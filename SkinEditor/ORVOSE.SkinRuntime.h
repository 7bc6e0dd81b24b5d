#pragma once
// What the editor needs of the skin runtime: the running skin written into a
// skin document, a document made the running skin, and its objects for the
// validator. The runtime's manager implements it; until a runtime is set the
// editor has no running skin.
#include "NUX/Base/NUX.Classes.h"
#include "SkinEngine/Document/PYX.Skins.h"
#include "SkinEngine/Runtime/PYX.Manager.Classes.h"

class TComponent;

class IORVOSESkinRuntime {
public:
    virtual ~IORVOSESkinRuntime() = default;

    // Writes the running skin into the document through its resources (so an
    // optimized document filters and compacts what it gets) and stamps the
    // current skin version.
    virtual void SaveSkin(TPYXSkin* ASkin) = 0;
    // Raises when the document cannot be applied.
    virtual void LoadSkin(TPYXSkin* ASkin) = 0;
    virtual void UnloadSkin() = 0;
    virtual bool SkinLoaded() = 0;
    virtual void SetCompatibilityMode(bool AValue) = 0;
    virtual TPYXSkinManifest* SkinManifest() = 0;
    // The percentage of the current stage of a load.
    virtual void SetOnProgress(const TNUXProgressEvent& AEvent) = 0;
    // Owns the running skin's forms and their components.
    virtual TComponent* Owner() = 0;
};

// Nil while no runtime is set.
IORVOSESkinRuntime* ORVOSESkinRuntime();
void SetORVOSESkinRuntime(IORVOSESkinRuntime* ARuntime);
