/*
 * Carries commands from controls to their handlers and property changes back to the controls. An
 * action and its links point at each other; RegisterChanges and UnRegisterChanges keep both sides
 * in step, and whichever goes first detaches itself from the other. An action and its list are
 * tied in the same way by AddAction and RemoveAction. Executing a custom action updates it first,
 * then asks the list, the application hook and its own handler until one answers true. A setter
 * such as SetCaption tells the links and then calls Change, which also reaches the list's
 * OnChange.
 */
#include "platform/vcl/ActnList.h"

#include <algorithm>

#include "platform/classes/Lists.h"
#include "platform/rtl/Format.h"

namespace {

TApplicationActionHook ApplicationExecute = nullptr;
TApplicationActionHook ApplicationUpdate = nullptr;

template <class T>
void EraseValue(std::vector<T*>& list, const T* value)
{
    auto it = std::find(list.begin(), list.end(), value);
    if (it != list.end())
        list.erase(it);
}

} // namespace

const TTypeInfo* ShortCutTypeInfo()
{
    // Built on the first call and kept for the rest of the program, so the returned pointer can be
    // held.
    static const TTypeInfo info = TypeInfo<TShortCut>()->WithName(u"TShortCut");
    return &info;
}

IMPLEMENT_CLASS(TBasicActionLink)
IMPLEMENT_CLASS(TBasicAction)
IMPLEMENT_CLASS(TContainedAction, [](TClassBuilder<TContainedAction>& c) {
    c.Property(u"Category", &TContainedAction::Category, &TContainedAction::SetCategory);
    // Not stored: the place in the list follows from the order in which GetChildren hands out the
    // actions.
    c.Property(u"Index", &TContainedAction::Index, &TContainedAction::SetIndex).Public().Stored(false);
})
IMPLEMENT_CLASS(TCustomAction)
IMPLEMENT_CLASS(TAction, [](TClassBuilder<TAction>& c) {
    // The defaults here repeat the field initialisers in the header (ImageIndex -1, Enabled and
    // Visible true, the numbers 0); change both together.
    c.Property(u"AutoCheck", &TAction::AutoCheck, &TAction::SetAutoCheck).Default(false);
    c.Property(u"Caption", &TAction::Caption, &TAction::SetCaption);
    c.Property(u"Checked", &TAction::Checked, &TAction::SetChecked).Default(false);
    c.Property(u"Enabled", &TAction::Enabled, &TAction::SetEnabled).Default(true);
    c.Property(u"GroupIndex", &TAction::GroupIndex, &TAction::SetGroupIndex).Default(0);
    c.Property(u"HelpContext", &TAction::HelpContext, &TAction::SetHelpContext).Default(0);
    c.Property(u"Hint", &TAction::Hint, &TAction::SetHint);
    c.Property(u"ImageIndex", &TAction::ImageIndex, &TAction::SetImageIndex).Default(-1);
    c.Property(u"ShortCut", &TAction::ShortCut, &TAction::SetShortCut).Type(ShortCutTypeInfo()).Default(0);
    c.Property(u"Visible", &TAction::Visible, &TAction::SetVisible).Default(true);
    c.Property(u"OnExecute", &TAction::OnExecute, &TAction::SetOnExecute);
    c.Property(u"OnHint", &TAction::OnHint, &TAction::SetOnHint);
    c.Property(u"OnUpdate", &TAction::OnUpdate, &TAction::SetOnUpdate);
})
IMPLEMENT_CLASS(TActionLink)
IMPLEMENT_CLASS(TCustomActionList)
IMPLEMENT_CLASS(TActionList, [](TClassBuilder<TActionList>& c) {
    c.Property(u"Images", &TActionList::Images, &TActionList::SetImages);
    c.Property(u"State", &TActionList::State, &TActionList::SetState).Default(asNormal);
    c.Property(u"OnChange", &TActionList::OnChange);
    c.Property(u"OnExecute", &TActionList::OnExecute, &TActionList::SetOnExecute);
    c.Property(u"OnUpdate", &TActionList::OnUpdate, &TActionList::SetOnUpdate);
})

