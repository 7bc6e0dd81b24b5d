/*
 * Keeps trees of menu items and turns commands, shortcuts and popup choices into clicks on them. A
 * menu holds one root item whose children form its top level, and an item reports a change by
 * climbing to that root, which passes it to the menu's OnChange. An item can take its properties
 * from an action through a link that follows the action wherever the two values still agree. Popup
 * menus register in one shared list, whose window receives the chosen command and hands it to the
 * menu that has it.
 */
#include "platform/vcl/Menus.h"

#include <algorithm>

#include "platform/rtl/StringUtils.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/win/MessageCore.h"

IMPLEMENT_CLASS(TMenuActionLink)
IMPLEMENT_CLASS(TMenuItem, [](TClassBuilder<TMenuItem>& c) {
    c.Property(u"Action", &TMenuItem::Action, &TMenuItem::SetAction);
    c.Property(u"AutoCheck", &TMenuItem::AutoCheck, &TMenuItem::SetAutoCheck).Default(false);
    c.Property(u"Bitmap", &TMenuItem::Bitmap, &TMenuItem::SetBitmap).Stored(&TMenuItem::HasBitmap);
    c.Property(u"Break", &TMenuItem::Break, &TMenuItem::SetBreak).Default(mbNone);
    c.Property(u"Caption", &TMenuItem::Caption, &TMenuItem::SetCaption).Stored(&TMenuItem::IsCaptionStored);
    c.Property(u"Checked", &TMenuItem::Checked, &TMenuItem::SetChecked)
        .Default(false)
        .Stored(&TMenuItem::IsCheckedStored);
    c.Property(u"Default", &TMenuItem::Default, &TMenuItem::SetDefault).Default(false);
    c.Property(u"Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled)
        .Default(true)
        .Stored(&TMenuItem::IsEnabledStored);
    c.Property(u"GroupIndex", &TMenuItem::GroupIndex, &TMenuItem::SetGroupIndex).Default(0);
    c.Property(u"HelpContext", &TMenuItem::HelpContext, &TMenuItem::SetHelpContext).Default(0);
    c.Property(u"Hint", &TMenuItem::Hint, &TMenuItem::SetHint).Stored(&TMenuItem::IsHintStored);
    c.Property(u"ImageIndex", &TMenuItem::ImageIndex, &TMenuItem::SetImageIndex)
        .Default(-1)
        .Stored(&TMenuItem::IsImageIndexStored);
    c.Property(u"RadioItem", &TMenuItem::RadioItem, &TMenuItem::SetRadioItem).Default(false);
    c.Property(u"ShortCut", &TMenuItem::ShortCut, &TMenuItem::SetShortCut)
        .Type(ShortCutTypeInfo())
        .Default(0)
        .Stored(&TMenuItem::IsShortCutStored);
    c.Property(u"Visible", &TMenuItem::Visible, &TMenuItem::SetVisible)
        .Default(true)
        .Stored(&TMenuItem::IsVisibleStored);
    c.Property(u"OnClick", &TMenuItem::OnClick, &TMenuItem::SetOnClick).Stored(&TMenuItem::IsOnClickStored);
    c.Property(u"OnMeasureItem", &TMenuItem::OnMeasureItem, &TMenuItem::SetOnMeasureItem);
    c.Property(u"OnDrawItem", &TMenuItem::OnDrawItem, &TMenuItem::SetOnDrawItem);
    c.Property(u"Command", &TMenuItem::Command).Public();
})
IMPLEMENT_CLASS(TMenu, [](TClassBuilder<TMenu>& c) {
    c.Property(u"AutoHotkeys", &TMenu::AutoHotkeys, &TMenu::SetAutoHotkeys).Default(maAutomatic);
    c.Property(u"AutoLineReduction", &TMenu::AutoLineReduction, &TMenu::SetAutoLineReduction).Default(maAutomatic);
    c.Property(u"Images", &TMenu::Images, &TMenu::SetImages);
    c.Property(u"OwnerDraw", &TMenu::OwnerDraw, &TMenu::SetOwnerDraw).Default(false);
    c.Property(u"Items", &TMenu::Items).Public();
})
IMPLEMENT_CLASS(TMainMenu)
IMPLEMENT_CLASS(TPopupMenu, [](TClassBuilder<TPopupMenu>& c) {
    c.Property(u"Alignment", &TPopupMenu::Alignment, &TPopupMenu::SetAlignment).Default(paLeft);
    c.Property(u"AutoPopup", &TPopupMenu::AutoPopup, &TPopupMenu::SetAutoPopup).Default(true);
    c.Property(u"HelpContext", &TPopupMenu::HelpContext, &TPopupMenu::SetHelpContext).Default(0);
    c.Property(u"TrackButton", &TPopupMenu::TrackButton, &TPopupMenu::SetTrackButton).Default(tbRightButton);
    c.Property(u"OnPopup", &TPopupMenu::OnPopup, &TPopupMenu::SetOnPopup);
    c.Property(u"PopupComponent", &TPopupMenu::PopupComponent, &TPopupMenu::SetPopupComponent).Public();
})
IMPLEMENT_CLASS(TPopupList)

// --- Command numbers --------------------------------------------------------------

namespace {

// Commands in use; 0 is never one.
std::vector<bool>& UsedCommands()
{
    // The index is the command number. Being local to the function, the table is built on the
    // first call, whichever item asks first.
    static std::vector<bool> used(1, true);
    return used;
}

// Takes the lowest free number, so numbers of destroyed items come back into use. With 0, 1 and 3
// taken out of four slots the search stops at 2; with all four taken it stops at the end, 4, and
// the table grows by one.
Word UniqueCommand()
{
    std::vector<bool>& used = UsedCommands();
    auto it = std::find(used.begin() + 1, used.end(), false);
    const size_t command = size_t(it - used.begin());
    // The number must fit a Word, so 0xFFFF is the last one handed out. Testing before the table
    // is touched leaves it unchanged when the call fails.
    if (command > 0xFFFF)
        throw EMenuError(u"Too many menu items");
    if (it == used.end())
        used.push_back(true);
    else
        *it = true;
    return Word(command);
}

// Clears the slot without shrinking the table, so the other numbers keep their index. 0 stays
// taken, and numbers past the end are ignored.
void ReleaseCommand(Word command)
{
    std::vector<bool>& used = UsedCommands();
    if (command != 0 && command < used.size())
        used[command] = false;
}

} // namespace

// --- TMenuActionLink --------------------------------------------------------------

void TMenuActionLink::AssignClient(TObject* AClient)
{
    // Anything but a menu item leaves FClient null, and the linked tests below then answer false
    // before they use it.
    FClient = dynamic_cast<TMenuItem*>(AClient);
}

// A property counts as linked only while item and action hold the same value. An item captioned
// "Open file" under an action captioned "Open" has dropped out of the link for its caption alone,
// without any flag being kept.
bool TMenuActionLink::IsAutoCheckLinked()
{
    return FClient && TActionLink::IsAutoCheckLinked() && FClient->AutoCheck() == CustomAction()->AutoCheck();
}
bool TMenuActionLink::IsCaptionLinked()
{
    return FClient && TActionLink::IsCaptionLinked() && FClient->Caption() == CustomAction()->Caption();
}
bool TMenuActionLink::IsCheckedLinked()
{
    return FClient && TActionLink::IsCheckedLinked() && FClient->Checked() == CustomAction()->Checked();
}
bool TMenuActionLink::IsEnabledLinked()
{
    return FClient && TActionLink::IsEnabledLinked() && FClient->Enabled() == CustomAction()->Enabled();
}
bool TMenuActionLink::IsHelpContextLinked()
{
    return FClient && TActionLink::IsHelpContextLinked() && FClient->HelpContext() == CustomAction()->HelpContext();
}
bool TMenuActionLink::IsHintLinked()
{
    return FClient && TActionLink::IsHintLinked() && FClient->Hint() == CustomAction()->Hint();
}
bool TMenuActionLink::IsGroupIndexLinked()
{
    return FClient && TActionLink::IsGroupIndexLinked() && FClient->GroupIndex() == CustomAction()->GroupIndex();
}
bool TMenuActionLink::IsImageIndexLinked()
{
    return FClient && TActionLink::IsImageIndexLinked() && FClient->ImageIndex() == CustomAction()->ImageIndex();
}
bool TMenuActionLink::IsShortCutLinked()
{
    return FClient && TActionLink::IsShortCutLinked() && FClient->ShortCut() == CustomAction()->ShortCut();
}
bool TMenuActionLink::IsVisibleLinked()
{
    return FClient && TActionLink::IsVisibleLinked() && FClient->Visible() == CustomAction()->Visible();
}
// The item's OnClick is the counterpart of the action's OnExecute. The comparison goes through
// FAction directly, hence the extra null test.
bool TMenuActionLink::IsOnExecuteLinked()
{
    return FClient && FAction && TActionLink::IsOnExecuteLinked() && FClient->OnClick() == FAction->OnExecute();
}

// This setter and those after it pass a value on only while the property is linked. The test reads
// the action's current value, so they have to run before the action stores the new one; afterwards
// the two would differ and the item would be skipped.
void TMenuActionLink::SetAutoCheck(bool Value)
{
    if (IsAutoCheckLinked())
        FClient->SetAutoCheck(Value);
}
void TMenuActionLink::SetCaption(const UnicodeString& Value)
{
    if (IsCaptionLinked())
        FClient->SetCaption(Value);
}
void TMenuActionLink::SetChecked(bool Value)
{
    if (IsCheckedLinked())
        FClient->SetChecked(Value);
}
void TMenuActionLink::SetEnabled(bool Value)
{
    if (IsEnabledLinked())
        FClient->SetEnabled(Value);
}
void TMenuActionLink::SetHelpContext(Integer Value)
{
    if (IsHelpContextLinked())
        FClient->SetHelpContext(Value);
}
void TMenuActionLink::SetHint(const UnicodeString& Value)
{
    if (IsHintLinked())
        FClient->SetHint(Value);
}
void TMenuActionLink::SetImageIndex(Integer Value)
{
    if (IsImageIndexLinked())
        FClient->SetImageIndex(Value);
}
void TMenuActionLink::SetShortCut(TShortCut Value)
{
    if (IsShortCutLinked())
        FClient->SetShortCut(Value);
}
void TMenuActionLink::SetVisible(bool Value)
{
    if (IsVisibleLinked())
        FClient->SetVisible(Value);
}
void TMenuActionLink::SetOnExecute(const TNotifyEvent& Value)
{
    if (IsOnExecuteLinked())
        FClient->SetOnClick(Value);
}

// --- TMenuItem --------------------------------------------------------------------

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), FCommand(UniqueCommand()) {}

