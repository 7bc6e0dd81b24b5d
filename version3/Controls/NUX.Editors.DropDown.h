#pragma once
// Editors that open a list below themselves: the string combo box (editable
// with auto-completion, or a pure list), the image combo box and the check
// combo box, on one drop-down shell with a drop-down button and a popup form.
#include <functional>

#include "platform/classes/Strings.h"
#include "platform/vcl/ImgList.h"
#include "version3/Controls/NUX.Editors.h"
#include "version3/Controls/NUX.Forms.h"
#include "version3/Controls/NUX.ListView.h"

namespace v3 {

class TNUXCustomDropDown;

// A popup form class with the constructor CreateDropDownForm calls (the
// popup owner window and the control).
using TNUXDropDownFormClass = TNUXClassOf<TNUXCustomPopupForm, HWND, TComponent*>;

// Shows the pressed look while the popup is open.
class TNUXCustomDropDownButtonSubControl : public TNUXCustomButtonSubControl {
    DECLARE_CLASS(TNUXCustomDropDownButtonSubControl, TNUXCustomButtonSubControl)
public:
    explicit TNUXCustomDropDownButtonSubControl(TNUXCustomDropDown* ADropDown);
    TNUXButtonState GetState() override;

protected:
    // Frame state + 5 of the editor button style.
    void DrawBackground(TCanvas* ACanvas, const TRect& R) override;

private:
    TNUXCustomDropDown* FDropDown;
};

// The button of the combo boxes: the drop-down button's drawing.
class TNUXCustomComboBoxButtonSubControl : public TNUXCustomDropDownButtonSubControl {
    DECLARE_CLASS(TNUXCustomComboBoxButtonSubControl, TNUXCustomDropDownButtonSubControl)
public:
    using TNUXCustomDropDownButtonSubControl::TNUXCustomDropDownButtonSubControl;
};

class TNUXCustomDropDown : public TNUXCustomTextEdit {
    DECLARE_CLASS(TNUXCustomDropDown, TNUXCustomTextEdit)
public:
    explicit TNUXCustomDropDown(TComponent* AOwner);
    ~TNUXCustomDropDown() override;
    // Makes the drop-down button here, where CreateDropDownButton reaches
    // the subclass.
    void AfterConstruction() override;
    void BeforeDestruction() override;

protected:
    // Where a left press opens the popup: the text rectangle.
    virtual bool HitTestDropDownArea(const TPoint& P) { return PtInRect(TextRect(), P); }
    virtual TNUXCustomDropDownButtonSubControl* CreateDropDownButton();
    virtual void DoDropDown();
    virtual TNUXDropDownFormClass GetDropDownFormClass();
    virtual TNUXCustomPopupForm* CreateDropDownForm();

public:
    // Frees the popup.
    virtual void CloseDropDown();
    // Opens the popup when none is open and the control is enabled, after
    // OnDropDown; false otherwise.
    virtual bool DropDown();

    TCursor GetCursor(const TPoint& P) override;
    TNUXCustomPopupForm* DropDownForm() const { return FDropDownForm; }
    TNUXCustomDropDownButtonSubControl* DropDownButton() const { return FDropDownButton; }
    const TNotifyEvent& OnDropDown() const { return FOnDropDown; }
    void SetOnDropDown(const TNotifyEvent& e) { FOnDropDown = e; }

protected:
    bool CanCreateInnerEdit() override { return false; }
    void CalculateButtons(TRect& R) override;
    void DrawContent(TCanvas* ACanvas) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseLeave() override;
    void Dispatch(TMessage& Message) override;
    void CMEnabledChanged(TMessage& Message) override;

private:
    void ButtonClicked(TObject*) { DropDown(); }
    void PopupClosed(TObject*);

    TNUXCustomDropDownButtonSubControl* FDropDownButton = nullptr;
    TNUXCustomPopupForm* FDropDownForm = nullptr;
    // A popup was open when the press that closed it arrived.
    bool FPopupWasOpen = false;
    TNotifyEvent FOnDropDown;
};

class TNUXCustomComboBox : public TNUXCustomDropDown {
    DECLARE_CLASS(TNUXCustomComboBox, TNUXCustomDropDown)
public:
    static constexpr Integer MaxDropDownListSize = 25;

    explicit TNUXCustomComboBox(TComponent* AOwner);
    ~TNUXCustomComboBox() override;