void SetApplicationActionHooks(TApplicationActionHook Execute, TApplicationActionHook Update)
{
    // Either hook may be null: the callers test it and go on to the action's own handler.
    ApplicationExecute = Execute;
    ApplicationUpdate = Update;
}

// --- TBasicActionLink -------------------------------------------------------------

TBasicActionLink::TBasicActionLink(TObject* AClient) : FClientObject(AClient) {}

void TBasicActionLink::AfterConstruction()
{
    inherited::AfterConstruction();
    // Done here and not in the constructor, where a virtual call would not reach a derived link's
    // AssignClient.
    AssignClient(FClientObject);
}

TBasicActionLink::~TBasicActionLink()
{
    if (FAction)
        FAction->UnRegisterChanges(this);
}

void TBasicActionLink::SetAction(TBasicAction* Value)
{
    if (Value == FAction)
        return;
    if (FAction)
        FAction->UnRegisterChanges(this);
    FAction = Value;
    if (Value)
        Value->RegisterChanges(this);
}

bool TBasicActionLink::Execute(TComponent* AComponent)
{
    if (!FAction)
        return false;
    // Set before the call so that handlers can read ActionComponent. The guard below clears it on
    // a normal return and on an exception alike.
    FAction->SetActionComponent(AComponent);
    struct TReset {
        TBasicActionLink* Link;
        ~TReset()
        {
            // The action may have gone during its execution.
            if (Link->FAction)
                Link->FAction->SetActionComponent(nullptr);
        }
    } reset{this};
    return FAction->Execute();
}

bool TBasicActionLink::Update()
{
    return FAction && FAction->Update();
}

void TBasicActionLink::Change()
{
    if (OnChange)
        OnChange(FAction);
}

// --- TBasicAction -----------------------------------------------------------------

TBasicAction::TBasicAction(TComponent* AOwner) : TComponent(AOwner) {}

TBasicAction::~TBasicAction()
{
    SetActionComponent(nullptr);
    // The links are cleared directly, since UnRegisterChanges would erase from FClients while this
    // loop walks it.
    for (TBasicActionLink* link : FClients)
        link->FAction = nullptr;
    FClients.clear();
}

bool TBasicAction::Execute()
{
    if (!FOnExecute)
        return false;
    FOnExecute(this);
    return true;
}

bool TBasicAction::Update()
{
    if (!FOnUpdate)
        return false;
    FOnUpdate(this);
    return true;
}

// Sets both sides of the tie. A link that is already registered is not added again, so one erase
// in UnRegisterChanges is enough to remove it.
void TBasicAction::RegisterChanges(TBasicActionLink* Value)
{
    Value->FAction = this;
    if (std::find(FClients.begin(), FClients.end(), Value) == FClients.end())
        FClients.push_back(Value);
}

void TBasicAction::UnRegisterChanges(TBasicActionLink* Value)
{
    // A link that is not among the clients is left as it is, so its pointer to some other action
    // survives.
    auto it = std::find(FClients.begin(), FClients.end(), Value);
    if (it != FClients.end()) {
        FClients.erase(it);
        Value->FAction = nullptr;
    }
}

void TBasicAction::SetActionComponent(TComponent* Value)
{
    if (FActionComponent == Value)
        return;
    // The free notification moves along with the pointer: the old component stops reporting its
    // end to this action and the new one starts, which lets Notification clear the field in time.
    if (FActionComponent)
        FActionComponent->RemoveFreeNotification(this);
    FActionComponent = Value;
    if (Value)
        Value->FreeNotification(this);
}

void TBasicAction::SetOnExecute(const TNotifyEvent& Value)
{
    if (Value == FOnExecute)
        return;
    // Clients that call the handler themselves copy it.
    for (TBasicActionLink* link : std::vector<TBasicActionLink*>(FClients))
        link->SetOnExecute(Value);
    // Stored after the links were told, so a link that reads OnExecute in its setter still gets
    // the old handler.
    FOnExecute = Value;
    Change();
}

