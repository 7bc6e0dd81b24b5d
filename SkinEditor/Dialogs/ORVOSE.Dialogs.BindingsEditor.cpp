/*
 * Shows the binding links of one object as a diagram in a modal dialog and puts the edited links
 * back when the user presses OK. The form's Execute locks the bindings, Fill builds cards and
 * lines from them, the event handlers change only the surface, and WriteBack rebuilds the stored
 * links from it. Fill has to come before WriteBack, because it remembers the bindings and sets
 * aside the links that cannot be drawn. A static helper asks pins and providers what they support,
 * which decides hints, arrow directions and the variables for an expression. A second dialog lists
 * the available provider components, and its choice comes back through AddExecute to become a new
 * card.
 */
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.BindingsEditor.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>

#include "NUX/Base/NUX.Classes.StringList.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "NUX/Controls/NUX.UI.BindingSurface.h"
#include "NUX/Controls/NUX.UI.Editors.Text.h"
#include "NUX/Controls/NUX.UI.TabControl.h"
#include "NUX/Controls/NUX.UI.TreeList.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Groups.h"
#include "NUX/UI/NUX.UI.PopupMenu.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.BindingLinkEditor.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.Common.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.CustomProviders.h"
#include "SkinEditor/ORVOSE.ErrorDialog.h"
#include "SkinEditor/ORVOSE.Helpers.h"
#include "SkinEditor/ORVOSE.Validator.h"
#include "SkinEngine/Providers/PYX.Binding.h"
#include "SkinEngine/Runtime/PYX.Layout.h"
#include "SkinEngine/Runtime/PYX.Manager.h"
#include "SkinEngine/Runtime/PYX.Scene.Forms.h"
#include "platform/classes/Strings.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Menus.h"
#include "platform/rtl/StringUtils.h"
#include "platform/win/Input.h"

IMPLEMENT_CLASS(TORVOSEBindingsEditorForm)
IMPLEMENT_CLASS(TORVOSEBindingPropertyEditorAdd)

namespace {
template <class T>
using TBindingsEditorOwned = std::unique_ptr<T, void (*)(TObject*)>;
// Ties an object to the scope through Free, so an early return or an exception still releases it.
// The deleter is a plain function pointer taking TObject, which lets the same helper hold string
// lists and whole forms.
template <class T>
TBindingsEditorOwned<T> BindingsEditorOwn(T* AObject)
{
    return {AObject, [](TObject* AValue) { Free(AValue); }};
}

// Gives an empty pointer both for a null component and for one that does not implement the
// interface, so callers need a single check.
TComPtr<IPYXBindingProvider> BindingsEditorProviderOf(TComponent* AComponent)
{
    TComPtr<IPYXBindingProvider> provider;
    if (AComponent)
        Supports(AComponent, provider);
    return provider;
}

template <Interface I>
bool BindingsEditorHasService(IPYXBindingProvider* AProvider, const UnicodeString& APin)
{
    // A service counts as offered only if the call succeeds and also yields a pointer.
    void* service = nullptr;
    if (!AProvider->GetService(APin, I::IID, &service) || !service)
        return false;
    // The reference that GetService handed out is taken over without adding another, and the smart
    // pointer releases it on return. Without this each probe would leak one reference.
    TComPtr<I> owned;
    owned.Attach(static_cast<I*>(service));
    return true;
}

// The source card's provider pins, numbers inside names compared by value.
void BindingsEditorSourcePins(IPYXBindingProvider* AProvider, TNUXStringList* APins)
{
    // GetPins fills a plain string list, so the names are copied into the list type that has the
    // logical sort. With that sort "Item 2" comes before "Item 10", where a plain text sort would
    // reverse them.
    auto pins = BindingsEditorOwn(New<TStringList>());
    AProvider->GetPins(pins.get());
    for (Integer i = 0; i < pins->Count(); ++i)
        APins->AddEx(pins->Strings(i));
    APins->SortLogical();
}
} // namespace

// --- Helper ------------------------------------------------------------------------------------------

TStringList* TORVOSEBindingPropertyEditorHelper::GetTargetPins(TObject* AObject)
{
    auto* pins = New<TStringList>();
    TPYXBindings* bindings = nullptr;
    // An object without bindings leaves the list empty, so callers get a list in either case and
    // need no null check.
    if (GetObjectBindings(AObject, bindings))
        bindings->EnumPins([pins](const UnicodeString& AName, Integer AFlags) {
            // The flags travel inside the object pointer as a number. They are never a real
            // object, so they must only be cast back to an integer, as GetTargetPinType does.
            pins->AddObject(AName, reinterpret_cast<TObject*>(NativeInt(AFlags)));
        });
    pins->Sort();
    return pins;
}

// Builds the target's pin list anew on each call and finds the pin by its row caption. This works
// because Fill makes the target rows from the same list. A result of 0 has no flag set, so the
// callers' bit tests simply fail for an unknown pin.
Integer TORVOSEBindingPropertyEditorHelper::GetTargetPinType(TNUXBindingSurfaceLink* ALink)
{
    auto pins = BindingsEditorOwn(GetTargetPins(ALink->Target()->Component()));
    const Integer index = pins->IndexOf(ALink->TargetProperty()->Caption());
    return index < 0 ? 0 : Integer(reinterpret_cast<NativeInt>(pins->Objects(index)));
}

