// The tree-list engine: construction, the change cycle, nodes, selection,
// paths, sorting and grouping entry points and the row colours.
#include "NUX/Controls/NUX.UI.TreeList.SubClass.h"

#include "NUX/Base/NUX.Utils.Strings.h"
#include "NUX/Controls/NUX.UI.Editors.Text.h"
#include "NUX/Controls/NUX.UI.Editors.h"
#include "NUX/Controls/NUX.UI.TreeList.SubClass.Painter.h"
#include "NUX/Controls/NUX.UI.TreeList.SubClass.Sorter.h"
#include "NUX/Controls/NUX.UI.TreeList.SubClass.ViewInfo.h"
#include "NUX/UI/NUX.UI.Buttons.h"

// Ties the nodes, columns, groups, selection and styles of a tree list to the controllers and view
// infos that show them. Edits report flags through Changed(), which gathers them in
// FPendingChanges while an update lock is held. ProcessChanges() turns a set of flags into work in
// a fixed order: close the editor, validate groups, sort, let the base class act, then fit
// columns, update navigation and fire events. AfterConstruction() makes most of the parts before
// the base class makes its own, while the sorter and the root node are made on first use. Focus
// lives in the navigation controller and selection in FSelection, so node removal has to update
// both.
IMPLEMENT_CLASS(TNUXTreeListSubClass, [](TClassBuilder<TNUXTreeListSubClass>& c) {
    c.Implements<INUXTreeListOptionsListener, INUXTreeList>();
})

namespace {

// A hover colour stored as None or Default leaves the row colour.
bool IsColorUnset(TNUXResourceColor* AColor)
{
    const TAlphaColor value = AColor->Value();
    return value == TAlphaColorNone || value == TAlphaColorDefault;
}

} // namespace

// --- Life ---------------------------------------------------------------------------------

TNUXTreeListSubClass::TNUXTreeListSubClass(TComponent* AOwner) : TNUXCompoundControlSubClass(AOwner) {}

TNUXTreeListSubClass::~TNUXTreeListSubClass()
{
    // The sort lists touch their columns when emptied: before the columns go.
    if (FSorter) {
        // FSorter is read directly because Sorter() would create a new one in the middle of
        // destruction.
        FSorter->SortBy()->Clear();
        FSorter->GroupBy()->Clear();
    }
    FreeAndNil(FColumns);
    FreeAndNil(FGroups);
    // Nodes go before FSelection, since NodeRemoving() walks that list without a null check.
    FreeAndNil(FRootNode);
    FreeAndNil(FSorter);
    FreeAndNil(FStyle);
    FreeAndNil(FStyleMenu);
    FreeAndNil(FStyleButton);
    FreeAndNil(FStyleCheckBox);
    FreeAndNil(FStyleTreeList);
    FreeAndNil(FOptionsView);
    FreeAndNil(FOptionsBehavior);
    FreeAndNil(FOptionsCustomizing);
    FreeAndNil(FOptionsSelection);
    FreeAndNil(FEditingController);
    FreeAndNil(FSelection);
    FreeAndNil(FPainter);
}

// SetTargetDPI(), ProcessChanges() and Clear() use these parts without null checks, so none of
// them may run before this point. FSorter and FRootNode are left out because Sorter() and
// RootNode() create them on demand.
void TNUXTreeListSubClass::AfterConstruction()
{
    // The view infos and controllers that the base makes read these parts.
    FColumns = CreateColumns();
    FEditingController = CreateEditingController();
    FOptionsBehavior = CreateOptionsBehavior();
    FOptionsCustomizing = CreateOptionsCustomizing();
    FOptionsSelection = CreateOptionsSelection();
    FOptionsView = CreateOptionsView();
    FGroups = CreateGroups();
    FSelection = New<TNUXTreeListNodeList>();
    FStyleButton = New<TNUXStyleEditorButton>(this);
    FStyleCheckBox = New<TNUXStyleCheckBox>(this);
    FStyleTreeList = CreateStyleTreeList();
    FStyleMenu = New<TNUXStyleMenu>(this);
    FStyle = New<TNUXStyleEditor>(this);
    FPainter = CreatePainter();
    inherited::AfterConstruction();
}

// An open edit is cancelled, not applied, so no value is written to a node that is about to go.
// Clear() then runs before the base teardown, while groups, selection and view info can still be
// reached.
void TNUXTreeListSubClass::BeforeDestruction()
{
    if (FEditingController)
        FEditingController->Cancel();
    Clear();
    inherited::BeforeDestruction();
}

TNUXTreeListColumns* TNUXTreeListSubClass::CreateColumns()
{
    // The cast selects the INUXTreeList base, so the columns talk to the tree through that
    // interface and not through the concrete class.
    return New<TNUXTreeListColumns>(static_cast<INUXTreeList*>(this));
}

TNUXTreeListSubClassEditingController* TNUXTreeListSubClass::CreateEditingController()
{
    return New<TNUXTreeListSubClassEditingController>(this);
}

TNUXTreeListGroups* TNUXTreeListSubClass::CreateGroups()
{
    return New<TNUXTreeListGroups>(static_cast<INUXTreeList*>(this));
}

TNUXTreeListOptionsBehavior* TNUXTreeListSubClass::CreateOptionsBehavior()
{
    return New<TNUXTreeListOptionsBehavior>(static_cast<INUXTreeListOptionsListener*>(this));
}

TNUXTreeListOptionsCustomizing* TNUXTreeListSubClass::CreateOptionsCustomizing()
{
    return New<TNUXTreeListOptionsCustomizing>(static_cast<INUXTreeListOptionsListener*>(this));
}

TNUXTreeListOptionsSelection* TNUXTreeListSubClass::CreateOptionsSelection()
{
    return New<TNUXTreeListOptionsSelection>(static_cast<INUXTreeListOptionsListener*>(this));
}

TNUXTreeListOptionsView* TNUXTreeListSubClass::CreateOptionsView()
{
    return New<TNUXTreeListOptionsView>(static_cast<INUXTreeListOptionsListener*>(this));
}

TNUXTreeListSubClassPainter* TNUXTreeListSubClass::CreatePainter()
{
    return New<TNUXTreeListSubClassPainter>(this);
}

TNUXTreeListSubClassSorter* TNUXTreeListSubClass::CreateSorter()
{
    // Reached through Sorter() on first use, not from AfterConstruction().
    return New<TNUXTreeListSubClassSorter>(this);
}

