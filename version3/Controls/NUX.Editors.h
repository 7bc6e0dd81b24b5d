#pragma once
// The styled edits: a shell that paints the border, the background and the
// buttons at its right end, around a borderless platform edit (the inner
// edit) that does the caret, the selection and the typing.
#include "platform/vcl/StdCtrls.h"
#include "version3/Controls/NUX.Buttons.h"
#include "version3/Controls/NUX.Controls.h"
#include "version3/NUX/NUX.Styles.h"
#include "version3/NUX/NUX.Threading.Timers.h"

namespace v3 {

class TNUXCustomEdit;

// Posted to an edit to free its inner edit outside the caller's stack.
UINT NUXCloseInplaceMessage();

struct INUXButtonEdit : virtual INUXButtonOwner {
    DECLARE_INTERFACE(INUXButtonEdit, INUXButtonOwner, "{D16C5FE2-3CBE-49C0-8C5B-8587CA868890}")
    virtual TCustomControl* GetEditControl() = 0;
};

// --- Edit buttons ---------------------------------------------------------------------------

class TNUXEditButtonSubControl : public TNUXButtonSubControl {
    DECLARE_CLASS(TNUXEditButtonSubControl, TNUXButtonSubControl)
public:
    using TNUXButtonSubControl::TNUXButtonSubControl;

protected:
    // Hovering cancels the showing hint, so that the button's own is asked for.
    void StateChanged() override;
};

// Not one with version 4's: the width here is not scaled, and the caption shows only without an image.
class TNUXEditButton : public TCollectionItem {
    DECLARE_CLASS(TNUXEditButton, TCollectionItem)
public:
    explicit TNUXEditButton(TCollection* ACollection);
    ~TNUXEditButton() override;
    // Caption, Hint, ImageIndex, Visible and Width.
    void Assign(TPersistent* Source) override;

    // Takes its place at the right end of W and moves W.Right to its left.
    void Calculate(TRect& W, bool AEditEnabled);

    const UnicodeString& Caption() const { return FCaption; }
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
    void SubControlClick(TObject*);
    // The caption shows only without an image.
    void UpdateSubControlCaption();

    UnicodeString FCaption;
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

    TNUXEditButton* Add(const UnicodeString& ACaption = {});
    TNUXEditButton* GetItem(Integer AIndex) const { return static_cast<TNUXEditButton*>(Items(AIndex)); }
    // The button whose area holds P, or nullptr.
    TNUXEditButton* Find(const TPoint& P) const;
    INUXButtonEdit* Edit() const { return FEdit; }
    TPersistent* GetOwner() const override;

protected:
    void Update(TCollectionItem* Item) override;

private:
    INUXButtonEdit* FEdit;
};

// --- The shell ------------------------------------------------------------------------------

// Not one with version 4's: the inner edit here goes through a posted close message.
class TNUXCustomEdit : public TNUXCustomControl, public virtual INUXButtonEdit {
    DECLARE_CLASS(TNUXCustomEdit, TNUXCustomControl)
public:
    explicit TNUXCustomEdit(TComponent* AOwner);
    ~TNUXCustomEdit() override;
    void AfterConstruction() override;
    void BeforeDestruction() override;

    // The shell or its inner edit has the focus.
    bool Focused();
    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;

