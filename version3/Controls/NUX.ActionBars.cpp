/*
 * Builds bars of controls from a tree of action items. The manager owns the collection of bar
 * items, each of which may hold nested items, and a bar shown for a client creates one control per
 * item of it. Client and bar point at each other, as do item and control, and whichever side goes
 * first clears the other's pointer. Changes to an action reach the item through its link, and the
 * item then updates its control. AlignControls places the controls in item order, and selection is
 * reported from control to bar by message.
 */
#include "version3/Controls/NUX.ActionBars.h"

#include <algorithm>

#include "platform/rtl/Format.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/HintWindow.h"
#include "platform/vcl/Menus.h"
#include "platform/win/DesktopServices.h"
#include "version3/NUX/NUX.Graphics.h"

namespace v3 {

IMPLEMENT_CLASS(TNUXActionClient)
IMPLEMENT_CLASS(TNUXActionClients)
IMPLEMENT_CLASS(TNUXActionBarItem)
IMPLEMENT_CLASS(TNUXActionBars)
IMPLEMENT_CLASS(TNUXActionClientLink)
IMPLEMENT_CLASS(TNUXActionClientItem)
IMPLEMENT_CLASS(TNUXActionManager)
IMPLEMENT_CLASS(TNUXCustomActionBar)
IMPLEMENT_CLASS(TNUXCustomActionControl)

namespace {

// The whole caption must match: "-" is a separator, "-x" is not.
bool IsSeparatorCaption(const UnicodeString& ACaption) { return ACaption == u"-" || ACaption == u"|"; }

} // namespace

// --- TNUXActionClient -------------------------------------------------------------------

TNUXActionClient::~TNUXActionClient()
{
    // The bar is released before the items are freed, because its SetActionClient finds the
    // controls to destroy through those items.
    if (FActionBar)
        FActionBar->SetActionClient(nullptr);
    Free(FItems);
}

bool TNUXActionClient::HasItems() const { return FItems && FItems->Count() > 0; }

TNUXActionClients* TNUXActionClient::Items()
{
    // Created on first use, with the class the manager chooses. Callers that just want to know
    // whether there are items use HasItems, which creates nothing.
    if (!FItems) {
        TNUXActionManager* manager = ActionManager();
        const TClass cls = manager ? manager->GetActionClientsClass() : TNUXActionClients::StaticClass();
        FItems = static_cast<TNUXActionClients*>(CreateObject(cls, this));
    }
    return FItems;
}

TNUXActionClient* TNUXActionClient::ParentItem() const
{
    auto* clients = dynamic_cast<TNUXActionClients*>(Collection());
    return clients ? clients->ParentItem() : nullptr;
}

TNUXActionManager* TNUXActionClient::ActionManager() const
{
    // Climbs to the topmost client; that one sits in the bars collection, whose owner is the
    // manager. A tree outside such a collection gives nullptr.
    const TNUXActionClient* client = this;
    while (TNUXActionClient* parent = client->ParentItem())
        client = parent;
    auto* bars = dynamic_cast<TNUXActionBars*>(client->Collection());
    return bars ? static_cast<TNUXActionManager*>(bars->Owner()) : nullptr;
}

void TNUXActionClient::SetActionBar(TNUXCustomActionBar* AValue)
{
    // This test also ends the mutual calls between client and bar: the client stores the bar and
    // calls SetActionClient, which for a bar item calls back here with the same bar and returns.
    if (AValue == FActionBar)
        return;
    // Checked before anything changes, so a refused assignment leaves both sides as they were.
    // Detaching with nullptr skips the check.
    if (AValue)
        for (TNUXActionClient* parent = ParentItem(); parent; parent = parent->ParentItem())
            if (parent->ActionBar())
                throw EActionError(u"Cannot assign a subitem to an actionbar when one of it's parent's is already "
                                   u"assigned to an actionbar");
    // The new value is stored before the old bar is told, so its call back finds nothing left to
    // undo.
    TNUXCustomActionBar* old = std::exchange(FActionBar, AValue);
    if (old && old->ActionClient() == this)
        old->SetActionClient(nullptr);
    if (AValue && AValue->ActionClient() != this)
        AValue->SetActionClient(this);
}

// --- Collections ---------------------------------------------------------------------------

TNUXActionClients::TNUXActionClients(TPersistent* AParentItem)
    : TCollection([AParentItem] {
          // The item class is needed by the base constructor, before FParentItem is initialized,
          // so the lambda works from the argument. Without a manager the default item class is
          // used.
          auto* parent = dynamic_cast<TNUXActionClient*>(AParentItem);
          TNUXActionManager* manager = parent ? parent->ActionManager() : nullptr;
          return manager ? manager->GetActionClientItemClass() : TNUXActionClientItem::StaticClass();
      }()),
      FParentItem(dynamic_cast<TNUXActionClient*>(AParentItem))
{
}

TNUXActionClientItem* TNUXActionClients::Add() { return static_cast<TNUXActionClientItem*>(TCollection::Add()); }

TNUXActionClientItem* TNUXActionClients::ActionClients(Integer AIndex) const
{
    return static_cast<TNUXActionClientItem*>(Items(AIndex));
}

UnicodeString TNUXActionBarItem::GetDisplayName() const
{
    return ActionBar() ? u"ActionBar -> " + ActionBar()->Name() : TNUXActionClient::GetDisplayName();
}

void TNUXActionBarItem::SetAutoSize(bool AValue)
{
    if (AValue == FAutoSize)
        return;
    FAutoSize = AValue;
    // AutoSize takes effect in AlignControls, so the bar is laid out again.
    if (ActionBar())
        ActionBar()->Realign();
}

// AManager must be a TNUXActionManager; the cast is not checked.
TNUXActionBars::TNUXActionBars(TComponent* AManager)
    : TOwnedCollection(AManager, static_cast<TNUXActionManager*>(AManager)->GetActionBarItemClass())
{
}

void TNUXActionBars::SetShowHints(bool AValue)
{
    FShowHints = AValue;
    // Reaches the bars attached at this moment; bar items without a bar are skipped.
    for (Integer i = 0; i < Count(); ++i)
        if (TNUXCustomActionBar* bar = ActionBars(i)->ActionBar())
            bar->SetShowHint(AValue);
}

// The setting belongs to the application, so every manager shares it.
bool TNUXActionBars::HintShortCuts() const { return Application->HintShortCuts(); }

void TNUXActionBars::SetHintShortCuts(bool AValue) { Application->SetHintShortCuts(AValue); }

void TNUXActionBars::Notify(TCollectionItem* AItem, TCollectionNotification AAction)
{
    // Extracting is also what the item's destructor reports, which lets its
    // bar go by itself.
    if (AAction == cnDeleting)
        static_cast<TNUXActionBarItem*>(AItem)->SetActionBar(nullptr);
}

// --- TNUXActionClientLink ---------------------------------------------------------------------

void TNUXActionClientLink::AssignClient(TObject* AClient) { FClient = static_cast<TNUXActionClientItem*>(AClient); }

// An item follows its action as long as their values agree: with both at "Open" it takes a new
// caption, but an item captioned "Load" keeps its own. The comparison needs the action's old
// value, so the setters below must run before the action stores the new one.
bool TNUXActionClientLink::IsCaptionLinked()
{
    return TActionLink::IsCaptionLinked() && FClient->Caption() == CustomAction()->Caption();
}

bool TNUXActionClientLink::IsEnabledLinked()
{
    // The enabled state lives in the control, not the item. Requiring a control here also lets
    // SetEnabled use it without a test.
    return TActionLink::IsEnabledLinked() && FClient->Control() &&
           FClient->Control()->Enabled() == CustomAction()->Enabled();
}

bool TNUXActionClientLink::IsImageIndexLinked()
{
    return TActionLink::IsImageIndexLinked() && FClient->ImageIndex() == CustomAction()->ImageIndex();
}

bool TNUXActionClientLink::IsShortCutLinked()
{
    return TActionLink::IsShortCutLinked() && FClient->ShortCut() == CustomAction()->ShortCut();
}

bool TNUXActionClientLink::IsVisibleLinked()
{
    return TActionLink::IsVisibleLinked() && FClient->Visible() == CustomAction()->Visible();
}

void TNUXActionClientLink::SetCaption(const UnicodeString& AValue)
{
    if (IsCaptionLinked())
        FClient->SetCaption(AValue);
}

void TNUXActionClientLink::SetChecked(bool)
{
    // The item holds no checked state of its own, so the control is just repainted and the new
    // value ignored.
    if (FClient->Control())
        FClient->Control()->Invalidate();
}

void TNUXActionClientLink::SetEnabled(bool AValue)
{
    if (IsEnabledLinked())
        FClient->Control()->SetEnabled(AValue);
}

void TNUXActionClientLink::SetHint(const UnicodeString& AValue)
{
    // Unlike the caption, the hint is not compared with the action's here, so a differing hint on
    // the control is overwritten.
    if (TActionLink::IsHintLinked() && FClient->Control())
        FClient->Control()->SetHint(AValue);
}

void TNUXActionClientLink::SetImageIndex(Integer AValue)
{
    if (IsImageIndexLinked())
        FClient->SetImageIndex(AValue);
}

void TNUXActionClientLink::SetShortCut(TShortCut AValue)
{
    if (IsShortCutLinked())
        FClient->SetShortCut(AValue);
}

void TNUXActionClientLink::SetVisible(bool AValue)
{
    if (IsVisibleLinked())
        FClient->SetVisible(AValue);
}

// --- TNUXActionClientItem ---------------------------------------------------------------------

TNUXActionClientItem::~TNUXActionClientItem()
{
    // The control's destructor calls back into this item to clear FControl, so it must run while
    // the item is still intact.
    Free(FControl);
    Free(FActionLink);
}

TContainedAction* TNUXActionClientItem::Action() const
{
    return FActionLink ? static_cast<TContainedAction*>(FActionLink->Action()) : nullptr;
}

void TNUXActionClientItem::SetAction(TContainedAction* AValue)
{
    if (AValue == Action())
        return;
    // Dropping the action leaves the caption, image and shortcut it supplied in place.
    if (!AValue) {
        FreeAndNil(FActionLink);
        return;
    }
    if (!FActionLink)
        FActionLink = New<TNUXActionClientLink>(this);
    FActionLink->SetAction(AValue);
    // The action fills in just what is still at its default: empty caption, image -1, shortcut 0.
    // An item already hidden stays hidden even if the action is visible. Actions that are not a
    // TCustomAction have none of these values and get the link alone.
    if (auto* action = dynamic_cast<TCustomAction*>(AValue)) {
        if (FCaption.empty())
            SetCaption(action->Caption());
        if (FImageIndex == -1)
            SetImageIndex(action->ImageIndex());
        if (FShortCut == 0)
            SetShortCut(action->ShortCut());
        if (Visible())
            SetVisible(action->Visible());
    }
}

void TNUXActionClientItem::SetCaption(const UnicodeString& AValue)
{
    if (AValue == FCaption)
        return;
    FCaption = AValue;
    // A separator cannot carry an action or a shortcut. The shortcut is reset directly because
    // Changed follows anyway.
    if (IsSeparatorCaption(AValue)) {
        SetAction(nullptr);
        FShortCut = 0;
    }
    Changed();
}

bool TNUXActionClientItem::IsCaptionStored() const
{
    auto* action = FActionLink ? dynamic_cast<TCustomAction*>(FActionLink->Action()) : nullptr;
    // A caption equal to the action's can be taken from it again, so it need not be stored.
    return !action || action->Caption() != FCaption;
}

void TNUXActionClientItem::SetDefault(bool AValue)
{
    if (AValue == FDefault)
        return;
    // Keeps at most one default among the items of a collection. The nested calls pass false and
    // so skip this loop.
    if (AValue)
        if (auto* list = dynamic_cast<TNUXActionClients*>(Collection()))
            for (Integer i = 0; i < list->Count(); ++i)
                if (TNUXActionClientItem* other = list->ActionClients(i); other != this)
                    other->SetDefault(false);
    FDefault = AValue;
    Changed();
}

void TNUXActionClientItem::SetImageIndex(Integer AValue)
{
    if (AValue == FImageIndex)
        return;
    FImageIndex = AValue;
    Changed();
}

void TNUXActionClientItem::SetShortCut(TShortCut AValue)
{
    if (AValue == FShortCut)
        return;
    FShortCut = AValue;
    Changed();
}

void TNUXActionClientItem::SetVisible(bool AValue)
{
    TNUXActionClient::SetVisible(AValue);
    // Without a control nothing is lost: CreateControl copies the item's visibility later.
    if (FControl)
        FControl->SetVisible(AValue);
}

bool TNUXActionClientItem::Separator() const { return IsSeparatorCaption(FCaption); }

UnicodeString TNUXActionClientItem::HintText() const
{
    auto* action = FActionLink ? dynamic_cast<TCustomAction*>(FActionLink->Action()) : nullptr;
    if (!action)
        return UnicodeString();
    // A hint "Open|Opens a file" with Ctrl+O gives "Open (Ctrl+O)" when shortcuts are shown,
    // otherwise "Open".
    UnicodeString hint = GetShortHint(action->Hint());
    if (Application->HintShortCuts() && action->ShortCut() != 0)
        hint = Format(u"%s (%s)", {hint, ShortCutToText(action->ShortCut())});
    return hint;
}

void TNUXActionClientItem::Changed()
{
    // The item's setters end here; before a bar has created the control there is nothing to
    // update.
    if (FControl) {
        FControl->CalcBounds();
        FControl->Invalidate();
    }
}

// --- TNUXActionManager --------------------------------------------------------------------------

void TNUXActionManager::AfterConstruction()
{
    TActionList::AfterConstruction();
    // Done after construction because the class comes from a virtual method, and a descendant's
    // override is not reached from a base constructor.
    FActionBars = static_cast<TNUXActionBars*>(CreateObject(GetActionBarsClass(), this));
}

TNUXActionManager::~TNUXActionManager() { Free(FActionBars); }

void TNUXActionManager::SetImages(TCustomImageList* AValue)
{
    TActionList::SetImages(AValue);
    // Images of another size can change what the controls need, so each attached bar measures
    // again.
    for (Integer i = 0; i < FActionBars->Count(); ++i)
        if (TNUXCustomActionBar* bar = FActionBars->ActionBars(i)->ActionBar())
            bar->Remeasure();
}

// Descendants override these four to supply their own classes. The results are cast unchecked, so
// they must derive from the defaults.
TClass TNUXActionManager::GetActionBarItemClass() const { return TNUXActionBarItem::StaticClass(); }
TClass TNUXActionManager::GetActionBarsClass() const { return TNUXActionBars::StaticClass(); }
TClass TNUXActionManager::GetActionClientsClass() const { return TNUXActionClients::StaticClass(); }
TClass TNUXActionManager::GetActionClientItemClass() const { return TNUXActionClientItem::StaticClass(); }

// --- TNUXCustomActionBar --------------------------------------------------------------------------

TNUXCustomActionBar::TNUXCustomActionBar(TComponent* AOwner) : TCustomControl(AOwner)
{
    SetBounds(Left(), Top(), 150, 50);
    SetDoubleBuffered(true);
    // Holds because Paint fills the whole client area; an override that leaves gaps would show
    // stale pixels there.
    ControlStyle().Include(csOpaque);
}

TNUXCustomActionBar::~TNUXCustomActionBar()
{
    // The pointer is cleared first, so the client's SetActionBar no longer sees itself attached
    // and does not call back into the bar being destroyed.
    if (FActionClient)
        std::exchange(FActionClient, nullptr)->SetActionBar(nullptr);
}

TNUXActionManager* TNUXCustomActionBar::ActionManager() const
{
    return FActionClient ? FActionClient->ActionManager() : nullptr;
}

void TNUXCustomActionBar::SetActionClient(TNUXActionClient* AValue)
{
    if (AValue == FActionClient)
        return;
    // Must come before the exchange: Clear finds the controls through the current client.
    Clear();
    TNUXActionClient* old = std::exchange(FActionClient, AValue);
    if (old && old->ActionBar() == this)
        old->SetActionBar(nullptr);
    if (AValue) {
        // Only a bar item knows the bar that shows it.
        if (dynamic_cast<TNUXActionBarItem*>(AValue))
            AValue->SetActionBar(this);
        CreateControls();
    }
}

TClass TNUXCustomActionBar::GetControlClass() const { return TNUXCustomActionControl::StaticClass(); }

void TNUXCustomActionBar::RecreateControls()
{
    Clear();
    CreateControls();
}

void TNUXCustomActionBar::Clear()
{
    // Testing HasItems avoids creating an empty collection through Items().
    if (!FActionClient || !FActionClient->HasItems())
        return;
    TNUXActionClients* items = FActionClient->Items();
    // The items own no list to tidy up: each control's destructor resets its item's pointer.
    for (Integer i = 0; i < items->Count(); ++i)
        if (TNUXCustomActionControl* control = items->ActionClients(i)->Control())
            Free(control);
}

void TNUXCustomActionBar::CreateControls()
{
    if (!FActionClient)
        return;
    // Holds alignment back until all controls exist, so they are laid out once. The handler
    // restores the count on failure too, or the bar would stay unaligned.
    DisableAlign();
    try {
        TNUXActionClients* items = FActionClient->Items();
        for (Integer i = 0; i < items->Count(); ++i)
            CreateControl(items->ActionClients(i));
    } catch (...) {
        EnableAlign();
        throw;
    }
    EnableAlign();
}

TNUXCustomActionControl* TNUXCustomActionBar::CreateControl(TNUXActionClientItem* AItem)
{
    // An item has one control at a time, so the previous one goes first.
    Free(AItem->Control());
    auto* control = static_cast<TNUXCustomActionControl*>(CreateObject(GetControlClass(), this));
    // alCustom leaves placement to AlignControls. Item data is set before the parent, so the
    // control appears with its final state, and measuring comes last because the font may be
    // inherited from the parent.
    control->SetAlign(alCustom);
    control->SetActionClient(AItem);
    control->SetVisible(AItem->Visible());
    control->SetParent(this);
    control->CalcBounds();
    return control;
}

Integer TNUXCustomActionBar::ItemCount() const
{
    return FActionClient && FActionClient->HasItems() ? FActionClient->Items()->Count() : 0;
}

TNUXCustomActionControl* TNUXCustomActionBar::ActionControls(Integer AIndex) const
{
    // Needs a client and an index below ItemCount(), which is 0 without a client. The result may
    // be nullptr.
    return FActionClient->Items()->ActionClients(AIndex)->Control();
}

bool TNUXCustomActionBar::IsSelectable(TNUXActionClientItem* AItem) const
{
    return AItem && AItem->Visible() && AItem->Control() && !AItem->Separator();
}

TNUXActionClientItem* TNUXCustomActionBar::FindFirst() { return FindNext(nullptr, false); }

TNUXActionClientItem* TNUXCustomActionBar::FindLast() { return FindPrevious(nullptr, false); }

TNUXActionClientItem* TNUXCustomActionBar::FindNext(TNUXActionClientItem* AItem, bool AWrap)
{
    const Integer n = ItemCount();
    // Without a start item the search begins at index 0. With three items, starting from 2 and
    // wrapping, it tries 3 % 3 = 0, then 1, then 2 itself, so a sole selectable item finds itself
    // again. With no items the loop does not run, which also avoids dividing by zero.
    const Integer from = AItem ? AItem->Index() : -1;
    for (Integer k = 1; k <= n; ++k) {
        const Integer i = from + k;
        if (i >= n && !AWrap)
            break;
        TNUXActionClientItem* item = FActionClient->Items()->ActionClients(i % n);
        if (IsSelectable(item))
            return item;
    }
    return nullptr;
}

TNUXActionClientItem* TNUXCustomActionBar::FindPrevious(TNUXActionClientItem* AItem, bool AWrap)
{
    const Integer n = ItemCount();
    // Starting from n makes the last item the first candidate when none is given.
    const Integer from = AItem ? AItem->Index() : n;
    for (Integer k = 1; k <= n; ++k) {
        const Integer i = from - k;
        if (i < 0 && !AWrap)
            break;
        // Adding n keeps the remainder from going negative: from index 0 of three, i = -1 gives
        // (-1 + 3) % 3 = 2.
        TNUXActionClientItem* item = FActionClient->Items()->ActionClients((i + n) % n);
        if (IsSelectable(item))
            return item;
    }
    return nullptr;
}

void TNUXCustomActionBar::ShowAccelerators(bool AShow)
{
    if (AShow == FAcceleratorsShown)
        return;
    FAcceleratorsShown = AShow;
    Invalidate();
}

void TNUXCustomActionBar::Remeasure()
{
    for (Integer i = 0; i < ItemCount(); ++i)
        if (TNUXCustomActionControl* control = ActionControls(i))
            control->CalcBounds();
    Realign();
}

void TNUXCustomActionBar::AlignControls(TControl* AControl, TRect& Rect)
{
    // Bars on the left or right side stack their controls downwards; every other alignment makes a
    // row.
    const bool row = Align() != alLeft && Align() != alRight;
    Integer pos = row ? Rect.Left : Rect.Top;
    Integer extent = 0;
    for (Integer i = 0; i < ItemCount(); ++i) {
        TNUXCustomActionControl* control = ActionControls(i);
        if (!control || !control->Visible())
            continue;
        if (row)
            control->SetBounds(pos, Rect.Top, control->Width(), control->Height());
        else
            control->SetBounds(Rect.Left, pos, control->Width(), control->Height());
        // Widths 22 and 40 starting at 0 put the controls at 0 and 22. Hidden ones take no space
        // and do not count towards the extent.
        pos += row ? control->Width() : control->Height();
        extent = std::max(extent, row ? control->Height() : control->Width());
    }
    auto* barItem = dynamic_cast<TNUXActionBarItem*>(FActionClient);
    // An extent of 0 means no visible control with a size; the bar then keeps its size instead of
    // collapsing.
    if (!barItem || !barItem->AutoSize() || extent == 0)
        return;
    // Just the thickness across the docking edge is adapted: a top bar 50 high with controls 22
    // high becomes 22. The comparison stops the layout that the resize triggers from resizing
    // again.
    if ((Align() == alTop || Align() == alBottom) && Height() != extent)
        SetBounds(Left(), Top(), Width(), extent);
    else if ((Align() == alLeft || Align() == alRight) && Width() != extent)
        SetBounds(Left(), Top(), extent, Height());
}

void TNUXCustomActionBar::Paint()
{
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(ClientRect());
}

void TNUXCustomActionBar::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case CM_NUXITEMSELECTED:
        // LParam carries the control itself, as SetSelected sends it.
        ItemSelected(reinterpret_cast<TNUXCustomActionControl*>(Message.LParam));
        return;
    case CM_SYSFONTCHANGED:
        // The base goes first so that measuring uses the updated font. Recreating destroys the
        // existing controls, so pointers to them must not be kept across this message.
        TCustomControl::Dispatch(Message);
        Remeasure();
        RecreateControls();
        return;
    default:
        TCustomControl::Dispatch(Message);
    }
}

