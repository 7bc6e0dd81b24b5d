#pragma once
// The tree list's data model: nodes with their values, lazily loaded
// children and check, expand and select state; node lists; the columns with
// their drawing order and saved column state; the groups of top-level nodes.
//
// The model keeps no view state. Every change goes to the owning engine as
// change flags through INUXTreeList, and the engine decides what to
// recalculate, resort, regroup or repaint.
#include <functional>
#include <initializer_list>

#include "NUX/Base/NUX.Classes.Collections.h"
#include "NUX/Base/NUX.Classes.h"
#include "NUX/Base/NUX.FileFormats.INI.h"
#include "NUX/UI/NUX.UI.CompoundControl.SubClass.h"
#include "platform/classes/Stream.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"

class TNUXTreeListColumn;
class TNUXTreeListColumnList;
class TNUXTreeListColumns;
class TNUXTreeListGroup;
class TNUXTreeListGroups;
class TNUXTreeListNode;
class TNUXTreeListNodeList;

DECLARE_EXCEPTION(ENUXTreeListException, Exception);

DECLARE_ENUM(TNUXTreeListCompareMode, tlcmUndefined, tlcmString, tlcmInteger, tlcmSmart)

// --- Change flags ---------------------------------------------------------------

// A 32-bit mask shared by the model, the options, the drag objects and the
// engine; the low four bits are the compound-control framework's.
using TNUXTreeListChanges = Cardinal;
inline constexpr TNUXTreeListChanges tlcContent = 1;
inline constexpr TNUXTreeListChanges tlcViewport = 2;
inline constexpr TNUXTreeListChanges tlcLayout = 4;
inline constexpr TNUXTreeListChanges tlcStruct = 8;
inline constexpr TNUXTreeListChanges tlcCheckStates = 16;
inline constexpr TNUXTreeListChanges tlcValues = 32;
inline constexpr TNUXTreeListChanges tlcSorting = 64;
inline constexpr TNUXTreeListChanges tlcGrouping = 128;
inline constexpr TNUXTreeListChanges tlcSelection = 256;
inline constexpr TNUXTreeListChanges tlcFocusedNode = 512;
inline constexpr TNUXTreeListChanges tlcFocusedColumn = 1024;
inline constexpr TNUXTreeListChanges tlcMakeFocusedVisible = 2048;
inline constexpr TNUXTreeListChanges tlcGroupsDragSorting = 4096;
inline constexpr TNUXTreeListChanges tlcNodesDragSorting = 8192;
inline constexpr TNUXTreeListChanges tlcIncSearchColumn = 16384;
inline constexpr TNUXTreeListChanges tlcDropTarget = 32768;
inline constexpr TNUXTreeListChanges tlcGroupFocus = 65536;
inline constexpr TNUXTreeListChanges tlcSortingOptions = 131072;
// A node's own structure change: rows, sorting and grouping (200).
inline constexpr TNUXTreeListChanges tlcNodeStruct = tlcStruct | tlcSorting | tlcGrouping;

// --- Interfaces ---------------------------------------------------------------------

