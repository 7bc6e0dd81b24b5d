#pragma once
// The engine's sorter: the sort-by and group-by column lists, the stable
// sort of every loaded level of the node tree and the distribution of the
// top-level nodes into groups. Large levels may be sorted on several pool
// threads; the comparison then reads the tree and changes nothing.
#include "NUX/Controls/NUX.UI.TreeList.Types.h"

class TNUXTreeListSubClass;

// Columns drop back to ascending when they are deleted from the list
// (removed, cleared, cut off); extracted ones are left alone.
class TNUXTreeListSubClassSortByList : public TNUXTreeListColumnList {
    DECLARE_CLASS(TNUXTreeListSubClassSortByList, TNUXTreeListColumnList)
public:
    TNUXTreeListSubClassSortByList() { FNotifications = true; }

protected:
    void Notify(TNUXTreeListColumn* const& Item, TListNotification Action) override;
    void UpdateNotificationFlag() override { FNotifications = true; }
};

// Texts of a text comparison; integers of an integer one.
Integer TreeListStrToInt(std::u16string_view S);

class TNUXTreeListSubClassSorter : public TNUXUnknownObject {
    DECLARE_CLASS(TNUXTreeListSubClassSorter, TNUXUnknownObject)
public:
    explicit TNUXTreeListSubClassSorter(TNUXTreeListSubClass* ASubClass);
    ~TNUXTreeListSubClassSorter() override;

    // --- Virtual operations ----------------------------------------------------

    // OnCompare is assigned or the sort-by list holds a column.
    virtual bool IsSortingRequired();
    // <0 when ALeft goes first; never 0 for two different nodes.
    virtual Integer Compare(TNUXTreeListNode* ALeft, TNUXTreeListNode* ARight);
    // Index -1: grouped by any column.
    virtual bool IsGrouppedByColumn(Integer AColumnIndex);
    virtual bool IsSortedByColumn(Integer AColumnIndex);
    // With the column's direction, compare mode and index.
    virtual Integer CompareByColumn(TNUXTreeListNode* ALeft, TNUXTreeListNode* ARight, TNUXTreeListColumn* AColumn);
    virtual Integer CompareByColumn(TNUXTreeListNode* ALeft, TNUXTreeListNode* ARight, TNUXSortDirection ADirection,
                                    TNUXTreeListCompareMode ACompareMode, Integer AColumnIndex);
    // 0 for the same group; a node without a group goes first.
    virtual Integer CompareByGroup(TNUXTreeListNode* ALeft, TNUXTreeListNode* ARight);

    // --- Operations ----------------------------------------------------------------

    // One pass over the whole tree; regroups with ARegroup.
    void SortChildren(bool ARegroup);
    // The root's children follow the current group order; nothing is sorted.
    void RebuildOrderFromGroups();
    // Grouping option on, and OnGetNodeGroup or a group-by column.
    bool IsGroupingActive();
    // OnGetNodeGroup's name, else the group-by values joined with " / ".
    UnicodeString GetNodeGroupName(TNUXTreeListNode* ANode);

    TNUXTreeListColumnList* GroupBy() const { return FGroupBy; }
    TNUXTreeListSubClassSortByList* SortBy() const { return FSortBy; }
    TNUXTreeListSubClass* SubClass() const { return FSubClass; }

private:
    struct TSortContext;
    // Stable by SortData; the values of the sort columns are read once.
    void SortList(TNUXTreeListNodeList* AList, bool AMultiThreading);
    void AssignGroups(bool AGroupingActive);
    void SortGroups();
    // The root's children in group order; children without a group follow.
    void ApplyGroupOrder();

    bool FConsiderGroupNames = false;
    TNUXTreeListColumnList* FGroupBy;
    TNUXTreeListSubClassSortByList* FSortBy;
    TNUXTreeListSubClass* FSubClass;
    // The values of the sort columns of the list being sorted, by SortData.
    TSortContext* FContext = nullptr;
};
