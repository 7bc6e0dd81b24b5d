#pragma once
// The object inspector: the published properties of one component in a
// two-column tree list (name, value), nested objects and set elements as
// child rows, each row edited through its property editor in place or in
// the editor's dialog; an optional search box filters the rows.
#include <map>
#include <vector>

#include "NUX/Controls/NUX.UI.ObjectInspector.PropertyEditors.h"
#include "NUX/Controls/NUX.UI.TreeList.Options.h"
#include "NUX/Controls/NUX.UI.TreeList.h"
#include "NUX/Controls/NUX.UI.TreeList.SubClass.ViewInfo.h"

class TNUXIniFile;
class TNUXSearchEdit;
class TNUXObjectInspectorSubClass;

// A row that owns the property editor it shows.
class TNUXObjectInspectorNode : public TNUXTreeListStringNode {
    DECLARE_CLASS(TNUXObjectInspectorNode, TNUXTreeListStringNode)
public:
    using TNUXTreeListStringNode::TNUXTreeListStringNode;
    ~TNUXObjectInspectorNode() override;

    // Column 0: the editor's name after its last "."; column 1: its value.
    UnicodeString GetValue(Integer Index) override;
    Integer GetValuesCount() override;
    // Column 1 writes the editor's value; column 0 is ignored.
    void SetValue(Integer Index, const UnicodeString& S) override;

    // Opens the editor's dialog when it has one.
    void Edit();

    TNUXPropertyEditor* PropertyEditor() const { return FPropertyEditor; }
    // Owned from here on.
    void SetPropertyEditor(TNUXPropertyEditor* AEditor) { FPropertyEditor = AEditor; }
    TNUXObjectInspectorNode* ParentNode() const;

private:
    TNUXObjectInspectorSubClass* Inspector() const;

    TNUXPropertyEditor* FPropertyEditor = nullptr;
};

class TNUXObjectInspectorOptionsView : public TNUXTreeListCustomOptions {
    DECLARE_CLASS(TNUXObjectInspectorOptionsView, TNUXTreeListCustomOptions)
public:
    using TNUXTreeListCustomOptions::TNUXTreeListCustomOptions;
    void DoAssign(TPersistent* Source) override;

    bool HighlightNonStorableProperties() const { return FHighlightNonStorableProperties; }
    void SetHighlightNonStorableProperties(bool AValue);

private:
    bool FHighlightNonStorableProperties = true;
};

// The expanded rows per class of inspected object, as node paths.
class TNUXObjectInspectorExpandedNodes : public TObject {
    DECLARE_CLASS(TNUXObjectInspectorExpandedNodes, TObject)
public:
    explicit TNUXObjectInspectorExpandedNodes(TNUXObjectInspectorSubClass* ASubClass) : FSubClass(ASubClass) {}

    // The expanded rows of the current object replace those of its class.
    void Store();
    bool IsExpanded(TNUXTreeListNode* ANode);

private:
    std::map<TClass, std::vector<UnicodeString>> FPaths;
    TNUXObjectInspectorSubClass* FSubClass;
};

using TNUXObjectInspectorPropertyAddEvent =
    TEvent<void(TObject* Sender, TObject* AObject, const TPropInfo* APropInfo, bool& AAllow)>;
using TNUXObjectInspectorPropertyChangingEvent =
    TEvent<void(TObject* Sender, TObject* AObject, const TPropInfo* APropInfo, TNUXPropertyEditor* AProperty,
                const Variant& AValue, bool& AAllow)>;
using TNUXObjectInspectorPropertyChangedEvent =
    TEvent<void(TObject* Sender, TObject* AObject, const TPropInfo* APropInfo, TNUXPropertyEditor* AProperty)>;
using TNUXObjectInspectorPropertyGetGroupNameEvent =
    TEvent<void(TObject* Sender, TNUXTreeListNode* ANode, UnicodeString& AGroupName)>;

