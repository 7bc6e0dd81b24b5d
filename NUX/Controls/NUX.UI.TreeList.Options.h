/*
 * Holds the settings of a tree list and tells the engine how much work a changed setting calls
 * for. Some setters only store, some store and report a tree-list flag, and others use the
 * inherited field setters with persistent changes that DoChanged translates. Two skip the flags
 * and call the engine at once, for a full refresh or a cleared selection. A view group shares its
 * listener pointer with its sub-groups, so the engine must stay valid for as long as one of them
 * can report. Those sub-groups exist only after AfterConstruction and must not be touched earlier.
 */
#pragma once
// The option groups of a tree list: behaviour, customizing, selection and
// view (with its column-bar and row sub-groups). Each group reaches its
// engine only through INUXTreeListOptionsListener and reports what a change
// means as tree-list change flags; setters that keep the value report
// nothing.
#include "NUX/Base/NUX.Geometry.h"
#include "NUX/Controls/NUX.UI.TreeList.Types.h"
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "platform/vcl/ImgList.h"

DECLARE_ENUM(TNUXTreeListEditingStartingMode, esmOnDoubleClick, esmOnSingleClick)
DECLARE_ENUM(TNUXTreeListSortingMode, tlsmDisabled, tlsmSingle, tlsmMulti)
DECLARE_ENUM(TNUXTreeListGridLine, tlglVertical, tlglHorzontal)
using TNUXTreeListGridLines = TSet<TNUXTreeListGridLine>;

// The engine as its option groups see it.
struct INUXTreeListOptionsListener : virtual IUnknown {
    DECLARE_INTERFACE(INUXTreeListOptionsListener, IUnknown, "{FF1054E8-6B4A-4011-926C-02B5E3A2AA4F}")
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    // Several flags can arrive combined in one value. TreeListChanged filters out 0 before it
    // makes this call.
    virtual void Changed(TNUXTreeListChanges AChanges) = 0;
    // Called directly when GroupsAllowCollapse changes, with no flag value involved.
    virtual void FullRefresh() = 0;
    virtual void ReloadData() = 0;
    // Called on each real change of MultiSelect, whether the option is switched on or off.
    virtual void SelectNone() = 0;
};

// Gives its descendants two ways to report. The option setters below take tree-list flags and can
// use narrow ones such as tlcGroupFocus. The inherited field setters take persistent changes,
// which reach the engine only as structure, layout or content.
class TNUXTreeListCustomOptions : public TNUXCustomOptionsPersistent {
    DECLARE_CLASS(TNUXTreeListCustomOptions, TNUXCustomOptionsPersistent)
public:
    // The pointer is stored as it is, with no reference added, so the group does not keep the
    // engine alive. Null is accepted, and the group then merely stores values.
    explicit TNUXTreeListCustomOptions(INUXTreeListOptionsListener* ATreeList) : FTreeList(ATreeList) {}
    INUXTreeListOptionsListener* TreeList() const { return FTreeList; }

protected:
    // apcStruct, apcLayout and apcContent become 8, 4 and 1.
    void DoChanged(TNUXPersistentChanges AChanges) override;
    // Stores a different value and signals the change flags (none for 0).
    void SetBooleanOption(bool& AField, bool AValue, TNUXTreeListChanges AChanges);
    // Integer counterpart of SetBooleanOption; it does no range check of its own.
    void SetIntegerOption(Integer& AField, Integer AValue, TNUXTreeListChanges AChanges);
    // Common exit for flag reports. It does nothing for 0 or without a listener, so callers need
    // not test for either.
    void TreeListChanged(TNUXTreeListChanges AChanges);

private:
    INUXTreeListOptionsListener* FTreeList;
};

// The choice of setter shows what an option affects. Options that only store send nothing, so
// their new value counts from the next time it is read. The others report through a flag, apart
// from GroupsAllowCollapse, which calls the engine directly.
class TNUXTreeListOptionsBehavior : public TNUXTreeListCustomOptions {
    DECLARE_CLASS(TNUXTreeListOptionsBehavior, TNUXTreeListCustomOptions)
public:
    using TNUXTreeListCustomOptions::TNUXTreeListCustomOptions;

