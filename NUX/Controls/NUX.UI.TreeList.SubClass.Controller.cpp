// The input side of the tree-list engine: the controller (header, group and
// row clicks, wheel, column menu), its hit test, the drag-and-drop and hint
// controllers and the column menu that stays open.
#include "NUX/Controls/NUX.UI.TreeList.SubClass.h"

#include "NUX/Controls/NUX.UI.TreeList.SubClass.DragAndDrop.h"
#include "NUX/Controls/NUX.UI.TreeList.SubClass.ViewInfo.h"

IMPLEMENT_CLASS(TNUXTreeListSubClassHitTest)
IMPLEMENT_CLASS(TNUXTreeListSubClassDragAndDropController)
IMPLEMENT_CLASS(TNUXTreeListSubClassHintController)
IMPLEMENT_CLASS(TNUXTreeListColumnCustomizationPopup)
IMPLEMENT_CLASS(TNUXTreeListColumnCustomizationPopupWindow)
IMPLEMENT_CLASS(TNUXTreeListSubClassController)

namespace {

// Names of the extra values a hit test carries beside its hit object: a column stored directly,
// and the header view info that belongs to a hit row.
inline constexpr const char16_t* SHitDataColumn = u"Column";
inline constexpr const char16_t* SHitDataColumnViewInfo = u"ColumnViewInfo";

} // namespace

// --- Hit test -----------------------------------------------------------------------------

bool TNUXTreeListSubClassHitTest::HitAtColumn() const
{
    // The kind of place is read from the run-time type of the hit object. A null hit object makes
    // the cast null, so the answer is then false, and the same holds for the tests below.
    return dynamic_cast<TNUXTreeListSubClassColumnViewInfo*>(HitObject()) != nullptr;
}

bool TNUXTreeListSubClassHitTest::HitAtColumnBar() const
{
    return dynamic_cast<TNUXTreeListSubClassColumnBarViewInfo*>(HitObject()) != nullptr;
}

bool TNUXTreeListSubClassHitTest::HitAtContentArea() const
{
    return dynamic_cast<TNUXTreeListSubClassContentViewInfo*>(HitObject()) != nullptr;
}

TNUXTreeListGroup* TNUXTreeListSubClassHitTest::Group() const
{
    // Null over a row, even when the row lies in a group. A caller that needs the group there has
    // to go through the node.
    return dynamic_cast<TNUXTreeListGroup*>(HitObject());
}

TNUXTreeListNode* TNUXTreeListSubClassHitTest::Node() const
{
    return dynamic_cast<TNUXTreeListNode*>(HitObject());
}

TNUXTreeListColumn* TNUXTreeListSubClassHitTest::Column() const
{
    // A column stored with SetColumn wins. Without one the column comes from the header view info,
    // and the result is null when there is neither.
    if (auto* column = dynamic_cast<TNUXTreeListColumn*>(GetHitObjectData(SHitDataColumn)))
        return column;
    TNUXTreeListSubClassColumnViewInfo* viewInfo = ColumnViewInfo();
    return viewInfo ? viewInfo->Column() : nullptr;
}

void TNUXTreeListSubClassHitTest::SetColumn(TNUXTreeListColumn* Value)
{
    SetHitObjectData(SHitDataColumn, Value);
}

TNUXTreeListSubClassColumnViewInfo* TNUXTreeListSubClassHitTest::ColumnViewInfo() const
{
    // Over a row the hit object is the node itself, so the header above the hit cell has to come
    // from the extra data. Elsewhere the hit object may be the header.
    if (HitAtNode())
        return dynamic_cast<TNUXTreeListSubClassColumnViewInfo*>(GetHitObjectData(SHitDataColumnViewInfo));
    return dynamic_cast<TNUXTreeListSubClassColumnViewInfo*>(HitObject());
}