// Leaves the parent while the item is still whole, as no destructor has run yet. Delete clears
// FParent, so the same test in the destructor then finds nothing to do.
void TMenuItem::BeforeDestruction()
{
    inherited::BeforeDestruction();
    if (FParent)
        FParent->Remove(this);
}

TMenuItem::~TMenuItem()
{
    if (FParent)
        FParent->Remove(this);
    // Children are destroyed with their parent. Each is unhooked by hand first: with FParent still
    // set, its BeforeDestruction would call Remove here, which throws because the child has
    // already left the list.
    while (!FItems.empty()) {
        TMenuItem* child = FItems.back();
        FItems.pop_back();
        child->FParent = nullptr;
        Free(child);
    }
    FreeAndNil(FActionLink);
    Free(FBitmap);
    ReleaseCommand(FCommand);
}

TMenuItem* TMenuItem::Items(Integer Index) const
{
    if (Index < 0 || Index >= Count())
        throw EMenuError(SMenuIndexError);
    return FItems[size_t(Index)];
}

void TMenuItem::Add(TMenuItem* Item)
{
    Insert(Count(), Item);
}

void TMenuItem::Add(const std::vector<TMenuItem*>& AItems)
{
    for (TMenuItem* item : AItems)
        Add(item);
}

// An Index of -1 or Count() appends. A null item is ignored, and one that already has a parent is
// refused, so moving an item means removing it first.
void TMenuItem::Insert(Integer Index, TMenuItem* Item)
{
    if (!Item)
        return;
    if (Item->FParent)
        throw EMenuError(SMenuReinserted);
    if (Index == -1)
        Index = Count();
    if (Index < 0 || Index > Count())
        throw EMenuError(SMenuIndexError);
    // The parent's FItems and the child's FParent mirror each other. Both change before
    // MenuChanged, so that a listener sees a consistent tree.
    FItems.insert(FItems.begin() + Index, Item);
    Item->FParent = this;
    MenuChanged(true);
}