bool TORVOSEBindingPropertyEditorHelper::IsCurrentValueSupported(TNUXBindingSurfaceLink* ALink)
{
    return (GetTargetPinType(ALink) & PYXPinCurrentValue) != 0;
}

// Tries the slider service first and the scroll service second, and the first one offered decides
// the value. AValue is left untouched when the result is false, so callers must look at the result
// before using it.
bool TORVOSEBindingPropertyEditorHelper::ActionSliderGetScrollDelta(TNUXBindingSurfaceLink* ALink, Double& AValue)
{
    if (!(GetTargetPinType(ALink) & PYXPinAction))
        return false;
    TComPtr<IPYXBindingProvider> provider = BindingsEditorProviderOf(ALink->Source()->Component());
    if (!provider)
        return false;
    const UnicodeString pin = ALink->SourceProperty()->Caption();
    void* service = nullptr;
    if (provider->GetService(pin, IPYXBindingServiceActionSlider::IID, &service) && service) {
        TComPtr<IPYXBindingServiceActionSlider> slider;
        // Attach takes over the reference received from GetService, so it is released when the
        // block ends.
        slider.Attach(static_cast<IPYXBindingServiceActionSlider*>(service));
        AValue = slider->GetProgressSmallChange();
        return true;
    }
    if (provider->GetService(pin, IPYXBindingServiceActionScroll::IID, &service) && service) {
        TComPtr<IPYXBindingServiceActionScroll> scroll;
        scroll.Attach(static_cast<IPYXBindingServiceActionScroll*>(service));
        Integer v1 = 0, v2 = 0, v3 = 0, step = 0, position = 0;
        // Only the step is wanted here; the other four values are fetched because the call returns
        // them together.
        scroll->ScrollInfoGet(v1, v2, v3, step, position);
        AValue = step;
        return true;
    }
    return false;
}

// Finds the services of a pin by requesting each one and releasing it again at once. The set stays
// empty if the component is not a provider.
TORVOSEProviderServices TORVOSEBindingPropertyEditorHelper::EnumServices(TComponent* AProvider,
                                                                          const UnicodeString& APin)
{
    TORVOSEProviderServices result;
    TComPtr<IPYXBindingProvider> provider = BindingsEditorProviderOf(AProvider);
    if (!provider)
        return result;
    IPYXBindingProvider* p = provider.Get();
    auto include = [&](TORVOSEProviderService AKind, bool AOffered) {
        if (AOffered)
            result.Include(AKind);
    };
    // Each generation asks its own binding interfaces; this one adds event, tab, search and region services.
    const bool scroll = BindingsEditorHasService<IPYXBindingServiceActionScroll>(p, APin);
    // An equalizer curve is reported as an ordinary action and has no entry of its own in the set.
    include(apsAction, BindingsEditorHasService<IPYXBindingServiceAction>(p, APin) ||
                           BindingsEditorHasService<IPYXBindingServiceActionEqCurve>(p, APin));
    // A scroll source also counts as a slider, in line with ActionSliderGetScrollDelta, which
    // accepts either. A pin that offers only scrolling therefore gets two hint lines, "+ Action:
    // Slider" and "+ Action: Scroll".
    include(apsActionSlider, scroll || BindingsEditorHasService<IPYXBindingServiceActionSlider>(p, APin));
    include(apsActionScroll, scroll);
    include(apsAccessibility, BindingsEditorHasService<IPYXBindingServiceAccessibility>(p, APin));
    include(apsEvent, BindingsEditorHasService<IPYXBindingServiceEvent>(p, APin));
    include(apsDataInteger, BindingsEditorHasService<IPYXBindingServiceDataInteger>(p, APin));
    include(apsDataBoolean, BindingsEditorHasService<IPYXBindingServiceDataBoolean>(p, APin));
    include(apsDataText, BindingsEditorHasService<IPYXBindingServiceDataText>(p, APin));
    include(apsDataTextEx, BindingsEditorHasService<IPYXBindingServiceDataTextEx>(p, APin));
    include(apsDataImage, BindingsEditorHasService<IPYXBindingServiceImage>(p, APin));
    include(apsHint, BindingsEditorHasService<IPYXBindingServiceHint>(p, APin));
    include(apsContextMenu, BindingsEditorHasService<IPYXBindingServiceMenu>(p, APin));
    include(apsTabControl, BindingsEditorHasService<IPYXBindingServiceTabControl>(p, APin));
    include(apsSearchEdit, BindingsEditorHasService<IPYXBindingServiceSearchEdit>(p, APin));
    include(apsDataRegion, BindingsEditorHasService<IPYXBindingServiceDataRegion>(p, APin));
    return result;
}

UnicodeString TORVOSEBindingPropertyEditorHelper::ServiceHintLine(TORVOSEProviderService AService)
{
    // Indexed by the enum's ordinal, so the texts must stay in the order of
    // TORVOSEProviderService. A new enumerator needs its line at the same place; otherwise later
    // texts shift or the index runs past the array.
    static const char16_t* const lines[] = {u"+ Action",
                                            u"+ Action: Slider",
                                            u"+ Action: Scroll",
                                            u"+ Accessibility",
                                            u"+ Event",
                                            u"+ Data: Integer",
                                            u"+ Data: Boolean",
                                            u"+ Data: Text",
                                            u"+ Data: Text (Formatting supported)",
                                            u"+ Data: Image",
                                            u"+ Hint",
                                            u"+ ContextMenu",
                                            u"+ TabControl",
                                            u"+ SearchEdit",
                                            u"+ Data: Region"};
    return lines[Integer(AService)];
}