void TNUXTreeListSubClassHitTest::SetColumnViewInfo(TNUXTreeListSubClassColumnViewInfo* Value)
{
    // The value is read back only while a node is hit, so the hit object must be set to the node
    // before this call. Otherwise the call throws and stores nothing.
    if (!HitAtNode())
        throw EInvalidOperation(ClassName());
    SetHitObjectData(SHitDataColumnViewInfo, Value);
}

// --- Drag and drop ------------------------------------------------------------------------

TNUXTreeListSubClass* TNUXTreeListSubClassDragAndDropController::SubClass() const
{
    return static_cast<TNUXTreeListSubClass*>(FSubClass);
}

TNUXTreeListDropTargetViewInfo* TNUXTreeListSubClassDragAndDropController::DropTargetViewInfo() const
{
    // Without a content view info there is no indicator. UpdateDropInfo then still records the
    // target but paints nothing.
    TNUXTreeListSubClassContentViewInfo* content = SubClass()->ContentViewInfo();
    return content ? content->DropTargetViewInfo() : nullptr;
}

bool TNUXTreeListSubClassDragAndDropController::UpdateDropInfo(TObject* AObject, TNUXTreeListDropTargetInsertMode AMode)
{
    // False tells the caller that nothing moved. DoOver of the drop target depends on it: it
    // restarts the auto-expand delay only for a new target or mode, not on each mouse move.
    if (AObject == FDropTargetObject && AMode == FDropTargetObjectInsertMode)
        return false;
    TNUXTreeListDropTargetViewInfo* indicator = DropTargetViewInfo();
    // The indicator is invalidated twice: here while it still has its old place, and again after
    // Calculate has moved it. Without this first call the old mark could stay on the screen.
    if (indicator)
        indicator->Invalidate();
    FDropTargetObject = AObject;
    FDropTargetObjectInsertMode = AMode;
    if (indicator) {
        indicator->Calculate();
        indicator->Invalidate();
    }
    return true;
}

TNUXDropTarget* TNUXTreeListSubClassDragAndDropController::CreateDefaultDropTarget()
{
    // With the option off there is no default target and the result is null.
    if (!SubClass()->OptionsBehavior()->DropTarget())
        return nullptr;
    return New<TNUXTreeListSubClassDropTarget>(SubClass());
}

void TNUXTreeListSubClassDragAndDropController::ProcessChanges(TNUXCompoundControlChanges AChanges)
{
    inherited::ProcessChanges(AChanges);
    // A drag in progress keeps its drop target. Only when no drag is active does a change of the
    // setting drop the current one.
    if ((AChanges & tlcDropTarget) && !IsActive())
        SetDropTarget(nullptr);
}

// --- Hints --------------------------------------------------------------------------------

bool TNUXTreeListSubClassHintController::CanShowHint(TObject* AHintOwner, const TNUXHintData& AHintData)
{
    // The base decides first and its refusal stands. The cell hint option can only take away hints
    // whose owner is a node, so hints of other objects do not depend on it.
    const bool result = inherited::CanShowHint(AHintOwner, AHintData);
    if (result && dynamic_cast<TNUXTreeListNode*>(AHintOwner))
        return static_cast<TNUXTreeListSubClass*>(SubClass())->OptionsBehavior()->CellHints();
    return result;
}

// --- Column menu --------------------------------------------------------------------------

TNUXMenuPopupWindow* TNUXTreeListColumnCustomizationPopup::CreatePopupWindow()
{
    return New<TNUXTreeListColumnCustomizationPopupWindow>(this);
}

TClass TNUXTreeListColumnCustomizationPopupWindow::GetPopupClass()
{
    return StaticClass();
}

TNUXMenuClientItem* TNUXTreeListColumnCustomizationPopupWindow::DoItemClicked(TNUXMenuCustomControl* AControl)
{
    TNUXMenuClientItem* client = AControl->Client();
    // Entries without a menu item and entries that open a submenu keep the base behaviour. Only
    // plain items are run in place.
    if (!client || !client->MenuItem() || client->HasItems())
        return inherited::DoItemClicked(AControl);
    // The item runs at once and the menu stays open for the next one.
    client->MenuItem()->Click();
    // The click may have changed the check mark, and since the window stays open it has to be
    // painted again.
    Invalidate();
    return nullptr;
}