TNUXStyleTreeList* TNUXTreeListSubClass::CreateStyleTreeList()
{
    return New<TNUXStyleTreeList>(this);
}

// Controller() casts the base's controller to TNUXTreeListSubClassController without a run-time
// check, so an override has to return that class or a descendant.
TNUXCompoundControlSubClassController* TNUXTreeListSubClass::CreateController()
{
    return New<TNUXTreeListSubClassController>(this);
}

// The same rule as for CreateController(): ViewInfo() casts statically to
// TNUXTreeListSubClassViewInfo.
TNUXCompoundControlSubClassCustomViewInfo* TNUXTreeListSubClass::CreateViewInfo()
{
    return New<TNUXTreeListSubClassViewInfo>(this);
}

// The styles take the new DPI before the base class does, so that anything the base recalculates
// already reads scaled style values.
void TNUXTreeListSubClass::SetTargetDPI(Integer AValue)
{
    FStyle->SetTargetDPI(AValue);
    FStyleButton->SetTargetDPI(AValue);
    FStyleCheckBox->SetTargetDPI(AValue);
    FStyleMenu->SetTargetDPI(AValue);
    FStyleTreeList->SetTargetDPI(AValue);
    inherited::SetTargetDPI(AValue);
}

void TNUXTreeListSubClass::Localize(const UnicodeString& ASection)
{
    inherited::Localize(ASection);
    FColumns->Localize(ASection);
}

void TNUXTreeListSubClass::ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection, const UnicodeString& AItem)
{
    // The suffix must stay the same as in ConfigSave(). An item named "List" is kept under
    // "List.ColumnsData".
    FColumns->ConfigLoad(AConfig, ASection, AItem + u".ColumnsData");
}

void TNUXTreeListSubClass::ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection, const UnicodeString& AItem)
{
    FColumns->ConfigSave(AConfig, ASection, AItem + u".ColumnsData");
}

// --- Change cycle -------------------------------------------------------------------------

void TNUXTreeListSubClass::Changed(TNUXCompoundControlChanges AChanges)
{
    // Resort and Regroup look at what is still pending.
    FPendingChanges |= AChanges;
    // Outside a lock nothing is left pending. Inside one the flags add up, so a call with
    // tlcGrouping followed by one with tlcContent leaves both set. The base gets just this call's
    // AChanges either way.
    if (!IsUpdateLocked())
        FPendingChanges = 0;
    inherited::Changed(AChanges);
}

// AChanges is a local copy that grows on the way down: a step may add a flag so that a later step
// also runs. The order of the blocks therefore matters.
void TNUXTreeListSubClass::ProcessChanges(TNUXCompoundControlChanges AChanges)
{
    // A change of content alone leaves the editor open; any other flag closes it, before rows and
    // columns can move under it.
    if (AChanges & ~tlcContent)
        FEditingController->Close(AChanges);
    // Disabled content may not keep a selection. NodeSetSelected() and SetFocusedObject() refuse
    // new ones by the same test.
    if ((AChanges & tlcContent) && !EnabledContent() && FSelection->Count() > 0)
        SelectNone();
    // Sees the tlcStruct passed in by the caller. The tlcStruct added by the sorting steps below
    // comes too late for this block and serves the base class and the best fit.
    if (AChanges & tlcStruct) {
        FPainter->FlushCache();
        FGroups->Validate();
    }
    // An order made by dragging would be undone by the next column sort, so the sort columns are
    // dropped first.
    if (AChanges & (tlcGroupsDragSorting | tlcNodesDragSorting)) {
        Sorter()->SortBy()->Clear();
        AChanges |= tlcStruct;
        // Dragged groups define the new order themselves. Dragged nodes instead add tlcGrouping,
        // which makes the next block run SortChildren(true).
        if (AChanges & tlcGroupsDragSorting)
            Sorter()->RebuildOrderFromGroups();
        else
            AChanges |= tlcGrouping;
    }
    if (AChanges & (tlcSorting | tlcGrouping)) {
        // The argument tells the sorter whether grouping changed as well: tlcSorting alone passes
        // false, tlcGrouping with or without tlcSorting passes true.
        Sorter()->SortChildren((AChanges & tlcGrouping) != 0);
        AChanges |= tlcStruct;
    }
    inherited::ProcessChanges(AChanges);
    // Runs after the base class has handled the change. Every sort has set tlcStruct by now, so
    // sorting also refits the columns when AutoBestFit is on.
    if ((AChanges & (tlcLayout | tlcStruct | tlcValues)) && FOptionsBehavior->AutoBestFit())
        FColumns->ApplyBestFit(true);
    NavigationController()->ProcessChanges(AChanges);
    // The events come after sorting, the base processing and navigation, so handlers meet a tree
    // that has already taken in the change.
    if (AChanges & tlcSelection)
        DoSelectionChanged();
    if (AChanges & tlcFocusedNode)
        DoFocusedNodeChanged();
    if (AChanges & tlcFocusedColumn)
        DoFocusedColumnChanged();
    if (AChanges & tlcSortingOptions) {
        // Resort() enters ProcessChanges() again, but without tlcSortingOptions, so the nesting
        // does not repeat itself.
        Sorter()->SortBy()->Clear();
        Resort();
    }
}

void TNUXTreeListSubClass::FocusChanged()
{
    // tlcContent alone does not close the editor in ProcessChanges(). The edit is ended by the
    // explicit Apply() below, and just when the focus has been lost.
    Changed(tlcContent);
    if (!Focused())
        FEditingController->Apply();
}

// --- INUXTreeList -------------------------------------------------------------------------

bool TNUXTreeListSubClass::CanCustomizeColumnOrder()
{
    return FOptionsCustomizing->ColumnOrder();
}

bool TNUXTreeListSubClass::CanCustomizeColumnVisibility()
{
    return FOptionsCustomizing->ColumnVisibility();
}