    bool AutoBestFit() const { return FAutoBestFit; }
    // Reported as layout, whereas the two check options that follow report content only.
    void SetAutoBestFit(bool Value) { SetBooleanOption(FAutoBestFit, Value, tlcLayout); }
    bool AutoCheckParents() const { return FAutoCheckParents; }
    void SetAutoCheckParents(bool Value) { SetBooleanOption(FAutoCheckParents, Value, tlcContent); }
    bool AutoCheckChildren() const { return FAutoCheckChildren; }
    void SetAutoCheckChildren(bool Value) { SetBooleanOption(FAutoCheckChildren, Value, tlcContent); }
    bool CellHints() const { return FCellHints; }
    void SetCellHints(bool Value) { FCellHints = Value; }
    bool Deleting() const { return FDeleting; }
    void SetDeleting(bool Value) { FDeleting = Value; }
    bool DragSorting() const { return FDragSorting; }
    void SetDragSorting(bool Value) { FDragSorting = Value; }
    bool DragSortingAllowChangeLevel() const { return FDragSortingAllowChangeLevel; }
    void SetDragSortingAllowChangeLevel(bool Value) { FDragSortingAllowChangeLevel = Value; }
    bool DropSource() const { return FDropSource; }
    void SetDropSource(bool Value) { FDropSource = Value; }
    bool DropTarget() const { return FDropTarget; }
    // Reports a flag of its own, unlike DropSource, which is just stored.
    void SetDropTarget(bool Value) { SetBooleanOption(FDropTarget, Value, tlcDropTarget); }
    bool DropTargetAllowCreateLevel() const { return FDropTargetAllowCreateLevel; }
    void SetDropTargetAllowCreateLevel(bool Value) { FDropTargetAllowCreateLevel = Value; }
    bool Editing() const { return FEditing; }
    void SetEditing(bool Value) { FEditing = Value; }
    TNUXTreeListEditingStartingMode EditingStartingMode() const { return FEditingStartingMode; }
    void SetEditingStartingMode(TNUXTreeListEditingStartingMode Value) { FEditingStartingMode = Value; }
    bool Groups() const { return FGroups; }
    void SetGroups(bool Value) { SetBooleanOption(FGroups, Value, tlcGrouping); }
    bool GroupsAllowCollapse() const { return FGroupsAllowCollapse; }
    // A full refresh of the engine.
    void SetGroupsAllowCollapse(bool Value);
    bool GroupsFocus() const { return FGroupsFocus; }
    // Shares its flag with GroupsFocusOnClick, so the engine has to read both options to learn
    // which of them changed.
    void SetGroupsFocus(bool Value) { SetBooleanOption(FGroupsFocus, Value, tlcGroupFocus); }
    bool GroupsFocusOnClick() const { return FGroupsFocusOnClick; }
    void SetGroupsFocusOnClick(bool Value) { SetBooleanOption(FGroupsFocusOnClick, Value, tlcGroupFocus); }
    bool HotTrack() const { return FHotTrack; }
    void SetHotTrack(bool Value) { SetBooleanOption(FHotTrack, Value, tlcContent); }
    // -1 switches incremental search off; lower values become -1.
    Integer IncSearchColumnIndex() const { return FIncSearchColumnIndex; }
    void SetIncSearchColumnIndex(Integer Value);
    // 0: the system's setting.
    Integer MouseWheelScrollLines() const { return FMouseWheelScrollLines; }
    // Stored without a range check or a report, so a negative value is kept as passed.
    void SetMouseWheelScrollLines(Integer Value) { FMouseWheelScrollLines = Value; }
    bool SortingConsiderGroupNames() const { return FSortingConsiderGroupNames; }
    void SetSortingConsiderGroupNames(bool Value)
    {
        SetBooleanOption(FSortingConsiderGroupNames, Value, tlcSortingOptions);
    }
    TNUXTreeListSortingMode SortingMode() const { return FSortingMode; }
    void SetSortingMode(TNUXTreeListSortingMode Value);
    bool SortingUseMultithreading() const { return FSortingUseMultithreading; }
    // Only stores, unlike the other sorting options: switching it does not send tlcSortingOptions.
    void SetSortingUseMultithreading(bool Value) { FSortingUseMultithreading = Value; }

protected:
    // Copies every option from a behaviour group, through the setters.
    void DoAssign(TPersistent* Source) override;

private:
    // These initial values are repeated as property defaults in the class registration and have to
    // be changed there too.
    bool FAutoBestFit = false;
    bool FAutoCheckParents = false;
    bool FAutoCheckChildren = false;
    bool FCellHints = true;
    bool FDeleting = false;
    bool FDragSorting = false;
    bool FDragSortingAllowChangeLevel = false;
    bool FDropSource = false;
    bool FDropTarget = false;
    bool FDropTargetAllowCreateLevel = false;
    bool FEditing = false;
    TNUXTreeListEditingStartingMode FEditingStartingMode = esmOnDoubleClick;
    bool FGroups = false;
    bool FGroupsAllowCollapse = false;
    bool FGroupsFocus = true;
    bool FGroupsFocusOnClick = false;
    bool FHotTrack = false;
    Integer FIncSearchColumnIndex = -1;
    Integer FMouseWheelScrollLines = 0;
    bool FSortingConsiderGroupNames = false;
    TNUXTreeListSortingMode FSortingMode = tlsmMulti;
    bool FSortingUseMultithreading = true;
};

