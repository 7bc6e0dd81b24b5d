/*
 * Implements a one-line text editor drawn with skin graphics: keys, mouse and clipboard change a
 * text, a selection and a caret. FSelStart counts from 1, while FCaretPos and the ranges passed
 * between methods count from 0. SetCaretPos drops the selection, so code that wants both moves the
 * caret first and selects afterwards. Edits run through ReplaceSelection into SetText, and state
 * changes go to Changed, which marks the layout stale. UpdateLayout then computes the rectangles
 * that drawing and CharIndexAt share, put off until the outermost EndUpdate while an update is
 * open.
 */
#include "version3/SkinEngine/PYX.Controls.Edit.h"

#include <algorithm>
#include <vector>

#include "platform/gfx/DC.h"
#include "platform/gfx/Text.h"
#include "platform/ole/Clipboard.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/Cursors.h"
#include "platform/win/Input.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/SkinEngine/PYX.Scene.Graphics.h"

namespace v3 {

IMPLEMENT_CLASS(TPYXEdit, [](TClassBuilder<TPYXEdit>& c) {
    using S = TPYXEdit;
    c.Property(u"Color", &S::Color, &S::SetColor).Type(TColorTypeInfo()).Default(clBtnFace);
    c.Property(u"Font", &S::Font, &S::SetFont);
    c.Property(u"SelectionColor", &S::SelectionColor, &S::SetSelectionColor)
        .Type(TColorTypeInfo())
        .Default(clHighlight);
    c.Property(u"SelectionTextColor", &S::SelectionTextColor, &S::SetSelectionTextColor)
        .Type(TColorTypeInfo())
        .Default(clHighlightText);
    c.Property(u"TextAlign", &S::TextAlign, &S::SetTextAlign).Default(taLeftJustify);
})

namespace {

// Where a word move or a word deletion stops.
bool IsCaretWordDelimiter(char16_t C)
{
    // Characters outside this list belong to a word, so "a_b" or "a/b" is crossed in one move.
    return C == u' ' || C == u'*' || C == u'+' || C == u',' || C == u'-' || C == u'.';
}

// At most ARoom characters of AText, never half of a surrogate pair.
std::u16string_view Fitted(const UnicodeString& AText, Integer ARoom)
{
    if (Integer(AText.size()) <= ARoom)
        return AText;
    // A negative room keeps nothing. The result is a view into AText, which therefore has to
    // outlive it.
    std::u16string_view kept(AText.data(), std::max(ARoom, 0));
    // A cut right after a high surrogate would leave half a character, so that unit goes too and
    // the result is one shorter than the room.
    if (!kept.empty() && kept.back() >= 0xD800 && kept.back() <= 0xDBFF)
        kept.remove_suffix(1);
    return kept;
}

} // namespace

TPYXEdit::TPYXEdit(TComponent* AOwner) : TPYXControl(AOwner)
{
    SetStyle(Style() | TPYXControlStyle{csFocusable, csFixedSize});
    SetCursor(crIBeam);
    FCaretTimer = New<TNUXTimer>(this);
    // The timer stays off until Changed sees ccContent while the control has focus.
    FCaretTimer->SetEnabled(false);
    FCaretTimer->SetInterval(GetCaretBlinkTime());
    FCaretTimer->SetOnTimer(TNotifyEvent(this, &TPYXEdit::CaretTimerEvent));
    // The first layout needs the height, and FontChanged has not run yet.
    FTextHeight = FontTextHeight(Font());
}

TPYXEdit::~TPYXEdit() = default;

// --- Text model -----------------------------------------------------------------------------

void TPYXEdit::EndUpdate()
{
    // Only the outermost EndUpdate lays out, and only if something became stale. The count is
    // tested first, so it does not go below zero.
    if (FUpdateCount > 0 && --FUpdateCount == 0 && FNeedsLayout) {
        UpdateLayout();
        Invalidate();
    }
}

void TPYXEdit::SetText(const UnicodeString& AValue)
{
    const std::u16string_view text = Fitted(AValue, MaxTextLength);
    // Compared after the cut, so adding to a full text counts as no change.
    if (text == FText)
        return;
    BeginUpdate();
    FText = UnicodeString(text);
    FTextHeight = FontTextHeight(Font());
    // Setting the old values again clamps them to the new text, start before length because the
    // length limit depends on the start. SetCaretPos then collapses the selection, so none
    // survives a change of text. A caret at 5 lands at 2 when the text becomes "hi".
    SetSelStart(FSelStart);
    SetSelLength(FSelLength);
    SetCaretPos(FCaretPos);
    TextChanged();
    Changed({ccMetrics});
    EndUpdate();
}

Integer TPYXEdit::ReplaceSelection(const UnicodeString& AText)
{
    const Integer start = FSelStart - 1;
    // Only the new text is shortened to fit; what surrounds the selection is kept. In "abcdef"
    // with start 3 and length 2, four characters stay, and inserting "X" gives "abXef".
    const Integer kept = Integer(FText.size()) - FSelLength;
    const std::u16string_view inserted = Fitted(AText, MaxTextLength - kept);
    UnicodeString text = FText.substr(0, start);
    text += inserted;
    text += std::u16string_view(FText).substr(start + FSelLength);
    SetText(text);
    // The count that really went in, which InsertText needs to place the caret.
    return Integer(inserted.size());
}

void TPYXEdit::SetCaretPos(Integer AValue)
{
    AValue = std::clamp(AValue, 0, Integer(FText.size()));
    const bool moved = AValue != FCaretPos;
    // Has to be read before the fields below are overwritten. It is also true when an empty
    // selection stands away from the new caret.
    const bool hadSelection = FSelLength != 0 || FSelStart != AValue + 1;
    FCaretPos = AValue;
    FSelStart = FCaretPos + 1;
    FSelLength = 0;
    // A caret that has just moved is shown at once, even if the blinking had hidden it.
    if (moved)
        FCaretVisible = true;
    if (moved || hadSelection)
        Changed({ccMetrics});
}

void TPYXEdit::SetSelStart(Integer AValue)
{
    // The upper limit is one past the last character, which is the place after the text. The
    // length is not adjusted here, so callers set it afterwards.
    AValue = std::clamp(AValue, 1, Integer(FText.size()) + 1);
    if (AValue == FSelStart)
        return;
    FSelStart = AValue;
    Changed({ccMetrics});
}

void TPYXEdit::SetSelLength(Integer AValue)
{
    // The selection cannot run past the end: with 5 characters and start 4 at most 2 are selected.
    AValue = std::clamp(AValue, 0, Integer(FText.size()) - FSelStart + 1);
    if (AValue == FSelLength)
        return;
    FSelLength = AValue;
    Changed({ccMetrics});
}

void TPYXEdit::SelectAll()
{
    BeginUpdate();
    // The start goes first; with a later start SetSelLength would cut the length short. The caret
    // stays where it is.
    SetSelStart(1);
    SetSelLength(Integer(FText.size()));
    EndUpdate();
}

void TPYXEdit::SetSelection(Integer AFrom, Integer ATo)
{
    // Takes positions counted from 0 in either order: 5 and 2 give start 3 and length 3. The caret
    // is not moved.
    SetSelStart(std::min(AFrom, ATo) + 1);
    SetSelLength(std::abs(ATo - AFrom));
}

void TPYXEdit::CopyToClipboard()
{
    if (FSelLength > 0)
        SetClipboardText(SelText());
}

void TPYXEdit::CutToClipboard()
{
    if (FSelLength == 0)
        return;
    CopyToClipboard();
    DeleteSelection();
}

void TPYXEdit::PasteFromClipboard()
{
    const UnicodeString text = ClipboardText();
    if (FSelLength > 0 || !text.empty())
        InsertText(text);
}

void TPYXEdit::InsertText(const UnicodeString& AText)
{
    BeginUpdate();
    // Read before the replacement, because SetText collapses the selection and may move its start.
    const Integer start = FSelStart - 1;
    const Integer inserted = ReplaceSelection(AText);
    SetCaretPos(start + inserted);
    EndUpdate();
}

void TPYXEdit::DeleteRange(Integer AFrom, Integer ATo)
{
    BeginUpdate();
    // The range is deleted by way of the selection: the caret call puts the start at AFrom + 1 and
    // the length covers the rest. For 2 and 4 in "abcdef" the result is "abef" with the caret at
    // 2. AFrom must not exceed ATo, or the length clamps to 0 and nothing is removed.
    SetCaretPos(AFrom);
    SetSelLength(ATo - AFrom);
    ReplaceSelection({});
    SetCaretPos(AFrom);
    EndUpdate();
}

void TPYXEdit::DeleteSelection() { DeleteRange(FSelStart - 1, FSelStart - 1 + FSelLength); }

Integer TPYXEdit::FindWordBoundary(Integer AIndex, Integer ADirection) const
{
    const Integer length = Integer(FText.size());
    Integer i = std::clamp(AIndex, 0, length);
    // Delimiters next to the index are skipped first, then the word behind them. In "one, two"
    // going left from 8 gives 5 and from 5 gives 0; going right from 0 gives 3 and from 3 gives 8.
    if (ADirection < 0) {
        while (i > 0 && IsCaretWordDelimiter(FText[i - 1]))
            --i;
        while (i > 0 && !IsCaretWordDelimiter(FText[i - 1]))
            --i;
    } else {
        while (i < length && IsCaretWordDelimiter(FText[i]))
            ++i;
        while (i < length && !IsCaretWordDelimiter(FText[i]))
            ++i;
    }
    return i;
}

// --- Layout and drawing ---------------------------------------------------------------------

Integer TPYXEdit::TextWidth(std::u16string_view AText) const
{
    if (AText.empty())
        return 0;
    TSize size{};
    MeasureTextWithFont(Font(), AText, size);
    return size.cx;
}

void TPYXEdit::UpdateLayout()
{
    FNeedsLayout = false;
    const TRect client = GetClientRect();
    const std::u16string_view text = FText;
    const Integer width = TextWidth(text);

    FDisplayRect = client;
    // Centres one line of text: a client height of 30 with a text height of 14 puts the top at 8.
    // FDisplayRect keeps the full client width for the placeholder, while FTextRect is narrowed to
    // the text.
    FDisplayRect.Top = (client.Top + client.Bottom - FTextHeight) / 2;
    FDisplayRect.Bottom = FDisplayRect.Top + FTextHeight;

    FTextRect = FDisplayRect;
    switch (FTextAlign) {
    case taRightJustify:
        FTextRect.Left = FTextRect.Right - width;
        break;
    case taCenter:
        // A text of 40 pixels in a client of 100 runs from 30 to 70.
        FTextRect.Left = (FTextRect.Left + FTextRect.Right - width) / 2;
        FTextRect.Right = FTextRect.Left + width;
        break;
    default:
        FTextRect.Right = FTextRect.Left + width;
        break;
    }

    // Cleared on each layout, so a selection that is gone leaves no rectangle to paint.
    FSelRect = {};
    FSelTextRect = {};
    if (FSelLength > 0) {
        // Offsets come from the width of the text before the position; FSelStart counts from 1,
        // hence the - 1.
        FSelRect.Left = FTextRect.Left + TextWidth(text.substr(0, FSelStart - 1));
        FSelRect.Right = FSelRect.Left + TextWidth(text.substr(FSelStart - 1, FSelLength));
        FSelRect.Top = FTextRect.Top;
        FSelRect.Bottom = FTextRect.Bottom;
        FSelTextRect = FSelRect;
        FSelTextRect.Top = (FSelRect.Top + FSelRect.Bottom - FTextHeight) / 2;
        FSelTextRect.Bottom = FSelTextRect.Top + FTextHeight;
    }

    FCaretRect.Left = FTextRect.Left + TextWidth(text.substr(0, FCaretPos));
    FCaretRect.Right = FCaretRect.Left + 1;
    FCaretRect.Top = FTextRect.Top;
    FCaretRect.Bottom = FTextRect.Bottom;

    // Scroll so that the caret stays 2 pixels inside the right edge.
    const Integer gap = client.Right - FCaretRect.Left - 2;
    // With the right edge at 100 and the caret at 130 the gap is -32, and the caret ends at 98. No
    // scroll offset is stored; each layout starts from the unscrolled place. Empty rectangles are
    // left as they are.
    if (gap < 0)
        for (TRect* r : {&FTextRect, &FSelRect, &FCaretRect, &FSelTextRect})
            if (!IsEmptyRect(*r))
                *r = RectOffset(*r, gap, 0);
}

void TPYXEdit::BoundsChanged()
{
    TPYXControl::BoundsChanged();
    UpdateLayout();
}

void TPYXEdit::Changed(TPYXControlChangeSet AChanges)
{
    if (AChanges.Contains(ccContent) || AChanges.Contains(ccMetrics))
        FNeedsLayout = true;
    // Focus is read again on each content change, so the blinking starts and stops here.
    if (AChanges.Contains(ccContent)) {
        const bool focused = GetFocused();
        FCaretTimer->SetEnabled(focused);
        FCaretVisible = focused;
    }
    // Inside an update, content and metrics changes go no further, as EndUpdate lays out and
    // repaints once. A change of another kind still reaches the base class.
    if (FUpdateCount > 0 && (AChanges - TPYXControlChangeSet{ccContent, ccMetrics}).Empty())
        return;
    // The layout is refreshed before the base class hears of the change, so whatever it triggers
    // finds current rectangles.
    if (FNeedsLayout && FUpdateCount == 0)
        UpdateLayout();
    TPYXControl::Changed(AChanges);
}

void TPYXEdit::FontChanged()
{
    // The height is cached, so it must be renewed before the layout that Changed starts.
    FTextHeight = FontTextHeight(Font());
    Changed({ccMetrics});
}

void TPYXEdit::CaretTimerEvent(TObject*)
{
    FCaretVisible = !FCaretVisible;
    // Only the caret's area is repainted. FCaretRect is relative to the control, so the origin of
    // its bounds is added.
    InvalidateRect(RectOffset(FCaretRect, Bounds().Left, Bounds().Top), false);
}

void TPYXEdit::DrawContent(TCanvas* ACanvas)
{
    HDC dc = ACanvas->Handle();
    const TRect client = GetClientRect();
    if (Skin()->GetEmpty())
        FillRectWithColor(dc, client, FColor);
    else
        TPYXControl::DrawContent(ACanvas);
    // The steps below keep cutting pieces out of the clip region, and whatever is painted next on
    // this DC must not inherit that.
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, client.Left, client.Top, client.Right, client.Bottom);
    // Front to back: caret, selection, then text. Each of the first two removes its area from the
    // clip, so the later steps cannot paint over it, and the caret stays visible inside a
    // selection.
    DrawCaret(ACanvas);
    DrawSelection(ACanvas);
    DrawText(ACanvas);
    RestoreDC(dc, saved);
}

