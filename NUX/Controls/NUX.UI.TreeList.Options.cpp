/*
 * Registers the option groups of the tree list as classes with named properties and implements the
 * setters and assignments that are too long for the header. A setter compares, stores and then
 * reports. The report reaches the engine either as tree-list flags through TreeListChanged or as
 * persistent changes that DoChanged translates into those flags. Assignment mostly runs through
 * the same setters, so copying a group reports only where values differ. Image groups also keep a
 * change link and a free notification on their image list, and SetImages moves both together.
 */
#include "NUX/Controls/NUX.UI.TreeList.Options.h"

#include <algorithm>

IMPLEMENT_CLASS(TNUXTreeListCustomOptions)
IMPLEMENT_CLASS(TNUXTreeListOptionsBehavior, [](TClassBuilder<TNUXTreeListOptionsBehavior>& c) {
    using C = TNUXTreeListOptionsBehavior;
    // Each default in these registrations repeats the initial value of the matching field in the
    // header, for example true for CellHints and -1 for IncSearchColumnIndex. They are two copies
    // of one fact, so a change to one needs the same change in the other.
    c.Property(u"AutoBestFit", &C::AutoBestFit, &C::SetAutoBestFit).Default(false);
    c.Property(u"AutoCheckParents", &C::AutoCheckParents, &C::SetAutoCheckParents).Default(false);
    c.Property(u"AutoCheckChildren", &C::AutoCheckChildren, &C::SetAutoCheckChildren).Default(false);
    c.Property(u"CellHints", &C::CellHints, &C::SetCellHints).Default(true);
    c.Property(u"Deleting", &C::Deleting, &C::SetDeleting).Default(false);
    c.Property(u"DragSorting", &C::DragSorting, &C::SetDragSorting).Default(false);
    c.Property(u"DragSortingAllowChangeLevel", &C::DragSortingAllowChangeLevel, &C::SetDragSortingAllowChangeLevel)
        .Default(false);
    c.Property(u"DropSource", &C::DropSource, &C::SetDropSource).Default(false);
    c.Property(u"DropTarget", &C::DropTarget, &C::SetDropTarget).Default(false);
    c.Property(u"DropTargetAllowCreateLevel", &C::DropTargetAllowCreateLevel, &C::SetDropTargetAllowCreateLevel)
        .Default(false);
    c.Property(u"Editing", &C::Editing, &C::SetEditing).Default(false);
    c.Property(u"EditingStartingMode", &C::EditingStartingMode, &C::SetEditingStartingMode)
        .Default(esmOnDoubleClick);
    c.Property(u"Groups", &C::Groups, &C::SetGroups).Default(false);
    c.Property(u"GroupsAllowCollapse", &C::GroupsAllowCollapse, &C::SetGroupsAllowCollapse).Default(false);
    c.Property(u"GroupsFocus", &C::GroupsFocus, &C::SetGroupsFocus).Default(true);
    c.Property(u"GroupsFocusOnClick", &C::GroupsFocusOnClick, &C::SetGroupsFocusOnClick).Default(false);
    c.Property(u"HotTrack", &C::HotTrack, &C::SetHotTrack).Default(false);
    c.Property(u"IncSearchColumnIndex", &C::IncSearchColumnIndex, &C::SetIncSearchColumnIndex).Default(-1);
    c.Property(u"MouseWheelScrollLines", &C::MouseWheelScrollLines, &C::SetMouseWheelScrollLines).Default(0);
    c.Property(u"SortingConsiderGroupNames", &C::SortingConsiderGroupNames, &C::SetSortingConsiderGroupNames)
        .Default(false);
    c.Property(u"SortingMode", &C::SortingMode, &C::SetSortingMode).Default(tlsmMulti);
    c.Property(u"SortingUseMultithreading", &C::SortingUseMultithreading, &C::SetSortingUseMultithreading)
        .Default(true);
})
IMPLEMENT_CLASS(TNUXTreeListOptionsCustomizing, [](TClassBuilder<TNUXTreeListOptionsCustomizing>& c) {
    using C = TNUXTreeListOptionsCustomizing;
    c.Property(u"ColumnOrder", &C::ColumnOrder, &C::SetColumnOrder).Default(false);
    c.Property(u"ColumnVisibility", &C::ColumnVisibility, &C::SetColumnVisibility).Default(false);
    c.Property(u"ColumnWidth", &C::ColumnWidth, &C::SetColumnWidth).Default(true);
})
IMPLEMENT_CLASS(TNUXTreeListOptionsSelection, [](TClassBuilder<TNUXTreeListOptionsSelection>& c) {
    using C = TNUXTreeListOptionsSelection;
    c.Property(u"FocusCell", &C::FocusCell, &C::SetFocusCell).Default(false);
    c.Property(u"MultiSelect", &C::MultiSelect, &C::SetMultiSelect).Default(false);
})
IMPLEMENT_CLASS(TNUXTreeListCustomOptionsImage, [](TClassBuilder<TNUXTreeListCustomOptionsImage>& c) {
    using C = TNUXTreeListCustomOptionsImage;
    c.Property(u"Images", &C::Images, &C::SetImages);
    // Registers the interface behind Removing, which SetImages depends on once it has bound this
    // object to an image list.
    c.Implements<INUXObjectRemoveNotify>();
})
IMPLEMENT_CLASS(TNUXTreeListOptionsViewColumns, [](TClassBuilder<TNUXTreeListOptionsViewColumns>& c) {
    using C = TNUXTreeListOptionsViewColumns;
    c.Property(u"AutoWidth", &C::AutoWidth, &C::SetAutoWidth).Default(false);
    c.Property(u"Height", &C::Height, &C::SetHeight).Default(0);
    c.Property(u"Visible", &C::Visible, &C::SetVisible).Default(true);
})
IMPLEMENT_CLASS(TNUXTreeListOptionsViewNodes, [](TClassBuilder<TNUXTreeListOptionsViewNodes>& c) {
    using C = TNUXTreeListOptionsViewNodes;
    // The default is handed over as the bit mask of the set, with both kinds of line included, to
    // match the initialiser of FGridLines.
    c.Property(u"GridLines", &C::GridLines, &C::SetGridLines)
        .Default(TNUXTreeListGridLines{tlglVertical, tlglHorzontal}.Bits());
    c.Property(u"Height", &C::Height, &C::SetHeight).Default(0);
    c.Property(u"ImageAlignment", &C::ImageAlignment, &C::SetImageAlignment).Default(taLeftJustify);
})
IMPLEMENT_CLASS(TNUXTreeListOptionsView, [](TClassBuilder<TNUXTreeListOptionsView>& c) {
    using C = TNUXTreeListOptionsView;
    c.Property(u"Borders", &C::Borders, &C::SetBorders).Default(TNUXBorders{mLeft, mTop, mRight, mBottom}.Bits());
    c.Property(u"CheckBoxes", &C::CheckBoxes, &C::SetCheckBoxes).Default(false);
    // Writing this property, like Nodes below, copies values into the existing sub-group; the
    // object itself is not exchanged.
    c.Property(u"Columns", &C::Columns, &C::SetColumns);
    c.Property(u"GroupHeight", &C::GroupHeight, &C::SetGroupHeight).Default(0);
    c.Property(u"Nodes", &C::Nodes, &C::SetNodes);
})

