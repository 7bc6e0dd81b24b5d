#pragma once
// The combo boxes: a drop-down edit whose popup is a flat tree list of the
// items and which keeps an item index. OnSelect reports only the user's
// choices (and SetItemIndexWithNotify); OnChange every change of the text.
#include "NUX/Controls/NUX.UI.Editors.DropDown.h"
#include "NUX/Controls/NUX.UI.TreeList.h"
#include "NUX/UI/NUX.UI.ScrollBar.h"

class TNUXComboBox;
class TNUXStyleTreeList;

class TNUXCustomComboBoxButtonSubControl : public TNUXCustomDropDownButtonSubControl {
    DECLARE_CLASS(TNUXCustomComboBoxButtonSubControl, TNUXCustomDropDownButtonSubControl)
public:
    using TNUXCustomDropDownButtonSubControl::TNUXCustomDropDownButtonSubControl;
};

class TNUXCustomComboBox : public TNUXCustomDropDown {
    DECLARE_CLASS(TNUXCustomComboBox, TNUXCustomDropDown)
public:
    explicit TNUXCustomComboBox(TComponent* AOwner);
    ~TNUXCustomComboBox() override;

    // Rows the popup shows, 1..25.
    Integer DropDownListSize() const { return FDropDownListSize; }
    void SetDropDownListSize(Integer AValue);
    TNUXStyleScrollBox* StyleScrollBox() const { return FStyleScrollBox; }
    void SetStyleScrollBox(TNUXStyleScrollBox* AValue) { FStyleScrollBox->Assign(AValue); }
    TNUXStyleTreeList* StyleTable() const { return FStyleTable; }
    void SetStyleTable(TNUXStyleTreeList* AValue);

protected:
    TNUXCustomDropDownButtonSubControl* CreateButtonSubControl() override;
    TNUXStyleButton* CreateStyleButton() override;
    // F4 alone or Alt+Down opens the popup.
    void KeyDown(Word& Key, TShiftState Shift) override;
    void SetTargetDPI(Integer AValue) override;

private:
    Integer FDropDownListSize = 8;
    TNUXStyleScrollBox* FStyleScrollBox;
    TNUXStyleTreeList* FStyleTable;
};

class TNUXBasicComboBox : public TNUXCustomComboBox {
    DECLARE_CLASS(TNUXBasicComboBox, TNUXCustomComboBox)
public:
    using TNUXCustomComboBox::TNUXCustomComboBox;

    Integer Count() { return GetCount(); }
    Integer ItemIndex() const { return FItemIndex; }
    // Clamped to -1..Count-1; never OnSelect.
    void SetItemIndex(Integer AValue);
    // OnSelect when the index changed, or always with AForceNotify.
    void SetItemIndexWithNotify(Integer AItemIndex, bool AForceNotify);
    const TNotifyEvent& OnSelect() const { return FOnSelect; }
    void SetOnSelect(const TNotifyEvent& e) { FOnSelect = e; }

protected:
    virtual void DoSelect();
    virtual Integer GetCount() = 0;
    virtual void ItemIndexChanged();

    // An in-place editor applies its value on a choice.
    void InitializeInplace(const TNUXInplaceInfo& AParams) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos) override;
    void Dispatch(TMessage& Message) override;

    Integer FItemIndex = -1;

private:
    TNotifyEvent FOnSelect;
};

DECLARE_ENUM(TNUXComboBoxMode, cbmEdit, cbmList)

using TNUXComboBoxCustomDrawItemEvent =
    TEvent<void(TObject* Sender, TCanvas* ACanvas, const TRect& R, Integer AIndex, bool& AHandled)>;
using TNUXComboBoxDeleteItemObjectEvent = TEvent<void(TObject* Sender, TObject* AObject)>;
using TNUXComboBoxGetDisplayTextEvent = TEvent<void(TObject* Sender, Integer AIndex, UnicodeString& AText)>;