void TPYXEdit::DrawCaret(TCanvas* ACanvas)
{
    if (IsEmptyRect(FCaretRect) || !FCaretVisible || !GetFocused())
        return;
    HDC dc = ACanvas->Handle();
    FillRectWithColor(dc, FCaretRect, Font()->Color());
    ExcludeClipRect(dc, FCaretRect.Left, FCaretRect.Top, FCaretRect.Right, FCaretRect.Bottom);
}

void TPYXEdit::DrawSelection(TCanvas* ACanvas)
{
    if (FSelLength == 0 || IsEmptyRect(FSelRect))
        return;
    HDC dc = ACanvas->Handle();
    FillRectWithColor(dc, FSelRect, FSelectionColor);
    DrawSelectedText(ACanvas);
    // DrawText draws the whole text again; without this it would put the normal colour over the
    // selected characters.
    ExcludeClipRect(dc, FSelRect.Left, FSelRect.Top, FSelRect.Right, FSelRect.Bottom);
}

void TPYXEdit::DrawSelectedText(TCanvas* ACanvas)
{
    DrawTextWithShadow(ACanvas->Handle(), FSelTextRect, SelText(), Font(), taLeftJustify, taVerticalCenter, true,
                       FSelectionTextColor);
}

void TPYXEdit::DrawText(TCanvas* ACanvas)
{
    HDC dc = ACanvas->Handle();
    if (GetFocused()) {
        // Left justified whatever FTextAlign says, because UpdateLayout has already worked the
        // alignment and the scrolling into FTextRect.
        DrawTextWithShadow(dc, FTextRect, FText, Font(), taLeftJustify, taVerticalCenter, true, Font()->Color());
        return;
    }
    // Without focus the words come from GetPlaceholderText and are aligned in the unscrolled
    // FDisplayRect.
    UnicodeString placeholder;
    GetPlaceholderText(placeholder);
    DrawTextWithShadow(dc, FDisplayRect, placeholder, Font(), FTextAlign, taVerticalCenter, true, Font()->Color());
}

