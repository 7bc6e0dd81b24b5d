#pragma once
// The single-line edit: our own windowed text editor in place of a native
// edit window. One line of text with a caret, a selection (mouse drag and
// Shift+keys), clipboard cut/copy/paste, one step of undo, and typed text
// (IME text included) arriving as WM_CHAR. Every change of the text, typed
// or set, runs Change (OnChange).
#include "platform/vcl/Controls.h"

class TCustomEdit : public TCustomControl {
    DECLARE_CLASS(TCustomEdit, TCustomControl)
public:
    explicit TCustomEdit(TComponent* AOwner);

    bool AutoSelect() const { return FAutoSelect; }
    void SetAutoSelect(bool Value) { FAutoSelect = Value; }
    bool BorderStyleNone() const { return FBorderNone; }
    void SetBorderStyleNone(bool Value);
    Integer MaxLength() const { return FMaxLength; }
    // 0 = no limit; text already longer stays.
    void SetMaxLength(Integer Value) { FMaxLength = Value < 0 ? 0 : Value; }
    char16_t PasswordChar() const { return FPasswordChar; }
    void SetPasswordChar(char16_t Value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    const UnicodeString& TextHint() const { return FTextHint; }
    void SetTextHint(const UnicodeString& Value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);

    Integer SelStart() const;
    void SetSelStart(Integer Value);
    Integer SelLength() const;
    void SetSelLength(Integer Value);
    UnicodeString SelText() const;
    // Replaces the selection, as typing or pasting would (kept for undo).
    void SetSelText(const UnicodeString& Value);
    void SelectAll();
    void ClearSelection() { SetSelText(u""); }
    void CopyToClipboard();
    void CutToClipboard();
    virtual void PasteFromClipboard();
    bool CanUndo() const { return FCanUndo; }
    void Undo();

    const TNotifyEvent& OnChange() const { return FOnChange; }
    void SetOnChange(const TNotifyEvent& e) { FOnChange = e; }

protected:
    virtual void Change();
    // The shown text: the password characters or the text itself.
    virtual UnicodeString DisplayText() const;
    // The caret index nearest to a client x.
    Integer CharFromX(Integer X);
    // Replaces characters [AStart, AStart + ALength) and puts the caret behind
    // the inserted text; keeps one undo step. False when MaxLength refused it.
    bool ReplaceText(Integer AStart, Integer ALength, const UnicodeString& AText);
    // Moves the caret; with AExtend the anchor stays (a selection grows).
    void MoveCaret(Integer APosition, bool AExtend);
    // Editing keys of the edit itself (arrows, Home, End, Delete).
    virtual void EditKeyDown(Word& Key, TShiftState Shift);
    // A typed character: control characters edit, others are inserted.
    virtual void EditChar(char16_t Key);

    void CreateParams(TCreateParams& Params) override;
    void Paint() override;
    void Dispatch(TMessage& Message) override;
    void WMEraseBkgnd(TMessage& Message) override { Message.Result = 1; }
    void WMSetFocus(TMessage& Message) override;
    void WMKillFocus(TMessage& Message) override;
    void WMKeyDown(TMessage& Message) override;
    void WMChar(TMessage& Message) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void DblClick() override;
    void CMTextChanged(TMessage& Message) override;
    void CMFontChanged(TMessage& Message) override;
    virtual void WMGetDlgCode(TMessage& Message);

    Integer FAnchor = 0;
    Integer FCaret = 0;

private:
    void UpdateCaret();
    TRect TextArea() const;
    Integer TextLeft(const UnicodeString& AShown);
    Integer PrefixWidth(const UnicodeString& AShown, Integer ACount);

    TAlignment FAlignment = taLeftJustify;
    bool FAutoSelect = true;
    bool FBorderNone = false;
    bool FCanUndo = false;
    bool FCaretCreated = false;
    bool FInternalChange = false;
    Integer FMaxLength = 0;
    char16_t FPasswordChar = 0;
    bool FReadOnly = false;
    Integer FScrollX = 0;
    UnicodeString FTextHint;
    UnicodeString FUndoText;
    Integer FUndoCaret = 0;
    TNotifyEvent FOnChange;
};
