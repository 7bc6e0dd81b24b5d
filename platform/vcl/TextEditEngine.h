#pragma once
// The text-editing engine under the single-line edit and the memo. The
// control keeps the lines and shows them (ITextEditView); the engine keeps
// the caret and the anchor (the selection runs between them), turns editing
// keys and typed characters into caret moves and changes, moves by words,
// runs the clipboard keys and keeps one step of undo. Positions are column
// (X) and row (Y); a single-line engine stays on row 0 and takes no line
// breaks.
#include <vector>

#include "platform/rtl/Types.h"
#include "platform/vcl/VclTypes.h"

class TWinControl;

// What an editing control gives its engine.
class ITextEditView {
public:
    // The lines; a view may have none, which reads as one empty line.
    virtual Integer LineCount() const = 0;
    virtual UnicodeString Line(Integer ARow) const = 0;
    // Replaces the rows [AFirst, ALast] (those of them that exist) by ALines.
    // The engine's caret already stands where the change leaves it.
    virtual void ReplaceLines(Integer AFirst, Integer ALast, const std::vector<UnicodeString>& ALines) = 0;
    // The caret or the selection moved.
    virtual void SelectionChanged() = 0;
    // Rows that Page Up and Page Down move.
    virtual Integer PageRows() { return 1; }
    // The clipboard keys run these, so that a control may refine them.
    virtual void CopyToClipboard() = 0;
    virtual void CutToClipboard() = 0;
    virtual void PasteFromClipboard() = 0;

protected:
    ~ITextEditView() = default;
};

class TTextEditEngine {
public:
    TTextEditEngine(ITextEditView& AView, bool AMultiLine) : FView(AView), FMultiLine(AMultiLine) {}

    bool MultiLine() const { return FMultiLine; }
    // 0 = no limit; a line break counts two characters.
    Integer MaxLength() const { return FMaxLength; }
    void SetMaxLength(Integer Value) { FMaxLength = Value < 0 ? 0 : Value; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    // A concealed text (a password) never goes to the clipboard.
    bool Concealed() const { return FConcealed; }
    void SetConcealed(bool Value) { FConcealed = Value; }
    // Tab types a tab character (multi-line only).
    bool WantTabs() const { return FWantTabs; }
    void SetWantTabs(bool Value) { FWantTabs = Value; }

    TPoint Caret() const { return FCaret; }
    TPoint Anchor() const { return FAnchor; }
    bool HasSelection() const { return FCaret != FAnchor; }
    TPoint SelFrom() const;
    TPoint SelTo() const;
    UnicodeString SelText() const { return TextRange(SelFrom(), SelTo()); }
    // The text between two positions, line breaks as CR LF.
    UnicodeString TextRange(TPoint AFrom, TPoint ATo) const;
    // The length of the whole text, a line break counted two.
    Integer TextLength() const;
    // The nearest position inside the text.
    TPoint ClampPos(TPoint P) const;

    // Moves the caret; with AExtend the anchor stays (a selection grows).
    void MoveCaret(TPoint APosition, bool AExtend);
    void Select(TPoint AAnchor, TPoint ACaret);
    void SelectAll();
    // The view changed its lines itself: keeps caret and anchor inside them.
    void ClampSelection();
    // The view's text was set by code: caret to the start, nothing to undo.
    void Reset();

    // Replaces the text between two positions as typing would: the caret
    // goes behind the inserted text and one undo step is kept. False when
    // the length limit refused it.
    bool Replace(TPoint AFrom, TPoint ATo, const UnicodeString& AText);
    bool SetSelText(const UnicodeString& AText) { return Replace(SelFrom(), SelTo(), AText); }
    bool CanUndo() const { return FCanUndo; }
    // Undoing twice redoes, as one step of undo does.
    void Undo();
    // True while the engine changes the view's lines.
    bool Changing() const { return FChanging; }

    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();

    // Ctrl+Right: the start of the next word, past the spaces behind the
    // current one. Ctrl+Left: the start of the current or previous word.
    TPoint WordRight(TPoint P) const;
    TPoint WordLeft(TPoint P) const;

    // The editing keys: true when the key was the engine's.
    bool KeyDown(Word Key, TShiftState Shift);
    // A typed character: control characters edit, others are inserted.
    void KeyChar(char16_t Key);

private:
    struct TUndoStep {
        Integer FirstRow = 0;
        std::vector<UnicodeString> Rows; // as they were before the change
        Integer RowCount = 0;            // rows the change left in their place
        TPoint Caret;
    };
    Integer RowCount() const;
    UnicodeString LineAt(Integer ARow) const;
    // Replaces rows with text already fitted; keeps the undo step.
    void ReplaceRows(Integer AFirst, Integer ALast, std::vector<UnicodeString> ARows, TPoint ACaret);
    void DeleteBack();
    void DeleteForward();

    ITextEditView& FView;
    bool FMultiLine;
    TPoint FCaret;
    TPoint FAnchor;
    Integer FMaxLength = 0;
    bool FReadOnly = false;
    bool FConcealed = false;
    bool FWantTabs = false;
    bool FChanging = false;
    bool FCanUndo = false;
    TUndoStep FUndo;
};

// The system caret of an editing control: made when first placed while the
// control has the focus, made again when its height changes (a new font),
// dropped when the focus leaves.
class TEditCaret {
public:
    void Place(TWinControl& AControl, Integer X, Integer Y, Integer AHeight);
    void Drop();

private:
    bool FCreated = false;
    Integer FHeight = 0;
};