namespace {
// Lowest column bar height that SetHeight stores. The initial 0 lies below it and can only remain
// from creation or arrive by assignment, which keeps its separate meaning intact.
constexpr Integer MinColumnBarHeight = 5;
constexpr TNUXPersistentChanges ImageChanges{apcLayout, apcContent};
} // namespace

// --- TNUXTreeListCustomOptions ---------------------------------------------------------

void TNUXTreeListCustomOptions::DoChanged(TNUXPersistentChanges AChanges)
{
    // Maps the set member by member: {apcLayout, apcContent} gives tlcLayout | tlcContent, and a
    // set with none of the three gives 0, which TreeListChanged then drops. A further kind of
    // persistent change would be lost here until it gets its own term.
    TNUXTreeListChanges changes = (AChanges.Contains(apcStruct) ? tlcStruct : 0) |
                                  (AChanges.Contains(apcLayout) ? tlcLayout : 0) |
                                  (AChanges.Contains(apcContent) ? tlcContent : 0);
    TreeListChanged(changes);
}

void TNUXTreeListCustomOptions::SetBooleanOption(bool& AField, bool AValue, TNUXTreeListChanges AChanges)
{
    if (AField == AValue)
        return;
    // The field is written before the report, because the engine may read the option back while it
    // handles the change.
    AField = AValue;
    TreeListChanged(AChanges);
}