UnicodeString TORVOSEBindingPropertyEditorHelper::EnumServicesForHint(TComponent* AProvider, const UnicodeString& APin)
{
    UnicodeString hint = ReadLocalizedMessagePart(23, 0);
    const TORVOSEProviderServices services = EnumServices(AProvider, APin);
    // The loop names the first and last enumerators as its bounds, so a service added after
    // apsDataRegion would not show up until the upper bound is moved. The lines follow enum order,
    // whatever order the services were probed in.
    for (Integer i = apsAction; i <= apsDataRegion; ++i)
        if (services.Contains(TORVOSEProviderService(i)))
            hint += u"\r\n" + ServiceHintLine(TORVOSEProviderService(i));
    return hint;
}

// --- Bindings editor ------------------------------------------------------------------------------

TORVOSEBindingsEditorForm::TORVOSEBindingsEditorForm(TComponent* AOwner) : TNUXLocalizableForm(AOwner, 0)
{
    SetName(SConfigSection);
    SetCaption(u"Bindings Editor");
    SetBorderStyle(bsSizeable);
    SetBorderIcons({biSystemMenu, biMaximize});
    SetPosition(poMainFormCenter);
    Constraints()->SetMinWidth(700);
    Constraints()->SetMinHeight(540);
    SetClientWidth(700);
    SetClientHeight(540);
    // Lets the form see key presses before the focused control does.
    SetKeyPreview(true);
    // The layout is computed once from these numbers and the anchors keep it when the form is
    // resized. With a client width of 700 and a step of 88 + 8 = 96, the left buttons start at 8,
    // 104 and 200, and OK and Cancel at 508 and 604.
    const Integer W = ClientWidth(), H = ClientHeight(), pad = 8, bw = 88, bh = 25;
    TNUXPanel* client = ORVOSECreateDialogClientPanel(this);

    // Must exist before the first use of the lambda below, which registers its actions in this
    // list.
    alActions = New<TActionList>(this);
    auto action = [this](const char16_t* AName, const char16_t* ACaption, TShortCut AShortCut,
                         void (TORVOSEBindingsEditorForm::*AExecute)(TObject*)) {
        return ORVOSECreateDialogAction(alActions, AName, ACaption, AShortCut, TNotifyEvent(this, AExecute));
    };
    acAdd = action(u"acAdd", u"Add", ShortCut(VK_INSERT, {}), &TORVOSEBindingsEditorForm::AddExecute);
    acEdit = action(u"acEdit", u"Edit", ShortCut(VK_F4, {}), &TORVOSEBindingsEditorForm::EditExecute);
    acDelete = action(u"acDelete", u"Delete", ShortCut(VK_DELETE, {}), &TORVOSEBindingsEditorForm::DeleteExecute);
    acApply = action(u"acApply", u"Apply", ShortCut(VK_RETURN, {ssCtrl}), &TORVOSEBindingsEditorForm::ApplyExecute);

    auto button = [this, client, H](Integer X, const char16_t* ACaption, TAnchors AAnchors) {
        auto* result = New<TNUXButton>(this);
        result->SetParent(client);
        result->SetBounds(X, H - bh - pad, bw, bh);
        result->SetAnchors(AAnchors);
        result->SetCaption(ACaption);
        return result;
    };
    btnAdd = button(pad, u"Add", {akLeft, akBottom});
    // The buttons call the handlers directly and are not linked to the actions, so their enabled
    // state does not follow by itself. UpdateActions copies it over.
    btnAdd->SetOnClick(TNotifyEvent(this, &TORVOSEBindingsEditorForm::AddExecute));
    btnEdit = button(pad + bw + pad, u"Edit", {akLeft, akBottom});
    btnEdit->SetOnClick(TNotifyEvent(this, &TORVOSEBindingsEditorForm::EditExecute));
    btnDelete = button(pad + 2 * (bw + pad), u"Delete", {akLeft, akBottom});
    btnDelete->SetOnClick(TNotifyEvent(this, &TORVOSEBindingsEditorForm::DeleteExecute));
    btnOK = button(W - 2 * (bw + pad), u"OK", {akRight, akBottom});
    btnOK->SetDefault(true);
    btnOK->SetModalResult(mrOk);
    btnCancel = button(W - bw - pad, u"Cancel", {akRight, akBottom});
    btnCancel->SetModalResult(mrCancel);

    pmContext = New<TNUXPopupMenu>(this);
    auto item = [this](const char16_t* ACaption, void (TORVOSEBindingsEditorForm::*AClick)(TObject*)) {
        auto* result = New<TNUXMenuItem>(pmContext);
        result->SetCaption(ACaption);
        // The separator passes no handler, so it gets no click event.
        if (AClick)
            result->SetOnClick(TNotifyEvent(this, AClick));
        pmContext->Items()->Add(result);
        return result;
    };
    miEdit = item(u"Edit", &TORVOSEBindingsEditorForm::EditExecute);
    item(u"-", nullptr);
    miAdd = item(u"Add", &TORVOSEBindingsEditorForm::AddExecute);
    miDelete = item(u"Delete", &TORVOSEBindingsEditorForm::DeleteExecute);

    vbDisplay = New<TNUXBindingSurface>(this);
    vbDisplay->SetParent(client);
    // With a client height of 540 the surface is 540 - 25 - 24 = 491 high and ends at 499, which
    // leaves one pad above the buttons at 507.
    vbDisplay->SetBounds(pad, pad, W - 2 * pad, H - bh - 3 * pad);
    vbDisplay->SetAnchors({akLeft, akTop, akRight, akBottom});
    vbDisplay->OptionsBehavior()->SetAllowRemoveCards(true);
    vbDisplay->SetPopupMenu(pmContext);
    vbDisplay->SetOnSelectionChanged(TNotifyEvent(this, &TORVOSEBindingsEditorForm::SelectionChanged));
    vbDisplay->SetOnGetHint(TNUXBindingSurfaceGetHintEvent(this, &TORVOSEBindingsEditorForm::GetHint));
    vbDisplay->SetOnGetLinkDirection(
        TNUXBindingSurfaceGetLinkDirectionEvent(this, &TORVOSEBindingsEditorForm::GetLinkDirection));
    vbDisplay->SetOnDblClick(TNotifyEvent(this, &TORVOSEBindingsEditorForm::SurfaceDblClick));
    pmContext->SetOnPopup(TNotifyEvent(this, &TORVOSEBindingsEditorForm::ContextPopup));
    // Has to come after the surface, the actions and the buttons are created, since it reads the
    // selection and sets the state of the others.
    UpdateActions();
}

