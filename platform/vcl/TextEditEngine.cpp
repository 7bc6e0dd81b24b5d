// The text-editing engine and the editing caret.
#include "platform/vcl/TextEditEngine.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "platform/ole/Clipboard.h"
#include "platform/vcl/Controls.h"
#include "platform/win/Cursors.h"
#include "platform/win/Input.h"

namespace {

// Edits text as rows held by a view: every insertion and deletion passes through Replace, which
// clamps and orders the positions, applies the single-line and length rules and hands whole rows
// to ReplaceRows. That method records the undo step, sets the caret and lets the view swap the
// rows. Keys, typed characters and clipboard calls end either there or in MoveCaret. Positions may
// be given out of range, and LineEnd is a column that clamping turns into the row's real end.
// TEditCaret separately drives the blinking system caret.
inline constexpr Integer LineEnd = std::numeric_limits<Integer>::max();

// The underscore counts as a word character although it is punctuation. ispunct is asked about
// ASCII only, so from 128 up each character belongs to a word.
bool IsWordChar(char16_t C) { return C == u'_' || !(C <= u' ' || (C < 128 && std::ispunct(int(C)))); }

bool Before(const TPoint& A, const TPoint& B) { return A.Y < B.Y || (A.Y == B.Y && A.X < B.X); }

// Splits at CR LF, CR or LF; always at least one line.
std::vector<UnicodeString> SplitLines(const UnicodeString& AText)
{
    // Starting with one empty line keeps back() valid, and a break at the end leaves an empty last
    // line: "a\r\n" gives "a" and "".
    std::vector<UnicodeString> lines(1);
    for (size_t i = 0; i < AText.size(); ++i) {
        char16_t c = AText[i];
        if (c == u'\r' || c == u'\n') {
            // The LF of a pair is skipped here, or CR LF would count as two breaks.
            if (c == u'\r' && i + 1 < AText.size() && AText[i + 1] == u'\n')
                ++i;
            lines.emplace_back();
        } else
            lines.back() += c;
    }
    return lines;
}

// The length of lines joined by line breaks of two characters.
Int64 JoinedLength(const std::vector<UnicodeString>& ALines)
{
    // Expects at least one line. "ab" and "c" give 2 * 1 + 3 = 5; a single empty line gives 0.
    Int64 n = 2 * (Int64(ALines.size()) - 1);
    for (const UnicodeString& line : ALines)
        n += Int64(line.size());
    return n;
}

// Cuts lines to a joined length of at most ARoom.
void FitLines(std::vector<UnicodeString>& ALines, Int64 ARoom)
{
    // With "abc", "de" and room for 6, the first line leaves 3, the break leaves 1, and "de" is
    // cut to "d": 3 + 2 + 1 = 6.
    for (size_t i = 0; i < ALines.size(); ++i) {
        // A break is never halved: with room for 4, "abc" leaves 1, which is too little for a
        // break, so the second line goes and 3 characters remain.
        if (i > 0 && (ARoom -= 2) < 0) {
            ALines.resize(i);
            return;
        }
        if (Int64(ALines[i].size()) >= ARoom) {
            ALines[i].resize(size_t(std::max<Int64>(ARoom, 0)));
            ALines.resize(i + 1);
            return;
        }
        ARoom -= Int64(ALines[i].size());
    }
}

} // namespace

// --- Reading ---------------------------------------------------------------------------

Integer TTextEditEngine::RowCount() const { return std::max(1, FView.LineCount()); }

UnicodeString TTextEditEngine::LineAt(Integer ARow) const
{
    // The range test also lets row 0 of a view without lines read as empty.
    return ARow >= 0 && ARow < FView.LineCount() ? FView.Line(ARow) : UnicodeString();
}

TPoint TTextEditEngine::SelFrom() const { return Before(FCaret, FAnchor) ? FCaret : FAnchor; }

TPoint TTextEditEngine::SelTo() const { return Before(FCaret, FAnchor) ? FAnchor : FCaret; }

TPoint TTextEditEngine::ClampPos(TPoint P) const
{
    // A view without lines has to be handled first, since std::clamp needs a lower bound that is
    // not above the upper one. The row is settled before the column because the column's limit is
    // that row's length; the column behind the last character is valid.
    Integer count = FView.LineCount();
    if (count == 0)
        return {0, 0};
    P.Y = std::clamp(P.Y, 0, count - 1);
    P.X = std::clamp(P.X, 0, Integer(FView.Line(P.Y).size()));
    return P;
}