// --- Controller ---------------------------------------------------------------------------

TNUXTreeListSubClassController::TNUXTreeListSubClassController(TNUXTreeListSubClass* ASubClass)
    : TNUXCompoundControlSubClassController(ASubClass)
{
}

TNUXTreeListSubClassController::~TNUXTreeListSubClassController()
{
    // The menu items hold an event that points to this controller, so the menu must not outlive
    // it. It is built on first use and may still be null here.
    FreeAndNil(FColumnsOrderCustomizationMenu);
    FreeAndNil(FNavigationController);
}

void TNUXTreeListSubClassController::AfterConstruction()
{
    inherited::AfterConstruction();
    // Created after construction, because a virtual call made in a C++ constructor would not reach
    // the override of a descendant. Until this line has run the field is not usable, and
    // ObjectRemoving tests it for that reason.
    FNavigationController = CreateNavigationController();
}

TNUXTreeListSubClass* TNUXTreeListSubClassController::SubClass() const
{
    return static_cast<TNUXTreeListSubClass*>(FSubClass);
}

TNUXTreeListColumns* TNUXTreeListSubClassController::Columns() const
{
    return SubClass()->Columns();
}

TNUXTreeListSubClassContentViewInfo* TNUXTreeListSubClassController::ContentViewInfo() const
{
    return SubClass()->ContentViewInfo();
}

TNUXTreeListSubClassDragAndDropController* TNUXTreeListSubClassController::DragAndDropController() const
{
    return static_cast<TNUXTreeListSubClassDragAndDropController*>(FDragAndDropController);
}

TNUXTreeListSubClassEditingController* TNUXTreeListSubClassController::EditingController() const
{
    return SubClass()->EditingController();
}

TNUXTreeListSubClassHitTest* TNUXTreeListSubClassController::HitTest() const
{
    return static_cast<TNUXTreeListSubClassHitTest*>(FHitTest);
}

TNUXCompoundControlSubClassDragAndDropController* TNUXTreeListSubClassController::CreateDragAndDropController()
{
    return New<TNUXTreeListSubClassDragAndDropController>(SubClass());
}

TNUXCompoundControlSubClassHintController* TNUXTreeListSubClassController::CreateHintController()
{
    return New<TNUXTreeListSubClassHintController>(SubClass());
}

TNUXHitTestInfo* TNUXTreeListSubClassController::CreateHitTest()
{
    return New<TNUXTreeListSubClassHitTest>();
}

TNUXTreeListSubClassNavigationController* TNUXTreeListSubClassController::CreateNavigationController()
{
    return New<TNUXTreeListSubClassNavigationController>(SubClass());
}

TNUXPopupMenu* TNUXTreeListSubClassController::CreateColumnsOrderCustomizationMenu()
{
    return New<TNUXTreeListColumnCustomizationPopup>(SubClass());
}

void TNUXTreeListSubClassController::ObjectRemoving(TObject* AObject)
{
    // The controller keeps plain pointers to the hovered, pressed and hit objects. Each one that
    // equals the leaving object is cleared here, or the next mouse event would use a dead object.
    if (FHoveredObject == AObject)
        FHoveredObject = nullptr;
    if (FPressedObject == AObject)
        FPressedObject = nullptr;
    if (FHitTest && FHitTest->HitObject() == AObject)
        FHitTest->Reset();
    // The navigation controller holds references of its own and is told last. The test covers
    // calls made before it exists or after it is gone.
    if (FNavigationController)
        FNavigationController->ObjectRemoving(AObject);
}

bool TNUXTreeListSubClassController::WantSpecialKey(Word Key, TShiftState Shift)
{
    // Escape is claimed only while there is something to cancel, an open editor or a running
    // incremental search. At other times this method leaves the key unclaimed.
    return Key == VK_ESCAPE && (EditingController()->IsEditing() || FNavigationController->IncSearchIsActive());
}