// The engine that owns nodes, columns and groups, as the model sees it.
struct INUXTreeList : virtual IUnknown {
    DECLARE_INTERFACE(INUXTreeList, IUnknown, "{DB422536-BE6F-4F23-A26A-5A832AEB3881}")
    // Nests; the host may show a wait cursor.
    virtual void BeginLongOperation() = 0;
    virtual void EndLongOperation() = 0;
    // Nests; flags are collected while locked and processed once at the end.
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    virtual void Changed(TNUXTreeListChanges AChanges) = 0;
    virtual bool CanCustomizeColumnOrder() = 0;
    virtual bool CanCustomizeColumnVisibility() = 0;
    virtual Integer CalculateBestFit(TNUXTreeListColumn* AColumn) = 0;
    // A node of the tree's node class, bound to this tree, without parent.
    virtual TNUXTreeListNode* CreateNode() = 0;
    // The shown rows in display order.
    virtual TNUXTreeListNodeList* GetAbsoluteVisibleNodes() = 0;
    virtual bool GetAutoCheckParents() = 0;
    virtual bool GetAutoCheckChildren() = 0;
    virtual TNUXTreeListColumnList* GetGroupByList() = 0;
    // The engine object itself (owner of the column collection).
    virtual TPersistent* GetObject() = 0;
    virtual TNUXTreeListNode* GetRootNode() = 0;
    virtual TNUXTreeListColumnList* GetSortByList() = 0;
    // The interface of the view cell that shows AChild; S_OK or E_NOINTERFACE.
    virtual HRESULT QueryChildInterface(TObject* AChild, const TGUID& IID, void** Obj) = 0;
    // A group is about to be destroyed.
    virtual void ObjectRemoved(TObject* AObject) = 0;
    virtual void NodeChecked(TNUXTreeListNode* ANode) = 0;
    // The node's children are needed now.
    virtual void NodePopulate(TNUXTreeListNode* ANode) = 0;
    virtual void NodeRemoving(TNUXTreeListNode* ANode) = 0;
    // The engine updates its selection; it may set AValue to False to refuse.
    virtual void NodeSetSelected(TNUXTreeListNode* ANode, bool& AValue) = 0;
    // -1: all values of a node were deleted.
    virtual void NodeValuesChanged(Integer AValueIndex) = 0;
};

// The tree links of nodes and groups: a group's child is its first node, a
// node's parent is its group when it has one.
struct INUXTreeNodeLink : virtual IUnknown {
    DECLARE_INTERFACE(INUXTreeNodeLink, IUnknown, "{3835D639-CD13-4B14-981B-28C485350BBF}")
    virtual TObject* GetChild() = 0;
    virtual TObject* GetParent() = 0;
};

namespace detail {
// Runs `proc` inside one update of the engine (none without one).
template <class F>
void TreeListUpdate(INUXTreeList* ATreeList, F&& proc)
{
    if (!ATreeList) {
        proc();
        return;
    }
    ATreeList->BeginUpdate();
    try {
        proc();
    } catch (...) {
        ATreeList->EndUpdate();
        throw;
    }
    ATreeList->EndUpdate();
}
} // namespace detail

// --- Nodes --------------------------------------------------------------------------

using TNUXTreeListNodeFindFunc = std::function<bool(TNUXTreeListNode* ANode)>;
using TNUXTreeListNodeForEachFunc = std::function<void(TNUXTreeListNode* ANode)>;

// The virtual constructor of one node class.
using TNUXTreeListNodeClass = TNUXTreeListNode* (*)(INUXTreeList* ATreeList);

template <class T>
TNUXTreeListNode* CreateTreeListNode(INUXTreeList* ATreeList)
{
    return New<T>(ATreeList);
}

// Nodes in an order; never owns them.
class TNUXTreeListNodeList : public TNUXList<> {
    DECLARE_CLASS(TNUXTreeListNodeList, TNUXList<>)
public:
    // EListError "List index out of bounds (%d)" outside 0..Count-1.
    TNUXTreeListNode* Items(Integer Index) const { return static_cast<TNUXTreeListNode*>(TList::Items(Index)); }
    TNUXTreeListNode* operator[](Integer Index) const { return Items(Index); }
    TNUXTreeListNode* GetItem(Integer Index) const { return Items(Index); }
    TNUXTreeListNode* First() const { return Items(0); }
    TNUXTreeListNode* Last() const { return Items(Count() - 1); }
    TNUXTreeListNode* const* begin() const { return reinterpret_cast<TNUXTreeListNode* const*>(List()); }
    TNUXTreeListNode* const* end() const { return begin() + Count(); }