TORVOSEBindingsEditorForm::~TORVOSEBindingsEditorForm()
{
    // The hidden copies were created without an owner, so nothing else frees them.
    for (const auto& hidden : FHiddenLinks)
        Free(hidden.second);
}

bool TORVOSEBindingsEditorForm::Execute(TPYXCustomBindings* ABindings)
{
    auto editor = BindingsEditorOwn(New<TORVOSEBindingsEditorForm>(nullptr));
    TNUXIniFile* config = ORVOSEDialogSettings();
    if (config)
        editor->LoadPosition(config);
    bool result = false;
    // The lock spans the whole modal session, and WriteBack runs inside it. Both ways out, the
    // normal one and the exception, must call EndUpdate exactly once or the bindings stay locked.
    ABindings->BeginUpdate();
    try {
        editor->Fill(ABindings);
        result = editor->ShowModal() == mrOk;
        if (result)
            editor->WriteBack();
    } catch (...) {
        ABindings->EndUpdate();
        throw;
    }
    ABindings->EndUpdate();
    // The window position is saved after Cancel as well as after OK, but not when an exception
    // leaves the dialog.
    if (config)
        editor->SavePosition(config);
    return result;
}

void TORVOSEBindingsEditorForm::Fill(TPYXCustomBindings* ABindings)
{
    FBindings = ABindings;
    FErrorLog.clear();
    // Frees the copies from an earlier fill before their pointers are dropped.
    for (const auto& hidden : FHiddenLinks)
        Free(hidden.second);
    FHiddenLinks.clear();

    // The owner may be something other than a component. The cast then gives null and the target
    // card has an empty caption.
    auto* owner = dynamic_cast<TComponent*>(ABindings->Owner());
    TNUXBindingSurfaceObject* target = vbDisplay->Target();
    target->SetComponent(owner);
    target->SetCaption(owner ? owner->Name() : UnicodeString());
    {
        auto pins = BindingsEditorOwn(TORVOSEBindingPropertyEditorHelper::GetTargetPins(owner));
        auto rows = BindingsEditorOwn(New<TNUXStringList>());
        for (Integer i = 0; i < pins->Count(); ++i)
            rows->AddEx(pins->Strings(i));
        target->Properties()->Assign(rows.get());
    }
    // All source cards are made before any link, because a link can only be drawn between existing
    // rows. AddProvider skips components that already have a card, so three links from one
    // provider give a single card.
    for (Integer i = 0; i < ABindings->LinkCount(); ++i)
        AddProvider(ABindings->GetLink(i)->Source());

    for (Integer i = 0; i < ABindings->LinkCount(); ++i) {
        TPYXBindingLink* link = ABindings->GetLink(i);
        TNUXBindingSurfaceObjectProperty* sourceRow = nullptr;
        TNUXBindingSurfaceObjectProperty* targetRow = nullptr;
        TNUXBindingSurfaceObjectItem* card = nullptr;
        const bool valid = TORVOSEValidator::IsValid(link);
        // The source is looked up only for a valid link. For an invalid one both rows stay null,
        // and the link falls through to the hidden ones below.
        if (valid && vbDisplay->Sources()->FindByComponent(link->Source(), card)) {
            sourceRow = card->Data()->Properties()->GetByCaption(link->SourcePin());
            targetRow = target->Properties()->GetByCaption(link->TargetPin());
        }
        if (sourceRow && targetRow) {
            vbDisplay->Links()
                ->Add(card->Data(), target, sourceRow, targetRow, clDefault, link->Expression(), link->TextFormat())
                ->SetTag(i + 1);
            continue;
        }
        // Kept for the write-back, so that OK loses no link.
        auto* hidden = New<TPYXBindingLink>(nullptr);
        // A full copy is needed, not the pointer, because WriteBack clears the stored links before
        // it adds them again.
        hidden->Assign(link);
        FHiddenLinks.emplace_back(i, hidden);
        const UnicodeString text = TrimRight(link->ToString());
        // A valid link whose card or pin was not found is reported by its own text alone. An
        // invalid one has the localized message in front, followed by its text if there is any.
        FErrorLog.push_back(valid ? text : ReadLocalizedMessage(24) + (text.empty() ? u"" : u" " + text));
    }
    UpdateActions();
    // Problems are collected over all links and shown once, so the user gets one report instead of
    // a message for each link.
    if (!FErrorLog.empty()) {
        UnicodeString report;
        for (const UnicodeString& line : FErrorLog)
            report += line + u"\r\n";
        ShowErrorDialog(report, Caption(), this);
    }
}

