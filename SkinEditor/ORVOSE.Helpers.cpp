/*
 * Carries out structural edits on the running skin's live objects: it names them, moves them in
 * the tree, creates and deletes forms, and adds or groups layout items. Nearly everything starts
 * from the runtime's owner, which is looked up afresh on each call and may be null or not a
 * manager. New layout items take their names from a search over components, forms, layout items
 * and controls. The drag and drop and layout helpers first reduce a node or object to a layout
 * item or control, with a form replaced by its root layout. The Can... methods hold most of the
 * checks, so callers ask them before making the change.
 */
#include "SkinEditor/ORVOSE.Helpers.h"

#include <algorithm>

#include "SkinEditor/ORVOSE.SkinRuntime.h"
#include "SkinEngine/Controls/PYX.Controls.h"
#include "SkinEngine/Document/ORVOSESkinProjectFormat.h"
#include "SkinEngine/Runtime/PYX.Layout.Container.h"
#include "SkinEngine/Runtime/PYX.Layout.DockSite.h"
#include "SkinEngine/Runtime/PYX.Layout.ScrollView.h"
#include "SkinEngine/Runtime/PYX.Layout.SplitView.h"
#include "SkinEngine/Runtime/PYX.Manager.h"
#include "SkinEngine/Runtime/PYX.Scene.h"
#include "platform/rtl/StringUtils.h"

// --- The running skin and unique names ----------------------------------------------

namespace {

// Works for any object, null included: one that does not offer the layout interface gives null, so
// callers need no type test first.
TPYXLayout* LayoutOf(TObject* AObject)
{
    TComPtr<IPYXLayout> layout;
    return AObject && Supports(AObject, layout) ? layout->GetLayout() : nullptr;
}

// Depth first: what a component owns is searched before its next sibling, so with duplicate names
// the first in that order wins. AOwner itself is not compared and must not be null.
TComponent* FindOwnedComponent(TComponent* AOwner, const UnicodeString& AName)
{
    for (Integer i = 0; i < AOwner->ComponentCount(); ++i) {
        TComponent* component = AOwner->Components(i);
        if (SameText(component->Name(), AName))
            return component;
        if (TComponent* owned = FindOwnedComponent(component, AName))
            return owned;
    }
    return nullptr;
}

// The item, its layout items and the controls they hold, at any depth: loaded
// controls belong to no component, so only their parents know them.
bool VisualItemNameTaken(TPYXCustomVisualItem* AItem, const UnicodeString& AName)
{
    if (SameText(AItem->Name(), AName))
        return true;
    if (auto* item = dynamic_cast<TPYXLayoutCustomItem*>(AItem))
        for (Integer i = 0; i < item->Count(); ++i)
            if (VisualItemNameTaken(item->GetItem(i), AName))
                return true;
    TComPtr<IPYXControlContainer> container;
    if (Supports(static_cast<TObject*>(AItem), container))
        for (Integer i = 0; i < container->GetControls()->Count(); ++i)
            if (VisualItemNameTaken(container->GetControls()->GetItem(i), AName))
                return true;
    return false;
}

// Accepts any component; one without a layout simply has no names to clash with. That lets
// OwnedNameTaken pass everything it meets.
bool FormNameTaken(TObject* AForm, const UnicodeString& AName)
{
    TPYXLayout* layout = LayoutOf(AForm);
    return layout && VisualItemNameTaken(layout, AName);
}

// The components and what they own, and what the forms among them hold.
bool OwnedNameTaken(TComponent* AOwner, const UnicodeString& AName)
{
    for (Integer i = 0; i < AOwner->ComponentCount(); ++i) {
        TComponent* component = AOwner->Components(i);
        if (SameText(component->Name(), AName) || FormNameTaken(component, AName) || OwnedNameTaken(component, AName))
            return true;
    }
    return false;
}

// The manager's own finders (its components, providers and forms, custom
// forms among them, which no component owns) and what its forms hold.
bool ManagerNameTaken(TPYXManager* AManager, const UnicodeString& AName)
{
    if (AManager->FindComponent(AName) || AManager->FindForm(AName))
        return true;
    return std::ranges::any_of(AManager->Forms(), [&](TPYXForm* AForm) { return FormNameTaken(AForm, AName); });
}

TComponent* SkinOwner()
{
    IORVOSESkinRuntime* runtime = ORVOSESkinRuntime();
    return runtime ? runtime->Owner() : nullptr;
}

// Without a running skin every name counts as free. When the owner is not a manager, the manager
// search is skipped and only the owned components and the forms among them are checked.
bool NameTaken(const UnicodeString& AName)
{
    TComponent* owner = SkinOwner();
    if (!owner)
        return false;
    if (TPYXManager* manager = ORVOSESkinManager(); manager && ManagerNameTaken(manager, AName))
        return true;
    return OwnedNameTaken(owner, AName);
}

} // namespace