    // Some node of the list has ANode below it.
    bool IsChild(TNUXTreeListNode* ANode) const;
    void GetCheckUncheckInfo(Integer& ACheckedCount, Integer& AUncheckedCount) const;
    // Stops as soon as both are found.
    void GetCheckUncheckInfo(bool& AHasChecked, bool& AHasUnchecked) const;
    // Grayed with checked and unchecked nodes, checked with checked ones only,
    // else (also empty) unchecked.
    TCheckBoxState CheckState() const;
    // Grayed and an empty list change nothing; nodes whose check mark is
    // disabled are skipped, the rest set from the last to the first.
    void SetCheckState(TCheckBoxState Value);
};

class TNUXTreeListNode : public TNUXUnknownObject,
                         public virtual INUXTreeNodeLink,
                         public virtual INUXSelectableObject,
                         public virtual INUXObjectLinksSupport,
                         public virtual INUXExpandableObject,
                         public virtual INUXCheckableObject {
    DECLARE_CLASS(TNUXTreeListNode, TNUXUnknownObject)
public:
    // Bound to ATreeList, without parent.
    explicit TNUXTreeListNode(INUXTreeList* ATreeList);
    ~TNUXTreeListNode() override;
    // Tells the engine, releases the object links, then frees the subtree.
    void BeforeDestruction() override;
    // What the node cannot answer is asked of the view cell showing it.
    HRESULT QueryInterface(const TGUID& iid, void** obj) override;

    // --- Virtual operations --------------------------------------------------

    virtual void DoAssign(TNUXTreeListNode* ANode);
    virtual bool GetHasChildren();
    // The text of column Index.
    virtual UnicodeString GetValue(Integer Index) = 0;
    virtual Integer GetValuesCapacity() { return 0; }
    virtual Integer GetValuesCount() = 0;
    virtual void SetValuesCapacity(Integer Value) {}
    // The base stores no values: ENotSupportedException "<class>.SetValue".
    virtual void SetValue(Integer Index, const UnicodeString& S);
    // Stores S at ValuesCount; its index.
    virtual Integer AddValue(const UnicodeString& S);
    // DeleteChildren, then DeleteValues, in one update.
    virtual void Clear();
    virtual void DeleteChildren();
    virtual void DeleteValues() {}

    // --- Operations --------------------------------------------------------------

    // A node of the tree's class appended to the children (signals 200).
    TNUXTreeListNode* AddChild();
    TNUXTreeListNode* AddChild(std::initializer_list<UnicodeString> AValues);
    // The index of the last value added; -1 for none.
    Integer AddValues(std::initializer_list<UnicodeString> S);
    // Clears, then copies ANode and its subtree (nil only clears).
    void Assign(TNUXTreeListNode* ANode);
    // Loads lazy children through the engine when due.
    void ChildrenNeeded();
    void ExpandCollapseChildren(bool AExpanded, bool ARecursive);
    // ANode lies anywhere below this node; loads nothing.
    bool IsChild(TNUXTreeListNode* ANode) const;
    // The loaded children level by level (a level before the next); loads
    // nothing.
    bool Find(TNUXTreeListNode*& ANode, const TNUXTreeListNodeFindFunc& AFunc, bool ARecursive);
    // Values compared ignoring case.
    bool Find(TNUXTreeListNode*& ANode, const UnicodeString& AValue, Integer AColumnIndex, bool ARecursive);
    bool Find(TNUXTreeListNode*& ANode, void* AData, bool ARecursive);
    bool Find(TNUXTreeListNode*& ANode, NativeInt ATag, bool ARecursive);
    TNUXTreeListNode* Find(const UnicodeString& AValue, Integer AColumnIndex, bool ARecursive);
    TNUXTreeListNode* Find(void* AData, bool ARecursive);
    // Each loaded child, then with ARecursive each child's subtree in turn.
    void ForEach(const TNUXTreeListNodeForEachFunc& AFunc, bool ARecursive);
    TNUXTreeListNode* GetChildren(Integer Index);
    void SetChildrenCapacity(Integer Value);
    // The engine's grouping links top-level nodes; nil unlinks.
    void SetGroup(TNUXTreeListGroup* AGroup);

    // --- Properties -----------------------------------------------------------------

    UnicodeString Values(Integer Index) { return GetValue(Index); }
    void SetValues(Integer Index, const UnicodeString& S) { SetValue(Index, S); }
    UnicodeString Caption() { return GetValue(0); }
    void SetCaption(const UnicodeString& S) { SetValue(0, S); }
    Integer ValuesCount() { return GetValuesCount(); }
    Integer ValuesCapacity() { return GetValuesCapacity(); }

    // Children load first.
    TNUXTreeListNode* Children(Integer Index) { return GetChildren(Index); }
    Integer ChildrenCount();
    // A child list exists and HasChildren holds.
    bool ChildrenLoaded() { return FSubNodes && HasChildren(); }
    TCheckBoxState ChildrenCheckState();
    void SetChildrenCheckState(TCheckBoxState Value);
    // The raw child list; nil before the first child.
    TNUXTreeListNodeList* SubNodes() const { return FSubNodes; }

    bool HasChildren() { return GetHasChildren(); }
    // Sets the flag only, with no change flag.
    void SetHasChildren(bool Value) { FHasChildren = Value; }
    bool Checked() { return CheckState() == cbChecked; }
    void SetChecked(bool Value) override;
    TCheckBoxState CheckState();
    bool CheckMarkEnabled() const { return FCheckMarkEnabled; }
    void SetCheckMarkEnabled(bool Value);
    bool Expanded() const { return FExpanded; }
    void SetExpanded(bool Value) override;
    bool Selected() const { return FSelected; }
    void SetSelected(bool Value) override;
    Integer ImageIndex() const { return FImageIndex; }
    void SetImageIndex(Integer Value);
    void* Data() const { return FData; }
    void SetData(void* Value) { FData = Value; }
    NativeInt Tag() const { return FTag; }
    void SetTag(NativeInt Value) { FTag = Value; }
    TNUXTreeListGroup* Group() const { return FGroup; }
    TNUXTreeListNode* Parent() const { return FParent; }
    // Moves the node; ENUXTreeListException "Invalid Parent" for itself or a
    // descendant.
    void SetParent(TNUXTreeListNode* Value);
    // 0 without parent.
    Integer Index() const;
    // ENUXTreeListException "Index out of range (%d).  Must be >= 0 and < %d".
    void SetIndex(Integer Value);
    Integer Level() const;
    bool IsTopLevel() const;
    TNUXTreeListNode* TopLevel();
    TNUXTreeListNode* NextSibling() const;
    TNUXTreeListNode* PrevSibling() const;
    // -1 when the node is not shown.
    Integer AbsoluteVisibleIndex() const;
    INUXTreeList* TreeList() const { return FTreeList; }
    // The sorter's tie-break: the node's index before the sort; -1 at first.
    Integer SortData() const { return FSortData; }
    void SetSortData(Integer Value) { FSortData = Value; }

    // --- Interfaces --------------------------------------------------------------------

    TObject* GetChild() override;
    TObject* GetParent() override;
    bool GetSelected() override { return Selected(); }
    bool CanToggle() override { return HasChildren(); }
    bool GetExpanded() override { return Expanded(); }
    bool CanCheck() override { return CheckMarkEnabled(); }
    bool GetChecked() override { return Checked(); }

protected:
    void Changed(TNUXTreeListChanges AChanges) { FTreeList->Changed(AChanges); }
    void BeginUpdate() { FTreeList->BeginUpdate(); }
    void EndUpdate() { FTreeList->EndUpdate(); }

private:
    friend class TNUXTreeListGroup;
    friend class TNUXTreeListGroups;
    TNUXTreeListNodeList* NeedSubNodes();

    bool FCheckMarkEnabled = true;
    void* FData = nullptr;
    TNUXTreeListGroup* FGroup = nullptr;
    bool FHasChildren = false;
    Integer FImageIndex = -1;
    TNUXTreeListNode* FParent = nullptr;
    bool FSelected = false;
    NativeInt FTag = 0;
    INUXTreeList* FTreeList;
    bool FChecked = false;
    bool FExpanded = false;
    Integer FSortData = -1;
    TNUXTreeListNodeList* FSubNodes = nullptr;
};

