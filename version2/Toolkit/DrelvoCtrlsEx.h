#pragma once
// ORVO2SE's combo box: a drop-down field over a list of items. In the
// editable style the field becomes a borderless edit while focused, which
// completes typed beginnings from the items. The extended button: a colour
// swatch that picks its colour in the colour dialog, or a button that shows
// a multi-line hint while held.
#include "platform/classes/Strings.h"
#include "version2/Toolkit/DrelvoBaseCtrls.h"
#include "version2/Toolkit/DrelvoButtons.h"
#include "version2/Toolkit/DrelvoEditors.h"
#include "version2/Toolkit/ORVOClasses.h"

namespace v2 {

class TDrelvoComboBox;

// Deleting and clearing first hand each attached object to the combo's
// OnDeleteItemObject; every change tells the combo before OnChange.
class TDrelvoComboBoxStrings : public TStringList {
    DECLARE_CLASS(TDrelvoComboBoxStrings, TStringList)
public:
    explicit TDrelvoComboBoxStrings(TDrelvoComboBox* AComboBox) : FComboBox(AComboBox) {}
    void Delete(Integer AIndex) override;
    // Item by item from the last.
    void Clear() override;

protected:
    void Changed() override;

private:
    TDrelvoComboBox* FComboBox;
};

enum TDrelvoComboBoxStyle : Byte { mscbsDropDownEdit, mscbsDropDownList };

using TDrelvoDeleteItemObjectEvent = TEvent<void(TObject* Sender, TObject* AObject)>;

class TDrelvoComboBox : public TDrelvoCustomDropDown, public virtual IMyInplaceControl {
    DECLARE_CLASS(TDrelvoComboBox, TDrelvoCustomDropDown)
public:
    explicit TDrelvoComboBox(TComponent* AOwner);
    ~TDrelvoComboBox() override;
    void BeforeDestruction() override;

    bool AutoComplete = true;
    Integer DropDownListSize() const { return FDropDownListSize; }
    // 1 to 25.
    void SetDropDownListSize(Integer AValue) { FDropDownListSize = std::clamp(AValue, 1, 25); }
    Integer ItemIndex() const { return FItemIndex; }
    void SetItemIndex(Integer AValue);
    TDrelvoComboBoxStrings* Items() const { return FItems; }
    TDrelvoComboBoxStyle Style() const { return FStyle; }
    void SetStyle(TDrelvoComboBoxStyle AValue);
    const UnicodeString& Text() const { return FText; }
    void SetText(const UnicodeString& AText) override;
    TDrelvoEdit* InnerEdit() const { return FEdit; }
    TNotifyEvent OnChange;
    TNotifyEvent OnSelect;
    TDrelvoDeleteItemObjectEvent OnDeleteItemObject;

    void AddItem(const UnicodeString& AText, TObject* AObject) { FItems->AddObject(AText, AObject); }
    bool HasSelection() const { return FItemIndex >= 0 && FItemIndex < FItems->Count(); }
    TObject* SelectedObject() const { return FItems->Objects(FItemIndex); }
    void SelectFromList(Integer AIndex);

    UnicodeString GetText() override { return FText; }
    void SetFocus() override { TDrelvoCustomDropDown::SetFocus(); }

    virtual void DoDeleteItemObject(TObject* AObject);
    virtual void ItemsChanged();

protected:
    virtual void DoSelect();
    virtual void TextChanged();
    TDrelvoCustomPopupForm* GetPopupClass() override;
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void WMSetFocus(TMessage& Message) override;
    void WMKillFocus(TMessage& Message) override;

private:
    void OpenEdit();
    void CloseEdit();
    void EditExit(TObject* Sender);
    void EditChange(TObject* Sender);
    void EditKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    bool Editing() const { return FEdit && FEdit->Focused(); }

    TDrelvoComboBoxStrings* FItems;
    Integer FDropDownListSize = 8;
    Integer FItemIndex = -1;
    TDrelvoComboBoxStyle FStyle = mscbsDropDownEdit;
    UnicodeString FText;
    TDrelvoEdit* FEdit = nullptr;
    Word FLastKey = 0;
    bool FCompleting = false;
    bool FInEditKey = false;
};

// The combo's list: one row per item, the combo's item focused; a later
// change of the focused row selects it in the combo and closes the popup.
class TDrelvoComboDropDownForm : public TDrelvoCustomPopupForm {
    DECLARE_CLASS(TDrelvoComboDropDownForm, TDrelvoCustomPopupForm)
public:
    explicit TDrelvoComboDropDownForm(TDrelvoComboBox* AComboBox);
    void AfterConstruction() override;

    TORVOVirtualListView* List() const { return static_cast<TORVOVirtualListView*>(Content()); }
    void PopupAt(TControl* AControl, Integer AAlignment) override;

protected:
    TControl* CreateContent() override { return New<TORVOVirtualListView>(this); }

private:
    void ListSelect(TObject* Sender, TORVOVirtualLVItem* AItem);

    TDrelvoComboBox* FComboBox;
};

DECLARE_ENUM(TDrelvoButtonExStyle, sbeCustom, sbeHelpHint, sbeColor)

class TDrelvoButtonEx;

// Its window belongs to the window of the button's parent.
class TDrelvoButtonExHintWindow : public TMyHintWindow {
    DECLARE_CLASS(TDrelvoButtonExHintWindow, TMyHintWindow)
public:
    explicit TDrelvoButtonExHintWindow(TDrelvoButtonEx* AButton);

protected:
    void CreateParams(TCreateParams& Params) override;

private:
    TDrelvoButtonEx* FButton;
};

class TDrelvoButtonEx : public TDrelvoButton {
    DECLARE_CLASS(TDrelvoButtonEx, TDrelvoButton)
public:
    explicit TDrelvoButtonEx(TComponent* AOwner);
    ~TDrelvoButtonEx() override;

    // Changes repaint.
    bool AutoTextSize() const { return FAutoTextSize; }
    void SetAutoTextSize(bool AValue);
    TDrelvoButtonExStyle ExStyle() const { return FExStyle; }
    void SetExStyle(TDrelvoButtonExStyle AValue);
    TORVOStringListW* HintItems() const { return FHintItems; }
    // Copies.
    void SetHintItems(TORVOStringListW* AValue) { FHintItems->Assign(AValue); }
    // While a help-hint button is held.
    TDrelvoButtonExHintWindow* HintWindow() const { return FHintWindow; }

    // The colour style picks Color in the colour dialog first; OnClick
    // follows, also after a cancel.
    void Click() override;
    void GetTextRect(TRect& ARect) override;
    // The colour style's swatch, without the arrow part.
    TRect SwatchRect();
    // The arrow part of a colour button wider than 50 pixels, else empty.
    TRect ArrowRect();

protected:
    void DrawGlyph(TCanvas* ACanvas) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

private:
    bool CaptionShown() const { return !Caption().empty() && !HideCaption(); }
    void ShowHelpHint();

    bool FAutoTextSize = true;
    TDrelvoButtonExStyle FExStyle = sbeCustom;
    TORVOStringListW* FHintItems;
    TDrelvoButtonExHintWindow* FHintWindow = nullptr;
};

} // namespace v2
