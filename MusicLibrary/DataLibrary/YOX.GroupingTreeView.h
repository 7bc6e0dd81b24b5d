#pragma once
// The grouping-tree view: the left half of a data view, a one-column tree
// whose levels come from the controller's current preset. Selecting a node
// filters the controller's table to that node's rows; the top level is
// filtered by the controller's letter; a search text keeps the nodes whose
// path or loaded descendants contain it; an "(ALL)" entry selects a node
// with everything below it; the expanded nodes, the search text and the
// scroll position survive every reload through the view's bookmark.
//
// The unit's start-up switches the process to the lenient Null rule of the
// Variant (Null reads as 0, False or ""), which the view's texts rely on.
#include "MusicLibrary/DataLibrary/YOX.DataView.h"
#include "MusicLibrary/DataLibrary/YOX.DataView.Streams.h"
#include "NUX/Controls/NUX.UI.TreeList.Options.h"
#include "NUX/Controls/NUX.UI.TreeList.h"
#include "platform/classes/Units.h"

extern const TUnit YOXGroupingTreeViewUnit;

class TYOXGroupingTreeViewSubClass;
class TYOXGroupingTreeViewStyle;
class TYOXGroupingTreeViewSubClassAlphabeticIndexViewInfo;

// One node of the view over a node of the controller's tree; nil for the
// "(ALL)" entry.
class TYOXGroupingTreeViewNode : public TNUXTreeListNode {
    DECLARE_CLASS(TYOXGroupingTreeViewNode, TNUXTreeListNode)
public:
    using TNUXTreeListNode::TNUXTreeListNode;
    UnicodeString GetValue(Integer Index) override;
    Integer GetValuesCount() override { return 1; }

    TYOXGroupingTreeNode* Node = nullptr;
    UnicodeString NodeDisplayValue;
};

class TYOXGroupingTreeViewOptionsView : public TNUXTreeListOptionsView {
    DECLARE_CLASS(TYOXGroupingTreeViewOptionsView, TNUXTreeListOptionsView)
public:
    using TNUXTreeListOptionsView::TNUXTreeListOptionsView;
    // False: folder levels get an "(ALL)" entry. A change reloads the tree.
    bool AlwaysShowSubPaths() const { return FAlwaysShowSubPaths; }
    void SetAlwaysShowSubPaths(bool value);

protected:
    void DoAssign(TPersistent* Source) override;

private:
    bool FAlwaysShowSubPaths = true;
};

// Where a search text was found for a node.
enum class TYOXSearchResult { srNone, srFoundInPath, srFoundInChildren };

// Case-insensitive substring tests over display texts; children that are
// not loaded yet are never searched.
class TYOXGroupingTreeSearchHelper {
public:
    static TYOXSearchResult Check(TYOXGroupingTreeNode* node, std::u16string_view text);
    static bool CheckInPath(TYOXGroupingTreeNode* node, std::u16string_view text);
    static bool CheckChildren(TYOXGroupingTreeNode* node, std::u16string_view text);
    static bool CheckInDisplayValue(TYOXGroupingTreeNode* node, std::u16string_view text);
};

