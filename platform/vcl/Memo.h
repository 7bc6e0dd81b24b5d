#pragma once
// The multi-line edit: our own windowed editor of a list of lines, with a
// caret and a selection across lines, Enter for line breaks, clipboard like
// the single-line edit and a scroll state of its own (vertical in rows,
// horizontal in pixels) that it keeps whether or not bars are shown. Lines
// are never wrapped; long lines scroll sideways.
#include "platform/classes/Strings.h"
#include "platform/vcl/Controls.h"

// Prefixed "sst": the shift state already names ssHorizontal.
DECLARE_ENUM(TScrollStyle, sstNone, sstHorizontal, sstVertical, sstBoth)

class TCustomMemo : public TCustomControl {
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
    Integer MaxLength() const { return FMaxLength; }
    void SetMaxLength(Integer Value) { FMaxLength = Value < 0 ? 0 : Value; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle Value) { FScrollBars = Value; }
    // Tab inserts a tab character instead of moving the focus.
    bool WantTabs() const { return FWantTabs; }
    void SetWantTabs(bool Value) { FWantTabs = Value; }

    // Column and row of the caret; setting it drops the selection.
    TPoint CaretPos() const { return FCaret; }
    void SetCaretPos(const TPoint& Value);
    UnicodeString SelText() const;
    // Replaces the selection as typing or pasting would.
    void SetSelText(const UnicodeString& Value);
    void SelectAll();
    void ClearSelection() { SetSelText(u""); }
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();

    // The scroll state of a direction: range 0..nMax, page and position
    // (SetScrollPos moves only the reported position, as a system bar's
    // thumb; the view follows scroll messages).
    SCROLLINFO GetScrollInfo(TScrollBarKind AKind);
    void SetScrollPos(TScrollBarKind AKind, Integer APosition);

    const TNotifyEvent& OnChange() const { return FOnChange; }
    void SetOnChange(const TNotifyEvent& e) { FOnChange = e; }

protected:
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
    void LinesChanged(TObject* Sender);
    void EditKeyDown(Word& Key, TShiftState Shift);
    void EditChar(char16_t Key);
    // Replaces the text between two positions; the caret goes behind it.
    void ReplaceRange(TPoint AFrom, TPoint ATo, const UnicodeString& AText);
    void MoveCaret(TPoint APosition, bool AExtend);
    TPoint ClampPos(TPoint P) const;
    bool HasSelection() const { return FCaret != FAnchor; }
    void SelectionBounds(TPoint& AFrom, TPoint& ATo) const;
    Integer TextLength() const;
    Integer LineHeight();
    Integer VisibleRows();
    Integer PrefixWidth(Integer ARow, Integer ACount);
    TPoint PosFromPoint(Integer X, Integer Y);
    // Scrolls so the caret is in sight, then places it.
    void UpdateCaret();
    void ScrollTo(Integer ATopRow, Integer ALeft);

    TStringList* FLines;
    TPoint FCaret;
    TPoint FAnchor;
    Integer FTopRow = 0;
    Integer FLeft = 0;
    Integer FThumb[2] = {0, 0};
    bool FBorderNone = false;
    bool FCaretCreated = false;
    bool FInternalChange = false;
    Integer FMaxLength = 0;
    bool FReadOnly = false;
    TScrollStyle FScrollBars = sstNone;
    bool FWantTabs = false;
    TNotifyEvent FOnChange;
};
