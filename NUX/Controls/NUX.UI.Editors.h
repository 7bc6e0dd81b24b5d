#pragma once
// The edit controls' base: TNUXCustomEdit draws a flat frame and background,
// lays out a row of edit buttons along its right edge and hosts at most one
// inner editor window that does the typing; TNUXCustomTextEdit keeps a
// one-line text, converts it through an input mask to a value and back and
// serves as the default in-place cell editor.
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "platform/rtl/Variant.h"
#include "platform/vcl/Mask.h"

DECLARE_ENUM(TNUXEditInputMask, eimText, eimInteger, eimFloat, eimDateAndTime)

class TNUXCustomEdit;
class TNUXEditButtons;

// --- Interfaces ------------------------------------------------------------------

struct INUXButtonEdit : virtual INUXButtonOwner {
    DECLARE_INTERFACE(INUXButtonEdit, INUXButtonOwner, "{D16C5FE2-3CBE-49C0-8C5B-8587CA868890}")
    virtual TNUXCustomEdit* GetEditControl() = 0;
};

// --- Styles --------------------------------------------------------------------------

class TNUXStyleEditor : public TNUXStyle {
    DECLARE_CLASS(TNUXStyleEditor, TNUXStyle)
public:
    explicit TNUXStyleEditor(TPersistent* AOwner) : TNUXStyle(AOwner) {}

    TColor GetContentColor(bool AEnabled) { return (AEnabled ? ColorContent() : ColorContentDisabled())->AsColor(); }
    TColor GetTextColor(bool AEnabled) { return (AEnabled ? ColorText() : ColorTextDisabled())->AsColor(); }

    TNUXResourceColor* ColorBorder() { return GetColor(0); }
    TNUXResourceColor* ColorContent() { return GetColor(1); }
    TNUXResourceColor* ColorContentDisabled() { return GetColor(2); }
    TNUXResourceColor* ColorText() { return GetColor(3); }
    TNUXResourceColor* ColorTextDisabled() { return GetColor(4); }

protected:
    void InitializeResources() override;
};

class TNUXStyleEditorButton : public TNUXStyleButton {
    DECLARE_CLASS(TNUXStyleEditorButton, TNUXStyleButton)
public:
    explicit TNUXStyleEditorButton(TPersistent* AOwner) : TNUXStyleButton(AOwner) {}

protected:
    void InitializeResources() override;
};

// --- Edit buttons ----------------------------------------------------------------------

class TNUXEditButtonSubControl : public TNUXButtonSubControl {
    DECLARE_CLASS(TNUXEditButtonSubControl, TNUXButtonSubControl)
public:
    using TNUXButtonSubControl::TNUXButtonSubControl;
    // The edit whose button this is, to place menus beside it.
    TWinControl* OwnerControl();

protected:
    // Hovering cancels the current hint, so the button's own is asked for.
    void StateChanged() override;
};

class TNUXEditButton : public TNUXCollectionItem {
    DECLARE_CLASS(TNUXEditButton, TNUXCollectionItem)
public:
    explicit TNUXEditButton(TCollection* ACollection);
    ~TNUXEditButton() override;
    // Caption, Hint, ImageIndex, Visible and Width; not Enabled.
    void Assign(TPersistent* Source) override;

    // Lays the button out at the right end of W and moves W.Right to its left.
    void Calculate(TRect& W);

    TNUXEditButtons* Collection() const;
    const UnicodeString& Caption() const { return FSubControl->Caption(); }
    void SetCaption(const UnicodeString& AValue);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool AValue);
    const UnicodeString& Hint() const { return FHint; }
    void SetHint(const UnicodeString& AValue) { FHint = AValue; }
    Integer ImageIndex() const { return FSubControl->ImageIndex(); }
    void SetImageIndex(Integer AValue);
    bool Visible() const { return FVisible; }
    void SetVisible(bool AValue);
    Integer Width() const { return FWidth; }
    void SetWidth(Integer AValue);
    TNUXEditButtonSubControl* SubControl() const { return FSubControl; }
    const TNotifyEvent& OnClick() const { return FOnClick; }
    void SetOnClick(const TNotifyEvent& e) { FOnClick = e; }