class TYOXGroupingTreeViewSubClass : public TYOXCustomViewSubClass,
                                     public virtual IYOXDataControllerGroupingDataListener,
                                     public virtual IYOXDataControllerFetchDataForGroupingTreeListener,
                                     public virtual IYOXDataControllerAlphabeticIndexListener {
    DECLARE_CLASS(TYOXGroupingTreeViewSubClass, TYOXCustomViewSubClass)
public:
    using TYOXCustomViewSubClass::TYOXCustomViewSubClass;
    void AfterConstruction() override;

    void ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection, const UnicodeString& AItem) override;
    void ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection, const UnicodeString& AItem) override;
    void Localize(const UnicodeString& ASection) override;
    using TYOXCustomViewSubClass::Localize;
    // Keeps the expanded nodes and scroll position, then selects the
    // controller's node.
    void ReloadData() override;
    // With nothing focused afterwards, the first top-level node.
    void SetPath(const UnicodeString& APath) override;

    const UnicodeString& SearchString() const { return FSearchString; }
    void SetSearchString(const UnicodeString& value);
    TYOXGroupingTreeViewOptionsView* GroupingOptionsView() const;
    // The strip's rows the user chose; 4 by default.
    Integer UserDefinedVisibleRowCount() const { return FUserDefinedVisibleRowCount; }
    void SetUserDefinedVisibleRowCount(Integer value);
    // The strip above the tree.
    TYOXGroupingTreeViewSubClassAlphabeticIndexViewInfo* AlphabeticIndexViewInfo() const;
    TYOXGroupingTreeViewStyle* GroupingStyle() const;
    const UnicodeString& LangShowAll() const { return FLangShowAll; }
    // The "(ALL)" entry comes first among the node's children.
    bool ShowsAllEntry(TNUXTreeListNode* node);

    // The controller's events.
    void GroupingDataChanged() override { ReloadData(); }
    void GroupingSelectionChanged(TYOXGroupingTreeNode*, bool) override { SelectControllerPath(); }
    void FetchGroupingTreeDataStarted() override;
    void FetchGroupingTreeDataFinished(bool canceled) override;
    void AlphabeticIndexChanged() override { FullRefresh(); }

    // F5: the refresh hook, then the controller's refresh.
    void RefreshData();

protected:
    void BindData() override;
    void UnbindData() override;
    void BookmarkLoad(TStream* stream) override;
    TStream* BookmarkSave() override;
    TNUXCompoundControlSubClassController* CreateController() override;
    TNUXTreeListOptionsView* CreateOptionsView() override;
    TNUXStyleTreeList* CreateStyleTreeList() override;
    TNUXCompoundControlSubClassCustomViewInfo* CreateViewInfo() override;
    void DoFocusedNodeChanged() override;
    void DoGetNodeChildren(TNUXTreeListNode* ANode) override;
    void DoGetNodeClass(TNUXTreeListNodeClass& AClass) override;
    UnicodeString GetNodeCaptionForPath(TNUXTreeListNode* ANode) override;

private:
    static TYOXGroupingTreeNode* NodeOf(TNUXTreeListNode* node) { return static_cast<TYOXGroupingTreeViewNode*>(node)->Node; }
    void FillRoot();
    void SelectControllerPath();
    void EnsureColumn();

    UnicodeString FLangShowAll = u"(ALL)";
    UnicodeString FLangNone;
    UnicodeString FSearchString;
    Integer FUserDefinedVisibleRowCount = 4;
};

// F5 refreshes; the letter strip's clicks select a letter or scroll it, and
// the wheel over the strip scrolls it by a row.
class TYOXGroupingTreeViewSubClassController : public TNUXTreeListSubClassController {
    DECLARE_CLASS(TYOXGroupingTreeViewSubClassController, TNUXTreeListSubClassController)
public:
    using TNUXTreeListSubClassController::TNUXTreeListSubClassController;
    void ProcessKeyDown(Word Key, TShiftState Shift) override;

protected:
    TNUXHitTestInfo* CreateHitTest() override;
    void ProcessMouseClick(TMouseButton Button, TShiftState Shift) override;
    void ProcessMouseDblClick(TMouseButton Button, TShiftState Shift) override;
    void ProcessMouseWheel(TNUXMouseWheelDirection ADirection, TShiftState AShift) override;

private:
    TYOXGroupingTreeViewSubClassAlphabeticIndexViewInfo* Strip() const;
    // A letter or scroller hit of the strip, taken.
    bool ProcessStripClick(bool ADouble);
};

// The window control of the view.
class TYOXGroupingTreeView : public TNUXCustomTreeList {
    DECLARE_CLASS(TYOXGroupingTreeView, TNUXCustomTreeList)
public:
    using TNUXCustomTreeList::TNUXCustomTreeList;
    TYOXGroupingTreeViewSubClass* SubClass() const
    {
        return static_cast<TYOXGroupingTreeViewSubClass*>(TNUXCustomTreeList::SubClass());
    }

protected:
    TNUXCompoundControlSubClass* CreateSubClass() override;
};