UnicodeString TTextEditEngine::TextRange(TPoint AFrom, TPoint ATo) const
{
    // The two positions may come in either order and lie outside the text.
    AFrom = ClampPos(AFrom);
    ATo = ClampPos(ATo);
    if (Before(ATo, AFrom))
        std::swap(AFrom, ATo);
    if (AFrom == ATo)
        return {};
    if (AFrom.Y == ATo.Y)
        return LineAt(AFrom.Y).substr(size_t(AFrom.X), size_t(ATo.X - AFrom.X));
    UnicodeString s = LineAt(AFrom.Y).substr(size_t(AFrom.X));
    for (Integer row = AFrom.Y + 1; row < ATo.Y; ++row)
        s += u"\r\n" + LineAt(row);
    return s + u"\r\n" + LineAt(ATo.Y).substr(0, size_t(ATo.X));
}

Integer TTextEditEngine::TextLength() const
{
    // Summed in 64 bits and capped, so that a huge text cannot overflow Integer.
    Int64 n = 0;
    for (Integer i = 0; i < FView.LineCount(); ++i)
        n += Int64(FView.Line(i).size()) + (i ? 2 : 0);
    return Integer(std::min<Int64>(n, LineEnd));
}

// --- Caret and selection -----------------------------------------------------------------

void TTextEditEngine::MoveCaret(TPoint APosition, bool AExtend)
{
    FCaret = ClampPos(APosition);
    if (!AExtend)
        FAnchor = FCaret;
    FView.SelectionChanged();
}

void TTextEditEngine::Select(TPoint AAnchor, TPoint ACaret)
{
    FAnchor = ClampPos(AAnchor);
    FCaret = ClampPos(ACaret);
    FView.SelectionChanged();
}

// LineEnd is cut to the last row's length in Select. The caret ends up behind the text, the anchor
// at its start.
void TTextEditEngine::SelectAll() { Select({0, 0}, {LineEnd, RowCount() - 1}); }

void TTextEditEngine::ClampSelection()
{
    // The view is not notified here; Undo, which needs that, calls SelectionChanged itself.
    FCaret = ClampPos(FCaret);
    FAnchor = ClampPos(FAnchor);
}

void TTextEditEngine::Reset()
{
    FAnchor = FCaret = {0, 0};
    FCanUndo = false;
    FUndo = {};
}

TPoint TTextEditEngine::WordRight(TPoint P) const
{
    // In "ab  cd" from column 1, the first loop passes "b" and the second the spaces, so the
    // result is column 4. In multi-line text the second loop goes on over row ends and empty rows;
    // on the last row it stops at the row's end.
    P = ClampPos(P);
    UnicodeString line = LineAt(P.Y);
    Integer x = P.X;
    while (x < Integer(line.size()) && IsWordChar(line[size_t(x)]))
        ++x;
    // A line break is passed as a space is.
    for (;;) {
        while (x < Integer(line.size()) && !IsWordChar(line[size_t(x)]))
            ++x;
        if (x < Integer(line.size()) || !FMultiLine || P.Y + 1 >= RowCount())
            return {x, P.Y};
        line = LineAt(++P.Y);
        x = 0;
    }
}

TPoint TTextEditEngine::WordLeft(TPoint P) const
{
    // Works in the reverse order of WordRight: separators first, then the word. In "ab  cd",
    // column 5 leads to 4, and column 4 leads to 0.
    P = ClampPos(P);
    UnicodeString line = LineAt(P.Y);
    Integer x = P.X;
    for (;;) {
        while (x > 0 && !IsWordChar(line[size_t(x - 1)]))
            --x;
        // Column 0 is left for the end of the row above until a word is found or row 0 is reached.
        if (x > 0 || !FMultiLine || P.Y == 0)
            break;
        line = LineAt(--P.Y);
        x = Integer(line.size());
    }
    while (x > 0 && IsWordChar(line[size_t(x - 1)]))
        --x;
    return {x, P.Y};
}

// --- Changes -----------------------------------------------------------------------------

