/*
 * Exercises the text editor and the search editor in a headless host window: layout, input masks,
 * typing, clipboard, in-place use, localization, streaming and painting. The fixture only prepares
 * the units and the host; most tests create their own editors with Make and attach a counter to
 * the event they watch. Input goes through the Focus, Type, Ctrl and Key helpers, which run the
 * message queue before they return, so a check can follow directly. Tests that use the headless
 * window themselves have to call Keys or Pump first. Time-dependent behaviour is driven by
 * advancing the clock.
 */
#include <gtest/gtest.h>

#include "NUX/Controls/NUX.UI.Editors.Text.h"
#include "NUX/Graphics/NUX.Graphics.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "platform/classes/Reader.h"
#include "platform/classes/Writer.h"
#include "platform/rtl/DateTime.h"
#include "tests/NUX/UI/UITestSupport.h"
#include "tests/support/TestEvents.h"

namespace {

class NUXEditorsTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        StartUnits({&NUXUIPopupMenuUnit, &NUXUIButtonsUnit});
        MakeHost(400, 300);
    }

    // Places a new editor at the given position but keeps the size it chose for itself, so tests
    // can check the default width and the automatic height.
    template <class T>
    T* Make(Integer ALeft = 10, Integer ATop = 10)
    {
        T* edit = New<T>(Host);
        edit->SetParent(Host);
        edit->SetBounds(ALeft, ATop, edit->Width(), edit->Height());
        Pump();
        return edit;
    }
    // Focuses the inner editor and lets the messages run.
    static void Focus(TNUXCustomTextEdit* AEdit)
    {
        AEdit->SetFocus();
        Keys();
    }
    // Characters arrive as WM_CHAR, as an input method sends them.
    static void Type(const UnicodeString& AText)
    {
        // One character per message lets the input mask accept or refuse each of them separately,
        // as with real typing.
        for (char16_t c : AText)
            Headless().CommitText(UnicodeString(1, c));
        Keys();
    }
    // AChar is the control character that accompanies the key, such as \x18 for Ctrl+X. Leave it
    // out for keys that produce none, such as Delete.
    static void Ctrl(UINT AKey, const UnicodeString& AChar = {})
    {
        Headless().PressKey(VK_CONTROL);
        Headless().TypeKey(AKey, AChar);
        Headless().ReleaseKey(VK_CONTROL);
        Keys();
    }
    static void Key(UINT AKey)
    {
        Headless().TypeKey(AKey);
        Keys();
    }
    static void Keys() { Application->ProcessMessages(); }
};

TEST_F(NUXEditorsTest, DefaultSizeAndAutoHeight)
{
    auto* edit = Make<TNUXEdit>();
    EXPECT_EQ(edit->Width(), 121);
    // The height is the measured text height plus 4 for padding and 4 for the borders. A text
    // height of 13 would give 21 with borders and 17 without.
    EXPECT_EQ(edit->Height(), MeasureFontTextHeight(edit->Font()) + 4 + 4);
    edit->SetBorders(false);
    EXPECT_EQ(edit->Height(), MeasureFontTextHeight(edit->Font()) + 4);
    // With the automatic height off, the explicit 21 is kept instead of being derived from the
    // font.
    edit->SetAutoHeight(false);
    edit->SetBounds(10, 10, 121, 21);
    EXPECT_EQ(edit->Height(), 21);
    ASSERT_NE(edit->InnerEdit(), nullptr);
    EXPECT_EQ(edit->InnerEdit()->Parent(), edit);
}