// None of these signals a change: the engine reads them when it needs them.
class TNUXTreeListOptionsCustomizing : public TNUXTreeListCustomOptions {
    DECLARE_CLASS(TNUXTreeListOptionsCustomizing, TNUXTreeListCustomOptions)
public:
    using TNUXTreeListCustomOptions::TNUXTreeListCustomOptions;

    bool ColumnOrder() const { return FColumnOrder; }
    void SetColumnOrder(bool Value) { FColumnOrder = Value; }
    bool ColumnVisibility() const { return FColumnVisibility; }
    void SetColumnVisibility(bool Value) { FColumnVisibility = Value; }
    bool ColumnWidth() const { return FColumnWidth; }
    void SetColumnWidth(bool Value) { FColumnWidth = Value; }

protected:
    // Copies the fields without the setters and without a report.
    void DoAssign(TPersistent* Source) override;

private:
    bool FColumnOrder = false;
    bool FColumnVisibility = false;
    bool FColumnWidth = true;
};

class TNUXTreeListOptionsSelection : public TNUXTreeListCustomOptions {
    DECLARE_CLASS(TNUXTreeListOptionsSelection, TNUXTreeListCustomOptions)
public:
    using TNUXTreeListCustomOptions::TNUXTreeListCustomOptions;

    bool FocusCell() const { return FFocusCell; }
    // Goes through the inherited field setter, so apcStruct reaches the engine as tlcStruct after
    // translation in DoChanged.
    void SetFocusCell(bool Value) { SetBooleanFieldValue(FFocusCell, Value, {apcStruct}); }
    // Clears the selection.
    bool MultiSelect() const { return FMultiSelect; }
    // Writing the value that is already set leaves the selection alone.
    void SetMultiSelect(bool Value);

protected:
    void DoAssign(TPersistent* Source) override;

private:
    bool FFocusCell = false;
    bool FMultiSelect = false;
};

// An option group with an image list, which it drops when the list is freed.
class TNUXTreeListCustomOptionsImage : public TNUXTreeListCustomOptions, public virtual INUXObjectRemoveNotify {
    DECLARE_CLASS(TNUXTreeListCustomOptionsImage, TNUXTreeListCustomOptions)
public:
    explicit TNUXTreeListCustomOptionsImage(INUXTreeListOptionsListener* ATreeList);
    ~TNUXTreeListCustomOptionsImage() override;
    // Images := nil first.
    void BeforeDestruction() override;

    TCustomImageList* Images() const { return FImages; }
    // Signals layout and content.
    void SetImages(TCustomImageList* Value);

protected:
    // Images from any image group.
    void DoAssign(TPersistent* Source) override;
    // Reached through the free notification bound in SetImages; it acts only if the object is the
    // current image list.
    void Removing(TObject* AObject) override;

private:
    // Handler of the change link, for a list that stays assigned but changes itself.
    void ImageListChanged(TObject* Sender);

    // Owned: created in the constructor, freed in the destructor and registered with at most one
    // list at a time.
    TChangeLink* FImageLink;
    // Not owned. The free notification resets it to null, so it does not outlive the list it
    // points to.
    TCustomImageList* FImages = nullptr;
};

class TNUXTreeListOptionsViewColumns : public TNUXTreeListCustomOptionsImage {
    DECLARE_CLASS(TNUXTreeListOptionsViewColumns, TNUXTreeListCustomOptionsImage)
public:
    using TNUXTreeListCustomOptionsImage::TNUXTreeListCustomOptionsImage;