bool TTextEditEngine::Replace(TPoint AFrom, TPoint ATo, const UnicodeString& AText)
{
    AFrom = ClampPos(AFrom);
    ATo = ClampPos(ATo);
    if (Before(ATo, AFrom))
        std::swap(AFrom, ATo);
    // Nothing to remove and nothing to insert: the undo step of the last real change is kept.
    if (AFrom == ATo && AText.empty())
        return true;
    std::vector<UnicodeString> parts = SplitLines(AText);
    // One line: a line break ends what is taken.
    if (!FMultiLine)
        parts.resize(1);
    if (FMaxLength > 0) {
        // A text already longer than the limit may still lose characters.
        Int64 room = Int64(FMaxLength) - TextLength() + Int64(TextRange(AFrom, ATo).size());
        // The replaced text makes room for the new one: limit 10, length 8 and 3 characters
        // selected leave room for 5. A longer text is shortened to fit and refused only when there
        // is no room at all.
        Int64 need = JoinedLength(parts);
        if (need > 0 && need > room) {
            if (room <= 0)
                return false;
            FitLines(parts, room);
        }
    }
    // Worked out before the surrounding text is joined on, while the last part's length is still
    // that of the inserted text. "xy" at column 3 puts the caret at column 5; "x\r\nyz" at column
    // 3 of row 1 puts it at column 2 of row 2.
    TPoint caret{Integer(parts.back().size()) + (parts.size() == 1 ? AFrom.X : 0),
                 AFrom.Y + Integer(parts.size()) - 1};
    // With a single part, front and back are the same string, which then receives both the text
    // before and the text behind the range.
    parts.front() = LineAt(AFrom.Y).substr(0, size_t(AFrom.X)) + parts.front();
    parts.back() += LineAt(ATo.Y).substr(size_t(ATo.X));
    ReplaceRows(AFrom.Y, ATo.Y, std::move(parts), caret);
    return true;
}

void TTextEditEngine::ReplaceRows(Integer AFirst, Integer ALast, std::vector<UnicodeString> ARows, TPoint ACaret)
{
    std::vector<UnicodeString> old;
    for (Integer row = AFirst; row <= ALast && row < FView.LineCount(); ++row)
        old.push_back(FView.Line(row));
    if (old == ARows)
        return;
    // Must come before the caret is overwritten: the step keeps the old caret, the old rows and
    // the number of rows that now stand in their place.
    FUndo = {AFirst, std::move(old), Integer(ARows.size()), FCaret};
    FCanUndo = true;
    FAnchor = FCaret = ACaret;
    // The previous value is put back instead of false, so that a nested change does not end the
    // outer one's Changing state.
    bool outer = FChanging;
    FChanging = true;
    try {
        FView.ReplaceLines(AFirst, ALast, ARows);
    } catch (...) {
        FChanging = outer;
        throw;
    }
    FChanging = outer;
}

void TTextEditEngine::Undo()
{
    if (!FCanUndo)
        return;
    // The step's rows go back, and what they replace becomes the step.
    TUndoStep step = FUndo;
    // The copy is needed because ReplaceRows overwrites FUndo. If row 2 had been split in two,
    // rows 2 to 3 are replaced by the one old row, and the new step holds those two rows with a
    // RowCount of 1.
    ReplaceRows(step.FirstRow, step.FirstRow + step.RowCount - 1, std::move(step.Rows), step.Caret);
    ClampSelection();
    FView.SelectionChanged();
}

void TTextEditEngine::DeleteBack()
{
    // At column 0 the range runs from the end of the row above, so the break is removed and the
    // rows join. At the very start nothing happens.
    if (FCaret.X > 0)
        Replace({FCaret.X - 1, FCaret.Y}, FCaret, u"");
    else if (FCaret.Y > 0)
        Replace({LineEnd, FCaret.Y - 1}, FCaret, u"");
}

void TTextEditEngine::DeleteForward()
{
    if (FCaret.X < Integer(LineAt(FCaret.Y).size()))
        Replace(FCaret, {FCaret.X + 1, FCaret.Y}, u"");
    else if (FCaret.Y + 1 < RowCount())
        Replace(FCaret, {0, FCaret.Y + 1}, u"");
}

// --- Clipboard ---------------------------------------------------------------------------

void TTextEditEngine::CopyToClipboard()
{
    if (HasSelection() && !FConcealed)
        SetClipboardText(SelText());
}

void TTextEditEngine::CutToClipboard()
{
    // Concealed text is refused here too, because CopyToClipboard would copy nothing and the
    // selection would then be lost.
    if (FReadOnly || FConcealed)
        return;
    CopyToClipboard();
    SetSelText(u"");
}