TEST_F(NUXEditorsTest, ButtonsLayOutFromTheRightWithOnePixelGaps)
{
    auto* edit = Make<TNUXEdit>();
    edit->SetAutoHeight(false);
    edit->SetBounds(10, 10, 121, 21);
    for (int i = 0; i < 3; ++i)
        edit->Buttons()->Add(u"");
    // The frame leaves 2 pixels on each side, so the last button ends at 121 - 2 = 119 and, 18
    // wide, starts at 101. The next one ends a pixel earlier, at 100, and so on to the left.
    const TRect expected[] = {{63, 2, 81, 19}, {82, 2, 100, 19}, {101, 2, 119, 19}};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(edit->Buttons()->GetItem(i)->SubControl()->Bounds(), expected[i]) << i;
    // The text area's focus rectangle keeps the same gap: the leftmost button starts at 63, so it
    // ends at 62.
    EXPECT_EQ(edit->FocusRect().Right, 62);

    // An invisible button takes no width but keeps its gap.
    edit->Buttons()->GetItem(2)->SetVisible(false);
    // The hidden button shrinks to nothing at 119, its gap takes one pixel, and the next button
    // therefore spans 100 to 118.
    EXPECT_EQ(edit->Buttons()->GetItem(1)->SubControl()->Bounds(), (TRect{100, 2, 118, 19}));
    EXPECT_EQ(edit->Buttons()->GetItem(0)->SubControl()->Bounds(), (TRect{81, 2, 99, 19}));
    EXPECT_EQ(edit->InnerEdit()->BoundsRect().Right, edit->TextRect().Right);

    // The cursor is the hand over an enabled button only.
    EXPECT_EQ(edit->GetCursor({90, 10}), crHandPoint);
    edit->Buttons()->GetItem(0)->SetEnabled(false);
    EXPECT_EQ(edit->GetCursor({90, 10}), edit->Cursor());
}