// The default node: values in a string list made on first use.
class TNUXTreeListStringNode : public TNUXTreeListNode {
    DECLARE_CLASS(TNUXTreeListStringNode, TNUXTreeListNode)
public:
    using TNUXTreeListNode::TNUXTreeListNode;
    ~TNUXTreeListStringNode() override;

    // "" outside 0..ValuesCount-1.
    UnicodeString GetValue(Integer Index) override;
    Integer GetValuesCapacity() override;
    Integer GetValuesCount() override;
    void SetValuesCapacity(Integer Value) override;
    // Ignores a negative index; pads with empty values up to Index.
    void SetValue(Integer Index, const UnicodeString& S) override;
    void DeleteValues() override;
    // The stored text without a copy; "" outside the values.
    const UnicodeString& ValueRef(Integer Index) const;

private:
    TNUXList<UnicodeString>* FValues = nullptr;
};

// --- Columns -------------------------------------------------------------------------

// Columns in an order; never owns them.
class TNUXTreeListColumnList : public TNUXObjectList<TNUXTreeListColumn> {
    DECLARE_CLASS(TNUXTreeListColumnList, TNUXObjectList<TNUXTreeListColumn>)
public:
    TNUXTreeListColumnList() : TNUXObjectList<TNUXTreeListColumn>(false) {}
    bool IsValidIndex(Integer Index) const { return Index >= 0 && Index < Count(); }
};