void TBasicAction::Change()
{
    if (FOnChange)
        FOnChange(this);
}

void TBasicAction::Notification(TComponent* AComponent, TOperation Operation)
{
    inherited::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FActionComponent)
        FActionComponent = nullptr;
}

// --- TContainedAction -------------------------------------------------------------

TContainedAction::~TContainedAction()
{
    // The list holds a plain pointer, so the action has to leave while it is still a
    // TContainedAction; in the base destructors the dynamic_cast in the list's Notification would
    // no longer recognise it.
    if (FActionList)
        FActionList->RemoveAction(this);
}

bool TContainedAction::Execute()
{
    // The first true ends the chain: when the list's OnExecute sets Handled, neither the
    // application hook nor the action's own OnExecute runs.
    return (FActionList && FActionList->ExecuteAction(this)) || (ApplicationExecute && ApplicationExecute(this)) ||
           inherited::Execute();
}

bool TContainedAction::Update()
{
    return (FActionList && FActionList->UpdateAction(this)) || (ApplicationUpdate && ApplicationUpdate(this)) ||
           inherited::Update();
}

void TContainedAction::SetActionList(TCustomActionList* AActionList)
{
    if (AActionList == FActionList)
        return;
    if (FActionList)
        FActionList->RemoveAction(this);
    // AddAction sets FActionList. With null the action just stays without a list.
    if (AActionList)
        AActionList->AddAction(this);
}

void TContainedAction::SetCategory(const UnicodeString& Value)
{
    if (Value == FCategory)
        return;
    FCategory = Value;
    if (FActionList)
        FActionList->Change();
}

Integer TContainedAction::Index() const
{
    return FActionList ? FActionList->IndexOfAction(this) : -1;
}

void TContainedAction::SetIndex(Integer Value)
{
    if (!FActionList)
        return;
    auto& list = FActionList->FActions;
    const Integer cur = Index();
    // The action itself is in the list, so the upper bound is at least 0. In a list of four, 99
    // becomes 3.
    Value = std::clamp(Value, 0, Integer(list.size()) - 1);
    if (Value == cur)
        return;
    // Value is the final place, with no correction for the erased entry: moving A to 2 in A B C D
    // leaves B C D, then gives B C A D.
    list.erase(list.begin() + cur);
    list.insert(list.begin() + Value, this);
    FActionList->Change();
}

bool TContainedAction::Suspended() const
{
    // True for asSuspended and asSuspendedEnabled alike; the latter differs only in what
    // SetEnabled and SetState do.
    return FActionList && FActionList->State() != asNormal;
}

TComponent* TContainedAction::GetParentComponent() const
{
    return FActionList ? FActionList : inherited::GetParentComponent();
}

void TContainedAction::SetParentComponent(TComponent* AParent)
{
    // A parent that is not an action list is ignored, and the action keeps the list it has.
    if (auto* list = dynamic_cast<TCustomActionList*>(AParent))
        SetActionList(list);
}

void TContainedAction::Change()
{
    inherited::Change();
    if (FActionList)
        FActionList->Change();
}

// --- TCustomAction ----------------------------------------------------------------

namespace {

// Calls the setter on every client link that is an action link.
template <class F>
void ForEachLink(const std::vector<TBasicActionLink*>& clients, F f)
{
    // Walks a copy, because a setter may make links join or leave the client list, which would
    // invalidate the iterators.
    for (TBasicActionLink* link : std::vector<TBasicActionLink*>(clients))
        if (auto* actionLink = dynamic_cast<TActionLink*>(link))
            f(actionLink);
}

} // namespace

TCustomAction::TCustomAction(TComponent* AOwner) : TContainedAction(AOwner) {}