TPYXManager* ORVOSESkinManager() { return dynamic_cast<TPYXManager*>(SkinOwner()); }

// The result is only free at the moment of the call; nothing reserves it, so assign it before
// asking for another. With "Texture" and "Texture1" in use, the loop rejects 1 and returns
// "Texture2".
UnicodeString ORVOSEGetUniqueName(const UnicodeString& ABase)
{
    if (!NameTaken(ABase))
        return ABase;
    for (Integer i = 1;; ++i)
        if (UnicodeString name = ABase + IntToStr(i); !NameTaken(name))
            return name;
}

// An empty name is refused because it would match the first unnamed component. The search follows
// component ownership only, so a name held just by a layout item or control is taken for
// ORVOSEGetUniqueName, yet is not found here.
TComponent* ORVOSEFindComponent(const UnicodeString& AName)
{
    TComponent* owner = SkinOwner();
    return owner && !AName.empty() ? FindOwnedComponent(owner, AName) : nullptr;
}

UnicodeString ORVOSEGetUniqueName(TComponent* AObject)
{
    UnicodeString base = AObject->ClassName();
    // The longer prefix has to come first, or "TPYXLayoutTexture" would become "LayoutTexture"
    // instead of "Texture". The length test keeps the base from ending up empty: the class
    // "TPYXLayout" fails the first prefix and becomes "Layout" through the second.
    for (const char16_t* prefix : {u"TPYXLayout", u"TPYX"})
        if (StartsStr(prefix, base) && base.size() > std::char_traits<char16_t>::length(prefix)) {
            base.erase(0, std::char_traits<char16_t>::length(prefix));
            break;
        }
    return ORVOSEGetUniqueName(base);
}

// --- TORVOSEDragDropHelper -------------------------------------------------------

TObject* TORVOSEDragDropHelper::NodeObject(TNUXTreeListNode* ANode)
{
    if (!ANode)
        return nullptr;
    // The node's data must be a TObject pointer or null, since the cast is unchecked. A form
    // without a layout is returned as itself.
    auto* object = static_cast<TObject*>(ANode->Data());
    if (TPYXLayout* layout = dynamic_cast<TPYXForm*>(object) ? LayoutOf(object) : nullptr)
        return layout;
    return object;
}

bool TORVOSEDragDropHelper::IsControl(TNUXTreeListNode* ANode)
{
    return dynamic_cast<TPYXControl*>(NodeObject(ANode)) != nullptr;
}

bool TORVOSEDragDropHelper::IsLayoutItem(TNUXTreeListNode* ANode)
{
    return dynamic_cast<TPYXLayoutCustomItem*>(NodeObject(ANode)) != nullptr;
}

bool TORVOSEDragDropHelper::IsVisualItem(TNUXTreeListNode* ANode)
{
    return dynamic_cast<TPYXCustomVisualItem*>(NodeObject(ANode)) != nullptr;
}

namespace {

// Before and after place the source beside the target, so the parent is the target's own. The
// result is null when the target has no parent.
TNUXTreeListNode* NewParentNode(TNUXTreeListNode* ATarget, TNUXTreeListDropTargetInsertMode AMode)
{
    return AMode == dtimInto ? ATarget : ATarget->Parent();
}

bool IsTreeRoot(TNUXTreeListNode* ANode)
{
    return ANode && ANode->TreeList() && ANode == ANode->TreeList()->GetRootNode();
}

// The two kinds follow different rules: a control may go into any visual item it accepts, a layout
// item only into another layout item that is not a dock site. A true result also proves the types
// that ChangeOrder later casts to without checking.
bool CanTakeAsParent(TObject* ASource, TObject* ANewParent)
{
    if (auto* control = dynamic_cast<TPYXControl*>(ASource)) {
        auto* parent = dynamic_cast<TPYXCustomVisualItem*>(ANewParent);
        return parent && control->CanChangeParent(parent);
    }
    auto* item = dynamic_cast<TPYXLayoutCustomItem*>(ASource);
    auto* parent = dynamic_cast<TPYXLayoutCustomItem*>(ANewParent);
    return item && parent && !dynamic_cast<TPYXLayoutDockSite*>(parent) && item->CanChangeParent(parent);
}

} // namespace

