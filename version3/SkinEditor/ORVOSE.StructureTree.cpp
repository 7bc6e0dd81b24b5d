/*
 * Turns a form with its layout items, controls and child forms into tree nodes, keeps watch on the
 * objects that have a node, and carries out the drop of one node onto another. Build saves the
 * view state, empties the tree and the watch list, walks the objects afresh and puts the state
 * back, matching nodes by object pointer. The watch hears of an object that goes and passes it on
 * through OnRemoved. Drop changes the objects only, so the nodes are out of date until Build runs
 * again.
 */
#include "version3/SkinEditor/ORVOSE.StructureTree.h"

#include <algorithm>

#include "version3/SkinEngine/PYX.Controls.h"
#include "version3/SkinEngine/PYX.Layout.Container.h"
#include "version3/SkinEngine/PYX.Layout.DockSite.h"
#include "version3/SkinEngine/PYX.Layout.Texture.h"

namespace v3 {
namespace {

// The first matching class wins, so a class derived from another one tested here has to come
// before it.
Integer ImageOfItem(TPYXLayoutCustomItem* AItem)
{
    if (dynamic_cast<TPYXLayoutDockSite*>(AItem))
        return StructureImageDockSite;
    if (dynamic_cast<TPYXLayoutContainer*>(AItem))
        return StructureImageContainer;
    if (dynamic_cast<TPYXLayoutTexture*>(AItem))
        return StructureImageTexture;
    return StructureImageLayoutItem;
}

// Nodes without an object are left out, so ExpandRemembered can't match one by a null pointer, but
// their children are still visited.
void CollectExpanded(TNUXTreeViewNode* ANode, std::vector<const TObject*>& AObjects)
{
    for (Integer i = 0; i < ANode->ChildCount(); ++i) {
        TNUXTreeViewNode* child = ANode->Children(i);
        if (child->Expanded() && child->Data())
            AObjects.push_back(child->Data());
        CollectExpanded(child, AObjects);
    }
}

void ExpandRemembered(TNUXTreeViewNode* ANode, const std::vector<const TObject*>& AObjects)
{
    for (Integer i = 0; i < ANode->ChildCount(); ++i) {
        TNUXTreeViewNode* child = ANode->Children(i);
        if (std::find(AObjects.begin(), AObjects.end(), child->Data()) != AObjects.end())
            child->SetExpanded(true);
        ExpandRemembered(child, AObjects);
    }
}

} // namespace

UnicodeString StructureDisplayName(TObject* AObject)
{
    if (!AObject)
        return u"<unassigned>";
    auto* component = dynamic_cast<TComponent*>(AObject);
    UnicodeString name = component && !component->Name().empty() ? component->Name()
                                                                  : u"<" + AObject->ClassName() + u">";
    if (auto* site = dynamic_cast<TPYXLayoutDockSite*>(AObject))
        name += u" - " + site->ControlName();
    return name;
}

// --- TORVOSEStructureWatch ---------------------------------------------------------

IMPLEMENT_CLASS(TORVOSEStructureWatch,
                [](TClassBuilder<TORVOSEStructureWatch>& c) { c.Implements<INUXRemoveNotificationListener>(); })

TORVOSEStructureWatch::~TORVOSEStructureWatch()
{
    // The notificator was given this listener for each watched component, so those entries must go
    // before the listener does.
    Clear();
}

void TORVOSEStructureWatch::Watch(TComponent* AComponent)
{
    // Refusing duplicates keeps one AddListener for each list entry, which is what Clear and
    // RemoveNotification take back.
    if (!AComponent || IsWatched(AComponent))
        return;
    FWatched.push_back(AComponent);
    RemoveNotificator()->AddListener(AComponent, this);
}

void TORVOSEStructureWatch::Clear()
{
    for (TComponent* component : FWatched)
        RemoveNotificator()->RemoveListener(component, this);
    FWatched.clear();
}

bool TORVOSEStructureWatch::IsWatched(TComponent* AComponent) const
{
    return std::find(FWatched.begin(), FWatched.end(), AComponent) != FWatched.end();
}

void TORVOSEStructureWatch::RemoveNotification(TComponent* AComponent)
{
    // The notificator tells every listener of every component.
    if (!IsWatched(AComponent))
        return;
    std::erase(FWatched, AComponent);
    // The notificator has dropped the component; the listener entry that
    // came with it goes too.
    RemoveNotificator()->RemoveListener(AComponent, this);
    // Called last, when IsWatched already answers false for the component.
    if (OnRemoved)
        OnRemoved(AComponent);
}

// --- TORVOSEStructureBuilder -------------------------------------------------------

TORVOSEStructureBuilder::TORVOSEStructureBuilder(TNUXTreeView* ATree, Integer AMode, TORVOSEStructureWatch* AWatch)
    : FTree(ATree), FMode(AMode), FWatch(AWatch)
{
}

// A null AParent makes a top-level node, as for the root form.
TNUXTreeViewNode* TORVOSEStructureBuilder::AddNode(TNUXTreeViewNode* AParent, TComponent* AObject,
                                                   const UnicodeString& ACaption, Integer AImage, bool AChecked)
{
    TNUXTreeViewNode* node = FTree->AddNode(ACaption, AParent);
    node->SetImageIndex(AImage);
    node->SetChecked(AChecked);
    node->SetData(AObject);
    FWatch->Watch(AObject);
    return node;
}

// Adds what lies below AItem; AItem itself gets no node here. When the mode leaves out layout
// items, node stays ANode, so a control in a container two levels down lands directly under the
// form's node. An item being destroyed is skipped together with what is inside it.
void TORVOSEStructureBuilder::AddItemChildren(TPYXLayoutCustomItem* AItem, TNUXTreeViewNode* ANode)
{
    for (Integer i = 0; i < AItem->Count(); ++i) {
        TPYXLayoutCustomItem* child = AItem->GetItem(i);
        if (child->ComponentState().Contains(csDestroying))
            continue;
        TNUXTreeViewNode* node = ANode;
        if (FMode & StructureModeLayout)
            node = AddNode(ANode, child, StructureDisplayName(child), ImageOfItem(child), child->Visible());
        AddItemChildren(child, node);
        auto* container = dynamic_cast<TPYXLayoutContainer*>(child);
        if (!(FMode & StructureModeControls) || !container)
            continue;
        for (Integer c = 0; c < container->ControlCount(); ++c) {
            TPYXControl* control = container->GetControl(c);
            if (!control->IsDestroying())
                AddNode(node, control, StructureDisplayName(control), StructureImageContainedControl,
                        control->Visible());
        }
    }
}

void TORVOSEStructureBuilder::AddForm(TPYXForm* AForm, TNUXTreeViewNode* AParent)
{
    // A form is labelled with its caption and its box starts checked whatever its visibility. A
    // form that is no scene adds only itself and its child forms.
    TNUXTreeViewNode* node = AddNode(AParent, AForm, AForm->Caption(), StructureImageForm, true);
    if (auto* scene = dynamic_cast<TPYXScene*>(AForm); scene && scene->Layout())
        AddItemChildren(scene->Layout(), node);
    for (Integer i = 0; i < AForm->ChildForms()->Count(); ++i)
        AddForm(AForm->ChildForms()->GetItem(i), node);
}

void TORVOSEStructureBuilder::Build(TPYXForm* ARoot)
{
    FTree->BeginUpdate();
    const Integer top = FTree->TopIndex();
    // Kept as an address to look up after the rebuild; the object may be gone by then, so it must
    // not be dereferenced.
    const TObject* selected = FTree->Selected() ? FTree->Selected()->Data() : nullptr;
    const TNUXTreeViewItemState onChecked = FTree->OnChecked;
    // Detached so that the checks set in AddNode don't reach the owner's handler as if the user
    // had clicked; the normal end and the catch block both put it back.
    FTree->OnChecked = {};
    FExpanded.clear();
    CollectExpanded(FTree->Root(), FExpanded);
    try {
        FTree->Clear();
        FWatch->Clear();
        if (ARoot) {
            AddForm(ARoot, nullptr);
            for (Integer i = 0; i < ARoot->ComponentCount(); ++i) {
                auto* control = dynamic_cast<TPYXControl*>(ARoot->Components(i));
                // A control with a container belongs to that container's walk. The others that the
                // root form owns go under its node, which is Children(0) because AddForm made it
                // first in the cleared tree.
                if (control && !control->Container() && !control->IsDestroying())
                    AddNode(FTree->Root()->Children(0), control, StructureDisplayName(control),
                            StructureImageFreeControl, control->Visible());
            }
        }
        ExpandRemembered(FTree->Root(), FExpanded);
    } catch (...) {
        FTree->OnChecked = onChecked;
        FTree->EndUpdate();
        throw;
    }
    FTree->OnChecked = onChecked;
    FTree->EndUpdate();
    if (selected)
        FTree->SetSelected(FTree->FindNodeByData(const_cast<TObject*>(selected)));
    // Comes last because selecting a node may scroll the tree.
    FTree->SetTopIndex(top);
}

// --- TORVOSEDragDropHelper ---------------------------------------------------------

bool TORVOSEDragDropHelper::CanDrop(TNUXTreeViewNode* ASource, TNUXTreeViewNode* ATarget)
{
    if (!ASource || !ATarget)
        return false;
    // A control's present container is recognised by the parent node, an item's parent further
    // down by the object itself.
    if (dynamic_cast<TPYXControl*>(ASource->Data()))
        return dynamic_cast<TPYXLayoutContainer*>(ATarget->Data()) && ATarget != ASource->Parent();
    auto* item = dynamic_cast<TPYXLayoutCustomItem*>(ASource->Data());
    auto* target = dynamic_cast<TPYXLayoutCustomItem*>(ATarget->Data());
    // The last test refuses a target inside the dragged item, which would make the item its own
    // ancestor.
    return item && target && !dynamic_cast<TPYXLayoutDockSite*>(target) && target != item->Parent() &&
           target != item && !item->IsParentOf(target, true);
}

bool TORVOSEDragDropHelper::Drop(TNUXTreeViewNode* ASource, TNUXTreeViewNode* ATarget)
{
    if (!CanDrop(ASource, ATarget))
        return false;
    // The static casts rely on the dynamic casts in CanDrop, which also tests for a control first.
    if (auto* control = dynamic_cast<TPYXControl*>(ASource->Data()))
        control->SetContainer(static_cast<TPYXLayoutContainer*>(ATarget->Data()));
    else
        static_cast<TPYXLayoutCustomItem*>(ASource->Data())->SetParent(
            static_cast<TPYXLayoutCustomItem*>(ATarget->Data()));
    return true;
}

} // namespace v3