// Detaches the item without freeing it. A bad index throws in Items before anything has changed.
void TMenuItem::Delete(Integer Index)
{
    TMenuItem* item = Items(Index);
    FItems.erase(FItems.begin() + Index);
    item->FParent = nullptr;
    MenuChanged(true);
}

void TMenuItem::Remove(TMenuItem* Item)
{
    const Integer i = IndexOf(Item);
    if (i < 0)
        throw EMenuError(SMenuNotFound);
    Delete(i);
}

// Destroys the children, where Delete only detaches one. Each child reports its own rebuild as it
// leaves.
void TMenuItem::Clear()
{
    while (!FItems.empty())
        Free(FItems.back()); // leaves through BeforeDestruction
}

Integer TMenuItem::IndexOf(const TMenuItem* Item) const
{
    auto it = std::find(FItems.begin(), FItems.end(), Item);
    return it == FItems.end() ? -1 : Integer(it - FItems.begin());
}

// Looks at direct children only and returns the first match. Both captions are compared without
// their hotkey marks and without regard to case.
TMenuItem* TMenuItem::Find(const UnicodeString& ACaption) const
{
    const UnicodeString wanted = StripHotkey(ACaption);
    for (TMenuItem* item : FItems)
        if (SameText(StripHotkey(item->FCaption), wanted))
            return item;
    return nullptr;
}

