/*
 * Answers the model's calls to INUXTreeList from plain public fields, which a test sets beforehand
 * or reads afterwards. Changes pass through Pending while the update lock is held and end up in
 * Processed, from which TakeChanges collects them. The fixture starts the object-links unit and
 * fixes the locale before it creates the tree, and takes them down in the opposite order. Nodes
 * hang below Root, which belongs to the tree.
 */
#pragma once
// A recording stand-in for the tree-list engine, so the model, the columns
// and the groups are tested without a control: it batches change flags
// under its update lock as the engine does and keeps what it was told.
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Controls/NUX.UI.TreeList.SubClass.Sorter.h"
#include "NUX/Controls/NUX.UI.TreeList.Types.h"
#include "platform/classes/Units.h"
#include "platform/os/Locale.h"

class TFakeTreeList : public TNUXUnknownObject, public virtual INUXTreeList {
public:
    ~TFakeTreeList() override
    {
        // The tree owns all three. The root goes first, while the lists that a node can ask for
        // through GetSortByList and GetGroupByList still exist.
        Free(Root);
        Free(SortBy);
        Free(GroupBy);
    }

    void BeginLongOperation() override { ++LongOperations; }
    void EndLongOperation() override { --LongOperations; }
    void BeginUpdate() override { ++Locks; }
    void EndUpdate() override
    {
        // Only the outermost EndUpdate delivers. With two BeginUpdate calls, Changed(1) and
        // Changed(4), the first EndUpdate leaves Locks at 1 and the second pushes the single entry
        // 5. The exchange empties Pending for the next batch, and a batch without changes adds no
        // entry.
        if (--Locks == 0 && Pending != 0)
            Processed.push_back(std::exchange(Pending, 0));
    }
    void Changed(TNUXTreeListChanges AChanges) override
    {
        if (Locks > 0)
            Pending |= AChanges;
        else
            Processed.push_back(AChanges);
    }
    bool CanCustomizeColumnOrder() override { return ColumnOrder; }
    bool CanCustomizeColumnVisibility() override { return ColumnVisibility; }
    Integer CalculateBestFit(TNUXTreeListColumn*) override { return BestFit; }
    TNUXTreeListNode* CreateNode() override { return New<TNUXTreeListStringNode>(this); }
    TNUXTreeListNodeList* GetAbsoluteVisibleNodes() override { return nullptr; }
    bool GetAutoCheckParents() override { return AutoCheckParents; }
    bool GetAutoCheckChildren() override { return AutoCheckChildren; }
    TNUXTreeListColumnList* GetGroupByList() override { return GroupBy; }
    TPersistent* GetObject() override { return nullptr; }
    TNUXTreeListNode* GetRootNode() override
    {
        // Root is assigned before its setters run, so a callback that asks for the root meanwhile
        // gets this node instead of making a second one.
        if (!Root) {
            Root = CreateNode();
            Root->SetExpanded(true);
            Root->SetHasChildren(true);
        }
        return Root;
    }
    TNUXTreeListColumnList* GetSortByList() override { return SortBy; }
    HRESULT QueryChildInterface(TObject*, const TGUID&, void** Obj) override
    {
        *Obj = nullptr;
        return E_NOINTERFACE;
    }
    // Keep these pointers for comparison only: a removed object may be gone by the time a test
    // looks at the list.
    void ObjectRemoved(TObject* AObject) override { Removed.push_back(AObject); }
    void NodeChecked(TNUXTreeListNode* ANode) override { Checked.push_back(ANode); }
    void NodePopulate(TNUXTreeListNode* ANode) override
    {
        // Without a hook, populating a node adds nothing.
        if (Populate)
            Populate(ANode);
    }
    void NodeRemoving(TNUXTreeListNode* ANode) override
    {
        ANode->SetParent(nullptr);
        ANode->SetGroup(nullptr);
    }
    void NodeSetSelected(TNUXTreeListNode*, bool& AValue) override
    {
        // Refusing rewrites the requested value to false, so selecting is blocked while
        // deselecting works as before.
        if (RefuseSelection)
            AValue = false;
    }
    void NodeValuesChanged(Integer AValueIndex) override { ValueChanges.push_back(AValueIndex); }

    // The union of the flags processed since the last call.
    TNUXTreeListChanges TakeChanges()
    {
        // Flags still waiting in Pending under an open lock are not included. With Processed
        // holding 1 and 4 the result is 5, and a second call straight after gives 0.
        TNUXTreeListChanges all = 0;
        for (TNUXTreeListChanges changes : Processed)
            all |= changes;
        Processed.clear();
        return all;
    }

    TNUXTreeListNode* Root = nullptr;
    TNUXTreeListSubClassSortByList* SortBy = New<TNUXTreeListSubClassSortByList>();
    TNUXTreeListColumnList* GroupBy = New<TNUXTreeListColumnList>();
    Integer Locks = 0;
    Integer LongOperations = 0;
    TNUXTreeListChanges Pending = 0;
    std::vector<TNUXTreeListChanges> Processed;
    std::vector<TNUXTreeListNode*> Checked;
    std::vector<TObject*> Removed;
    std::vector<Integer> ValueChanges;
    std::function<void(TNUXTreeListNode*)> Populate;
    bool AutoCheckParents = false;
    bool AutoCheckChildren = false;
    bool ColumnOrder = true;
    bool ColumnVisibility = true;
    bool RefuseSelection = false;
    // Nothing is measured: a column that takes its width from CalculateBestFit gets exactly this
    // number.
    Integer BestFit = 77;
};

class TTreeListModelTest : public testing::Test {
protected:
    void SetUp() override
    {
        StartUnits({&NUXObjectLinksUnit});
        SetUserLocale(u"en-US");
        Tree = New<TFakeTreeList>();
        Root = Tree->GetRootNode();
    }
    void TearDown() override
    {
        // Freed while the unit still runs, since nodes and lists may need it as they go. Root is
        // freed along with the tree and must not be freed here.
        Free(Tree);
        StopUnits();
    }

    // Top-level nodes with one value each.
    std::vector<TNUXTreeListNode*> AddNodes(std::initializer_list<const char16_t*> AValues)
    {
        std::vector<TNUXTreeListNode*> nodes;
        for (const char16_t* value : AValues)
            nodes.push_back(Root->AddChild({value}));
        return nodes;
    }

    TFakeTreeList* Tree = nullptr;
    TNUXTreeListNode* Root = nullptr;
};