bool TCustomAction::Execute()
{
    if (Suspended())
        return false;
    // Comes first so that an update handler can still enable or disable the action before FEnabled
    // is tested.
    Update();
    // With GroupIndex 0 each run flips the check. With GroupIndex 1 an unchecked action becomes
    // checked, and a checked one stays so. This happens before the handlers run, so they see the
    // new Checked.
    if (FEnabled && FAutoCheck && (!FChecked || FGroupIndex == 0))
        SetChecked(!FChecked);
    // FEnabled is read again, as the handlers and links called by SetChecked may have changed it.
    return FEnabled && inherited::Execute();
}

bool TCustomAction::Update()
{
    if (Suspended())
        return false;
    const bool handled = inherited::Update();
    // Only the action's own OnExecute is looked at here. An update that was handled leaves Enabled
    // to its handler.
    if (!handled && FDisableIfNoHandler && !OnExecute())
        SetEnabled(false);
    return handled;
}

bool TCustomAction::DoHint(UnicodeString& HintStr)
{
    // Without an OnHint handler the hint is shown unchanged.
    bool canShow = true;
    if (FOnHint)
        FOnHint(HintStr, canShow);
    return canShow;
}

void TCustomAction::SetAutoCheck(bool Value)
{
    if (Value == FAutoCheck)
        return;
    // The links hear the value before it is stored, so a link can still compare its client's
    // property with the action's old one. Change comes last, when the new value can be read. The
    // setters for caption, hint, image, shortcut and the like keep the same order.
    ForEachLink(FClients, [&](TActionLink* l) { l->SetAutoCheck(Value); });
    FAutoCheck = Value;
    Change();
}

void TCustomAction::SetCaption(const UnicodeString& Value)
{
    if (Value == FCaption)
        return;
    ForEachLink(FClients, [&](TActionLink* l) { l->SetCaption(Value); });
    FCaption = Value;
    Change();
}

void TCustomAction::SetChecked(bool Value)
{
    // FChecking stops a client or handler that answers the change by setting Checked on this
    // action again; such a nested call is dropped.
    if (Value == FChecked || FChecking)
        return;
    FChecking = true;
    try {
        ForEachLink(FClients, [&](TActionLink* l) { l->SetChecked(Value); });
        FChecked = Value;
        // FChecked is already set here. If A and B share group 1 and A is checked, checking B
        // calls A.SetChecked(false), which does not walk the group again as its value is false.
        // B's own Change fires after A's.
        if (FGroupIndex > 0 && Value && ActionList())
            for (Integer i = 0; i < ActionList()->ActionCount(); ++i) {
                auto* other = dynamic_cast<TCustomAction*>(ActionList()->Actions(i));
                if (other && other != this && other->FGroupIndex == FGroupIndex)
                    other->SetChecked(false);
            }
        Change();
    } catch (...) {
        // Without this reset an exception from a link or handler would make the action ignore
        // every later SetChecked.
        FChecking = false;
        throw;
    }
    FChecking = false;
}

void TCustomAction::SetEnabled(bool Value)
{
    // In this state a request to disable turns into one to enable, so an action that is already
    // enabled returns at the next test.
    if (Suspended() && ActionList()->State() == asSuspendedEnabled)
        Value = true;
    if (Value == FEnabled)
        return;
    ForEachLink(FClients, [&](TActionLink* l) { l->SetEnabled(Value); });
    FEnabled = Value;
    Change();
}

void TCustomAction::SetGroupIndex(Integer Value)
{
    if (Value == FGroupIndex)
        return;
    // Stored before the links are told, so a link that reads GroupIndex in its setter gets the new
    // value.
    FGroupIndex = Value;
    ForEachLink(FClients, [&](TActionLink* l) { l->SetGroupIndex(Value); });
    // A group keeps one checked action: joining it with a check unchecks the rest.
    if (FChecked && Value > 0 && ActionList())
        for (Integer i = 0; i < ActionList()->ActionCount(); ++i) {
            auto* other = dynamic_cast<TCustomAction*>(ActionList()->Actions(i));
            if (other && other != this && other->FGroupIndex == Value)
                other->SetChecked(false);
        }
    Change();
}

void TCustomAction::SetHelpContext(Integer Value)
{
    if (Value == FHelpContext)
        return;
    ForEachLink(FClients, [&](TActionLink* l) { l->SetHelpContext(Value); });
    FHelpContext = Value;
    Change();
}

