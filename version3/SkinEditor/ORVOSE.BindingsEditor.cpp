/*
 * Edits one control's bindings as a diagram in a modal dialog and writes them back to the
 * collection only on OK. The inspector row opens the dialog through the static Execute, which
 * loads the collection into boxes and links on the surface, lets the user change them and then
 * calls Apply. Links that cannot be drawn wait in FHiddenLinks between Load and Apply, so the
 * rewrite does not lose them. The helper asks the binding interfaces what a provider's pin
 * supports, and its answers shape the hints, the link directions and the link editor. Selection
 * changes, popups and double clicks go through UpdateActions, which keeps actions and menu in
 * step.
 */
#include "version3/SkinEditor/ORVOSE.BindingsEditor.h"

#include <memory>

#include "platform/rtl/StringUtils.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Input.h"
#include "version3/Controls/NUX.Buttons.h"
#include "version3/Controls/NUX.PopupMenu.h"
#include "version3/Services/Core/ORVOErrorDialog.h"
#include "version3/SkinEditor/ORVOSE.BindingLinkEditor.h"
#include "version3/SkinEditor/ORVOSE.BindingsEditor.AddProvider.h"
#include "version3/SkinEngine/PYX.Binding.h"

namespace v3 {

IMPLEMENT_CLASS(TORVOSEBindingPropertyEditor)
IMPLEMENT_CLASS(TORVOSEBindingPropertyInfo)

namespace {

constexpr TColor SSurfaceColor = TColor(0xF0F4F4);
constexpr TColor SEmptyValueColor = TColor(0x808080);

// A service counts as found only when the call succeeds and also yields a pointer. AResult is left
// as it was on failure, so callers pass in an empty one.
template <Interface I>
bool HasService(IPYXBindingProvider* AProvider, const UnicodeString& AService, TComPtr<I>& AResult)
{
    void* service = nullptr;
    if (!AProvider->GetService(AService, I::IID, &service) || !service)
        return false;
    // Attach takes over the reference that GetService handed out; adding another here would keep
    // the service alive for good.
    AResult.Attach(static_cast<I*>(service));
    return true;
}

template <Interface I>
bool HasService(IPYXBindingProvider* AProvider, const UnicodeString& AService)
{
    TComPtr<I> service;
    return HasService(AProvider, AService, service);
}

// Empty both for a null component and for one without the provider interface, so callers need a
// single test.
TComPtr<IPYXBindingProvider> ProviderOf(TComponent* AComponent)
{
    TComPtr<IPYXBindingProvider> provider;
    if (AComponent)
        Supports(AComponent, provider);
    return provider;
}

UnicodeString TextOrDash(const UnicodeString& AText) { return AText.empty() ? UnicodeString(u"-") : AText; }

// The plain text service is not enough: only a source pin with the bsDataTextEx service takes a
// format. A link without a source offers none.
bool OffersTextFormat(TORVOSEVisualBindingLink* ALink)
{
    return ALink->Source() && TORVOSEBindingPropertyEditorHelper::EnumServices(ALink->Source()->Component(),
                                                                              ALink->SourceProperty())
                                  .Contains(bsDataTextEx);
}

// The collection's update bracket, ended on every way out.
struct TBindingsUpdate {
    explicit TBindingsUpdate(TPYXBindings* ABindings) : Bindings(ABindings) { Bindings->BeginUpdate(); }
    ~TBindingsUpdate() { Bindings->EndUpdate(); }
    TPYXBindings* Bindings;
};

} // namespace

// --- Helper --------------------------------------------------------------------------------------

TORVOSEBindingServices TORVOSEBindingPropertyEditorHelper::EnumServices(TComponent* AComponent,
                                                                          const UnicodeString& AService)
{
    TORVOSEBindingServices result;
    TComPtr<IPYXBindingProvider> provider = ProviderOf(AComponent);
    if (!provider)
        return result;
    IPYXBindingProvider* p = provider.Get();
    const auto include = [&result](TORVOSEBindingService AKind, bool AOffered) {
        if (AOffered)
            result.Include(AKind);
    };
    // Each generation asks its own binding interfaces; version 4 adds event, tab, search and region services.
    const bool scroll = HasService<IPYXBindingServiceActionScroll>(p, AService);
    include(bsAction, HasService<IPYXBindingServiceAction>(p, AService) ||
                          HasService<IPYXBindingServiceActionEqCurve>(p, AService));
    // A scroll service steps like a slider too.
    include(bsActionSlider, scroll || HasService<IPYXBindingServiceActionSlider>(p, AService));
    // A pin with only the scroll interface thus ends up with both bsActionSlider and
    // bsActionScroll.
    include(bsActionScroll, scroll);
    include(bsAccessibility, HasService<IPYXBindingServiceActionAccessibility>(p, AService));
    include(bsDataInteger, HasService<IPYXBindingServiceDataInteger>(p, AService));
    include(bsDataBoolean, HasService<IPYXBindingServiceDataBoolean>(p, AService));
    include(bsDataText, HasService<IPYXBindingServiceDataText>(p, AService));
    include(bsDataTextEx, HasService<IPYXBindingServiceDataTextEx>(p, AService));
    include(bsDataImage, HasService<IPYXBindingServiceImage>(p, AService));
    include(bsHint, HasService<IPYXBindingServiceHint>(p, AService));
    include(bsContextMenu, HasService<IPYXBindingServiceMenu>(p, AService));
    return result;
}

UnicodeString TORVOSEBindingPropertyEditorHelper::ServiceHintText(TORVOSEBindingService AService)
{
    // Indexed by the enum's value, so the order must follow TORVOSEBindingService exactly:
    // bsDataImage is 8 and picks the ninth text. A kind added to the enum needs its text at the
    // same place, or the lookup reads a wrong line or past the end.
    static const char16_t* const texts[] = {u"+ Action",
                                            u"+ Action: Slider",
                                            u"+ Action: Scroll",
                                            u"+ Accessibility",
                                            u"+ Data: Integer",
                                            u"+ Data: Boolean",
                                            u"+ Data: Text",
                                            u"+ Data: Text (Formatting supports)",
                                            u"+ Data: Image",
                                            u"+ Hint",
                                            u"+ ContextMenu"};
    return texts[Integer(AService)];
}

UnicodeString TORVOSEBindingPropertyEditorHelper::EnumServicesForHint(TComponent* AComponent,
                                                                     const UnicodeString& AService)
{
    UnicodeString hint = u"Services: ";
    const TORVOSEBindingServices services = EnumServices(AComponent, AService);
    // The enum's order fixes the order of the lines, and a kind added after bsContextMenu is left
    // out until this bound moves. With no service at all the hint is just the heading.
    for (Integer i = bsAction; i <= bsContextMenu; ++i)
        if (services.Contains(TORVOSEBindingService(i)))
            hint += u"\r\n" + ServiceHintText(TORVOSEBindingService(i));
    return hint;
}

void TORVOSEBindingPropertyEditorHelper::GetTargetPins(TComponent* AComponent, TNUXStringList* APins)
{
    // Cleared before the checks, so the caller gets an empty list and not old pins when there is
    // no component or no bindings.
    APins->Clear();
    TPYXBindings* bindings = nullptr;
    if (!AComponent || !GetBindings(AComponent, bindings) || !bindings)
        return;
    bindings->GetPins(APins);
    APins->Sort();
}

Integer TORVOSEBindingPropertyEditorHelper::GetTargetPinType(TORVOSEVisualBindingLink* ALink)
{
    if (!ALink->Target())
        return 0;
    TNUXStringList pins;
    GetTargetPins(ALink->Target()->Component(), &pins);
    // Names match without regard to case. The object slot holds the pin kind itself, cast to a
    // pointer, so it must not be dereferenced or freed.
    for (Integer i = 0; i < pins.Count(); ++i)
        if (SameText(pins.GetString(i), ALink->TargetProperty()))
            return Integer(reinterpret_cast<NativeInt>(pins.GetObject(i)));
    return 0;
}

bool TORVOSEBindingPropertyEditorHelper::ActionSliderGetScrollDelta(TORVOSEVisualBindingLink* ALink, Double& AValue)
{
    TComPtr<IPYXBindingProvider> provider = ProviderOf(ALink->Source() ? ALink->Source()->Component() : nullptr);
    if (!provider)
        return false;
    // The slider is asked first, so its small step wins when a pin offers both services. A scroll
    // service with a line size of 3 gives 3.0. AValue is written only when the result is true.
    TComPtr<IPYXBindingServiceActionSlider> slider;
    if (HasService(provider.Get(), ALink->SourceProperty(), slider)) {
        AValue = slider->GetProgressSmallChange();
        return true;
    }
    TComPtr<IPYXBindingServiceActionScroll> scroll;
    if (HasService(provider.Get(), ALink->SourceProperty(), scroll)) {
        Integer max = 0, min = 0, page = 0, line = 0, position = 0;
        scroll->ScrollInfoGet(max, min, page, line, position);
        AValue = line;
        return true;
    }
    return false;
}

// --- Dialog --------------------------------------------------------------------------------------

TAction* AddDialogAction(TActionList* AList, const UnicodeString& AName, const UnicodeString& ACaption,
                         TShortCut AShortCut, const TNotifyEvent& AExecute)
{
    // The list's owner also owns the action, so the form frees it and callers may keep the plain
    // pointer as long as the form lives.
    auto* action = New<TAction>(AList->Owner());
    action->SetName(AName);
    action->SetCaption(ACaption);
    action->SetShortCut(AShortCut);
    action->SetOnExecute(AExecute);
    action->SetActionList(AList);
    return action;
}

TORVOSEBindingPropertyEditor::TORVOSEBindingPropertyEditor(TComponent* AOwner) : TNUXLocalizableForm(AOwner, 0)
{
    SetName(u"ORVOSEBindingPropertyEditor");
    SetCaption(u"Bindings Editor");
    SetBorderStyle(bsSizeable);
    SetBorderIcons({biSystemMenu, biMaximize});
    SetPosition(poMainFormCenter);
    Font()->SetName(u"Tahoma");
    Font()->SetHeight(-11);
    // Set before W and H are read, because the positions below are computed from them and the
    // anchors then keep those distances on resizing.
    SetClientWidth(720);
    SetClientHeight(480);
    FNotes.IgnoryCase = false;
    constexpr Integer pad = 8, bw = 80, bh = 25;
    const Integer W = ClientWidth(), H = ClientHeight();

    alActions = New<TActionList>(this);
    const auto action = [this](const char16_t* AName, const char16_t* ACaption, TShortCut AShortCut,
                               void (TORVOSEBindingPropertyEditor::*AExecute)(TObject*)) {
        return AddDialogAction(alActions, AName, ACaption, AShortCut, TNotifyEvent(this, AExecute));
    };
    acAdd = action(u"acAdd", u"Add", ShortCut(VK_INSERT, {}), &TORVOSEBindingPropertyEditor::AddExecute);
    acEdit = action(u"acEdit", u"Edit", ShortCut(VK_F4, {}), &TORVOSEBindingPropertyEditor::EditExecute);
    acDelete = action(u"acDelete", u"Delete", ShortCut(VK_DELETE, {}), &TORVOSEBindingPropertyEditor::DeleteExecute);
    acApply = action(u"acApply", u"Apply", ShortCut(VK_RETURN, {ssCtrl}), &TORVOSEBindingPropertyEditor::ApplyExecute);

    // For a client height of 480 the row's top is 480 - 25 - 8 = 447, and steps of bw + pad = 88
    // put the left three at 8, 96 and 184. OK starts at 720 - 176 = 544 and Cancel at 632, which
    // leaves 8 at the right edge.
    const auto button = [this, H](const char16_t* AName, Integer X, TAnchors AAnchors) {
        auto* result = New<TNUXButton>(this);
        result->SetName(AName);
        result->SetParent(this);
        result->SetBounds(X, H - bh - pad, bw, bh);
        result->SetAnchors(AAnchors);
        return result;
    };
    btnAdd = button(u"btnAdd", pad, {akLeft, akBottom});
    btnAdd->SetAction(acAdd);
    btnClear = button(u"btnClear", pad + bw + pad, {akLeft, akBottom});
    btnClear->SetAction(acEdit);
    btnDelete = button(u"btnDelete", pad + 2 * (bw + pad), {akLeft, akBottom});
    btnDelete->SetAction(acDelete);
    btnOk = button(u"btnOk", W - 2 * (bw + pad), {akRight, akBottom});
    btnOk->SetCaption(u"OK");
    btnOk->SetModalResult(mrOk);
    btnOk->SetDefault(true);
    btnCancel = button(u"btnCancel", W - bw - pad, {akRight, akBottom});
    btnCancel->SetCaption(u"Cancel");
    btnCancel->SetModalResult(mrCancel);

    pmContext = New<TNUXPopup>(this);
    pmContext->SetName(u"pmContext");
    const auto item = [this](const char16_t* AName, TAction* AAction) {
        auto* result = New<TMenuItem>(this);
        result->SetName(AName);
        if (AAction)
            result->SetAction(AAction);
        else
            result->SetCaption(u"-");
        pmContext->Items()->Add(result);
        return result;
    };
    miEdit = item(u"miEdit", acEdit);
    item(u"miSeparator", nullptr);
    miAdd = item(u"miAdd", acAdd);
    miDelete = item(u"miDelete", acDelete);
    pmContext->SetOnPopup(TNotifyEvent(this, &TORVOSEBindingPropertyEditor::ContextPopup));

    vbDisplay = New<TORVOSEVisualBindingSurface>(this);
    vbDisplay->SetName(u"vbDisplay");
    vbDisplay->SetParent(this);
    vbDisplay->SetBounds(pad, pad, W - 2 * pad, H - bh - 3 * pad);
    vbDisplay->SetAnchors({akLeft, akTop, akRight, akBottom});
    vbDisplay->SetColor(SSurfaceColor);
    vbDisplay->SetPopupMenu(pmContext);
    vbDisplay->SetOnSelect(TNotifyEvent(this, &TORVOSEBindingPropertyEditor::SelectionChanged));
    vbDisplay->SetOnGetHint(
        TORVOSEVisualBindingSurfaceGetHintEvent(this, &TORVOSEBindingPropertyEditor::SurfaceHint));
    vbDisplay->SetOnGetDirection(
        TORVOSEVisualBindingSurfaceGetLinkDirectionEvent(this, &TORVOSEBindingPropertyEditor::SurfaceDirection));
    vbDisplay->SetOnDblClick(TNotifyEvent(this, &TORVOSEBindingPropertyEditor::SurfaceDblClick));
    SetActiveControl(vbDisplay);
    // Has to follow the creation of the surface, the actions and the menu items, since it reads or
    // sets all of them.
    UpdateActions();
}

bool TORVOSEBindingPropertyEditor::Execute(TPYXBindings* ABindings)
{
    // Declared before the dialog and so destroyed after it: Apply runs inside the bracket, and
    // EndUpdate also comes after Cancel or an exception.
    TBindingsUpdate update(ABindings);
    std::unique_ptr<TORVOSEBindingPropertyEditor, void (*)(TObject*)> dialog(
        New<TORVOSEBindingPropertyEditor>(nullptr), [](TObject* AObject) { Free(AObject); });
    dialog->Load(ABindings);
    if (dialog->ShowModal() != mrOk)
        return false;
    dialog->Apply();
    return true;
}

void TORVOSEBindingPropertyEditor::Load(TPYXBindings* ABindings)
{
    FBindings = ABindings;
    // Both lists describe the collection now being loaded; leftovers in FHiddenLinks would be
    // written into it by Apply.
    FNotes.Clear();
    FHiddenLinks.clear();
    TComponent* owner = ABindings->Owner();
    TORVOSEVisualBindingObject* target = vbDisplay->Target();
    TNUXStringList pins;
    TORVOSEBindingPropertyEditorHelper::GetTargetPins(owner, &pins);
    target->SetComponent(owner);
    target->SetCaption(owner ? owner->Name() : UnicodeString());
    target->Properties()->SetText(pins.GetAsText(u"\r\n", false));

    // All boxes come before the first link, because a link is drawn only to a box that exists.
    // Several links from one source still give one box, as AddSource skips a component that has
    // one.
    for (Integer i = 0; i < ABindings->GetLinkCount(); ++i)
        AddSource(ABindings->GetLink(i)->Source());
    for (Integer i = 0; i < ABindings->GetLinkCount(); ++i) {
        TPYXBindingLink* link = ABindings->GetLink(i);
        // Such a link goes neither into the diagram nor into FHiddenLinks, so Apply does not write
        // it back. After Cancel the collection still holds it.
        if (!link->Source() || link->SourcePin().empty() || link->TargetPin().empty()) {
            FNotes.Add(SCorruptedLinkNote);
            continue;
        }
        TORVOSEVisualBindingObjectItem* box = nullptr;
        // The surface drops a link to a pin that neither side offers.
        TORVOSEVisualBindingLink* shown =
            vbDisplay->Sources()->FindByComponent(link->Source(), box)
                ? vbDisplay->Links()->Add(box->Data(), target, link->SourcePin(), link->TargetPin())
                : nullptr;
        // Add can return a link that the surface did not keep, so its place in the list is checked
        // before it is filled.
        if (shown && vbDisplay->Links()->IndexOf(shown) >= 0) {
            shown->SetExpression(link->Expression());
            shown->SetTextFormat(link->TextFormat());
        } else {
            // Copies the link's values instead of pointing to it, because Apply clears the
            // collection before it reads these entries.
            FHiddenLinks.push_back(
                {link->Source(), link->SourcePin(), link->TargetPin(), link->Expression(), link->TextFormat()});
        }
    }
    UpdateActions();
    if (FNotes.Count() > 0)
        ShowErrorDialog(FNotes.GetAsText(u"\r\n", false), Caption(), this);
}

void TORVOSEBindingPropertyEditor::Apply()
{
    // The old links go first, since everything worth keeping is now in FHiddenLinks or on the
    // surface. With links A, B and C of which only B could not be drawn, the result is B followed
    // by the other two, so undrawn links move to the front.
    FBindings->LinksClear();
    for (const THiddenLink& hidden : FHiddenLinks) {
        TPYXBindingLink* link = FBindings->LinkAdd(hidden.Source, hidden.SourcePin, hidden.TargetPin);
        link->SetExpression(hidden.Expression);
        link->SetTextFormat(hidden.TextFormat);
    }
    TORVOSEVisualBindingLinks* links = vbDisplay->Links();
    for (Integer i = 0; i < links->Count(); ++i) {
        TORVOSEVisualBindingLink* shown = links->Items(i);
        TPYXBindingLink* link =
            FBindings->LinkAdd(shown->Source()->Component(), shown->SourceProperty(), shown->TargetProperty());
        link->SetExpression(shown->Expression());
        link->SetTextFormat(shown->TextFormat());
    }
}

void TORVOSEBindingPropertyEditor::AddSource(TComponent* AComponent)
{
    TComPtr<IPYXBindingProvider> provider = ProviderOf(AComponent);
    TORVOSEVisualBindingObjectItem* box = nullptr;
    // Null components and non-providers end here, so callers need no test of their own.
    if (!provider || vbDisplay->Sources()->FindByComponent(AComponent, box))
        return;
    TNUXStringList services;
    provider->GetPins(&services);
    services.Sort();
    // The name is only a caption; Load and Apply get back to the source through the component
    // stored in the box. A box without links leaves no trace after Apply, which writes links only.
    box = vbDisplay->Sources()->Add(AComponent->Name());
    box->Data()->SetComponent(AComponent);
    box->Data()->Properties()->SetText(services.GetAsText(u"\r\n", false));
}

bool TORVOSEBindingPropertyEditor::EditLink(TORVOSEVisualBindingLink* ALink)
{
    TORVOSEBindingLinkMathPresenter presenter;
    // "Value" is offered for each link, "ScrollDelta" only when the source has a slider or scroll
    // service. A small step of 5 makes ScrollDelta 5.
    presenter.Variables().Add(TORVOSEExpVariable(u"Value"));
    Double delta = 0;
    if (TORVOSEBindingPropertyEditorHelper::ActionSliderGetScrollDelta(ALink, delta))
        presenter.Variables().Add(TORVOSEExpVariable(u"ScrollDelta", delta));
    // The link editor works on copies, so leaving it without OK changes nothing in the link.
    UnicodeString textFormat = ALink->TextFormat();
    UnicodeString expression = ALink->Expression();
    // Without format support the editor gets a null pointer, and the copied format is written back
    // unchanged.
    if (!TORVOSEBindingLinkEditorForm::Execute(this, &presenter, OffersTextFormat(ALink) ? &textFormat : nullptr,
                                                expression))
        return false;
    ALink->SetTextFormat(textFormat);
    ALink->SetExpression(expression);
    vbDisplay->Invalidate();
    return true;
}

void TORVOSEBindingPropertyEditor::GetHint(TORVOSEVisualBindingHitTest* AHitTest, UnicodeString& AHint)
{
    if (TORVOSEVisualBindingLink* link = AHitTest->HitAsLink()) {
        AHint = u"Expression: " + TextOrDash(link->Expression());
        if (OffersTextFormat(link))
            AHint += u"\r\nText Format: " + TextOrDash(link->TextFormat());
        return;
    }
    TORVOSEVisualBindingObject* box = AHitTest->HitAsObject();
    // The target box is left out because its rows are pins of the edited control and not services
    // of a provider.
    if (box && box != vbDisplay->Target() && AHitTest->HitIsObjectRow())
        AHint = TORVOSEBindingPropertyEditorHelper::EnumServicesForHint(box->Component(),
                                                                        AHitTest->HitAsObjectProperty());
}

void TORVOSEBindingPropertyEditor::UpdateActions()
{
    // A selected link enables Edit and Delete and makes miEdit the default item. Another selected
    // object enables Delete alone, and an empty selection neither; in both cases miEdit is hidden
    // and miAdd is the default. Add is not touched.
    TObject* selected = vbDisplay->SelectedObject();
    acEdit->SetEnabled(dynamic_cast<TORVOSEVisualBindingLink*>(selected) != nullptr);
    acDelete->SetEnabled(selected != nullptr);
    miEdit->SetVisible(acEdit->Enabled());
    miEdit->SetDefault(acEdit->Enabled());
    miAdd->SetDefault(!acEdit->Enabled());
}

// Relies on the visibility that UpdateActions sets, so the answer is only as fresh as its last
// call.
TMenuItem* TORVOSEBindingPropertyEditor::DefaultItem() const { return miEdit->Visible() ? miEdit : miAdd; }

void TORVOSEBindingPropertyEditor::AddExecute(TObject*)
{
    TComponent* component = nullptr;
    if (TORVOSEBindingPropertyEditorAdd::Execute(this, component))
        AddSource(component);
}

void TORVOSEBindingPropertyEditor::EditExecute(TObject*)
{
    if (auto* link = dynamic_cast<TORVOSEVisualBindingLink*>(vbDisplay->SelectedObject()))
        EditLink(link);
}

void TORVOSEBindingPropertyEditor::DeleteExecute(TObject*)
{
    vbDisplay->DeleteSelected();
    // The selection has just been deleted, so the actions are worked out again; otherwise Edit and
    // Delete could stay enabled with nothing to work on.
    UpdateActions();
}

// Goes through the button, so Ctrl+Enter ends the dialog by the same path as a click on OK.
void TORVOSEBindingPropertyEditor::ApplyExecute(TObject*) { btnOk->Click(); }

void TORVOSEBindingPropertyEditor::SurfaceDblClick(TObject*)
{
    // Refreshes miEdit's visibility before DefaultItem reads it. A double click with a link
    // selected opens the link editor, otherwise the Add dialog.
    UpdateActions();
    DefaultItem()->Click();
}

void TORVOSEBindingPropertyEditor::SurfaceDirection(TObject*, TORVOSEVisualBindingLink* ALink,
                                                    TORVOSEVisualBindingLinkDirections& ADirections)
{
    // A pin that is not found has kind 0 and so gets the single direction to the target, like any
    // pin that is no action.
    if (TORVOSEBindingPropertyEditorHelper::GetTargetPinType(ALink) == ORVOSEActionPinType)
        ADirections = {bldToSource, bldToTarget};
    else
        ADirections = {bldToTarget};
}

// --- Inspector row -------------------------------------------------------------------------------

bool TORVOSEBindingPropertyInfo::IsSupported(const TPropInfo* APropInfo, TObject* AInstance)
{
    // The kind is tested first because GetObjectProp is meant for class-type properties only. A
    // property that is null at this moment fails the cast and is not supported.
    return APropInfo->PropType->Kind == tkClass && dynamic_cast<TPYXBindings*>(GetObjectProp(AInstance, APropInfo));
}

TPYXBindings* TORVOSEBindingPropertyInfo::Bindings() const
{
    // Read from the instance on each call and not cached, so it follows the property when another
    // object is assigned.
    return dynamic_cast<TPYXBindings*>(GetObjectProp(Instance(), PropInfo()));
}

bool TORVOSEBindingPropertyInfo::DrawValue(TCanvas* ACanvas, const TRect&)
{
    // The default painting, in grey for an empty collection.
    TPYXBindings* bindings = Bindings();
    if (!bindings || bindings->GetLinkCount() == 0)
        ACanvas->Font()->SetColor(SEmptyValueColor);
    return false;
}

bool TORVOSEBindingPropertyInfo::Execute()
{
    TPYXBindings* bindings = Bindings();
    return bindings && TORVOSEBindingPropertyEditor::Execute(bindings);
}

// The registration sits in a lambda, so defining this constant registers nothing yet; the
// inspector knows the row only once the lambda has run.
const TUnit ORVOSEBindingsEditorUnit{
    "ORVOSE.BindingsEditor",
    [] { PropertyInfoRegistry()->Register(TORVOSEPropertyInfoClass::Of<TORVOSEBindingPropertyInfo>()); }, nullptr};

} // namespace v3