void TNUXTreeListSubClassController::ScrollHorizontally(TScrollCode AScrollCode)
{
    ContentViewInfo()->ScrollHorizontally(AScrollCode);
}

void TNUXTreeListSubClassController::ScrollVertically(TScrollCode AScrollCode)
{
    ContentViewInfo()->ScrollVertically(AScrollCode);
}

// --- Keyboard and gestures ----------------------------------------------------------------

void TNUXTreeListSubClassController::ProcessGesture(const TGestureEventInfo& AEventInfo, bool& AHandled)
{
    FNavigationController->Gesture(AEventInfo, AHandled);
}

void TNUXTreeListSubClassController::ProcessKeyDown(Word Key, TShiftState Shift)
{
    // The base handles each key event first, then the navigation controller gets the same
    // arguments.
    inherited::ProcessKeyDown(Key, Shift);
    FNavigationController->KeyDown(Key, Shift);
}

void TNUXTreeListSubClassController::ProcessKeyPress(char16_t Key)
{
    inherited::ProcessKeyPress(Key);
    FNavigationController->KeyPress(Key);
}

void TNUXTreeListSubClassController::ProcessKeyUp(Word Key, TShiftState Shift)
{
    inherited::ProcessKeyUp(Key, Shift);
    FNavigationController->KeyUp(Key, Shift);
}

// --- Mouse --------------------------------------------------------------------------------

void TNUXTreeListSubClassController::ProcessMouseDown(TMouseButton Button, TShiftState Shift)
{
    inherited::ProcessMouseDown(Button, Shift);
    FNavigationController->MouseDown(Button, Shift);
}

void TNUXTreeListSubClassController::ProcessMouseUp(TMouseButton Button, TShiftState Shift)
{
    // The order is the reverse of the one for mouse down: navigation handles the release before
    // the base does.
    FNavigationController->MouseUp(Button, Shift);
    inherited::ProcessMouseUp(Button, Shift);
}

void TNUXTreeListSubClassController::ProcessMouseClick(TMouseButton Button, TShiftState Shift)
{
    // A click goes by what was hit: header first, then group, and the rest, rows included, goes to
    // the base. The hit test must already describe the point of the click.
    TNUXTreeListSubClassHitTest* hitTest = HitTest();
    if (hitTest->HitAtColumn())
        ProcessColumnClick(Button, Shift, hitTest->Column());
    else if (TNUXTreeListGroup* group = hitTest->Group())
        ProcessGroupClick(Button, Shift, group);
    else
        inherited::ProcessMouseClick(Button, Shift);
}

void TNUXTreeListSubClassController::ProcessColumnClick(TMouseButton Button, TShiftState Shift,
                                                        TNUXTreeListColumn* AColumn)
{
    if (Button != mbLeft)
        return;
    TNUXTreeListSubClassHitTest* hitTest = HitTest();
    // The check box is tested before the resize edge and before sorting, so a click on it never
    // sorts.
    if (hitTest->IsCheckable()) {
        TNUXTreeListNode* root = SubClass()->RootNode();
        // If the rows are all checked they become unchecked. From every other state, a mixed one
        // included, they become checked, so a second click then clears them.
        root->SetChildrenCheckState(root->ChildrenCheckState() == cbChecked ? cbUnchecked : cbChecked);
        return;
    }
    // A single click on the resize edge does nothing. A double click there fits the column width,
    // see ProcessMouseDblClick.
    if (hitTest->IsResizable())
        return;
    // DoColumnClick is asked first, so it runs even when sorting is disabled, and a true result
    // suppresses the sort. The second argument of SortBy is true for a plain click and false with
    // Ctrl held.
    if (!SubClass()->DoColumnClick(AColumn) && SubClass()->OptionsBehavior()->SortingMode() != tlsmDisabled)
        SubClass()->SortBy(AColumn, !Shift.Contains(ssCtrl));
}