void TCustomAction::SetHint(const UnicodeString& Value)
{
    if (Value == FHint)
        return;
    ForEachLink(FClients, [&](TActionLink* l) { l->SetHint(Value); });
    FHint = Value;
    Change();
}

void TCustomAction::SetImageIndex(Integer Value)
{
    if (Value == FImageIndex)
        return;
    ForEachLink(FClients, [&](TActionLink* l) { l->SetImageIndex(Value); });
    FImageIndex = Value;
    Change();
}

void TCustomAction::SetShortCut(TShortCut Value)
{
    if (Value == FShortCut)
        return;
    ForEachLink(FClients, [&](TActionLink* l) { l->SetShortCut(Value); });
    FShortCut = Value;
    Change();
}

void TCustomAction::SetVisible(bool Value)
{
    if (Value == FVisible)
        return;
    ForEachLink(FClients, [&](TActionLink* l) { l->SetVisible(Value); });
    FVisible = Value;
    Change();
}

TCustomImageList* TCustomAction::Images() const
{
    return ActionList() ? ActionList()->Images() : nullptr;
}

bool TCustomAction::HandleShortCut()
{
    return Execute();
}

TAction::TAction(TComponent* AOwner) : TCustomAction(AOwner)
{
    SetDisableIfNoHandler(true);
}

// --- TActionLink ------------------------------------------------------------------

TCustomAction* TActionLink::CustomAction() const
{
    // Null both when the link has no action and when its action is not a custom one.
    return dynamic_cast<TCustomAction*>(FAction);
}

// The pointer converts to bool, so each of these answers whether there is a custom action at all.
// A derived link can override them to add its own test.
bool TActionLink::IsAutoCheckLinked() { return CustomAction(); }
bool TActionLink::IsCaptionLinked() { return CustomAction(); }
bool TActionLink::IsCheckedLinked() { return CustomAction(); }
bool TActionLink::IsEnabledLinked() { return CustomAction(); }
bool TActionLink::IsGroupIndexLinked() { return CustomAction(); }
bool TActionLink::IsHelpContextLinked() { return CustomAction(); }
bool TActionLink::IsHelpLinked() { return CustomAction(); }
bool TActionLink::IsHintLinked() { return CustomAction(); }
bool TActionLink::IsImageIndexLinked() { return CustomAction(); }
bool TActionLink::IsShortCutLinked() { return CustomAction(); }
bool TActionLink::IsVisibleLinked() { return CustomAction(); }
bool TActionLink::IsOnExecuteLinked() { return CustomAction(); }

// --- TCustomActionList ------------------------------------------------------------

TCustomActionList::TCustomActionList(TComponent* AOwner) : TComponent(AOwner)
{
    // The list creates this link and frees it in its destructor; SetImages registers it with the
    // current image list.
    FImageChangeLink = New<TChangeLink>();
    FImageChangeLink->OnChange = TNotifyEvent(this, &TCustomActionList::ImageListChange);
}

TCustomActionList::~TCustomActionList()
{
    // Has to come before the Free: it takes the change link out of the image list, which would
    // otherwise keep a pointer to a freed object.
    SetImages(nullptr);
    Free(FImageChangeLink);
    // Clears the pointers directly, since RemoveAction would erase from FActions during the loop.
    for (TContainedAction* action : FActions)
        action->FActionList = nullptr;
}

TContainedAction* TCustomActionList::Actions(Integer Index) const
{
    if (Index < 0 || Index >= ActionCount())
        throw EListError(Format(SListIndexError, {Index}));
    return FActions[size_t(Index)];
}

void TCustomActionList::AddAction(TContainedAction* Action)
{
    // Together with the removal below, this keeps an action in one list at most, and only once in
    // it.
    if (!Action || Action->FActionList == this)
        return;
    if (Action->FActionList)
        Action->FActionList->RemoveAction(Action);
    FActions.push_back(Action);
    Action->FActionList = this;
    Action->FreeNotification(this);
}