// --- Keyboard -------------------------------------------------------------------------------

void TPYXEdit::KeyPress(WideChar& AKey)
{
    // A tab becomes a space. Other control characters are dropped: Ctrl combinations and Backspace
    // also arrive as characters, 127 being Ctrl+Backspace, and KeyDown deals with those keys.
    WideChar key = AKey == 9 ? u' ' : AKey;
    if (key < 32 || key == 127)
        return;
    InsertText(UnicodeString(1, key));
}

void TPYXEdit::MoveCaret(Integer APosition, bool AExtend)
{
    BeginUpdate();
    // Clamps the position, so callers may pass -1 or one past the end, and drops the old
    // selection. When extending, the selection is rebuilt from the anchor: anchor 2 and caret 5
    // select characters 2 to 4.
    SetCaretPos(APosition);
    if (AExtend)
        SetSelection(FShiftAnchor, FCaretPos);
    EndUpdate();
}

void TPYXEdit::KeyDown(Word& AKey, TShiftState AShift)
{
    const bool ctrl = AShift.Contains(ssCtrl);
    const bool shift = AShift.Contains(ssShift);
    switch (AKey) {
    case VK_BACK:
        // A selection is deleted as a whole; only without one does the key remove a single
        // character, or with Ctrl everything back to the word boundary.
        if (FSelLength > 0)
            DeleteSelection();
        else if (FCaretPos > 0)
            DeleteRange(ctrl ? FindWordBoundary(FCaretPos, -1) : FCaretPos - 1, FCaretPos);
        return;
    case VK_SHIFT:
        // Pressing Shift fixes the end that stays put while the following arrow, Home or End keys
        // extend the selection.
        FShiftAnchor = FCaretPos;
        return;
    case VK_END:
        MoveCaret(Integer(FText.size()), shift);
        return;
    case VK_HOME:
        MoveCaret(0, shift);
        return;
    case VK_LEFT:
        MoveCaret(ctrl ? FindWordBoundary(FCaretPos, -1) : FCaretPos - 1, shift);
        return;
    case VK_RIGHT:
        MoveCaret(ctrl ? FindWordBoundary(FCaretPos, 1) : FCaretPos + 1, shift);
        return;
    case VK_DELETE:
        if (FSelLength > 0)
            DeleteSelection();
        else if (FCaretPos < Integer(FText.size()))
            DeleteRange(FCaretPos, FCaretPos + 1);
        return;
    default:
        break;
    }
    if (!ctrl)
        return;
    switch (AKey) {
    case 'A':
        SelectAll();
        break;
    case 'C':
        CopyToClipboard();
        break;
    case 'V':
        PasteFromClipboard();
        break;
    case 'X':
        CutToClipboard();
        break;
    default:
        break;
    }
}