// --- TNUXCustomActionControl ---------------------------------------------------------------------

TNUXCustomActionControl::TNUXCustomActionControl(TComponent* AOwner) : TGraphicControl(AOwner)
{
    SetBounds(Left(), Top(), 22, 22);
}

TNUXCustomActionControl::~TNUXCustomActionControl()
{
    // The test matters when the item has already been given another control, whose pointer must
    // stay.
    if (FActionClient && FActionClient->Control() == this)
        FActionClient->SetControl(nullptr);
}

void TNUXCustomActionControl::SetActionClient(TNUXActionClientItem* AValue)
{
    // Leaves the former item before taking the new one. Caption, enabled state and hint are copied
    // once here; the latter two come from the action, if there is one.
    if (FActionClient && FActionClient->Control() == this)
        FActionClient->SetControl(nullptr);
    FActionClient = AValue;
    if (AValue) {
        AValue->SetControl(this);
        SetCaption(AValue->Caption());
        if (auto* action = dynamic_cast<TCustomAction*>(AValue->Action())) {
            SetEnabled(action->Enabled());
            SetHint(action->Hint());
        }
    }
}

TNUXCustomActionBar* TNUXCustomActionControl::ActionBar() const { return dynamic_cast<TNUXCustomActionBar*>(Parent()); }