    // Rows the list shows at most: 1..25.
    Integer DropDownListSize() const { return FDropDownListSize; }
    void SetDropDownListSize(Integer AValue);
    TNUXStyleScrollBar* StyleScrollBar() const { return FStyleScrollBar; }
    void SetStyleScrollBar(TNUXStyleScrollBar* AValue) { FStyleScrollBar->Assign(AValue); }
    TNUXStyleTable* StyleTable() const { return FStyleTable; }
    void SetStyleTable(TNUXStyleTable* AValue) { FStyleTable->Assign(AValue); }

protected:
    TNUXCustomDropDownButtonSubControl* CreateDropDownButton() override;
    // Filled and as high as its first DropDownListSize rows.
    TNUXCustomPopupForm* CreateDropDownForm() override;

private:
    Integer FDropDownListSize = 8;
    TNUXStyleScrollBar* FStyleScrollBar;
    TNUXStyleTable* FStyleTable;
};

// The popup of a combo box: a list view of its items, the list's items
// holding the combo item's index as their Tag.
class TNUXCustomComboBoxDropDownForm : public TNUXCustomPopupForm {
    DECLARE_CLASS(TNUXCustomComboBoxDropDownForm, TNUXCustomPopupForm)
public:
    // AOwner is the combo box.
    TNUXCustomComboBoxDropDownForm(HWND APopupOwner, TComponent* AOwner);
    // Then Populate.
    void AfterConstruction() override;

    // One list item per combo item, the one at the combo's selection focused.
    virtual void Populate(TNUXListView* AList) = 0;

    // From the top of the first row to the bottom of row
    // min(count, DropDownListSize), plus the borders; 0 without items.
    Integer ListHeight();
    TNUXCustomComboBox* ComboBox() const { return FComboBox; }
    TNUXListView* ListView() const { return static_cast<TNUXListView*>(Control()); }

protected:
    TClass GetControlClass() override { return TNUXListView::StaticClass(); }
    // The list's look and behaviour.
    void InitializePopup() override;
    // Under the list's update lock: AFill gives each list item its texts.
    void FillList(TNUXListView* AList, Integer ACount, Integer AFocused,
                  const std::function<void(TNUXListViewItem*, Integer)>& AFill);

private:
    TNUXCustomComboBox* FComboBox;
};

class TNUXBasicComboBox;

// Picks the focused item on a mouse release in the list and on Enter.
class TNUXBasicComboBoxDropDownForm : public TNUXCustomComboBoxDropDownForm {
    DECLARE_CLASS(TNUXBasicComboBoxDropDownForm, TNUXCustomComboBoxDropDownForm)
public:
    using TNUXCustomComboBoxDropDownForm::TNUXCustomComboBoxDropDownForm;
    TNUXBasicComboBox* BasicComboBox() const;

protected:
    void InitializePopup() override;
    // The focused item is scrolled into view.
    void DoShow() override;

private:
    void PickFocused();
    void ListMouseUp(TObject*, TMouseButton Button, TShiftState, Integer, Integer);
    void ListKeyDown(TObject*, Word& Key, TShiftState);
};

class TNUXBasicComboBox : public TNUXCustomComboBox {
    DECLARE_CLASS(TNUXBasicComboBox, TNUXCustomComboBox)
public:
    using TNUXCustomComboBox::TNUXCustomComboBox;

    // Sets ItemIndex and fires OnSelect when forced or when it differs.
    void SelectItem(Integer AIndex, bool AForce = false);

    Integer ItemIndex() const { return FItemIndex; }
    // Clamped to -1..count - 1; never fires OnSelect.
    void SetItemIndex(Integer AValue);
    const TNotifyEvent& OnSelect() const { return FOnSelect; }
    void SetOnSelect(const TNotifyEvent& e) { FOnSelect = e; }

    virtual Integer GetItemCount() = 0;

protected:
    virtual void DoSelect();
    virtual void ItemIndexChanged() {}

    // Up and Down step through the items.
    void KeyDown(Word& Key, TShiftState Shift) override;
    void Dispatch(TMessage& Message) override;

    Integer FItemIndex = -1;

private:
    TNotifyEvent FOnSelect;
};

DECLARE_ENUM(TNUXComboBoxMode, cbmEdit, cbmList)

class TNUXComboBox;

// Tells its combo box of every change and of the objects of deleted items.
class TNUXComboBoxStrings : public TStringList {
    DECLARE_CLASS(TNUXComboBoxStrings, TStringList)
public:
    explicit TNUXComboBoxStrings(TNUXComboBox* AComboBox) : FComboBox(AComboBox) {}
    void Delete(Integer Index) override;
    // Last item first.
    void Clear() override;

protected:
    void Changed() override;

private:
    TNUXComboBox* FComboBox;
};

using TNUXDeleteItemObjectEvent = TEvent<void(TObject* Sender, TObject* AObject)>;
using TNUXGetDisplayItemNameEvent = TEvent<void(TObject* Sender, Integer AIndex, UnicodeString& AName)>;

class TNUXComboBox : public TNUXBasicComboBox {
    DECLARE_CLASS(TNUXComboBox, TNUXBasicComboBox)
public:
    explicit TNUXComboBox(TComponent* AOwner);
    ~TNUXComboBox() override;

