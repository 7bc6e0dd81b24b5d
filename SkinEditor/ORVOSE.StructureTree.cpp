/*
 * Rebuilds the structure tree from live skin objects. Build saves the expansion, focus, scroll
 * position and two event handlers, clears the tree, lets AddForm, AddLayoutItems and AddControls
 * refill it recursively, and then puts the saved state back. Nodes hold raw object pointers, which
 * also serve as the keys that match old nodes to new ones. Objects being destroyed are left out.
 */
#include "SkinEditor/ORVOSE.StructureTree.h"

#include <algorithm>

#include "SkinEngine/Controls/PYX.Controls.h"
#include "SkinEngine/Runtime/PYX.Layout.Container.h"
#include "SkinEngine/Runtime/PYX.Layout.DockSite.h"
#include "SkinEngine/Runtime/PYX.Layout.ScrollView.h"

namespace {

bool IsBeingDestroyed(TComponent* AComponent)
{
    return AComponent->ComponentState().Contains(csDestroying);
}

// Null when the object is null or offers no control container, which is what ends the recursion in
// AddControls.
TPYXControls* ControlsOf(TObject* AObject)
{
    TComPtr<IPYXControlContainer> container;
    return AObject && Supports(AObject, container) ? container->GetControls() : nullptr;
}

TObject* NodeObject(TNUXTreeListNode* ANode)
{
    return static_cast<TObject*>(ANode->Data());
}

} // namespace

UnicodeString ORVOSEDisplayName(TComponent* AComponent)
{
    if (!AComponent)
        return u"<unassigned>";
    UnicodeString name = AComponent->Name().empty() ? u"<" + AComponent->ClassName() + u">" : AComponent->Name();
    // The suffix follows the bracketed class name as well, so an unnamed dock site still shows
    // what it docks.
    if (auto* dockSite = dynamic_cast<TPYXLayoutDockSite*>(AComponent))
        name += u" - " + dockSite->ControlName();
    return name;
}

// dynamic_cast also accepts derived classes, so a derived class has to be tested before its base.
// Null and unmatched items get the general image.
Integer ORVOSELayoutItemImage(TObject* AItem)
{
    if (dynamic_cast<TPYXLayoutScrollView*>(AItem))
        return osiScrollView;
    if (dynamic_cast<TPYXLayoutContainer*>(AItem))
        return osiContainer;
    if (dynamic_cast<TPYXLayoutDockSite*>(AItem))
        return osiDockSite;
    if (dynamic_cast<TPYXLayoutTabbedGroup*>(AItem))
        return osiTabbedGroup;
    if (dynamic_cast<TPYXLayoutTexture*>(AItem))
        return osiTexture;
    return osiLayoutItem;
}

TORVOSEStructureBuilder::TORVOSEStructureBuilder(TNUXTreeList* ATree, TORVOSEDesignObjectTypes AObjects)
    : FIncludeControls(AObjects.Contains(dotControl)), FIncludeLayoutItems(AObjects.Contains(dotLayoutItem)),
      FTree(ATree)
{
}