Integer TMenuItem::MenuIndex() const
{
    return FParent ? FParent->IndexOf(this) : -1;
}

void TMenuItem::SetMenuIndex(Integer Value)
{
    if (!FParent)
        return;
    // Kept in a local because Remove clears FParent before Insert needs it.
    TMenuItem* parent = FParent;
    const Integer count = parent->Count();
    // This item is in the list, so count is at least 1 and the range is valid. Value is the
    // position after the move: with three items, moving the first to 5 gives 2, Remove leaves two
    // items, and inserting at 2 appends.
    Value = std::clamp(Value, 0, count - 1);
    if (Value == MenuIndex())
        return;
    parent->Remove(this);
    parent->Insert(Value, this);
}

// The climb has to reach the root, because that is the item whose FMenu the menu sets.
TMenu* TMenuItem::GetParentMenu() const
{
    const TMenuItem* item = this;
    while (item->FParent)
        item = item->FParent;
    return item->FMenu;
}

// For line, A, line, line, B, line the first line has no item before it, the second shows, the
// third directly follows a shown one, and the last shows at first but is taken back after the
// loop. Only the line between A and B remains. Hidden items count as absent. Returns whether any
// line changed.
bool TMenuItem::RethinkLines()
{
    // A separator shows only between visible items, once.
    std::vector<bool> show(FItems.size(), false);
    bool afterItem = false; // a visible item since the last shown separator
    Integer lastShown = -1;
    for (size_t i = 0; i < FItems.size(); ++i) {
        if (FItems[i]->IsLine()) {
            show[i] = afterItem;
            if (afterItem)
                lastShown = Integer(i);
            afterItem = false;
        } else if (FItems[i]->FVisible) {
            afterItem = true;
            lastShown = -1;
        }
    }
    if (lastShown >= 0)
        show[size_t(lastShown)] = false; // it would end the visible items
    bool changed = false;
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i]->IsLine() && FItems[i]->FVisible != show[i]) {
            // Written directly rather than through SetVisible, which would report a rebuild for
            // each line; one MenuChanged follows for all of them. A separator's earlier Visible
            // value is overwritten.
            FItems[i]->FVisible = show[i];
            changed = true;
        }
    if (changed)
        MenuChanged(false);
    return changed;
}

// A disabled item does nothing. Otherwise a handler of the item's own, one that differs from the
// action's OnExecute, wins over the action. Without such a handler the action link runs, except at
// design time, and an OnClick without a link is called last.
void TMenuItem::Click()
{
    if (!FEnabled)
        return;
    // While AutoCheck is linked to the action, the item does not flip its own check mark here.
    if (FAutoCheck && !(FActionLink && FActionLink->IsAutoCheckLinked()))
        SetChecked(!FChecked);
    TBasicAction* action = Action();
    if (FOnClick && action && !(FOnClick == action->OnExecute()))
        FOnClick(this);
    else if (!ComponentState().Contains(csDesigning) && FActionLink)
        FActionLink->Execute(this);
    else if (FOnClick)
        FOnClick(this);
}

// Gives the action a chance to update its state, which may change this item through the link.
// IsShortCut relies on this before it tests Enabled and Visible.
void TMenuItem::InitiateAction()
{
    if (FActionLink)
        FActionLink->Update();
}

void TMenuItem::SetCaption(const UnicodeString& Value)
{
    if (Value == FCaption)
        return;
    FCaption = Value;
    MenuChanged(true);
}

