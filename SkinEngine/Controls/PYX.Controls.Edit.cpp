/*
 * Edits a single line of text. The state is the text, a caret counted from 0 and a selection held
 * as a start counted from 1 plus a length; each content change recalculates the pixel rectangles
 * that painting and mouse hits then use. Keyboard edits, cutting and pasting all pass through one
 * replace routine, and nested updates put the layout off until the outermost one ends. The search
 * edit adds a delay timer that reports text to a bound service once typing pauses, and a helper
 * provider through which a skin can bind to its text, focus and cancel action.
 */
#include "SkinEngine/Controls/PYX.Controls.Edit.h"

#include <algorithm>

#include "NUX/Graphics/NUX.Graphics.Gdiplus.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "SkinEngine/Providers/PYX.Binding.Popup.h"
#include "platform/gfx/DC.h"
#include "platform/ole/Clipboard.h"
#include "platform/rtl/StringUtils.h"
#include "platform/win/Cursors.h"
#include "platform/win/Input.h"

IMPLEMENT_CLASS(TPYXCustomEdit, [](TClassBuilder<TPYXCustomEdit>& c) {
    using C = TPYXCustomEdit;
    c.Property(u"Color", &C::Color, &C::SetColor);
    c.Property(u"Font", &C::Font, &C::SetFont);
    c.Property(u"HintTextColor", &C::HintTextColor, &C::SetHintTextColor);
    c.Property(u"SelectionColor", &C::SelectionColor, &C::SetSelectionColor);
    c.Property(u"SelectionTextColor", &C::SelectionTextColor, &C::SetSelectionTextColor);
    c.Property(u"TextAlign", &C::TextAlign, &C::SetTextAlign).Default(taLeftJustify);
    c.Implements<IPYXHandlersFocus>();
})
IMPLEMENT_CLASS(TPYXSearchEdit, [](TClassBuilder<TPYXSearchEdit>& c) { c.Implements<IPYXBindingClientSearchEdit>(); })
IMPLEMENT_CLASS(TPYXSearchEditBindigns)