void TORVOSEStructureBuilder::Build(TPYXForm* AMasterForm, TComponent* AFreeNotifier)
{
    TNUXTreeListSubClass* tree = FTree->SubClass();
    const Integer scrollY = tree->ViewPortY();
    tree->BeginLongOperation();
    tree->BeginUpdate();
    TObject* focused = FTree->FocusedNode() ? NodeObject(FTree->FocusedNode()) : nullptr;
    const TNUXTreeListNodeEvent onChecked = FTree->OnNodeChecked();
    const TNotifyEvent onFocusChanged = FTree->OnFocusedNodeChanged();
    FTree->SetOnNodeChecked({});
    FTree->SetOnFocusedNodeChanged({});
    // Runs on success and on failure alike, so an exception does not leave the tree inside an
    // update or without its handlers.
    auto restore = [&] {
        RestoreExpansion();
        // The object is looked up by pointer among the new nodes; if it is no longer shown, no
        // focus is set here.
        if (focused)
            if (TNUXTreeListNode* node = FTree->RootNode()->Find(focused, true))
                FTree->SetFocusedNode(node);
        // The update reports the focus change when it ends, so the handlers
        // come back after it and the rebuild fires nothing.
        tree->EndUpdate();
        FTree->SetOnNodeChecked(onChecked);
        FTree->SetOnFocusedNodeChanged(onFocusChanged);
        tree->SetViewPortY(scrollY);
        tree->EndLongOperation();
    };
    try {
        RememberExpansion();
        FTree->Clear();
        FFreeNotifier = AFreeNotifier;
        if (AMasterForm) {
            AddForm(AMasterForm);
            if (FIncludeControls)
                for (Integer i = 0; i < AMasterForm->ComponentCount(); ++i) {
                    // Controls the master form owns but that have no parent go in at top level,
                    // after the master and its child forms.
                    auto* control = dynamic_cast<TPYXControl*>(AMasterForm->Components(i));
                    if (control && !control->Parent() && !IsBeingDestroyed(control))
                        AddNode(FTree->RootNode(), control, ORVOSEDisplayName(control), osiFormControl,
                                control->Visible());
                }
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

void TORVOSEStructureBuilder::RememberExpansion()
{
    FExpandInfoList.clear();
    FTree->RootNode()->ForEach(
        [this](TNUXTreeListNode* ANode) {
            if (ANode->Expanded())
                FExpandInfoList.push_back(NodeObject(ANode));
        },
        true);
}

void TORVOSEStructureBuilder::RestoreExpansion()
{
    FTree->RootNode()->ForEach(
        [this](TNUXTreeListNode* ANode) {
            auto it = std::find(FExpandInfoList.begin(), FExpandInfoList.end(), NodeObject(ANode));
            // Objects without an entry are collapsed, including ones new to the tree. The stored
            // pointers are compared, not dereferenced, so an entry may outlast its object.
            ANode->SetExpanded(it != FExpandInfoList.end());
            if (it != FExpandInfoList.end())
                FExpandInfoList.erase(it);
        },
        true);
    FExpandInfoList.clear();
}

TNUXTreeListNode* TORVOSEStructureBuilder::AddNode(TNUXTreeListNode* AParent, TComponent* AObject,
                                                  const UnicodeString& AText, Integer AImage, bool AChecked)
{
    // The node keeps a raw pointer, so the notifier has to learn when the object is freed.
    if (FFreeNotifier)
        AObject->FreeNotification(FFreeNotifier);
    TNUXTreeListNode* node = AParent->AddChild({AText});
    node->SetImageIndex(AImage);
    node->SetData(AObject);
    node->SetChecked(AChecked);
    return node;
}

void TORVOSEStructureBuilder::AddForm(TPYXForm* AForm)
{
    // Returning here also leaves out the child forms of a form being destroyed.
    if (IsBeingDestroyed(AForm))
        return;
    TNUXTreeListNode* node = AddNode(FTree->RootNode(), AForm, AForm->Caption(), osiForm, true);
    // A form's tick is fixed, unlike those of items and controls, which show Visible.
    node->SetCheckMarkEnabled(false);
    TComPtr<IPYXLayout> layout;
    if (Supports(static_cast<TObject*>(AForm), layout) && layout->GetLayout())
        AddLayoutItems(node, layout->GetLayout());
    for (TPYXForm* child : AForm->Children())
        AddForm(child);
}

void TORVOSEStructureBuilder::AddLayoutItems(TNUXTreeListNode* ANode, TPYXLayoutCustomItem* AItem)
{
    if (IsBeingDestroyed(AItem))
        return;
    for (Integer i = 0; i < AItem->Count(); ++i) {
        TPYXLayoutCustomItem* item = AItem->GetItem(i);
        if (IsBeingDestroyed(item))
            continue;
        // Without layout items the walk still passes through them, and their controls hang on the
        // form's node instead.
        TNUXTreeListNode* node = ANode;
        if (FIncludeLayoutItems)
            node = AddNode(ANode, item, ORVOSEDisplayName(item), ORVOSELayoutItemImage(item), item->Visible());
        AddLayoutItems(node, item);
        if (FIncludeControls)
            AddControls(node, item);
    }
}

void TORVOSEStructureBuilder::AddControls(TNUXTreeListNode* ANode, TObject* AContainer)
{
    TPYXControls* controls = ControlsOf(AContainer);
    if (!controls)
        return;
    for (Integer i = 0; i < controls->Count(); ++i) {
        TPYXControl* control = controls->GetItem(i);
        if (IsBeingDestroyed(control))
            continue;
        TNUXTreeListNode* node = AddNode(ANode, control, ORVOSEDisplayName(control), osiControl, control->Visible());
        // A control that is itself a container changes its image, even when its list is empty, and
        // its children nest beneath it.
        if (ControlsOf(control)) {
            node->SetImageIndex(osiControlContainer);
            AddControls(node, control);
        }
    }
}
