#pragma once
// The single-line edit: our own windowed text editor in place of a native
// edit window, a view over a single-line text-editing engine. One line of
// text with a caret, a selection (mouse drag and Shift+keys), clipboard
// cut/copy/paste, one step of undo, and typed text (IME text included)
// arriving as WM_CHAR. Every change of the text, typed or set, runs Change
// (OnChange).
#include "platform/vcl/Controls.h"
#include "platform/vcl/TextEditEngine.h"

class TCustomEdit : public TCustomControl, private ITextEditView {
    DECLARE_CLASS(TCustomEdit, TCustomControl)
public:
    explicit TCustomEdit(TComponent* AOwner);

    // The whole text is selected when the focus enters the edit from elsewhere
    // on its form, not when it comes back with the window's activation.
    bool AutoSelect() const { return FAutoSelect; }
    void SetAutoSelect(bool Value) { FAutoSelect = Value; }
    bool BorderStyleNone() const { return FBorderNone; }
    void SetBorderStyleNone(bool Value);
    Integer MaxLength() const { return FEngine.MaxLength(); }
    // 0 = no limit; text already longer stays.
    void SetMaxLength(Integer Value) { FEngine.SetMaxLength(Value); }
    char16_t PasswordChar() const { return FPasswordChar; }
    void SetPasswordChar(char16_t Value);
    bool ReadOnly() const { return FEngine.ReadOnly(); }
    void SetReadOnly(bool Value) { FEngine.SetReadOnly(Value); }
    const UnicodeString& TextHint() const { return FTextHint; }
    void SetTextHint(const UnicodeString& Value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);

    Integer SelStart() const;
    void SetSelStart(Integer Value);
    Integer SelLength() const;
    void SetSelLength(Integer Value);
    UnicodeString SelText() const { return FEngine.SelText(); }
    // Replaces the selection, as typing or pasting would (kept for undo).
    void SetSelText(const UnicodeString& Value) { FEngine.SetSelText(Value); }
    void SelectAll() { FEngine.SelectAll(); }
    void ClearSelection() { SetSelText(u""); }
    // A password is never put on the clipboard.
    void CopyToClipboard() override { FEngine.CopyToClipboard(); }
    void CutToClipboard() override { FEngine.CutToClipboard(); }
    void PasteFromClipboard() override { FEngine.PasteFromClipboard(); }
    bool CanUndo() const { return FEngine.CanUndo(); }
    void Undo() { FEngine.Undo(); }

    const TNotifyEvent& OnChange() const { return FOnChange; }
    void SetOnChange(const TNotifyEvent& e) { FOnChange = e; }

protected:
    // Caret, anchor and word moves as the engine has them.
    const TTextEditEngine& Engine() const { return FEngine; }
    virtual void Change();
    // The shown text: the password characters or the text itself.
    virtual UnicodeString DisplayText() const;
    // The caret index nearest to a client x.
    Integer CharFromX(Integer X);
    void SelectWordAt(Integer APosition);
    // Replaces characters [AStart, AStart + ALength) and puts the caret behind
    // the inserted text; keeps one undo step. False when MaxLength refused it.
    bool ReplaceText(Integer AStart, Integer ALength, const UnicodeString& AText)
    {
        return FEngine.Replace({AStart, 0}, {AStart + ALength, 0}, AText);
    }
    // Moves the caret; with AExtend the anchor stays (a selection grows).
    void MoveCaret(Integer APosition, bool AExtend) { FEngine.MoveCaret({APosition, 0}, AExtend); }
    // Editing keys of the edit itself (arrows, Home, End, Delete).
    virtual void EditKeyDown(Word& Key, TShiftState Shift);
    // A typed character: control characters edit, others are inserted.
    virtual void EditChar(char16_t Key);

    void CreateParams(TCreateParams& Params) override;
    void Paint() override;
    void Dispatch(TMessage& Message) override;
    void WMEraseBkgnd(TMessage& Message) override { Message.Result = 1; }
    void DoEnter() override;
    void WMSetFocus(TMessage& Message) override;
    void WMKillFocus(TMessage& Message) override;
    void WMKeyDown(TMessage& Message) override;
    void WMChar(TMessage& Message) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void CMTextChanged(TMessage& Message) override;
    void CMFontChanged(TMessage& Message) override;
    virtual void WMGetDlgCode(TMessage& Message);

private:
    Integer LineCount() const override { return 1; }
    UnicodeString Line(Integer) const override { return Text(); }
    void ReplaceLines(Integer, Integer, const std::vector<UnicodeString>& ALines) override;
    void SelectionChanged() override { UpdateCaret(); }
    void UpdateCaret();
    TRect TextArea() const;
    Integer TextLeft(const UnicodeString& AShown);
    Integer PrefixWidth(const UnicodeString& AShown, Integer ACount);

    TTextEditEngine FEngine{*this, false};
    TEditCaret FSystemCaret;
    TAlignment FAlignment = taLeftJustify;
    bool FAutoSelect = true;
    bool FBorderNone = false;
    char16_t FPasswordChar = 0;
    Integer FScrollX = 0;
    UnicodeString FTextHint;
    TNotifyEvent FOnChange;
};