// Unchecks the other radio items of the same parent and GroupIndex. The SetChecked(false) calls
// cannot come back here, since SetChecked calls this method only when the new value is true.
void TMenuItem::TurnSiblingsOff()
{
    if (!FParent)
        return;
    for (TMenuItem* item : FParent->FItems)
        if (item != this && item->FRadioItem && item->FGroupIndex == FGroupIndex)
            item->SetChecked(false);
}

void TMenuItem::SetChecked(bool Value)
{
    if (Value == FChecked)
        return;
    FChecked = Value;
    if (Value && FRadioItem)
        TurnSiblingsOff();
    MenuChanged(false);
}

void TMenuItem::SetEnabled(bool Value)
{
    if (Value == FEnabled)
        return;
    FEnabled = Value;
    MenuChanged(true);
}

// The siblings' flags are cleared directly, so a change of default is reported once, not once per
// sibling.
void TMenuItem::SetDefault(bool Value)
{
    if (Value == FDefault)
        return;
    // One default item per level.
    if (Value && FParent)
        for (TMenuItem* item : FParent->FItems)
            item->FDefault = false;
    // Has to follow the loop, which clears this item's flag as well.
    FDefault = Value;
    MenuChanged(true);
}

// A checked item that becomes a radio item takes over its group at once, so two checked radio
// items do not stay side by side.
void TMenuItem::SetRadioItem(bool Value)
{
    if (Value == FRadioItem)
        return;
    FRadioItem = Value;
    if (FChecked && Value)
        TurnSiblingsOff();
    MenuChanged(false);
}

// A checked radio item moved to another group unchecks the one in the new group. FGroupIndex is
// stored first because TurnSiblingsOff compares against it.
void TMenuItem::SetGroupIndex(Byte Value)
{
    if (Value == FGroupIndex)
        return;
    FGroupIndex = Value;
    if (FChecked && FRadioItem)
        TurnSiblingsOff();
    MenuChanged(false);
}

// Sends no MenuChanged: the flag matters only at the next Click.
void TMenuItem::SetAutoCheck(bool Value)
{
    FAutoCheck = Value;
}

void TMenuItem::SetShortCut(TShortCut Value)
{
    if (Value == FShortCut)
        return;
    FShortCut = Value;
    MenuChanged(true);
}

void TMenuItem::SetVisible(bool Value)
{
    if (Value == FVisible)
        return;
    FVisible = Value;
    MenuChanged(true);
}

void TMenuItem::SetImageIndex(Integer Value)
{
    if (Value == FImageIndex)
        return;
    FImageIndex = Value;
    MenuChanged(true);
}

void TMenuItem::SetHint(const UnicodeString& Value)
{
    FHint = Value;
}

// Created on first use, so this getter does not return null and calling it can allocate a bitmap.
TBitmap* TMenuItem::Bitmap()
{
    if (!FBitmap)
        FBitmap = New<TBitmap>();
    return FBitmap;
}

// Value is assigned into the item's own bitmap, so the pointer itself is not kept. Null empties an
// existing bitmap to 0 by 0 but does not create one.
void TMenuItem::SetBitmap(TBitmap* Value)
{
    if (Value)
        Bitmap()->Assign(Value);
    else if (FBitmap)
        FBitmap->SetSize(0, 0);
    MenuChanged(true);
}

TBasicAction* TMenuItem::Action() const
{
    return FActionLink ? FActionLink->Action() : nullptr;
}

// Null drops the link and leaves the property values as they are. Setting the current action again
// does nothing, so values changed on the item since then are not overwritten.
void TMenuItem::SetAction(TBasicAction* Value)
{
    if (!Value) {
        if (FActionLink && FActionLink->Action())
            FActionLink->Action()->RemoveFreeNotification(this);
        FreeAndNil(FActionLink);
        return;
    }
    if (Value == Action())
        return;
    // An existing link is reused for the new action, after the item stops listening for the old
    // action's destruction. The cast requires GetActionLinkClass to return TMenuActionLink or a
    // descendant.
    if (!FActionLink)
        FActionLink = static_cast<TMenuActionLink*>(CreateObject(GetActionLinkClass(), this));
    else if (FActionLink->Action())
        FActionLink->Action()->RemoveFreeNotification(this);
    FActionLink->SetAction(Value);
    FActionLink->OnChange = TNotifyEvent(this, &TMenuItem::DoActionChange);
    // While the item is being loaded, only properties still at their defaults are filled in, so
    // values already read from the stream survive.
    ActionChange(Value, ComponentState().Contains(csLoading));
    // Asks to be told when the action is destroyed; Notification then drops the link before it can
    // point to a dead object.
    Value->FreeNotification(this);
}