TEST_F(NUXEditorsTest, ButtonClickReachesItsEvent)
{
    auto* edit = Make<TNUXEdit>();
    TEventCounter clicks;
    edit->Buttons()->Add(u"...")->SetOnClick(clicks.Event());
    const TRect& r = edit->Buttons()->GetItem(0)->SubControl()->Bounds();
    TPoint p = edit->ClientToScreen({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    Headless().Click({p.X, p.Y});
    Keys();
    EXPECT_EQ(clicks.Count, 1);
}

TEST_F(NUXEditorsTest, TextIsNormalisedByTheInputMask)
{
    struct TCase {
        TNUXEditInputMask Mask;
        const char16_t* Text;
        const char16_t* Expected;
    };
    // Text that does not parse under the mask falls back to the zero value: 2147483648 is one
    // above the largest 32-bit integer and becomes 0, and an unreadable date becomes day zero,
    // 1899.12.30.
    const TCase cases[] = {
        {eimText, u"12abc", u"12abc"},
        {eimInteger, u"12abc", u"0"},
        {eimInteger, u"-42", u"-42"},
        {eimInteger, u"2147483648", u"0"},
        {eimFloat, u"1.5", u"1.5"},
        {eimDateAndTime, u"garbage", u"1899.12.30 00:00:00"},
        {eimDateAndTime, u"2021.03.05 14:07:09", u"2021.03.05 14:07:09"},
    };
    for (const TCase& c : cases) {
        auto* edit = Make<TNUXEdit>();
        edit->SetInputMask(c.Mask);
        // The counter is attached after the mask is set, so only the change made by SetText is
        // counted.
        TEventCounter changes;
        edit->SetOnChange(changes.Event());
        edit->SetText(c.Text);
        EXPECT_EQ(edit->Text(), c.Expected) << StringToUtf8(c.Text);
        EXPECT_EQ(changes.Count, 1) << StringToUtf8(c.Text);
        // The comparison uses the normalised text. Setting 12abc again under the integer mask
        // yields 0 once more, which is no change.
        edit->SetText(c.Text);
        EXPECT_EQ(changes.Count, 1) << "same text again: " << StringToUtf8(c.Text);
        // Each case gets a fresh editor. Freeing it here also drops its reference to the counter,
        // which goes out of scope with the loop body.
        Free(edit);
    }
}

TEST_F(NUXEditorsTest, ValuesConvertByTheInputMask)
{
    auto* edit = Make<TNUXEdit>();
    edit->SetInputMask(eimDateAndTime);
    edit->SetValue(EncodeDateTime(2021, 3, 5, 14, 7, 9, 0));
    EXPECT_EQ(edit->Text(), u"2021.03.05 14:07:09");
    // The text holds whole seconds, and the milliseconds given are 0, so the date reads back
    // equal.
    EXPECT_DOUBLE_EQ(edit->Value().AsDouble(), double(EncodeDateTime(2021, 3, 5, 14, 7, 9, 0)));
    // The inner editor shows it through its date-time mask.
    EXPECT_EQ(edit->InnerEdit()->Text(), u"2021.03.05 14:07:09");
    EXPECT_EQ(edit->InnerEdit()->Hint(), u"yyyy.MM.dd hh:mm:ss");

    edit->SetInputMask(eimInteger);
    edit->SetText(u"12abc");
    EXPECT_EQ(edit->Value().AsInteger(), 0);
    edit->SetValue(77);
    EXPECT_EQ(edit->Text(), u"77");
}

TEST_F(NUXEditorsTest, TypingIsFilteredByTheInputMask)
{
    auto* edit = Make<TNUXEdit>();
    edit->SetInputMask(eimInteger);
    TEventCounter changes;
    edit->SetOnChange(changes.Event());
    Focus(edit);
    // A lone minus is not a number yet, but it has to be accepted or no negative number could be
    // typed.
    Type(u"-");
    EXPECT_EQ(edit->Text(), u"-");
    Type(u"a");
    EXPECT_EQ(edit->Text(), u"-");
    // The refused letter must not raise a change event.
    EXPECT_EQ(changes.Count, 1);
    // Typed text is taken over as typed, only refused when it stops parsing.
    edit->SetText(u"2147483647");
    // The caret goes behind the ten digits. Another 1 would make 21474836471, beyond the integer
    // range, and is refused.
    edit->SetSelStart(10);
    Type(u"1");
    EXPECT_EQ(edit->Text(), u"2147483647");
    // The backspace travels as a character too: it removes the 7, and the 5 then gives 2147483645,
    // which is in range.
    Type(u"\b5");
    EXPECT_EQ(edit->Text(), u"2147483645");
}

TEST_F(NUXEditorsTest, FloatTypingTakesBothDecimalSeparators)
{
    // The format settings are global, so a copy is kept and put back at the end. The checks in
    // between are of the EXPECT kind, which do not leave the test early and skip the restore.
    TFormatSettings saved = DefaultFormatSettings();
    DefaultFormatSettings().DecimalSeparator = u',';
    auto* edit = Make<TNUXEdit>();
    edit->SetInputMask(eimFloat);
    Focus(edit);
    Type(u"1,5");
    EXPECT_EQ(edit->Text(), u"1,5");
    edit->InnerEdit()->SetText(u"");
    // The dot is taken although the separator is set to a comma, but a second separator is
    // refused.
    Type(u"1.5.");
    EXPECT_EQ(edit->Text(), u"1.5");
    DefaultFormatSettings() = saved;
}

TEST_F(NUXEditorsTest, CtrlBackspaceAndCtrlDeleteRemoveWords)
{
    auto* edit = Make<TNUXEdit>();
    Focus(edit);
    edit->SetText(u"foo bar");
    edit->SetSelStart(7);
    // Backspace removes the word before the caret and keeps the space in front of it, which leaves
    // four characters.
    Ctrl(VK_BACK, u"\x7f");
    EXPECT_EQ(edit->Text(), u"foo ");
    EXPECT_EQ(edit->SelStart(), 4);

    edit->SetText(u"foo bar");
    edit->SetSelStart(0);
    // Delete also takes the space after the word, so the next word moves up to the caret.
    Ctrl(VK_DELETE);
    EXPECT_EQ(edit->Text(), u"bar");
    EXPECT_EQ(edit->SelStart(), 0);
}

TEST_F(NUXEditorsTest, SelectionClipboardAndUndo)
{
    auto* source = Make<TNUXEdit>(10, 10);
    auto* target = Make<TNUXEdit>(10, 50);
    source->SetText(u"hello world");
    Focus(source);
    source->SetSelStart(11);
    // Shift+Left five times selects "world".
    Headless().PressKey(VK_SHIFT);
    for (int i = 0; i < 5; ++i)
        Headless().TypeKey(VK_LEFT);
    Headless().ReleaseKey(VK_SHIFT);
    Keys();
    EXPECT_EQ(source->SelText(), u"world");
    Ctrl('X', u"\x18");
    EXPECT_EQ(source->Text(), u"hello ");

    Focus(target);
    target->SetText(u"say ");
    target->SetSelStart(4);
    Ctrl('V', u"\x16");
    EXPECT_EQ(target->Text(), u"say world");
    // Undo takes back the paste alone; the text set by code before it stays.
    Ctrl('Z', u"\x1a");
    EXPECT_EQ(target->Text(), u"say ");

    // A password edit keeps its text off the clipboard.
    Focus(source);
    // The clipboard still holds world from the cut above. If the copy from the password edit went
    // through, the paste below would give hello instead.
    source->SetPasswordChar(true);
    source->SelectAll();
    Ctrl('C', u"\x03");
    target->SetText(u"");
    Focus(target);
    Ctrl('V', u"\x16");
    EXPECT_EQ(target->Text(), u"world");
}

TEST_F(NUXEditorsTest, MouseDragSelects)
{
    auto* edit = Make<TNUXEdit>();
    edit->SetText(u"abcdef");
    TNUXInnerEdit* inner = edit->InnerEdit();
    TPoint a = inner->ClientToScreen({1, 3});
    // The drag ends near the right edge, beyond the short text, so the selection must stop after
    // the sixth character.
    TPoint b = inner->ClientToScreen({inner->Width() - 2, 3});
    Headless().MoveMouse({a.X, a.Y});
    Headless().PressButton();
    Headless().MoveMouse({b.X, b.Y});
    Headless().ReleaseButton();
    Keys();
    EXPECT_EQ(edit->SelStart(), 0);
    EXPECT_EQ(edit->SelLength(), 6);
    // Nothing called SetFocus: pressing the mouse button has to focus the editor by itself.
    EXPECT_TRUE(edit->Focused());
}

TEST_F(NUXEditorsTest, InplaceEditorAnswersTheInplaceInterface)
{
    TNUXInplaceInfo info;
    info.Parent = Host;
    info.Bounds = {50, 40, 200, 60};
    info.TextBounds = {56, 40, 200, 60};
    TEventCounter applied;
    info.OnApply = applied.Event();
    // A second editor is needed later as a place for the focus to go.
    auto* other = Make<TNUXEdit>(10, 100);
    auto* edit = TNUXCustomTextEdit::CreateInplace<TNUXEdit>(info);
    Pump();
    EXPECT_TRUE(edit->Inplace());
    EXPECT_FALSE(edit->Borders());
    EXPECT_FALSE(edit->AutoHeight());
    // The left edge lies between that of Bounds, 50, and that of TextBounds, 56; the other three
    // sides are those of Bounds.
    EXPECT_EQ(edit->BoundsRect(), (TRect{54, 40, 200, 60}));
    // The answer 1 claims the Enter key for the editor, so the form does not handle it as a dialog
    // key.
    EXPECT_EQ(edit->Perform(CM_WANTSPECIALKEY, VK_RETURN), 1);

    TComPtr<INUXInplaceControl> inplace;
    ASSERT_TRUE(Supports(edit, inplace));
    inplace->InplaceSetValue(u"cell");
    EXPECT_EQ(inplace->InplaceGetValue(), u"cell");
    inplace->InplaceSetFocus();
    Keys();
    EXPECT_TRUE(inplace->InplaceIsFocused());
    // Focusing through the interface selects the whole content, the four characters of cell.
    EXPECT_EQ(edit->SelLength(), 4);
    // Losing the focus is what applies the edit, exactly once.
    other->SetFocus();
    Keys();
    EXPECT_EQ(applied.Count, 1);
    // The interface pointer has to be released before the editor is freed; otherwise it would
    // still refer to the destroyed object when it goes out of scope.
    inplace = nullptr;
    Free(edit);
}

TEST_F(NUXEditorsTest, LocalizeSetsButtonCaptionsAndTextHint)
{
    auto* edit = Make<TNUXEdit>();
    edit->Buttons()->Add(u"one");
    edit->Buttons()->Add(u"two");
    edit->SetTextHint(u"old");
    TNUXLocalization* lang = CurrentLocalization();
    ASSERT_NE(lang, nullptr);
    // Button captions are looked up by index as b[0], b[1] and so on, and the text hint as th.
    // There is no entry for the second button.
    lang->WriteString(u"EditSection", u"b[0]", u"Eins");
    lang->WriteString(u"EditSection", u"th", u"Suchen");
    edit->Localize(u"EditSection");
    EXPECT_EQ(edit->Buttons()->GetItem(0)->Caption(), u"Eins");
    EXPECT_EQ(edit->Buttons()->GetItem(1)->Caption(), u"");
    EXPECT_EQ(edit->TextHint(), u"Suchen");
    // The entries were written to the current localization, which outlives this editor, so they
    // are removed again.
    lang->DeleteSection(u"EditSection");
}

TEST_F(NUXEditorsTest, LoadingReportsTheLoadedTextOnce)
{
    RegisterClass(TNUXEdit::StaticClass());
    auto* source = New<TNUXEdit>(nullptr);
    source->SetName(u"Edit");
    source->SetInputMask(eimInteger);
    source->SetText(u"42");
    TMemoryStream stream;
    WriteComponentToStream(&stream, source);
    // The editors here have no owner, so the test frees them itself.
    Free(source);

    // Writing left the position at the end of the stream, so it is rewound before reading.
    stream.SetPosition(0);
    auto* target = New<TNUXEdit>(nullptr);
    TEventCounter changes;
    target->SetOnChange(changes.Event());
    ReadComponentFromStream(&stream, target);
    EXPECT_EQ(target->Text(), u"42");
    EXPECT_EQ(target->InputMask(), eimInteger);
    // Both the mask and the text are loaded, yet only one change may be reported.
    EXPECT_EQ(changes.Count, 1);
    Free(target);
}

// --- Search edit ---------------------------------------------------------------------------

TEST_F(NUXEditorsTest, SearchEditReportsAfterTheTypingPause)
{
    auto* edit = Make<TNUXSearchEdit>();
    TEventCounter changes;
    edit->SetOnChange(changes.Event());
    EXPECT_FALSE(edit->Buttons()->GetItem(0)->Visible());
    Focus(edit);
    // Each letter restarts the delay. 900 ms pass in total without an event, although no single
    // pause exceeds 300 ms.
    for (char16_t c : UnicodeString(u"abc")) {
        Type(UnicodeString(1, c));
        Advance(300);
    }
    EXPECT_TRUE(edit->Buttons()->GetItem(0)->Visible());
    EXPECT_EQ(changes.Count, 0);
    // The last letter is now 300 + 440 = 740 ms old, still too early; the next 20 ms make it 760
    // and the event fires.
    Advance(440);
    EXPECT_EQ(changes.Count, 0);
    Advance(20);
    EXPECT_EQ(changes.Count, 1);
    Advance(2000);
    EXPECT_EQ(changes.Count, 1);

    // Enter flushes a pending change, and nothing else.
    Type(u"d");
    Key(VK_RETURN);
    EXPECT_EQ(changes.Count, 2);
    Key(VK_RETURN);
    // Waiting longer than the delay shows that Enter also cancelled the timer, so the change is
    // not reported twice.
    Advance(1000);
    EXPECT_EQ(changes.Count, 2);
}

TEST_F(NUXEditorsTest, SearchEditEscapeCancelsThenMovesTheFocus)
{
    auto* edit = Make<TNUXSearchEdit>(10, 10);
    auto* other = Make<TNUXEdit>(10, 50);
    edit->SetFocusControl(other);
    TEventCounter changes;
    edit->SetOnChange(changes.Event());
    edit->SetText(u"abc");
    Focus(edit);
    // The first Escape reports the change at once and leaves nothing pending; the second one moves
    // the focus to the linked control.
    Key(VK_ESCAPE);
    EXPECT_EQ(edit->Text(), u"");
    EXPECT_EQ(changes.Count, 1);
    EXPECT_FALSE(edit->IsChangePending());
    Key(VK_ESCAPE);
    EXPECT_TRUE(other->Focused());
    Free(other);
    // The search editor must drop its reference when the linked control is destroyed.
    EXPECT_EQ(edit->FocusControl(), nullptr);
}

TEST_F(NUXEditorsTest, SearchEditChangeDelayIsClamped)
{
    auto* edit = Make<TNUXSearchEdit>();
    // The delay is kept between 0 and 5000 ms.
    edit->SetChangeDelay(9000);
    EXPECT_EQ(edit->ChangeDelay(), 5000);
    edit->SetChangeDelay(-5);
    EXPECT_EQ(edit->ChangeDelay(), 0);
}

TEST_F(NUXEditorsTest, RendersFrameButtonsAndText)
{
    auto* edit = Make<TNUXEdit>();
    edit->SetText(u"Hello");
    edit->Buttons()->Add(u"...");
    auto* search = Make<TNUXSearchEdit>(10, 40);
    search->SetText(u"find");
    // The controls have to be painted before the window image is taken.
    Pump();
    const TImageData image = Headless().WindowImage(Host->Handle());
    auto pixel = [&](Integer x, Integer y) { return image.Row(y)[x]; };
    const uint32_t border = Shown(RGB(0xBC, 0xBC, 0xBC)), content = Shown(RGB(0xFF, 0xFF, 0xFF));
    // Pixels of text or glyphs in the columns x0..x1 of the control's inner rows.
    auto inked = [&](TControl* c, Integer x0, Integer x1) {
        Integer count = 0;
        for (Integer y = c->Top() + 2; y < c->Top() + c->Height() - 2; ++y)
            for (Integer x = c->Left() + x0; x < c->Left() + x1; ++x)
                count += pixel(x, y) != content;
        return count;
    };
    // The bottom right corner of the host is covered by no control, so it gives the background
    // colour to compare with.
    const uint32_t outside = pixel(Host->Width() - 1, Host->Height() - 1);
    for (TControl* c : std::initializer_list<TControl*>{edit, search}) {
        const Integer middle = c->Top() + c->Height() / 2;
        EXPECT_EQ(pixel(c->Left(), middle), border);
        EXPECT_EQ(pixel(c->Left() + c->Width() - 1, middle), border);
        EXPECT_EQ(pixel(c->Left() + c->Width() / 2, c->Top()), border);
        EXPECT_EQ(pixel(c->Left() + c->Width() / 2, c->Top() + c->Height() - 1), border);
        EXPECT_EQ(pixel(c->Left() + c->Width() / 2, middle), content) << "nothing drawn between text and button";
        // Counting starts 2 pixels in, so that the frame does not pass for text.
        EXPECT_GT(inked(c, 2, c->Width() / 2), 20) << "the text";
        // The last 20 columns without the 2 of the frame are the 18 columns of one button.
        EXPECT_GT(inked(c, c->Width() - 20, c->Width() - 2), 3) << "the button's glyph";
        EXPECT_EQ(pixel(c->Left() - 1, middle), outside) << "nothing outside the frame";
    }
}

} // namespace