void TTextEditEngine::PasteFromClipboard()
{
    // Runs through Replace, so pasted text obeys the same line and length rules as typed text.
    if (!FReadOnly)
        SetSelText(ClipboardText());
}

// --- Keys --------------------------------------------------------------------------------

bool TTextEditEngine::KeyDown(Word Key, TShiftState Shift)
{
    // Cases that break out of the switch only compute a target, which MoveCaret clamps; cases that
    // return have done their work or leave the key to the caller.
    bool extend = Shift.Contains(ssShift);
    bool ctrl = Shift.Contains(ssCtrl);
    TPoint p = FCaret;
    auto lineLength = [&](Integer row) { return Integer(LineAt(row).size()); };
    switch (Key) {
    case VK_LEFT:
        if (ctrl)
            p = WordLeft(p);
        else if (!extend && HasSelection())
            p = SelFrom();
        else if (p.X > 0)
            --p.X;
        else if (p.Y > 0)
            p = {lineLength(p.Y - 1), p.Y - 1};
        break;
    case VK_RIGHT:
        if (ctrl)
            p = WordRight(p);
        else if (!extend && HasSelection())
            p = SelTo();
        else if (p.X < lineLength(p.Y))
            ++p.X;
        else if (p.Y + 1 < RowCount())
            p = {0, p.Y + 1};
        break;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: {
        if (!FMultiLine)
            return false;
        // The row may leave the text here, as clamping in MoveCaret holds it at the first or last
        // row.
        Integer step = Key == VK_UP || Key == VK_DOWN ? 1 : std::max(1, FView.PageRows());
        p.Y += Key == VK_UP || Key == VK_PRIOR ? -step : step;
        break;
    }
    case VK_HOME: p = {0, ctrl ? 0 : p.Y}; break;
    case VK_END: p = {LineEnd, ctrl ? RowCount() - 1 : p.Y}; break;
    case VK_DELETE:
        // The key still counts as handled in read-only text.
        if (FReadOnly)
            return true;
        if (extend)
            FView.CutToClipboard();
        else if (HasSelection())
            SetSelText(u"");
        else
            DeleteForward();
        return true;
    case VK_INSERT:
        if (extend)
            FView.PasteFromClipboard();
        else if (ctrl)
            FView.CopyToClipboard();
        else
            return false;
        return true;
    default:
        return false;
    }
    MoveCaret(p, extend);
    return true;
}

void TTextEditEngine::KeyChar(char16_t Key)
{
    // These commands stand before the read-only test, so Ctrl+A and Ctrl+C also work in read-only
    // text.
    switch (Key) {
    case 0: return;
    case 1: SelectAll(); return;                 // Ctrl+A
    case 3: FView.CopyToClipboard(); return;     // Ctrl+C
    case 22: FView.PasteFromClipboard(); return; // Ctrl+V
    case 24: FView.CutToClipboard(); return;     // Ctrl+X
    case 26: Undo(); return;                     // Ctrl+Z
    }
    if (FReadOnly)
        return;
    // Enter is dropped in a single-line engine, and so are control characters without a meaning
    // here: Escape, 27, lies below the space.
    if (Key == 8) {
        if (HasSelection())
            SetSelText(u"");
        else
            DeleteBack();
    } else if (Key == 13) {
        if (FMultiLine)
            SetSelText(u"\r\n");
    } else if (Key == 9 ? FMultiLine && FWantTabs : Key >= u' ')
        SetSelText(UnicodeString(1, Key));
}

// --- Caret -------------------------------------------------------------------------------

void TEditCaret::Place(TWinControl& AControl, Integer X, Integer Y, Integer AHeight)
{
    // A system caret has its height fixed when it is created, so another height needs a new one.
    if (FCreated && FHeight != AHeight)
        Drop();
    if (!FCreated) {
        // A new caret is hidden until ShowCaret is called.
        CreateCaret(AControl.Handle(), 0, 1, AHeight);
        ShowCaret(AControl.Handle());
        FCreated = true;
        FHeight = AHeight;
    }
    SetCaretPos(X, Y);
}

void TEditCaret::Drop()
{
    // The flag makes a repeated call do nothing.
    if (FCreated) {
        DestroyCaret();
        FCreated = false;
    }
}