namespace {
// Unscaled pixels; Calculate applies the scale factor to it.
constexpr Integer EditCaretScrollMargin = 2;
constexpr Cardinal SearchEditDelay = 750;
// Keys under which BuildContextMenu reads the localized captions.
constexpr Integer EditMenuCut = 88, EditMenuCopy = 86, EditMenuPaste = 87;

// Shared by the Ctrl word steps and the double-click selection, so a change here alters both.
// Characters not listed, such as a slash or a tab, count as part of a word.
bool IsEditWordSeparator(char16_t C) { return C == u' ' || C == u'*' || C == u'+' || C == u',' || C == u'-' || C == u'.'; }

// Both special values mean that no colour was chosen; DrawText then falls back to the font's
// colour.
bool IsEditColorSet(TAlphaColor AColor) { return AColor != TAlphaColorNone && AColor != TAlphaColorDefault; }

// What the shift state holds of Shift, Ctrl and Alt.
TShiftState EditModifiers(TShiftState AShift)
{
    // Mouse button and double-click flags are dropped, so callers can compare the result for
    // equality with an exact combination such as Ctrl alone.
    TShiftState result;
    for (TShiftStateItem item : {ssShift, ssCtrl, ssAlt})
        if (AShift.Contains(item))
            result.Include(item);
    return result;
}

class TSearchEditCancelService : public TPYXBindingProviderCustomService,
                                 public virtual IPYXBindingServiceAction,
                                 public virtual IPYXBindingServiceAccessibility {
    DECLARE_CLASS(TSearchEditCancelService, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;
    // The cast is unchecked, so the service must be created with a search edit as its owner, as
    // AfterConstruction does.
    TPYXSearchEdit* Edit() const { return static_cast<TPYXSearchEdit*>(FOwner); }
    void Execute() override
    {
        // Clearing goes through SetText, so the pins are notified and the delay timer is started
        // just as for typed changes.
        Edit()->SetText({});
        if (Edit()->Service())
            Edit()->Service()->SetFocus();
    }
    // The answer depends on the text, which is why TextChanged notifies the "Cancel" pin on each
    // change.
    bool IsAccessible() override { return !Edit()->Text().empty(); }
};

class TSearchEditFocusedService : public TPYXBindingProviderCustomService, public virtual IPYXBindingServiceDataBoolean {
    DECLARE_CLASS(TSearchEditFocusedService, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;
    bool DataGetAsBoolean() override { return static_cast<TPYXSearchEdit*>(FOwner)->Focused(); }
};

class TSearchEditTextService : public TPYXBindingProviderCustomService, public virtual IPYXBindingServiceDataText {
    DECLARE_CLASS(TSearchEditTextService, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;
    void DataGetAsText(UnicodeString& AText) override { AText = static_cast<TPYXSearchEdit*>(FOwner)->Text(); }
};
} // namespace

IMPLEMENT_CLASS(TSearchEditCancelService, [](TClassBuilder<TSearchEditCancelService>& c) {
    c.Implements<IPYXBindingServiceAction>();
    c.Implements<IPYXBindingServiceAccessibility>();
})
IMPLEMENT_CLASS(TSearchEditFocusedService,
                [](TClassBuilder<TSearchEditFocusedService>& c) { c.Implements<IPYXBindingServiceDataBoolean>(); })
IMPLEMENT_CLASS(TSearchEditTextService,
                [](TClassBuilder<TSearchEditTextService>& c) { c.Implements<IPYXBindingServiceDataText>(); })

const TUnit PYXControlsEditUnit{"PYX.Controls.Edit", [] { RegisterClass(TPYXSearchEdit::StaticClass()); },
                                [] { UnRegisterClass(TPYXSearchEdit::StaticClass()); }};

// --- Edit -----------------------------------------------------------------------------

TPYXCustomEdit::TPYXCustomEdit(TComponent* AOwner)
    : TPYXControl(AOwner),
      FHintTextColor(CreateColorResource(TNUXResourceColor::StaticClass(), this, TAlphaColorDefault)),
      FSelectionColor(CreateColorResource(TNUXResourceColor::StaticClass(), this,
                                          AlphaColorFromColor(TColor(ColorToRGB(clHighlight)), 255))),
      FSelectionTextColor(CreateColorResource(TNUXResourceColor::StaticClass(), this,
                                              AlphaColorFromColor(TColor(ColorToRGB(clHighlightText)), 255)))
{
    FStyle.Include(ovkAdjustToSkin);
    Skin()->SetCapabilities(Skin()->Capabilities() | TPYXTextureCapabilities{ataContentOffsets});
    SetCursor(crIBeam);
    // The 500 ms are only a starting value: FocusChanged sets the system's blink time before it
    // enables the timer.
    FCaretTimer = TNUXTimer::CreateEx(TNotifyEvent(this, &TPYXCustomEdit::CaretTimerHandler), 500, false);
}

TPYXCustomEdit::~TPYXCustomEdit()
{
    Free(FPopupMenu);
    Free(FCaretTimer);
    Free(FSelectionTextColor);
    Free(FSelectionColor);
    Free(FHintTextColor);
}

void TPYXCustomEdit::BoundsChanged()
{
    TPYXControl::BoundsChanged();
    SetChanges({sobContent});
}

void TPYXCustomEdit::ResourceChanged(TObject* AResource)
{
    // The row height depends on the font, and Calculate measures it by itself only while it is 0,
    // so it has to be renewed here first.
    MeasureRowHeight();
    SetChanges({sobContent});
}

void TPYXCustomEdit::BeginUpdate()
{
    // The class keeps its own count beside the inherited one, because Changed must know whether to
    // lay out now or only to set FHasChanges.
    ++FUpdateCount;
    TPYXControl::BeginUpdate();
}

void TPYXCustomEdit::EndUpdate()
{
    TPYXControl::EndUpdate();
    // The inherited call above runs while the count is still raised, so a content change it might
    // report is only recorded and is handled here. However many changes came in, there is one
    // layout and one repaint, and none if the content did not change.
    if (--FUpdateCount > 0 || !FHasChanges)
        return;
    FHasChanges = false;
    Calculate();
    Invalidate();
}

void TPYXCustomEdit::Changed(TPYXControlChanges AChanges)
{
    TPYXControl::Changed(AChanges);
    if (!AChanges.Contains(sobContent))
        return;
    // Set before the count is tested, so that a change inside an update is remembered for
    // EndUpdate.
    FHasChanges = true;
    if (FUpdateCount > 0)
        return;
    FHasChanges = false;
    Calculate();
    Invalidate();
}

void TPYXCustomEdit::SetText(const UnicodeString& AValue)
{
    // Equal text ends here, so TextChanged is not called and a search edit's delay does not
    // restart.
    if (FText == AValue)
        return;
    BeginUpdate();
    // The destructor ends the update on every way out, an exception included; otherwise the count
    // would stay raised and the layout would stop.
    struct TUnlock {
        TPYXCustomEdit* Self;
        ~TUnlock() { Self->EndUpdate(); }
    } unlock{this};
    FText = AValue;
    MeasureRowHeight();
    const Integer length = Integer(FText.size());
    // Caret and selection are brought into the new length before TextChanged runs, so handlers see
    // valid positions. With caret 8 and selection start 6, length 2, a change to "abc" gives caret
    // 3, start 4 and length 0.
    FCaretPos = std::clamp(FCaretPos, 0, length);
    SetSelection(FSelStart, FSelLength);
    TextChanged();
    SetChanges({sobContent});
}

void TPYXCustomEdit::SetCaretPos(Integer AValue)
{
    // Out-of-range values are welcome: the arrow keys pass -1 or length + 1 at the ends, and
    // CharIndexAt gives -1 for empty text.
    AValue = std::clamp(AValue, 0, Integer(FText.size()));
    if (AValue != FCaretPos) {
        FCaretPos = AValue;
        FCaretVisible = true;
    }
    // Moving the caret always collapses the selection to the caret, so code that wants both must
    // set the selection afterwards.
    SetSelection(FCaretPos + 1, 0);
}

// AStart counts from 1 and may be length + 1, the empty selection behind the last character. The
// length is cut to what remains after the start: in "abcd", start 3 with length 9 becomes length
// 2. The caret is left alone.
void TPYXCustomEdit::SetSelection(Integer AStart, Integer ALength)
{
    const Integer length = Integer(FText.size());
    FSelStart = std::clamp(AStart, 1, length + 1);
    FSelLength = std::clamp(ALength, 0, length - FSelStart + 1);
    SetChanges({sobContent});
}

void TPYXCustomEdit::SetFocused(bool AValue)
{
    if (FFocused == AValue)
        return;
    // Stored before FocusChanged, which reads it to decide whether the caret timer runs.
    FFocused = AValue;
    FocusChanged();
}

void TPYXCustomEdit::SetTextAlign(TAlignment AValue)
{
    if (FTextAlign == AValue)
        return;
    FTextAlign = AValue;
    SetChanges({sobContent});
}

void TPYXCustomEdit::SelectAll()
{
    // Assigned directly, since SetCaretPos would also collapse the selection and cause an extra
    // change.
    FCaretPos = Integer(FText.size());
    SetSelection(1, Integer(FText.size()));
}

bool TPYXCustomEdit::CanPasteFromClipboard() { return FSelLength > 0 || !ClipboardText().empty(); }

void TPYXCustomEdit::CopyToClipboard()
{
    // Without a selection the clipboard keeps what it holds.
    if (FSelLength > 0)
        SetClipboardText(SelText());
}

void TPYXCustomEdit::CutToClipboard()
{
    if (FSelLength == 0)
        return;
    CopyToClipboard();
    ReplaceSelection({});
}

void TPYXCustomEdit::PasteFromClipboard() { ReplaceSelection(ClipboardText()); }

// The common path of typing, deleting, cutting and pasting. An empty selection makes it a plain
// insertion at the selection start. In "abcd" with start 2 and length 2, inserting "X" joins "a",
// "X" and "d" to "aXd" and puts the caret at 2.
void TPYXCustomEdit::ReplaceSelection(const UnicodeString& AValue)
{
    const size_t start = size_t(FSelStart - 1);
    BeginUpdate();
    struct TUnlock {
        TPYXCustomEdit* Self;
        ~TUnlock() { Self->EndUpdate(); }
    } unlock{this};
    SetText(FText.substr(0, start) + AValue + FText.substr(start + size_t(FSelLength)));
    // Must follow SetText, which clamps the caret against the text of that moment. It also
    // collapses the selection when the replacement equals the old text and SetText returned early.
    SetCaretPos(Integer(start + AValue.size()));
}

// Takes caret positions counted from 0, with ATo excluded, and turns them into a selection. An
// empty range does nothing, which covers Backspace at the start and Delete at the end.
void TPYXCustomEdit::DeleteRange(Integer AFrom, Integer ATo)
{
    if (AFrom >= ATo)
        return;
    SetSelection(AFrom + 1, ATo - AFrom);
    ReplaceSelection({});
}

// Skips the separators left of the position, then the word before them. In "ab, cd" it goes from 6
// to 4, and from 4 over the space and comma to 0.
Integer TPYXCustomEdit::WordStepLeft(Integer APos) const
{
    while (APos > 0 && IsEditWordSeparator(FText[size_t(APos - 1)]))
        --APos;
    while (APos > 0 && !IsEditWordSeparator(FText[size_t(APos - 1)]))
        --APos;
    return APos;
}

// The mirror of WordStepLeft: separators first, then the word, so it stops at a word's end. In
// "ab, cd" it goes from 2 to 6.
Integer TPYXCustomEdit::WordStepRight(Integer APos) const
{
    const Integer length = Integer(FText.size());
    while (APos < length && IsEditWordSeparator(FText[size_t(APos)]))
        ++APos;
    while (APos < length && !IsEditWordSeparator(FText[size_t(APos)]))
        ++APos;
    return APos;
}

void TPYXCustomEdit::MoveCaret(Integer AValue, TShiftState AShift)
{
    if (!AShift.Contains(ssShift))
        return SetCaretPos(AValue);
    // The pin is the end of the selection that stays put while Shift is held. It is taken only
    // when nothing is selected, and before SetCaretPos clears the selection length.
    if (FSelLength == 0)
        FSelectionPin = FCaretPos;
    SetCaretPos(AValue);
    // Uses FCaretPos rather than AValue because SetCaretPos has clamped it. With the pin at 3 and
    // the caret moved to 5, the start is 4 and the length 2; moving back to 1 gives start 2 and
    // length 2.
    SetSelection(std::min(FCaretPos, FSelectionPin) + 1, std::abs(FCaretPos - FSelectionPin));
}

void TPYXCustomEdit::KeyChar(char16_t& AKey)
{
    // Control characters, such as the 8 of Backspace, are not text; the keys behind them are
    // handled in KeyDown.
    if (AKey < 32 || AKey == 127)
        return;
    ReplaceSelection(UnicodeString(1, AKey));
}

void TPYXCustomEdit::KeyDown(Word& AKey, TShiftState AShift)
{
    const TShiftState modifiers = EditModifiers(AShift);
    // An exact match: Ctrl with Shift or Alt does not count as Ctrl here, so Ctrl+Shift+C does not
    // copy.
    const bool ctrl = modifiers == TShiftState{ssCtrl};
    switch (AKey) {
    case VK_SHIFT:
        if (FSelLength == 0)
            FSelectionPin = FCaretPos;
        break;
    case VK_BACK:
        // A selection is removed as a whole; otherwise one character goes, or with Ctrl everything
        // back to the word step.
        if (FSelLength > 0)
            ReplaceSelection({});
        else
            DeleteRange(AShift.Contains(ssCtrl) ? WordStepLeft(FCaretPos) : std::max(FCaretPos - 1, 0), FCaretPos);
        break;
    case VK_DELETE:
        // Tested before the selection, so that Shift+Delete cuts instead of deleting. With nothing
        // selected, it does nothing.
        if (modifiers == TShiftState{ssShift})
            CutToClipboard();
        else if (FSelLength > 0)
            ReplaceSelection({});
        else
            DeleteRange(FCaretPos, std::min(FCaretPos + 1, Integer(FText.size())));
        break;
    case VK_LEFT:
        MoveCaret(AShift.Contains(ssCtrl) ? WordStepLeft(FCaretPos) : FCaretPos - 1, AShift);
        break;
    case VK_RIGHT:
        MoveCaret(AShift.Contains(ssCtrl) ? WordStepRight(FCaretPos) : FCaretPos + 1, AShift);
        break;
    case VK_HOME:
        MoveCaret(0, AShift);
        break;
    case VK_END:
        MoveCaret(Integer(FText.size()), AShift);
        break;
    case VK_INSERT:
        if (ctrl)
            CopyToClipboard();
        else if (modifiers == TShiftState{ssShift})
            PasteFromClipboard();
        break;
    case 'A':
    case 'C':
    case 'V':
    case 'X':
        // Virtual key codes of letters equal their capitals, so plain typing of these letters
        // arrives here too and must be left to KeyChar.
        if (!ctrl)
            break;
        if (AKey == 'A')
            SelectAll();
        else if (AKey == 'C')
            CopyToClipboard();
        else if (AKey == 'V')
            PasteFromClipboard();
        else
            CutToClipboard();
        break;
    default:
        break;
    }
}

void TPYXCustomEdit::WantSpecialKey(Word AKey, TShiftState AShift, bool& AWant)
{
    const TShiftState modifiers = EditModifiers(AShift);
    // Insert is tested first because the Ctrl list below would refuse Ctrl+Insert. Any other use
    // of Ctrl or Alt is declined, apart from the keys listed for Ctrl alone. Plain and shifted
    // keys are wanted except Enter, the modifier keys, the left Windows key and F1 to F20.
    if (AKey == VK_INSERT && (modifiers == TShiftState{ssCtrl} || modifiers == TShiftState{ssShift}))
        AWant = true;
    else if (modifiers == TShiftState{ssCtrl})
        AWant = AKey == VK_LEFT || AKey == VK_RIGHT || AKey == 'A' || AKey == 'C' || AKey == 'V' || AKey == 'X';
    else if (modifiers.Contains(ssAlt) || modifiers.Contains(ssCtrl))
        AWant = false;
    else
        AWant = !(AKey == VK_RETURN || AKey == VK_SHIFT || AKey == VK_CONTROL || AKey == VK_MENU || AKey == VK_LWIN ||
                  (AKey >= VK_F1 && AKey < VK_F1 + 20));
}

// Returns the caret position nearest to P, or -1 for empty text. The halves of a character decide:
// with text at 0 and characters 10 wide, X = 4 gives 0, 5 and 14 give 1, and 15 gives 2. Since
// FTextRect includes the scroll shift, hits match what is painted.
Integer TPYXCustomEdit::CharIndexAt(TPoint P)
{
    if (FText.empty())
        return -1;
    // Points beside the text count as its first or last pixel. The inner maximum keeps the bounds
    // in order when the text has no width, as std::clamp requires.
    P.X = std::clamp(P.X, FTextRect.Left, std::max(FTextRect.Left, FTextRect.Right - 1));
    Integer x = FTextRect.Left;
    for (size_t i = 0; i < FText.size(); ++i) {
        const Integer w = TextWidth(std::u16string_view(FText).substr(i, 1));
        if (P.X < x + w / 2)
            return Integer(i);
        if (P.X < x + w)
            return Integer(i + 1);
        x += w;
    }
    // Reached when the widths of the single characters add up to less than the width measured for
    // the whole text.
    return Integer(FText.size());
}

void TPYXCustomEdit::MouseDown(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y)
{
    TPYXControl::MouseDown(AButton, AShift, X, Y);
    if (AButton != mbLeft)
        return;
    SetCaretPos(CharIndexAt(TPoint{X, Y}));
    // A double-click selects the word around the caret, or nothing between two separators. The
    // caret is assigned directly so that the selection is set once, and the early return leaves
    // FMousePressed unset, so later moves do not turn it into a drag.
    if (AShift.Contains(ssDouble)) {
        Integer start = FCaretPos, end = FCaretPos;
        while (start > 0 && !IsEditWordSeparator(FText[size_t(start - 1)]))
            --start;
        while (end < Integer(FText.size()) && !IsEditWordSeparator(FText[size_t(end)]))
            ++end;
        FCaretPos = end;
        SetSelection(start + 1, end - start);
        return;
    }
    // The fixed end of a drag; MouseMove selects between it and the pointer.
    FPressedCaretIndex = FCaretPos;
    FMousePressed = true;
}

void TPYXCustomEdit::MouseMove(TShiftState AShift, Integer X, Integer Y)
{
    TPYXControl::MouseMove(AShift, X, Y);
    if (!FMousePressed)
        return;
    BeginUpdate();
    const Integer b = std::max(CharIndexAt(TPoint{X, Y}), 0);
    // Works in both directions: pressed at 5 and dragged to 2, it selects start 3, length 3. The
    // caret itself stays at the press position until MouseUp.
    SetSelection(std::min(b, FPressedCaretIndex) + 1, std::abs(b - FPressedCaretIndex));
    EndUpdate();
}

void TPYXCustomEdit::MouseUp(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y)
{
    TPYXControl::MouseUp(AButton, AShift, X, Y);
    if (AButton != mbLeft || !FMousePressed)
        return;
    FMousePressed = false;
    // The caret follows the release; the dragged selection stays.
    FCaretPos = std::clamp(CharIndexAt(TPoint{X, Y}), 0, Integer(FText.size()));
    FCaretVisible = true;
    SetChanges({sobContent});
}

TNUXPopupMenu* TPYXCustomEdit::BuildContextMenu()
{
    if (!FPopupMenu)
        FPopupMenu = New<TNUXPopupMenu>(nullptr);
    TMenuItem* items = FPopupMenu->Items();
    // The menu object is kept between openings, but its items are rebuilt each time so that their
    // enabled states fit the current selection and clipboard.
    items->Clear();
    const std::tuple<Integer, bool, TNotifyEvent> entries[] = {
        {EditMenuCut, CanCopyToClipboard(), TNotifyEvent(this, &TPYXCustomEdit::MenuCutClick)},
        {EditMenuCopy, CanCopyToClipboard(), TNotifyEvent(this, &TPYXCustomEdit::MenuCopyClick)},
        {EditMenuPaste, CanPasteFromClipboard(), TNotifyEvent(this, &TPYXCustomEdit::MenuPasteClick)},
    };
    for (const auto& [key, enabled, handler] : entries) {
        auto* item = New<TMenuItem>(FPopupMenu);
        item->SetCaption(ReadLocalizedMessage(key));
        item->SetEnabled(enabled);
        item->SetOnClick(handler);
        items->Add(item);
    }
    return FPopupMenu;
}

void TPYXCustomEdit::ShowContextMenu(TMouseButton AButton, const TPoint& P)
{
    ShowScaledPopupMenu(BuildContextMenu(), true, P, this, this, ClientRectOnScreen());
}

void TPYXCustomEdit::FocusChanged()
{
    TPYXControl::FocusChanged();
    const UINT blink = GetCaretBlinkTime();
    FCaretTimer->SetEnabled(false);
    // Windows reports the maximum value when the caret is set not to blink; the timer then stays
    // off and the caret remains steadily visible.
    if (FFocused && blink != UINT(-1)) {
        FCaretTimer->SetInterval(blink);
        FCaretTimer->SetEnabled(true);
    }
    FCaretVisible = true;
    SetChanges({sobContent});
}

void TPYXCustomEdit::CaretTimerHandler(TObject*)
{
    FCaretVisible = !FCaretVisible;
    // Blinking moves nothing, so a repaint is enough and the layout is not recalculated.
    Invalidate();
}

Integer TPYXCustomEdit::TextWidth(std::u16string_view AText)
{
    return AText.empty() ? 0 : Font()->MeasureTextExtent(AText).cx;
}

// A fixed sample makes the height depend on the font alone, so an empty edit still has a full row
// and caret.
void TPYXCustomEdit::MeasureRowHeight() { FTextRowHeight = Font()->MeasureTextExtent(u"Qq").cy; }

// Derives all rectangles afresh from the content rectangle, text, alignment, selection and caret.
// In a content 100 wide, centred text 40 wide starts at 30. Caret and selection edges come from
// measuring the text before them.
void TPYXCustomEdit::Calculate()
{
    if (FTextRowHeight == 0)
        MeasureRowHeight();
    const TRect content = GetContentRect();
    const Integer top = content.Top + (content.Bottom - content.Top - FTextRowHeight) / 2;
    FTextArea = TRect{content.Left, top, content.Right, top + FTextRowHeight};
    const Integer width = TextWidth(FText);
    Integer left = FTextArea.Left;
    if (FTextAlign == taRightJustify)
        left = FTextArea.Right - width;
    else if (FTextAlign == taCenter)
        left = FTextArea.Left + (FTextArea.Right - FTextArea.Left - width) / 2;
    FTextRect = TRect{left, FTextArea.Top, left + width, FTextArea.Bottom};
    const std::u16string_view text(FText);
    const Integer selLeft = left + TextWidth(text.substr(0, size_t(FSelStart - 1)));
    FSelection = TRect{selLeft, FTextRect.Top, selLeft + TextWidth(text.substr(size_t(FSelStart - 1), size_t(FSelLength))),
                       FTextRect.Bottom};
    FSelectionText = FSelection;
    const Integer caretLeft = left + TextWidth(text.substr(0, size_t(FCaretPos)));
    FCaretRect = TRect{caretLeft, FTextRect.Top, caretLeft + 1, FTextRect.Bottom};
    const Integer limit = content.Right - ScaleFactor()->Apply(EditCaretScrollMargin);
    // Scrolls a caret beyond the right margin back into view. With a content width of 100, a
    // margin of 2 and the caret at 130, the shift is 32 and the text starts 32 to the left. No
    // offset is stored, so the text slides back as the caret returns.
    if (FCaretRect.Left > limit) {
        const Integer shift = FCaretRect.Left - limit;
        // All four move together; otherwise painting, selection and mouse hits would disagree.
        for (TRect* r : {&FTextRect, &FSelection, &FSelectionText, &FCaretRect})
            *r = RectOffset(*r, -shift, 0);
    }
}

void TPYXCustomEdit::DrawContent(TCanvas* ACanvas)
{
    HDC dc = ACanvas->Handle();
    // The steps below cut their areas out of the clip region, which restoring the context undoes.
    // They run from front to back: the caret first, then the selection, then the text around both.
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, FTextArea.Left, FTextArea.Top, FTextArea.Right, FTextArea.Bottom);
    DrawCaret(dc);
    DrawSelection(dc);
    DrawText(dc);
    RestoreDC(dc, saved);
}

void TPYXCustomEdit::DrawCaret(HDC DC)
{
    const RECT r{FCaretRect.Left, FCaretRect.Top, FCaretRect.Right, FCaretRect.Bottom};
    if (!FCaretVisible || !FFocused || !RectVisible(DC, &r))
        return;
    FillRectGdip(DC, FCaretRect, Font()->Color());
    // Keeps the selection and the text, drawn later, from painting over the caret.
    ExcludeClipRect(DC, r.left, r.top, r.right, r.bottom);
}

void TPYXCustomEdit::DrawSelection(HDC DC)
{
    if (FSelLength == 0)
        return;
    FillRectGdip(DC, FSelection, FSelectionColor->Value());
    DrawSelectionText(DC);
    // DrawText draws the whole text again in the normal colour; the exclusion preserves the
    // selected part.
    ExcludeClipRect(DC, FSelection.Left, FSelection.Top, FSelection.Right, FSelection.Bottom);
}

void TPYXCustomEdit::DrawSelectionText(HDC DC)
{
    DrawSkinText(DC, FSelectionText, SelText(), true, taVerticalCenter, taLeftJustify, Font(),
                 FSelectionTextColor->Value());
}

void TPYXCustomEdit::DrawText(HDC DC)
{
    if (!FText.empty() || FFocused) {
        // Left-justified whatever the alignment, because Calculate has already placed FTextRect
        // accordingly.
        DrawSkinText(DC, FTextRect, FText, true, taVerticalCenter, taLeftJustify, Font());
        return;
    }
    const TAlphaColor hint = FHintTextColor->Value();
    // The hint shows only while the edit is empty and without focus. It uses the whole text area
    // and the real alignment, since FTextRect has no width for empty text.
    DrawSkinText(DC, FTextArea, GetTextHint(), true, taVerticalCenter, FTextAlign, Font(),
                 IsEditColorSet(hint) ? hint : Font()->Color());
}

// --- Search edit ----------------------------------------------------------------------

TPYXSearchEdit::TPYXSearchEdit(TComponent* AOwner) : TPYXCustomEdit(AOwner)
{
    FStyle.Exclude(ovkAdjustToSkin);
    FDelayTimer =
        TNUXTimer::CreateEx(TNotifyEvent(this, &TPYXSearchEdit::DelayTimerHandler), SearchEditDelay, false);
}

TPYXSearchEdit::~TPYXSearchEdit()
{
    Free(FDelayTimer);
    Free(FHelper);
}

// FocusChanged and TextChanged use FHelper without testing it, so focus and text may change only
// after this has run.
void TPYXSearchEdit::AfterConstruction()
{
    FHelper = New<TPYXBindingProvider>(this);
    FHelper->RegisterService(u"Cancel", New<TSearchEditCancelService>(this));
    FHelper->RegisterService(u"Focused", New<TSearchEditFocusedService>(this));
    FHelper->RegisterService(u"Text", New<TSearchEditTextService>(this));
    TPYXCustomEdit::AfterConstruction();
}

HRESULT TPYXSearchEdit::QueryInterface(const TGUID& AIID, void** AObj)
{
    // Requests for the provider interface go to the helper, which holds the registered services;
    // before it exists, the inherited answer applies.
    if (AIID == IPYXBindingProvider::IID && FHelper)
        return FHelper->QueryInterface(AIID, AObj);
    return TPYXCustomEdit::QueryInterface(AIID, AObj);
}

TPYXBindings* TPYXSearchEdit::CreateBindings() { return New<TPYXSearchEditBindigns>(this); }

void TPYXSearchEdit::FocusChanged()
{
    TPYXCustomEdit::FocusChanged();
    FHelper->NotifyPinChanged(u"Focused");
}

bool TPYXSearchEdit::Focus()
{
    SetFocused(true);
    return Focused();
}

void TPYXSearchEdit::KeyDown(Word& AKey, TShiftState AShift)
{
    // Escape works in two steps: it first clears the text, and with the text already empty it
    // hands the focus to the service. Up and Down move the service's selection while the edit
    // keeps the focus. The inherited handler called afterwards does nothing with these keys.
    if (AKey == VK_ESCAPE) {
        if (!Text().empty())
            TPYXCustomEdit::SetText({});
        else if (FService)
            FService->SetFocus();
    } else if ((AKey == VK_UP || AKey == VK_DOWN) && FService)
        FService->SelectNext(AKey == VK_DOWN);
    TPYXCustomEdit::KeyDown(AKey, AShift);
}

void TPYXSearchEdit::TextChanged()
{
    // Stopping the timer here and starting it below restarts the wait, so the service hears only
    // of a pause: changes at 0, 300 and 600 ms lead to one report at about 1350 ms. The pins are
    // notified at once.
    FDelayTimer->SetEnabled(false);
    TPYXCustomEdit::TextChanged();
    FHelper->NotifyPinChanged(u"Cancel");
    FHelper->NotifyPinChanged(u"Text");
    FDelayTimer->SetEnabled(true);
}

UnicodeString TPYXSearchEdit::GetTextHint()
{
    UnicodeString hint;
    if (FService)
        FService->GetTextHint(hint);
    return hint;
}

void TPYXSearchEdit::DelayTimerHandler(TObject*)
{
    // Makes the timer fire once per pause; the next text change enables it again.
    FDelayTimer->SetEnabled(false);
    if (FService)
        FService->TextChanged(Text());
}

void TPYXSearchEditBindigns::RefreshPin(const UnicodeString& APinName)
{
    TPYXBindings::RefreshPin(APinName);
    auto* edit = static_cast<TPYXSearchEdit*>(Owner());
    if (!SameText(APinName, u"Action") || !edit->Service())
        return;
    UnicodeString text;
    edit->Service()->GetText(text);
    edit->SetText(text);
    // Needed even if SetText found equal text and returned early, because the hint is read from
    // the service while painting and may differ.
    edit->Invalidate();
}

// The edit goes on working without a service, as each use of it is guarded by a test.
void TPYXSearchEditBindigns::FreeCachedServices() { static_cast<TPYXSearchEdit*>(Owner())->SetService(nullptr); }

void TPYXSearchEditBindigns::ServicesInitialize()
{
    TComPtr<IPYXBindingServiceSearchEdit> service;
    if (!GetService(u"Action", service))
        return;
    // Must come before RefreshPin, which returns at once while the edit has no service.
    static_cast<TPYXSearchEdit*>(Owner())->SetService(service.Get());
    RefreshPin(u"Action");
}