private:
    void SubControlClick(TObject* Sender);

    bool FEnabled = true;
    UnicodeString FHint;
    TNUXEditButtonSubControl* FSubControl;
    bool FVisible = true;
    Integer FWidth = 18;
    TNotifyEvent FOnClick;
};

class TNUXEditButtons : public TCollection {
    DECLARE_CLASS(TNUXEditButtons, TCollection)
public:
    explicit TNUXEditButtons(INUXButtonEdit* AEdit);

    TNUXEditButton* Add(const UnicodeString& ACaption);
    TNUXEditButton* GetItem(Integer AIndex) const { return static_cast<TNUXEditButton*>(Items(AIndex)); }
    // From the last button to the first, by the sub-control bounds.
    bool Find(const TPoint& P, TNUXEditButton*& AButton) const;
    TPersistent* GetOwner() const override;
    INUXButtonEdit* Edit() const { return FEdit; }

protected:
    void Update(TCollectionItem* Item) override;

private:
    INUXButtonEdit* FEdit;
};

// --- Edit base --------------------------------------------------------------------------

// Not one with version 3's: the inner editor here goes at once, not through a posted close message.
class TNUXCustomEdit : public TNUXCustomControl, public virtual INUXButtonEdit {
    DECLARE_CLASS(TNUXCustomEdit, TNUXCustomControl)
public:
    explicit TNUXCustomEdit(TComponent* AOwner);
    ~TNUXCustomEdit() override;
    void AfterConstruction() override;
    void BeforeDestruction() override;

    // The edit's window or its inner editor has the focus.
    bool Focused();
    // Recalculates (unless destroying) and invalidates.
    void FullRefresh() override;
    // Without the edit itself when its inner editor is listed.
    void GetTabOrderList(std::vector<TWinControl*>& List) override;
    using TNUXCustomControl::Localize;
    void Localize(const UnicodeString& ASection) override;
    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;

    // INUXButtonOwner, INUXButtonEdit.
    TNUXScaleFactor* GetScaleFactor() override { return ScaleFactor(); }
    void InvalidateRect(const TRect& R) override { TNUXCustomControl::InvalidateRect(R); }
    void Update() override { TNUXCustomControl::Update(); }
    TFont* GetFont() override { return Font(); }
    TCustomImageList* GetImages() override { return FButtonsImages; }
    TNUXStyleButton* GetStyle() override { return GetStyleButton(); }
    TNUXCustomEdit* GetEditControl() override { return this; }
    // The hand over an enabled button.
    TCursor GetCursor(const TPoint& P) override;

    bool AutoHeight() const { return FAutoHeight; }
    void SetAutoHeight(bool AValue);
    bool Borders() const { return FBorders; }
    void SetBorders(bool AValue);
    TNUXEditButtons* Buttons() const { return FButtons; }
    void SetButtons(TNUXEditButtons* AValue) { FButtons->Assign(AValue); }
    TCustomImageList* ButtonsImages() const { return FButtonsImages; }
    void SetButtonsImages(TCustomImageList* AValue);
    TNUXStyleEditor* Style() const { return FStyle; }
    void SetStyle(TNUXStyleEditor* AValue) { FStyle->Assign(AValue); }
    TNUXStyleButton* StyleButton() const { return FStyleButton; }
    void SetStyleButton(TNUXStyleButton* AValue) { FStyleButton->Assign(AValue); }
    TWinControl* InnerEditor() const { return FEditor; }
    const TNotifyEvent& OnChange() const { return FOnChange; }
    void SetOnChange(const TNotifyEvent& e) { FOnChange = e; }

protected:
    virtual TNUXStyleButton* CreateStyleButton();
    virtual void AssignTextDrawParams(TCanvas* ACanvas);
    // DoChange unless loading, then Invalidate.
    void Changed() override;
    virtual void DoChange();
    virtual void SetDefaultSize();
    virtual bool CanCreateInnerEditor();
    virtual TWinControl* CreateInnerEditor() { return nullptr; }
    virtual void InitializeInnerEditor();
    virtual void UpdateInnerEditorParams();
    virtual void GetInnerEditorBounds(TRect& R);
    virtual Integer GetFontHeight();
    virtual void Calculate(TRect R);
    virtual void CalculateAutoHeight(Integer& AHeight);
    virtual void CalculateButtons(TRect& R);
    virtual void CalculateContent(const TRect& R) {}
    virtual void DrawContent(TCanvas* ACanvas) {}
    virtual void DrawEditorBackground(TCanvas* ACanvas, const TRect& R);
    virtual TNUXStyleButton* GetStyleButton() { return FStyleButton; }