TClass TMenuItem::GetActionLinkClass()
{
    return TMenuActionLink::StaticClass();
}

void TMenuItem::DoActionChange(TObject* Sender)
{
    if (Sender == Action())
        ActionChange(Sender, false);
}

// With CheckDefaults false every property below is copied. With it true, a value that differs from
// the default is kept: an item with its own caption and ImageIndex -1 keeps the caption but takes
// the action's image. A sender that is not a TCustomAction has nothing to copy and is ignored.
void TMenuItem::ActionChange(TObject* Sender, bool CheckDefaults)
{
    auto* action = dynamic_cast<TCustomAction*>(Sender);
    if (!action)
        return;
    if (!CheckDefaults || !FAutoCheck)
        SetAutoCheck(action->AutoCheck());
    if (!CheckDefaults || FCaption.empty())
        SetCaption(action->Caption());
    if (!CheckDefaults || !FChecked)
        SetChecked(action->Checked());
    if (!CheckDefaults || FEnabled)
        SetEnabled(action->Enabled());
    if (!CheckDefaults || FHelpContext == 0)
        SetHelpContext(action->HelpContext());
    if (!CheckDefaults || FHint.empty())
        SetHint(action->Hint());
    if (!CheckDefaults || FImageIndex == -1)
        SetImageIndex(action->ImageIndex());
    if (!CheckDefaults || FShortCut == 0)
        SetShortCut(action->ShortCut());
    if (!CheckDefaults || FVisible)
        SetVisible(action->Visible());
    if (!CheckDefaults || !FOnClick)
        SetOnClick(action->OnExecute());
}

// Passes this item as the source of the change and lets the menu attached to the root announce it.
// In a tree without a menu nothing happens. Rebuild is handed on as given.
void TMenuItem::MenuChanged(bool Rebuild)
{
    TMenuItem* root = this;
    while (root->FParent)
        root = root->FParent;
    if (root->FMenu)
        root->FMenu->MenuChanged(root->FMenu, this, Rebuild);
}

void TMenuItem::Notification(TComponent* AComponent, TOperation Operation)
{
    inherited::Notification(AComponent, Operation);
    // Action() is null for an item without a link, so AComponent is tested first to keep a null
    // component from matching.
    if (Operation == opRemove && AComponent && AComponent == Action())
        SetAction(nullptr);
}

// Applies the action once more after loading, as its properties may not have been read yet when
// SetAction ran. Passing true protects the values the item was loaded with.
void TMenuItem::Loaded()
{
    inherited::Loaded();
    if (TBasicAction* action = Action())
        ActionChange(action, true);
}

// This test and those below keep a value out of the stream while it agrees with the action, from
// which it is taken again on loading. Without a link the answer is true.
bool TMenuItem::IsCaptionStored() const { return !FActionLink || !FActionLink->IsCaptionLinked(); }
bool TMenuItem::IsCheckedStored() const { return !FActionLink || !FActionLink->IsCheckedLinked(); }
bool TMenuItem::IsEnabledStored() const { return !FActionLink || !FActionLink->IsEnabledLinked(); }
bool TMenuItem::IsHintStored() const { return !FActionLink || !FActionLink->IsHintLinked(); }
bool TMenuItem::IsImageIndexStored() const { return !FActionLink || !FActionLink->IsImageIndexLinked(); }
bool TMenuItem::IsShortCutStored() const { return !FActionLink || !FActionLink->IsShortCutLinked(); }
bool TMenuItem::IsVisibleStored() const { return !FActionLink || !FActionLink->IsVisibleLinked(); }
bool TMenuItem::IsOnClickStored() const { return !FActionLink || !FActionLink->IsOnExecuteLinked(); }

// A top-level item names the menu as its parent, not the root item between them.
// SetParentComponent makes the reverse step by adding to the menu's Items().
TComponent* TMenuItem::GetParentComponent() const
{
    if (FParent && FParent->FMenu)
        return FParent->FMenu;
    return FParent;
}