bool TORVOSEDragDropHelper::CanChangeOrder(TNUXTreeListNode* ASource, TNUXTreeListNode* ATarget,
                                           TNUXTreeListDropTargetInsertMode AMode)
{
    if (!ASource || !ATarget)
        return false;
    TNUXTreeListNode* newParent = NewParentNode(ATarget, AMode);
    if (!newParent)
        return false;
    // Reordering under the same parent needs no consent from the object, except directly under the
    // tree's root node. There, as for a new parent, CanTakeAsParent decides.
    const bool allowed = (newParent == ASource->Parent() && !IsTreeRoot(newParent)) ||
                         CanTakeAsParent(NodeObject(ASource), NodeObject(newParent));
    if (!allowed)
        return false;
    // Controls and layout items are indexed in separate lists, so a position beside a target only
    // has meaning when both are of the same kind.
    if (AMode == dtimBefore || AMode == dtimAfter)
        return (IsControl(ASource) && IsControl(ATarget)) || (IsLayoutItem(ASource) && IsLayoutItem(ATarget));
    return true;
}

// Indexes are those after the move, when the source has left its old place. In A B C D E, moving B
// (1) before E (4) gives 3, so A C D B E; moving E (4) after B (1) gives 2, so A B E C D.
Integer TORVOSEDragDropHelper::NewZOrder(Integer ALast, Integer ASource, Integer ATarget,
                                         TNUXTreeListDropTargetInsertMode AMode)
{
    if (AMode == dtimInto)
        return ALast;
    if (ASource < ATarget)
        return AMode == dtimBefore ? ATarget - 1 : ATarget;
    if (ASource > ATarget)
        return AMode == dtimAfter ? ATarget + 1 : ATarget;
    return ATarget;
}

// Both nodes must be non-null, and CanChangeOrder should have agreed beforehand. The parent
// changes first, then the index, because the counts and the source's index below must be those of
// the new parent.
void TORVOSEDragDropHelper::ChangeOrder(TNUXTreeListNode* ASource, TNUXTreeListNode* ATarget,
                                        TNUXTreeListDropTargetInsertMode AMode)
{
    TNUXTreeListNode* newParentNode = NewParentNode(ATarget, AMode);
    if (!newParentNode)
        return;
    TObject* newParent = NodeObject(newParentNode);
    TObject* target = NodeObject(ATarget);
    const bool reparent = newParentNode != ASource->Parent() && CanTakeAsParent(NodeObject(ASource), newParent);
    if (auto* control = dynamic_cast<TPYXControl*>(NodeObject(ASource))) {
        if (reparent)
            control->SetParent(static_cast<TPYXCustomVisualItem*>(newParent));
        // A control dropped into something that is not a control keeps the place SetParent gave
        // it.
        if (auto* targetControl = dynamic_cast<TPYXControl*>(target)) {
            TComPtr<IPYXControlContainer> container;
            const Integer last = control->Parent() && Supports(static_cast<TObject*>(control->Parent()), container)
                                     ? container->GetControls()->Count() - 1
                                     : -1;
            control->SetZOrder(NewZOrder(last, control->ZOrder(), targetControl->ZOrder(), AMode));
        }
    } else if (auto* item = dynamic_cast<TPYXLayoutCustomItem*>(NodeObject(ASource))) {
        if (reparent)
            item->SetParent(static_cast<TPYXLayoutCustomItem*>(newParent));
        // Read after any change of parent, so it is the last index with the moved item already
        // counted.
        const Integer last = item->Parent() ? item->Parent()->Count() - 1 : -1;
        auto* targetItem = dynamic_cast<TPYXLayoutCustomItem*>(target);
        item->SetZOrder(NewZOrder(last, item->ZOrder(), targetItem ? targetItem->ZOrder() : last, AMode));
    }
}