class TNUXTreeListColumn : public TNUXCollectionItem {
    DECLARE_CLASS(TNUXTreeListColumn, TNUXCollectionItem)
public:
    explicit TNUXTreeListColumn(TCollection* Collection);
    // InitializeDefaults before the column joins its collection.
    void AfterConstruction() override;
    // Copies the look and behaviour of another column; other sources are
    // ignored.
    void Assign(TPersistent* Source) override;

    virtual void InitializeDefaults();
    // Caption from the key "c[<index>]" of the language section.
    virtual void Localize(const UnicodeString& ASection);
    virtual void VisibleChanged();

    // Width := the engine's best fit, when the column may be resized or fits
    // automatically.
    void ApplyBestFit();

    TNUXTreeListColumns* Columns() const;
    bool AutoBestFit() const { return FAutoBestFit; }
    void SetAutoBestFit(bool Value);
    bool CanResize() const { return FCanResize; }
    void SetCanResize(bool Value);
    const UnicodeString& Caption() const { return FCaption; }
    void SetCaption(const UnicodeString& Value);
    TNUXTreeListCompareMode CompareMode() const { return FCompareMode; }
    void SetCompareMode(TNUXTreeListCompareMode Value);
    // -1 when not in the drawing order.
    Integer DrawIndex() const;
    // Clamped to the collection.
    void SetDrawIndex(Integer Value);
    Integer GroupByIndex() const;
    Integer SortByIndex() const;
    Integer ImageIndex() const { return FImageIndex; }
    void SetImageIndex(Integer Value);
    NativeInt Tag() const { return FTag; }
    void SetTag(NativeInt Value) { FTag = Value; }
    TAlignment TextAlign() const { return FTextAlign; }
    void SetTextAlign(TAlignment Value);
    bool TextVisible() const { return FTextVisible; }
    void SetTextVisible(bool Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    // In 96-DPI pixels, never below 2.
    Integer Width() const { return FWidth; }
    // Turns AutoBestFit off.
    void SetWidth(Integer Value);
    // Neighbours in the drawing order.
    TNUXTreeListColumn* NextSibling() const;
    TNUXTreeListColumn* PrevSibling() const;
    TNUXSortDirection SortDirection() const { return FSortDirection; }
    // For the sorting and the column state: no change is signalled.
    void SetSortDirection(TNUXSortDirection Value) { FSortDirection = Value; }

    bool IsCanResizeStored() const { return !FCanResize && !FAutoBestFit; }
    bool IsDrawIndexStored() const { return DrawIndex() != Index(); }
    bool IsWidthStored() const { return FWidth != 100 && !FAutoBestFit; }

protected:
    void TreeListChanged(TNUXTreeListChanges AChanges);
    INUXTreeList* TreeList() const;

private:
    void SetWidthCore(Integer Value);

    bool FAutoBestFit = false;
    bool FCanResize = true;
    UnicodeString FCaption;
    TNUXTreeListCompareMode FCompareMode = tlcmSmart;
    Integer FImageIndex = -1;
    NativeInt FTag = 0;
    TAlignment FTextAlign = taLeftJustify;
    bool FTextVisible = true;
    bool FVisible = true;
    Integer FWidth = 100;
    TNUXSortDirection FSortDirection = sdDefault;
};

// The columns in collection order (the order of the node values) and in the
// drawing order the user arranges.
class TNUXTreeListColumns : public TCollection {
    DECLARE_CLASS(TNUXTreeListColumns, TCollection)
public:
    // AItemClass: a TNUXTreeListColumn class, for collections of a column
    // subclass.
    explicit TNUXTreeListColumns(INUXTreeList* AOwner, TClass AItemClass = TNUXTreeListColumn::StaticClass());
    ~TNUXTreeListColumns() override;