// The items of a combo box: every change outside an update first brings the
// combo box's index in line with its text; removed objects are reported.
class TNUXComboBoxStrings : public TStringList {
    DECLARE_CLASS(TNUXComboBoxStrings, TStringList)
public:
    explicit TNUXComboBoxStrings(TNUXComboBox* AComboBox) : FComboBox(AComboBox) {}

    // The objects are reported from the last item to the first.
    void Clear() override;
    void Delete(Integer Index) override;
    // The first item starting with exactly AText; -1 for an empty AText.
    Integer FindItemBeginsWith(const UnicodeString& AText) const;

    TNUXComboBox* ComboBox() const { return FComboBox; }

protected:
    void Changed() override;

private:
    void ReportObject(Integer Index);

    TNUXComboBox* FComboBox;
};

class TNUXComboBox : public TNUXBasicComboBox {
    DECLARE_CLASS(TNUXComboBox, TNUXBasicComboBox)
public:
    explicit TNUXComboBox(TComponent* AOwner);
    ~TNUXComboBox() override;

    void AddItem(const UnicodeString& S, TObject* AObject) { FItems->AddObject(S, AObject); }
    bool HasSelection() { return FItemIndex >= 0 && FItemIndex < Count(); }
    // Case-insensitive.
    Integer IndexOf(const UnicodeString& S) const { return FItems->IndexOf(S); }
    Integer IndexOfObject(TObject* AObject) const { return FItems->IndexOfObject(AObject); }
    TObject* SelectedObject() { return HasSelection() ? FItems->Objects(FItemIndex) : nullptr; }
    Variant Value() { return GetValue(); }
    using TNUXBasicComboBox::Localize;
    // The items from keys "i[n]" of the section, keeping the index.
    void Localize(const UnicodeString& ASection) override;

    bool AutoComplete() const { return FAutoComplete; }
    void SetAutoComplete(bool AValue) { FAutoComplete = AValue; }
    TNUXComboBoxStrings* Items() const { return FItems; }
    void SetItems(TNUXComboBoxStrings* AValue) { FItems->Assign(AValue); }
    TNUXComboBoxMode Mode() const { return FMode; }
    void SetMode(TNUXComboBoxMode AValue);

    const TNUXComboBoxCustomDrawItemEvent& OnCustomDrawItem() const { return FOnCustomDrawItem; }
    void SetOnCustomDrawItem(const TNUXComboBoxCustomDrawItemEvent& e) { FOnCustomDrawItem = e; }
    const TNUXComboBoxDeleteItemObjectEvent& OnDeleteItemObject() const { return FOnDeleteItemObject; }
    void SetOnDeleteItemObject(const TNUXComboBoxDeleteItemObjectEvent& e) { FOnDeleteItemObject = e; }
    const TNUXComboBoxGetDisplayTextEvent& OnGetDisplayItemName() const { return FOnGetDisplayItemName; }
    void SetOnGetDisplayItemName(const TNUXComboBoxGetDisplayTextEvent& e) { FOnGetDisplayItemName = e; }
    const TNUXComboBoxGetDisplayTextEvent& OnGetDisplayItemGroupName() const { return FOnGetDisplayItemGroupName; }
    void SetOnGetDisplayItemGroupName(const TNUXComboBoxGetDisplayTextEvent& e) { FOnGetDisplayItemGroupName = e; }

protected:
    friend class TNUXComboBoxStrings;
    friend class TNUXComboBoxDropDownForm;

    virtual void DoDeleteItemObject(TObject* AObject);
    virtual void DoCustomDrawItem(TCanvas* ACanvas, const TRect& R, Integer AIndex, bool& AHandled);
    virtual void DoGetDisplayItemName(Integer AIndex, UnicodeString& AText);
    virtual void DoGetDisplayItemGroupName(Integer AIndex, UnicodeString& AText);
    virtual void SyncItemIndexWithText();