Integer TNUXTreeListSubClass::CalculateBestFit(TNUXTreeListColumn* AColumn)
{
    // Stays null unless the column bar finds an entry for this column. In that case the width is
    // measured, otherwise the column's own width is used.
    TNUXTreeListSubClassColumnViewInfo* viewInfo = nullptr;
    TNUXTreeListSubClassContentViewInfo* content = ContentViewInfo();
    if (content && content->ColumnBarViewInfo()->GetColumnViewInfo(AColumn, viewInfo)) {
        BeginLongOperation();
        try {
            const Integer result = viewInfo->CalculateBestFit();
            EndLongOperation();
            return result;
        } catch (...) {
            // The long operation must end on failure too, or its begin and end calls would no
            // longer balance. The same catch and rethrow pattern closes the update locks in the
            // methods below.
            EndLongOperation();
            throw;
        }
    }
    // Without a view info there is nothing to measure, so the stored width is returned after
    // scaling.
    return ScaleFactor()->Apply(AColumn->Width());
}

TNUXTreeListNode* TNUXTreeListSubClass::CreateNode()
{
    // The node class is settled once and kept. The string node is put in before the event, so a
    // handler that leaves the argument alone still gives a usable class. SetOnGetNodeClass()
    // empties FNodeClass to have the question asked again.
    if (!FNodeClass) {
        FNodeClass = &CreateTreeListNode<TNUXTreeListStringNode>;
        DoGetNodeClass(FNodeClass);
    }
    return FNodeClass(static_cast<INUXTreeList*>(this));
}

bool TNUXTreeListSubClass::GetAutoCheckParents()
{
    return FOptionsBehavior->AutoCheckParents();
}

bool TNUXTreeListSubClass::GetAutoCheckChildren()
{
    return FOptionsBehavior->AutoCheckChildren();
}

TNUXTreeListColumnList* TNUXTreeListSubClass::GetGroupByList()
{
    // Goes through Sorter(), so asking for the list creates the sorter if there is none yet.
    return Sorter()->GroupBy();
}

TNUXTreeListColumnList* TNUXTreeListSubClass::GetSortByList()
{
    return Sorter()->SortBy();
}

HRESULT TNUXTreeListSubClass::QueryChildInterface(TObject* AChild, const TGUID& AIID, void** AObj)
{
    *AObj = nullptr;
    // Interfaces of a child are answered by the cell that shows it. A child without a cell, or a
    // tree without content, gives E_NOINTERFACE and leaves *AObj null.
    TNUXTreeListSubClassContentViewInfo* content = ContentViewInfo();
    if (TNUXTreeListSubClassBaseContentCell* cell = content ? content->FindCell(AChild) : nullptr)
        return cell->QueryInterface(AIID, AObj) == S_OK ? S_OK : E_NOINTERFACE;
    return E_NOINTERFACE;
}

void TNUXTreeListSubClass::ObjectRemoved(TObject* AObject)
{
    // May be called while the base has no controller, hence the null checks here and in
    // NodeRemoving().
    if (Controller())
        Controller()->ObjectRemoving(AObject);
    if (NavigationController() && AObject == FocusedObject())
        NavigationController()->SetFocusedObject(nullptr, true, true);
}

// Drops the references held to a node before it goes: drag, selection, controller and focus. The
// parent and group links are cut last because the search for a new focus still reads them.
void TNUXTreeListSubClass::NodeRemoving(TNUXTreeListNode* ANode)
{
    TNUXTreeListSubClassDragAndDropController* dragAndDrop = DragAndDropController();
    // A node that vanishes under a running drag cancels it. During the drop itself the drag is
    // left alone, so that removals made by the drop do not cancel their own operation.
    if (dragAndDrop && !dragAndDrop->IsDropping())
        dragAndDrop->Cancel();
    // The list is taken to hold a node once, so the loop stops at the first match. tlcSelection is
    // raised just when the node really was selected.
    for (Integer i = FSelection->Count() - 1; i >= 0; --i)
        if (FSelection->Items(i) == ANode) {
            FSelection->Delete(i);
            Changed(tlcSelection);
            break;
        }
    if (Controller())
        Controller()->ObjectRemoving(ANode);
    if (!IsDestroying() && NavigationController() && ANode == FocusedObject()) {
        // The focus passes to a neighbour: with siblings A, B, C, removing B moves it to C and
        // removing C moves it to B. An only child hands it to its group, or to its parent if it
        // has no group.
        TObject* focus = ANode->NextSibling();
        if (!focus)
            focus = ANode->PrevSibling();
        if (!focus)
            focus = ANode->Group() ? static_cast<TObject*>(ANode->Group()) : ANode->Parent();
        // The root is not a row the user can focus, so removing the last top-level node without a
        // group leaves the focus empty.
        if (focus == FRootNode)
            focus = nullptr;
        NavigationController()->SetFocusedObject(focus, true, true);
    }
    ANode->SetParent(nullptr);
    ANode->SetGroup(nullptr);
    // The handler receives a node that is already detached from its parent and group.
    DoNodeDeleted(ANode);
}

