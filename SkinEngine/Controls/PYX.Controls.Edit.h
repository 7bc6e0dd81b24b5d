#pragma once
// The skin's single-line text editor, drawn by the skin engine itself, and
// the quick-search box that hands its text, with a delay, to the search
// service of its "Action" pin and offers "Cancel", "Focused" and "Text".
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/UI/NUX.UI.PopupMenu.h"
#include "SkinEngine/Controls/PYX.Controls.h"

// Registers the search edit.
extern const TUnit PYXControlsEditUnit;

class TPYXCustomEdit : public TPYXControl, public virtual IPYXHandlersFocus {
    DECLARE_CLASS(TPYXCustomEdit, TPYXControl)
public:
    explicit TPYXCustomEdit(TComponent* AOwner);
    ~TPYXCustomEdit() override;

    void BoundsChanged() override;
    using TPYXControl::ResourceChanged;
    void ResourceChanged(TObject* AResource) override;
    void BeginUpdate() override;
    void EndUpdate() override;
    void Changed(TPYXControlChanges AChanges) override;
    void DrawContent(TCanvas* ACanvas) override;
    void FocusChanged() override;
    bool HasPopupMenu(TMouseButton AButton) override { return AButton == mbRight; }
    void ShowContextMenu(TMouseButton AButton, const TPoint& P) override;
    void KeyChar(char16_t& AKey) override;
    void KeyDown(Word& AKey, TShiftState AShift) override;
    void WantSpecialKey(Word AKey, TShiftState AShift, bool& AWant) override;
    void MouseDown(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y) override;
    void MouseMove(TShiftState AShift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y) override;

    void SelectAll();
    bool CanCopyToClipboard() const { return FSelLength > 0; }
    bool CanPasteFromClipboard();
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    // The edit's own menu, made on first use and filled again each time.
    TNUXPopupMenu* BuildContextMenu();
    // The character position under a client point, the point clamped into
    // the text; -1 for an empty text.
    Integer CharIndexAt(TPoint P);

    // The scene controller's focus reaches the edit here.
    bool Focused() const { return FFocused; }
    void SetFocused(bool AValue);

    const UnicodeString& Text() const { return FText; }
    void SetText(const UnicodeString& AValue);
    Integer CaretPos() const { return FCaretPos; }
    // Clamped to the text; collapses the selection.
    void SetCaretPos(Integer AValue);
    // 1-based; equal to the caret + 1 without a selection.
    Integer SelStart() const { return FSelStart; }
    Integer SelLength() const { return FSelLength; }
    UnicodeString SelText() const { return FText.substr(size_t(FSelStart - 1), size_t(FSelLength)); }
    void SetSelection(Integer AStart, Integer ALength);
    bool CaretVisible() const { return FCaretVisible; }
    const TRect& CaretRect() const { return FCaretRect; }
    const TRect& TextRect() const { return FTextRect; }
    TNUXTimer* CaretTimer() const { return FCaretTimer; }

    TPYXFont* Font() const { return TPYXControl::Font(); }
    void SetFont(TPYXFont* AValue) { TPYXControl::SetFont(AValue); }
    TNUXResourceColor* HintTextColor() const { return FHintTextColor; }
    void SetHintTextColor(TNUXResourceColor* AValue) { FHintTextColor->Assign(AValue); }
    TNUXResourceColor* SelectionColor() const { return FSelectionColor; }
    void SetSelectionColor(TNUXResourceColor* AValue) { FSelectionColor->Assign(AValue); }
    TNUXResourceColor* SelectionTextColor() const { return FSelectionTextColor; }
    void SetSelectionTextColor(TNUXResourceColor* AValue) { FSelectionTextColor->Assign(AValue); }
    TAlignment TextAlign() const { return FTextAlign; }
    void SetTextAlign(TAlignment AValue);

protected:
    virtual void DrawCaret(HDC DC);
    virtual void DrawSelection(HDC DC);
    virtual void DrawSelectionText(HDC DC);
    virtual void DrawText(HDC DC);
    virtual void TextChanged() {}
    virtual UnicodeString GetTextHint() { return {}; }

private:
    // The selection (or nothing) replaced by AValue; the caret after it.
    void ReplaceSelection(const UnicodeString& AValue);
    void DeleteRange(Integer AFrom, Integer ATo);
    void MoveCaret(Integer AValue, TShiftState AShift);
    Integer WordStepLeft(Integer APos) const;
    Integer WordStepRight(Integer APos) const;
    void Calculate();
    Integer TextWidth(std::u16string_view AText);
    void MeasureRowHeight();
    void CaretTimerHandler(TObject*);
    void MenuCutClick(TObject*) { CutToClipboard(); }
    void MenuCopyClick(TObject*) { CopyToClipboard(); }
    void MenuPasteClick(TObject*) { PasteFromClipboard(); }