void TORVOSEBindingsEditorForm::WriteBack()
{
    FBindings->BeginUpdate();
    try {
        // The surface sorts its links for drawing: the stored order is kept
        // so that an OK without changes leaves the skin as it was.
        std::vector<std::pair<Integer, std::function<void()>>> writers;
        TNUXBindingSurfaceLinks* links = vbDisplay->Links();
        for (Integer i = 0; i < links->Count(); ++i) {
            TNUXBindingSurfaceLink* shown = links->Items(i);
            // Links with a tag go back to their stored index. New ones get a key from 1073741823
            // upwards plus their place on the surface, for example 1073741826 for i = 3, so they
            // sort behind the stored links and keep their order among themselves.
            const Integer order = shown->Tag() > 0 ? Integer(shown->Tag()) - 1 : std::numeric_limits<Integer>::max() / 2 + i;
            // The work is put off until the sort is done. The closure reads the surface link when
            // it runs, so the surface must not change before then.
            writers.emplace_back(order, [this, shown] {
                TPYXBindingLink* link = FBindings->LinkAdd(shown->Source()->Component(),
                                                           shown->SourceProperty()->Caption(),
                                                           shown->TargetProperty()->Caption());
                link->SetExpression(shown->Expression());
                link->SetTextFormat(shown->TextFormat());
            });
        }
        // Hidden links take part with their original index. If A, B and C are stored, B is hidden,
        // the user deletes A and draws D, the result is B, C, D.
        for (const auto& [order, hidden] : FHiddenLinks)
            writers.emplace_back(order, [this, link = hidden] { FBindings->LinkAdd()->Assign(link); });
        std::stable_sort(writers.begin(), writers.end(),
                         [](const auto& A, const auto& B) { return A.first < B.first; });
        // Clearing waits until all writers are ready, so an exception while collecting or sorting
        // leaves the stored links as they were. The writers depend only on the surface and the
        // hidden copies, not on the links removed here.
        FBindings->LinksClear();
        for (const auto& writer : writers)
            writer.second();
    } catch (...) {
        FBindings->EndUpdate();
        throw;
    }
    FBindings->EndUpdate();
}

// Does nothing for null, for a component that is no provider and for one already shown, so callers
// can pass a component without checking it first.
void TORVOSEBindingsEditorForm::AddProvider(TComponent* AComponent)
{
    TComPtr<IPYXBindingProvider> provider = BindingsEditorProviderOf(AComponent);
    TNUXBindingSurfaceObjectItem* card = nullptr;
    if (!provider || vbDisplay->Sources()->FindByComponent(AComponent, card))
        return;
    card = vbDisplay->Sources()->Add(AComponent->Name());
    card->Data()->SetComponent(AComponent);
    auto pins = BindingsEditorOwn(New<TNUXStringList>());
    BindingsEditorSourcePins(provider.Get(), pins.get());
    card->Data()->Properties()->Assign(pins.get());
}

// Works on copies of the expression and the text format and puts them into the link only after the
// link editor returns true, so cancelling changes nothing. The variables offered depend on the
// pins at both ends.
bool TORVOSEBindingsEditorForm::EditLink(TNUXBindingSurfaceLink* ALink)
{
    TORVOSEBindingLinkMathPresenter presenter;
    presenter.Variables().Add(TORVOSEExpVariable::CreateCustom(u"Value"));
    Double delta = 0;
    // ScrollDelta is offered only when the target is an action pin and the source has a slider or
    // scroll service, and it carries the step of that source.
    if (TORVOSEBindingPropertyEditorHelper::ActionSliderGetScrollDelta(ALink, delta))
        presenter.Variables().Add(TORVOSEExpVariable::Create(u"ScrollDelta", delta));
    if (TORVOSEBindingPropertyEditorHelper::IsCurrentValueSupported(ALink))
        presenter.Variables().Add(TORVOSEExpVariable::Create(u"CurrentValue", 0));
    const bool withTemplate =
        TORVOSEBindingPropertyEditorHelper::EnumServices(ALink->Source()->Component(), ALink->SourceProperty()->Caption())
            .Contains(apsDataTextEx);
    UnicodeString textFormat = ALink->TextFormat(), expression = ALink->Expression();
    // Without formatted text support the editor gets a null template, and the link's existing text
    // format is written back unchanged. The window handle is passed only if it already exists,
    // since asking for it would create the window.
    if (!TORVOSEBindingLinkEditorForm::Execute(HandleAllocated() ? Handle() : HWND(0), &presenter,
                                                withTemplate ? &textFormat : nullptr, expression))
        return false;
    ALink->SetTextFormat(textFormat);
    ALink->SetExpression(expression);
    vbDisplay->Invalidate();
    return true;
}