// A row with the "..." button of its editor's dialog while it is selected.
class TNUXObjectInspectorSubClassContentNodeCellViewInfo : public TNUXTreeListSubClassContentNodeCellViewInfo {
    DECLARE_CLASS(TNUXObjectInspectorSubClassContentNodeCellViewInfo, TNUXTreeListSubClassContentNodeCellViewInfo)
public:
    using TNUXTreeListSubClassContentNodeCellViewInfo::TNUXTreeListSubClassContentNodeCellViewInfo;
    void Calculate(Integer AWidth, Integer AHeight) override;
    using TNUXTreeListSubClassContentNodeCellViewInfo::Calculate;

    // Empty without a button.
    const TRect& ButtonRect() const { return FButtonRect; }

protected:
    void DoCalculateCellHitTest(const TPoint& P, const TPoint& AOrigin,
                                TNUXTreeListSubClassColumnViewInfo* AColumnViewInfo, const TRect& ATextRect,
                                const TRect& ACellRect, Integer ANaturalTextWidth, TNUXHitTestInfo* AInfo) override;
    // The last cell's text ends before the button.
    void GetCellTextExtends(TNUXTreeListSubClassColumnViewInfo* AColumnViewInfo, TRect& AMargins) override;
    void DrawCellContent(TCanvas* ACanvas, const TRect& ACellRect,
                         TNUXTreeListSubClassColumnViewInfo* AColumnViewInfo) override;
    void DoDraw(TCanvas* ACanvas) override;

private:
    TNUXObjectInspectorNode* InspectorNode() const;
    TRect FButtonRect;
};

class TNUXObjectInspectorSubClassContentViewInfo : public TNUXTreeListSubClassContentViewInfo {
    DECLARE_CLASS(TNUXObjectInspectorSubClassContentViewInfo, TNUXTreeListSubClassContentViewInfo)
public:
    using TNUXTreeListSubClassContentViewInfo::TNUXTreeListSubClassContentViewInfo;

protected:
    TNUXTreeListSubClassContentNodeCellViewInfo* CreateNodeViewInfo() override;
};

class TNUXObjectInspectorSubClassViewInfo : public TNUXTreeListSubClassViewInfo {
    DECLARE_CLASS(TNUXObjectInspectorSubClassViewInfo, TNUXTreeListSubClassViewInfo)
public:
    using TNUXTreeListSubClassViewInfo::TNUXTreeListSubClassViewInfo;

protected:
    TNUXTreeListSubClassContentViewInfo* CreateContentViewInfo() override;
};

// Enter and clicks open the value's in-place control or the dialog.
class TNUXObjectInspectorSubClassController : public TNUXTreeListSubClassController {
    DECLARE_CLASS(TNUXObjectInspectorSubClassController, TNUXTreeListSubClassController)
public:
    using TNUXTreeListSubClassController::TNUXTreeListSubClassController;

protected:
    void ProcessKeyDown(Word Key, TShiftState Shift) override;
    void ProcessMouseClick(TMouseButton Button, TShiftState Shift) override;
    void ProcessMouseDblClick(TMouseButton Button, TShiftState Shift) override;

private:
    TNUXObjectInspectorSubClass* Inspector() const;
    // In-place editing of the value; False when no control resulted.
    bool EditValue(TNUXTreeListNode* ANode);
};

// Writes the value, shows what the property then holds, and stays open after
// a mouse-driven apply while the tree list keeps the focus.
class TNUXObjectInspectorSubClassEditingController : public TNUXTreeListSubClassEditingController {
    DECLARE_CLASS(TNUXObjectInspectorSubClassEditingController, TNUXTreeListSubClassEditingController)
public:
    using TNUXTreeListSubClassEditingController::TNUXTreeListSubClassEditingController;

    bool Creating() const { return FCreating; }
    void SetCreating(bool AValue) { FCreating = AValue; }

protected:
    void EditApplyHandler(TObject* Sender) override;
    void EditKeyDownHandler(TObject* Sender, Word& Key, TShiftState Shift) override;

private:
    bool FCreating = false;
    bool FKeyboard = false;
};