    UnicodeString FText;
    Integer FCaretPos = 0;
    // 32-bit: pasted and bound texts may be longer than 65535 characters.
    Integer FSelStart = 1;
    Integer FSelLength = 0;
    Integer FSelectionPin = 0;
    bool FCaretVisible = true;
    bool FFocused = false;
    TNUXTimer* FCaretTimer = nullptr;
    TRect FCaretRect{}, FTextArea{}, FTextRect{}, FSelection{}, FSelectionText{};
    Integer FTextRowHeight = 0;
    bool FMousePressed = false;
    Integer FPressedCaretIndex = 0;
    TNUXPopupMenu* FPopupMenu = nullptr;
    Integer FUpdateCount = 0;
    bool FHasChanges = false;
    TNUXResourceColor* FHintTextColor;
    TNUXResourceColor* FSelectionColor;
    TNUXResourceColor* FSelectionTextColor;
    TAlignment FTextAlign = taLeftJustify;
};

class TPYXSearchEdit : public TPYXCustomEdit, public virtual IPYXBindingClientSearchEdit {
    DECLARE_CLASS(TPYXSearchEdit, TPYXCustomEdit)
public:
    explicit TPYXSearchEdit(TComponent* AOwner);
    ~TPYXSearchEdit() override;
    void AfterConstruction() override;
    // IPYXBindingProvider is answered by the edit's own provider.
    HRESULT QueryInterface(const TGUID& AIID, void** AObj) override;

    void FocusChanged() override;
    void KeyDown(Word& AKey, TShiftState AShift) override;

    // IPYXBindingClientSearchEdit.
    void GetText(UnicodeString& AText) override { AText = Text(); }
    bool IsFocused() override { return Focused(); }
    // Without a scene controller the edit takes the focus itself.
    bool Focus() override;
    void SelectAll() override { TPYXCustomEdit::SelectAll(); }
    void SetText(const UnicodeString& AText) override { TPYXCustomEdit::SetText(AText); }

    TPYXBindingProvider* Provider() const { return FHelper; }
    IPYXBindingServiceSearchEdit* Service() const { return FService.Get(); }
    void SetService(IPYXBindingServiceSearchEdit* AValue) { FService = AValue; }
    TNUXTimer* DelayTimer() const { return FDelayTimer; }

protected:
    TPYXBindings* CreateBindings() override;
    void TextChanged() override;
    UnicodeString GetTextHint() override;

private:
    void DelayTimerHandler(TObject*);

    TPYXBindingProvider* FHelper = nullptr;
    TComPtr<IPYXBindingServiceSearchEdit> FService;
    TNUXTimer* FDelayTimer = nullptr;
};

class TPYXSearchEditBindigns : public TPYXBindings {
    DECLARE_CLASS(TPYXSearchEditBindigns, TPYXBindings)
public:
    using TPYXBindings::TPYXBindings;
    void RefreshPin(const UnicodeString& APinName) override;
    void FreeCachedServices() override;
    void ServicesInitialize() override;
};