    bool AutoWidth() const { return FAutoWidth; }
    void SetAutoWidth(bool Value) { SetBooleanFieldValue(FAutoWidth, Value, {apcLayout}); }
    // In 96-DPI pixels; 0 (only after creation) measures it; a value set
    // below 5 becomes 5.
    Integer Height() const { return FHeight; }
    void SetHeight(Integer Value);
    bool Visible() const { return FVisible; }
    // Showing or hiding the bar counts as a structural change, while its width mode and height are
    // reported as layout.
    void SetVisible(bool Value) { SetBooleanFieldValue(FVisible, Value, {apcStruct}); }

protected:
    void DoAssign(TPersistent* Source) override;

private:
    bool FAutoWidth = false;
    // Starts at 0, a value that SetHeight itself cannot produce, so 0 still tells that no height
    // was set.
    Integer FHeight = 0;
    bool FVisible = true;
};

class TNUXTreeListOptionsViewNodes : public TNUXTreeListCustomOptionsImage {
    DECLARE_CLASS(TNUXTreeListOptionsViewNodes, TNUXTreeListCustomOptionsImage)
public:
    using TNUXTreeListCustomOptionsImage::TNUXTreeListCustomOptionsImage;

    TNUXTreeListGridLines GridLines() const { return FGridLines; }
    void SetGridLines(TNUXTreeListGridLines Value);
    // In 96-DPI pixels; 0 measures it from the font; negative values become 0.
    Integer Height() const { return FHeight; }
    // Clamps first: -4 becomes 0 and 18 stays 18. As 0 is accepted, measuring can be switched on
    // again later, which the column bar's setter does not allow.
    void SetHeight(Integer Value) { SetIntegerFieldValue(FHeight, Value < 0 ? 0 : Value, {apcLayout}); }
    TAlignment ImageAlignment() const { return FImageAlignment; }
    void SetImageAlignment(TAlignment Value);

protected:
    // Takes the images from any image group and the remaining options only from another row group.
    void DoAssign(TPersistent* Source) override;

private:
    TNUXTreeListGridLines FGridLines{tlglVertical, tlglHorzontal};
    Integer FHeight = 0;
    TAlignment FImageAlignment = taLeftJustify;
};

// Owns its two sub-groups for its whole life after AfterConstruction. Setters and assignment copy
// values into them and leave the objects in place, so a pointer from Columns() or Nodes() stays
// good until the view is destroyed.
class TNUXTreeListOptionsView : public TNUXTreeListCustomOptions {
    DECLARE_CLASS(TNUXTreeListOptionsView, TNUXTreeListCustomOptions)
public:
    using TNUXTreeListCustomOptions::TNUXTreeListCustomOptions;
    // The sub-groups come from the factories, with this group's listener.
    void AfterConstruction() override;
    ~TNUXTreeListOptionsView() override;

    TNUXBorders Borders() const { return FBorders; }
    void SetBorders(TNUXBorders Value);
    bool CheckBoxes() const { return FCheckBoxes; }
    void SetCheckBoxes(bool Value) { SetBooleanFieldValue(FCheckBoxes, Value, {apcLayout}); }
    TNUXTreeListOptionsViewColumns* Columns() const { return FColumns; }
    // Needs FColumns to exist, so it must not be called before AfterConstruction. The argument
    // stays with the caller.
    void SetColumns(TNUXTreeListOptionsViewColumns* Value) { FColumns->Assign(Value); }
    // In 96-DPI pixels, 0 measures it; read at the next recalculation.
    Integer GroupHeight() const { return FGroupHeight; }
    // Sends no report, so a new value has no effect until something else causes a recalculation.
    void SetGroupHeight(Integer Value) { FGroupHeight = Value; }
    TNUXTreeListOptionsViewNodes* Nodes() const { return FNodes; }
    void SetNodes(TNUXTreeListOptionsViewNodes* Value) { FNodes->Assign(Value); }

protected:
    // A descendant can override the factories to supply its own sub-group types. The view takes
    // ownership of the result and frees it in its destructor.
    virtual TNUXTreeListOptionsViewColumns* CreateColumns();
    virtual TNUXTreeListOptionsViewNodes* CreateNodes();
    void DoAssign(TPersistent* Source) override;

private:
    TNUXBorders FBorders{mLeft, mTop, mRight, mBottom};
    bool FCheckBoxes = false;
    // Null until AfterConstruction has run, like FNodes.
    TNUXTreeListOptionsViewColumns* FColumns = nullptr;
    Integer FGroupHeight = 0;
    TNUXTreeListOptionsViewNodes* FNodes = nullptr;
};