// --- TORVOSEAdjustToTextureHelper --------------------------------------------------

bool TORVOSEAdjustToTextureHelper::CanAdjustToTexture(TObject* AObject)
{
    if (auto* control = dynamic_cast<TPYXControl*>(AObject))
        return !control->Skin()->Empty();
    auto* item = dynamic_cast<TPYXLayoutTexture*>(AObject);
    return item && !item->Texture()->Empty();
}

// Does not test for an empty texture itself; CanAdjustToTexture does that. Objects of other types
// are left unchanged.
void TORVOSEAdjustToTextureHelper::AdjustToTexture(TObject* AObject)
{
    if (auto* control = dynamic_cast<TPYXControl*>(AObject))
        control->AdjustToSkin();
    else if (auto* item = dynamic_cast<TPYXLayoutTexture*>(AObject))
        item->SizeMinimal()->SetValue(item->Texture()->FrameSize());
}

// --- TORVOSEFormsHelper ------------------------------------------------------------

TPYXScene* TORVOSEFormsHelper::CreateForm(const UnicodeString& AName)
{
    TPYXManager* manager = ORVOSESkinManager();
    if (!manager)
        throw EInvalidOperation(u"No skin is running");
    // Read before the new form is added, so it is the main form as it stood until now. The
    // comparison below keeps a form from becoming its own master.
    TPYXForm* main = manager->MainForm();
    TPYXScene* form = manager->AddCustomForm(AName);
    if (main && main != form)
        form->SetMasterForm(main);
    form->SetVisible(true);
    // Created without an owning component, so it is reached through its parent, the form's layout.
    auto* client = New<TPYXLayoutContainer>(nullptr);
    client->SetName(AName + u"Client");
    client->SetAlignment(laClient);
    client->SetParent(form->Layout());
    return form;
}

bool TORVOSEFormsHelper::HasDockSiteFor(TPYXForm* AForm)
{
    TComPtr<IPYXDockSite> site;
    TPYXManager* manager = ORVOSESkinManager();
    return manager && manager->FindDockSite(AForm, site);
}

void TORVOSEFormsHelper::BuildCreateDockSiteMenu(TMenuItem* M, const TNotifyEvent& AEvent)
{
    // Cleared before the manager is looked up, so without a running skin the menu ends up empty
    // rather than keeping old entries.
    M->Clear();
    TPYXManager* manager = ORVOSESkinManager();
    if (!manager)
        return;
    for (TPYXForm* form : std::vector<TPYXForm*>(manager->Forms())) {
        if (!form->IsCustomForm() || form->Placement()->PinnedToMaster()->Active() || HasDockSiteFor(form))
            continue;
        auto* item = New<TMenuItem>(M);
        item->SetCaption(form->Name());
        // The tag is a bare pointer for the click handler to cast back. It is valid only while the
        // form lives, so the menu must be rebuilt after a form is deleted.
        item->SetTag(NativeInt(form));
        item->SetOnClick(AEvent);
        M->Add(item);
    }
}

// The children are moved before the form is freed, while its master can still be read. If it has
// no master, they are given null as theirs.
void TORVOSEFormsHelper::DeleteForm(TPYXForm* AForm)
{
    // A copy: the list shrinks as children leave.
    const std::vector<TPYXForm*> children = AForm->Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        (*it)->SetMasterForm(AForm->MasterForm());
    Free(AForm);
}

// --- TORVOSELayoutHelper -----------------------------------------------------------

TPYXLayoutCustomItem* TORVOSELayoutHelper::TargetItem(TObject* AObject)
{
    if (auto* item = dynamic_cast<TPYXLayoutCustomItem*>(AObject))
        return item;
    return LayoutOf(AObject);
}

namespace {

// The name is chosen before the item joins the tree, so the search cannot meet the item itself. A
// split view becomes "SplitView", or "SplitView1" when that is taken.
template <class T>
T* NewNamedItem(TPYXLayoutCustomItem* AParent, TPYXLayoutAlignment AAlignment)
{
    auto* item = New<T>(nullptr);
    item->SetName(ORVOSEGetUniqueName(item));
    item->SetAlignment(AAlignment);
    item->SetParent(AParent);
    return item;
}

} // namespace

