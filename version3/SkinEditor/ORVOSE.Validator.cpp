/*
 * Walks the running skin and sends its findings to the project manager as messages. The walk
 * starts at the application and the engine and goes down through owned components. At a scene it
 * turns into the layout tree, whose items and contained controls are checked in turn.
 * CheckBindings is the common step for components and layout items alike, while dock sites get a
 * further check of their form.
 */
#include "version3/SkinEditor/ORVOSE.Validator.h"

#include "platform/vcl/Forms.h"
#include "version3/SkinEditor/ORVOSE.ProjectManager.h"
#include "version3/SkinEngine/PYX.Layout.Container.h"
#include "version3/SkinEngine/PYX.Manager.h"
#include "version3/SkinEngine/PYX.Scene.FormsPlacement.h"
#include "version3/SkinEngine/PYX.Scene.h"

namespace v3 {

namespace {

// Pin names compare ignoring case.
bool HasPin(TNUXSortedStrings& APins, const UnicodeString& APin)
{
    // Find needs somewhere to put the position; only its result matters here.
    Integer index;
    return APins.Find(APin, index);
}

} // namespace

UnicodeString TORVOSEValidator::DisplayName(TObject* AObject)
{
    // An unnamed component falls through to its class name, and a null object gives an empty
    // string.
    if (auto* component = dynamic_cast<TComponent*>(AObject); component && !component->Name().empty())
        return component->Name();
    return AObject ? AObject->ClassName() : UnicodeString();
}

void TORVOSEValidator::Execute()
{
    if (Application)
        CheckComponent(Application);
    TPYXManager* engine = SkinEngineManager();
    CheckComponent(engine);
    // The skin's own forms and providers belong to no component: the engine
    // keeps them in its lists.
    TPYXFormList* forms = engine->Forms();
    // A form with an owner is left to the walk through that owner's components, or it would be
    // reported twice.
    for (Integer i = 0; i < forms->Count(); ++i)
        if (!forms->GetItem(i)->Owner())
            CheckComponent(forms->GetItem(i));
    TNUXComponentList* providers = engine->CustomProviders();
    for (Integer i = 0; i < providers->Count(); ++i)
        if (!providers->Items(i)->Owner())
            CheckComponent(providers->Items(i));
}

// Only this entry filters out contained controls; CheckLayoutItem calls CheckObject directly for
// them, so they are not skipped there as well.
void TORVOSEValidator::CheckComponent(TComponent* AComponent)
{
    // A control in a container is checked with the container's layout.
    if (auto* control = dynamic_cast<TPYXControl*>(AComponent); !control || !control->Container())
        CheckObject(AComponent);
}

void TORVOSEValidator::CheckObject(TComponent* AComponent)
{
    CheckBindings(AComponent);
    if (auto* scene = dynamic_cast<TPYXScene*>(AComponent))
        CheckLayoutItem(scene->Layout());
    for (Integer i = 0; i < AComponent->ComponentCount(); ++i)
        CheckComponent(AComponent->Components(i));
}

void TORVOSEValidator::CheckBindings(TObject* AObject)
{
    TPYXBindings* bindings;
    // The pointer has no value until GetBindings succeeds, so an object without bindings must
    // leave here.
    if (!GetBindings(AObject, bindings))
        return;
    for (Integer i = 0; i < bindings->GetLinkCount(); ++i)
        CheckLink(bindings->GetLink(i));
}

void TORVOSEValidator::CheckLink(TPYXBindingLink* ALink)
{
    const UnicodeString objectName = DisplayName(ALink->Bindings()->Owner());
    // Without a source there is no provider to ask for pins, so the empty link yields one message
    // and nothing more.
    if (!ALink->Source()) {
        FManager->AddMessage(u"Bindings: Object \"%s\" contains an empty link", {objectName});
        return;
    }
    // The two ends are checked independently, so one link can give two messages; an empty pin name
    // gives none.
    if (!ALink->SourcePin().empty())
        CheckSource(ALink, objectName);
    if (!ALink->TargetPin().empty())
        CheckTarget(ALink, objectName);
}

void TORVOSEValidator::CheckSource(TPYXBindingLink* ALink, const UnicodeString& AObjectName)
{
    const UnicodeString providerName = DisplayName(ALink->Source());
    TComPtr<IPYXBindingProvider> provider;
    if (!Supports(ALink->Source(), provider)) {
        FManager->AddMessage(u"Bindings: Provider \"%s\" was not found for \"%s\" object", {providerName, AObjectName});
        return;
    }
    TNUXSortedStrings pins;
    // Set before the pins go in, so that sorting and the later search compare alike.
    pins.IgnoryCase = true;
    provider->GetPins(&pins);
    if (!HasPin(pins, ALink->SourcePin()))
        FManager->AddMessage(u"Bindings: Source pin \"%s\" was not found in \"%s\" provider for \"%s\" object",
                             {ALink->SourcePin(), providerName, AObjectName});
}

void TORVOSEValidator::CheckTarget(TPYXBindingLink* ALink, const UnicodeString& AObjectName)
{
    TNUXSortedStrings pins;
    pins.IgnoryCase = true;
    ALink->Bindings()->GetPins(&pins);
    if (!HasPin(pins, ALink->TargetPin()))
        FManager->AddMessage(u"Bindings: Target pin \"%s\" was not found in \"%s\" object",
                             {ALink->TargetPin(), AObjectName});
}

void TORVOSEValidator::CheckLayoutItem(TPYXLayoutCustomItem* AItem)
{
    CheckBindings(AItem);
    if (auto* dockSite = dynamic_cast<TPYXLayoutDockSite*>(AItem))
        CheckDockSite(dockSite);
    if (auto* container = dynamic_cast<TPYXLayoutContainer*>(AItem))
        for (Integer i = 0; i < container->ControlCount(); ++i)
            CheckObject(container->GetControl(i));
    // Nested items come back through this method, so dock sites and containers are found at any
    // depth.
    for (Integer i = 0; i < AItem->Count(); ++i)
        CheckLayoutItem(AItem->GetItem(i));
}

void TORVOSEValidator::CheckDockSite(TPYXLayoutDockSite* ADockSite)
{
    TPYXForm* form = ADockSite->Form();
    if (!form) {
        FManager->AddMessage(u"DockSite: Form for \"%s\" was not found", {DisplayName(ADockSite)});
        return;
    }
    // A placement of another kind gives null here and draws no message.
    auto* placement = dynamic_cast<TPYXFormPlacement*>(form->Placement());
    if (placement && placement->PinnedToMaster()->Pinned() && form->MasterForm())
        FManager->AddMessage(u"DockSite: The \"%s\" item is not needed, because Form \"%s\" pinned to master.",
                             {DisplayName(ADockSite), DisplayName(form)});
}

} // namespace v3