    void AddItem(const UnicodeString& AText, TObject* AObject);
    Integer IndexOfObject(TObject* AObject) const { return FItems->IndexOfObject(AObject); }
    bool HasSelection() const { return FItemIndex >= 0 && FItemIndex < FItems->Count(); }
    // Nil without a selection.
    TObject* SelectedObject() const { return HasSelection() ? FItems->Objects(FItemIndex) : nullptr; }

    // In list mode a text that is no item leaves Text empty.
    void SetText(const UnicodeString& AValue) override;
    // Item texts from "i[index]" of the section.
    void Localize(const UnicodeString& ASection) override;

    bool AutoComplete() const { return FAutoComplete; }
    void SetAutoComplete(bool AValue) { FAutoComplete = AValue; }
    TStrings* Items() const { return FItems; }
    void SetItems(TStrings* AValue) { FItems->Assign(AValue); }
    TNUXComboBoxMode Mode() const { return FMode; }
    void SetMode(TNUXComboBoxMode AValue);
    TNUXDeleteItemObjectEvent OnDeleteItemObject;
    TNUXGetDisplayItemNameEvent OnGetDisplayItemGroupName;
    TNUXGetDisplayItemNameEvent OnGetDisplayItemName;

protected:
    TNUXDropDownFormClass GetDropDownFormClass() override;
    virtual void DoDeleteItemObject(TObject* AObject);
    // ItemIndex follows Text's place in the items.
    virtual void SyncItemIndex();

    bool HitTestDropDownArea(const TPoint& P) override;
    bool CanCreateInnerEdit() override;
    TWinControl* CreateInnerEdit() override;
    Integer GetItemCount() override { return FItems->Count(); }
    void ItemIndexChanged() override;
    bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void CMEnabledChanged(TMessage& Message) override;

private:
    friend class TNUXComboBoxStrings;
    void InnerTextChanged(TObject*);
    void UpdateInnerEdit();

    bool FAutoComplete = true;
    TNUXComboBoxStrings* FItems;
    Word FLastKey = 0;
    TNUXComboBoxMode FMode = cbmEdit;
    Integer FUpdating = 0; // the recursion counter of Text writes
};

// Item texts through OnGetDisplayItemName, groups from
// OnGetDisplayItemGroupName; incremental search follows AutoComplete.
class TNUXComboBoxDropDownForm : public TNUXBasicComboBoxDropDownForm {
    DECLARE_CLASS(TNUXComboBoxDropDownForm, TNUXBasicComboBoxDropDownForm)
public:
    using TNUXBasicComboBoxDropDownForm::TNUXBasicComboBoxDropDownForm;
    void Populate(TNUXListView* AList) override;

protected:
    void InitializePopup() override;

private:
    TNUXComboBox* Combo() const { return static_cast<TNUXComboBox*>(ComboBox()); }
    bool GetGroupName(TObject*, TNUXListViewItem* AItem, UnicodeString& AName);
};

// --- Image combo box -----------------------------------------------------------------------------

class TNUXImageComboBoxItem : public TCollectionItem {
    DECLARE_CLASS(TNUXImageComboBoxItem, TCollectionItem)
public:
    using TCollectionItem::TCollectionItem;

    Integer ImageIndex() const { return FImageIndex; }
    void SetImageIndex(Integer AValue);
    // The lookup key (a language identifier, say).
    Integer Key() const { return FKey; }
    void SetKey(Integer AValue) { FKey = AValue; }
    Integer Tag() const { return FTag; }
    void SetTag(Integer AValue) { FTag = AValue; }
    const UnicodeString& Text() const { return FText; }
    void SetText(const UnicodeString& AValue);

private:
    Integer FImageIndex = -1;
    Integer FKey = 0;
    Integer FTag = 0;
    UnicodeString FText;
};

class TNUXImageComboBox;

class TNUXImageComboBoxItems : public TCollection {
    DECLARE_CLASS(TNUXImageComboBoxItems, TCollection)
public:
    explicit TNUXImageComboBoxItems(TNUXImageComboBox* AOwner);
    TNUXImageComboBoxItem* Add() { return static_cast<TNUXImageComboBoxItem*>(TCollection::Add()); }
    TNUXImageComboBoxItem* GetItem(Integer AIndex) const { return static_cast<TNUXImageComboBoxItem*>(Items(AIndex)); }
    // The first item with that key; nil when none.
    TNUXImageComboBoxItem* FindByKey(Integer AKey) const;

protected:
    TPersistent* GetOwner() const override;
    void Update(TCollectionItem* Item) override;

private:
    TNUXImageComboBox* FOwner;
};

class TNUXImageComboBox : public TNUXBasicComboBox {
    DECLARE_CLASS(TNUXImageComboBox, TNUXBasicComboBox)
public:
    explicit TNUXImageComboBox(TComponent* AOwner);
    ~TNUXImageComboBox() override;