    void CreateInnerEditorIfNeeded();
    void DestroyInnerEditor();
    void UpdateInnerEditor();
    void UpdateInnerEditorBounds();
    // Calculate over the client rectangle, unless destroying.
    void Recalculate();
    // Height for AutoHeight, unless loading.
    void AdjustHeight();

    void CreateHandle() override;
    void DoEnter() override;
    void DoExit() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void Paint() override;
    void ResourceChanged(TNUXResource* AResource) override;
    void SetTargetDPI(Integer AValue) override;
    void CMEnabledChanged(TMessage& Message) override;
    void CMFontChanged(TMessage& Message) override;
    void CMHintShow(TMessage& Message) override;
    void CMMouseLeave(TMessage& Message) override;

    TWinControl* FEditor = nullptr;

private:
    // The inner editors hand their keys and mouse on to the edit's handlers.
    friend class TNUXInnerEdit;
    friend class TNUXInnerMemo;

    void ButtonsImagesChanged(TObject* Sender) { FullRefresh(); }
    void InnerEditorEnter(TObject* Sender);
    void InnerEditorExit(TObject* Sender);

    bool FAutoHeight = true;
    bool FBorders = true;
    TNUXEditButtons* FButtons = nullptr;
    TCustomImageList* FButtonsImages = nullptr;
    TChangeLink* FButtonsImagesLink = nullptr;
    TNUXStyleEditor* FStyle = nullptr;
    TNUXStyleButton* FStyleButton = nullptr;
    TNotifyEvent FOnChange;
};

// --- Inner edit -------------------------------------------------------------------------

// The masked edit inside a text edit: filters typed characters by the input
// mask, deletes words with Ctrl+Backspace and Ctrl+Delete and passes keys,
// mouse and focus on to the outer edit.
class TNUXInnerEdit : public TCustomMaskEdit, public virtual INUXInnerControl {
    DECLARE_CLASS(TNUXInnerEdit, TCustomMaskEdit)
public:
    explicit TNUXInnerEdit(TComponent* AOwner);

    TWinControl* GetOuterControl() override { return Parent(); }

    TNUXEditInputMask InputMask() const { return FInputMask; }
    void SetInputMask(TNUXEditInputMask AMask);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool AValue) override;
    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;

protected:
    // Whether the candidate text may stand under the input mask.
    virtual bool IsValidText(const UnicodeString& ACandidate);
    // Deletes the word before (-1) or after (+1) the caret.
    void DeleteWord(Integer ADirection);

    void EditChar(char16_t Key) override;
    void KeyPress(char16_t& Key) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void Dispatch(TMessage& Message) override;
    void CMFontChanged(TMessage& Message) override;

    // The outer edit, when the parent is one.
    TNUXCustomEdit* Outer() const;

    TNUXEditInputMask FInputMask = eimText;

private:

    bool FAutoSize = true;
};