void TNUXTreeListCustomOptions::SetIntegerOption(Integer& AField, Integer AValue, TNUXTreeListChanges AChanges)
{
    // The value is compared and stored exactly as passed, so a caller with a limited range has to
    // clamp it first.
    if (AField == AValue)
        return;
    AField = AValue;
    TreeListChanged(AChanges);
}

void TNUXTreeListCustomOptions::TreeListChanged(TNUXTreeListChanges AChanges)
{
    // Both conditions matter: the constructor accepts a null listener, and a caller may pass 0 to
    // store a value without a report.
    if (FTreeList && AChanges != 0)
        FTreeList->Changed(AChanges);
}

// --- TNUXTreeListOptionsBehavior ----------------------------------------------------------

void TNUXTreeListOptionsBehavior::SetGroupsAllowCollapse(bool Value)
{
    if (Value == FGroupsAllowCollapse)
        return;
    FGroupsAllowCollapse = Value;
    // This call bypasses TreeListChanged, so the null check on the listener has to be repeated
    // here.
    if (TreeList())
        TreeList()->FullRefresh();
}

void TNUXTreeListOptionsBehavior::SetIncSearchColumnIndex(Integer Value)
{
    // Clamping comes before the comparison: with -1 stored, passing -7 becomes -1, equals the
    // field and reports nothing.
    SetIntegerOption(FIncSearchColumnIndex, std::max(Value, -1), tlcIncSearchColumn);
}

void TNUXTreeListOptionsBehavior::SetSortingMode(TNUXTreeListSortingMode Value)
{
    // The shared helpers take references to bool and Integer, so the enum field needs the compare,
    // store and report steps written out.
    if (Value == FSortingMode)
        return;
    FSortingMode = Value;
    TreeListChanged(tlcSortingOptions);
}

void TNUXTreeListOptionsBehavior::DoAssign(TPersistent* Source)
{
    // A behaviour group or a descendant of it passes the cast; any other source, null included, is
    // left to the inherited method.
    auto* source = dynamic_cast<TNUXTreeListOptionsBehavior*>(Source);
    if (!source) {
        inherited::DoAssign(Source);
        return;
    }
    // Setters are used in place of plain copies so that the engine hears of a difference under the
    // flag that belongs to it. Several differing options can therefore cause several reports. A
    // new option has to be added to this list by hand, or assignment will skip it.
    SetAutoBestFit(source->FAutoBestFit);
    SetAutoCheckParents(source->FAutoCheckParents);
    SetAutoCheckChildren(source->FAutoCheckChildren);
    SetCellHints(source->FCellHints);
    SetDeleting(source->FDeleting);
    SetDragSorting(source->FDragSorting);
    SetDragSortingAllowChangeLevel(source->FDragSortingAllowChangeLevel);
    SetDropSource(source->FDropSource);
    SetDropTarget(source->FDropTarget);
    SetDropTargetAllowCreateLevel(source->FDropTargetAllowCreateLevel);
    SetEditing(source->FEditing);
    SetEditingStartingMode(source->FEditingStartingMode);
    SetGroups(source->FGroups);
    // A difference here calls FullRefresh in the middle of the copy, while the options further
    // down still hold their old values.
    SetGroupsAllowCollapse(source->FGroupsAllowCollapse);
    SetGroupsFocus(source->FGroupsFocus);
    SetGroupsFocusOnClick(source->FGroupsFocusOnClick);
    SetHotTrack(source->FHotTrack);
    SetIncSearchColumnIndex(source->FIncSearchColumnIndex);
    SetMouseWheelScrollLines(source->FMouseWheelScrollLines);
    SetSortingConsiderGroupNames(source->FSortingConsiderGroupNames);
    SetSortingMode(source->FSortingMode);
    SetSortingUseMultithreading(source->FSortingUseMultithreading);
}