void TPYXEdit::WantSpecialKey(Word AKey, TShiftState AShift, bool& AWant)
{
    if (AShift.Contains(ssCtrl)) {
        // With Ctrl only these editing keys are claimed; other combinations are left to the rest
        // of the program.
        AWant = AKey == VK_INSERT || AKey == 'A' || AKey == 'C' || AKey == 'V' || AKey == 'X';
        return;
    }
    if (AShift.Contains(ssAlt)) {
        AWant = false;
        return;
    }
    // Leaves out Enter, the keys Shift, Ctrl and Alt, which have neighbouring codes, the left
    // Windows key and F1 to F20.
    AWant = !(AKey == VK_RETURN || (AKey >= VK_SHIFT && AKey <= VK_MENU) || AKey == VK_LWIN ||
              (AKey >= VK_F1 && AKey <= VK_F1 + 19));
}

// --- Mouse ----------------------------------------------------------------------------------

Integer TPYXEdit::CharIndexAt(Integer X, Integer Y, bool AClamp)
{
    if (AClamp) {
        // The right and bottom edges lie outside a rectangle, hence the - 1. Taking the maximum
        // last gives Left when the text has no width.
        X = std::max(std::min(X, FTextRect.Right - 1), FTextRect.Left);
        Y = std::max(std::min(Y, FTextRect.Bottom - 1), FTextRect.Top);
    }
    // An empty text fails this test even when clamped and gives -1; SetCaretPos turns that into 0,
    // and MouseMove checks for it.
    if (!PtInRect(FTextRect, {X, Y}))
        return -1;
    // One measuring of the whole text gives every prefix's width, the same
    // widths the layout places the caret by.
    const Integer length = Integer(FText.size());
    std::vector<int> ends(length);
    TNUXScreenCanvas* canvas = ScreenCanvas();
    HDC dc = canvas->Handle();
    HGDIOBJ old = SelectObject(dc, Font()->Handle());
    SIZE size{};
    // Without a pointer for the fitting count the maximum width of 0 is ignored, so all the
    // characters are measured. ends[i] is the width of the text up to and including character i.
    GetTextExtentExPointW(dc, FText.data(), length, 0, nullptr, ends.data(), &size);
    // The old font goes back before the canvas is released, so the DC does not keep holding this
    // one.
    SelectObject(dc, old);
    canvas->Release();
    Integer left = 0;
    for (Integer i = 0; i < length; ++i) {
        const Integer right = ends[i];
        if (X - FTextRect.Left < right)
            return X - FTextRect.Left <= (left + right) / 2 ? i : i + 1;
        left = right;
    }
    return length;
}