void TNUXTreeListSubClassController::ProcessGroupClick(TMouseButton Button, TShiftState Shift,
                                                       TNUXTreeListGroup* AGroup)
{
    if (Button != mbLeft)
        return;
    TNUXTreeListSubClassHitTest* hitTest = HitTest();
    // The check box comes before the expand button. A click elsewhere on the group header changes
    // nothing here.
    if (hitTest->IsCheckable())
        ToggleChecked(AGroup);
    else if (hitTest->IsExpandable()) {
        // With Alt the clicked group sets the direction for the whole list: if it is open, all
        // groups are closed, whatever state each of them had.
        if (Shift.Contains(ssAlt))
            SubClass()->GroupList()->SetExpanded(!AGroup->Expanded());
        else
            ToggleExpanded(AGroup);
    }
}

void TNUXTreeListSubClassController::ToggleGroupExpanded(TNUXTreeListGroup* AGroup, TShiftState Shift)
{
    if (Shift.Contains(ssAlt)) {
        TNUXTreeListSubClass* subClass = SubClass();
        // The long operation encloses the update, and both are closed in reverse order on the
        // normal path and on the exception path. An unpaired Begin would leave the control locked.
        subClass->BeginLongOperation();
        subClass->BeginUpdate();
        try {
            subClass->GroupList()->SetExpanded(AGroup->Expanded());
        } catch (...) {
            subClass->EndUpdate();
            subClass->EndLongOperation();
            throw;
        }
        subClass->EndUpdate();
        subClass->EndLongOperation();
    } else
        AGroup->SetExpanded(!AGroup->Expanded());
    // When a click does not focus groups, focus goes to the first row of a group that is now open.
    // The test runs after the toggle, so a closed group moves no focus, and the count keeps First
    // from being asked of an empty list.
    if (!SubClass()->OptionsBehavior()->GroupsFocusOnClick() && AGroup->Expanded() && AGroup->Links()->Count() > 0)
        FNavigationController->SetFocusedObject(AGroup->Links()->First(), true, true);
}

void TNUXTreeListSubClassController::ProcessMouseDblClick(TMouseButton Button, TShiftState Shift)
{
    TNUXTreeListSubClassHitTest* hitTest = HitTest();
    if (Button != mbLeft) {
        inherited::ProcessMouseDblClick(Button, Shift);
        return;
    }
    if (hitTest->HitAtColumn()) {
        // On the resize edge the double click fits the column to its content. On the rest of the
        // header it counts as one more click, so two quick clicks reverse the sorting twice.
        if (hitTest->IsResizable()) {
            if (TNUXTreeListColumn* column = hitTest->Column())
                column->ApplyBestFit();
        } else
            ProcessColumnClick(Button, Shift, hitTest->Column());
        return;
    }
    if (TNUXTreeListGroup* group = hitTest->Group()) {
        // On a check box or expand button the second click of a pair acts like a single one, so
        // fast clicking toggles each time. On the rest of the header a double click opens or
        // closes the group.
        if (hitTest->HasAction())
            ProcessGroupClick(Button, Shift, group);
        else
            ToggleGroupExpanded(group, Shift);
        return;
    }
    TNUXTreeListNode* node = hitTest->Node();
    // Blank space, and rows hit on a part with an action of its own, are left to the base.
    if (!node || hitTest->HasAction()) {
        inherited::ProcessMouseDblClick(Button, Shift);
        return;
    }
    // An editor that really opened ends the handling. If the cell could not be edited, the double
    // click goes on to the event or the toggle below.
    if (SubClass()->OptionsBehavior()->EditingStartingMode() == esmOnDoubleClick) {
        SubClass()->StartEditing(node, hitTest->Column());
        if (EditingController()->IsEditing())
            return;
    }
    // An assigned event handler replaces the default of expanding or collapsing the node.
    if (SubClass()->OnNodeDblClicked())
        SubClass()->DoNodeDblClicked(node);
    else
        ToggleExpanded(node);
}

