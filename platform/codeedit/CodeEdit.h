#pragma once
// The code editor: a windowed editor of lines for program text, on the
// editing engine of the edit and the memo (caret, selection, word moves,
// clipboard keys), with undo and redo of every change, a highlighter that
// colours the tokens of each line, and a completion pop-up that it hands its
// keys to while the pop-up is shown. Lines are never wrapped; the view
// scrolls by rows and sideways by pixels, and follows the caret.
#include <vector>

#include "platform/codeedit/CodeHighlighter.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/TextEditEngine.h"

class TCodeCompletionProposal;

class TCodeEdit : public TCustomControl, private ITextEditView {
    DECLARE_CLASS(TCodeEdit, TCustomControl)
public:
    explicit TCodeEdit(TComponent* AOwner);
    ~TCodeEdit() override;
    void BeforeDestruction() override;

    // --- Text ----------------------------------------------------------------------------
    // There is always at least one line.
    Integer LineCount() const override { return Integer(FLines.size()); }
    UnicodeString Line(Integer ARow) const override;
    const std::vector<UnicodeString>& Lines() const { return FLines; }
    // Set by code: the caret goes to the start and nothing is left to undo.
    void SetLines(std::vector<UnicodeString> ALines);
    // Lines joined by CR LF.
    UnicodeString Text() const;
    // Split at CR LF, CR or LF.
    void SetText(const UnicodeString& AText);
    bool ReadOnly() const { return FEngine.ReadOnly(); }
    void SetReadOnly(bool Value) { FEngine.SetReadOnly(Value); }

    // --- Caret and selection: column X and row Y from 0 ------------------------------------
    TPoint CaretXY() const { return FEngine.Caret(); }
    // Drops the selection and scrolls the caret into view.
    void SetCaretXY(TPoint APosition);
    TPoint BlockBegin() const { return FEngine.SelFrom(); }
    TPoint BlockEnd() const { return FEngine.SelTo(); }
    bool SelAvail() const { return FEngine.HasSelection(); }
    void SetSelection(TPoint AAnchor, TPoint ACaret) { FEngine.Select(AAnchor, ACaret); }
    UnicodeString SelText() const { return FEngine.SelText(); }
    // Replaces the selection as typing would: one step of undo.
    void SetSelText(const UnicodeString& AText) { FEngine.SetSelText(AText); }
    void SelectAll() { FEngine.SelectAll(); }
    UnicodeString TextRange(TPoint AFrom, TPoint ATo) const { return FEngine.TextRange(AFrom, ATo); }
    // Replaces the text between two positions as typing would.
    void ReplaceText(TPoint AFrom, TPoint ATo, const UnicodeString& AText) { FEngine.Replace(AFrom, ATo, AText); }

    // --- Clipboard ---------------------------------------------------------------------------
    void CopyToClipboard() override { FEngine.CopyToClipboard(); }
    void CutToClipboard() override { FEngine.CutToClipboard(); }
    void PasteFromClipboard() override { FEngine.PasteFromClipboard(); }
    // Not read-only, and the clipboard holds text.
    bool CanPaste() const;

    // --- Undo and redo -----------------------------------------------------------------------
    bool CanUndo() const { return !FUndo.empty(); }
    bool CanRedo() const { return !FRedo.empty(); }
    void Undo();
    void Redo();
    void ClearUndo();

    // --- Highlighting ------------------------------------------------------------------------
    TCodeHighlighter* Highlighter() const { return FHighlighter; }
    void SetHighlighter(TCodeHighlighter* Value);
    // The highlighter's state at the start of the row.
    TCodeRange LineRange(Integer ARow) const { return FRanges.at(size_t(ARow)); }
    // How many lines the last change scanned again.
    Integer LastRescanCount() const { return FLastRescanCount; }

    // --- View -------------------------------------------------------------------------------
    Integer TopLine() const { return FTopRow; }
    void SetTopLine(Integer ARow) { ScrollTo(ARow, FLeft); }
    Integer LineHeight();
    Integer VisibleLines();
    // The client point of a text position's top left corner.
    TPoint PixelOfPos(TPoint APosition);
    TPoint PosOfPixel(Integer X, Integer Y);
    // The caret in view.
    void EnsureCaretVisible();
    SCROLLINFO GetScrollInfo(TScrollBarKind AKind);

    // The proposal that handles its keys while shown (set by the proposal).
    TCodeCompletionProposal* Completion() const { return FCompletion; }

    // The text changed (by the user or by code).
    TNotifyEvent OnChange;
    // The caret or the selection moved.
    TNotifyEvent OnSelectionChange;

protected:
    friend class TCodeCompletionProposal;
    void SetCompletion(TCodeCompletionProposal* AValue) { FCompletion = AValue; }
    virtual void Change();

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
    void DblClick() override;
    bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos) override;
    void CMFontChanged(TMessage& Message) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    struct TUndoStep {
        Integer First = 0;
        std::vector<UnicodeString> Before, After;
        TPoint AnchorBefore, CaretBefore, CaretAfter;
        bool Typing = false;
    };

    void ReplaceLines(Integer AFirst, Integer ALast, const std::vector<UnicodeString>& ALines) override;
    void SelectionChanged() override;
    Integer PageRows() override { return VisibleLines(); }

    // Replaces rows [AFirst, AFirst + ACount) by ARows and scans what the
    // change reaches; the caller keeps undo.
    void SpliceRows(Integer AFirst, Integer ACount, const std::vector<UnicodeString>& ARows);
    // Scans from AFirst until a row past AChangedEnd starts in the state it
    // had before.
    void Rescan(Integer AFirst, Integer AChangedEnd);
    TCodeRange ScanLine(Integer ARow);
    void ApplyStep(const TUndoStep& AStep, bool ARedo);
    void HighlighterChanged(TObject*) { Invalidate(); }
    Integer PrefixWidth(const UnicodeString& ALine, Integer ACount);
    void ScrollTo(Integer ATopRow, Integer ALeft);
    void WMScroll(TMessage& Message);
    void UpdateCaret();

    std::vector<UnicodeString> FLines{UnicodeString()};
    std::vector<TCodeRange> FRanges{0};
    TTextEditEngine FEngine{*this, true};
    TEditCaret FSystemCaret;
    TCodeHighlighter* FHighlighter = nullptr;
    TCodeCompletionProposal* FCompletion = nullptr;
    std::vector<TUndoStep> FUndo, FRedo;
    TPoint FKnownCaret, FKnownAnchor; // where the caret stood before a change
    Integer FTopRow = 0;
    Integer FLeft = 0;
    Integer FLastRescanCount = 0;
    bool FTyping = false;
    bool FSwallowChar = false; // the character of a key the editor already handled
};