TPYXLayoutCustomItem* TORVOSELayoutHelper::AddDockSite(TObject* AObject, TPYXForm* AForm)
{
    TPYXLayoutCustomItem* target = TargetItem(AObject);
    if (!target)
        return nullptr;
    // The site gets its name and its place in the tree first, and only then takes the form.
    auto* site = NewNamedItem<TPYXLayoutDockSite>(target, laClient);
    site->SetControl(AForm);
    return site;
}

bool TORVOSELayoutHelper::CanAddNewItem(TObject* AObject, TORVOSELayoutItemType)
{
    TPYXLayoutCustomItem* target = TargetItem(AObject);
    return target && !dynamic_cast<TPYXLayoutDockSite*>(target);
}

TPYXLayoutCustomItem* TORVOSELayoutHelper::AddNewItem(TObject* AObject, TORVOSELayoutItemType AType)
{
    if (!CanAddNewItem(AObject, AType))
        return nullptr;
    TPYXLayoutCustomItem* target = TargetItem(AObject);
    // Each kind starts aligned to the top; a value outside the enumeration creates nothing and
    // gives null.
    switch (AType) {
    case litContainer:
        return NewNamedItem<TPYXLayoutContainer>(target, laTop);
    case litTexture:
        return NewNamedItem<TPYXLayoutTexture>(target, laTop);
    case litTabbedGroup:
        return NewNamedItem<TPYXLayoutTabbedGroup>(target, laTop);
    case litSplitView:
        return NewNamedItem<TPYXLayoutSplitView>(target, laTop);
    case litScrollView:
        return NewNamedItem<TPYXLayoutScrollView>(target, laTop);
    }
    return nullptr;
}

bool TORVOSELayoutHelper::CanGroup(TObject* AObject)
{
    // The group is inserted into the target's parent, so an item without one cannot be wrapped.
    TPYXLayoutCustomItem* target = TargetItem(AObject);
    return target && target->Parent();
}

TPYXLayoutCustomItem* TORVOSELayoutHelper::Group(TObject* AObject)
{
    if (!CanGroup(AObject))
        return nullptr;
    TPYXLayoutCustomItem* target = TargetItem(AObject);
    TPYXLayoutCustomItem* parent = target->Parent();
    // Read before anything moves, since the target's index changes once it enters the group. With
    // A B C and B as the target, the saved 1 puts the group between A and C.
    const Integer zOrder = target->ZOrder();
    auto* group = NewNamedItem<TPYXLayoutItem>(parent, target->Alignment());
    group->SetAlignmentLevel(target->AlignmentLevel());
    target->SetParent(group);
    // Overwrites the alignment that the group copied above, so the copy has to come first.
    target->SetAlignment(laClient);
    group->SetZOrder(zOrder);
    return group;
}

// --- TORVOSEHelper -----------------------------------------------------------------

void TORVOSEHelper::ConfigureSkinEngine()
{
    // Fonts are written back when the skin is saved.
    if (TPYXManager* manager = ORVOSESkinManager())
        manager->SkinFonts()->StoreFontsData = true;
    // Done whether or not a manager runs the skin; only the font setting above depends on one.
    RegisterEditorSkinFormats(SkinManager()->Formats());
}

// The tabs hold plain form pointers, so the list has to be filled again when a form in it is
// freed.
void TORVOSEHelper::PopulateDesktopTabs(TORVOSEDesktopTabs* ATabs, const std::vector<TPYXForm*>& AForms)
{
    TNUXTabsList* tabs = ATabs->Tabs();
    tabs->BeginUpdate();
    try {
        tabs->Clear();
        for (TPYXForm* form : AForms)
            if (!form->IsCustomForm())
                tabs->Add(form->Caption(), form);
    } catch (...) {
        // BeginUpdate needs its matching EndUpdate on the failing path too, or the list would stay
        // in its updating state. Tabs added before the exception remain, and the caller still
        // receives the error.
        tabs->EndUpdate();
        throw;
    }
    tabs->EndUpdate();
}