    // INUXButtonOwner, INUXButtonEdit.
    void InvalidateRect(const TRect& R) override { TNUXCustomControl::InvalidateRect(R); }
    void Update() override { TNUXCustomControl::Update(); }
    TFont* GetFont() override { return Font(); }
    TCustomImageList* GetImages() override { return FButtonsImages; }
    TNUXStyleButton* GetStyle() override { return GetStyleButton(); }
    // Calculate on the client rectangle, then repaint.
    void FullRefresh() override;
    TCustomControl* GetEditControl() override { return this; }
    // The hand over an enabled button.
    TCursor GetCursor(const TPoint& P) override;
    void MouseLeave() override;
    void ResourceChanged() override;
    void WndProc(TMessage& Message) override;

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
    TWinControl* InnerEdit() const { return FInnerEdit; }
    const TNotifyEvent& OnChange() const { return FOnChange; }
    void SetOnChange(const TNotifyEvent& e) { FOnChange = e; }

protected:
    virtual TNUXStyleButton* CreateStyleButton();
    virtual void PrepareCanvas(TCanvas* ACanvas);
    // OnChange unless loading, then a repaint.
    void Changed() override;
    virtual bool CanCreateInnerEdit() { return true; }
    virtual TWinControl* CreateInnerEdit() { return nullptr; }
    // Frees the inner edit through the close message.
    void DestroyInnerEdit();
    virtual void InitializeInnerEdit();
    virtual void UpdateInnerEditColors();
    virtual void CalculateInnerEditRect(TRect& R);
    virtual Integer GetTextHeight();
    virtual void Calculate(TRect R);
    virtual void CalculateAutoHeight(Integer& AHeight);
    virtual void CalculateButtons(TRect& R);
    virtual void CalculateContent(const TRect&) {}
    virtual void DrawContent(TCanvas*) {}
    virtual void DrawEditorBackground(TCanvas* ACanvas, const TRect& R);
    virtual TNUXStyleButton* GetStyleButton() { return FStyleButton; }

    void PositionInnerEdit();

    void CreateHandle() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void Paint() override;
    void WMSetFocus(TMessage& Message) override;
    void WMKillFocus(TMessage& Message) override;
    void CMEnabledChanged(TMessage& Message) override;
    void CMFontChanged(TMessage& Message) override;
    void CMHintShow(TMessage& Message) override;

    TWinControl* FInnerEdit = nullptr;

private:
    friend class TNUXInnerEdit;

    void FreeInnerEdit();
    void ButtonsImagesChanged(TObject*) { FullRefresh(); }
    void InnerEditEnter(TObject*);
    void InnerEditExit(TObject*);

    bool FAutoHeight = true;
    bool FBorders = true;
    TNUXEditButtons* FButtons = nullptr;
    TCustomImageList* FButtonsImages = nullptr;
    TChangeLink* FButtonsImagesLink = nullptr;
    TNUXStyleEditor* FStyle = nullptr;
    TNUXStyleButton* FStyleButton = nullptr;
    TNotifyEvent FOnChange;
};

// --- The inner edit ---------------------------------------------------------------------------

// Passes keys, mouse and focus on to its shell, its parent.
class TNUXInnerEdit : public TCustomEdit, public virtual INUXInnerControl {
    DECLARE_CLASS(TNUXInnerEdit, TCustomEdit)
public:
    explicit TNUXInnerEdit(TComponent* AOwner);

    TWinControl* GetShellControl() override { return Parent(); }
    // With AutoSize the height is that of "Qq" in the font.
    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
    bool NumbersOnly() const { return FNumbersOnly; }
    void SetNumbersOnly(bool AValue) { FNumbersOnly = AValue; }

    // Whether the numbers-only filter lets the character in at the caret:
    // digits, ".", the control characters (Backspace, Ctrl+A, C, V, X, Z)
    // and a leading minus (nothing above 255).
    bool AcceptsNumberChar(char16_t AKey) const;

protected:
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(char16_t& Key) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void Dispatch(TMessage& Message) override;
    void CMFontChanged(TMessage& Message) override;

    TNUXCustomEdit* Shell() const;

private:
    bool FNumbersOnly = false;
};

// --- Text edits ---------------------------------------------------------------------------------

class TNUXCustomTextEdit : public TNUXCustomEdit, public virtual INUXInplaceControl {
    DECLARE_CLASS(TNUXCustomTextEdit, TNUXCustomEdit)
public:
    explicit TNUXCustomTextEdit(TComponent* AOwner);

    // INUXInplaceControl.
    UnicodeString InplaceGetValue() override { return FText; }
    void InplaceSetFocus() override { SetFocus(); }
    void InplaceSetValue(const UnicodeString& AValue) override { SetText(AValue); }