    TNUXTreeListColumn* Add(const UnicodeString& AText);
    // The engine's lock: the collection keeps none of its own.
    void BeginUpdate() override;
    void EndUpdate() override;

    TNUXTreeListColumn* Items(Integer Index) const { return static_cast<TNUXTreeListColumn*>(TCollection::Items(Index)); }
    TNUXTreeListColumn* operator[](Integer Index) const { return Items(Index); }
    TNUXTreeListColumn* GetItem(Integer Index) const { return Items(Index); }
    void SetItem(Integer Index, TNUXTreeListColumn* Value) { TCollection::SetItem(Index, Value); }
    // EArgumentOutOfRangeException "Argument out of range" outside the order.
    TNUXTreeListColumn* ItemsByDrawingIndex(Integer Index) const { return GetDrawingItem(Index); }
    TNUXTreeListColumn* GetDrawingItem(Integer Index) const;
    TNUXTreeListColumnList* DrawingItems() const { return FDrawingItems; }
    TNUXTreeListColumn* First() const { return Items(0); }
    TNUXTreeListColumn* Last() const { return Items(Count() - 1); }
    // In this collection's drawing order.
    bool IsValid(TNUXTreeListColumn* AColumn) const;
    bool IsValid(Integer AIndex) const { return AIndex >= 0 && AIndex < Count(); }
    // Ignoring case; nil when none.
    TNUXTreeListColumn* FindByCaption(const UnicodeString& ACaption) const;
    // AAuto: only the columns whose AutoBestFit is on.
    void ApplyBestFit(bool AAuto);
    void Localize(const UnicodeString& ASection);
    Integer VisibleCount() const;

    // Seven bytes per column in collection order; EWriteError "Stream Write
    // Error" when the stream takes fewer.
    void ConfigSave(TStream* AStream);
    // Applies what whole records give; a short stream stops the reading.
    void ConfigLoad(TStream* AStream);
    void ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection, const UnicodeString& AItem);
    // Nothing changes without the key.
    void ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection, const UnicodeString& AItem);

    INUXTreeList* TreeList() const { return FTreeList; }
    TPersistent* GetOwner() const override;

protected:
    void Notify(TCollectionItem* Item, TCollectionNotification Action) override;
    void Update(TCollectionItem* Item) override;

private:
    INUXTreeList* FTreeList;
    TNUXTreeListColumnList* FDrawingItems;
};

// --- Groups -----------------------------------------------------------------------------