// Leaves the old parent first, since Insert refuses an item that still has one. A Value that is
// neither menu nor item leaves this item detached.
void TMenuItem::SetParentComponent(TComponent* Value)
{
    if (FParent)
        FParent->Remove(this);
    if (auto* menu = dynamic_cast<TMenu*>(Value))
        menu->Items()->Add(this);
    else if (auto* item = dynamic_cast<TMenuItem*>(Value))
        item->Add(this);
}

// Only children owned by Root are passed on; those created with another owner are skipped.
void TMenuItem::GetChildren(const TGetChildProc& Proc, TComponent* Root)
{
    for (TMenuItem* item : FItems)
        if (item->Owner() == Root)
            Proc(item);
}

void TMenuItem::SetChildOrder(TComponent* Child, Integer Order)
{
    if (auto* item = dynamic_cast<TMenuItem*>(Child); item && item->FParent == this)
        item->SetMenuIndex(Order);
}

// --- TMenu ------------------------------------------------------------------------

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner)
{
    FImageChangeLink = New<TChangeLink>();
    FImageChangeLink->OnChange = TNotifyEvent(this, &TMenu::ImageListChange);
}

// The root is created here, not in the constructor, so FItems is null until then. That is why
// SetImages, FindItem and others test it.
void TMenu::AfterConstruction()
{
    inherited::AfterConstruction();
    FItems = CreateMenuItem();
    FItems->FMenu = this;
}

TMenu::~TMenu()
{
    // Unregisters the change link before it is freed; otherwise the image list would keep a
    // dangling pointer to it.
    SetImages(nullptr);
    Free(FImageChangeLink);
    if (FItems) {
        // Cut first, so nothing that happens while the items are destroyed can reach this menu
        // through MenuChanged.
        FItems->FMenu = nullptr;
        Free(FItems);
    }
}

TMenuItem* TMenu::CreateMenuItem()
{
    return New<TMenuItem>(this);
}

// Moves both the change link and the free notification from the old list to the new one. The first
// reports edits to the images, the second lets Notification clear FImages when the list goes away.
void TMenu::SetImages(TCustomImageList* Value)
{
    if (Value == FImages)
        return;
    if (FImages) {
        FImages->UnRegisterChanges(FImageChangeLink);
        FImages->RemoveFreeNotification(this);
    }
    FImages = Value;
    if (Value) {
        Value->RegisterChanges(FImageChangeLink);
        Value->FreeNotification(this);
    }
    if (FItems)
        MenuChanged(this, nullptr, false);
}

namespace {

// Searches depth first, testing a child before its submenu, and returns the first match. The item
// passed in is not tested itself. Shortcut 0 means none, so it must not match the items that have
// no shortcut.
TMenuItem* FindIn(TMenuItem* item, Integer value, TFindItemKind kind)
{
    for (Integer i = 0; i < item->Count(); ++i) {
        TMenuItem* child = item->Items(i);
        if ((kind == fkCommand && child->Command() == value) || (kind == fkShortCut && value != 0 && child->ShortCut() == value))
            return child;
        if (TMenuItem* found = FindIn(child, value, kind))
            return found;
    }
    return nullptr;
}

} // namespace

// A search by handle is not supported here and gives null, as does a menu whose root does not
// exist yet.
TMenuItem* TMenu::FindItem(Integer Value, TFindItemKind Kind) const
{
    return FItems && Kind != fkHandle ? FindIn(FItems, Value, Kind) : nullptr;
}

// True means the command belongs to this menu, not that a handler ran: Click on a disabled item
// returns early and the result is still true.
bool TMenu::DispatchCommand(Word ACommand)
{
    TMenuItem* item = FindItem(ACommand, fkCommand);
    if (!item)
        return false;
    item->Click();
    return true;
}

bool TMenu::IsShortCut(TMessage& Message)
{
    const TShortCut shortCut = ShortCutFromMessage(Message);
    TMenuItem* item = FindItem(shortCut, fkShortCut);
    if (!item)
        return false;
    // The parents update their actions first, as opening them would.
    std::vector<TMenuItem*> path;
    // Collected from the inside out and walked in reverse, so the outermost submenu updates first.
    // The root is left out.
    for (TMenuItem* p = item->Parent(); p && p != FItems; p = p->Parent())
        path.push_back(p);
    for (auto it = path.rbegin(); it != path.rend(); ++it)
        (*it)->InitiateAction();
    item->InitiateAction();
    // Tested after the updates, which may have just enabled or hidden the item. False tells the
    // caller that the key was not used.
    if (!item->Enabled() || !item->Visible())
        return false;
    item->Click();
    return true;
}