// AValue is passed by reference, so the caller learns when the request was turned down: with
// disabled content it comes back false and the node is taken out of the selection.
void TNUXTreeListSubClass::NodeSetSelected(TNUXTreeListNode* ANode, bool& AValue)
{
    // The lock also covers the nested SelectNone(), so clearing the old selection and adding the
    // new node form one update.
    BeginUpdate();
    try {
        if (!EnabledContent())
            AValue = false;
        if (AValue) {
            // In single selection mode the old selection goes first. SelectNone() clears the focus
            // as well as the list.
            if (!FOptionsSelection->MultiSelect())
                SelectNone();
            FSelection->Add(ANode);
        } else {
            for (Integer i = FSelection->Count() - 1; i >= 0; --i)
                if (FSelection->Items(i) == ANode) {
                    FSelection->Delete(i);
                    break;
                }
        }
        Changed(tlcSelection | tlcContent);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// The value index is also used as the column index. If the tree is sorted by column 2 and not
// grouped, a change of value 2 raises tlcContent, tlcValues and tlcSorting, while a change of
// value 0 raises the first two and costs no sort.
void TNUXTreeListSubClass::NodeValuesChanged(Integer AValueIndex)
{
    TNUXCompoundControlChanges changes = tlcContent | tlcValues;
    if (Sorter()->IsGrouppedByColumn(AValueIndex))
        changes |= tlcGrouping;
    if (Sorter()->IsSortedByColumn(AValueIndex))
        changes |= tlcSorting;
    Changed(changes);
}

// --- Nodes and data -----------------------------------------------------------------------

TNUXTreeListNode* TNUXTreeListSubClass::RootNode()
{
    // The root is an invisible holder for the top level. It is marked as having children so that
    // they get asked for, and expanded so that they can show.
    if (!FRootNode) {
        FRootNode = CreateNode();
        FRootNode->SetHasChildren(true);
        FRootNode->SetExpanded(true);
    }
    return FRootNode;
}

void TNUXTreeListSubClass::FreeTree()
{
    if (!FRootNode)
        return;
    BeginUpdate();
    try {
        // Clear() comes first so that focus, selection, group links and the visible row list let
        // go of the nodes before the root itself is freed.
        Clear();
        FreeAndNil(FRootNode);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TNUXTreeListSubClass::SetOnGetNodeClass(const TNUXTreeListGetNodeClassEvent& e)
{
    if (e == FOnGetNodeClass)
        return;
    // ChildrenLoaded() is tested before SubNodes() is touched. A new handler is refused once nodes
    // exist, whereas removing the handler is allowed and simply drops the tree.
    if (e && FRootNode && FRootNode->ChildrenLoaded() && FRootNode->SubNodes()->Count() > 0)
        throw EInvalidOperation(u"Cannot change class of nodes if nodes are already created");
    FOnGetNodeClass = e;
    // The root was made with the old class too, so the whole tree goes and not just its children.
    // With FNodeClass empty, the next CreateNode() asks the new handler.
    FreeTree();
    FNodeClass = nullptr;
    Changed(tlcStruct);
}

void TNUXTreeListSubClass::Clear()
{
    BeginLongOperation();
    BeginUpdate();
    try {
        // Focus, group links, selection and visible rows refer to nodes, so all four are emptied
        // before the nodes are deleted.
        if (NavigationController())
            NavigationController()->SetFocusedObject(nullptr, false, false);
        FGroups->ClearLinks();
        // Emptying the list in one go raises a single tlcSelection. NodeRemoving() then finds
        // nothing left to take out for each node.
        if (FSelection->Count() > 0) {
            FSelection->Clear();
            Changed(tlcSelection);
        }
        if (TNUXTreeListSubClassContentViewInfo* content = ContentViewInfo())
            content->AbsoluteVisibleNodes()->Clear();
        // The root object stays and can be filled again; FreeTree() is the method that removes it
        // as well.
        if (FRootNode)
            FRootNode->DeleteChildren();
    } catch (...) {
        EndUpdate();
        EndLongOperation();
        throw;
    }
    // The calls end in reverse order, so work released by EndUpdate() still falls within the long
    // operation.
    EndUpdate();
    EndLongOperation();
}

void TNUXTreeListSubClass::ReloadData()
{
    BeginUpdate();
    // The focus is remembered as text, because the node object itself will not survive Clear().
    const UnicodeString path = GetPath(FocusedNode());
    try {
        Clear();
        // The flag is set again after the children were deleted, so that ChildrenNeeded() has
        // something to ask for.
        RootNode()->SetHasChildren(true);
        RootNode()->ChildrenNeeded();
    } catch (...) {
        // The focus is restored on failure as well, as far as the nodes loaded so far allow.
        SetPath(path);
        EndUpdate();
        throw;
    }
    // If the old node is gone, the deepest part of the path still found gets the focus: after
    // "A\B" lost B, that is A.
    SetPath(path);
    EndUpdate();
}

void TNUXTreeListSubClass::DeleteSelected()
{
    // An empty selection and a refusal by the OnCanDeleteSelected handler both leave the tree
    // unchanged.
    if (!HasSelection() || !DoCanDeleteSelected())
        return;
    BeginLongOperation();
    BeginUpdate();
    try {
        // Collects just the topmost selected nodes. With P, its child C and a separate Q selected,
        // the list becomes P and Q: C is deleted along with P, and freeing it separately would
        // touch it twice.
        TNUXTreeListNodeList roots;
        for (TNUXTreeListNode* node : *FSelection) {
            bool underSelected = false;
            for (TNUXTreeListNode* parent = node->Parent(); parent && !underSelected; parent = parent->Parent())
                underSelected = parent->Selected();
            if (!underSelected)
                roots.Add(node);
        }
        // Must wait until the loop above has finished walking FSelection. Once it is empty, the
        // removals below no longer change it, which is why tlcSelection is raised by hand
        // afterwards.
        FSelection->Clear();
        for (Integer i = roots.Count() - 1; i >= 0; --i)
            Free(roots.Items(i));
        Changed(tlcSelection);
    } catch (...) {
        EndUpdate();
        EndLongOperation();
        throw;
    }
    EndUpdate();
    EndLongOperation();
}

// GetPath() writes paths with this text and FindByPath() compares against it, so both have to keep
// using the same caption.
UnicodeString TNUXTreeListSubClass::GetNodeCaptionForPath(TNUXTreeListNode* ANode)
{
    return ANode->Values(0);
}

// Walks from the node up to the root and puts each caption in front: B under A gives "A\B\", with
// a closing separator. Null and the root give an empty string.
UnicodeString TNUXTreeListSubClass::GetPath(TNUXTreeListNode* ANode)
{
    UnicodeString result;
    for (; ANode && ANode != FRootNode; ANode = ANode->Parent())
        result.insert(0, GetNodeCaptionForPath(ANode) + u'\\');
    return result;
}

// Matches one level at a time and returns the deepest node reached, so a partly known path still
// gives a result. It returns null when the path is empty or its first part is not found.
TNUXTreeListNode* TNUXTreeListSubClass::FindByPath(const UnicodeString& APath, bool AIgnoreCase)
{
    if (APath.empty())
        return nullptr;
    std::u16string_view rest;
    // The added separator lets the last caption be tested like the others. "A\B" becomes "A\B\": A
    // is matched and cut off, "B\" remains, then B is matched and nothing is left. The view in
    // rest points into this string, which must therefore outlive the loop.
    const UnicodeString path = APath + u'\\';
    rest = path;
    TNUXTreeListNode* node = RootNode();
    while (!rest.empty()) {
        TNUXTreeListNode* found = nullptr;
        size_t length = 0;
        const Integer count = node->ChildrenCount();
        for (Integer i = 0; i < count && !found; ++i) {
            TNUXTreeListNode* child = node->Children(i);
            const UnicodeString text = GetNodeCaptionForPath(child);
            // The length test protects the index that follows it. Comparing the whole caption,
            // instead of splitting the path, lets a caption such as "a/b" contain a separator
            // itself.
            if (text.size() < rest.size() && (rest[text.size()] == u'\\' || rest[text.size()] == u'/') &&
                WideCompare(rest.substr(0, text.size()), text, AIgnoreCase) == 0) {
                found = child;
                length = text.size();
            }
        }
        if (!found)
            break;
        node = found;
        // The extra one skips the separator behind the caption.
        rest.remove_prefix(length + 1);
    }
    return node == FRootNode ? nullptr : node;
}

void TNUXTreeListSubClass::SetPath(const UnicodeString& APath)
{
    // Case is ignored, and a path that is not found clears the focus.
    SetFocusedNode(FindByPath(APath, true));
}

// --- Focus and selection ------------------------------------------------------------------

TObject* TNUXTreeListSubClass::FocusedObject() const
{
    // There is no navigation controller before the base class has made its controller, so the
    // answer can be null at that stage.
    TNUXTreeListSubClassNavigationController* navigation = NavigationController();
    return navigation ? navigation->FocusedObject() : nullptr;
}

void TNUXTreeListSubClass::SetFocusedObject(TObject* Value)
{
    // With disabled content any request turns into clearing the focus.
    if (!EnabledContent())
        Value = nullptr;
    NavigationController()->SetFocusedObject(Value, true, true);
}

TNUXTreeListNode* TNUXTreeListSubClass::FocusedNode() const
{
    TObject* focused = FocusedObject();
    // A focused node comes first, then the first node of a focused group, then the first selected
    // node. A focused group without links gives null and does not fall back to the selection.
    if (auto* node = dynamic_cast<TNUXTreeListNode*>(focused))
        return node;
    if (auto* group = dynamic_cast<TNUXTreeListGroup*>(focused))
        return group->Links()->Count() > 0 ? group->Links()->First() : nullptr;
    return FSelection->Count() > 0 ? FSelection->First() : nullptr;
}

TNUXTreeListGroup* TNUXTreeListSubClass::FocusedGroup() const
{
    return dynamic_cast<TNUXTreeListGroup*>(FocusedObject());
}

TNUXTreeListColumn* TNUXTreeListSubClass::FocusedColumn() const
{
    TNUXTreeListSubClassNavigationController* navigation = NavigationController();
    return navigation ? navigation->FocusedColumn() : nullptr;
}

void TNUXTreeListSubClass::SetFocusedColumn(TNUXTreeListColumn* Value)
{
    NavigationController()->SetFocusedColumn(Value);
}

void* TNUXTreeListSubClass::FocusedNodeData() const
{
    TNUXTreeListNode* node = FocusedNode();
    return node ? node->Data() : nullptr;
}

void TNUXTreeListSubClass::SetFocusedNodeData(void* Value)
{
    // The search starts at RootNode(), which creates the root if it does not exist yet.
    SetFocusedNode(RootNode()->Find(Value, true));
}

Integer TNUXTreeListSubClass::GroupCount() const
{
    return FGroups->Count();
}

TNUXTreeListGroup* TNUXTreeListSubClass::Groups(Integer Index) const
{
    return FGroups->Items(Index);
}

bool TNUXTreeListSubClass::HasSelection() const
{
    // With a non-empty selection, FocusedNode() is null just when the focus sits on a group
    // without links. DeleteSelected() relies on this test.
    return FSelection->Count() > 0 && FocusedNode() != nullptr;
}

TNUXTreeListNode* TNUXTreeListSubClass::Selected(Integer Index) const
{
    return FSelection->Items(Index);
}

Integer TNUXTreeListSubClass::SelectedCount() const
{
    return FSelection->Count();
}

TCheckBoxState TNUXTreeListSubClass::SelectedCheckState() const
{
    return FSelection->CheckState();
}

void TNUXTreeListSubClass::SelectAll()
{
    NavigationController()->SelectAll();
}

void TNUXTreeListSubClass::SelectNone()
{
    // Selection and focus are cleared together under one lock, so that no update is processed
    // between the two steps.
    BeginUpdate();
    try {
        NavigationController()->SelectNone();
        SetFocusedNode(nullptr);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// --- Scrolling ----------------------------------------------------------------------------

void TNUXTreeListSubClass::MakeTop(TObject* AObject)
{
    NavigationController()->MakeTop(AObject);
}

void TNUXTreeListSubClass::MakeVisible(TObject* AObject)
{
    NavigationController()->MakeVisible(AObject);
}

void TNUXTreeListSubClass::ScrollBy(Integer ADeltaX, Integer ADeltaY)
{
    NavigationController()->ScrollBy(ADeltaX, ADeltaY);
}

void TNUXTreeListSubClass::ScrollByLines(Integer ALines)
{
    NavigationController()->ScrollByLines(ALines);
}

Integer TNUXTreeListSubClass::ViewPortX() const
{
    // Needs an existing view info: here and in the scroll position methods below, the result of
    // ContentViewInfo() is used without a null check.
    return ContentViewInfo()->ViewPortX();
}

void TNUXTreeListSubClass::SetViewPortX(Integer Value)
{
    ContentViewInfo()->SetViewPortX(Value);
}

Integer TNUXTreeListSubClass::ViewPortY() const
{
    return ContentViewInfo()->ViewPortY();
}

void TNUXTreeListSubClass::SetViewPortY(Integer Value)
{
    ContentViewInfo()->SetViewPortY(Value);
}

TNUXVisibleScrollBars TNUXTreeListSubClass::VisibleScrolls() const
{
    return ContentViewInfo()->VisibleScrollBars();
}

// --- Sorting and grouping -----------------------------------------------------------------

TNUXTreeListSubClassSorter* TNUXTreeListSubClass::Sorter()
{
    // Made on first use, so the other methods go through this accessor and do not read FSorter
    // themselves.
    if (!FSorter)
        FSorter = CreateSorter();
    return FSorter;
}

void TNUXTreeListSubClass::SortBy(TNUXTreeListColumn* AColumn, TNUXSortDirection ADirection,
                                  bool AResetPrevSortingParams)
{
    if (!AColumn)
        return;
    BeginUpdate();
    try {
        TNUXTreeListColumnList* sortBy = Sorter()->SortBy();
        // Earlier sort columns are kept just in tlsmMulti mode and without a reset request.
        if (AResetPrevSortingParams || FOptionsBehavior->SortingMode() != tlsmMulti)
            sortBy->Clear();
        // A column already in the list keeps its rank. With Name, Size in the list, sorting by
        // Name again changes its direction but leaves it ahead of Size.
        if (sortBy->IndexOf(AColumn) < 0)
            sortBy->Add(AColumn);
        // Set after Clear(), because emptying the list touches the columns it held.
        AColumn->SetSortDirection(ADirection);
        Resort();
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TNUXTreeListSubClass::SortBy(TNUXTreeListColumn* AColumn, bool AResetPrevSortingParams)
{
    if (!AColumn)
        return;
    // Toggles the direction: a column not yet sorted starts ascending, then each call flips it to
    // descending and back. The state must be read here, before the other overload may clear the
    // list.
    const bool ascending = Sorter()->SortBy()->IndexOf(AColumn) < 0 || AColumn->SortDirection() == sdDescending;
    SortBy(AColumn, ascending ? sdAscending : sdDescending, AResetPrevSortingParams);
}

void TNUXTreeListSubClass::Sort(const TNUXTreeListNodeCompareEvent& ACustomSortProc)
{
    // The sort columns are dropped so that they do not compete with the custom comparison.
    Sorter()->SortBy()->Clear();
    FOnCompare = ACustomSortProc;
    try {
        // Resort() runs ProcessChanges() directly, so the sort is finished before FOnCompare is
        // emptied, even when the caller holds an update lock. The comparison is used for this one
        // sort and not kept for later ones.
        Resort();
    } catch (...) {
        FOnCompare = {};
        throw;
    }
    FOnCompare = {};
}

void TNUXTreeListSubClass::Resort()
{
    BeginLongOperation();
    BeginUpdate();
    try {
        // A grouping change still waiting under a lock is taken along, so the nodes are regrouped
        // in the same pass and not sorted inside outdated groups.
        ProcessChanges(tlcSorting | tlcMakeFocusedVisible | (FPendingChanges & tlcGrouping));
    } catch (...) {
        EndUpdate();
        EndLongOperation();
        throw;
    }
    EndUpdate();
    EndLongOperation();
}

void TNUXTreeListSubClass::ResetSortingParams()
{
    Sorter()->SortBy()->Clear();
}

void TNUXTreeListSubClass::GroupBy(TNUXTreeListColumn* AColumn, bool AResetPrevSortingParams)
{
    if (!AColumn)
        return;
    BeginUpdate();
    try {
        if (AResetPrevSortingParams)
            ResetGrouppingParams();
        // Without a reset the column joins those already grouped by.
        Sorter()->GroupBy()->Add(AColumn);
        // Unlike Regroup(), this goes through Changed(), so within an outer lock the flag waits in
        // FPendingChanges, where Resort() can pick it up.
        Changed(tlcGrouping | tlcMakeFocusedVisible);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TNUXTreeListSubClass::Regroup()
{
    BeginUpdate();
    try {
        // Processes the change directly and does not wait for an outer lock to end.
        ProcessChanges(tlcGrouping | tlcMakeFocusedVisible);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TNUXTreeListSubClass::ResetGrouppingParams()
{
    // An empty group list raises no change, which spares a needless regrouping.
    if (Sorter()->GroupBy()->Count() > 0) {
        Sorter()->GroupBy()->Clear();
        Changed(tlcGrouping | tlcMakeFocusedVisible);
    }
}

// --- Editing ------------------------------------------------------------------------------

void TNUXTreeListSubClass::StartEditing(TNUXTreeListNode* ANode, TNUXTreeListColumn* AColumn)
{
    FEditingController->StartEditing(ANode, AColumn);
}

void TNUXTreeListSubClass::StopEditing()
{
    // Ends the edit by cancelling it, in contrast to the loss of focus, which applies it.
    FEditingController->Cancel();
}

bool TNUXTreeListSubClass::CreateInplaceEdit(const TNUXInplaceInfo& AParams, TComponent*& AEdit)
{
    bool handled = false;
    // The handler is asked first. If it returns no editor but sets handled, editing is refused and
    // the result is false. If it does neither, a plain text editor is made.
    AEdit = DoEditCreate(AParams, handled);
    if (!AEdit && !handled)
        AEdit = TNUXCustomTextEdit::CreateInplace<TNUXEdit>(AParams);
    // The initialise event runs for the handler's own editor as well as for the default one.
    if (AEdit)
        DoEditInitialize(AParams, AEdit);
    return AEdit != nullptr;
}

// --- Row colours --------------------------------------------------------------------------

TColor TNUXTreeListSubClass::StyleGetNodeBackgroundColor(Integer AAbsoluteVisibleNodeIndex)
{
    // Rows alternate by their visible position: indexes 0 and 2 pass false, 1 and 3 pass true. An
    // index outside the visible rows gets this colour and nothing more.
    TColor color = FStyleTreeList->GetRowColor(AAbsoluteVisibleNodeIndex % 2 != 0);
    TNUXTreeListNodeList* rows = AbsoluteVisibleNodes();
    if (!rows || !rows->IsValid(AAbsoluteVisibleNodeIndex))
        return color;
    TNUXTreeListNode* node = rows->Items(AAbsoluteVisibleNodeIndex);
    if (node->Selected()) {
        const TColor selected = FStyleTreeList->GetRowColorSelected(Focused());
        // clDefault means the style has no selection colour, so the alternating colour stays.
        if (selected != clDefault)
            color = selected;
    }
    // Hovering is applied after selection and so wins over it, unless its colour is unset.
    if (FOptionsBehavior->HotTrack() && Controller()->HoveredObject() == node &&
        !IsColorUnset(FStyleTreeList->RowColorHovered()))
        color = FStyleTreeList->RowColorHovered()->AsColor();
    // The handler comes last and can replace whatever was chosen above.
    DoGetNodeBackground(node, color);
    return color;
}

TColor TNUXTreeListSubClass::StyleGetNodeTextColor(Integer AAbsoluteVisibleNodeIndex)
{
    // The base colour depends on both the container and the content being enabled. Later steps
    // override earlier ones, so their order sets the priority.
    TColor color = FStyle->GetTextColor(Container()->GetEnabled() && EnabledContent());
    TNUXTreeListNodeList* rows = AbsoluteVisibleNodes();
    if (!rows || !rows->IsValid(AAbsoluteVisibleNodeIndex))
        return color;
    TNUXTreeListNode* node = rows->Items(AAbsoluteVisibleNodeIndex);
    const bool focused = Focused();
    // Skips clDefault, so an unset style colour leaves the one chosen so far.
    auto take = [&color](TColor AValue) {
        if (AValue != clDefault)
            color = AValue;
    };
    if (node->Selected() && focused)
        take(FStyleTreeList->RowColorSelectedText()->AsColor());
    if (FOptionsBehavior->HotTrack() && Controller()->HoveredObject() == node &&
        !IsColorUnset(FStyleTreeList->RowColorHoveredText()))
        color = FStyleTreeList->RowColorHoveredText()->AsColor();
    // Rows that are not selected end here, with the base or the hover colour.
    if (!node->Selected())
        return color;
    // For a selected row the focus colour beats the hover colour. If the control itself is not
    // focused, the inactive colour below beats both when it is set.
    if (node == FocusedObject())
        take(FStyleTreeList->RowColorFocusedText()->AsColor());
    if (!focused)
        take(FStyleTreeList->RowColorSelectedTextInactive()->AsColor());
    return color;
}

// --- Parts --------------------------------------------------------------------------------

TNUXTreeListNodeList* TNUXTreeListSubClass::AbsoluteVisibleNodes() const
{
    TNUXTreeListSubClassContentViewInfo* content = ContentViewInfo();
    // Null while there is no content; the row colour methods then fall back to their base colour.
    return content ? content->AbsoluteVisibleNodes() : nullptr;
}

TNUXTreeListSubClassController* TNUXTreeListSubClass::Controller() const
{
    return static_cast<TNUXTreeListSubClassController*>(inherited::Controller());
}

TNUXTreeListSubClassViewInfo* TNUXTreeListSubClass::ViewInfo() const
{
    return static_cast<TNUXTreeListSubClassViewInfo*>(inherited::ViewInfo());
}

TNUXTreeListSubClassContentViewInfo* TNUXTreeListSubClass::ContentViewInfo() const
{
    TNUXTreeListSubClassViewInfo* viewInfo = ViewInfo();
    return viewInfo ? viewInfo->Content() : nullptr;
}

TNUXTreeListSubClassDragAndDropController* TNUXTreeListSubClass::DragAndDropController() const
{
    TNUXTreeListSubClassController* controller = Controller();
    return controller ? controller->DragAndDropController() : nullptr;
}

TNUXTreeListSubClassNavigationController* TNUXTreeListSubClass::NavigationController() const
{
    // Null before the controller exists. Clear(), ObjectRemoved() and NodeRemoving() check for
    // this because they can run at such times.
    TNUXTreeListSubClassController* controller = Controller();
    return controller ? controller->NavigationController() : nullptr;
}

TNUXTreeListSubClassHitTest* TNUXTreeListSubClass::HitTest() const
{
    return Controller()->HitTest();
}

void TNUXTreeListSubClass::SetColumns(TNUXTreeListColumns* Value)
{
    // This setter and those below hand Value to Assign() and do not store the pointer. The tree
    // keeps its own object, which other parts may refer to, and the caller keeps Value.
    FColumns->Assign(Value);
}

void TNUXTreeListSubClass::SetOptionsBehavior(TNUXTreeListOptionsBehavior* Value)
{
    FOptionsBehavior->Assign(Value);
}

void TNUXTreeListSubClass::SetOptionsCustomizing(TNUXTreeListOptionsCustomizing* Value)
{
    FOptionsCustomizing->Assign(Value);
}

void TNUXTreeListSubClass::SetOptionsSelection(TNUXTreeListOptionsSelection* Value)
{
    FOptionsSelection->Assign(Value);
}

void TNUXTreeListSubClass::SetOptionsView(TNUXTreeListOptionsView* Value)
{
    FOptionsView->Assign(Value);
}

void TNUXTreeListSubClass::SetStyle(TNUXStyleEditor* Value)
{
    FStyle->Assign(Value);
}

void TNUXTreeListSubClass::SetStyleButton(TNUXStyleEditorButton* Value)
{
    FStyleButton->Assign(Value);
}

void TNUXTreeListSubClass::SetStyleCheckBox(TNUXStyleCheckBox* Value)
{
    FStyleCheckBox->Assign(Value);
}

void TNUXTreeListSubClass::SetStyleMenu(TNUXStyleMenu* Value)
{
    FStyleMenu->Assign(Value);
}

void TNUXTreeListSubClass::SetStyleTreeList(TNUXStyleTreeList* Value)
{
    FStyleTreeList->Assign(Value);
}

// --- Event hooks --------------------------------------------------------------------------

bool TNUXTreeListSubClass::DoCanDeleteSelected()
{
    // Deletion is allowed unless a handler objects. The event gets null in place of a node because
    // the question concerns the whole selection.
    bool allow = true;
    if (FOnCanDeleteSelected)
        FOnCanDeleteSelected(this, nullptr, allow);
    return allow;
}

bool TNUXTreeListSubClass::DoColumnClick(TNUXTreeListColumn* AColumn)
{
    bool handled = false;
    if (FOnColumnClick)
        FOnColumnClick(this, AColumn ? AColumn->Index() : -1, handled);
    // A click without a column is reported as index -1. False means that no handler dealt with the
    // click.
    return handled;
}

void TNUXTreeListSubClass::DoDrop(TNUXDropTarget* AData, TNUXDropAction AAction, TNUXTreeListNode* ATarget,
                                  TNUXTreeListDropTargetInsertMode AMode)
{
    if (FOnDrop)
        FOnDrop(this, AData, AAction, ATarget, AMode);
}

void TNUXTreeListSubClass::DoDropOver(TNUXDropTarget* AData, TNUXDropAction& AAction, TObject*& ATarget,
                                      TNUXTreeListDropTargetInsertMode& AMode, bool& AAllow)
{
    // Action, target, insert mode and permission are passed by reference, so the handler can
    // redirect the drop as well as forbid it.
    if (FOnDropOver)
        FOnDropOver(this, AData, AAction, ATarget, AMode, AAllow);
}

void TNUXTreeListSubClass::DoFocusedColumnChanged()
{
    CallNotifyEvent(this, FOnFocusedColumnChanged);
}

void TNUXTreeListSubClass::DoFocusedNodeChanged()
{
    CallNotifyEvent(this, FOnFocusedNodeChanged);
}

void TNUXTreeListSubClass::DoGetNodeCellDisplayText(TNUXTreeListNode* ANode, Integer AValueIndex, UnicodeString& AText)
{
    // AText arrives filled by the caller and stays as it is without a handler.
    if (FOnGetNodeCellDisplayText)
        FOnGetNodeCellDisplayText(this, ANode, AValueIndex, AText);
}

void TNUXTreeListSubClass::DoGetNodeCellStyle(TNUXTreeListNode* ANode, TNUXTreeListColumn* AColumn,
                                              TFontStyles& AFontStyles, TAlignment& ATextAlignment)
{
    if (FOnGetNodeCellStyle)
        FOnGetNodeCellStyle(this, ANode, AColumn, AFontStyles, ATextAlignment);
}

void TNUXTreeListSubClass::DoGetNodeChildren(TNUXTreeListNode* ANode)
{
    if (FOnGetNodeChildren)
        FOnGetNodeChildren(this, ANode);
}

void TNUXTreeListSubClass::DoGetNodeClass(TNUXTreeListNodeClass& AClass)
{
    // CreateNode() calls this with the string node class already set, so the handler needs to act
    // just when it wants another class.
    if (FOnGetNodeClass)
        FOnGetNodeClass(this, AClass);
}

void TNUXTreeListSubClass::DoGetNodeHeight(TNUXTreeListNode* ANode, Integer& AHeight)
{
    if (FOnGetNodeHeight)
        FOnGetNodeHeight(this, ANode, AHeight);
}

void TNUXTreeListSubClass::DoNodeChecked(TNUXTreeListNode* ANode)
{
    if (FOnNodeChecked)
        FOnNodeChecked(this, ANode);
}

void TNUXTreeListSubClass::DoSelectionChanged()
{
    // Called from ProcessChanges(), so several selection flags joined in one pass give one event.
    CallNotifyEvent(this, FOnSelectionChanged);
}

void TNUXTreeListSubClass::DoSorted()
{
    CallNotifyEvent(this, FOnSorted);
}

void TNUXTreeListSubClass::DoSorting()
{
    CallNotifyEvent(this, FOnSorting);
}

bool TNUXTreeListSubClass::DoCustomDrawColumnBar(TCanvas* ACanvas, const TRect& R)
{
    return CallCustomDrawEvent(this, ACanvas, R, FOnCustomDrawColumnBar);
}

bool TNUXTreeListSubClass::DoCustomDrawNode(TCanvas* ACanvas, const TRect& R, TNUXTreeListNode* ANode)
{
    // False, also the result without a handler, tells the caller that the drawing was not taken
    // over. The two cell events below follow the same rule.
    bool handled = false;
    if (FOnCustomDrawNode)
        FOnCustomDrawNode(this, ACanvas, R, ANode, handled);
    return handled;
}

bool TNUXTreeListSubClass::DoCustomDrawNodeCell(TCanvas* ACanvas, const TRect& R, TNUXTreeListNode* ANode,
                                                TNUXTreeListColumn* AColumn)
{
    bool handled = false;
    if (FOnCustomDrawNodeCell)
        FOnCustomDrawNodeCell(this, ACanvas, R, ANode, AColumn, handled);
    return handled;
}

bool TNUXTreeListSubClass::DoCustomDrawNodeCellValue(TCanvas* ACanvas, const TRect& R, TNUXTreeListNode* ANode,
                                                     const UnicodeString& ADisplayValue, Integer AValueIndex,
                                                     TAlignment AValueAlignment)
{
    bool handled = false;
    if (FOnCustomDrawNodeCellValue)
        FOnCustomDrawNodeCellValue(this, ACanvas, R, ANode, ADisplayValue, AValueIndex, AValueAlignment, handled);
    return handled;
}

TComponent* TNUXTreeListSubClass::DoEditCreate(const TNUXInplaceInfo& AParams, bool& AHandled)
{
    // Without a handler AHandled is left untouched, so CreateInplaceEdit() goes on to its default
    // editor.
    return FOnEditCreate ? FOnEditCreate(this, AParams, AHandled) : nullptr;
}

void TNUXTreeListSubClass::DoEditApply(Integer AColumnIndex, Integer ARowIndex, UnicodeString& AValue)
{
    if (FOnEditApply)
        FOnEditApply(this, AColumnIndex, ARowIndex, AValue);
}

void TNUXTreeListSubClass::DoEditInitialize(const TNUXInplaceInfo& AParams, TComponent* AEdit)
{
    if (FOnEditInitialize)
        FOnEditInitialize(this, AParams, AEdit);
}

void TNUXTreeListSubClass::DoEditKeyDown(Word& Key, TShiftState Shift)
{
    if (FOnEditKeyDown)
        FOnEditKeyDown(this, Key, Shift);
}

void TNUXTreeListSubClass::DoGetNodeBackground(TNUXTreeListNode* ANode, TColor& AColor)
{
    if (FOnGetNodeBackground)
        FOnGetNodeBackground(this, ANode, AColor);
}

void TNUXTreeListSubClass::DoGetNodeGroup(TNUXTreeListNode* ANode, UnicodeString& AGroupName)
{
    if (FOnGetNodeGroup)
        FOnGetNodeGroup(this, ANode, AGroupName);
}

void TNUXTreeListSubClass::DoNodeDblClicked(TNUXTreeListNode* ANode)
{
    if (FOnNodeDblClicked)
        FOnNodeDblClicked(this, ANode);
}

void TNUXTreeListSubClass::DoNodeDeleted(TNUXTreeListNode* ANode)
{
    if (FOnNodeDeleted)
        FOnNodeDeleted(this, ANode);
}

void TNUXTreeListSubClass::DoDragSorting()
{
    CallNotifyEvent(this, FOnDragSorting);
}

bool TNUXTreeListSubClass::DoDragSortingNodeDrop(TNUXTreeListNode* ANode, TNUXTreeListDropTargetInsertMode AMode)
{
    // Starts as false, so without a handler the drop is reported as not handled.
    bool handled = false;
    if (FOnDragSortingNodeDrop)
        FOnDragSortingNodeDrop(this, ANode, AMode, handled);
    return handled;
}

bool TNUXTreeListSubClass::DoDragSortingNodeOver(TNUXTreeListNode* ANode, TNUXTreeListDropTargetInsertMode AMode)
{
    // Starts as true, unlike the drop event above: without a handler every position is allowed.
    bool allowed = true;
    if (FOnDragSortingNodeOver)
        FOnDragSortingNodeOver(this, ANode, AMode, allowed);
    return allowed;
}