// --- Text edit ----------------------------------------------------------------------------

class TNUXCustomTextEdit : public TNUXCustomEdit, public virtual INUXInplaceControl {
    DECLARE_CLASS(TNUXCustomTextEdit, TNUXCustomEdit)
public:
    explicit TNUXCustomTextEdit(TComponent* AOwner);

    // An in-place cell editor of any text-edit class, without owner.
    static TNUXCustomTextEdit* CreateInplace(TClass AClass, const TNUXInplaceInfo& AParams);
    template <class T>
    static T* CreateInplace(const TNUXInplaceInfo& AParams)
    {
        return static_cast<T*>(CreateInplace(T::StaticClass(), AParams));
    }

    // INUXInplaceControl.
    UnicodeString InplaceGetValue() override { return GetValue().AsString(); }
    bool InplaceIsFocused() override { return Focused(); }
    void InplaceSetFocus() override;
    void InplaceSetValue(const UnicodeString& AValue) override { SetValue(AValue); }

    using TNUXCustomEdit::Localize;
    void Localize(const UnicodeString& ASection) override;

    const UnicodeString& Text() const { return FText; }
    void SetText(const UnicodeString& AValue);
    Variant GetValue();
    void SetValue(const Variant& AValue);

    bool Inplace() const { return FInplace; }
    TNUXEditInputMask InputMask() const { return FInputMask; }
    void SetInputMask(TNUXEditInputMask AValue);
    Integer MaxLength() const { return FMaxLength; }
    void SetMaxLength(Integer AValue);
    bool PasswordChar() const { return FPasswordChar; }
    void SetPasswordChar(bool AValue);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool AValue);
    const UnicodeString& TextHint() const { return FTextHint; }
    void SetTextHint(const UnicodeString& AValue);
    TNUXInnerEdit* InnerEdit() const { return static_cast<TNUXInnerEdit*>(FEditor); }
    Integer SelStart();
    void SetSelStart(Integer AValue);
    Integer SelLength();
    void SetSelLength(Integer AValue);
    UnicodeString SelText();
    void SetSelText(const UnicodeString& AValue);
    void SelectAll();
    const TRect& FocusRect() const { return FFocusRect; }
    const TRect& TextRect() const { return FTextRect; }

protected:
    virtual void SetTextCore(const UnicodeString& AText) { FText = AText; }
    virtual void TextToValue(const UnicodeString& AText, Variant& AValue);
    virtual void ValueToText(const Variant& AValue, UnicodeString& AText);
    // In-place set-up after construction: no borders nor auto height, the
    // parameters' events, parent and bounds.
    virtual void InitializeInplace(const TNUXInplaceInfo& AParams);

    bool CanCreateInnerEditor() override;
    TWinControl* CreateInnerEditor() override;
    void UpdateInnerEditorParams() override;
    void GetInnerEditorBounds(TRect& R) override { R = FTextRect; }
    void CalculateContent(const TRect& R) override;
    void SetDefaultSize() override;
    void Loaded() override;
    void Paint() override;
    void Dispatch(TMessage& Message) override;
    void WMSetFocus(TMessage& Message) override;
    void WMKillFocus(TMessage& Message) override;
    // The text typed into the inner editor.
    void InnerEditorChanged(TObject* Sender);

    bool FInplace = false;
    TNUXEditInputMask FInputMask = eimText;
    Integer FMaxLength = 0;
    bool FPasswordChar = false;
    bool FReadOnly = false;
    TRect FFocusRect;
    UnicodeString FText;
    Integer FTextChangeLockCount = 0;
    UnicodeString FTextHint;
    TRect FTextRect;
};

// The date-time settings of eimDateAndTime: "yyyy.MM.dd hh:mm:ss".
const TFormatSettings& NUXEditDateTimeSettings();
inline constexpr const char16_t* NUXEditDateTimeFormat = u"yyyy.MM.dd hh:mm:ss";