void TPYXEdit::MouseDown(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y)
{
    if (AButton != mbLeft)
        return;
    SetCaretPos(CharIndexAt(X, Y, true));
    if (AShift.Contains(ssDouble)) {
        // In "one two" a double click with the caret at 5 selects from 4 to 7. The return comes
        // before FSelecting is set, so moving the mouse afterwards does not change the word
        // selection.
        const Integer from = FindWordBoundary(FCaretPos, -1);
        SetSelection(from, FindWordBoundary(FCaretPos, 1));
        return;
    }
    FSelAnchor = FCaretPos;
    FSelecting = true;
}

void TPYXEdit::MouseMove(TShiftState AShift, Integer X, Integer Y)
{
    if (!FSelecting)
        return;
    BeginUpdate();
    const Integer index = CharIndexAt(X, Y, true);
    // The caret stays where the button went down and serves as the fixed end, so dragging to
    // either side works. It moves only in MouseUp.
    if (index >= 0)
        SetSelection(index, FCaretPos);
    EndUpdate();
}

void TPYXEdit::MouseUp(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y)
{
    if (AButton != mbLeft)
        return;
    BeginUpdate();
    // SetCaretPos drops the selection, so it is saved and put back, start before length, with the
    // caret now at the release point.
    const Integer start = FSelStart, length = FSelLength;
    SetCaretPos(CharIndexAt(X, Y, true));
    SetSelStart(start);
    SetSelLength(length);
    FSelecting = false;
    EndUpdate();
}

// --- Properties -----------------------------------------------------------------------------

void TPYXEdit::SetColorOf(TColor& AField, TColor AValue)
{
    // Colours do not affect the layout, so a repaint is enough.
    if (AValue != AField) {
        AField = AValue;
        Invalidate();
    }
}

void TPYXEdit::SetTextAlign(TAlignment AValue)
{
    if (AValue != FTextAlign) {
        FTextAlign = AValue;
        // Alignment moves the text, selection and caret rectangles, so a new layout is needed and
        // not just a repaint.
        Changed({ccMetrics});
    }
}

} // namespace v3