void TCustomActionList::RemoveAction(TContainedAction* Action)
{
    // Removing an action that is not in the list, or null, does nothing: Action is not
    // dereferenced until it has been found.
    auto it = std::find(FActions.begin(), FActions.end(), Action);
    if (it == FActions.end())
        return;
    FActions.erase(it);
    Action->FActionList = nullptr;
    Action->RemoveFreeNotification(this);
}

Integer TCustomActionList::IndexOfAction(const TContainedAction* Action) const
{
    auto it = std::find(FActions.begin(), FActions.end(), Action);
    return it == FActions.end() ? -1 : Integer(it - FActions.begin());
}

bool TCustomActionList::ExecuteAction(TBasicAction* Action)
{
    // Stays false without a handler, or when the handler leaves it alone, and the action then goes
    // on to the application hook.
    bool handled = false;
    if (FOnExecute)
        FOnExecute(Action, handled);
    return handled;
}

bool TCustomActionList::UpdateAction(TBasicAction* Action)
{
    bool handled = false;
    if (FOnUpdate)
        FOnUpdate(Action, handled);
    return handled;
}

bool TCustomActionList::IsShortCut(TShortCut ShortCut)
{
    // Zero is what an action without a shortcut holds, so it would match the first of those.
    if (ShortCut == 0)
        return false;
    // Walks a copy because the executed action may change the list. Only the first match is tried:
    // of two actions with the same shortcut, the later one is not reached.
    for (TContainedAction* action : std::vector<TContainedAction*>(FActions)) {
        auto* custom = dynamic_cast<TCustomAction*>(action);
        if (custom && custom->ShortCut() == ShortCut)
            return custom->HandleShortCut();
    }
    return false;
}

void TCustomActionList::SetImages(TCustomImageList* Value)
{
    if (Value == FImages)
        return;
    // Both ties to the old image list, the change link and the free notification, are undone
    // before the new one gets them.
    if (FImages) {
        FImages->UnRegisterChanges(FImageChangeLink);
        FImages->RemoveFreeNotification(this);
    }
    FImages = Value;
    if (Value) {
        Value->RegisterChanges(FImageChangeLink);
        Value->FreeNotification(this);
    }
    Change();
}

void TCustomActionList::SetState(TActionListState Value)
{
    if (Value == FState)
        return;
    // Has to be stored before the loop: SetEnabled reads it through the list. Going back to
    // asNormal restores nothing, so an action that was disabled earlier stays enabled until
    // something disables it again.
    FState = Value;
    if (Value == asSuspendedEnabled)
        for (TContainedAction* action : std::vector<TContainedAction*>(FActions))
            if (auto* custom = dynamic_cast<TCustomAction*>(action))
                custom->SetEnabled(true);
}

void TCustomActionList::GetChildren(const TGetChildProc& Proc, TComponent* Root)
{
    // Walks FActions itself, so Proc must not add, remove or move actions.
    for (TContainedAction* action : FActions)
        if (action->Owner() == Root)
            Proc(action);
}

void TCustomActionList::SetChildOrder(TComponent* Component, Integer Order)
{
    // Components that are not actions of this list are ignored; SetIndex clamps an Order beyond
    // the end.
    if (auto* action = dynamic_cast<TContainedAction*>(Component); action && action->FActionList == this)
        action->SetIndex(Order);
}

void TCustomActionList::Change()
{
    if (OnChange)
        OnChange(this);
}

void TCustomActionList::Notification(TComponent* AComponent, TOperation Operation)
{
    inherited::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    if (AComponent == FImages) {
        // Cleared directly, because SetImages would call back into the image list that is going
        // away.
        FImages = nullptr;
        Change();
    } else if (auto* action = dynamic_cast<TContainedAction*>(AComponent); action && action->FActionList == this) {
        RemoveAction(action);
    }
}

void TCustomActionList::ImageListChange(TObject* Sender)
{
    // Passes on changes of the current image list only.
    if (Sender == FImages)
        Change();
}