void TMenu::MenuChanged(TObject* Sender, TMenuItem* Source, bool Rebuild)
{
    if (OnChange)
        OnChange(Sender, Source, Rebuild);
}

void TMenu::Notification(TComponent* AComponent, TOperation Operation)
{
    inherited::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FImages)
        SetImages(nullptr);
}

void TMenu::ImageListChange(TObject* Sender)
{
    if (Sender == FImages && FItems)
        MenuChanged(this, nullptr, false);
}

void TMenu::GetChildren(const TGetChildProc& Proc, TComponent* Root)
{
    if (FItems)
        FItems->GetChildren(Proc, Root);
}

void TMenu::SetChildOrder(TComponent* Child, Integer Order)
{
    if (FItems)
        FItems->SetChildOrder(Child, Order);
}

// --- TPopupMenu -------------------------------------------------------------------

namespace {
TPopupList* ThePopupList = nullptr;
} // namespace

// PopupList() creates the shared list when the first popup menu is constructed.
TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner)
{
    PopupList()->Add(this);
}

TPopupMenu::~TPopupMenu()
{
    // Reads the variable, not PopupList(), which would create a new list if this menu outlives
    // DoneMenus.
    if (ThePopupList)
        ThePopupList->Remove(this);
}

void TPopupMenu::DoPopup(TObject* Sender)
{
    if (FOnPopup)
        FOnPopup(Sender);
}

// OnPopup runs before RethinkLines because the handler may show or hide items, and the separators
// must fit the result.
void TPopupMenu::Popup(Integer X, Integer Y)
{
    SetPopupPoint(TPoint{X, Y});
    DoPopup(this);
    Items()->RethinkLines();
    const Word command = TrackPopupMenuItems(Items(), X, Y, FAlignment, Images());
    // Posted, not sent, so Popup returns first and the click runs later from the message loop. 0
    // means nothing was chosen, which is why UniqueCommand does not hand it out.
    if (command != 0)
        PostMessage(PopupList()->Window(), WM_COMMAND, command, 0);
}

// --- TPopupList -------------------------------------------------------------------

TPopupList* PopupList()
{
    if (!ThePopupList)
        ThePopupList = New<TPopupList>();
    return ThePopupList;
}

TPopupList::~TPopupList()
{
    DeallocateHWnd(FWindow);
}

// The window is created when first needed. Its handler captures this, so the window must not
// outlive the list; the destructor releases it.
HWND TPopupList::Window()
{
    if (!FWindow)
        FWindow = AllocateHWnd([this](TMessage& m) { WndProc(m); });
    return FWindow;
}

void TPopupList::Add(TPopupMenu* Menu)
{
    FMenus.push_back(Menu);
}

void TPopupList::Remove(TPopupMenu* Menu)
{
    auto it = std::find(FMenus.begin(), FMenus.end(), Menu);
    if (it != FMenus.end())
        FMenus.erase(it);
}

// The low word of WParam carries the command. Numbers are unique across all menus, so the first
// menu that recognizes it ends the search, and a command no menu knows is dropped.
void TPopupList::WndProc(TMessage& Message)
{
    if (Message.Msg == WM_COMMAND) {
        try {
            for (TPopupMenu* menu : std::vector<TPopupMenu*>(FMenus))
                if (menu->DispatchCommand(Word(Message.WParam & 0xFFFF)))
                    return;
        } catch (...) {
            // An exception from a click handler is reported here, because it must not travel out
            // through the window procedure into the system.
            ApplicationHandleException(this);
        }
        return;
    }
    Message.Result = DefWindowProc(FWindow, Message.Msg, Message.WParam, Message.LParam);
}

// --- Unit -------------------------------------------------------------------------

namespace {

// Registration lets the streaming system find these classes by name when it loads a form.
void InitMenus()
{
    for (TClass cls : {TMenuItem::StaticClass(), TMainMenu::StaticClass(), TPopupMenu::StaticClass(),
                       TAction::StaticClass(), TActionList::StaticClass(), TImageList::StaticClass(),
                       TTimer::StaticClass()})
        RegisterClass(cls);
}

// Resets the pointer as well, so popup menus destroyed later skip their removal from the list.
void DoneMenus()
{
    FreeAndNil(ThePopupList);
}

} // namespace

const TUnit MenusUnit{"Menus", InitMenus, DoneMenus};