UnicodeString TORVOSEBindingsEditorForm::HintFor(TNUXBindingSurfaceHitTest* AHitTest)
{
    // Links are tested before cards. The template line appears only if the source pin supports
    // formatted text, the same condition that lets EditLink offer a template.
    if (TNUXBindingSurfaceLink* link = AHitTest->HitAsLink()) {
        auto orDash = [](const UnicodeString& AText) { return AText.empty() ? UnicodeString(u"-") : AText; };
        UnicodeString hint = ReadLocalizedMessagePart(23, 1) + orDash(link->Expression());
        if (TORVOSEBindingPropertyEditorHelper::EnumServices(link->Source()->Component(),
                                                             link->SourceProperty()->Caption())
                .Contains(apsDataTextEx))
            hint += u"\r\n" + ReadLocalizedMessagePart(23, 2) + orDash(link->TextFormat());
        return hint;
    }
    TNUXBindingSurfaceObject* card = AHitTest->HitAsObject();
    if (!card)
        return {};
    // The provider's own hint is shown anywhere on the target card, but on a source card only over
    // the caption. A source row lists the services of its pin instead, and the rest of a source
    // card has no hint.
    if (!card->IsSourceObject() || AHitTest->HitObjectData == TNUXBindingSurfaceHitTest::HitCaption)
        return TORVOSECustomProviderInfo::GetHint(
            ORVOSECustomProvidersRepository().GetProviderInfoClass(card->Component()), card->Component());
    if (TNUXBindingSurfaceObjectProperty* row = AHitTest->HitAsObjectProperty())
        return TORVOSEBindingPropertyEditorHelper::EnumServicesForHint(card->Component(), row->Caption());
    return {};
}

// Editing needs a selected link, while deleting takes whatever object is selected. Must be called
// after each change of selection that the surface's event might not report, as DeleteExecute does.
void TORVOSEBindingsEditorForm::UpdateActions()
{
    acEdit->SetEnabled(vbDisplay->SelectedObjectAsLink() != nullptr);
    acDelete->SetEnabled(vbDisplay->SelectedObject() != nullptr);
    btnEdit->SetEnabled(acEdit->Enabled());
    btnDelete->SetEnabled(acDelete->Enabled());
}

// Refreshes the state first, then hides Edit when no link is selected. The default item is the one
// a double click would run: Edit for a selected link, otherwise Add.
void TORVOSEBindingsEditorForm::PrepareContextMenu()
{
    UpdateActions();
    miEdit->SetVisible(acEdit->Enabled());
    miDelete->SetEnabled(acDelete->Enabled());
    miEdit->SetDefault(acEdit->Enabled());
    miAdd->SetDefault(!acEdit->Enabled());
}

void TORVOSEBindingsEditorForm::ContextPopup(TObject*) { PrepareContextMenu(); }

void TORVOSEBindingsEditorForm::GetLinkDirection(TObject*, TNUXBindingSurfaceLink* ALink,
                                                 TNUXBindingSurfaceLinkDirections& ADirections)
{
    // An action pin gets arrows both ways, other pins only one towards the target. An unknown pin
    // has type 0 and falls into the second case.
    if (TORVOSEBindingPropertyEditorHelper::GetTargetPinType(ALink) & PYXPinAction)
        ADirections = {ldToSource, ldToTarget};
    else
        ADirections = {ldToTarget};
}

void TORVOSEBindingsEditorForm::AddExecute(TObject*)
{
    TComponent* component = nullptr;
    if (TORVOSEBindingPropertyEditorAdd::Execute(Handle(), component))
        AddProvider(component);
}

void TORVOSEBindingsEditorForm::EditExecute(TObject*)
{
    // The handler is reached from the button, the menu, the shortcut and the double click, so it
    // checks the state itself instead of relying on the caller.
    if (acEdit->Enabled())
        if (TNUXBindingSurfaceLink* link = vbDisplay->SelectedObjectAsLink())
        EditLink(link);
}

void TORVOSEBindingsEditorForm::DeleteExecute(TObject*)
{
    if (!acDelete->Enabled())
        return;
    vbDisplay->DeleteSelectedObject();
    UpdateActions();
}

// Ctrl+Enter goes through the OK button, so it ends the dialog with the same modal result and
// leads to the same write-back.
void TORVOSEBindingsEditorForm::ApplyExecute(TObject*) { btnOK->Click(); }

void TORVOSEBindingsEditorForm::SurfaceDblClick(TObject*)
{
    // Brings the enabled state up to date before it is used to choose between editing the link and
    // adding a provider.
    PrepareContextMenu();
    if (acEdit->Enabled())
        EditExecute(nullptr);
    else
        AddExecute(nullptr);
}

// --- Add-provider dialog ---------------------------------------------------------------------------

namespace {
constexpr const char16_t* AddProviderSection = u"ORVOSEBindingPropertyEditorAdd";
// Shared by all instances of the dialog and kept while the program runs. BeforeDestruction writes
// it and the next constructor reads it.
Integer GAddProviderLastTab = 0;
} // namespace