// --- TNUXTreeListOptionsCustomizing ----------------------------------------------------------

void TNUXTreeListOptionsCustomizing::DoAssign(TPersistent* Source)
{
    auto* source = dynamic_cast<TNUXTreeListOptionsCustomizing*>(Source);
    if (!source) {
        inherited::DoAssign(Source);
        return;
    }
    // Copying the fields directly loses nothing, because the setters of this group only store as
    // well.
    FColumnOrder = source->FColumnOrder;
    FColumnVisibility = source->FColumnVisibility;
    FColumnWidth = source->FColumnWidth;
}

// --- TNUXTreeListOptionsSelection --------------------------------------------------------------

void TNUXTreeListOptionsSelection::SetMultiSelect(bool Value)
{
    // Without this check, writing the current value again would throw away the selection.
    if (Value == FMultiSelect)
        return;
    FMultiSelect = Value;
    // Runs when the option is switched on as well as off, and after the field is written, so the
    // engine clears the selection with the new mode already in place.
    if (TreeList())
        TreeList()->SelectNone();
}

void TNUXTreeListOptionsSelection::DoAssign(TPersistent* Source)
{
    auto* source = dynamic_cast<TNUXTreeListOptionsSelection*>(Source);
    if (!source) {
        inherited::DoAssign(Source);
        return;
    }
    SetFocusCell(source->FFocusCell);
    SetMultiSelect(source->FMultiSelect);
}

// --- TNUXTreeListCustomOptionsImage ---------------------------------------------------------------

TNUXTreeListCustomOptionsImage::TNUXTreeListCustomOptionsImage(INUXTreeListOptionsListener* ATreeList)
    : TNUXTreeListCustomOptions(ATreeList), FImageLink(New<TChangeLink>())
{
    // The link exists from the initialiser list on, before a list can be registered with it. It
    // calls back into this object, so it has to leave its list before the object goes away.
    FImageLink->OnChange = TNotifyEvent(this, &TNUXTreeListCustomOptionsImage::ImageListChanged);
}

TNUXTreeListCustomOptionsImage::~TNUXTreeListCustomOptionsImage()
{
    // BeforeDestruction has already detached the link, so only the link itself is left to release.
    // The image list is not owned and stays untouched.
    Free(FImageLink);
}

void TNUXTreeListCustomOptionsImage::BeforeDestruction()
{
    // Detaching is done here and not in the destructor, while the object is still complete and
    // virtual calls still reach descendants. If a list was set, this also reports a change, so a
    // non-null listener must still be alive at this point.
    SetImages(nullptr);
    inherited::BeforeDestruction();
}

void TNUXTreeListCustomOptionsImage::SetImages(TCustomImageList* Value)
{
    // Besides saving a report, this keeps the link from being registered a second time with the
    // same list.
    if (Value == FImages)
        return;
    // The old list has to be left before FImages is overwritten, because the pointer is needed to
    // unregister the link.
    if (FImages) {
        TNUXObjectLinks::UnbindFreeNotify(this);
        FImages->UnRegisterChanges(FImageLink);
    }
    FImages = Value;
    // The one link moves over to the new list, and the free notification is what later leads to
    // Removing. With null the group stays unattached.
    if (FImages) {
        FImages->RegisterChanges(FImageLink);
        TNUXObjectLinks::BindFreeNotify(FImages, this);
    }
    // Reported last, when Images() already returns the new list and both notifications are in
    // place.
    Changed(ImageChanges);
}

void TNUXTreeListCustomOptionsImage::DoAssign(TPersistent* Source)
{
    // The cast is to the shared image base, so a column group can take the images of a row group.
    // Only the pointer is taken: both groups then use the same list, each with its own link. Other
    // sources are ignored here and not passed on to the inherited method.
    if (auto* source = dynamic_cast<TNUXTreeListCustomOptionsImage*>(Source))
        SetImages(source->FImages);
}

void TNUXTreeListCustomOptionsImage::Removing(TObject* AObject)
{
    // Only addresses are compared, so a notice about another object changes nothing. Going through
    // SetImages also takes back the link registration and reports the change.
    if (AObject == FImages)
        SetImages(nullptr);
}