class TNUXObjectInspectorSubClass : public TNUXTreeListSubClass, public virtual INUXObjectInspector {
    DECLARE_CLASS(TNUXObjectInspectorSubClass, TNUXTreeListSubClass)
public:
    // The hit flag of a row's "..." button.
    static constexpr Integer HitFlagButton = 9;

    explicit TNUXObjectInspectorSubClass(TComponent* AOwner);
    ~TNUXObjectInspectorSubClass() override;
    void AfterConstruction() override;
    // The expanded rows are stored before the object goes.
    void BeforeDestruction() override;

    // Rebuilds every row, then OnPopulated.
    void ReloadProperties();
    void ReloadData() override { ReloadProperties(); }
    // Group headers only when the rows fall into two groups or more.
    void RegroupProperties();
    // A "."-separated path of captions, ignoring case; nil when absent.
    TNUXObjectInspectorNode* FindItem(const UnicodeString& APath);
    void ExecutePropertyEditor(const UnicodeString& APath);

    // Writes through rows nest in a scope; a reload that a write made
    // necessary runs when the outermost scope ends, after the row's own code.
    template <class F>
    void Write(F&& AWrite)
    {
        ++FWriteDepth;
        try {
            AWrite();
        } catch (...) {
            --FWriteDepth;
            throw;
        }
        EndWrite();
    }
    // Counts the reloads, so that callers holding a row can tell it went.
    Integer ReloadCount() const { return FReloadCount; }

    // INUXObjectInspector.
    bool PropertyChanging(TNUXPropertyEditor* AProperty, const Variant& AValue) override;
    void PropertyChanged(TNUXPropertyEditor* AProperty) override;

    bool CreateInplaceEdit(const TNUXInplaceInfo& AParams, TComponent*& AEdit) override;
    void DoGetNodeClass(TNUXTreeListNodeClass& AClass) override;

    TNUXObjectInspectorNode* FocusedNode() const;
    TComponent* InspectedObject() const { return FInspectedObject; }
    void SetInspectedObject(TComponent* AValue);
    TNUXObjectInspectorOptionsView* InspectorOptionsView() const { return FInspectorOptionsView; }
    const UnicodeString& SearchString() const { return FSearchString; }
    void SetSearchString(const UnicodeString& AValue);
    TNUXObjectInspectorExpandedNodes* ExpandedNodes() const { return FExpandedNodes; }

    TNotifyEvent OnPopulated;
    TNUXObjectInspectorPropertyAddEvent OnPropertyAdd;
    TNUXObjectInspectorPropertyChangedEvent OnPropertyChanged;
    TNUXObjectInspectorPropertyChangingEvent OnPropertyChanging;
    TNUXObjectInspectorPropertyGetGroupNameEvent OnPropertyGetGroupName;

protected:
    TNUXCompoundControlSubClassController* CreateController() override;
    TNUXTreeListSubClassEditingController* CreateEditingController() override;
    TNUXCompoundControlSubClassCustomViewInfo* CreateViewInfo() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    // The tree list's node-group event: the row's category.
    void GetNodeGroup(TObject* Sender, TNUXTreeListNode* ANode, UnicodeString& AGroupName);
    // The "..." button of an in-place edit.
    void EditButtonClick(TObject* Sender);
    void LoadObjectProperties(TObject* AObject, TNUXTreeListNode* AParent);
    void LoadObjectProperty(TObject* AObject, const TPropInfo* AInfo, TNUXTreeListNode* AParent);
    TNUXObjectInspectorNode* AddNode(TNUXTreeListNode* AParent, TNUXPropertyEditor* AEditor);
    void FilterNodes(TNUXTreeListNode* AParent);
    // Whether a nested object a row reads through is another one now.
    bool NestedObjectsReplaced();
    // Leaves the outermost write: the pending reload.
    void EndWrite();