    Integer GetCount() override { return FItems->Count(); }
    void ItemIndexChanged() override;
    void SetTextCore(const UnicodeString& AText) override;
    bool CanCreateInnerEditor() override;
    TWinControl* CreateInnerEditor() override;
    TClass GetDropDownFormClass() override;
    // Only in list mode: in edit mode a click goes to the inner editor.
    bool IsDropDownHotSpot(Integer X, Integer Y) override
    {
        return FMode == cbmList && TNUXCustomDropDown::IsDropDownHotSpot(X, Y);
    }
    void InitializeInplace(const TNUXInplaceInfo& AParams) override;
    // Remembers the key for the auto-completion.
    void KeyDown(Word& Key, TShiftState Shift) override;

private:
    // Typing completes the text with the first item that starts with it.
    void InnerEditChanged(TObject* Sender);

    bool FAutoComplete = true;
    Word FAutoCompletionLastKey = 0;
    TNUXComboBoxStrings* FItems;
    TNUXComboBoxMode FMode = cbmEdit;
    TNUXComboBoxCustomDrawItemEvent FOnCustomDrawItem;
    TNUXComboBoxDeleteItemObjectEvent FOnDeleteItemObject;
    TNUXComboBoxGetDisplayTextEvent FOnGetDisplayItemName;
    TNUXComboBoxGetDisplayTextEvent FOnGetDisplayItemGroupName;
};

// --- Popup forms ------------------------------------------------------------------------

// Hosts a flat tree list of the owner's items; every node carries its item's
// index in Tag.
class TNUXCustomComboBoxDropDownForm : public TNUXCustomPopupForm {
    DECLARE_CLASS(TNUXCustomComboBoxDropDownForm, TNUXCustomPopupForm)
public:
    // EInvalidCast unless the owner is a combo box.
    explicit TNUXCustomComboBoxDropDownForm(TComponent* AOwner);
    void AfterConstruction() override;

    TNUXCustomComboBox* Owner() const { return FOwner; }
    TNUXTreeList* Control() const { return static_cast<TNUXTreeList*>(TNUXCustomPopupForm::Control()); }
    // Exactly min(items, DropDownListSize) rows and the list's borders; 0
    // without items.
    Integer CalculateHeight();

protected:
    virtual void ItemClicked(TNUXTreeListSubClassHitTest* AHitTest) {}
    virtual void PopulateList(TNUXTreeList* ATreeList) {}

    TClass GetControlClass() override { return TNUXTreeList::StaticClass(); }
    void InitializePopup() override;

    TObject* FCapturedObject = nullptr;

private:
    TObject* HitObjectAt(Integer X, Integer Y);
    void ListMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    void ListMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);

    TNUXCustomComboBox* FOwner;
};

// A click on a row or Enter chooses it and closes the popup.
class TNUXBasicComboBoxDropDownForm : public TNUXCustomComboBoxDropDownForm {
    DECLARE_CLASS(TNUXBasicComboBoxDropDownForm, TNUXCustomComboBoxDropDownForm)
public:
    using TNUXCustomComboBoxDropDownForm::TNUXCustomComboBoxDropDownForm;
    void AfterConstruction() override;

    // Focuses the row of that item index.
    void FocusItem(Integer AItemIndex);
    // The focused row's item through SetItemIndexWithNotify, then closes.
    void ApplySelection();

protected:
    void ItemClicked(TNUXTreeListSubClassHitTest* AHitTest) override;
    void InitializePopup() override;
    void DoShow() override;

private:
    void ListKeyUp(TObject* Sender, Word& Key, TShiftState Shift);
};

class TNUXComboBoxDropDownForm : public TNUXBasicComboBoxDropDownForm {
    DECLARE_CLASS(TNUXComboBoxDropDownForm, TNUXBasicComboBoxDropDownForm)
public:
    using TNUXBasicComboBoxDropDownForm::TNUXBasicComboBoxDropDownForm;

protected:
    void PopulateList(TNUXTreeList* ATreeList) override;

private:
    TNUXComboBox* ComboBox() const { return static_cast<TNUXComboBox*>(Owner()); }
    void GetNodeGroup(TObject* Sender, TNUXTreeListNode* ANode, UnicodeString& AGroupName);
    void CustomDrawNode(TObject* Sender, TCanvas* ACanvas, const TRect& R, TNUXTreeListNode* ANode, bool& AHandled);
};