void TNUXTreeListCustomOptionsImage::ImageListChanged(TObject* Sender)
{
    // The pointer is unchanged in this case, so SetImages would return early; the change has to be
    // reported directly.
    Changed(ImageChanges);
}

// --- TNUXTreeListOptionsViewColumns ------------------------------------------------------------------

void TNUXTreeListOptionsViewColumns::SetHeight(Integer Value)
{
    // Clamps before storing: 0 and 3 both become 5, while 24 stays 24. Once set this way, the
    // height cannot return to 0 through the setter.
    SetIntegerFieldValue(FHeight, std::max(Value, MinColumnBarHeight), {apcLayout});
}

void TNUXTreeListOptionsViewColumns::DoAssign(TPersistent* Source)
{
    // The base takes the images first, from any image group. If the source is a row group, the
    // cast below fails and the images are all that is copied.
    inherited::DoAssign(Source);
    if (auto* source = dynamic_cast<TNUXTreeListOptionsViewColumns*>(Source)) {
        SetAutoWidth(source->FAutoWidth);
        // Copied as stored: a source that never measured keeps measuring.
        SetIntegerFieldValue(FHeight, source->FHeight, {apcLayout});
        SetVisible(source->FVisible);
    }
}

// --- TNUXTreeListOptionsViewNodes ----------------------------------------------------------------------

void TNUXTreeListOptionsViewNodes::SetGridLines(TNUXTreeListGridLines Value)
{
    if (Value == FGridLines)
        return;
    FGridLines = Value;
    Changed({apcLayout});
}

void TNUXTreeListOptionsViewNodes::SetImageAlignment(TAlignment Value)
{
    if (Value == FImageAlignment)
        return;
    FImageAlignment = Value;
    Changed({apcLayout});
}

void TNUXTreeListOptionsViewNodes::DoAssign(TPersistent* Source)
{
    inherited::DoAssign(Source);
    if (auto* source = dynamic_cast<TNUXTreeListOptionsViewNodes*>(Source)) {
        SetGridLines(source->FGridLines);
        // The setter is enough here, unlike for the column bar: it accepts 0, and the stored
        // height is never negative.
        SetHeight(source->FHeight);
        SetImageAlignment(source->FImageAlignment);
    }
}

// --- TNUXTreeListOptionsView -----------------------------------------------------------------------------

void TNUXTreeListOptionsView::AfterConstruction()
{
    inherited::AfterConstruction();
    // The factories are virtual. Called from a constructor they would not reach the overrides of a
    // descendant, so the sub-groups are created only once the object is fully built.
    FColumns = CreateColumns();
    FNodes = CreateNodes();
}

TNUXTreeListOptionsView::~TNUXTreeListOptionsView()
{
    // The view owns both sub-groups and frees them in the reverse order of their creation.
    Free(FNodes);
    Free(FColumns);
}

TNUXTreeListOptionsViewColumns* TNUXTreeListOptionsView::CreateColumns()
{
    // The sub-group receives the listener itself, so its changes go straight to the engine without
    // passing through the view group.
    return New<TNUXTreeListOptionsViewColumns>(TreeList());
}

TNUXTreeListOptionsViewNodes* TNUXTreeListOptionsView::CreateNodes()
{
    return New<TNUXTreeListOptionsViewNodes>(TreeList());
}

void TNUXTreeListOptionsView::SetBorders(TNUXBorders Value)
{
    if (Value == FBorders)
        return;
    FBorders = Value;
    Changed({apcLayout});
}

void TNUXTreeListOptionsView::DoAssign(TPersistent* Source)
{
    auto* source = dynamic_cast<TNUXTreeListOptionsView*>(Source);
    // A source of another type, or null, leaves the view unchanged.
    if (!source)
        return;
    SetBorders(source->FBorders);
    SetCheckBoxes(source->FCheckBoxes);
    SetGroupHeight(source->FGroupHeight);
    // Values are copied into this view's own sub-groups. Taking over the pointers instead would
    // make two views free the same objects.
    FColumns->Assign(source->FColumns);
    FNodes->Assign(source->FNodes);
}