    TNUXObjectInspectorExpandedNodes* FExpandedNodes = nullptr;
    TComponent* FInspectedObject = nullptr;
    TNUXObjectInspectorOptionsView* FInspectorOptionsView = nullptr;
    UnicodeString FSearchString;
    Integer FReloadCount = 0;
    bool FReloadPending = false;
    Integer FWriteDepth = 0;
};

// The inner tree list.
class TNUXObjectInspectorControl : public TNUXCustomTreeList {
    DECLARE_CLASS(TNUXObjectInspectorControl, TNUXCustomTreeList)
public:
    using TNUXCustomTreeList::TNUXCustomTreeList;
    TNUXObjectInspectorSubClass* SubClass() const
    {
        return static_cast<TNUXObjectInspectorSubClass*>(TNUXCompoundControl::SubClass());
    }

    // Keys go to the inspector's OnKeyDown after the tree list's handling.
    TKeyEvent OnInspectorKeyDown;

protected:
    TNUXCompoundControlSubClass* CreateSubClass() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    // Enter opens a row's editor, so it stays with the tree list.
    void Dispatch(TMessage& Message) override;
};

class TNUXObjectInspector : public TNUXCustomControl {
    DECLARE_CLASS(TNUXObjectInspector, TNUXCustomControl)
public:
    explicit TNUXObjectInspector(TComponent* AOwner);

    void ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection, const UnicodeString& AItem);
    void ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection, const UnicodeString& AItem);
    TNUXObjectInspectorNode* FindItem(const UnicodeString& APath) { return SubClass()->FindItem(APath); }
    void ExecutePropertyEditor(const UnicodeString& APath) { SubClass()->ExecutePropertyEditor(APath); }
    using TNUXCustomControl::Localize;
    // Then SearchBoxTextHint from key "th" of the section.
    void Localize(const UnicodeString& ASection) override;
    void ReloadData() { SubClass()->ReloadProperties(); }

    TNUXBorders Borders() const;
    void SetBorders(TNUXBorders AValue);
    TComponent* InspectedObject() const { return SubClass()->InspectedObject(); }
    void SetInspectedObject(TComponent* AValue) { SubClass()->SetInspectedObject(AValue); }
    TNUXObjectInspectorOptionsView* OptionsView() const { return SubClass()->InspectorOptionsView(); }
    void SetOptionsView(TNUXObjectInspectorOptionsView* AValue) { OptionsView()->Assign(AValue); }
    bool SearchBox() const { return FSearchBox; }
    void SetSearchBox(bool AValue);
    UnicodeString SearchBoxTextHint() const;
    void SetSearchBoxTextHint(const UnicodeString& AValue);
    UnicodeString SearchString() const;
    void SetSearchString(const UnicodeString& AValue);
    TNUXObjectInspectorNode* FocusedNode() const { return SubClass()->FocusedNode(); }
    void SetFocusedNode(TNUXObjectInspectorNode* ANode) { SubClass()->SetFocusedNode(ANode); }

    const TKeyEvent& OnKeyDown() const { return FOnKeyDown; }
    void SetOnKeyDown(const TKeyEvent& e) { FOnKeyDown = e; }

    TNUXObjectInspectorControl* TreeList() const { return FTreeList; }
    TNUXSearchEdit* SearchEdit() const { return FSearchEdit; }
    TNUXObjectInspectorSubClass* SubClass() const { return FTreeList->SubClass(); }

protected:
    void Dispatch(TMessage& Message) override;

private:
    void TreeListKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void TreeListKeyPress(TObject* Sender, char16_t& Key);
    void TreeListKeyUp(TObject* Sender, Word& Key, TShiftState Shift);
    void TreeListMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    void TreeListMouseMove(TObject* Sender, TShiftState Shift, Integer X, Integer Y);
    void TreeListMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    void SearchEditChange(TObject* Sender);
    void SearchEditKeyDown(TObject* Sender, Word& Key, TShiftState Shift);

    bool FSearchBox = false;
    TNUXSearchEdit* FSearchEdit;
    TNUXObjectInspectorControl* FTreeList;
    TKeyEvent FOnKeyDown;
};
