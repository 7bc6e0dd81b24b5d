#pragma once
// One check of the running skin: links without a source, sources that are
// no providers, pins that neither side has, and dock sites whose form is
// missing or is pinned to its master anyway. Every finding goes to the
// project manager's message list.
#include "version3/SkinEngine/PYX.Binding.h"
#include "version3/SkinEngine/PYX.Layout.DockSite.h"
#include "version3/SkinEngine/PYX.Layout.h"

namespace v3 {

class TORVOSEProjectManager;

class TORVOSEValidator {
public:
    explicit TORVOSEValidator(TORVOSEProjectManager* AManager) : FManager(AManager) {}

    // The application's and the engine's components, then the skin's forms
    // and providers.
    void Execute();

    // The component's name, else its class name.
    static UnicodeString DisplayName(TObject* AObject);

private:
    // A component and those it owns, each once.
    void CheckComponent(TComponent* AComponent);
    void CheckObject(TComponent* AComponent);
    void CheckBindings(TObject* AObject);
    void CheckLink(TPYXBindingLink* ALink);
    void CheckSource(TPYXBindingLink* ALink, const UnicodeString& AObjectName);
    void CheckTarget(TPYXBindingLink* ALink, const UnicodeString& AObjectName);
    void CheckLayoutItem(TPYXLayoutCustomItem* AItem);
    void CheckDockSite(TPYXLayoutDockSite* ADockSite);

    TORVOSEProjectManager* FManager;
};

} // namespace v3
