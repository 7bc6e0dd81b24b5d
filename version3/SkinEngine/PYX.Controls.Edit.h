#pragma once
// The skinned single-line edit: no window of its own, so it keeps its text,
// caret and selection itself and draws them onto the scene's canvas.
#include "version3/NUX/NUX.Threading.Timers.h"
#include "version3/SkinEngine/PYX.Controls.h"

namespace v3 {

class TPYXEdit : public TPYXControl {
    DECLARE_CLASS(TPYXEdit, TPYXControl)
public:
    // The selection's first character and length are 16-bit quantities to
    // the skin's scripts, so the text never grows beyond what they address.
    static constexpr Integer MaxTextLength = 65535;

    explicit TPYXEdit(TComponent* AOwner);
    ~TPYXEdit() override;

    void BoundsChanged() override;
    void Changed(TPYXControlChangeSet AChanges) override;
    void DrawContent(TCanvas* ACanvas) override;
    void FontChanged() override;
    void KeyPress(WideChar& AKey) override;
    void KeyDown(Word& AKey, TShiftState AShift) override;
    void WantSpecialKey(Word AKey, TShiftState AShift, bool& AWant) override;
    void MouseDown(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y) override;
    void MouseMove(TShiftState AShift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y) override;

    // Slots after the control's, in their order.
    virtual void DrawCaret(TCanvas* ACanvas);
    virtual void DrawSelection(TCanvas* ACanvas);
    virtual void DrawSelectedText(TCanvas* ACanvas);
    virtual void DrawText(TCanvas* ACanvas);
    virtual void TextChanged() {}
    // Shown instead of the text while the edit has no focus.
    virtual void GetPlaceholderText(UnicodeString& AText) { AText.clear(); }

    // The last EndUpdate lays out and repaints what changed meanwhile.
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();

    const UnicodeString& Text() const { return FText; }
    // Cut to MaxTextLength; moving nothing but the caret back inside.
    void SetText(const UnicodeString& AValue);
    // The selection (or nothing, at the caret) replaced by as much of AText
    // as the length cap leaves room for; the number of characters put in.
    Integer ReplaceSelection(const UnicodeString& AText);
    // Characters before the caret, 0..length; drops the selection.
    Integer CaretPos() const { return FCaretPos; }
    void SetCaretPos(Integer AValue);
    // 1-based, 1..length + 1.
    Integer SelStart() const { return FSelStart; }
    void SetSelStart(Integer AValue);
    Integer SelLength() const { return FSelLength; }
    void SetSelLength(Integer AValue);
    UnicodeString SelText() const { return FText.substr(FSelStart - 1, FSelLength); }
    void SelectAll();
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    // The caret position a point in control coordinates stands for; with
    // AClamp the point is first moved inside the text's box. -1 outside it.
    Integer CharIndexAt(Integer X, Integer Y, bool AClamp);
    // From a caret position, over delimiters and then over a word;
    // ADirection < 0 goes left.
    Integer FindWordBoundary(Integer AIndex, Integer ADirection) const;

    bool CaretVisible() const { return FCaretVisible; }
    bool Selecting() const { return FSelecting; }
    Integer TextHeight() const { return FTextHeight; }
    const TRect& DisplayRect() const { return FDisplayRect; }
    const TRect& TextRect() const { return FTextRect; }
    const TRect& CaretRect() const { return FCaretRect; }
    const TRect& SelRect() const { return FSelRect; }
    const TRect& SelTextRect() const { return FSelTextRect; }

    TColor Color() const { return FColor; }
    void SetColor(TColor AValue) { SetColorOf(FColor, AValue); }
    TColor SelectionColor() const { return FSelectionColor; }
    void SetSelectionColor(TColor AValue) { SetColorOf(FSelectionColor, AValue); }
    TColor SelectionTextColor() const { return FSelectionTextColor; }
    void SetSelectionTextColor(TColor AValue) { SetColorOf(FSelectionTextColor, AValue); }
    TAlignment TextAlign() const { return FTextAlign; }
    void SetTextAlign(TAlignment AValue);

private:
    void SetColorOf(TColor& AField, TColor AValue);
    void UpdateLayout();
    void CaretTimerEvent(TObject*);
    Integer TextWidth(std::u16string_view AText) const;
    // Deletes [AFrom, ATo) and leaves the caret at AFrom.
    void DeleteRange(Integer AFrom, Integer ATo);
    void DeleteSelection();
    // Replaces the selection and puts the caret after what went in.
    void InsertText(const UnicodeString& AText);
    void MoveCaret(Integer APosition, bool AExtend);
    void SetSelection(Integer AFrom, Integer ATo);

    UnicodeString FText;
    Integer FCaretPos = 0;
    // Held wider than the 16 bits they are to scripts: the place after a
    // 65,535-character text is 65,536.
    Integer FSelStart = 1;
    Integer FSelLength = 0;
    Integer FShiftAnchor = 0;
    Integer FSelAnchor = 0;
    bool FSelecting = false;
    bool FCaretVisible = false;
    TNUXTimer* FCaretTimer;
    Integer FTextHeight = 0;
    bool FNeedsLayout = true;
    Integer FUpdateCount = 0;
    TRect FDisplayRect{}, FTextRect{}, FCaretRect{}, FSelRect{}, FSelTextRect{};
    TColor FColor = clBtnFace;
    TColor FSelectionColor = clHighlight;
    TColor FSelectionTextColor = clHighlightText;
    TAlignment FTextAlign = taLeftJustify;
};

} // namespace v3