TORVOSEBindingPropertyEditorAdd::TORVOSEBindingPropertyEditorAdd(TComponent* AOwner) : TNUXLocalizableForm(AOwner, 0)
{
    SetName(AddProviderSection);
    SetCaption(u"Add Provider");
    SetBorderStyle(bsSizeable);
    SetBorderIcons({biSystemMenu});
    SetPosition(poMainFormCenter);
    Constraints()->SetMinWidth(480);
    Constraints()->SetMinHeight(480);
    SetClientWidth(480);
    SetClientHeight(480);
    const Integer W = ClientWidth(), H = ClientHeight(), pad = 8;
    TNUXPanel* client = ORVOSECreateDialogClientPanel(this);

    edSearch = New<TNUXEdit>(this);
    edSearch->SetParent(client);
    edSearch->SetBounds(pad, pad, W - 2 * pad, 22);
    edSearch->SetAnchors({akLeft, akTop, akRight});
    edSearch->SetOnChange(TNotifyEvent(this, &TORVOSEBindingPropertyEditorAdd::SearchChange));
    edSearch->SetOnKeyDown(TKeyEvent(this, &TORVOSEBindingPropertyEditorAdd::SearchKeyDown));

    btnOK = New<TNUXButton>(this);
    btnOK->SetParent(client);
    btnOK->SetBounds(W - 88 - pad, H - 25 - pad, 88, 25);
    btnOK->SetAnchors({akRight, akBottom});
    btnOK->SetCaption(u"OK");
    btnOK->SetDefault(true);
    btnOK->SetModalResult(mrOk);

    tcGroups = New<TNUXTabControl>(this);
    tcGroups->SetParent(client);
    // Uses the position of the OK button, which must therefore be placed first. With a client
    // height of 480 the button is at 447, so the tabs are 447 - 38 - 8 = 401 high.
    tcGroups->SetBounds(pad, 38, W - 2 * pad, btnOK->Top() - 38 - pad);
    tcGroups->SetAnchors({akLeft, akTop, akRight, akBottom});
    // One tab for everything and one for each of the four results of GroupOf. The captions stay
    // empty here and are set by Localize.
    for (Integer i = 0; i < 5; ++i)
        tcGroups->Tabs()->Add(UnicodeString(), nullptr);

    lvProviders = New<TNUXTreeList>(this);
    lvProviders->SetParent(tcGroups);
    lvProviders->SetAlign(alClient);
    lvProviders->Columns()->Add(u"Name");
    lvProviders->OptionsView()->Columns()->SetVisible(false);
    lvProviders->OptionsView()->Columns()->SetAutoWidth(true);
    lvProviders->OptionsBehavior()->SetGroupsAllowCollapse(true);
    lvProviders->OptionsBehavior()->SetIncSearchColumnIndex(0);
    lvProviders->SetOnGetNodeGroup(TNUXTreeListGetNodeGroupEvent(this, &TORVOSEBindingPropertyEditorAdd::NodeGroup));
    lvProviders->SetOnFocusedNodeChanged(TNotifyEvent(this, &TORVOSEBindingPropertyEditorAdd::FocusChanged));
    lvProviders->SetOnKeyDown(TKeyEvent(this, &TORVOSEBindingPropertyEditorAdd::ListKeyDown));
    lvProviders->SetOnDblClick(TNotifyEvent(this, &TORVOSEBindingPropertyEditorAdd::ListDblClick));

    SetActiveControl(edSearch);
    // The last tab is restored before the change handler is attached, so this step does not fill
    // the list. Execute calls Refresh once the dialog is complete.
    tcGroups->SetActiveIndex(GAddProviderLastTab);
    tcGroups->SetOnTabChanged(TNUXTabsActiveChangeEvent(this, &TORVOSEBindingPropertyEditorAdd::TabChanged));
}

void TORVOSEBindingPropertyEditorAdd::BeforeDestruction()
{
    // Read here because the tab control still exists at this point, before the destructors run.
    GAddProviderLastTab = tcGroups->ActiveIndex();
    TNUXLocalizableForm::BeforeDestruction();
}

Integer& TORVOSEBindingPropertyEditorAdd::LastTab() { return GAddProviderLastTab; }

// AComponent is set only when the result is true. It is one of the listed components and does not
// belong to the dialog, so it can be used after the dialog is freed.
bool TORVOSEBindingPropertyEditorAdd::Execute(HWND AOwnerWnd, TComponent*& AComponent)
{
    TComponent* owner = FindControl(AOwnerWnd);
    auto dialog = BindingsEditorOwn(New<TORVOSEBindingPropertyEditorAdd>(owner ? owner : Application));
    dialog->Refresh();
    if (dialog->ShowModal() != mrOk || !dialog->FocusedComponent())
        return false;
    AComponent = dialog->FocusedComponent();
    return true;
}

// The order of the tests decides where several apply: a form is 3 whatever else it is, and a
// custom provider that is also a visual item is 2, not 1. The result plus one is the index of the
// matching tab.
Integer TORVOSEBindingPropertyEditorAdd::GroupOf(TComponent* AComponent)
{
    if (dynamic_cast<TPYXForm*>(AComponent))
        return 3;
    // The skin's own providers; the player's built-in ones share their base class.
    TPYXManager* manager = ORVOSESkinManager();
    // Without a running skin there is no list to search, and the component is sorted by its class
    // alone.
    if (manager && manager->CustomProviders()->IndexOf(AComponent) >= 0)
        return 2;
    if (dynamic_cast<TPYXCustomVisualItem*>(AComponent))
        return 1;
    return 0;
}