    const UnicodeString& Text() const { return FText; }
    virtual void SetText(const UnicodeString& AValue);
    Integer MaxLength() const { return FMaxLength; }
    void SetMaxLength(Integer AValue);
    bool NumbersOnly() const { return FNumbersOnly; }
    void SetNumbersOnly(bool AValue);
    bool PasswordChar() const { return FPasswordChar; }
    void SetPasswordChar(bool AValue);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool AValue);
    const UnicodeString& TextHint() const { return FTextHint; }
    void SetTextHint(const UnicodeString& AValue);
    // Kept while there is no inner edit, applied to it once there is one.
    void SetSelection(Integer AStart, Integer ALength);
    TNUXInnerEdit* InnerTextEdit() const { return static_cast<TNUXInnerEdit*>(FInnerEdit); }
    const TRect& ContentRect() const { return FContentRect; }
    const TRect& TextRect() const { return FTextRect; }

protected:
    bool CanCreateInnerEdit() override { return !IsDesigning(this); }
    TWinControl* CreateInnerEdit() override;
    void InitializeInnerEdit() override;
    void CalculateInnerEditRect(TRect& R) override { R = FTextRect; }
    void CalculateContent(const TRect& R) override;
    // Numbers-only, MaxLength, ReadOnly, Text, TextHint and the mask.
    void PushSettings();
    void ApplySelection();

    void Loaded() override;
    void Paint() override;
    void WMSetFocus(TMessage& Message) override;

private:
    void InnerEditChanged(TObject*);

    TRect FContentRect;
    Integer FMaxLength = 0;
    bool FNumbersOnly = false;
    bool FPasswordChar = false;
    bool FPushing = false;
    bool FReadOnly = false;
    Integer FSelStart = 0;
    Integer FSelLength = 0;
    UnicodeString FText;
    UnicodeString FTextHint;
    TRect FTextRect;
};

class TNUXEdit;

// OnSearch of a search edit, once the text has rested for Delay.
class TNUXEditSearchMode : public TPersistent {
    DECLARE_CLASS(TNUXEditSearchMode, TPersistent)
public:
    explicit TNUXEditSearchMode(TNUXEdit* AEdit) : FEdit(AEdit) {}
    ~TNUXEditSearchMode() override;
    void Assign(TPersistent* Source) override;

    bool Active() const { return FActive; }
    void SetActive(bool AValue);
    // Milliseconds, 0 to 5000; 0 searches at once.
    Integer Delay() const { return FDelay; }
    void SetDelay(Integer AValue);

    void Cancel();
    // After a change of the text: OnSearch now, or after Delay.
    void Restart();

private:
    void TimerFired(TObject*);

    bool FActive = false;
    Integer FDelay = 500;
    TNUXEdit* FEdit;
    TNUXTimer* FTimer = nullptr;
};

class TNUXEdit : public TNUXCustomTextEdit {
    DECLARE_CLASS(TNUXEdit, TNUXCustomTextEdit)
public:
    explicit TNUXEdit(TComponent* AOwner);
    ~TNUXEdit() override;

    void SetText(const UnicodeString& AValue) override;

    TNUXEditSearchMode* SearchMode() const { return FSearchMode; }
    void SetSearchMode(TNUXEditSearchMode* AValue) { FSearchMode->Assign(AValue); }
    const TNotifyEvent& OnSearch() const { return FOnSearch; }
    void SetOnSearch(const TNotifyEvent& e) { FOnSearch = e; }

protected:
    void KeyDown(Word& Key, TShiftState Shift) override;
    void Dispatch(TMessage& Message) override;

private:
    friend class TNUXEditSearchMode;
    // Esc clears the text of an active search instead of reaching the dialog.
    bool EscClearsSearch() const;

    TNUXEditSearchMode* FSearchMode;
    TNotifyEvent FOnSearch;
};

} // namespace v3