void TNUXCustomActionControl::SetSelected(bool AValue)
{
    if (AValue == FSelected)
        return;
    // Set before the bar is told, so its handler already sees this control as selected.
    // Deselecting sends nothing and just repaints.
    FSelected = AValue;
    if (AValue) {
        if (TNUXCustomActionBar* bar = ActionBar()) {
            bar->Perform(CM_NUXITEMSELECTED, 0, LPARAM(this));
            // The test keeps WindowHandle from creating a window merely to report focus. Child ids
            // start at 1, since 0 means the bar itself, so item 0 is reported as 1.
            if (bar->HandleAllocated())
                NotifyWinEvent(EVENT_OBJECT_FOCUS, bar->WindowHandle(), OBJID_CLIENT, FActionClient->Index() + 1);
        }
        auto* action = FActionClient ? dynamic_cast<TCustomAction*>(FActionClient->Action()) : nullptr;
        if (action)
            Application->SetHint(GetLongHint(action->Hint()));
        else
            Application->CancelHint();
    }
    Invalidate();
}

void TNUXCustomActionControl::CalcBounds()
{
    // Measuring on the screen canvas works before the bar has a window. "&Open" is measured as
    // "Open", since the hotkey mark takes no width. The control's own size is left alone.
    TCanvas* canvas = ScreenCanvas();
    canvas->Font()->Assign(Font());
    TSize size{};
    WideTextExtent(canvas->Handle(), StripHotkey(Caption()), size);
    FTextBounds = {0, 0, size.cx, size.cy};
}

void TNUXCustomActionControl::Dispatch(TMessage& Message)
{
    if (Message.Msg == CM_HINTSHOW && FActionClient) {
        auto* info = reinterpret_cast<THintInfo*>(Message.LParam);
        // Asked for at each showing, so a change of the action's hint or shortcut is picked up. A
        // result of 1 suppresses the empty hint window.
        info->HintStr = FActionClient->HintText();
        Message.Result = info->HintStr.empty() ? 1 : 0;
        return;
    }
    TGraphicControl::Dispatch(Message);
}

} // namespace v3