// A group of top-level nodes under one caption; its nodes are linked, not
// owned.
class TNUXTreeListGroup : public TNUXUnknownPersistent,
                          public virtual INUXTreeNodeLink,
                          public virtual INUXSelectableObject,
                          public virtual INUXExpandableObject,
                          public virtual INUXCheckableObject,
                          public virtual INUXObjectLinksSupport {
    DECLARE_CLASS(TNUXTreeListGroup, TNUXUnknownPersistent)
public:
    TNUXTreeListGroup(const UnicodeString& ACaption, TNUXTreeListGroups* AOwner);
    ~TNUXTreeListGroup() override;
    // Tells the engine, releases the object links and unlinks the nodes.
    void BeforeDestruction() override;
    HRESULT QueryInterface(const TGUID& iid, void** obj) override;

    const UnicodeString& Caption() const { return FCaption; }
    Integer CaptionHash() const { return FCaptionHash; }
    void SetCaptionHash(Integer Value) { FCaptionHash = Value; }
    TCheckBoxState CheckBoxState() const { return FLinks->CheckState(); }
    void SetCheckBoxState(TCheckBoxState Value) { FLinks->SetCheckState(Value); }
    bool Expanded() const { return FExpanded; }
    void SetExpanded(bool Value) override;
    Integer Index() const;
    // True without nodes; else every node and its expanded subtree selected.
    bool Selected() const;
    void SetSelected(bool Value) override;
    TNUXTreeListNodeList* Links() const { return FLinks; }
    TNUXTreeListGroup* NextSibling() const;
    TNUXTreeListGroup* PrevSibling() const;
    TNUXTreeListGroups* Owner() const { return FOwner; }

    TObject* GetChild() override;
    TObject* GetParent() override { return nullptr; }
    bool GetSelected() override { return Selected(); }
    bool CanToggle() override { return true; }
    bool GetExpanded() override { return Expanded(); }
    bool CanCheck() override { return true; }
    bool GetChecked() override { return CheckBoxState() == cbChecked; }
    void SetChecked(bool Value) override { SetCheckBoxState(Value ? cbChecked : cbUnchecked); }

private:
    INUXTreeList* TreeList() const;

    UnicodeString FCaption;
    TNUXTreeListNodeList* FLinks;
    TNUXTreeListGroups* FOwner;
    Integer FCaptionHash = 0;
    bool FExpanded = true;
};

// The engine's groups, owned.
class TNUXTreeListGroups : public TNUXObjectList<TNUXTreeListGroup> {
    DECLARE_CLASS(TNUXTreeListGroups, TNUXObjectList<TNUXTreeListGroup>)
public:
    explicit TNUXTreeListGroups(INUXTreeList* ATreeList);

    // The group with this caption, made when missing.
    TNUXTreeListGroup* Add(const UnicodeString& ACaption);
    TNUXTreeListGroup* Find(const UnicodeString& ACaption) const;
    // From the last group: equal hash, then equal caption ignoring case.
    TNUXTreeListGroup* Find(const UnicodeString& ACaption, Integer ACaptionHash) const;
    void ClearLinks();
    void SetExpanded(bool AValue);
    void Sort(const TNUXComparer<TNUXTreeListGroup*>& AIntf) { TNUXObjectList<TNUXTreeListGroup>::Sort(AIntf); }
    // Frees the groups without nodes.
    void Validate();
    // The 32-bit caption hash the lookup uses.
    static Integer CaptionHashOf(const UnicodeString& ACaption);

    INUXTreeList* TreeList() const { return FTreeList; }

protected:
    virtual TNUXTreeListGroup* CreateGroup(const UnicodeString& ACaption);

private:
    INUXTreeList* FTreeList;
};

// Groups by the index of their first node; groups without nodes last.
class TNUXTreeListGroupComparerByNodeIndex {
public:
    static Integer Compare(TNUXTreeListGroup* const& Left, TNUXTreeListGroup* const& Right);
};
