#pragma once
// A control of the running skin by its container's and its own name, as the
// editor's tests look one up.
#include "version3/SkinEngine/PYX.Layout.Container.h"
#include "version3/SkinEngine/PYX.Manager.h"

namespace v3 {

// Nil while no skin runs, or when the container or the control of that class
// is missing.
template <class T = TPYXControl>
T* FindSkinControl(const UnicodeString& AContainer, const UnicodeString& AName)
{
    TPYXLayoutCustomItem* item = nullptr;
    if (!SkinEngineManager() || !SkinEngineManager()->FindLayoutItem(AContainer, item))
        return nullptr;
    auto* container = dynamic_cast<TPYXLayoutContainer*>(item);
    for (Integer i = 0; container && i < container->ControlCount(); ++i)
        if (container->GetControl(i)->Name() == AName)
            return dynamic_cast<T*>(container->GetControl(i));
    return nullptr;
}

} // namespace v3