void TORVOSEBindingPropertyEditorAdd::Localize()
{
    TNUXLocalizableForm::Localize();
    const UnicodeString all = ReadLocalizedMessagePart(12, 0);
    tcGroups->Tabs()->Items(0)->SetCaption(all.empty() ? UnicodeString(u"All") : all);
    // By GroupOf: the player's providers, the skin's controls, its own
    // providers, its forms.
    const UnicodeString groups =
        ReadLocalizedString(AddProviderSection, u"Group", u"Providers|Controls|Custom Providers|Forms");
    const std::vector<UnicodeString> captions = SplitString(groups, u"|");
    // The first caption goes to tab 1, since tab 0 is the one for all. A translation with fewer
    // than four parts leaves the remaining captions alone, and extra parts are ignored.
    for (size_t i = 0; i < 4 && i < captions.size(); ++i)
        tcGroups->Tabs()->Items(Integer(i) + 1)->SetCaption(captions[i]);
}

void TORVOSEBindingPropertyEditorAdd::Refresh()
{
    const UnicodeString search = edSearch->Text();
    const Integer tab = tcGroups->ActiveIndex();
    auto names = BindingsEditorOwn(New<TStringList>());
    TNUXComponentList* owners = BindingProviderOwners();
    // The owners list may be null, in which case the dialog shows no rows.
    for (Integer i = 0; owners && i < owners->Count(); ++i) {
        TComponent* component = owners->Items(i);
        const UnicodeString name = component->Name();
        // Components without a name are left out because the row would have no text. The search
        // matches any part of the name and ignores case.
        if (name.empty() || (!search.empty() && !ContainsText(name, search)))
            continue;
        // Tab 0 takes every group. For the others the group is one less than the tab, so tab 2
        // lists the components with group 1.
        if (tab > 0 && GroupOf(component) != tab - 1)
            continue;
        // The component travels with its name, so the sort below keeps the pairs together.
        names->AddObject(name, component);
    }
    names->Sort();
    lvProviders->SubClass()->BeginUpdate();
    // Group headers are useful only where groups are mixed, so they are switched off on the other
    // tabs.
    lvProviders->OptionsBehavior()->SetGroups(tab == 0);
    lvProviders->Clear();
    TNUXTreeListNode* match = nullptr;
    for (Integer i = 0; i < names->Count(); ++i) {
        TNUXTreeListNode* node = lvProviders->RootNode()->AddChild({names->Strings(i)});
        node->SetData(names->Objects(i));
        // A row whose whole name equals the search text, ignoring case, gets the focus before the
        // first row does. Searching "Play" with "AutoPlay" and "Play" listed focuses "Play",
        // although "AutoPlay" is sorted first.
        if (!match && SameText(names->Strings(i), search))
            match = node;
    }
    lvProviders->SubClass()->EndUpdate();
    if (!match && lvProviders->RootNode()->ChildrenCount() > 0)
        match = lvProviders->RootNode()->Children(0);
    // With no rows left this sets a null focus, and UpdateOK then disables the button, so the
    // dialog cannot be confirmed without a component.
    lvProviders->SetFocusedNode(match);
    UpdateOK();
}

void TORVOSEBindingPropertyEditorAdd::NodeGroup(TObject*, TNUXTreeListNode* ANode, UnicodeString& AGroupName)
{
    // The group header reuses the caption of the matching tab; the added one skips the tab for
    // all.
    AGroupName = tcGroups->Tabs()->Items(GroupOf(static_cast<TComponent*>(ANode->Data())) + 1)->Caption();
}

TComponent* TORVOSEBindingPropertyEditorAdd::FocusedComponent() const
{
    TNUXTreeListNode* node = lvProviders->FocusedNode();
    return node ? static_cast<TComponent*>(node->Data()) : nullptr;
}

void TORVOSEBindingPropertyEditorAdd::UpdateOK() { btnOK->SetEnabled(lvProviders->FocusedNode() != nullptr); }

void TORVOSEBindingPropertyEditorAdd::SearchKeyDown(TObject*, Word& Key, TShiftState)
{
    // Enter is swallowed even when OK is disabled, so it has no further effect in the edit.
    if (Key == VK_RETURN) {
        if (btnOK->Enabled())
            btnOK->Click();
        Key = 0;
    } else if (Key == VK_UP || Key == VK_DOWN) {
        TNUXTreeListNode* node = lvProviders->FocusedNode();
        if (node) {
            // The arrow keys move the focused row while the cursor stays in the search box. At
            // either end there is no sibling and the focus stays put, but the key is still
            // swallowed.
            TNUXTreeListNode* next = Key == VK_UP ? node->PrevSibling() : node->NextSibling();
            if (next)
                lvProviders->SetFocusedNode(next);
        }
        Key = 0;
    }
}

void TORVOSEBindingPropertyEditorAdd::ListKeyDown(TObject*, Word& Key, TShiftState)
{
    if (Key == VK_RETURN) {
        if (btnOK->Enabled())
            btnOK->Click();
        Key = 0;
    } else if (Key == VK_F1 + 2) { // F3
        if (edSearch->CanFocus())
            edSearch->SetFocus();
        Key = 0;
    }
}

void TORVOSEBindingPropertyEditorAdd::ListDblClick(TObject*)
{
    // Closes the dialog by setting the result directly, under the same condition as the button, so
    // a double click with no focused row does nothing.
    if (btnOK->Enabled())
        SetModalResult(mrOk);
}
