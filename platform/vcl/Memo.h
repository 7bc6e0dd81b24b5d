#pragma once
// The multi-line edit: our own windowed editor of a list of lines, a view
// over a multi-line text-editing engine (the one under the single-line
// edit), with a caret and a selection across lines, Enter for line breaks,
// clipboard and undo like the single-line edit and a scroll state of its own
// (vertical in rows, horizontal in pixels) that it keeps whether or not bars
// are shown. Lines are never wrapped; long lines scroll sideways.
#include "platform/classes/Strings.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/TextEditEngine.h"

// Prefixed "sst": the shift state already names ssHorizontal.
DECLARE_ENUM(TScrollStyle, sstNone, sstHorizontal, sstVertical, sstBoth)

class TCustomMemo : public TCustomControl, private ITextEditView {
    DECLARE_CLASS(TCustomMemo, TCustomControl)
public:
    explicit TCustomMemo(TComponent* AOwner);
    ~TCustomMemo() override;

    TStrings* Lines() const { return FLines; }
    void SetLines(TStrings* Value) { FLines->Assign(Value); }
    // The lines as one text, lines ending with CR LF.
    UnicodeString Text() const { return FLines->Text(); }
    void SetText(const UnicodeString& Value) { FLines->SetText(Value); }
    bool BorderStyleNone() const { return FBorderNone; }
    void SetBorderStyleNone(bool Value);
    // 0 = no limit, counted with two characters per line break.
    Integer MaxLength() const { return FEngine.MaxLength(); }
    void SetMaxLength(Integer Value) { FEngine.SetMaxLength(Value); }
    bool ReadOnly() const { return FEngine.ReadOnly(); }
    void SetReadOnly(bool Value) { FEngine.SetReadOnly(Value); }
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle Value) { FScrollBars = Value; }
    // Tab inserts a tab character instead of moving the focus.
    bool WantTabs() const { return FEngine.WantTabs(); }
    void SetWantTabs(bool Value) { FEngine.SetWantTabs(Value); }

    // Column and row of the caret; setting it drops the selection.
    TPoint CaretPos() const { return FEngine.Caret(); }
    void SetCaretPos(const TPoint& Value) { FEngine.MoveCaret(Value, false); }
    UnicodeString SelText() const { return FEngine.SelText(); }
    // The selection as offsets into Text (a line break counts two).
    Integer SelStart() const;
    void SetSelStart(Integer Value);
    Integer SelLength() const;
    // Keeps the start; the caret goes to the selection's end.
    void SetSelLength(Integer Value);
    // Replaces the selection as typing or pasting would (kept for undo).
    void SetSelText(const UnicodeString& Value) { FEngine.SetSelText(Value); }
    void SelectAll() { FEngine.SelectAll(); }
    void ClearSelection() { SetSelText(u""); }
    void CopyToClipboard() override { FEngine.CopyToClipboard(); }
    void CutToClipboard() override { FEngine.CutToClipboard(); }
    void PasteFromClipboard() override { FEngine.PasteFromClipboard(); }
    bool CanUndo() const { return FEngine.CanUndo(); }
    void Undo() { FEngine.Undo(); }

    // The scroll state of a direction: range 0..nMax, page and position
    // (SetScrollPos moves only the reported position, as a system bar's
    // thumb; the view follows scroll messages).
    SCROLLINFO GetScrollInfo(TScrollBarKind AKind);
    void SetScrollPos(TScrollBarKind AKind, Integer APosition);

    // Where the lines show (the client area less the margins), and the
    // height of a line.
    TRect TextArea() const;
    Integer LineHeight();

    const TNotifyEvent& OnChange() const { return FOnChange; }
    void SetOnChange(const TNotifyEvent& e) { FOnChange = e; }

protected:
    // Caret, anchor and word moves as the engine has them.
    const TTextEditEngine& Engine() const { return FEngine; }
    virtual void Change();
    // The view moved (or its range changed) in that direction.
    virtual void Scrolled(TScrollBarKind AKind) {}
    virtual void WMScroll(TMessage& Message);

    void CreateParams(TCreateParams& Params) override;
    void Paint() override;
    void Dispatch(TMessage& Message) override;
    void WMEraseBkgnd(TMessage& Message) override { Message.Result = 1; }
    void WMSetFocus(TMessage& Message) override;
    void WMKillFocus(TMessage& Message) override;
    void WMKeyDown(TMessage& Message) override;
    void WMChar(TMessage& Message) override;
    void WMSize(TMessage& Message) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void CMFontChanged(TMessage& Message) override;

private:
    Integer LineCount() const override { return FLines->Count(); }
    UnicodeString Line(Integer ARow) const override { return FLines->Strings(ARow); }
    void ReplaceLines(Integer AFirst, Integer ALast, const std::vector<UnicodeString>& ALines) override;
    void SelectionChanged() override;
    Integer PageRows() override { return VisibleRows(); }
    void LinesChanged(TObject* Sender);
    Integer VisibleRows();
    Integer PrefixWidth(Integer ARow, Integer ACount);
    TPoint PosFromPoint(Integer X, Integer Y);
    Integer OffsetOf(TPoint P) const;
    TPoint PosOfOffset(Integer AOffset) const;
    // Scrolls so the caret is in sight, then places it.
    void UpdateCaret();
    void ScrollTo(Integer ATopRow, Integer ALeft);

    TStringList* FLines;
    TTextEditEngine FEngine{*this, true};
    TEditCaret FSystemCaret;
    Integer FTopRow = 0;
    Integer FLeft = 0;
    Integer FThumb[2] = {0, 0};
    bool FBorderNone = false;
    TScrollStyle FScrollBars = sstNone;
    TNotifyEvent FOnChange;
};