    TCustomImageList* Images() const { return FImages; }
    void SetImages(TCustomImageList* AValue);
    TNUXImageComboBoxItems* Items() const { return FItems; }
    const TRect& ImageRect() const { return FImageRect; }

    Integer GetItemCount() override { return FItems->Count(); }

protected:
    TNUXDropDownFormClass GetDropDownFormClass() override;
    void CalculateContent(const TRect& R) override;
    void DrawContent(TCanvas* ACanvas) override;
    void ItemIndexChanged() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TNUXImageComboBoxItems;
    void ItemsChanged();
    void ImagesChanged(TObject*)
    {
        if (!IsDestroying(this))
            FullRefresh();
    }

    TCustomImageList* FImages = nullptr;
    TChangeLink* FImagesLink;
    TRect FImageRect;
    TNUXImageComboBoxItems* FItems;
};

// The items with their images, rows at least as high as an image plus 4.
class TNUXImageComboBoxDropDownForm : public TNUXBasicComboBoxDropDownForm {
    DECLARE_CLASS(TNUXImageComboBoxDropDownForm, TNUXBasicComboBoxDropDownForm)
public:
    using TNUXBasicComboBoxDropDownForm::TNUXBasicComboBoxDropDownForm;
    void Populate(TNUXListView* AList) override;

protected:
    void InitializePopup() override;

private:
    TNUXImageComboBox* Combo() const { return static_cast<TNUXImageComboBox*>(ComboBox()); }
};

// --- Check combo box -----------------------------------------------------------------------------

class TNUXCheckComboBoxItem : public TCollectionItem {
    DECLARE_CLASS(TNUXCheckComboBoxItem, TCollectionItem)
public:
    using TCollectionItem::TCollectionItem;

    bool Checked() const { return FChecked; }
    void SetChecked(bool AValue);
    Integer Tag() const { return FTag; }
    void SetTag(Integer AValue) { FTag = AValue; }
    const UnicodeString& Text() const { return FText; }
    void SetText(const UnicodeString& AValue);

private:
    bool FChecked = false;
    Integer FTag = 0;
    UnicodeString FText;
};

class TNUXCheckComboBox;

class TNUXCheckComboBoxItems : public TCollection {
    DECLARE_CLASS(TNUXCheckComboBoxItems, TCollection)
public:
    explicit TNUXCheckComboBoxItems(TNUXCheckComboBox* AOwner);
    TNUXCheckComboBoxItem* Add(const UnicodeString& AText, bool AChecked = false);
    TNUXCheckComboBoxItem* GetItem(Integer AIndex) const { return static_cast<TNUXCheckComboBoxItem*>(Items(AIndex)); }

protected:
    TPersistent* GetOwner() const override;
    void Update(TCollectionItem* Item) override;

private:
    TNUXCheckComboBox* FOwner;
};

class TNUXCheckComboBox : public TNUXCustomComboBox {
    DECLARE_CLASS(TNUXCheckComboBox, TNUXCustomComboBox)
public:
    explicit TNUXCheckComboBox(TComponent* AOwner);
    ~TNUXCheckComboBox() override;

    // Checks exactly the items named between ";" (case-sensitive).
    void SetText(const UnicodeString& AValue) override;
    TNUXCheckComboBoxItems* Items() const { return FItems; }
    TNUXStyleCheckBox* StyleCheckBox() const { return FStyleCheckBox; }
    void SetStyleCheckBox(TNUXStyleCheckBox* AValue) { FStyleCheckBox->Assign(AValue); }

protected:
    TNUXDropDownFormClass GetDropDownFormClass() override;

private:
    friend class TNUXCheckComboBoxItems;
    // Each checked item's text and ";", in collection order.
    void RebuildText();

    TNUXCheckComboBoxItems* FItems;
    TNUXStyleCheckBox* FStyleCheckBox;
};

// Check boxes in the list; every check change reaches the combo's items at
// once, so Text and OnChange follow while the popup is open.
class TNUXCheckComboBoxDropDownForm : public TNUXCustomComboBoxDropDownForm {
    DECLARE_CLASS(TNUXCheckComboBoxDropDownForm, TNUXCustomComboBoxDropDownForm)
public:
    using TNUXCustomComboBoxDropDownForm::TNUXCustomComboBoxDropDownForm;
    void Populate(TNUXListView* AList) override;

protected:
    void InitializePopup() override;

private:
    TNUXCheckComboBox* Combo() const { return static_cast<TNUXCheckComboBox*>(ComboBox()); }
    // A press on the row outside its check box toggles it too.
    void ListMouseDown(TObject*, TMouseButton Button, TShiftState, Integer X, Integer Y);
    void ListCheck(TObject*, TNUXListViewItem* AItem);
};

} // namespace v3