void TNUXTreeListSubClassController::ProcessMouseWheel(TNUXMouseWheelDirection ADirection, TShiftState AShift)
{
    Integer lines = TNUXMouseWheel::GetScrollLines(AShift);
    // Shift turns the wheel sideways, one line step at a time. The line count is then the one from
    // GetScrollLines, since the option below applies to vertical scrolling only.
    if (AShift.Contains(ssShift)) {
        for (Integer i = 0; i < lines; ++i)
            ContentViewInfo()->ScrollHorizontally(ADirection == mwdDown ? scLineDown : scLineUp);
        return;
    }
    // A positive option overrides that count. With the option at 5, one step down scrolls by 5 and
    // one step up by -5. Zero keeps the count as it was.
    if (SubClass()->OptionsBehavior()->MouseWheelScrollLines() > 0)
        lines = SubClass()->OptionsBehavior()->MouseWheelScrollLines();
    ContentViewInfo()->ScrollByLines(ADirection == mwdDown ? lines : -lines);
}

void TNUXTreeListSubClassController::ProcessContextPopup(bool& AHandled)
{
    inherited::ProcessContextPopup(AHandled);
    TNUXTreeListSubClassHitTest* hitTest = HitTest();
    // The base is asked first, and a popup it has handled is not replaced. The menu belongs to the
    // header area, on a header or on the empty bar beside it.
    if (!AHandled && SubClass()->OptionsCustomizing()->ColumnVisibility() &&
        (hitTest->HitAtColumn() || hitTest->HitAtColumnBar())) {
        ShowColumnsOrderCustomizationMenu(hitTest->HitPoint());
        AHandled = true;
    }
}

// --- Column menu --------------------------------------------------------------------------

void TNUXTreeListSubClassController::PopulateColumnsOrderCustomizationMenu()
{
    if (!FColumnsOrderCustomizationMenu)
        FColumnsOrderCustomizationMenu = CreateColumnsOrderCustomizationMenu();
    TNUXPopupMenu* menu = FColumnsOrderCustomizationMenu;
    // The menu object is kept between uses but its items are rebuilt each time, so captions, order
    // and check marks match the columns of the moment.
    menu->Items()->Clear();
    if (auto* style = dynamic_cast<TNUXStyle*>(menu->Style())) {
        style->Assign(SubClass()->StyleMenu());
        style->SetCollection(SubClass()->StyleMenu()->Collection());
    }
    // Items appear in drawing order but carry the column's Index, which the click handler uses to
    // find the column. A column with Index 4 that is drawn first is the first item and still
    // carries 4.
    TNUXTreeListColumnList* order = Columns()->DrawingItems();
    for (Integer i = 0; i < order->Count(); ++i) {
        TNUXTreeListColumn* column = order->Items(i);
        TMenuItem* item =
            AddMenuItem(menu->Items(), column->Caption(), column->Index(), 0,
                        TNotifyEvent(this, &TNUXTreeListSubClassController::ColumnsOrderCustomizationMenuClick));
        item->SetChecked(column->Visible());
        // With AutoCheck the item flips its mark before the click event runs, so the handler can
        // take Checked as the wanted visibility.
        item->SetAutoCheck(true);
    }
}

void TNUXTreeListSubClassController::ShowColumnsOrderCustomizationMenu(const TPoint& P)
{
    PopulateColumnsOrderCustomizationMenu();
    FColumnsOrderCustomizationMenu->Popup(SubClass()->ClientToScreen(P));
}

void TNUXTreeListSubClassController::ColumnsOrderCustomizationMenuClick(TObject* Sender)
{
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    // The menu can stay open over several clicks, so the stored index is checked against the
    // current columns before it is used.
    if (item && Columns()->IsValid(Integer(item->Tag())))
        Columns()->Items(Integer(item->Tag()))->SetVisible(item->Checked());
}
